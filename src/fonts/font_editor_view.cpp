/*
 * Turns the font editor's state into pixel geometry and strings for its window, and loads the
 * chooser's result into the editor. Every glyph drawing goes through OwnLetter, which drops
 * substitute and empty letters. It then goes through Chords, which draws the letter onto a
 * RecordingCanvas through a scale-and-flip mapping and keeps only the line records.
 * MapCellSegments and PreviewPicture differ only in the origin and scale they pass.
 * ProposedVekFile and NameTakenByOther feed the store dialogs. OpenFontChoice resolves a choice to
 * a vector file or a catalogue entry before handing the font to the editor.
 */
#include "fonts/font_editor_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"
#include "model/canvas.h"

namespace qm::fonts {

namespace {

// The letter of the code itself (a font may answer a stand-in).
const TLetter* OwnLetter(TFont& font, std::uint16_t code) {
  const TLetter* l = font.GetLetter(code, font.GetWeight(), font.GetItalic());
  // A letter with another code is the font's substitute, and one without contours has nothing to
  // draw, so both count as no letter.
  if (!l || l->Code != code || l->Contours.empty()) return nullptr;
  return l;
}

// The glyph's chords with glyph space mapped by x' = x0 + x · w, y' = y0 − y · h.
std::vector<TPixelSegment> Chords(const TLetter& letter, double x0, double y0, double w, double h) {
  RecordingCanvas canvas;
  // y is subtracted because glyph y grows upward while pixel y grows downward: with y0 = 22 and h
  // = 12, glyph y = 1 lands on pixel row 10.
  letter.DrawOnCanvas(canvas, [=](const TPointD& p) { return TPointD{x0 + p.x * w, y0 - p.y * h}; });
  std::vector<TPixelSegment> out;
  out.reserve(canvas.records.size());
  // Only Line records become chords; any other recorded operation is dropped.
  for (const RecordingCanvas::Record& r : canvas.records)
    if (r.op == RecordingCanvas::Op::Line) out.push_back({r.p1, r.p2});
  return out;
}

bool Within(const std::string& file, const std::string& dir) {
  if (dir.empty() || file.empty()) return false;
  std::error_code ec;
  // The file's folder is compared with the directory after both are made canonical, so relative
  // paths and ".." parts still compare equal.
  const auto f = std::filesystem::weakly_canonical(file, ec).parent_path();
  const auto d = std::filesystem::weakly_canonical(dir, ec);
  // A path error from the calls gives false, as do empty arguments above.
  return !ec && f == d;
}

}  // namespace

std::int32_t MapCellCode(int column, int row) {
  if (column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows) return -1;
  // Column 3, row 12 gives 123; the map has 10 × 6554 = 65540 cells, so cells past kLastCode in
  // the last row give −1.
  const std::int32_t code = row * kMapColumns + column;
  return code > static_cast<std::int32_t>(kLastCode) ? -1 : code;
}

std::vector<TPixelSegment> MapCellSegments(TFont& font, std::uint16_t code, double left, double top) {
  const TLetter* l = OwnLetter(font, code);
  if (!l) return {};
  // With kMapCell = 24 the glyph is 12 pixels tall, and its width scales by the letter's Width:
  // 0.5 gives 6 pixels.
  const double h = kMapCell / 2.0;
  return Chords(*l, left + 2, top + kMapCell - 2, h * l->Width, h);
}

TPreviewPicture PreviewPicture(TFont& font, std::uint16_t code, int width, int height) {
  TPreviewPicture p;
  const double h = height / 2.0;
  // For a box 120 pixels tall, h is 60, the baseline is at 90 and the cap line is at 30.
  p.baseline = height * 0.75;
  p.capLine = p.baseline - h;
  if (const TLetter* l = OwnLetter(font, code)) {
    const double w = h * l->Width;
    // Centring: a box 200 wide and a glyph 48 wide start the glyph at x = 76.
    p.glyph = Chords(*l, (width - w) / 2, p.baseline, w, h);
  }
  return p;
}

std::string FontEditorCaption(const TFontEditor& editor) {
  if (!editor.Font()) return "Font Editor";
  return "Font Editor - " + editor.Font()->Name;
}

std::string ProposedVekFile(const TFontEditor& editor, const std::string& fontsDir, const std::string& shippedDir) {
  namespace fs = std::filesystem;
  const std::string& own = editor.FileName();
  // A file outside the shipped folder is proposed unchanged; a shipped font's file keeps only its
  // file name, moved under fontsDir.
  if (!own.empty() && !Within(own, shippedDir)) return own;
  const std::string base = !own.empty() ? fs::path(own).filename().string()
                                        : (editor.Font() ? editor.Font()->Name : std::string("No-Name")) + ".vek";
  return fontsDir.empty() ? base : (fs::path(fontsDir) / base).string();
}

bool NameTakenByOther(const TFontList& catalogue, const std::string& name, const std::string& ownFile) {
  return std::any_of(catalogue.Items.begin(), catalogue.Items.end(), [&](const auto& i) {
    return i->Name == name && (ownFile.empty() || i->FileName != ownFile);
  });
}

TFontEditorStatus OpenFontChoice(TFontEditor& editor, const TFontList& catalogue, const TFontChoice& choice) {
  if (choice.isVector) return editor.LoadVek(choice.fileName);
  const TFontItem* item = nullptr;
  for (const auto& i : catalogue.Items)
    if (i->Index == choice.catalogueIndex || (choice.catalogueIndex < 0 && i->Name == choice.faceName)) {
      item = i.get();
      break;
    }
  if (!item) return {TFontEditorResult::NoFont, "No font \"" + choice.faceName + "\" in the catalogue"};
  std::string error;
  // Only the magnitude of the entry's height is used, clamped to the int16 range with a floor of
  // 1: −12 gives 12 and 0 gives 1.
  const auto height = static_cast<std::int16_t>(std::clamp(std::abs(item->Height), 1, 32767));
  TLogFont lf = choice.logFont;
  // An empty face name in the choice's logical font is filled with the entry's name.
  if (lf.lfFaceName.empty()) lf.lfFaceName = item->Name;
  auto face = TttfFont::Create(item->Name, height, lf, item->Faces, error);
  if (!face) return {TFontEditorResult::CannotRead, error};
  editor.SetFont(std::move(face), false, "");
  return {};
}

}  // namespace qm::fonts
