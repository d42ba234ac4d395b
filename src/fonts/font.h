#pragma once
// Fonts: a named list of letters in glyph space. TFont holds what every font
// has (direction code, name, letters, format version) and an index of the
// letters by code, so lookups never scan the list; TvekFont is the
// program's own vector font, TrueType fonts derive from it and build their
// letters on demand.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fonts/glyph.h"

namespace qm::fonts {

inline constexpr std::int16_t kLeftToRight = 1;
inline constexpr std::int16_t kRightToLeft = 972;

class TFont {
 public:
  TFont(std::int16_t directionCode, std::string name)
      : DirectionCode(directionCode), Name(std::move(name)) {}
  virtual ~TFont() = default;
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  // Slots of the font classes, in order.
  // 0: the letter for a code, or none (callers fall back to the space).
  virtual const TLetter* GetLetter(std::uint16_t code, int weight, bool italic) = 0;
  // 1: first and last code.
  virtual void GetCodeRange(std::uint16_t& first, std::uint16_t& last) const = 0;
  // 2..5
  virtual int GetWeight() const { return 4; }
  virtual void SetWeight(int) {}
  virtual bool GetItalic() const { return false; }
  virtual void SetItalic(bool) {}
  // 6
  virtual bool IsTrueType() const { return false; }
  // 7: the direction rule. leftToRight: true for every code of a
  // left-to-right font, and for a right-to-left font only for the digits
  // 48..57 and the codes 65..124. Otherwise: true only for a right-to-left
  // font and a code outside both ranges.
  virtual bool IsDirectional(std::uint16_t code, bool leftToRight) const;
  // Whether the direction rule treats the font as right-to-left.
  virtual bool IsRightToLeft() const { return DirectionCode == kRightToLeft; }

  // The letters, in list order.
  const std::vector<std::unique_ptr<TLetter>>& Letters() const { return letters_; }
  std::size_t LetterCount() const { return letters_.size(); }
  // Appends (takes ownership; the letter's Font becomes this font). Its
  // Code must not change while it is in the list.
  TLetter& AddLetter(std::unique_ptr<TLetter> letter);
  // Takes the letter at `index` out of the list (none for a bad index).
  std::unique_ptr<TLetter> RemoveLetter(std::size_t index);
  // Frees every letter.
  void ClearLetters();
  // Empties the list, handing the letters over in order.
  std::vector<std::unique_ptr<TLetter>> TakeLetters();
  // Sorts the letters by Code, ascending, keeping the order of equal codes.
  void SortLettersByCode();
  // Reserves room for `n` letters (a hint; never taken from a file).
  void ReserveLetters(std::size_t n);

  // The first letter with the code (none when absent).
  const TLetter* FindFirst(std::uint16_t code) const;
  // The first letter with the code that has a contour, or any for code 32
  // (the vector fonts' GetLetter).
  const TLetter* FindFirstDrawable(std::uint16_t code) const;
  // The first letter with the code, weight and italic (a built-letter cache
  // lookup).
  const TLetter* FindFirst(std::uint16_t code, std::uint8_t weight, std::uint8_t italic) const;

  std::int16_t DirectionCode = 0;
  std::string Name;
  float Version = 5.0f;

 private:
  void RebuildIndex();
  template <class Pred>
  const TLetter* FirstWhere(std::uint16_t code, Pred pred) const;

  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Ends {
    std::uint32_t first = kNone, last = kNone;
  };
  std::vector<std::unique_ptr<TLetter>> letters_;
  // Per code, the first and last position; next_ links the positions of
  // equal codes in list order.
  std::unordered_map<std::uint16_t, Ends> byCode_;
  std::vector<std::uint32_t> next_;
};

// The program's own vector font (read from and written to .vek files).
class TvekFont : public TFont {
 public:
  TvekFont(std::int16_t directionCode, std::string name) : TFont(directionCode, std::move(name)) {}

  // Code 0: none. Else the first letter with the code that has a contour or
  // is the space. Weight and italic are ignored.
  const TLetter* GetLetter(std::uint16_t code, int weight, bool italic) override;
  // Code of the first and the last letter in the list; 0 and 0 when empty.
  void GetCodeRange(std::uint16_t& first, std::uint16_t& last) const override;
};

}  // namespace qm::fonts
