#include "fonts/open_font_controller.h"

#include <algorithm>

namespace qm::fonts {

const std::vector<std::string>& WeightCaptions() {
  static const std::vector<std::string> kCaptions = {"Thin",      "Extra Light", "Light",      "Normal", "Medium",
                                                     "Semi Bold", "Bold",        "Extra Bold", "Heavy"};
  return kCaptions;
}

const std::vector<TCharSetChoice>& CharSetChoices() {
  static const std::vector<TCharSetChoice> kChoices = {
      {"Western", 0},   {"Default", 1},     {"Symbol", 2},         {"Japanese", 128}, {"Hangeul", 129},
      {"GB2312", 134},  {"Chinese", 136},   {"Johab", 130},        {"Hebrew", 177},   {"Arabic", 178},
      {"Greek", 161},   {"Turkish", 162},   {"Vietnamese", 163},   {"Tahi", 222},     {"East European", 238},
      {"Kyrilic", 204}, {"Baltic", 186},    {"Oem", 255}};
  return kChoices;
}

TOpenFontMemory& OpenFontMemory() {
  static TOpenFontMemory memory;
  return memory;
}

TOpenFontController::TOpenFontController(const TFontList& catalogue, const std::string& userFont,
                                         std::string sampleText)
    : catalogue_(catalogue), memory_(OpenFontMemory()), sample_(sampleText.empty() ? "AaBb12" : std::move(sampleText)) {
  for (const auto& item : catalogue.Items) items_.push_back({item->Name, item->IsVector != 0, item->Index});
  std::stable_sort(items_.begin(), items_.end(), [](const TListItem& a, const TListItem& b) { return a.name < b.name; });
  logFont_.lfHeight = -26;
  logFont_.lfWeight = 400;
  logFont_.lfCharSet = 1;
  logFont_.lfOutPrecision = 7;
  logFont_.lfClipPrecision = 2;
  logFont_.lfQuality = 0;
  logFont_.lfPitchAndFamily = 2;
  logFont_.lfFaceName = "Arial";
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
  if (!StyleEnabled()) return;
  logFont_.lfFaceName = items_[static_cast<std::size_t>(selected_)].name;
  logFont_.lfWeight = (memory_.weightItem + 1) * 100;
  logFont_.lfItalic = italic_ ? 1 : 0;
  logFont_.lfUnderline = 0;
  logFont_.lfCharSet = CharSetChoices()[static_cast<std::size_t>(memory_.charSetItem)].charSet;
}

void TOpenFontController::Ok() { OpenFontMemory() = memory_; }

void TOpenFontController::Cancel() {
  selected_ = openedWith_;
  Update();
}

const TFontItem* TOpenFontController::Chosen() const {
  if (selected_ < 0) return nullptr;
  const auto index = static_cast<std::size_t>(items_[static_cast<std::size_t>(selected_)].catalogueIndex);
  return index < catalogue_.Items.size() ? catalogue_.Items[index].get() : nullptr;
}

}  // namespace qm::fonts
