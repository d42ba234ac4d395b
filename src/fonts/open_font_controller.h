#pragma once
// The logic of the font chooser "Fonts": the sorted list of catalogue
// names, the weight, italic and character set controls, the logical-font
// record the choice makes, and what OK and Cancel leave behind. The dialog
// widgets (fonts/forms/) only show this state and forward the user's
// changes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/catalogue.h"
#include "geom/geometry.h"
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

// What the chooser remembers between uses (its owner keeps it: the
// workspace, for the life of the window or script).
struct TOpenFontMemory {
  int weightItem = 3;   // "Normal"
  int charSetItem = 1;  // "Default"
};

// What OK hands to the caller: the chosen catalogue entry and the logical
// font built from the controls.
struct TFontChoice {
  std::int32_t catalogueIndex = -1;
  std::string fileName;
  bool isVector = false;
  TLogFont logFont;
  std::string faceName;
  std::int32_t height = 0;  // the entry's Height (TrueType: −em size)
};

// The sample of a vector font: each code of the sample is a letter of
// height 5 (aspect 1) whose box begins 2 units after the previous box ends;
// the row starts 2 units in from the left edge, is centred vertically on the
// box, and the world goes onto the box at 0.2 units per pixel:
// pixel x = (x − left) / 0.2, pixel y = (top − y) / 0.2.
inline constexpr double kSampleHeight = 5.0;
inline constexpr double kSampleGap = 2.0;
inline constexpr double kSampleUnitsPerPixel = 0.2;
// A code the font lacks is set as a space, of this fraction of the height
// (new text's default word space).
inline constexpr double kSampleWordSpace = 0.5;

struct TSampleLetter {
  std::uint16_t code = 0;
  const TLetter* letter = nullptr;  // none: set as a space
  double x = 0;                     // left edge of the box (baseline y 0)
  double width = 0;
};
struct TVectorSample {
  double left = 0, top = 0;  // the world point at pixel (0, 0)
  std::vector<TSampleLetter> letters;
};
// Places the sample's codes (bytes, codes below 256) for a paint box
// `boxHeight` pixels high.
TVectorSample PlaceVectorSample(TFont& font, std::string_view sample, int boxHeight);
struct TPixelSegment {
  TPointD p1, p2;
};
// The chords of the placed letters' contours in paint-box pixels (64 per
// curve, as every glyph is drawn).
std::vector<TPixelSegment> VectorSampleSegments(const TVectorSample& sample);

class TOpenFontController {
 public:
  struct TListItem {
    std::string name;
    bool isVector = false;
    std::int32_t catalogueIndex = 0;
  };

  // Lists the catalogue's entries under their names, sorted, and selects
  // the entry named `userFont`, else the first. The controls start from
  // `kept`, which OK writes back (it must outlive the controller).
  // `sampleText` is the caller's ("" : "AaBb12").
  TOpenFontController(const TFontList& catalogue, TOpenFontMemory& kept, const std::string& userFont,
                      std::string sampleText = {});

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
  // The sample as UTF-8, its codes read as Windows-1252 (the label's text).
  std::string SampleUtf8() const;
  // The chosen entry is a vector font.
  bool VectorSelected() const;
  // The sample of the chosen vector font in paint-box pixels: the font file
  // is loaded, the letters placed and drawn, and the font freed again.
  // False (with the reason) when nothing vector is chosen or the file does
  // not load.
  bool DrawVectorSample(int boxHeight, std::vector<TPixelSegment>& out, std::string& error) const;
  static constexpr const char* kHelpTopic = "qmh_OpenFontForm";

  // OK: keeps the selection (and remembers weight and character set).
  void Ok();
  // Cancel: back to the name selected when the dialog opened.
  void Cancel();

  // The chosen entry after OK: catalogue index, FileName, IsVector, the
  // logical font built from the controls and the face name.
  const TFontItem* Chosen() const;
  const TLogFont& LogFont() const { return logFont_; }
  // Chosen() with the logical font, none when nothing is chosen.
  std::optional<TFontChoice> Choice() const;

 private:
  void Update();

  const TFontList& catalogue_;
  std::vector<TListItem> items_;
  int selected_ = -1;
  int openedWith_ = -1;
  bool italic_ = false;
  TOpenFontMemory& kept_;
  TOpenFontMemory memory_;
  TLogFont logFont_;
  std::string sample_;
};

}  // namespace qm::fonts
