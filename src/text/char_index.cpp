/*
 * Implements TCharIndex. Slots hold each character's float box, exact corner box and pointer, and
 * each character stores its slot number in return. Removal nulls the pointer rather than erasing,
 * so slot numbers stay valid until a tree rebuild compacts the slots and renumbers the characters.
 * Until then, slots added or moved go on the pending list kept by the pending helpers, and every
 * query visits both the tree and that list. The corner union is grown in place and marked inexact
 * whenever a box that may touch its edge shrinks or leaves; Extents then recomputes it.
 */
#include "text/char_index.h"

#include <algorithm>

#include "model/pending_slots.h"
#include "text/character.h"

namespace qm::text {

namespace {

// Dirty boxes kept apart before they are merged into one.
constexpr std::size_t kMaxDirtyBoxes = 32;

// Conservative: true when the old box is improper or any of its sides reaches the union's side,
// e.g. old x 0..2 inside union x 0..10.
bool Touches(const TBox& old, const TBox& u) {
  return !IsProperBox(old) || old.Min.x <= u.Min.x || old.Min.y <= u.Min.y || old.Max.x >= u.Max.x ||
         old.Max.y >= u.Max.y;
}

}  // namespace

// The remembered slot counts only when the character belongs to this index and the slot points
// back at it; anything else gives kNoSlot.
std::uint32_t TCharIndex::SlotOf(const TCadChar& c) const {
  const std::uint32_t s = c.indexSlot_;
  return c.index_ == this && s < slots_.size() && slots_[s].entity == &c ? s : kNoSlot;
}

bool TCharIndex::Holds(const TCadChar& c) const { return built_ && SlotOf(c) != kNoSlot; }

// Rounding outward keeps the single-precision box from clipping what is drawn.
void TCharIndex::Measure(const TCadChar& c, Slot& slot) const {
  slot.box = TFloatBox::Outward(c.DrawnBox());
  slot.corners = c.GetExtents();
}

void TCharIndex::Reset() {
  built_ = false;
  treeStale_ = false;
  slots_.clear();
  pending_.clear();
  tree_.Clear();
  live_ = dead_ = 0;
  union_ = EmptyBox;
  unionExact_ = true;
  dirtyAll_ = true;
  dirty_.clear();
}

// The dirty state survives the Reset, since rebuilding changes nothing on screen; the tree is
// packed by the first query.
void TCharIndex::Build(const std::vector<TCadChar*>& chars) {
  const bool all = dirtyAll_;
  std::vector<TBox> dirty = std::move(dirty_);
  Reset();
  dirtyAll_ = all;
  dirty_ = std::move(dirty);
  slots_.reserve(chars.size() + chars.size() / 8 + 64);
  for (TCadChar* c : chars) {
    Slot s;
    Measure(*c, s);
    s.entity = c;
    c->index_ = this;
    c->indexSlot_ = static_cast<std::uint32_t>(slots_.size());
    union_ = MergeBoxes(union_, s.corners);
    slots_.push_back(s);
  }
  live_ = slots_.size();
  built_ = true;
  treeStale_ = true;
}

// Survivors keep their order and get new slot numbers before the tree is packed over all slots.
void TCharIndex::RebuildTree() {
  if (dead_ > 0) {
    std::vector<Slot> kept;
    kept.reserve(live_ + live_ / 8 + 64);
    for (Slot& s : slots_) {
      if (!s.entity) continue;
      s.entity->indexSlot_ = static_cast<std::uint32_t>(kept.size());
      kept.push_back(s);
    }
    slots_ = std::move(kept);
    dead_ = 0;
  }
  pending::BuildTree(slots_, pending_, tree_, [](std::uint32_t, Slot&) {});
  treeStale_ = false;
}

void TCharIndex::AddPending(std::uint32_t s) { pending::Add(slots_, pending_, s); }

void TCharIndex::DropPending(std::uint32_t s) { pending::Drop(slots_, pending_, s); }

// Only checked while the tree is current; a stale tree is rebuilt anyway.
void TCharIndex::CheckBudget() {
  if (!treeStale_ && pending::ForgetWhenOverBudget(slots_, pending_, live_, dead_)) treeStale_ = true;
}

void TCharIndex::Shrinking(const TBox& old) {
  if (unionExact_ && Touches(old, union_)) unionExact_ = false;
}

// An improper box makes the whole text dirty. A box within a quarter of its larger side of the
// last one is merged into it; e.g. a 4×2 box merges within 1. Past 32 boxes, all collapse into
// one.
void TCharIndex::Dirty(const TFloatBox& fb) {
  if (dirtyAll_) return;
  if (!fb.Proper()) {
    dirtyAll_ = true;
    dirty_.clear();
    return;
  }
  const TBox b = fb.ToBox();
  // Neighbours (typed one after the other, or moved along a line) grow one
  // box.
  const double near = 0.25 * std::max(b.Max.x - b.Min.x, b.Max.y - b.Min.y);
  if (!dirty_.empty() && BoxesMeet(Widened(dirty_.back(), near), b)) {
    dirty_.back() = MergeBoxes(dirty_.back(), b);
    return;
  }
  dirty_.push_back(b);
  if (dirty_.size() > kMaxDirtyBoxes) {
    TBox u = EmptyBox;
    for (const TBox& d : dirty_) u = MergeBoxes(u, d);
    dirty_.assign(1, u);
  }
}

// Resets the dirty state either way; when everything was dirty, boxes stays empty and false is
// returned.
bool TCharIndex::TakeDirty(std::vector<TBox>& boxes) {
  boxes.clear();
  const bool all = dirtyAll_;
  if (!all) boxes.swap(dirty_);
  dirty_.clear();
  dirtyAll_ = false;
  return !all;
}

// A character already held is handled as a change. The union is grown only while exact; an inexact
// one is rebuilt later by Extents.
void TCharIndex::Inserted(TCadChar& c) {
  if (!built_) return;
  if (SlotOf(c) != kNoSlot) {
    Changed(c);
    return;
  }
  Slot slot;
  Measure(c, slot);
  slot.entity = &c;
  const auto s = static_cast<std::uint32_t>(slots_.size());
  c.index_ = this;
  c.indexSlot_ = s;
  slots_.push_back(slot);
  ++live_;
  if (unionExact_) union_ = MergeBoxes(union_, slot.corners);
  Dirty(slot.box);
  if (!treeStale_) AddPending(s);
  CheckBudget();
}

// Both the old and the new box go to the dirty region, so the view redraws where the character was
// and is.
void TCharIndex::Changed(TCadChar& c) {
  if (!built_) return;
  const std::uint32_t s = SlotOf(c);
  if (s == kNoSlot) return;
  Slot& slot = slots_[s];
  const TFloatBox old = slot.box;
  Shrinking(slot.corners);
  Measure(c, slot);
  if (unionExact_) union_ = MergeBoxes(union_, slot.corners);
  Dirty(old);
  Dirty(slot.box);
  if (!treeStale_ && pending::Moved(slots_, pending_, s, old, live_, dead_)) treeStale_ = true;
}

// The slot stays as a hole until the next compaction; when none remain live, the union is exactly
// empty again.
void TCharIndex::Removing(TCadChar& c) {
  if (!built_) return;
  const std::uint32_t s = SlotOf(c);
  if (s == kNoSlot) return;
  Slot& slot = slots_[s];
  Shrinking(slot.corners);
  Dirty(slot.box);
  DropPending(s);
  slot.entity = nullptr;
  c.indexSlot_ = kNoSlot;
  --live_;
  ++dead_;
  if (live_ == 0) {
    union_ = EmptyBox;
    unionExact_ = true;
  }
  CheckBudget();
}

// The tree is rebuilt lazily, on the first query after it went stale.
template <class F>
void TCharIndex::Visit(const TBox& q, F&& f) {
  if (!built_) return;
  if (treeStale_) RebuildTree();
  pending::Visit(slots_, pending_, tree_, q, f);
}

void TCharIndex::Query(const TBox& q, std::vector<TCadChar*>& out) {
  Visit(q, [&](const Slot& s) { out.push_back(s.entity); });
}

// A character without a proper box is reported with the whole plane as its box.
void TCharIndex::Query(const TBox& q, std::vector<Hit>& out) {
  Visit(q, [&](const Slot& s) {
    out.push_back({s.entity, s.box.Proper() ? s.box.ToBox() : TBox{{-FarValue, -FarValue}, {FarValue, FarValue}}});
  });
}

TBox TCharIndex::Extents() {
  if (!unionExact_) {
    union_ = EmptyBox;
    for (const Slot& s : slots_)
      if (s.entity) union_ = MergeBoxes(union_, s.corners);
    unionExact_ = true;
  }
  return union_;
}

}  // namespace qm::text
