#pragma once
// TrueType and OpenType faces as fonts of the glyph space. A TttfFont builds
// a letter on the first request for a (code, weight, italic) from the
// face's outline, read unhinted in font units through FreeType, and keeps
// it. Quadratic outlines map onto the glyph model directly; cubic (CFF)
// outlines become conics within unitsPerEm/2000.
//
// Units: logical units are font units × Height / unitsPerEm. RefHeight (in
// logical units) becomes 1.0 in glyph space; x spans the glyph's black box
// as 0..1 and the letter's Width is the black box width over RefHeight.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "persist/font_table.h"
#include "platform/faces.h"

namespace qm::fonts {

// The face of a family nearest to a weight and slant: italic first, then
// the nearest weight (ties: the lighter). Index into `faces`, −1 when empty.
int ChooseFace(const std::vector<platform::TFaceInfo>& faces, int weight, bool italic);

// The Unicode character a code means in a character set: below 256 a byte
// of the set's code page (0, 1: Windows-1252; 177 Hebrew, 161 Greek…; the
// double-byte sets: ASCII only), from 256 on the code itself. 0 when the
// code page has no character for the byte. Symbol fonts are the caller's
// business (charset 2 answers the byte).
std::uint32_t CodeToUnicode(std::uint16_t code, std::uint8_t charSet);

// The reverse, for typed text: the byte of the set's code page that means
// the character (symbol sets: the byte itself or the private-use character
// 0xF000 + byte; double-byte sets: ASCII only), else from 256 on the
// character itself (the Basic Multilingual Plane, surrogates excluded).
// 0 when it cannot be stored: a character below U+0100 the code page lacks
// (codes below 256 are read through the code page), one beyond U+FFFF, NUL.
std::uint16_t UnicodeToCode(char32_t ch, std::uint8_t charSet);

class TFont;
// The character set a font's codes below 256 are read in: a TrueType font's
// lfCharSet; a vector font Windows-1252, or Windows-1255 (177) when it
// writes right to left.
std::uint8_t FontCharSet(const TFont& font);

// The reference height from the probe letter's element bounds: the top,
// unless the top overshoots the highest flat stroke (flatTop) by less than
// a quarter of the letter's height, then that stroke. A letter of no height
// (top = bottom) takes flatTop; 0 means none (the ascent is used).
double ReferenceHeightRule(double top, double flatTop, double bottom);

class TttfFont : public TvekFont {
 public:
  // Opens the family's faces. `faces` are the installed faces of the
  // family; `name` the font's name in drawings (an alias keeps its own
  // name). Fails (none, `error` set) when no face of the family opens.
  // `unite`: how glyphs with stray one-point contours are united (none:
  // not united).
  static std::unique_ptr<TttfFont> Create(const std::string& name, std::int16_t height, const TLogFont& logFont,
                                          std::vector<platform::TFaceInfo> faces, std::string& error,
                                          TLetterUnion unite = {});
  ~TttfFont() override;

  // Code 13: none. A cached letter, or one built now (none when the face
  // has no glyph for the code or cannot outline it; nothing is cached then).
  const TLetter* GetLetter(std::uint16_t code, int weight, bool italic) override;
  void GetCodeRange(std::uint16_t& first, std::uint16_t& last) const override {
    first = 33;
    last = 65533;
  }
  int GetWeight() const override { return LogFont.lfWeight / 100; }
  void SetWeight(int w) override { LogFont.lfWeight = w * 100; }
  bool GetItalic() const override { return LogFont.lfItalic != 0; }
  void SetItalic(bool b) override { LogFont.lfItalic = b ? 1 : 0; }
  bool IsTrueType() const override { return true; }
  bool IsRightToLeft() const override { return LogFont.lfCharSet == 177; }

  TLogFont LogFont;
  std::int16_t Height = 0;
  double RefHeight = 0;

  // Diagnostics of the face used for the current weight and slant.
  const platform::TFaceInfo& CurrentFace() const;
  // The advance of the last built letter, in font units (0 before any).
  double LastAdvance() const { return lastAdvance_; }
  // The black box of the last built letter in logical units.
  double LastBlackBoxMin() const { return lastBoxMin_; }
  double LastBlackBoxMax() const { return lastBoxMax_; }
  // The reason the last GetLetter gave none ("" when it gave a letter).
  const std::string& LastError() const { return lastError_; }

  // Builds the letter without looking at or filling the cache (for
  // benchmarks); `kern` adds the kerning outline.
  std::unique_ptr<TLetter> BuildLetter(std::uint16_t code, int weight, bool italic, bool kern);

 private:
  struct Impl;
  TttfFont(const std::string& name);
  void MeasureRefHeight();

  std::unique_ptr<Impl> impl_;
  TLetterUnion unite_;
  double lastAdvance_ = 0, lastBoxMin_ = 0, lastBoxMax_ = 0;
  std::string lastError_;
};

}  // namespace qm::fonts
