// The slots a query of a box index tests one by one because its tree does
// not hold their boxes yet. Each slot keeps its place in the list (its
// `pending`, −1 when not there), so adding and dropping are O(1). Shared by
// the layers' index and the characters' index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::pending {

template <class Slots>
void Add(Slots& slots, std::vector<std::uint32_t>& list, std::uint32_t s) {
  auto& slot = slots[s];
  if (slot.pending >= 0) return;
  slot.pending = static_cast<std::int32_t>(list.size());
  list.push_back(s);
}

template <class Slots>
void Drop(Slots& slots, std::vector<std::uint32_t>& list, std::uint32_t s) {
  auto& slot = slots[s];
  if (slot.pending < 0) return;
  const std::uint32_t last = list.back();
  list[static_cast<std::size_t>(slot.pending)] = last;
  slots[last].pending = slot.pending;
  list.pop_back();
  slot.pending = -1;
}

// Too much to scan on every query, or too many dead slots in the tree: the
// list is forgotten and the caller rebuilds the tree on its next query. Until
// then the slots' boxes are all that is kept current.
template <class Slots>
bool ForgetWhenOverBudget(Slots& slots, std::vector<std::uint32_t>& list, std::size_t live, std::size_t dead) {
  if (list.size() <= 64 + live / 16 && dead <= 64 + live / 4) return false;
  for (std::uint32_t s : list) slots[s].pending = -1;
  list.clear();
  return true;
}

}  // namespace qm::pending
