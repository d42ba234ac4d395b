/*
 * Writes and reads the stack block. The block holds a tag, the stack's value, the field count and
 * capacity, then for each field its name, two Int16 values, an item count and capacity, and its
 * items as tagged strings. The reader fills a local TStackRecords and moves it into `out` only
 * after everything has been read, so a failure leaves `out` unchanged.
 */
#include "persist/stack_block.h"

#include <algorithm>

#include "persist/drawing_records.h"

namespace qm {

namespace {

// The smallest field: a 256-byte name, two Int16, a count and a hint.
constexpr std::size_t kFieldBytes = 268;
// The smallest item: a tag 6 and a length byte.
constexpr std::size_t kItemBytes = 2;

// The stored capacity is never below the count actually written: 3 fields with a hint of 2 store
// 3, while a hint above the count is kept as it is.
std::int32_t Capacity(std::size_t count, std::int32_t hint) {
  return std::max(static_cast<std::int32_t>(count), hint);
}

}  // namespace

void WriteStackBlock(TDrawingWriter& w, const TStackRecords& stack) {
  w.Int16(drawing_records::kTagStack);
  w.Int32(stack.value);
  w.Int32(static_cast<std::int32_t>(stack.fields.size()));
  w.Int32(Capacity(stack.fields.size(), stack.capacity));
  for (const TStackFieldRecord& f : stack.fields) {
    w.ShortText256(f.name);
    w.Int16(f.alignment);
    w.Int16(f.nextIndex);
    w.Int32(static_cast<std::int32_t>(f.items.size()));
    w.Int32(Capacity(f.items.size(), f.capacity));
    for (const std::string& item : f.items) w.TaggedString(item);
  }
}

// Builds the block's bytes alone, through a writer over a fresh string.
std::string StackBlockBytes(const TStackRecords& stack) {
  std::string bytes;
  TDrawingWriter w(bytes);
  WriteStackBlock(w, stack);
  return bytes;
}

bool ReadStackBlock(TDrawingReader& r, TStackRecords& out) {
  // A wrong tag fails with BadTag, unless the read itself already failed, in which case that error
  // is kept.
  if (r.Int16() != drawing_records::kTagStack) {
    if (r.ok()) r.Fail(StreamError::BadTag);
    return false;
  }
  TStackRecords s;
  s.value = r.Int32();
  const std::int32_t fields = r.Int32();
  s.capacity = r.Int32();
  if (!r.ok()) return false;
  // Bounding the count by the bytes left, divided by the smallest field size, rejects negative or
  // impossible counts before resize allocates them; for example, 2680 bytes left allow at most 10
  // fields.
  if (fields < 0 || static_cast<std::size_t>(fields) > r.Remaining() / kFieldBytes) {
    r.Fail(StreamError::BadCount);
    return false;
  }
  s.fields.resize(static_cast<std::size_t>(fields));
  for (TStackFieldRecord& f : s.fields) {
    f.name = r.ShortText256();
    f.alignment = r.Int16();
    f.nextIndex = r.Int16();
    const std::int32_t items = r.Int32();
    f.capacity = r.Int32();
    if (!r.ok()) return false;
    // Items get the same bound, using the two-byte smallest item, before reserve runs.
    if (items < 0 || static_cast<std::size_t>(items) > r.Remaining() / kItemBytes) {
      r.Fail(StreamError::BadCount);
      return false;
    }
    f.items.reserve(static_cast<std::size_t>(items));
    for (std::int32_t i = 0; i < items && r.ok(); ++i) f.items.push_back(r.TaggedString());
    if (!r.ok()) return false;
  }
  out = std::move(s);
  return true;
}

}  // namespace qm
