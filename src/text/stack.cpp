/*
 * Manages the stack's list of fields by their 1-based number: finding, adding and removing them.
 * Also maps stored alignment numbers to words and cuts UTF-8 text to the byte limit used for
 * stored names.
 */
#include "text/stack.h"

namespace qm::text {

int TStack::FindField(std::string_view name) const {
  for (std::size_t i = 0; i < rec_.fields.size(); ++i)
    if (rec_.fields[i].name == name) return static_cast<int>(i) + 1;
  return 0;
}

bool TStack::AddField(std::string_view name, std::int16_t alignment) {
  // The check for a taken name uses the name as given, before it is clipped to kStackNameBytes.
  if (FindField(name) > 0) return false;
  TStackField f;
  f.name = ClipUtf8(name, kStackNameBytes);
  f.alignment = alignment;
  rec_.fields.push_back(std::move(f));
  return true;
}

void TStack::RemoveField(int n) {
  // Numbers outside 1..Count() are ignored.
  if (n < 1 || n > Count()) return;
  rec_.fields.erase(rec_.fields.begin() + (n - 1));
}

std::int16_t EffectiveAlignment(std::int16_t stored) {
  return stored >= kStackAlignRight && stored <= kStackAlignNone ? stored : kStackAlignNone;
}

const char* AlignmentWord(std::int16_t stored) {
  switch (stored) {
    case kStackAlignRight: return "right";
    case kStackAlignLeft: return "left";
    case kStackAlignCenter: return "center";
    case kStackAlignNone: return "none";
    default: return "";
  }
}

std::string ClipUtf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  // Example: with a 255-byte limit and a two-byte character at bytes 254 and 255, byte 255 is a
  // continuation byte, so the cut moves back to 254 bytes.
  std::size_t end = bytes;
  // Back to the start of the character the cut would split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace qm::text
