#pragma once
// The font editor in a workspace: the main window's reactions to the
// editor's messages (the marked entities, chained, into "mail.let"; a
// letter imported into the active layer, framed; a code typed at the text
// cursor) for the window and for scripts, and the script verb
// "fonteditor".
#include <cstdint>
#include <string>

#include "app/script_verbs.h"
#include "exchange/mailbox_exchange.h"
#include "fonts/catalogue.h"
#include "fonts/font_editor.h"

namespace qm::app {

class TWorkspace;

class TWorkspaceFontHost : public fonts::TFontEditorHost {
 public:
  explicit TWorkspaceFontHost(TWorkspace& ws) : ws_(ws) {}
  void ImportLetter(const std::string& mailFile) override;
  void TypeCode(std::uint16_t code) override;
  void WriteMarked(const std::string& mailFile) override;

  // The same reactions with what came of them, for the window to tell a
  // failure: nothing written (result 0, no chains) when nothing is
  // marked; the import's report; whether the code reached the text.
  exchange::TExportReport WriteMarkedReport(const std::string& mailFile);
  exchange::TImportReport ImportLetterReport(const std::string& mailFile);
  bool TypeCodeReport(std::uint16_t code);

 private:
  TWorkspace& ws_;
};

// The editor a script works with, over its workspace and mail box.
struct TScriptFontEditor {
  explicit TScriptFontEditor(TWorkspace& ws, const std::string& mailDir) : host(ws), editor(host, mailDir) {}
  TWorkspaceFontHost host;
  fonts::TFontEditor editor;
  fonts::TFontList catalogue;
  bool scanned = false;
};

// Loads FONT into the editor: a .vek file, or a catalogue name (a vector
// font first, then an installed face at the weight 1–9, slant and
// character set asked for).
fonts::TFontEditorStatus OpenInFontEditor(fonts::TFontEditor& editor, const fonts::TFontList& catalogue,
                                          const std::string& font, int weight, bool italic, int charSet);

// fonteditor open NAME|FILE.vek [weight N] [italic] [charset N] | new |
// code N | insert | edit | delete | direction ltr|rtl | save NAME FILE |
// show | type N
TStop VerbFontEditor(TVerbTarget& target, const TScriptArgs& args);

}  // namespace qm::app
