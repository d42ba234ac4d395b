#pragma once
// A stable least-significant-digit radix sort over 64-bit keys, for the
// large sorts of the model and the view: the chains' end cells, the box
// tree's packing, the fill spans.
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

// Sorts `items` stably by the bits [lowBit, lowBit + keyBits) of
// `keyOf(item)` (a std::uint64_t), `digitBits` (1..16) at a time: one pass
// per digit, none for a digit every key shares. All digits are counted in
// one read of the items first. `scratch` is working room; the two vectors
// may trade their storage. At most 2^32 − 1 items.
template <class T, class KeyOf>
void RadixSort(std::vector<T>& items, std::vector<T>& scratch, KeyOf keyOf, int digitBits, int lowBit,
               int keyBits) {
  assert(digitBits >= 1 && digitBits <= 16 && lowBit >= 0 && keyBits >= 0 && lowBit + keyBits <= 64);
  const std::size_t n = items.size();
  assert(n <= 0xFFFFFFFFu);
  if (n < 2 || keyBits == 0) return;
  const int digits = (keyBits + digitBits - 1) / digitBits;
  const std::size_t radix = std::size_t{1} << digitBits;
  const std::uint64_t mask = radix - 1;
  const std::uint64_t keyMask = keyBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << keyBits) - 1;
  auto key = [&](const T& item) { return (static_cast<std::uint64_t>(keyOf(item)) >> lowBit) & keyMask; };
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(digits) * radix, 0);
  for (const T& item : items) {
    std::uint64_t k = key(item);
    for (std::uint32_t* c = counts.data(); c != counts.data() + counts.size(); c += radix, k >>= digitBits)
      ++c[k & mask];
  }
  scratch.resize(n);
  for (int d = 0; d < digits; ++d) {
    std::uint32_t* c = counts.data() + static_cast<std::size_t>(d) * radix;
    const int shift = d * digitBits;
    if (c[(key(items[0]) >> shift) & mask] == n) continue;  // every key has this digit
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < radix; ++i) sum += std::exchange(c[i], sum);
    for (const T& item : items) scratch[c[(key(item) >> shift) & mask]++] = item;
    items.swap(scratch);
  }
}

}  // namespace qm
