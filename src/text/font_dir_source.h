#pragma once
// The vector fonts of one or more directories, by the names the fonts carry,
// and the installed outline faces: the font source of the program and of
// quillmar-cli. Files are read once, on the first lookup; a damaged file is
// passed over. The faces are listed on the first TrueType lookup only, so
// text in vector fonts never waits for them.
#include <memory>
#include <string>
#include <vector>

#include "fonts/catalogue.h"
#include "text/text_layout.h"

namespace qm::text {

class TDirFontSource : public TFontSource {
 public:
  explicit TDirFontSource(std::vector<std::string> directories) : dirs_(std::move(directories)) {}

  fonts::TFont* Find(const FontRec& rec) override;
  // "Arial" at 2048, regular (whatever face answers that name).
  fonts::TFont* Fallback(FontRec& rec) override;
  // The catalogue: the names of the fonts found, in directory and file-name
  // order.
  std::vector<std::string> Names();
  // Reads the directories again for fonts of names not yet known (a font
  // stored since); the fonts read before stay as they are.
  void Rescan() {
    scanned_ = false;
    Scan();
  }
  // The font with the name (case-insensitive), none when absent.
  fonts::TFont* ByName(const std::string& name);
  // The installed face of the family (exact name, as the catalogue lists
  // it) at the reference's weight and slant; none when absent.
  fonts::TFont* TrueType(const FontRec& rec);
  // How TrueType letters with stray one-point contours are united (fonts
  // obtained from now on).
  void SetLetterUnion(fonts::TLetterUnion unite) { used_.Unite = std::move(unite); }

 private:
  void Scan();
  fonts::TFont* ByNameScanned(const std::string& name) const;

  std::vector<std::string> dirs_;
  bool scanned_ = false;
  std::vector<std::unique_ptr<fonts::TFont>> fonts_;
  bool facesScanned_ = false;
  fonts::TFontList faces_;
  fonts::TFontUsed used_;
};

}  // namespace qm::text
