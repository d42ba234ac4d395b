/*
 * Backs the font chooser. The constructor copies the catalogue into a name-sorted list and selects
 * the user's font. Each setter changes the selection, weight, italic or character set and then
 * calls Update to rebuild the logical font record. memory_ is a working copy of kept_, and only Ok
 * copies it back, so Cancel or closing without Ok leaves the caller's memory as it was. For vector
 * fonts, PlaceVectorSample lays out the sample letters in world units and VectorSampleSegments
 * records their drawing and maps it to pixels.
 */
#include "fonts/open_font_controller.h"

#include <algorithm>
#include <cmath>

#include "fonts/vek_file.h"
#include "model/canvas.h"
#include "platform/codepage.h"

namespace qm::fonts {

// Item i gives lfWeight (i + 1) × 100: "Thin" is 100, "Normal" (index 3) is 400 and "Heavy" is
// 900.
const std::vector<std::string>& WeightCaptions() {
  static const std::vector<std::string> kCaptions = {"Thin",      "Extra Light", "Light",      "Normal", "Medium",
                                                     "Semi Bold", "Bold",        "Extra Bold", "Heavy"};
  return kCaptions;
}

const std::vector<TCharSetChoice>& CharSetChoices() {
  // memory_.charSetItem is an index into this list; Update reads the charSet value from it.
  static const std::vector<TCharSetChoice> kChoices = {
      {"Western", 0},   {"Default", 1},     {"Symbol", 2},         {"Japanese", 128}, {"Hangeul", 129},
      {"GB2312", 134},  {"Chinese", 136},   {"Johab", 130},        {"Hebrew", 177},   {"Arabic", 178},
      {"Greek", 161},   {"Turkish", 162},   {"Vietnamese", 163},   {"Tahi", 222},     {"East European", 238},
      {"Kyrilic", 204}, {"Baltic", 186},    {"Oem", 255}};
  return kChoices;
}

TOpenFontController::TOpenFontController(const TFontList& catalogue, TOpenFontMemory& kept,
                                         const std::string& userFont, std::string sampleText)
    : catalogue_(catalogue), kept_(kept), memory_(kept), sample_(sampleText.empty() ? "AaBb12" : std::move(sampleText)) {
  for (const auto& item : catalogue.Items) items_.push_back({item->Name, item->IsVector != 0, item->Index});
  // A stable sort keeps equal names in catalogue order, so the userFont search below picks the
  // first of any duplicates.
  std::stable_sort(items_.begin(), items_.end(), [](const TListItem& a, const TListItem& b) { return a.name < b.name; });
  // The record keeps these defaults until a non-vector entry is selected. Update never touches the
  // record for vector entries.
  logFont_.lfHeight = -26;
  logFont_.lfWeight = 400;
  logFont_.lfCharSet = 1;
  logFont_.lfOutPrecision = 7;
  logFont_.lfClipPrecision = 2;
  logFont_.lfQuality = 0;
  logFont_.lfPitchAndFamily = 2;
  logFont_.lfFaceName = "Arial";
  // With no name matching userFont the first entry is chosen; an empty catalogue gives −1.
  selected_ = items_.empty() ? -1 : 0;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].name == userFont) {
      selected_ = static_cast<int>(i);
      break;
    }
  openedWith_ = selected_;
  Update();
}

void TOpenFontController::Select(int item) {
  // Unlike the other setters, an out-of-range item is not ignored: it clears the selection to −1.
  selected_ = item >= 0 && item < static_cast<int>(items_.size()) ? item : -1;
  Update();
}

void TOpenFontController::SetWeightItem(int item) {
  if (item < 0 || item >= static_cast<int>(WeightCaptions().size())) return;
  memory_.weightItem = item;
  Update();
}

void TOpenFontController::SetItalic(bool italic) {
  italic_ = italic;
  Update();
}

void TOpenFontController::SetCharSetItem(int item) {
  if (item < 0 || item >= static_cast<int>(CharSetChoices().size())) return;
  memory_.charSetItem = item;
  Update();
}

bool TOpenFontController::StyleEnabled() const { return selected_ >= 0 && !items_[static_cast<std::size_t>(selected_)].isVector; }

std::string TOpenFontController::FontEditText() const {
  return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)].name : std::string();
}

void TOpenFontController::Update() {
  // With a vector entry or no selection, the record keeps the last non-vector entry's values.
  if (!StyleEnabled()) return;
  logFont_.lfFaceName = items_[static_cast<std::size_t>(selected_)].name;
  logFont_.lfWeight = (memory_.weightItem + 1) * 100;
  logFont_.lfItalic = italic_ ? 1 : 0;
  // Underline is always cleared, whatever the record held before.
  logFont_.lfUnderline = 0;
  logFont_.lfCharSet = CharSetChoices()[static_cast<std::size_t>(memory_.charSetItem)].charSet;
}

void TOpenFontController::Ok() { kept_ = memory_; }

void TOpenFontController::Cancel() {
  selected_ = openedWith_;
  Update();
}

const TFontItem* TOpenFontController::Chosen() const {
  if (selected_ < 0) return nullptr;
  // catalogueIndex, copied from the entry's Index, is used as a position in catalogue_.Items; a
  // position out of range gives null.
  const auto index = static_cast<std::size_t>(items_[static_cast<std::size_t>(selected_)].catalogueIndex);
  return index < catalogue_.Items.size() ? catalogue_.Items[index].get() : nullptr;
}

std::string TOpenFontController::SampleUtf8() const { return platform::Cp1252ToUtf8(sample_); }

bool TOpenFontController::VectorSelected() const {
  return selected_ >= 0 && items_[static_cast<std::size_t>(selected_)].isVector;
}

bool TOpenFontController::DrawVectorSample(int boxHeight, std::vector<TPixelSegment>& out, std::string& error) const {
  out.clear();
  const TFontItem* item = Chosen();
  if (!item || !item->IsVector) {
    error = "no vector font is chosen";
    return false;
  }
  // The font is loaded anew on every call and freed when font leaves scope.
  std::unique_ptr<TvekFont> font;
  const TVekStatus status = LoadVekFont(item->FileName, font);
  if (!status.ok() || !font) {
    // A load that reports success but yields no font gets the "no name" message.
    error = item->FileName + ": " + (status.ok() ? std::string("the font has no name") : status.message);
    return false;
  }
  out = VectorSampleSegments(PlaceVectorSample(*font, sample_, boxHeight));
  return true;
}

std::optional<TFontChoice> TOpenFontController::Choice() const {
  const TFontItem* item = Chosen();
  if (!item) return std::nullopt;
  TFontChoice c;
  c.catalogueIndex = item->Index;
  c.fileName = item->FileName;
  c.isVector = item->IsVector != 0;
  c.logFont = logFont_;
  c.faceName = item->Name;
  c.height = item->Height;
  return c;
}

TVectorSample PlaceVectorSample(TFont& font, std::string_view sample, int boxHeight) {
  TVectorSample s;
  // left = −kSampleGap puts world x 0 at pixel (0 + 2) / 0.2 = 10.
  s.left = -kSampleGap;
  // Baseline at world y 0; the band 0..height sits in the middle of the box.
  s.top = (std::max(boxHeight, 0) * kSampleUnitsPerPixel + kSampleHeight) / 2;
  double x = 0;
  for (char ch : sample) {
    TSampleLetter l;
    // Bytes are read as unsigned, so bytes 128..255 give codes 128..255 instead of negative
    // values.
    l.code = static_cast<unsigned char>(ch);
    l.letter = font.GetLetter(l.code, 4, false);
    // A letter with no contours is treated as missing, so it is laid out as a space and not drawn.
    if (l.letter && l.letter->Contours.empty()) l.letter = nullptr;
    // A space (or a code the font lacks) is as wide as a word space; a
    // letter as its glyph's proportion at this height.
    l.width = l.letter && l.code != 32 ? kSampleHeight * l.letter->Width : kSampleHeight * kSampleWordSpace;
    if (!std::isfinite(l.width) || l.width < 0) l.width = 0;
    l.x = x;
    // With widths 5 (glyph Width 1) and 2.5 (a space), the boxes start at x = 0, then 0 + 5 + 2 =
    // 7, then 7 + 2.5 + 2 = 11.5.
    x += l.width + kSampleGap;
    s.letters.push_back(l);
  }
  return s;
}

std::vector<TPixelSegment> VectorSampleSegments(const TVectorSample& sample) {
  // The glyphs draw their own chords; the canvas only collects them.
  RecordingCanvas canvas;
  for (const TSampleLetter& l : sample.letters) {
    if (!l.letter) continue;
    const double x0 = l.x, w = l.width;
    // Glyph x in 0..1 is stretched over the letter's box and glyph y is scaled to kSampleHeight.
    l.letter->DrawOnCanvas(canvas, [x0, w](const TPointD& p) { return TPointD{x0 + p.x * w, p.y * kSampleHeight}; });
  }
  std::vector<TPixelSegment> out;
  out.reserve(canvas.records.size());
  // Inverts the layout mapping; pixel y grows downwards, so world y is flipped.
  auto pixel = [&sample](const TPointD& p) {
    return TPointD{(p.x - sample.left) / kSampleUnitsPerPixel, (sample.top - p.y) / kSampleUnitsPerPixel};
  };
  for (const RecordingCanvas::Record& r : canvas.records)
    if (r.op == RecordingCanvas::Op::Line) out.push_back({pixel(r.p1), pixel(r.p2)});
  return out;
}

}  // namespace qm::fonts
