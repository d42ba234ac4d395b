#pragma once
// The text of a drawing for the headless verbs: its fonts found in the
// font directories, its characters made from the stored records, and the
// warnings about fonts that are not installed.
#include <memory>
#include <ostream>
#include <string>

#include "app/config.h"
#include "app/json.h"
#include "persist/drawing_file.h"
#include "text/font_dir_source.h"
#include "text/text_layout.h"

namespace qm::cli {

struct Options;

// The fonts: --fonts-dir when given, else the configured fonts directory,
// then the fonts shipped with the program.
std::unique_ptr<text::TDirFontSource> VerbFontSource(const Options& opts, const app::TConfig& config);

struct TVerbText {
  std::unique_ptr<text::TDirFontSource> fonts;
  std::unique_ptr<text::TTextLayout> text;
  text::TTextLoadReport report;
};

// The drawing's text as objects (before its layers move elsewhere), with
// the verb's settings (which must outlive it); one warning per missing font
// on `err`.
TVerbText LoadVerbText(const std::string& verb, const std::string& path, const Options& opts,
                       const app::TConfig& config, const ModelSettings& model, const TLoadedDrawing& d,
                       std::ostream& err);

// The codes of a line as UTF-8: below 256 through the font's code page,
// others as Unicode, U+FFFD where there is no character.
std::string LineString(const text::TBaseLine& line);

// The "fonts" and "text" members of info's JSON (no leading comma).
void WriteTextJson(app::TJsonWriter& out, const TLoadedDrawing& d, const TVerbText& t);
// The "stack" member of info's JSON: {"value", "fields": [{"name",
// "alignment", "nextIndex", "items"}]}.
void WriteStackJson(app::TJsonWriter& out, const TStackRecords& stack);
// One line per field: `stack field 1 "Serial" right, 4 items`.
void WriteStackLines(std::ostream& out, const TStackRecords& stack);
// One line per baseline: `  line 0 at (10, 20) angle 0: "HH H" [Box7]`.
void WriteTextLines(std::ostream& out, const TVerbText& t);

}  // namespace qm::cli
