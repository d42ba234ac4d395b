#include "model/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using qm::RadixSort;

namespace {
struct Item {
  std::uint64_t key;
  std::uint32_t order;  // the place before sorting
};
}  // namespace

// Against a stable comparison sort on the same bits: the order of equal
// keys must survive, and bits outside the span must not count.
TEST(RadixSort, SortsStablyByTheBitsOfTheSpan) {
  struct Case {
    int digitBits, lowBit, keyBits;
    std::uint64_t keyMask;  // the bits the keys may have
    std::size_t n;
  } cases[] = {
      {8, 32, 32, ~std::uint64_t{0}, 5000},   // high half, low half ignored
      {16, 0, 64, ~std::uint64_t{0}, 5000},   // whole keys
      {16, 0, 64, 0xFFFF0000FFFFull, 3000},   // digits every key shares are skipped
      {11, 0, 23, (1u << 23) - 1, 4000},      // a span not a multiple of the digit
      {11, 0, 5, 0x3FF, 2000},                // bits above the span ignored
      {1, 3, 7, 0x3FF, 1000},                 // one bit at a time
      {13, 20, 44, ~std::uint64_t{0}, 3000},  // a span reaching the top bit
      {8, 0, 64, 0, 100},                     // all keys equal: nothing moves
      {8, 0, 0, ~std::uint64_t{0}, 100},      // an empty span: nothing moves
      {8, 0, 64, ~std::uint64_t{0}, 1},
      {8, 0, 64, ~std::uint64_t{0}, 0},
  };
  std::mt19937_64 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.digitBits << " bits from " << c.lowBit << ", " << c.keyBits << " bits");
    std::vector<Item> items(c.n), scratch;
    // Few distinct keys, so that many are equal.
    std::vector<std::uint64_t> keys(std::max<std::size_t>(c.n / 8, 1));
    for (std::uint64_t& k : keys) k = random() & c.keyMask;
    for (std::uint32_t i = 0; i < c.n; ++i) items[i] = {keys[random() % keys.size()], i};
    const std::uint64_t span = c.keyBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << c.keyBits) - 1;
    auto expected = items;
    std::stable_sort(expected.begin(), expected.end(), [&](const Item& a, const Item& b) {
      return ((a.key >> c.lowBit) & span) < ((b.key >> c.lowBit) & span);
    });
    RadixSort(items, scratch, [](const Item& i) { return i.key; }, c.digitBits, c.lowBit, c.keyBits);
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].key, expected[i].key) << i;
      EXPECT_EQ(items[i].order, expected[i].order) << i;
    }
  }
}
