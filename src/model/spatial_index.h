#pragma once
// Spatial lookups over entity extents.
//
// TBoxTree is a static R-tree packed by sort-tile-recursive over a set of
// boxes: built once in O(n log n), it answers "which boxes meet this box" in
// O(log n + k).
//
// TLayerIndex keeps one layer's members findable by their extents while the
// layer changes. It holds every member's current box (so drawing can cull
// without asking the entity), the members' order (picks break ties by it),
// the exact union of the members' extents (the layer's extents), and a
// TBoxTree over the boxes as they were when it was last built. The boxes
// are kept in single precision, rounded outwards: a quarter of the memory,
// and still boxes that hold their entities. Entities whose box grew out
// of their tree box since, and entities added since, sit in a short list
// that every query scans; when that list, or the number of removed
// entities, grows past a fraction of the layer the tree is rebuilt on the
// next query. A change therefore costs O(1), a query O(log n + changes), and
// the rebuilds O(log n) per change amortised. Each entity remembers its slot
// (TCadObj keeps it for the index), and the index checks it against its own
// table, so finding a member that changed needs no search.
//
// The index is told about changes by the layout (MemberChanged): Inserted,
// Geometry and Removing. Queries only narrow the candidates; callers still
// apply their exact test to every candidate, so a box that is larger than it
// need be costs time, never a different answer. Boxes that are not finite or
// not proper (minimum above maximum) can bound nothing: such members are
// always candidates.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "geom/geometry.h"
#include "model/object.h"

namespace qm {

class TCadObj;
class TCadGroup;

// a and b share at least a point (edges included).
inline bool BoxesMeet(const TBox& a, const TBox& b) {
  return a.Min.x <= b.Max.x && b.Min.x <= a.Max.x && a.Min.y <= b.Max.y && b.Min.y <= a.Max.y;
}

// A box that can stand for its entity in a lookup: finite and proper.
bool IsProperBox(const TBox& b);

// A box in single precision, rounded outwards, so that it holds the box it
// was made from. Coordinates beyond the single range become infinite (such a
// box is not proper: its entity is always a candidate).
struct TFloatBox {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  static TFloatBox Outward(const TBox& b);
  static TFloatBox OutwardFar(const TBox& b);  // any values, NaN and beyond the single range included
  // Finite and not inverted (NaN fails the comparisons).
  bool Proper() const {
    constexpr float kMax = std::numeric_limits<float>::max();
    return x1 <= x2 && y1 <= y2 && x1 >= -kMax && y1 >= -kMax && x2 <= kMax && y2 <= kMax;
  }
  bool Meets(const TBox& q) const { return x1 <= q.Max.x && q.Min.x <= x2 && y1 <= q.Max.y && q.Min.y <= y2; }
  bool Meets(const TFloatBox& q) const { return x1 <= q.x2 && q.x1 <= x2 && y1 <= q.y2 && q.y1 <= y2; }
  bool Within(const TFloatBox& o) const { return x1 >= o.x1 && y1 >= o.y1 && x2 <= o.x2 && y2 <= o.y2; }
  TBox ToBox() const { return {{x1, y1}, {x2, y2}}; }
};

namespace index_detail {
// The nearest single, stepped once outwards when it lies beyond v; for
// values within the single range. Without branches: whether the nearest
// single lies beyond v is a coin toss on real data, and a mispredicted branch
// per coordinate cost more than the rest of a map. A single's bits step
// towards −∞ by −1 when positive and +1 when negative (+0 steps as −0 does).
inline float DownInRange(double v) {
  const float f = static_cast<float>(v);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
  const std::uint32_t b = bits | static_cast<std::uint32_t>(bits == 0) << 31;
  const std::uint32_t below = b - 1 + ((b >> 31) << 1);
  const std::uint32_t beyond = 0u - static_cast<std::uint32_t>(static_cast<double>(f) > v);
  return std::bit_cast<float>((below & beyond) | (bits & ~beyond));
}
inline float UpInRange(double v) {
  const float f = static_cast<float>(v);
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
  const std::uint32_t b = bits & ~(static_cast<std::uint32_t>(bits == 0x80000000u) << 31);
  const std::uint32_t above = b + 1 - ((b >> 31) << 1);
  const std::uint32_t beyond = 0u - static_cast<std::uint32_t>(static_cast<double>(f) < v);
  return std::bit_cast<float>((above & beyond) | (bits & ~beyond));
}

// Well inside the single range (and not NaN, which fails the comparisons).
inline bool InRange(const TBox& b) {
  constexpr double kLimit = 1e38;
  return std::fabs(b.Min.x) < kLimit && std::fabs(b.Min.y) < kLimit && std::fabs(b.Max.x) < kLimit &&
         std::fabs(b.Max.y) < kLimit;
}
}  // namespace index_detail

inline TFloatBox TFloatBox::Outward(const TBox& b) {
  using namespace index_detail;
  if (InRange(b)) return {DownInRange(b.Min.x), DownInRange(b.Min.y), UpInRange(b.Max.x), UpInRange(b.Max.y)};
  return OutwardFar(b);
}

// The box grown by m on every side.
inline TBox Widened(const TBox& b, double m) { return {{b.Min.x - m, b.Min.y - m}, {b.Max.x + m, b.Max.y + m}}; }

// Merges as a group merges its members' extents (minimum of minima,
// maximum of maxima).
inline TBox MergeBoxes(TBox a, const TBox& b) {
  a.Min.x = b.Min.x < a.Min.x ? b.Min.x : a.Min.x;
  a.Min.y = b.Min.y < a.Min.y ? b.Min.y : a.Min.y;
  a.Max.x = a.Max.x < b.Max.x ? b.Max.x : a.Max.x;
  a.Max.y = a.Max.y < b.Max.y ? b.Max.y : a.Max.y;
  return a;
}

class TBoxTree {
 public:
  struct Item {
    TFloatBox box;
    std::uint32_t id;
  };

  // Builds over the items (their boxes must be proper).
  void Build(std::vector<Item> items);
  void Clear();
  std::size_t Size() const { return items_.size(); }

  // Calls f(id) for every item whose box meets q.
  template <class F>
  void Query(const TBox& q, F&& f) const;
  // Calls f(id) for the items with an id above `after` whose box meets q, in
  // packing order, until f answers true; answers whether it did. Subtrees
  // that hold no id above `after` are passed over whole.
  template <class F>
  bool QueryAfter(const TBox& q, std::uint32_t after, F&& f) const;
  // Calls f(id) for the items under every node that `covered` does not
  // accept; `covered(box)` is asked with each node's box as it stands
  // (mapped, and widened as queries are for the members' own rounding), so
  // a subtree whose members all lie within what the caller has seen so far
  // is passed over whole. `covered` may change its answer as f is called.
  template <class Covered, class F>
  void ForEachUncovered(Covered&& covered, F&& f) const;
  // Replaces every box, the nodes' included, by f(box). f must keep
  // containment (a box within another stays within its image), as an
  // increasing map of each axis does; the packing stays as built.
  template <class F>
  void MapBoxes(F&& f);
  // Maps every box by x' = ax·x + bx, y' = ay·y + by (ax, ay > 0) without
  // touching them: the map is kept and queries are mapped back through it.
  // Answers the map's factors so far (1 after a build).
  void Compose(double ax, double bx, double ay, double by);
  double ScaleX() const { return ax_; }
  double ScaleY() const { return ay_; }

 private:
  static constexpr std::uint32_t kFan = 16;
  template <class Open, class Leaf>
  bool Walk(Open&& open, Leaf&& leaf) const;
  // The query in the boxes' own coordinates.
  TBox Local(const TBox& box) const;
  struct Node {
    TFloatBox box;
    std::uint32_t first = 0, count = 0;  // children in the level below (items for level 0)
    std::uint32_t maxId = 0;             // the largest id under the node
  };
  std::vector<Item> items_;
  std::vector<std::vector<Node>> levels_;  // levels_[0] over the items; the last is the root level
  // The boxes stand for their images under x' = ax·x + bx, y' = ay·y + by.
  double ax_ = 1, bx_ = 0, ay_ = 1, by_ = 0;
};

inline TBox TBoxTree::Local(const TBox& box) const {
  TBox q = box;
  if (ax_ != 1 || bx_ != 0 || ay_ != 1 || by_ != 0) {
    // The query in the boxes' own coordinates, widened for the rounding of
    // the map and of its inverse, and for the members' single-precision
    // boxes, which may reach a unit in the last place beyond the image of
    // their tree box.
    q = {{(box.Min.x - bx_) / ax_, (box.Min.y - by_) / ay_}, {(box.Max.x - bx_) / ax_, (box.Max.y - by_) / ay_}};
    const double pad = 0x1p-20 * (std::fabs(q.Min.x) + std::fabs(q.Max.x) + std::fabs(q.Min.y) + std::fabs(q.Max.y) +
                               std::fabs(bx_ / ax_) + std::fabs(by_ / ay_));
    q = Widened(q, pad);
  }
  return q;
}

template <class F>
void TBoxTree::Query(const TBox& box, F&& f) const {
  if (levels_.empty()) return;
  const TBox q = Local(box);
  Walk([&](const Node& n) { return n.box.Meets(q); },
       [&](const Item& item) {
         if (item.box.Meets(q)) f(item.id);
       });
}

template <class F>
bool TBoxTree::QueryAfter(const TBox& box, std::uint32_t after, F&& f) const {
  if (levels_.empty()) return false;
  const TBox q = Local(box);
  return Walk([&](const Node& n) { return n.maxId > after && n.box.Meets(q); },
              [&](const Item& item) { return item.id > after && item.box.Meets(q) && f(item.id); });
}

template <class Covered, class F>
void TBoxTree::ForEachUncovered(Covered&& covered, F&& f) const {
  if (levels_.empty()) return;
  auto image = [&](const TFloatBox& b) {
    TBox m{{ax_ * b.x1 + bx_, ay_ * b.y1 + by_}, {ax_ * b.x2 + bx_, ay_ * b.y2 + by_}};
    const double pad = 0x1p-20 * (std::fabs(m.Min.x) + std::fabs(m.Max.x) + std::fabs(m.Min.y) + std::fabs(m.Max.y));
    return Widened(m, pad);
  };
  Walk([&](const Node& n) { return !covered(image(n.box)); }, [&](const Item& item) { f(item.id); });
}

// Depth-first, in packing order (children are pushed in reverse); a node is
// pushed only when `open` accepts it, asked as its parent is opened. A leaf
// callback that answers a bool stops the walk by answering true (the walk
// answers whether it was stopped). The stack never holds more than kFan
// entries per level.
template <class Open, class Leaf>
bool TBoxTree::Walk(Open&& open, Leaf&& leaf) const {
  if (levels_.empty()) return false;
  struct Entry {
    std::uint32_t level, node;
  };
  Entry stack[kFan * 12];
  std::size_t top = 0;
  const std::uint32_t rootLevel = static_cast<std::uint32_t>(levels_.size() - 1);
  const std::vector<Node>& roots = levels_.back();
  for (std::uint32_t i = static_cast<std::uint32_t>(roots.size()); i-- > 0;)
    if (open(roots[i])) stack[top++] = {rootLevel, i};
  while (top > 0) {
    const Entry e = stack[--top];
    const Node& n = levels_[e.level][e.node];
    if (e.level == 0) {
      for (std::uint32_t i = n.first; i < n.first + n.count; ++i) {
        if constexpr (std::is_same_v<decltype(leaf(items_[i])), bool>) {
          if (leaf(items_[i])) return true;
        } else {
          leaf(items_[i]);
        }
      }
      continue;
    }
    const std::vector<Node>& below = levels_[e.level - 1];
    for (std::uint32_t i = n.first + n.count; i-- > n.first;)
      if (open(below[i])) stack[top++] = {e.level - 1, i};
  }
  return false;
}

template <class F>
void TBoxTree::MapBoxes(F&& f) {
  for (Item& item : items_) item.box = f(item.box);
  for (std::vector<Node>& level : levels_)
    for (Node& node : level) node.box = f(node.box);
}

class TLayerIndex {
 public:
  // A candidate of a query: the member and its position key (increasing in
  // member order).
  struct Hit {
    std::uint32_t order;
    TCadObj* entity;
  };

  explicit TLayerIndex(const TCadGroup& layer) : layer_(&layer) {}
  TLayerIndex(const TLayerIndex&) = delete;
  TLayerIndex& operator=(const TLayerIndex&) = delete;

  // ---- what happened to the layer's members ----------------------------
  void Inserted(TCadObj& entity);
  void Changed(TCadObj& entity);
  void Removing(TCadObj& entity);
  // A bulk change of members' geometry under x' = ax·x + bx, y' = ay·y + by,
  // reported by the layer in one pass instead of member by member: Begin,
  // then Moved with each changed member's new extents, then End with the
  // number changed (none: nothing happened). When every
  // member moved under the map with ax, ay > 0 (and nothing else changed),
  // the tree keeps its packing and takes the map (a member that left its
  // mapped box is looked at directly); `exactUnion` is the members' new
  // union when the caller has it (none: measured when next asked for). Any
  // other change forgets everything, as Reset does.
  void BeginBulk(double ax, double bx, double ay, double by);
  inline void Moved(TCadObj& entity, const TBox& extents);
  void EndBulk(int changed, bool everyMemberMapped, const TBox* exactUnion);
  // Forgets everything; the next use builds from the members again.
  void Reset();

  // ---- lookups (each brings the index up to date first) ------------------
  // Appends every member whose box meets q (and every member without a
  // proper box), in no particular order.
  void Query(const TBox& q, std::vector<Hit>& out);
  // The union of the members' boxes, as the layer's RecalcExtents would
  // compute it; the empty extent when there are none.
  TBox Extents();
  // Calls f(member, box) for every member in member order; the box holds the
  // member's extents (rounded outwards to single precision).
  template <class F>
  void ForEachInOrder(F&& f);
  std::size_t Count() const { return live_; }
  // The union of the extents of the members that `pick` accepts, as merging
  // their extents one by one would give it. A member whose box lies within
  // the union so far cannot widen it: it is passed over without being asked
  // (or even looked at), so most members cost one test of their box.
  TBox UnionOf(bool (*pick)(const TCadObj&));

  // Whether the index still matches the layer (it always does unless a
  // change went unreported); a mismatch makes the next use rebuild.
  bool InSync() const;

 private:
  // A member's box; while the tree is current, a slot is either in the tree
  // with a box within its tree box, or pending.
  struct Slot {
    TFloatBox box;
    TCadObj* entity = nullptr;  // null once removed
    std::uint32_t order = 0;
    std::int32_t pending = -1;  // position in pending_, −1 when not there
  };

  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  // The entity's slot, kNoSlot when the index does not hold it. Each entity
  // remembers its slot; the slot must name it back.
  inline std::uint32_t SlotOf(const TCadObj& entity) const;
  void Escaped(std::uint32_t s);
  // Slots, boxes and order up to date (the tree is brought up to date by
  // Query only).
  void Ensure();
  void Build();
  bool Reorder();
  void RebuildTree();
  void AddPending(std::uint32_t s);
  void DropPending(std::uint32_t s);
  void CheckBudget();
  void Shrinking(const TFloatBox& old);

  const TCadGroup* layer_;
  bool built_ = false;
  bool orderStale_ = false;
  bool treeStale_ = false;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> byOrder_;  // slots in member order (removed ones stay until a rebuild)
  std::vector<std::uint32_t> pending_;  // slots a query must test directly
  TBoxTree tree_;
  std::size_t live_ = 0, dead_ = 0;
  TBox union_ = EmptyBox;
  bool unionExact_ = true;
  // The map of the bulk change under way, and the slots that left their
  // mapped boxes.
  double bulkAx_ = 1, bulkBx_ = 0, bulkAy_ = 1, bulkBy_ = 0;
  bool bulkMapped_ = false;
  std::vector<std::uint32_t> escaped_;
};

// Called once per moved member of a bulk change: kept inline, with only the
// rare escape out of line.
inline std::uint32_t TLayerIndex::SlotOf(const TCadObj& entity) const {
  const std::uint32_t s = entity.indexSlot_;
  return s < slots_.size() && slots_[s].entity == &entity ? s : kNoSlot;
}

inline void TLayerIndex::Moved(TCadObj& entity, const TBox& extents) {
  if (!built_) return;
  const std::uint32_t s = SlotOf(entity);
  if (s == kNoSlot) return;
  Slot& slot = slots_[s];
  const TFloatBox old = slot.box;
  slot.box = TFloatBox::Outward(extents);
  if (!bulkMapped_ || slot.pending >= 0) return;
  // The tree finds the member while its extents stay within the image of
  // its old box (which its tree box holds); the extents are measured from
  // mapped points, which round differently from a mapped box: a margin
  // covers that. A member whose extents changed form (an arc that became
  // large enough to count as one) leaves it.
  const TBox& b = extents;
  const double x1 = bulkAx_ * old.x1 + bulkBx_, x2 = bulkAx_ * old.x2 + bulkBx_;
  const double y1 = bulkAy_ * old.y1 + bulkBy_, y2 = bulkAy_ * old.y2 + bulkBy_;
  const double pad = 1e-9 * (std::fabs(x1) + std::fabs(x2) + std::fabs(y1) + std::fabs(y2));
  const bool within =
      old.Proper() && b.Min.x >= x1 - pad && b.Min.y >= y1 - pad && b.Max.x <= x2 + pad && b.Max.y <= y2 + pad;
  if (!within) Escaped(s);
}

template <class F>
void TLayerIndex::ForEachInOrder(F&& f) {
  Ensure();
  for (std::uint32_t s : byOrder_) {
    Slot& slot = slots_[s];
    if (slot.entity) f(*slot.entity, slot.box.ToBox());
  }
}

}  // namespace qm
