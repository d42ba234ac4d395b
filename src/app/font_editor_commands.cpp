/*
 * Connects the font editor to a workspace and implements the script verb "fonteditor". The host's
 * three overrides forward to variants that return a report: export the marked entities, import a
 * letter into the active layer, or type a code into open text. VerbFontEditor creates one editor
 * per script session on first use and refreshes its mail directory on every call. It then
 * dispatches on the first argument. "open" goes through OpenInFontEditor, which tries a .vek file,
 * then a vector font of the catalogue, then an installed face. The catalogue is scanned lazily,
 * and again after each save.
 */
#include "app/font_editor_commands.h"

#include <cstdlib>
#include <ostream>

#include "app/actions.h"
#include "app/json.h"
#include "app/script_session.h"
#include "app/workspace.h"
#include "exchange/mailbox_exchange.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"
#include "text/font_dir_source.h"

namespace qm::app {

void TWorkspaceFontHost::WriteMarked(const std::string& mailFile) { WriteMarkedReport(mailFile); }

void TWorkspaceFontHost::ImportLetter(const std::string& mailFile) { ImportLetterReport(mailFile); }

void TWorkspaceFontHost::TypeCode(std::uint16_t code) { TypeCodeReport(code); }

exchange::TExportReport TWorkspaceFontHost::WriteMarkedReport(const std::string& mailFile) {
  TDrawingDocument& doc = ws_.Document();
  // With no marked entity and no marked text the export is skipped and an empty report returned,
  // so the mail file is not written.
  if (doc.MarkGroup().MemberCount() == 0 && !ws_.Layout().Text().HasMarkedText()) return {};
  return exchange::ExportMarked(ws_.Layout(), doc.MarkGroup(), doc.ChainGroup(), mailFile, false,
                                ws_.Settings().chainTolerance);
}

exchange::TImportReport TWorkspaceFontHost::ImportLetterReport(const std::string& mailFile) {
  exchange::TImportReport r = ws_.ImportToActiveLayer(mailFile, true);
  // An action is recorded only when something was imported, so a failed import leaves no "Import"
  // step in the action log.
  if (r.imported) ws_.Actions().RecordAction("Import");
  return r;
}

bool TWorkspaceFontHost::TypeCodeReport(std::uint16_t code) {
  TDrawingDocument& doc = ws_.Document();
  // Keys reach the text only while the tool box is shown.
  if (code == 0 || !doc.TextOpen()) return false;
  const bool typed = doc.Text().Key(code);
  if (typed) ws_.Actions().TypedKey(code);
  // The extents are updated even when the key was not accepted.
  ws_.Layout().UpdateExtents();
  return typed;
}

namespace {

// A refusal is printed to the error stream with the script location, but the empty stop is
// returned, so the script goes on. A successful status prints nothing.
TStop Refused(TVerbTarget& t, const fonts::TFontEditorStatus& st) {
  if (st.ok()) return {};
  t.err << t.session->where << ": " << st.message << "\n";
  return {};
}

// Compares the last four characters without regard to case: "Plan.VEK" matches, while "vek" is
// shorter than four characters and does not.
bool EndsWithVek(const std::string& s) {
  if (s.size() < 4) return false;
  std::string ext = s.substr(s.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".vek";
}

// Uses the session's fonts directory and the shipped fonts directory. `scanned` lets Open scan the
// catalogue only the first time it is needed.
void Scan(TVerbTarget& t, TScriptFontEditor& fe) {
  fonts::TCatalogueOptions o;
  o.fontsDir = t.session->convertConfig.FontsDir;
  o.shippedDir = fonts::ShippedFontsDir();
  fe.catalogue.Rescan(o);
  fe.scanned = true;
}

TStop Open(TVerbTarget& t, TScriptFontEditor& fe, const TScriptArgs& a) {
  // Options start at index 3, after "open" and the font. "weight" and "charset" take the next
  // argument only when it is a whole number in range. Otherwise the word falls through to the
  // usage error, as does any unknown word.
  int weight = 4, charSet = 1;
  bool italic = false;
  for (std::size_t i = 3; i <= a.Count(); ++i) {
    if (a[i] == "italic") italic = true;
    else if (a[i] == "weight" && a.Whole(i + 1, 1, 9, weight)) ++i;
    else if (a[i] == "charset" && a.Whole(i + 1, 0, 255, charSet)) ++i;
    else return Bad("fonteditor open wants a font, then weight N, italic or charset N");
  }
  // Only .vek names are resolved as files. Catalogue names are passed unchanged, and only they
  // need the catalogue scanned.
  const std::string name = EndsWithVek(a[2]) ? t.session->Resolve(a[2]) : a[2];
  if (!EndsWithVek(name) && !fe.scanned) Scan(t, fe);
  const fonts::TFontEditorStatus st = OpenInFontEditor(fe.editor, fe.catalogue, name, weight, italic, charSet);
  // A missing font stops the script. Other failures, such as a face that cannot be read, are only
  // reported by Refused.
  if (st.result == fonts::TFontEditorResult::NoFont) return Bad(st.message);
  return Refused(t, st);
}

void Show(TVerbTarget& t, const fonts::TFontEditor& e) {
  TJsonWriter j(t.out);
  // With no font loaded, the name is "" and the letter count is 0. The object is followed by a
  // newline, giving one line of JSON for each show.
  j.BeginObject().Key("name").String(e.Font() ? e.Font()->Name : "").Key("file").String(e.FileName());
  j.Key("isVector").Bool(e.IsVector()).Key("code").Integer(e.Code()).Key("modified").Bool(e.Modified());
  j.Key("direction").String(e.RightToLeft() ? "rtl" : "ltr");
  j.Key("letters").Integer(e.Font() ? static_cast<std::int64_t>(e.Font()->LetterCount()) : 0);
  j.Key("enabled").BeginObject().Key("save").Bool(e.CanSave()).Key("edit").Bool(e.CanEdit());
  j.Key("insert").Bool(e.CanInsert()).Key("delete").Bool(e.CanDelete()).End().End();
  t.out << "\n";
}

}  // namespace

fonts::TFontEditorStatus OpenInFontEditor(fonts::TFontEditor& editor, const fonts::TFontList& catalogue,
                                          const std::string& font, int weight, bool italic, int charSet) {
  // The vector search comes before the exact name search over all items. A name held by both a
  // vector font and an installed face therefore opens the vector font.
  if (EndsWithVek(font)) return editor.LoadVek(font);
  if (const fonts::TFontItem* item = catalogue.FindVectorByName(font)) return editor.LoadVek(item->FileName);
  const fonts::TFontItem* item = nullptr;
  for (const auto& i : catalogue.Items)
    if (i->Name == font) {
      item = i.get();
      break;
    }
  if (!item) return {fonts::TFontEditorResult::NoFont, "no font \"" + font + "\" in the catalogue"};
  TLogFont lf;
  // Weight 1–9 maps to 100–900; for example, 4 gives 400.
  lf.lfWeight = weight * 100;
  lf.lfItalic = italic ? 1 : 0;
  lf.lfCharSet = static_cast<std::uint8_t>(charSet);
  lf.lfFaceName = item->Name;
  std::string error;
  // The catalogue height is taken as a magnitude and kept within 1..32767: −12 becomes 12, and 0
  // becomes 1.
  const auto height = static_cast<std::int16_t>(std::clamp(std::abs(item->Height), 1, 32767));
  auto face = fonts::TttfFont::Create(item->Name, height, lf, item->Faces, error);
  if (!face) return {fonts::TFontEditorResult::CannotRead, error};
  editor.SetFont(std::move(face), false, "");
  return {};
}

TStop VerbFontEditor(TVerbTarget& t, const TScriptArgs& a) {
  // Only a script session can hold the editor, since it lives in the session's slot.
  if (!t.session) return Bad("fonteditor runs in scripts only");
  if (a.Count() < 1) return Bad("fonteditor wants open, new, code, insert, edit, delete, direction, save, show or type");
  auto& slot = t.session->fontEditor;
  // Created once per session and kept between verbs. The mail directory is set again below on
  // every call, so the editor follows the workspace's current one.
  if (!slot) slot = std::make_unique<TScriptFontEditor>(t.ws, t.ws.MailDir());
  TScriptFontEditor& fe = *slot;
  fonts::TFontEditor& e = fe.editor;
  e.SetMailDir(t.ws.MailDir());
  const std::string& op = a[1];
  // Returns an empty string when exactly n arguments were given, else the usage text.
  const auto count = [&](std::size_t n, const char* usage) { return a.Count() == n ? std::string() : usage; };
  if (op == "open") {
    if (a.Count() < 2) return Bad("fonteditor open wants a font name or a .vek file");
    return Open(t, fe, a);
  }
  if (op == "new") {
    if (auto u = count(1, "fonteditor new takes nothing more"); !u.empty()) return Bad(u);
    e.New();
    return {};
  }
  if (op == "show") {
    if (auto u = count(1, "fonteditor show takes nothing more"); !u.empty()) return Bad(u);
    Show(t, e);
    return {};
  }
  // Both "code" and "type" select the code. "type" also runs Edit with editor mode switched off,
  // and switches it back on afterwards, whatever Edit returned.
  if (op == "code" || op == "type") {
    int code = 0;
    if (a.Count() != 2 || !a.Whole(2, 0, 65535, code)) return Bad("fonteditor " + op + " wants a code 0..65535");
    if (!e.Font()) return Bad("no font is loaded in the font editor");
    e.Select(static_cast<std::uint32_t>(code));
    if (op == "code") return {};
    e.SetEditorMode(false);
    const fonts::TFontEditorStatus st = e.Edit();
    e.SetEditorMode(true);
    return Refused(t, st);
  }
  // "direction" comes before the font check, so it works with no font loaded.
  if (op == "direction") {
    if (a.Count() != 2 || (a[2] != "ltr" && a[2] != "rtl")) return Bad("fonteditor direction wants ltr or rtl");
    e.SetRightToLeft(a[2] == "rtl");
    return {};
  }
  // The remaining operations all need a loaded font.
  if (!e.Font()) return Bad("no font is loaded in the font editor");
  if (op == "insert" || op == "edit" || op == "delete") {
    if (a.Count() != 1) return Bad("fonteditor " + op + " takes nothing more");
    return Refused(t, op == "insert" ? e.Insert() : op == "edit" ? e.Edit() : e.Delete());
  }
  if (op == "save") {
    if (a.Count() != 3 || a[2].empty()) return Bad("fonteditor save wants a name and a file");
    const fonts::TFontEditorStatus st = e.Save(a[2], t.session->Resolve(a[3]));
    // Unlike the other refusals, a failed save stops the script.
    if (!st.ok()) return {kScriptFailed, st.message};
    // The stored font joins the catalogue.
    Scan(t, fe);
    // The document's fonts are rescanned too, but only when they come from a directory source.
    if (auto* dir = dynamic_cast<text::TDirFontSource*>(&t.ws.Document().Fonts())) dir->Rescan();
    return {};
  }
  return Bad("fonteditor wants open, new, code, insert, edit, delete, direction, save, show or type");
}

}  // namespace qm::app
