#pragma once
// The stack block that ends a drawing: the text's data fields for serial
// numbering, as plain records. Only the byte codec lives here; editing a
// stack is the text module's business.
//
// Layout: tag 1030, the stack's Int32 value, the field count and a capacity
// hint, then per field its name (256 bytes: a length byte and 255 bytes),
// Int16 alignment, Int16 next index, the item count, a capacity hint and
// one tagged string per item. Names and items keep the bytes they were
// stored with; new ones are UTF-8.
#include <cstdint>
#include <string>
#include <vector>

#include "model/stream.h"

namespace qm {

struct TStackFieldRecord {
  std::string name;                // as stored, at most 255 bytes
  std::int16_t alignment = 4;      // 1 right, 2 left, 3 centre, 4 none; others kept
  std::int16_t nextIndex = 0;      // as stored
  std::int32_t capacity = 0;       // the items' capacity hint as read
  std::vector<std::string> items;  // as stored
  bool operator==(const TStackFieldRecord&) const = default;
};

struct TStackRecords {
  std::int32_t value = -1;    // kept, not otherwise used
  std::int32_t capacity = 0;  // the fields' capacity hint as read
  std::vector<TStackFieldRecord> fields;
  bool empty() const { return fields.empty(); }
  bool operator==(const TStackRecords&) const = default;
};

// Capacities are written as max(count, the hint read): a block read and
// written again keeps its bytes unless a name carried bytes after its end,
// an item of at most 255 bytes was stored with tag 12 or a hint was below
// its count.
void WriteStackBlock(TDrawingWriter& w, const TStackRecords& stack);
std::string StackBlockBytes(const TStackRecords& stack);
// Reads the whole block, tag first. Counts are bounded by the bytes left.
// On failure the reader holds the error and offset and `out` is left as it
// was.
bool ReadStackBlock(TDrawingReader& r, TStackRecords& out);

}  // namespace qm
