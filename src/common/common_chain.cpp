/*
 * Holds a tree of nested chains: each TCommonChain owns its entity list, its lead-in and lead-out
 * lists and its child chains, and keeps a raw pointer to its parent. Edits that change a chain's
 * shape or direction call ForgetInParent, which drops the parent's nest index; AddChild and
 * DetachChild update a live index instead. Transforms, drawing, orientation and tag clearing walk
 * the whole subtree, while length, dump and point queries read only the chain's own entities. Only
 * members passing IsEntityKind count in geometry; other members move with the list but are
 * otherwise skipped.
 */
#include "common/common_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <sstream>
#include <utility>

#include "common/common_detail.h"
#include "common/nest_index.h"

namespace qm {

using namespace common_detail;

// ===========================================================================
// TCommonChain
// ===========================================================================

void TCommonChain::ForgetInParent() const {
  // A changed child makes the parent's nest index stale, so it is discarded rather than patched.
  if (parent_) parent_->nestIndex_.reset();
}

// Frees the tree iteratively: each chain's children go onto the explicit stack before the chain
// dies, so destruction depth stays flat however deeply chains nest.
void TCommonChain::FreeTree(std::vector<std::unique_ptr<TCommonChain>>&& chains) {
  std::vector<std::unique_ptr<TCommonChain>> stack = std::move(chains);
  // The moved-from vector is in a valid but unspecified state; clearing it leaves the caller's
  // list definitely empty.
  chains.clear();
  while (!stack.empty()) {
    std::unique_ptr<TCommonChain> c = std::move(stack.back());
    stack.pop_back();
    // Child lists can hold nulls until Compact erases them.
    if (!c) continue;  // a hole of a child list
    // Its children go on the stack first, so its destructor frees no chain.
    for (auto& child : c->children_) {
      if (child) stack.push_back(std::move(child));
    }
    c->children_.clear();
  }
}

namespace {

// Reversing the order and also each entity makes the list run backwards end to end; non-entity
// members are only reordered.
void ReverseList(TCommonList& list) {
  std::reverse(list.begin(), list.end());
  for (auto& e : list) {
    if (IsEntityKind(e->Kind)) e->Reverse();
  }
}

}  // namespace

TCommonChain::TCommonChain(std::int32_t number, std::int32_t tag, std::int32_t colour, TCommonChain* parent)
    : TCommonGraphObj(kCommonChain, tag), Number(number), Colour(colour), parent_(parent) {}

// Hands the children to FreeTree so the default recursive destruction never runs on a deep tree.
TCommonChain::~TCommonChain() { FreeTree(std::move(children_)); }

// P1 is taken only from the first member added and P2 from every one, so they track the list's
// ends; only entity kinds grow the extent.
void TCommonChain::AddEntity(std::unique_ptr<TCommonGraphObj> entity) {
  ForgetInParent();
  if (entities_.empty()) P1 = entity->GetStart();
  P2 = entity->GetEnd();
  if (IsEntityKind(entity->Kind)) {
    Vec3f mn, mx;
    entity->GetExtent(mn, mx);
    GrowExtent(mn, mx);
  }
  entities_.push_back(std::move(entity));
}

// listPos_ records the child's index; a live nest index is updated in place rather than reset.
TCommonChain& TCommonChain::AddChild(std::unique_ptr<TCommonChain> chain) {
  chain->parent_ = this;
  chain->listPos_ = children_.size();
  children_.push_back(std::move(chain));
  TCommonChain& added = *children_.back();
  if (nestIndex_) nestIndex_->Add(&added, children_);
  return added;
}

// Const because it only removes null holes: afterwards each child's listPos_ equals its index and
// holes_ is zero.
void TCommonChain::Compact() const {
  std::erase(children_, nullptr);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->listPos_ = i;
  holes_ = 0;
}

// Compacts before searching so positions are real, removes the child from the nest index before
// moving it out, then compacts again to renumber the children after it; answers nullptr when
// `chain` is not a child.
std::unique_ptr<TCommonChain> TCommonChain::DetachChild(const TCommonChain* chain) {
  Compact();
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == chain; });
  if (it == children_.end()) return nullptr;
  if (nestIndex_) nestIndex_->Remove(it->get());
  std::unique_ptr<TCommonChain> out = std::move(*it);
  children_.erase(it);
  Compact();
  out->parent_ = nullptr;
  return out;
}

// Starts from the empty-extent sentinels, so a chain with no entity members keeps an empty extent.
void TCommonChain::RecalcExtent() {
  ForgetInParent();
  MinPt = kEmptyMin;
  MaxPt = kEmptyMax;
  for (const auto& e : entities_) {
    if (!IsEntityKind(e->Kind)) continue;
    Vec3f mn, mx;
    e->GetExtent(mn, mx);
    GrowExtent(mn, mx);
  }
}

const TCommonGraphObj* TCommonChain::FirstEntity() const {
  for (const auto& e : entities_) {
    if (IsEntityKind(e->Kind)) return e.get();
  }
  return nullptr;
}

const TCommonGraphObj* TCommonChain::LastEntity() const {
  for (auto it = entities_.rbegin(); it != entities_.rend(); ++it) {
    if (IsEntityKind((*it)->Kind)) return it->get();
  }
  return nullptr;
}

// Snaps every entity's start onto the previous entity's end, closing gaps inside the chain; fewer
// than two entities leaves nothing to close.
void TCommonChain::Join(float tolerance) {
  ForgetInParent();
  TCommonGraphObj* first = nullptr;
  TCommonGraphObj* prev = nullptr;
  int count = 0;
  for (auto& e : entities_) {
    if (!IsEntityKind(e->Kind)) continue;
    if (prev) e->MoveStart(prev->GetEnd());
    else first = e.get();
    prev = e.get();
    ++count;
  }
  if (count < 2) return;
  const Vec3f s = first->GetStart(), e = prev->GetEnd();
  // Written as !(<=) so a NaN difference counts as apart. Example: tolerance 0.01, start (0,0,0),
  // end (0.005,0,0) is not apart, so the first start moves to (0.005,0,0).
  const bool apart = !(std::fabs(s.x - e.x) <= tolerance) || !(std::fabs(s.y - e.y) <= tolerance) ||
                     !(std::fabs(s.z - e.z) <= tolerance);
  // Only an open chain whose ends lie farther apart than the tolerance stays open; a chain with a
  // direction is closed whatever the gap.
  if (Direction == 0 && apart) return;
  first->MoveStart(e);
}

// StartPoint(false) and EndPoint(false) refresh P1 and P2 from the joined entities.
void TCommonChain::JoinAndStoreEnds(float tolerance) {
  Join(tolerance);
  StartPoint(false);
  EndPoint(false);
}

// An unknown pointer changes nothing; the extent is rebuilt, P1 and P2 are not.
void TCommonChain::RemoveEntity(const TCommonGraphObj* entity) {
  auto it = std::find_if(entities_.begin(), entities_.end(), [&](const auto& e) { return e.get() == entity; });
  if (it == entities_.end()) return;
  entities_.erase(it);
  RecalcExtent();
}

// Open chains are skipped. Mode 1 gives odd levels direction 1 and even levels -1, mode 2 the
// reverse, mode 0 clears the direction without reordering; other modes change nothing.
void TCommonChain::Orient(int mode) {
  WalkTree(*this, [mode](TCommonChain& c) {
    if (c.DirectionSign() == 0) return;
    const bool odd = c.Level % 2 != 0;
    if (mode == 0) c.SetDirection(0);
    else if (mode == 1) c.SetDirection(odd ? 1 : -1);
    else if (mode == 2) c.SetDirection(odd ? -1 : 1);
  });
}

void TCommonChain::ClearDescendants() {
  nestIndex_.reset();
  FreeTree(std::move(children_));
  children_.clear();
  holes_ = 0;
}

const TCommonChain* TCommonChain::Innermost(const Vec3f& point) const {
  const TCommonChain* c = this;
  for (;;) {
    const TCommonChain* next = nullptr;
    for (const auto& child : c->Children()) {
      if (child->Contains(point)) {
        next = child.get();
        break;
      }
    }
    if (!next) return c;
    c = next;
  }
}

// Zero only marks the chain open. Otherwise the entities are reversed only when the sign actually
// changes, so repeating a call does nothing; the lead lists stay as they are.
void TCommonChain::SetDirection(std::int32_t d) {
  if (d == 0) {
    Direction = 0;
    return;
  }
  const std::int16_t sign = d > 0 ? 1 : -1;
  if (sign == DirectionSign()) return;
  ForgetInParent();
  Direction = sign;
  std::reverse(entities_.begin(), entities_.end());
  for (auto& e : entities_) {
    if (IsEntityKind(e->Kind)) e->Reverse();
  }
}

// Iterative, so deep trees need no recursion; each child gets its parent's level plus one.
void TCommonChain::SetLevel(std::int32_t n) {
  std::vector<std::pair<TCommonChain*, std::int32_t>> stack{{this, n}};
  while (!stack.empty()) {
    auto [c, level] = stack.back();
    stack.pop_back();
    c->Level = level;
    for (auto& child : c->children_) {
      if (child) stack.push_back({child.get(), level + 1});
    }
  }
}

// Open chains contain nothing. The box test excludes MinPt.x but includes the other three bounds;
// inside means the entities' winding angles sum to ±2π within 0.001.
bool TCommonChain::Contains(const Vec3f& point) const {
  if (DirectionSign() == 0) return false;
  if (!(MinPt.x < point.x && point.x <= MaxPt.x && MinPt.y <= point.y && point.y <= MaxPt.y)) return false;
  double sum = 0;
  for (const auto& e : entities_) {
    if (IsEntityKind(e->Kind)) sum += e->WindingAngle(point);
  }
  return std::fabs(std::fabs(sum) - TwoPi) < 0.001;
}

// Counts containing chains over the subtree: a point inside an outer contour and inside one hole
// is counted twice, so it answers false.
bool TCommonChain::InsideParity(const Vec3f& point) const {
  int count = 0;
  WalkTree(*this, [&](const TCommonChain& c) { count += c.Contains(point) ? 1 : 0; });
  return count % 2 == 1;
}

namespace {

// The first entity-kind member of a list, or none.
const TCommonGraphObj* FirstOf(const TCommonList& list) {
  for (const auto& e : list) {
    if (IsEntityKind(e->Kind)) return e.get();
  }
  return nullptr;
}

const TCommonGraphObj* LastOf(const TCommonList& list) {
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (IsEntityKind((*it)->Kind)) return it->get();
  }
  return nullptr;
}

}  // namespace

// With leads, the lead-in's start is returned without touching P1; otherwise the first entity's
// start is cached in P1.
Vec3f TCommonChain::StartPoint(bool useLeads) {
  const TCommonGraphObj* first = FirstEntity();
  if (!first) return kUndefinedPoint;
  if (useLeads) {
    if (const TCommonGraphObj* lead = FirstOf(leadIn_)) return lead->GetStart();
  }
  P1 = first->GetStart();
  return P1;
}

Vec3f TCommonChain::EndPoint(bool useLeads) {
  const TCommonGraphObj* last = LastEntity();
  if (!last) return kUndefinedPoint;
  if (useLeads) {
    if (const TCommonGraphObj* lead = LastOf(leadOut_)) return lead->GetEnd();
  }
  P2 = last->GetEnd();
  return P2;
}

// Ends must agree within 1e-5 on each axis; an open result clears Direction, a closed one computes
// it only when still unknown.
bool TCommonChain::IsClosed(bool useLeads) {
  const Vec3f s = StartPoint(useLeads), e = EndPoint(useLeads);
  const bool closed =
      std::fabs(s.x - e.x) < 1e-5 && std::fabs(s.y - e.y) < 1e-5 && std::fabs(s.z - e.z) < 1e-5;
  if (!closed) {
    Direction = 0;
    return false;
  }
  if (Direction == 0) ComputeDirection();
  return true;
}

// Uses a looser 0.001 closure test. A circle member gives its direction by the sign of its Radius;
// otherwise the signed turns between successive chords are summed.
void TCommonChain::ComputeDirection() {
  const TCommonGraphObj* first = FirstEntity();
  const TCommonGraphObj* last = LastEntity();
  if (!first) {
    Direction = 0;
    return;
  }
  const Vec3f s = first->GetStart(), e = last->GetEnd();
  if (!(std::fabs(s.x - e.x) <= 0.001) || !(std::fabs(s.y - e.y) <= 0.001) || !(std::fabs(s.z - e.z) <= 0.001)) {
    Direction = 0;
    return;
  }
  if (first->Kind == kCommonCircle && first->ClassKind() == kCommonCircle) {
    Direction = static_cast<const TCommonCircle*>(first)->Radius > 0 ? 1 : -1;
    return;
  }
  // Each entity counts as the chord from its P1 to its P2, and the sum starts from the last chord
  // so the closing turn is included.
  auto chord = [](const TCommonGraphObj& o) { return Angle(o.P1.x, o.P1.y, o.P2.x, o.P2.y); };
  double prev = chord(*last), sum = 0;
  for (const auto& m : entities_) {
    if (!IsEntityKind(m->Kind)) continue;
    const double a = chord(*m);
    sum += NormalizedDifference(a, prev);
    prev = a;
  }
  Direction = sum >= 0 ? 1 : -1;
}

void TCommonChain::DrawOnCanvas(TCommonView& view) const {
  WalkTree(*this, [&](const TCommonChain& c) {
    for (const auto& e : c.entities_) {
      if (IsEntityKind(e->Kind)) e->DrawOnCanvas(view);
    }
  });
}

void TCommonChain::GetExtent(Vec3f& min, Vec3f& max) const {
  min = MinPt;
  max = MaxPt;
}

// Zero-length entities are skipped so the fraction never divides by zero. Example: lengths 3 and 1
// with t = 0.5 give target 2, answered by the first entity at fraction 2/3; a target past the end
// answers P2.
Vec3d TCommonChain::PointAtFraction(double t) const {
  if (t == 0) return P1.D();
  const double target = t * Length();
  double before = 0;
  for (const auto& e : entities_) {
    if (!IsEntityKind(e->Kind)) continue;
    const double len = e->Length();
    if (len == 0) continue;  // a point of no length answers nothing
    if (before + len >= target) return e->PointAtFraction((target - before) / len);
    before += len;
  }
  return P2.D();
}

// A distance beyond the total length answers P2.
Vec3d TCommonChain::PointAtLength(double s) const {
  double before = 0;
  for (const auto& e : entities_) {
    if (!IsEntityKind(e->Kind)) continue;
    const double len = e->Length();
    if (before + len >= s) return e->PointAtLength(s - before);
    before += len;
  }
  return P2.D();
}

// After reversal the old lead-out leads into the chain, so the lists swap; each chain's nest index
// is dropped as its children move.
void TCommonChain::Reverse() {
  ForgetInParent();
  WalkTree(*this, [](TCommonChain& c) {
    c.nestIndex_.reset();
    std::swap(c.P1, c.P2);
    c.Direction = static_cast<std::int16_t>(-c.Direction);
    ReverseList(c.entities_);
    ReverseList(c.leadIn_);
    ReverseList(c.leadOut_);
    std::swap(c.leadIn_, c.leadOut_);
  });
}

// The transformations move the chains' own points, their extent corners,
// their entities and their lead lists, over the whole subtree.
template <class F>
void TCommonChain::ForSubtree(F&& f) {
  ForgetInParent();
  WalkTree(*this, [&](TCommonChain& c) {
    c.nestIndex_.reset();
    f(static_cast<TCommonGraphObj&>(c));  // own P1, P2
    for (auto* list : {&c.entities_, &c.leadIn_, &c.leadOut_}) {
      for (auto& e : *list) {
        if (IsEntityKind(e->Kind)) f(*e);
      }
    }
  });
}

// The chain itself reaches the lambda as a TCommonGraphObj, so dynamic_cast separates it from its
// entities; its extent corners are scaled rather than recomputed.
void TCommonChain::Scale(double f) {
  ForSubtree([f](TCommonGraphObj& o) {
    if (auto* c = dynamic_cast<TCommonChain*>(&o)) {
      c->TCommonGraphObj::Scale(f);
      ScaleP(c->MinPt, f);
      ScaleP(c->MaxPt, f);
    } else {
      o.Scale(f);
    }
  });
}

void TCommonChain::Translate(double dx, double dy, double dz) {
  ForSubtree([&](TCommonGraphObj& o) {
    if (auto* c = dynamic_cast<TCommonChain*>(&o)) {
      c->TCommonGraphObj::Translate(dx, dy, dz);
      TranslateP(c->MinPt, dx, dy, dz);
      TranslateP(c->MaxPt, dx, dy, dz);
    } else {
      o.Translate(dx, dy, dz);
    }
  });
}

// cos and sin are computed once for the extent corners of every chain in the subtree.
void TCommonChain::Rotate(double angle, double cx, double cy) {
  const double cs = std::cos(angle), sn = std::sin(angle);
  ForSubtree([&](TCommonGraphObj& o) {
    if (auto* c = dynamic_cast<TCommonChain*>(&o)) {
      c->TCommonGraphObj::Rotate(angle, cx, cy);
      RotateXY(c->MinPt, cs, sn, cx, cy);
      RotateXY(c->MaxPt, cs, sn, cx, cy);
    } else {
      o.Rotate(angle, cx, cy);
    }
  });
}

// Dumps only this chain's own entities, not its children.
void TCommonChain::Dump(std::ostream& out) const {
  out << "Chain : " << Numbers({P1.x, P1.y, P2.x, P2.y}) << "\n";
  for (const auto& e : entities_) {
    if (IsEntityKind(e->Kind)) e->Dump(out);
  }
}

void TCommonChain::Draw(TCommonRenderer& renderer) const {
  WalkTree(*this, [&](const TCommonChain& c) {
    for (const auto& e : c.entities_) {
      if (IsEntityKind(e->Kind)) e->Draw(renderer);
    }
  });
}

// Leads and children are not counted.
double TCommonChain::Length() const {
  double sum = 0;
  for (const auto& e : entities_) {
    if (IsEntityKind(e->Kind)) sum += e->Length();
  }
  return sum;
}

// Clears every member of all three lists, not only entity kinds.
void TCommonChain::ClearTags() {
  WalkTree(*this, [](TCommonChain& c) {
    c.Tag = 0;
    for (auto* list : {&c.entities_, &c.leadIn_, &c.leadOut_}) {
      for (auto& e : *list) e->ClearTags();
    }
  });
}

}  // namespace qm
