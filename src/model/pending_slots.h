// The slot bookkeeping of a box index (the layers' index and the
// characters' index): each slot holds a member's box (`box`, a TFloatBox),
// the member (`entity`, null once removed) and its place in the list of
// pending slots, those a query tests one by one because the index's tree
// (a TBoxTree) does not hold their boxes yet (`pending`, −1 when not
// there), so adding and dropping are O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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

// Builds `tree` over the slots with a proper box and lists the others;
// `each(i, slot)` sees every slot first, in order.
template <class Slots, class Tree, class Each>
void BuildTree(Slots& slots, std::vector<std::uint32_t>& list, Tree& tree, Each each) {
  list.clear();
  std::vector<typename Tree::Item> items;
  items.reserve(slots.size());
  for (std::uint32_t i = 0; i < slots.size(); ++i) {
    auto& slot = slots[i];
    each(i, slot);
    slot.pending = -1;
    if (slot.box.Proper())
      items.push_back({slot.box, i});
    else
      Add(slots, list, i);
  }
  tree.Build(std::move(items));
}

// Slot `s` was given a new box, `old` before. Within its old box it is still
// within its tree box and the tree finds it; otherwise it is listed. True
// when the list is then forgotten (ForgetWhenOverBudget).
template <class Slots, class Box>
bool Moved(Slots& slots, std::vector<std::uint32_t>& list, std::uint32_t s, const Box& old, std::size_t live,
           std::size_t dead) {
  const auto& slot = slots[s];
  if (slot.pending >= 0 || (slot.box.Proper() && slot.box.Within(old))) return false;
  Add(slots, list, s);
  return ForgetWhenOverBudget(slots, list, live, dead);
}

// `f(slot)` for every live slot whose box meets `q`: those the tree finds,
// then the listed ones by their current boxes (one without a proper box
// always).
template <class Slots, class Tree, class Query, class F>
void Visit(const Slots& slots, const std::vector<std::uint32_t>& list, const Tree& tree, const Query& q, F&& f) {
  tree.Query(q, [&](std::uint32_t s) {
    const auto& slot = slots[s];
    // Listed slots are tested below, with their current box.
    if (slot.entity && slot.pending < 0 && slot.box.Meets(q)) f(slot);
  });
  for (std::uint32_t s : list) {
    const auto& slot = slots[s];
    if (slot.entity && (!slot.box.Proper() || slot.box.Meets(q))) f(slot);
  }
}

}  // namespace qm::pending
