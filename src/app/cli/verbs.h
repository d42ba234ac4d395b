/*
 * Declares the entry points of the command-line verbs, one function per verb, all with the same
 * shape: the parsed Options come in, normal output goes to `out` and errors to `err`, and each
 * returns an int. PdfPrinter gives scripts the print verb's PDF writer.
 */
#pragma once
#include <ostream>

#include "app/cli/options.h"
#include "app/script.h"

namespace qm::cli {

int RunConfig(const Options& opts, std::ostream& out, std::ostream& err);
int RunConvert(const Options& opts, std::ostream& out, std::ostream& err);
int RunInfo(const Options& opts, std::ostream& out, std::ostream& err);
int RunFind(const Options& opts, std::ostream& out, std::ostream& err);
int RunMailbox(const Options& opts, std::ostream& out, std::ostream& err);
int RunPrint(const Options& opts, std::ostream& out, std::ostream& err);
int RunRender(const Options& opts, std::ostream& out, std::ostream& err);
int RunStack(const Options& opts, std::ostream& out, std::ostream& err);
int RunScript(const Options& opts, std::ostream& out, std::ostream& err);
int RunVek(const Options& opts, std::ostream& out, std::ostream& err);
int RunFonts(const Options& opts, std::ostream& out, std::ostream& err);
int RunGlyph(const Options& opts, std::ostream& out, std::ostream& err);
int RunFontEdit(const Options& opts, std::ostream& out, std::ostream& err);
int RunGcode(const Options& opts, std::ostream& out, std::ostream& err);

// The PDF writer of the print verb, for scripts.
app::TScriptPdfPrinter PdfPrinter();

}  // namespace qm::cli
