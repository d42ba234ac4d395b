#include "model/spatial_index.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <cmath>
#include <limits>

#include "model/pending_slots.h"
#include "model/group.h"
#include "model/radix_sort.h"

namespace qm {

bool IsProperBox(const TBox& b) {
  return std::isfinite(b.Min.x) && std::isfinite(b.Min.y) && std::isfinite(b.Max.x) && std::isfinite(b.Max.y) &&
         b.Min.x <= b.Max.x && b.Min.y <= b.Max.y;
}

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kInf = std::numeric_limits<float>::infinity();

float Down(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  if (v > kFloatMax) return kFloatMax;
  if (v < -kFloatMax) return -kInf;
  return index_detail::DownInRange(v);
}

float Up(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  if (v > kFloatMax) return kInf;
  if (v < -kFloatMax) return -kFloatMax;
  return index_detail::UpInRange(v);
}


// Whether removing `old` can change the union: it reaches one of its edges
// (or is no proper box, which the union may have taken in any way). The
// rounded box reaches at least as far as the exact one, so the answer errs
// only towards recomputing.
bool Touches(const TFloatBox& old, const TBox& u) {
  return !old.Proper() || old.x1 <= u.Min.x || old.y1 <= u.Min.y || old.x2 >= u.Max.x || old.y2 >= u.Max.y;
}

TFloatBox MergeFloat(TFloatBox a, const TFloatBox& b) {
  a.x1 = std::min(a.x1, b.x1);
  a.y1 = std::min(a.y1, b.y1);
  a.x2 = std::max(a.x2, b.x2);
  a.y2 = std::max(a.y2, b.y2);
  return a;
}

// A float as an unsigned number of the same order (for finite values).
std::uint64_t OrderKey(float f) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}
// The centre of a proper box, halved first so that it cannot overflow.
float CentreX(const TFloatBox& b) { return b.x1 * 0.5f + b.x2 * 0.5f; }
float CentreY(const TFloatBox& b) { return b.y1 * 0.5f + b.y2 * 0.5f; }

constexpr std::uint64_t kLow = 0xFFFFFFFFu;

// Sorts by the high 32 bits, keeping the order of equal ones.
void SortByHigh(std::vector<std::uint64_t>& keys) {
  std::vector<std::uint64_t> scratch;
  RadixSort(keys, scratch, [](std::uint64_t k) { return k; }, 8, 32, 32);
}

// Sort-tile-recursive packing of one level: the elements are reordered into
// runs of kFan that are close together (vertical slices by the centres' x,
// each slice by their y); answers the runs' boxes and ranges. The keys are
// computed once and sorted with the element's position beside them, so the
// elements themselves move once.
template <class T, class Node, class BoxOf>
std::vector<Node> Pack(std::vector<T>& v, BoxOf boxOf, std::uint32_t fan) {
  const std::size_t n = v.size();
  const std::size_t groups = (n + fan - 1) / fan;
  const std::size_t slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  const std::size_t perSlice = slices * fan;
  // Both keys in one sequential pass; the y keys are looked up by position
  // later, in an array a fifth of the elements' size.
  std::vector<std::uint64_t> keys(n);
  std::vector<std::uint32_t> yKeys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const TFloatBox& b = boxOf(v[i]);
    keys[i] = OrderKey(CentreX(b)) << 32 | i;
    yKeys[i] = static_cast<std::uint32_t>(OrderKey(CentreY(b)));
  }
  SortByHigh(keys);
  for (std::size_t s = 0; s < n; s += perSlice) {
    const std::size_t e = std::min(n, s + perSlice);
    for (std::size_t k = s; k < e; ++k) {
      const std::size_t i = keys[k] & kLow;
      keys[k] = std::uint64_t{yKeys[i]} << 32 | i;
    }
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(s), keys.begin() + static_cast<std::ptrdiff_t>(e));
  }
  std::vector<T> sorted;
  sorted.reserve(n);
  for (std::uint64_t k : keys) sorted.push_back(v[k & kLow]);
  v.swap(sorted);
  std::vector<Node> nodes;
  nodes.reserve(groups);
  for (std::size_t i = 0; i < n; i += fan) {
    Node node;
    node.first = static_cast<std::uint32_t>(i);
    node.count = static_cast<std::uint32_t>(std::min<std::size_t>(fan, n - i));
    node.box = boxOf(v[i]);
    for (std::size_t k = i + 1; k < i + node.count; ++k) node.box = MergeFloat(node.box, boxOf(v[k]));
    nodes.push_back(node);
  }
  return nodes;
}

}  // namespace

TFloatBox TFloatBox::OutwardFar(const TBox& b) { return {Down(b.Min.x), Down(b.Min.y), Up(b.Max.x), Up(b.Max.y)}; }

// ---------------------------------------------------------------------------
// TBoxTree
// ---------------------------------------------------------------------------

void TBoxTree::Build(std::vector<Item> items) {
  items_ = std::move(items);
  levels_.clear();
  ax_ = ay_ = 1;
  bx_ = by_ = 0;
  if (items_.empty()) return;
  levels_.push_back(Pack<Item, Node>(items_, [](const Item& i) -> const TFloatBox& { return i.box; }, kFan));
  while (levels_.back().size() > kFan) {
    std::vector<Node> below = std::move(levels_.back());
    levels_.pop_back();
    std::vector<Node> above =
        Pack<Node, Node>(below, [](const Node& x) -> const TFloatBox& { return x.box; }, kFan);
    levels_.push_back(std::move(below));
    levels_.push_back(std::move(above));
  }
  for (Node& node : levels_[0])
    for (std::uint32_t i = node.first; i < node.first + node.count; ++i) node.maxId = std::max(node.maxId, items_[i].id);
  for (std::size_t l = 1; l < levels_.size(); ++l)
    for (Node& node : levels_[l])
      for (std::uint32_t i = node.first; i < node.first + node.count; ++i)
        node.maxId = std::max(node.maxId, levels_[l - 1][i].maxId);
}

void TBoxTree::Clear() {
  items_.clear();
  levels_.clear();
  ax_ = ay_ = 1;
  bx_ = by_ = 0;
}

void TBoxTree::Compose(double ax, double bx, double ay, double by) {
  ax_ *= ax;
  bx_ = ax * bx_ + bx;
  ay_ *= ay;
  by_ = ay * by_ + by;
}

// ---------------------------------------------------------------------------
// TLayerIndex
// ---------------------------------------------------------------------------

void TLayerIndex::Reset() {
  built_ = false;
  orderStale_ = treeStale_ = false;
  slots_.clear();
  byOrder_.clear();
  pending_.clear();
  tree_.Clear();
  live_ = dead_ = 0;
  union_ = EmptyBox;
  unionExact_ = true;
}

void TLayerIndex::BeginBulk(double ax, double bx, double ay, double by) {
  bulkAx_ = ax;
  bulkBx_ = bx;
  bulkAy_ = ay;
  bulkBy_ = by;
  bulkMapped_ = ax > 0 && ay > 0 && std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by);
  escaped_.clear();
}

void TLayerIndex::Escaped(std::uint32_t s) { escaped_.push_back(s); }

void TLayerIndex::EndBulk(int changed, bool everyMemberMapped, const TBox* exactUnion) {
  if (!built_ || changed == 0) {
    escaped_.clear();
    return;
  }
  if (!everyMemberMapped || !bulkMapped_) {
    escaped_.clear();
    Reset();
    return;
  }
  tree_.Compose(bulkAx_, bulkBx_, bulkAy_, bulkBy_);
  // After many maps the tree's own coordinates have drifted far from the
  // members': packed again on the next query.
  const double sx = tree_.ScaleX(), sy = tree_.ScaleY();
  if (!(sx > 1e-3 && sx < 1e3 && sy > 1e-3 && sy < 1e3)) treeStale_ = true;
  if (!treeStale_)
    for (std::uint32_t s : escaped_) AddPending(s);
  escaped_.clear();
  CheckBudget();
  if (exactUnion) {
    union_ = *exactUnion;
    unionExact_ = true;
  } else {
    unionExact_ = false;
  }
}

bool TLayerIndex::InSync() const {
  return !built_ || static_cast<int>(live_) == layer_->MemberCount();
}

void TLayerIndex::Build() {
  Reset();
  const TExList<TCadObj>& members = layer_->Members();
  const std::size_t n = static_cast<std::size_t>(layer_->MemberCount());
  // Room for the changes a tree absorbs before it is rebuilt, and one batch
  // more: growing the slots would copy them all.
  slots_.reserve(n + n / 8 + 64);
  byOrder_.reserve(n + n / 8 + 64);
  std::uint32_t i = 0;
  auto add = [&](TCadObj& m) {
    const TBox box = m.GetExtents();
    Slot s;
    s.box = TFloatBox::Outward(box);
    s.entity = &m;
    s.order = i;
    slots_.push_back(s);
    m.indexSlot_ = i;
    byOrder_.push_back(i);
    union_ = MergeBoxes(union_, box);
    ++i;
  };
  if (layer_->Refers()) {
    layer_->ForEachMember(add);
  } else {
    // The entities lie all over the heap: ask for the next ones while this
    // one is measured.
    constexpr int kAhead = 8;
    const int count = members.Count();
    for (int k = 0; k < count; ++k) {
      if (k + kAhead < count) __builtin_prefetch(members.At(k + kAhead));
      add(*members.At(k));
    }
  }
  live_ = slots_.size();
  built_ = true;
  treeStale_ = true;
}

void TLayerIndex::Ensure() {
  if (!built_ || !InSync()) Build();
  if (orderStale_ && !Reorder()) Build();
}

bool TLayerIndex::Reorder() {
  byOrder_.clear();
  std::uint32_t i = 0;
  bool ok = true;
  layer_->ForEachMember([&](TCadObj& m) {
    const std::uint32_t s = SlotOf(m);
    if (s == kNoSlot) {
      ok = false;
      return;
    }
    slots_[s].order = i++;
    byOrder_.push_back(s);
  });
  orderStale_ = false;
  return ok && i == live_;
}

void TLayerIndex::RebuildTree() {
  // Compact the slots into member order (unless they are in it already, as
  // after a build), then pack the tree over them.
  bool inOrder = dead_ == 0 && byOrder_.size() == slots_.size();
  for (std::uint32_t i = 0; inOrder && i < byOrder_.size(); ++i) inOrder = byOrder_[i] == i;
  if (!inOrder) {
    std::vector<Slot> slots;
    slots.reserve(live_ + live_ / 8 + 64);  // room for the changes a tree absorbs, and one batch more
    for (std::uint32_t s : byOrder_) {
      if (!slots_[s].entity) continue;
      // Only an entity whose slot moves is told its new one.
      if (s != slots.size()) slots_[s].entity->indexSlot_ = static_cast<std::uint32_t>(slots.size());
      slots.push_back(slots_[s]);
    }
    slots_ = std::move(slots);
    byOrder_.resize(slots_.size());
  }
  dead_ = 0;
  pending::BuildTree(slots_, pending_, tree_, [this](std::uint32_t i, Slot& s) {
    s.order = i;
    byOrder_[i] = i;
  });
  treeStale_ = false;
}

void TLayerIndex::AddPending(std::uint32_t s) { pending::Add(slots_, pending_, s); }

void TLayerIndex::DropPending(std::uint32_t s) { pending::Drop(slots_, pending_, s); }

void TLayerIndex::CheckBudget() {
  if (!treeStale_ && pending::ForgetWhenOverBudget(slots_, pending_, live_, dead_)) treeStale_ = true;
}

void TLayerIndex::Shrinking(const TFloatBox& old) {
  if (unionExact_ && Touches(old, union_)) unionExact_ = false;
}

void TLayerIndex::Inserted(TCadObj& entity) {
  if (!built_) return;
  if (SlotOf(entity) != kNoSlot) {
    Changed(entity);
    return;
  }
  const std::uint32_t s = static_cast<std::uint32_t>(slots_.size());
  const TBox box = entity.GetExtents();
  Slot slot;
  slot.box = TFloatBox::Outward(box);
  slot.entity = &entity;
  slots_.push_back(slot);
  entity.indexSlot_ = s;
  ++live_;
  if (unionExact_) union_ = MergeBoxes(union_, box);
  // Appended (the usual case) keeps the order; anything else is sorted out
  // from the member list when the order is next needed.
  if (!orderStale_ && layer_->Members().Last() == &entity) {
    slots_[s].order = static_cast<std::uint32_t>(byOrder_.size());
    byOrder_.push_back(s);
  } else {
    orderStale_ = true;
  }
  if (!treeStale_) AddPending(s);
  CheckBudget();
}

void TLayerIndex::Changed(TCadObj& entity) {
  if (!built_) return;
  const std::uint32_t s = SlotOf(entity);
  if (s == kNoSlot) return;
  Slot& slot = slots_[s];
  const TFloatBox old = slot.box;
  const TBox box = entity.GetExtents();
  slot.box = TFloatBox::Outward(box);
  Shrinking(old);
  if (unionExact_) union_ = MergeBoxes(union_, box);
  if (!treeStale_ && pending::Moved(slots_, pending_, s, old, live_, dead_)) treeStale_ = true;
}

void TLayerIndex::Removing(TCadObj& entity) {
  if (!built_) return;
  const std::uint32_t s = SlotOf(entity);
  if (s == kNoSlot) return;
  Slot& slot = slots_[s];
  Shrinking(slot.box);
  DropPending(s);
  slot.entity = nullptr;
  entity.indexSlot_ = kNoSlot;
  --live_;
  ++dead_;
  if (live_ == 0) {
    union_ = EmptyBox;
    unionExact_ = true;
  }
  CheckBudget();
}

void TLayerIndex::Query(const TBox& q, std::vector<Hit>& out) {
  Ensure();
  if (treeStale_) RebuildTree();
  pending::Visit(slots_, pending_, tree_, q, [&](const Slot& s) { out.push_back({s.order, s.entity}); });
}

TBox TLayerIndex::UnionOf(bool (*pick)(const TCadObj&)) {
  Ensure();
  TBox u = EmptyBox;
  auto visit = [&](const Slot& slot) {
    // A NaN fails the test and is merged as the member gives it.
    const TFloatBox& b = slot.box;
    if (b.x1 >= u.Min.x && b.y1 >= u.Min.y && b.x2 <= u.Max.x && b.y2 <= u.Max.y) return;
    if (slot.entity && pick(*slot.entity)) u = MergeBoxes(u, slot.entity->GetExtents());
  };
  if (treeStale_ || tree_.Size() == 0) {
    for (const Slot& slot : slots_) visit(slot);
    return u;
  }
  // With the tree current, a node whose box lies within the union so far
  // holds no member that could widen it: once the union has reached the
  // layer's edges, only the nodes along them are opened. The members the
  // tree does not place (pending, new, or with no proper box) are visited
  // directly.
  auto covered = [&](const TBox& n) {
    return n.Min.x >= u.Min.x && n.Min.y >= u.Min.y && n.Max.x <= u.Max.x && n.Max.y <= u.Max.y;
  };
  tree_.ForEachUncovered(covered, [&](std::uint32_t s) { visit(slots_[s]); });
  for (std::uint32_t s : pending_) visit(slots_[s]);
  return u;
}

TBox TLayerIndex::Extents() {
  Ensure();
  if (!unionExact_) {
    // The slots' boxes are rounded: the exact union comes from the members.
    union_ = EmptyBox;
    for (std::uint32_t s : byOrder_)
      if (slots_[s].entity) union_ = MergeBoxes(union_, slots_[s].entity->GetExtents());
    unionExact_ = true;
  }
  return union_;
}

}  // namespace qm
