// The overlap check of the layout (TCadLayout::FindOverlaps) and the list
// of common parts it fills.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

#include "model/layout.h"
#include "model/arc.h"
#include "model/lookup_slack.h"

namespace qm {

// ---------------------------------------------------------------------------
// TOverlapList
// ---------------------------------------------------------------------------

struct TOverlapList::Item final : TRefNode {
  std::unique_ptr<TCadObj> part;
  void Watch(TCadObj* covered) { Link(covered); }
  // The covered entity is being freed: the part no longer has an owner.
  void TargetDied(TCadObj*) override {
    if (part) part->SetOwner(nullptr);
  }
};

TOverlapList::TOverlapList() = default;
TOverlapList::~TOverlapList() = default;

TCadObj* TOverlapList::Part(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(i)]->part.get();
}

TCadObj* TOverlapList::Covered(int i) const {
  if (i < 0 || i >= Count()) return nullptr;
  return items_[static_cast<std::size_t>(i)]->Target();
}

void TOverlapList::Add(std::unique_ptr<TCadObj> part, TCadObj* covered) {
  if (!part) return;
  if (Full()) {
    capped_ = true;
    return;
  }
  auto item = std::make_unique<Item>();
  part->SetOwner(covered);
  item->part = std::move(part);
  item->Watch(covered);
  items_.push_back(std::move(item));
}

void TOverlapList::Clear() {
  items_.clear();
  capped_ = false;
}

// ---------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// What makes two members exact copies: the class, and the ends and bulge
// with the ends in ascending order (exchanging the ends negates the bulge);
// a circle's centre and radius.
struct CopyKey {
  std::int16_t tag;
  double x1, y1, x2, y2, bulge;
  std::uint32_t position;  // in scan order
  auto Tied() const { return std::tie(tag, x1, y1, x2, y2, bulge); }
};

// False for classes without copies to find and for numbers that are not
// finite (they compare with nothing).
bool KeyOf(const TCadObj& e, std::uint32_t position, CopyKey& k) {
  const TClassTag tag = e.ClassTag();
  if (tag != TClassTag::Line && tag != TClassTag::Arc && tag != TClassTag::Circle) return false;
  TPointD p = e.P1(), q = e.P2();
  double bulge = 0;
  if (tag == TClassTag::Circle) {
    q.y = 0;  // only the radius (x) counts
  } else {
    if (const auto* arc = TagCast<TCadArc>(&e)) bulge = arc->Bulge();
    if (std::tie(q.x, q.y) < std::tie(p.x, p.y)) {
      std::swap(p, q);
      bulge = -bulge;
    }
  }
  k = {static_cast<std::int16_t>(tag), p.x, p.y, q.x, q.y, bulge, position};
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(bulge);
}

// The scan over every pair of members (a before b), with its candidates
// narrowed by a box tree. While the list has room every pair is tried in
// scan order; once it is full a member only looks for a later one that
// covers it: its next exact copy first, then the tree's candidates, until
// one does.
class TOverlapScan {
 public:
  TOverlapScan(const std::vector<TCadObj*>& all, const std::vector<TBox>& boxes, const std::vector<std::uint32_t>& odd,
               const TBoxTree& tree, TOverlapList& result, TMarkGroup& marks)
      : all_(all), boxes_(boxes), odd_(odd), tree_(tree), result_(result), marks_(marks) {}

  // Answers whether any member was covered.
  bool Run() {
    const auto n = static_cast<std::uint32_t>(all_.size());
    for (std::uint32_t a = 0; a < n; ++a) {
      if (result_.Full()) {
        SeekCover(a);
        continue;
      }
      Candidates(a);
      std::size_t k = 0;
      for (; k < later_.size() && !result_.Full(); ++k) Pair(a, later_[k]);
      // Filled on the way: the rest only until a is covered and a dropped
      // part has told that the list was cut.
      for (; k < later_.size() && !(all_[a]->IsMarked() && result_.Capped()); ++k) Pair(a, later_[k]);
    }
    return anyCovered_;
  }

 private:
  // The later members whose boxes meet a's, in scan order.
  void Candidates(std::uint32_t a) {
    later_.clear();
    const auto n = static_cast<std::uint32_t>(all_.size());
    if (!IsProperBox(boxes_[a])) {
      for (std::uint32_t b = a + 1; b < n; ++b) later_.push_back(b);
      return;
    }
    tree_.Query(boxes_[a], [&](std::uint32_t b) {
      if (b > a) later_.push_back(b);
    });
    for (auto it = std::upper_bound(odd_.begin(), odd_.end(), a); it != odd_.end(); ++it) later_.push_back(*it);
    std::sort(later_.begin(), later_.end());
    // The candidates lie anywhere in memory: their loads overlap instead of
    // waiting one after the other in the pair loop.
    for (std::uint32_t b : later_) __builtin_prefetch(all_[b]);
  }

  // b's common part with a goes into the list (which drops it when full);
  // a part that covers a marks it. Answers whether it did.
  bool Pair(std::uint32_t a, std::uint32_t b) {
    TCadObj& A = *all_[a];
    std::unique_ptr<TCadObj> c = all_[b]->Overlap(A);
    if (!c) return false;
    const bool covers = (SamePoint(c->P1(), A.P1(), Tol4) && SamePoint(c->P2(), A.P2(), Tol4)) ||
                        (SamePoint(c->P1(), A.P2(), Tol4) && SamePoint(c->P2(), A.P1(), Tol4));
    if (covers && !A.IsMarked()) {
      A.Mark();
      marks_.AddMarked(&A);
      anyCovered_ = true;
    }
    result_.Add(std::move(c), covers ? &A : nullptr);
    return covers;
  }

  // With the list full: whether a later member covers a.
  void SeekCover(std::uint32_t a) {
    if (nextCopy_.empty()) FindCopies();
    if (nextCopy_[a] != kNone && Pair(a, nextCopy_[a])) return;
    const auto n = static_cast<std::uint32_t>(all_.size());
    if (!IsProperBox(boxes_[a])) {
      for (std::uint32_t b = a + 1; b < n; ++b)
        if (Pair(a, b)) return;
      return;
    }
    if (tree_.QueryAfter(boxes_[a], a, [&](std::uint32_t b) { return Pair(a, b); })) return;
    for (auto it = std::upper_bound(odd_.begin(), odd_.end(), a); it != odd_.end(); ++it)
      if (Pair(a, *it)) return;
  }

  // Each member's next exact copy in scan order (none: kNone), by sorting
  // the members' keys.
  void FindCopies() {
    const auto n = static_cast<std::uint32_t>(all_.size());
    nextCopy_.assign(n, kNone);
    std::vector<CopyKey> keys;
    keys.reserve(n);
    CopyKey k;
    for (std::uint32_t i = 0; i < n; ++i)
      if (KeyOf(*all_[i], i, k)) keys.push_back(k);
    std::sort(keys.begin(), keys.end(), [](const CopyKey& x, const CopyKey& y) {
      return std::tie(x.tag, x.x1, x.y1, x.x2, x.y2, x.bulge, x.position) <
             std::tie(y.tag, y.x1, y.y1, y.x2, y.y2, y.bulge, y.position);
    });
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
      if (keys[i].Tied() == keys[i + 1].Tied()) nextCopy_[keys[i].position] = keys[i + 1].position;
  }

  const std::vector<TCadObj*>& all_;
  const std::vector<TBox>& boxes_;
  const std::vector<std::uint32_t>& odd_;  // boxes that bound nothing: candidates of everything
  const TBoxTree& tree_;
  TOverlapList& result_;
  TMarkGroup& marks_;
  std::vector<std::uint32_t> later_;
  std::vector<std::uint32_t> nextCopy_;
  bool anyCovered_ = false;
};

}  // namespace

void TCadLayout::FindOverlaps(TOverlapList& result, TMarkGroup& markGroup) {
  result.Clear();
  Unmark();
  markGroup.ClearMarked();
  host_->MarkingFrameOff();

  // The members of the visible layers in scan order.
  std::vector<TCadObj*> all;
  std::vector<TBox> boxes;
  for (int i = 0; i < layers_.Count(); ++i) {
    if (!layers_.At(i)->IsVisible()) continue;
    IndexAt(i).ForEachInOrder([&](TCadObj& m, const TBox& b) {
      all.push_back(&m);
      boxes.push_back(b);
    });
  }
  // Two entities that share a part have points within the overlap tests'
  // tolerances of each other: each box grows by half the largest distance
  // they accept (a point within 0.01 of a line's carrier counts as on it).
  const double reach = std::max(Tol2, Eps2);
  std::vector<TBoxTree::Item> items;
  std::vector<std::uint32_t> odd;
  for (std::uint32_t k = 0; k < all.size(); ++k) {
    if (!IsProperBox(boxes[k])) {
      odd.push_back(k);
      continue;
    }
    boxes[k] = Widened(boxes[k], reach + kRelativeSlack * Magnitude(boxes[k]));
    items.push_back({TFloatBox::Outward(boxes[k]), k});
  }
  TBoxTree tree;
  tree.Build(std::move(items));

  const bool frameOn = TOverlapScan(all, boxes, odd, tree, result, markGroup).Run();
  TBox marked;
  MarkedExtents(marked);
  if (frameOn) host_->FrameAround(marked);
  host_->Redraw();
}

}  // namespace qm
