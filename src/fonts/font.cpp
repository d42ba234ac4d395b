/*
 * Keeps a font's letters in an owning list plus an index from each code to its positions. byCode_
 * holds a code's first and last position, and next_ chains the positions of equal codes in list
 * order, so lookups walk only one code's letters. AddLetter appends and extends a chain; removal
 * and sorting move positions, so they rebuild the whole index by re-adding the letters in their
 * new order.
 */
#include "fonts/font.h"

#include <algorithm>

namespace qm::fonts {

bool TFont::IsDirectional(std::uint16_t code, bool leftToRight) const {
  // Digits 48..57 and codes 65..124 are neutral. For example, code 50 in a right-to-left font
  // answers true when leftToRight and false otherwise.
  const bool neutral = (code >= 48 && code <= 57) || (code >= 65 && code <= 124);
  const bool rtl = IsRightToLeft();
  if (leftToRight) return !rtl || neutral;
  return rtl && !neutral;
}

TLetter& TFont::AddLetter(std::unique_ptr<TLetter> letter) {
  letter->Font = this;
  const auto pos = static_cast<std::uint32_t>(letters_.size());
  letters_.push_back(std::move(letter));
  next_.push_back(kNone);
  // operator[] creates an empty Ends for a code not seen yet, so first == kNone marks the code's
  // first letter. Otherwise the old last position is linked to the new one.
  Ends& ends = byCode_[letters_.back()->Code];
  if (ends.first == kNone)
    ends.first = pos;
  else
    next_[ends.last] = pos;
  ends.last = pos;
  return *letters_.back();
}

std::unique_ptr<TLetter> TFont::RemoveLetter(std::size_t index) {
  if (index >= letters_.size()) return nullptr;
  auto letter = std::move(letters_[index]);
  letters_.erase(letters_.begin() + static_cast<std::ptrdiff_t>(index));
  RebuildIndex();
  return letter;
}

void TFont::ClearLetters() {
  letters_.clear();
  byCode_.clear();
  next_.clear();
}

std::vector<std::unique_ptr<TLetter>> TFont::TakeLetters() {
  auto letters = std::move(letters_);
  ClearLetters();
  return letters;
}

void TFont::SortLettersByCode() {
  std::stable_sort(letters_.begin(), letters_.end(),
                   [](const auto& a, const auto& b) { return a->Code < b->Code; });
  RebuildIndex();
}

void TFont::ReserveLetters(std::size_t n) {
  letters_.reserve(n);
  next_.reserve(n);
}

void TFont::RebuildIndex() {
  // The letters are moved out first because ClearLetters frees whatever letters_ still holds.
  // Re-adding them in order restores every position and chain.
  auto letters = std::move(letters_);
  ClearLetters();
  ReserveLetters(letters.size());
  for (auto& l : letters) AddLetter(std::move(l));
}

template <class Pred>
const TLetter* TFont::FirstWhere(std::uint16_t code, Pred pred) const {
  const auto it = byCode_.find(code);
  if (it == byCode_.end()) return nullptr;
  for (std::uint32_t pos = it->second.first; pos != kNone; pos = next_[pos])
    if (pred(*letters_[pos])) return letters_[pos].get();
  return nullptr;
}

const TLetter* TFont::FindFirst(std::uint16_t code) const {
  return FirstWhere(code, [](const TLetter&) { return true; });
}

const TLetter* TFont::FindFirstDrawable(std::uint16_t code) const {
  return FirstWhere(code, [code](const TLetter& l) { return code == 32 || !l.Contours.empty(); });
}

const TLetter* TFont::FindFirst(std::uint16_t code, std::uint8_t weight, std::uint8_t italic) const {
  return FirstWhere(code, [&](const TLetter& l) { return l.Weight == weight && l.Italic == italic; });
}

// ---------------------------------------------------------------------------

const TLetter* TvekFont::GetLetter(std::uint16_t code, int, bool) {
  if (code == 0) return nullptr;
  return FindFirstDrawable(code);
}

void TvekFont::GetCodeRange(std::uint16_t& first, std::uint16_t& last) const {
  if (Letters().empty()) {
    first = last = 0;
    return;
  }
  // Front and back give the lowest and highest codes only when the list is sorted by code;
  // otherwise they are just the list's two ends.
  first = Letters().front()->Code;
  last = Letters().back()->Code;
}

}  // namespace qm::fonts
