#pragma once
// The text's stack of data fields for serial numbering: named lists of
// items whose placeholders are the characters carrying the field's number
// (FieldNo, 1-based list position). The stack keeps the records it was read
// from, so a stack read and written again keeps its bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/stack_block.h"

namespace qm::text {

using TStackField = TStackFieldRecord;

// How an item is placed on its placeholder's span.
inline constexpr std::int16_t kStackAlignRight = 1;
inline constexpr std::int16_t kStackAlignLeft = 2;
inline constexpr std::int16_t kStackAlignCenter = 3;
inline constexpr std::int16_t kStackAlignNone = 4;

// What a field hands out after its last item.
inline constexpr std::string_view kEndOfDataItem = "\x1a";

// A stored name is at most this many bytes.
inline constexpr std::size_t kStackNameBytes = 255;

class TStack {
 public:
  const TStackRecords& Records() const { return rec_; }
  void Load(TStackRecords records) { rec_ = std::move(records); }
  // An empty stack of value -1.
  void Clear() { rec_ = TStackRecords{}; }

  int Count() const { return static_cast<int>(rec_.fields.size()); }
  bool Empty() const { return rec_.fields.empty(); }
  // 1-based.
  TStackField& Field(int n) { return rec_.fields[static_cast<std::size_t>(n - 1)]; }
  const TStackField& Field(int n) const { return rec_.fields[static_cast<std::size_t>(n - 1)]; }
  std::vector<TStackField>& Fields() { return rec_.fields; }
  const std::vector<TStackField>& Fields() const { return rec_.fields; }

  // The 1-based position of the first field of exactly that name, else 0.
  int FindField(std::string_view name) const;
  // Appends a field (next index 0); false when the name is taken.
  bool AddField(std::string_view name, std::int16_t alignment);
  // Removes the n-th field; the caller renumbers the placeholders.
  void RemoveField(int n);

  bool operator==(const TStack&) const = default;

 private:
  TStackRecords rec_;
};

// A field's alignment as the program acts on it: a stored number outside
// 1..4 acts as "none".
std::int16_t EffectiveAlignment(std::int16_t stored);
// "right", "left", "center", "none"; "" for a stored number outside 1..4.
const char* AlignmentWord(std::int16_t stored);
// UTF-8 text cut to at most `bytes` bytes, never inside a character.
std::string ClipUtf8(std::string_view text, std::size_t bytes);

}  // namespace qm::text
