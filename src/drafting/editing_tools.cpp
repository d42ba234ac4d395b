// The trim, trim-two, blend and chamfer prototypes: candidates and outcome
// records from two picked entities.
#include "drafting/editing_tools.h"

#include <cmath>
#include <utility>

#include "drafting/input_boxes.h"
#include "model/arc.h"
#include "model/tangent.h"

namespace qm {

TCadEditingTool::TCadEditingTool(const TCadEditingTool& other) : TCadNonShape(other) {}

TConstructResult TCadEditingTool::Construct(TClicks fixed, TClicks, TExList<TCadObj>& result, TPointD cursor, TClicks,
                                            const TConstructInput&) {
  // The outcome is reset on every call, so Outcome() never shows an earlier case. With fewer than
  // two clicks it stays empty, and the count of 0 means the collector keeps waiting.
  outcome_ = TEditingOutcome{};
  // Only two fixed clicks, each snapped to an entity, make a case.
  if (fixed.size() < 2) return TConstructResult::Count(0);
  const TCadObj* first = fixed[0].entity;
  const TCadObj* second = fixed[1].entity;
  if (!first || !second) return TConstructResult::Code(SameEntityCode());
  outcome_.first = first;
  outcome_.second = second;
  // The pair is stored before the same-entity test, so First() and Second() still answer the picks
  // when that refusal is returned.
  if (first == second) return TConstructResult::Code(SameEntityCode());
  TExList<TCadObj> found;
  TEditingOutcome outcome;
  outcome.first = first;
  outcome.second = second;
  // Work writes into a local list and a local outcome, and outcome_ is replaced only when Work
  // succeeds. A refusal therefore leaves outcome_ holding just the picked pair, with no pieces and
  // no flags set.
  const TConstructResult r = Work(*first, *second, cursor, found, outcome);
  if (r.code < 0) return r;
  outcome_ = std::move(outcome);
  // The count is taken before the move. The candidates are appended after anything result already
  // holds. For a finished trim two, found is empty and n is 0.
  const int n = found.Count();
  while (!found.Empty()) result.Add(found.Extract(0));
  return TConstructResult::Count(n);
}

// ---------------------------------------------------------------------------
// Trim and trim two
// ---------------------------------------------------------------------------

bool TCadTrim::Intersect(const TCadObj&, TMOptions& markers, TPointD& point) const {
  // The argument is ignored and the picked pair is intersected instead. Before both picks exist
  // there is nothing to show, so the markers are cleared.
  const TCadObj* a = First();
  const TCadObj* b = Second();
  if (!a || !b) {
    markers.Clear();
    return false;
  }
  return a->Intersect(*b, markers, point);
}

namespace {

// A piece of no length (a cut at the entity's own end) is no candidate.
void DropEmptyPieces(TExList<TCadObj>& pieces) {
  // Only Line pieces whose ends lie within Tol6 are dropped. Pieces of any other class are kept
  // whatever their length.
  pieces.DeleteIf([](const TCadObj& p) {
    return p.ClassTag() == TClassTag::Line && SamePoint(p.P1(), p.P2(), Tol6);
  });
}

bool Meet(const TCadObj& a, const TCadObj& b) {
  TMOptions markers;
  TPointD p;
  // Only whether the two entities meet matters; the markers and the point are thrown away.
  return a.Intersect(b, markers, p);
}

}  // namespace

TConstructResult TCadTrim::Work(const TCadObj& first, const TCadObj& second, TPointD cursor,
                                TExList<TCadObj>& result, TEditingOutcome& outcome) const {
  if (!Meet(first, second)) return TConstructResult::Code(construct::CannotTrim);
  // The comma operator runs DropEmptyPieces only after TrimPieces gave a positive count, and then
  // tests for emptiness. A cut that leaves only zero-length lines is refused, and result is
  // cleared so no partial piece is left behind.
  if (first.TrimPieces(second, cursor, result) <= 0 || (DropEmptyPieces(result), result.Empty())) {
    result.Clear();
    return TConstructResult::Code(construct::CannotTrim);
  }
  // Only the first entity leaves its layer; the second entity, the cutter, stays as it is.
  outcome.takeOutFirst = true;
  return TConstructResult::Count(result.Count());
}

TConstructResult TCadTrim2::Work(const TCadObj& first, const TCadObj& second, TPointD cursor,
                                 TExList<TCadObj>& result, TEditingOutcome& outcome) const {
  if (!Meet(first, second)) return TConstructResult::Code(construct::CannotTrim);
  TExList<TCadObj> a, b;
  // Both entities must yield pieces. a and b are local, so a refusal here leaves result untouched.
  if (first.TrimPieces(second, cursor, a) <= 0 || second.TrimPieces(first, cursor, b) <= 0)
    return TConstructResult::Code(construct::CannotTrim);
  DropEmptyPieces(a);
  DropEmptyPieces(b);
  if (a.Empty() || b.Empty()) return TConstructResult::Code(construct::CannotTrim);
  // A single piece changes its entity in place; only that entity's own
  // piece leaves the list, never the other's.
  if (a.Count() == 1) {
    outcome.firstInPlace = a.Extract(0);
  } else {
    outcome.takeOutFirst = true;
    // First's pieces lead the result, and the controller splits the choice by this count. For
    // example, 3 pieces of first and 2 of second give 5 candidates, and indices 0–2 are first's. A
    // single piece of first leaves the count at 0.
    outcome.firstCount = static_cast<std::int16_t>(a.Count());
    while (!a.Empty()) result.Add(a.Extract(0));
  }
  if (b.Count() == 1) {
    outcome.secondInPlace = b.Extract(0);
  } else {
    outcome.takeOutSecond = true;
    while (!b.Empty()) result.Add(b.Extract(0));
  }
  // When both entities change in place the result is empty and the count is 0. Done tells the
  // controller there is nothing to choose.
  if (outcome.firstInPlace && outcome.secondInPlace) {
    outcome.done = true;
    outcome.rememberPair = true;
  }
  return TConstructResult::Count(result.Count());
}

std::unique_ptr<TCadObj> TCadTrim::Clone() const { return std::unique_ptr<TCadObj>(new TCadTrim(*this)); }

std::unique_ptr<TCadObj> TCadTrim2::Clone() const { return std::unique_ptr<TCadObj>(new TCadTrim2(*this)); }

// ---------------------------------------------------------------------------
// Blend
// ---------------------------------------------------------------------------

TConstructResult TCadBlend::Work(const TCadObj& first, const TCadObj& second, TPointD, TExList<TCadObj>& result,
                                 TEditingOutcome& outcome) const {
  // The radius is read from the blend box when boxes are given, and from the Radius field
  // otherwise. Its sign is dropped.
  const double radius = std::fabs(boxes_ ? boxes_->BlenDlg.Radius() : Radius);
  const TCarrier a = TCarrier::Of(first), b = TCarrier::Of(second);
  // !(radius > 0) also rejects NaN, and isfinite rejects infinity.
  if (a.kind == TCarrier::Kind::None || b.kind == TCarrier::Kind::None || !(radius > 0) || !std::isfinite(radius))
    return TConstructResult::Code(construct::CannotBlend);
  // Each arc gets the tool's flags without the kind bits.
  const std::uint16_t flags = Flags() & ~ofKindMask;
  for (const TPointD c : TangentCirclesOfRadius(a, b, radius)) {
    // The touching points come from the carriers themselves, so each lies
    // on its entity's carrier within rounding, never missed.
    TPointD t1 = TouchPoint(a, c, radius), t2 = TouchPoint(b, c, radius);
    if (!std::isfinite(t1.x) || !std::isfinite(t1.y) || !std::isfinite(t2.x) || !std::isfinite(t2.y)) continue;
    if (SamePoint(t1, t2, Tol6)) continue;
    // The angle from t1 to t2 is brought into [0, 2π). For example, t1 at 350° and t2 at 10° gives
    // −340°, which becomes 20° and is kept. A sweep of 200° swaps the ends and becomes 160°.
    double sweep = std::atan2(t2.y - c.y, t2.x - c.x) - std::atan2(t1.y - c.y, t1.x - c.x);
    while (sweep < 0) sweep += TwoPi;
    while (sweep >= TwoPi) sweep -= TwoPi;
    // The blend is the short arc between the touching points.
    if (sweep > Pi) {
      std::swap(t1, t2);
      sweep = TwoPi - sweep;
    }
    // The arc's last argument is tan(sweep/4); a 90° sweep gives about 0.414.
    result.Add(std::make_unique<TCadArc>(Layer(), nullptr, flags, t1, t2, std::tan(sweep / 4)));
  }
  if (result.Empty()) return TConstructResult::Code(construct::CannotBlend);
  // The pair is remembered so that committing the chosen arc can extend both entities to it when
  // the box asks for trimming.
  outcome.rememberPair = true;
  return TConstructResult::Count(result.Count());
}

std::unique_ptr<TCadObj> TCadBlend::Clone() const { return std::unique_ptr<TCadObj>(new TCadBlend(*this)); }

// ---------------------------------------------------------------------------
// Chamfer
// ---------------------------------------------------------------------------

TConstructResult TCadChamfer::Work(const TCadObj& first, const TCadObj& second, TPointD, TExList<TCadObj>& result,
                                   TEditingOutcome& outcome) const {
  const double distance = boxes_ ? boxes_->ChamfDlg.Distance() : Distance;
  // A circle offers no chamfer lines; two entities that give none (two
  // parallel lines) are refused too, so the tool never waits for a third
  // click.
  if (first.ClassTag() == TClassTag::Circle || !std::isfinite(distance) ||
      first.ChamferLines(second, distance, result) <= 0 || result.Empty()) {
    result.Clear();
    return TConstructResult::Code(construct::CannotChamfer);
  }
  // The lines are moved onto the tool's layer.
  for (TCadObj* c : result) c->SetLayer(Layer());
  outcome.rememberPair = true;
  return TConstructResult::Count(result.Count());
}

std::unique_ptr<TCadObj> TCadChamfer::Clone() const { return std::unique_ptr<TCadObj>(new TCadChamfer(*this)); }

// Without boxes, the blend and chamfer tools get 1.0 and keep it. With boxes, the tools are also
// handed the boxes, so each Construct rereads the value.
std::unique_ptr<TCadObj> MakeEditingTool(int code, std::int16_t layer, const InputBoxes* boxes) {
  switch (code) {
    case 151: return std::make_unique<TCadTrim>(layer, ofVisible);
    case 152: return std::make_unique<TCadTrim2>(layer, ofVisible);
    case 153: return std::make_unique<TCadBlend>(layer, ofVisible, boxes ? boxes->BlenDlg.Radius() : 1.0, boxes);
    case 154:
      return std::make_unique<TCadChamfer>(layer, ofVisible, boxes ? boxes->ChamfDlg.Distance() : 1.0, boxes);
    default: return nullptr;
  }
}

}  // namespace qm
