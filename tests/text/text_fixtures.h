#pragma once
// Small vector fonts made in memory for the text tests: "Box7" (an 'H' 0.7
// wide of three strokes, triangles 'A', 'V', 'W' 0.8 wide with kerning
// outlines) and "Hebr", a right-to-left font with two letters and digits.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "fonts/ttf_font.h"
#include "text/text_layout.h"

namespace qm::test {

inline void AddStrokeLetter(fonts::TFont& font, std::uint16_t code, float width,
                            const std::vector<std::vector<TPointD>>& strokes) {
  auto letter = std::make_unique<fonts::TLetter>(code, &font);
  letter->Width = width;
  for (const auto& s : strokes) {
    auto chain = std::make_unique<fonts::TChain>();
    for (std::size_t i = 0; i + 1 < s.size(); ++i) chain->AddSegment(1, s[i], s[i + 1], {}, FarValue);
    letter->AddContour(std::move(chain));
  }
  letter->BuildKernOutline();
  font.AddLetter(std::move(letter));
}

inline std::unique_ptr<fonts::TvekFont> MakeBox7() {
  auto f = std::make_unique<fonts::TvekFont>(fonts::kLeftToRight, "Box7");
  AddStrokeLetter(*f, 'H', 0.7f, {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{0, 0.5}, {1, 0.5}}});
  AddStrokeLetter(*f, 'A', 0.8f, {{{0, 0}, {0.5, 1}, {1, 0}, {0, 0}}});
  AddStrokeLetter(*f, 'V', 0.8f, {{{0, 1}, {0.5, 0}, {1, 1}, {0, 1}}});
  AddStrokeLetter(*f, 'W', 0.8f, {{{0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}}});
  AddStrokeLetter(*f, 'i', 0.2f, {{{0.5, 0}, {0.5, 0.7}}});
  for (std::uint16_t d = '0'; d <= '9'; ++d) AddStrokeLetter(*f, d, 0.5f, {{{0, 0}, {1, 1}}});
  AddStrokeLetter(*f, 32, 0.5f, {});
  return f;
}

inline std::unique_ptr<fonts::TvekFont> MakeHebr() {
  auto f = std::make_unique<fonts::TvekFont>(fonts::kRightToLeft, "Hebr");
  AddStrokeLetter(*f, 0xE0, 0.6f, {{{0, 0}, {1, 1}}});
  AddStrokeLetter(*f, 0xE1, 0.6f, {{{0, 1}, {1, 0}}});
  for (std::uint16_t d = '0'; d <= '9'; ++d) AddStrokeLetter(*f, d, 0.5f, {{{0, 0}, {1, 1}}});
  AddStrokeLetter(*f, 32, 0.5f, {});
  return f;
}

// The fonts by name; a name it does not hold is a font that is not
// installed.
class TFakeFonts : public text::TFontSource {
 public:
  TFakeFonts() {
    Install(MakeBox7());
    Install(MakeHebr());
  }
  void Install(std::unique_ptr<fonts::TFont> font) {
    std::string name = font->Name;
    fonts_[name] = std::move(font);
  }
  void Remove(const std::string& name) { fonts_.erase(name); }
  fonts::TFont* Find(const text::FontRec& rec) override {
    auto it = fonts_.find(rec.Name);
    return it == fonts_.end() ? nullptr : it->second.get();
  }

 private:
  std::map<std::string, std::unique_ptr<fonts::TFont>> fonts_;
};

// Liberation Sans from the installed file, named as the family; none when
// the file does not open.
inline const char* const kLiberationSansFile = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline std::unique_ptr<fonts::TttfFont> MakeLiberationSans() {
  platform::TFaceInfo info;
  platform::ReadFaceInfo(kLiberationSansFile, 0, info);
  TLogFont lf;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  lf.lfFaceName = info.family;
  std::string error;
  return fonts::TttfFont::Create(info.family, 2048, lf, {info}, error);
}

// The reference of regular Liberation Sans at 2048.
inline text::FontRec LiberationSans() { return text::FontRec{0, "Liberation Sans", 4, 0, 2048}; }

inline text::FontRec Vector(const std::string& name) {
  text::FontRec r;
  r.Kind = 1;
  r.Name = name;
  return r;
}

}  // namespace qm::test
