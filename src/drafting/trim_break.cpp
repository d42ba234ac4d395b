// Trim between: the two walks from the picked point along the connected
// run, each ending at its first crossing entity.
#include "drafting/trim_break.h"

#include <cmath>
#include <memory>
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

// The walk's state: the drawing, what it changed, what it marked.
struct TWalk {
  TCadLayout& layout;
  TTrimBreakResult& result;
  TVisitedList& visited;

  void Grow(const TBox& b) {
    result.region = MergeBoxes(result.region, b);
    result.changed = true;
  }
  void Delete(TCadObj* e) {
    Grow(e->GetExtents());
    std::unique_ptr<TCadObj> gone = layout.RemoveEntity(e);
  }
  // The shapes of the visible layers whose boxes meet the box.
  std::vector<TCadObj*> Near(const TBox& box) {
    std::vector<TCadObj*> out;
    std::vector<TLayerIndex::Hit> hits;
    for (int i = 0; i < layout.LayerCount(); ++i) {
      if (!layout.LayerAt(i)->IsVisible()) continue;
      hits.clear();
      layout.QueryLayer(i, box, hits);
      for (const TLayerIndex::Hit& h : hits)
        if (h.entity && IsShape(*h.entity)) out.push_back(h.entity);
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
      TCadGroup* group = e->OwningGroup();
      const TCadObj* after = e;
      while (!pieces.Empty()) {
        std::unique_ptr<TCadObj> p = pieces.Extract(0);
        if (p->IsOn(cur, Tol5) || !group) continue;
        Grow(p->GetExtents());
        after = group->InsertMember(std::move(p), after);
        if (!after) after = e;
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
    TCadObj* c = FindConnected(layout, farEnd, next, visited);
    if (!c) return;
    piece = c;
    which = next;
    cur = farEnd;
  }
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
  which = 0;
  TCadObj* e = layout.FindNearest(nullptr, Tol4, p);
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

TTrimBreakResult TrimBreak(TCadLayout& layout, TCadObj& entity, TPointD press) {
  TTrimBreakResult result;
  if (!IsShape(entity)) return result;
  TVisitedList visited;
  TWalk walk{layout, result, visited};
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
    a = group->InsertMember(std::move(ccw), &entity);
    b = group->InsertMember(std::move(cw), a.get());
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
      a = group->InsertMember(std::move(rest), &entity);
    }
  }
  if (a) Visit(*a.get(), visited);
  if (b) Visit(*b.get(), visited);
  if (a) walk.Run(a.get(), whichA, p);
  if (b) {
    walk.Run(b.get(), whichB, p);
  } else if (!circle) {
    std::int32_t which = 0;
    if (TCadObj* c = FindConnected(layout, p, which, visited)) walk.Run(c, which, p);
  }
  for (TEntityRef<TCadObj>& v : visited)
    if (v) v->ClearVisited();
  return result;
}

}  // namespace qm
