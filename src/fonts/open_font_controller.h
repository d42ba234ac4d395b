#pragma once
// The logic of the font chooser "Fonts": the sorted list of catalogue
// names, the weight, italic and character set controls, the logical-font
// record the choice makes, and what OK and Cancel leave behind. The dialog
// widgets (fonts/forms/) only show this state and forward the user's
// changes.
#include <cstdint>
#include <string>
#include <vector>

#include "fonts/catalogue.h"
#include "persist/font_table.h"

namespace qm::fonts {

// The weight captions; lfWeight = (item + 1) × 100.
const std::vector<std::string>& WeightCaptions();
struct TCharSetChoice {
  std::string caption;
  std::uint8_t charSet;
};
// The character set list, "Default" (1) being the second.
const std::vector<TCharSetChoice>& CharSetChoices();

// What the chooser remembers between uses.
struct TOpenFontMemory {
  int weightItem = 3;   // "Normal"
  int charSetItem = 1;  // "Default"
};
TOpenFontMemory& OpenFontMemory();

class TOpenFontController {
 public:
  struct TListItem {
    std::string name;
    bool isVector = false;
    std::int32_t catalogueIndex = 0;
  };

  // Lists the catalogue's entries under their names, sorted, and selects
  // the entry named `userFont`, else the first. `sampleText` is the
  // caller's ("" : "AaBb12").
  TOpenFontController(const TFontList& catalogue, const std::string& userFont, std::string sampleText = {});

  const std::vector<TListItem>& Items() const { return items_; }
  int Selected() const { return selected_; }  // −1: none

  // The user's changes.
  void Select(int item);
  void SetWeightItem(int item);
  void SetItalic(bool italic);
  void SetCharSetItem(int item);

  // What the dialog shows.
  bool OkEnabled() const { return selected_ >= 0; }
  bool StyleEnabled() const;  // weight, italic, underline, character set
  int WeightItem() const { return memory_.weightItem; }
  int CharSetItem() const { return memory_.charSetItem; }
  bool Italic() const { return italic_; }
  std::string FontEditText() const;
  const std::string& SampleText() const { return sample_; }
  static constexpr const char* kHelpTopic = "qmh_OpenFontForm";

  // OK: keeps the selection (and remembers weight and character set).
  void Ok();
  // Cancel: back to the name selected when the dialog opened.
  void Cancel();

  // The chosen entry after OK: catalogue index, FileName, IsVector, the
  // logical font built from the controls and the face name.
  const TFontItem* Chosen() const;
  const TLogFont& LogFont() const { return logFont_; }

 private:
  void Update();

  const TFontList& catalogue_;
  std::vector<TListItem> items_;
  int selected_ = -1;
  int openedWith_ = -1;
  bool italic_ = false;
  TOpenFontMemory memory_;
  TLogFont logFont_;
  std::string sample_;
};

}  // namespace qm::fonts
