// Trim between: the two walks from the picked point along the connected
// run, each ending at its first crossing entity.
#include "drafting/trim_break.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "model/arc.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/spatial_index.h"

namespace qm {

namespace {

bool IsShape(const TCadObj& e) {
  const TClassTag t = e.ClassTag();
  return t == TClassTag::Line || t == TClassTag::Arc || t == TClassTag::Circle;
}

void Visit(TCadObj& e, TVisitedList& visited) {
  e.SetVisited();
  visited.emplace_back(&e);
}

TCadObj* FromNearest(TCadObj* e, TPointD p, std::int32_t& which, TVisitedList& visited);

// A lookup's candidate in member order: the index's order key, then the
// rank among the entities standing where one member stood.
struct TKeyed {
  std::uint32_t order;
  std::size_t rank;
  TCadObj* entity;
};
void SortKeyed(std::vector<TKeyed>& v) {
  std::stable_sort(v.begin(), v.end(), [](const TKeyed& a, const TKeyed& b) {
    return a.order != b.order ? a.order < b.order : a.rank < b.rank;
  });
}
bool Meets(const TBox& a, const TBox& b) {
  return a.Min.x <= b.Max.x && b.Min.x <= a.Max.x && a.Min.y <= b.Max.y && b.Min.y <= a.Max.y;
}

// What the walk changes waits beside the layers until it has ended, then
// goes in with one ReplaceMembers pass per layer: deleting or inserting a
// member in the middle of a layer renumbers the layer, which at every step
// of a walk would cost more than the walk. Meanwhile the walk sees the
// drawing as if each change were made: a deleted member is marked visited
// (so FindNearest passes over it) and left out of every lookup, and the
// pieces waiting to go in are looked at beside the index's hits, in the
// member order they will have.
class TChanges {
 public:
  explicit TChanges(TCadLayout& layout) : layout_(layout) {}

  bool Dead(const TCadObj* e) const { return dead_.contains(e); }
  // The group an entity belongs to or will belong to.
  TCadGroup* GroupOf(const TCadObj& e) const {
    if (const Place* at = PlaceOf(&e); at && at->member != &e) return at->group;
    return e.OwningGroup();
  }
  // The piece waits to stand after `after` (a member or a waiting piece).
  TCadObj* Insert(std::unique_ptr<TCadObj> piece, TCadObj& after, TCadGroup& group) {
    Place& at = PlaceFor(after, group);
    auto it = std::find(at.standing.begin(), at.standing.end(), &after);
    TCadObj* p = piece.get();
    at.standing.insert(it == at.standing.end() ? it : it + 1, p);
    at.pieces.push_back(std::move(piece));
    where_[p] = PlaceIndex(at);
    return p;
  }
  // A waiting piece is freed at once; a member is left for the end.
  void Delete(TCadObj* e, TVisitedList& visited) {
    if (Place* at = PlaceOf(e)) {
      std::erase(at->standing, e);
      if (at->member != e) {
        where_.erase(e);
        for (auto& piece : at->pieces)
          if (piece.get() == e) piece.reset();
        return;
      }
    }
    dead_.insert(e);
    if (!e->IsVisited()) Visit(*e, visited);
  }
  // The waiting pieces of layer `i`, with the order key of the member they
  // follow and their rank among its place's entities.
  template <class F>
  void ForEachWaiting(int i, F&& f) {
    const TCadGroup* layer = layout_.LayerAt(i);
    for (Place& at : places_) {
      if (at.group != layer) continue;
      for (std::size_t k = 0; k < at.standing.size(); ++k)
        if (at.standing[k] != at.member) f(*at.standing[k], OrderOf(i, *at.member), k);
    }
  }
  bool AnyWaiting() const { return !places_.empty(); }
  // Everything into the layers: one ReplaceMembers per layer touched.
  void Apply();

 private:
  struct Place {
    TCadObj* member;
    TCadGroup* group;
    std::vector<TCadObj*> standing;  // where the member stood, in order (itself until deleted)
    std::vector<std::unique_ptr<TCadObj>> pieces;
  };
  Place* PlaceOf(const TCadObj* e) {
    auto it = where_.find(e);
    return it == where_.end() ? nullptr : &places_[it->second];
  }
  const Place* PlaceOf(const TCadObj* e) const {
    auto it = where_.find(e);
    return it == where_.end() ? nullptr : &places_[it->second];
  }
  std::size_t PlaceIndex(const Place& at) const { return static_cast<std::size_t>(&at - places_.data()); }
  Place& PlaceFor(TCadObj& after, TCadGroup& group) {
    if (Place* at = PlaceOf(&after)) return *at;
    places_.push_back({&after, &group, {&after}, {}});
    where_[&after] = places_.size() - 1;
    return places_.back();
  }
  // The member's order key in the layer's index.
  std::uint32_t OrderOf(int i, const TCadObj& member) {
    hits_.clear();
    layout_.QueryLayer(i, member.GetExtents(), hits_);
    for (const TLayerIndex::Hit& h : hits_)
      if (h.entity == &member) return h.order;
    return 0xFFFFFFFFu;
  }

  TCadLayout& layout_;
  std::vector<Place> places_;
  std::unordered_map<const TCadObj*, std::size_t> where_;
  std::unordered_set<const TCadObj*> dead_;
  std::vector<TLayerIndex::Hit> hits_;
};

void TChanges::Apply() {
  // Each layer's batch is made before any member is freed.
  std::vector<std::pair<TCadGroup*, std::vector<TMemberReplacement>>> batches;
  auto batchOf = [&](TCadGroup* g) -> std::vector<TMemberReplacement>& {
    for (auto& [group, batch] : batches)
      if (group == g) return batch;
    return batches.emplace_back(g, std::vector<TMemberReplacement>{}).second;
  };
  for (Place& at : places_) {
    if (!dead_.contains(at.member)) {
      // The member stays: its pieces go in one by one after it (the walk
      // always deletes the member it breaks, so this is never reached).
      const TCadObj* after = at.member;
      for (TCadObj* e : at.standing)
        for (auto& piece : at.pieces)
          if (piece && piece.get() == e) after = at.group->InsertMember(std::move(piece), after);
      continue;
    }
    TMemberReplacement r;
    r.item = at.member;
    for (TCadObj* e : at.standing)
      for (auto& piece : at.pieces)
        if (piece && piece.get() == e) r.pieces.push_back(std::move(piece));
    batchOf(at.group).push_back(std::move(r));
  }
  for (const TCadObj* e : dead_)
    if (!where_.contains(e))
      if (TCadGroup* g = e->OwningGroup()) batchOf(g).push_back({e, {}});
  bool changed = false;
  for (auto& [group, batch] : batches) changed = group->ReplaceMembers(batch) > 0 || changed;
  if (changed) layout_.UpdateExtents();
}

// The walk's state: the drawing, what it changed, what it marked.
struct TWalk {
  TCadLayout& layout;
  TTrimBreakResult& result;
  TVisitedList& visited;
  TChanges& changes;

  void Grow(const TBox& b) {
    result.region = MergeBoxes(result.region, b);
    result.changed = true;
  }
  void Delete(TCadObj* e) {
    Grow(e->GetExtents());
    changes.Delete(e, visited);
  }
  // The shapes of the visible layers whose boxes meet the box, in member
  // order, the waiting pieces among them.
  std::vector<TCadObj*> Near(const TBox& box) {
    std::vector<TCadObj*> out;
    std::vector<TLayerIndex::Hit> hits;
    for (int i = 0; i < layout.LayerCount(); ++i) {
      if (!layout.LayerAt(i)->IsVisible()) continue;
      hits.clear();
      layout.QueryLayer(i, box, hits);
      std::vector<TKeyed> keyed;
      for (const TLayerIndex::Hit& h : hits)
        if (h.entity && IsShape(*h.entity) && !changes.Dead(h.entity)) keyed.push_back({h.order, 0, h.entity});
      changes.ForEachWaiting(i, [&](TCadObj& e, std::uint32_t order, std::size_t rank) {
        if (Meets(e.GetExtents(), box)) keyed.push_back({order, rank, &e});
      });
      SortKeyed(keyed);
      for (const TKeyed& k : keyed) out.push_back(k.entity);
    }
    return out;
  }
  // An entity other than the piece passes through the point (not at one of
  // its ends): the run is crossed there.
  bool CrossedAt(const TCadObj& piece, TPointD p) {
    const double m = Tol4;
    for (TCadObj* e : Near(TBox{{p.x - m, p.y - m}, {p.x + m, p.y + m}})) {
      if (e == &piece || !e->IsOn(p, Tol4)) continue;
      if (e->ClassTag() == TClassTag::Circle) return true;
      if (!SamePoint(p, e->P1(), Tol4) && !SamePoint(p, e->P2(), Tol4)) return true;
    }
    return false;
  }
  TCadObj* Connected(TPointD p, std::int32_t& which);
  void Run(TCadObj* start, std::int32_t which, TPointD from);
};

void TWalk::Run(TCadObj* start, std::int32_t which, TPointD from) {
  TEntityRef<TCadObj> piece(start);
  TPointD cur = from;
  // Each step frees the piece it stands on, so the walk ends with the run.
  while (piece) {
    TCadObj* e = piece.get();
    if (!e->IsVisited()) Visit(*e, visited);
    const TPointD farEnd = which >= 0 ? e->P2() : e->P1();
    // The nearest crossing along the piece, away from the current point.
    const TCadObj* cutter = nullptr;
    TPointD cut{};
    double best = 0;
    for (TCadObj* o : Near(e->GetExtents())) {
      if (o == e) continue;
      TMOptions markers;
      TPointD first;
      if (!e->Intersect(*o, markers, first)) continue;
      for (const TOptionMarker* m : markers) {
        const TPointD x = m->point;
        if (!std::isfinite(x.x) || !std::isfinite(x.y)) continue;
        if (!e->IsOn(x, Tol4) || !o->IsOn(x, Tol4) || SamePoint(x, cur, Tol5)) continue;
        const double d = e->DistanceAlong(which, x);
        if (!cutter || d < best) cutter = o, cut = x, best = d;
      }
    }
    if (cutter && !SamePoint(cut, farEnd, Tol4)) {
      // Cut: the pieces beyond the crossing stay, the one at the current
      // point goes, and the walk ends here.
      TExList<TCadObj> pieces;
      e->SplitBy(*cutter, pieces);
      TCadGroup* group = changes.GroupOf(*e);
      TCadObj* after = e;
      while (!pieces.Empty()) {
        std::unique_ptr<TCadObj> p = pieces.Extract(0);
        if (p->IsOn(cur, Tol5) || !group || p->IsCharacter()) continue;
        Grow(p->GetExtents());
        after = changes.Insert(std::move(p), *after, *group);
      }
      Delete(e);
      return;
    }
    // Another entity through the far end ends the walk there, whatever
    // member order says about which is found first.
    const bool crossed = CrossedAt(*e, farEnd);
    Delete(e);
    if (crossed) return;
    std::int32_t next = 0;
    TCadObj* c = Connected(farEnd, next);
    if (!c) return;
    piece = c;
    which = next;
    cur = farEnd;
  }
}

// The nearest entity within Tol4 of the point that the walk has not
// visited, as FindNearest finds it (in layer and member order, an entity
// closer than 1e-11 ending the search), the waiting pieces among them.
TCadObj* TWalk::Connected(TPointD p, std::int32_t& which) {
  if (!changes.AnyWaiting()) return FindConnected(layout, p, which, visited);
  constexpr double kStop = 1e-11, kSlack = 1e-9;
  const double radius = Tol4 + 1e-5;
  const double m = radius * (1 + kSlack) + kSlack * (std::fabs(p.x) + std::fabs(p.y));
  const TBox q{{p.x - m, p.y - m}, {p.x + m, p.y + m}};
  double best = FarValue;
  TCadObj* candidate = nullptr;
  std::vector<TLayerIndex::Hit> hits;
  for (int i = 0; i < layout.LayerCount(); ++i) {
    if (!layout.LayerAt(i)->IsVisible()) continue;
    hits.clear();
    layout.QueryLayer(i, q, hits);
    std::vector<TKeyed> keyed;
    for (const TLayerIndex::Hit& h : hits) keyed.push_back({h.order, 0, h.entity});
    changes.ForEachWaiting(i, [&](TCadObj& e, std::uint32_t order, std::size_t rank) {
      keyed.push_back({order, rank, &e});
    });
    SortKeyed(keyed);
    bool stop = false;
    for (const TKeyed& k : keyed) {
      if (k.entity->IsVisited()) continue;
      const double d = k.entity->DistanceTo(p);
      if (d < best && d < radius) best = d, candidate = k.entity;
      if (d < kStop) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  return FromNearest(candidate, p, which, visited);
}

// The press point brought onto the entity: the foot on its outline, or the
// nearer end when the foot lies beyond it.
TPointD OntoEntity(const TCadObj& e, TPointD p) {
  TPointD q = p;
  e.ProjectPoint(q);
  if (e.ClassTag() == TClassTag::Circle || e.IsOn(q, Tol5)) return q;
  return Distance(p, e.P1()) <= Distance(p, e.P2()) ? e.P1() : e.P2();
}

}  // namespace

TCadObj* FindConnected(TCadLayout& layout, TPointD p, std::int32_t& which, TVisitedList& visited) {
  return FromNearest(layout.FindNearest(nullptr, Tol4, p), p, which, visited);
}

namespace {

TCadObj* FromNearest(TCadObj* e, TPointD p, std::int32_t& which, TVisitedList& visited) {
  which = 0;
  if (!e || !IsShape(*e)) return nullptr;
  Visit(*e, visited);
  double d1 = Distance(p, e->P1()), d2 = Distance(p, e->P2());
  if (e->ClassTag() == TClassTag::Circle) d1 = d2 = 1e30;  // a circle has no ends
  if (d1 > Tol4) d1 = 1e30;
  if (d2 > Tol4) d2 = 1e30;
  if (d1 == 1e30 && d2 == 1e30) return nullptr;
  which = d1 < d2 ? 1 : -1;
  return e;
}

}  // namespace

struct TTrimBreak::State {
  explicit State(TCadLayout& l) : layout(l), changes(l) {}
  TCadLayout& layout;
  TTrimBreakResult result;
  TVisitedList visited;
  TChanges changes;
  bool applied = false;
};

TTrimBreak::TTrimBreak(TCadLayout& layout) : s_(std::make_unique<State>(layout)) {}

TTrimBreak::~TTrimBreak() { Apply(); }

void TTrimBreak::Apply() {
  if (s_->applied) return;
  s_->applied = true;
  s_->changes.Apply();
  for (TEntityRef<TCadObj>& v : s_->visited)
    if (v) v->ClearVisited();
}

TTrimBreakResult TTrimBreak::Walk(TCadObj& entity, TPointD press) {
  TCadLayout& layout = s_->layout;
  TTrimBreakResult& result = s_->result;
  if (!IsShape(entity) || s_->applied) return result;
  TVisitedList& visited = s_->visited;
  TChanges& changes = s_->changes;
  TWalk walk{layout, result, visited, changes};
  const TPointD p = OntoEntity(entity, press);
  TCadGroup* group = entity.OwningGroup();
  // The entity may be gone once a walk has run.
  const bool circle = entity.ClassTag() == TClassTag::Circle;
  if (!group || !std::isfinite(p.x) || !std::isfinite(p.y)) return result;
  // The two starts: a piece and the direction it leaves p in.
  TEntityRef<TCadObj> a, b;
  std::int32_t whichA = 1, whichB = -1;
  if (circle) {
    // Two half circles, both starting at p, one each way round.
    const TPointD c = entity.P1();
    const TPointD q{2 * c.x - p.x, 2 * c.y - p.y};
    auto ccw = std::make_unique<TCadArc>(entity.Layer(), nullptr, entity.Flags(), p, q, 1.0);
    auto cw = std::make_unique<TCadArc>(entity.Layer(), nullptr, entity.Flags(), p, q, -1.0);
    a = changes.Insert(std::move(ccw), entity, *group);
    b = changes.Insert(std::move(cw), *a.get(), *group);
    whichB = 1;
    walk.Delete(&entity);
  } else if (SamePoint(p, entity.P1(), Tol5) || SamePoint(p, entity.P2(), Tol5)) {
    // At an end nothing is broken: one walk takes the entity, the other
    // starts with what is connected there.
    a = &entity;
    whichA = SamePoint(p, entity.P1(), Tol5) ? 1 : -1;
  } else {
    std::unique_ptr<TCadObj> rest = entity.BreakAt(p);
    b = &entity;
    if (rest) {
      walk.Grow(rest->GetExtents());
      a = changes.Insert(std::move(rest), entity, *group);
    }
  }
  if (a) Visit(*a.get(), visited);
  if (b) Visit(*b.get(), visited);
  if (a) walk.Run(a.get(), whichA, p);
  if (b) {
    // (A start the other walk deleted would be gone: none is, as both
    // starts are visited before either walk runs.)
    if (!changes.Dead(b.get())) walk.Run(b.get(), whichB, p);
  } else if (!circle) {
    std::int32_t which = 0;
    if (TCadObj* c = walk.Connected(p, which)) walk.Run(c, which, p);
  }
  return result;
}

TTrimBreakResult TrimBreak(TCadLayout& layout, TCadObj& entity, TPointD press) {
  TTrimBreak run(layout);
  const TTrimBreakResult result = run.Walk(entity, press);
  run.Apply();
  return result;
}

}  // namespace qm
