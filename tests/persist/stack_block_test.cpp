// The stack block's records: what a rewrite keeps and changes, and what
// damaged blocks do.
#include <gtest/gtest.h>

#include "drawing_fixtures.h"
#include "persist/stack_block.h"

namespace qm {
namespace {

using test::Bytes;

// Parses one stack block and also demands that the reader stands at its end, so bytes left over
// after a valid block count as failure; the reader's error is copied out whenever a pointer is
// given, on success as well as on failure.
bool Read(std::string_view bytes, TStackRecords& out, StreamError* error = nullptr) {
  TDrawingReader r(bytes);
  const bool ok = ReadStackBlock(r, out) && r.AtEnd();
  if (error) *error = r.error();
  return ok;
}

TEST(StackBlock, TheFixtureReadsAsRecordsAndWritesItsBytes) {
  const std::string bytes = test::TwoFieldStack();
  TStackRecords s;
  ASSERT_TRUE(Read(bytes, s));
  EXPECT_EQ(s.value, 3);
  ASSERT_EQ(s.fields.size(), 2u);
  EXPECT_EQ(s.fields[0].name, "Serial");
  EXPECT_EQ(s.fields[0].alignment, 1);
  EXPECT_EQ(s.fields[0].nextIndex, 4);
  EXPECT_EQ(s.fields[0].capacity, 5);
  ASSERT_EQ(s.fields[0].items.size(), 2u);
  // A 300-byte item is longer than a one-byte length can describe, so it has to be stored in the
  // form with a four-byte length.
  EXPECT_EQ(s.fields[0].items[1], std::string(300, 'L'));
  EXPECT_EQ(s.fields[1].name, "Date");
  EXPECT_EQ(s.fields[1].alignment, 0);  // outside 1..4: kept
  EXPECT_TRUE(s.fields[1].items.empty());
  EXPECT_EQ(StackBlockBytes(s), bytes);
  EXPECT_EQ(StackBlockBytes(TStackRecords{}), test::EmptyStack());
}

// The three valid forms a rewrite changes.
TEST(StackBlock, ARewriteNormalisesOnlyThreeForms) {
  struct Case {
    const char* what;
    std::string stored;
    std::string written;
  };
  // Builds a block with one field. The caller supplies the whole name slot raw, and count and cap
  // go in unchanged. Then comes a single item "ab", either in the tag-6 form with a one-byte
  // length or in the tag-12 form with a four-byte length.
  auto block = [](const std::string& nameBytes, int tag, std::int32_t count, std::int32_t cap) {
    Bytes b;
    b.i16(1030).i32(-1).i32(1).i32(1);
    b.raw(nameBytes.data(), nameBytes.size()).i16(2).i16(0).i32(count).i32(cap);
    if (tag == 6) b.u8(6).u8(2).raw("ab", 2);
    else b.u8(12).i32(2).raw("ab", 2);
    return b.s;
  };
  // Both slots are 256 bytes: a length byte of 2, then "ab", then padding; a rewrite writes the
  // padding back as zeros.
  std::string clean = std::string("\x02" "ab", 3) + std::string(253, '\0');
  std::string junk = std::string("\x02" "ab", 3) + std::string(253, 'x');
  // A capacity below the count is raised to the count (0 becomes 1), while a capacity above it is
  // written back unchanged.
  const Case cases[] = {
      {"bytes after a name", block(junk, 6, 1, 1), block(clean, 6, 1, 1)},
      {"a short item with tag 12", block(clean, 12, 1, 1), block(clean, 6, 1, 1)},
      {"a capacity below the count", block(clean, 6, 1, 0), block(clean, 6, 1, 1)},
      {"a capacity above the count", block(clean, 6, 1, 9), block(clean, 6, 1, 9)},
  };
  for (const Case& c : cases) {
    TStackRecords s;
    ASSERT_TRUE(Read(c.stored, s)) << c.what;
    EXPECT_EQ(StackBlockBytes(s), c.written) << c.what;
  }
}

TEST(StackBlock, DamagedBlocksAreRefusedAndLeaveTheRecords) {
  const std::string good = test::TwoFieldStack();
  std::string hugeFields = good;
  hugeFields[6] = '\x7F';  // a field count the bytes cannot hold
  std::string negativeItems = good;
  // The 14-byte header, the first field's 256-byte name and two Int16 values put the item count at
  // offset 274; setting its lowest and highest byte makes the little-endian value 0xFF0000FF,
  // which is negative.
  negativeItems[14 + 260] = '\xFF';
  negativeItems[14 + 263] = '\xFF';
  std::string badTag = good;
  badTag[0] = 7;
  // A cut at 150 bytes lies inside the first field's name, yet it is expected to be reported as
  // BadCount rather than Truncated.
  struct Case {
    const char* what;
    std::string bytes;
    StreamError error;
  } cases[] = {
      {"cut in the header", good.substr(0, 12), StreamError::Truncated},
      {"cut before the fields", good.substr(0, 150), StreamError::BadCount},
      {"cut in the last item", good.substr(0, good.size() - 1), StreamError::Truncated},
      {"field count", hugeFields, StreamError::BadCount},
      {"negative item count", negativeItems, StreamError::BadCount},
      {"tag", badTag, StreamError::BadTag},
  };
  for (const Case& c : cases) {
    TStackRecords s;
    // The fixture holds 3, so a 77 still in place after the read shows that the failed read wrote
    // nothing into the records.
    s.value = 77;
    StreamError e{};
    EXPECT_FALSE(Read(c.bytes, s, &e)) << c.what;
    EXPECT_EQ(e, c.error) << c.what;
    EXPECT_EQ(s.value, 77) << c.what;
  }
}

}  // namespace
}  // namespace qm
