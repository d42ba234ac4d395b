/*
 * Implements the straight-line entity between its ends P1 and P2: drawing, extents and snapping,
 * intersection, splitting, trimming and chamfering, affine moves, measuring along the line,
 * overlap detection, export, and the line tool's Construct. Most editing helpers start from
 * Intersect, which fills a marker list with the crossings against another line or an arc, and they
 * build their results with Piece, a copy of this line that keeps its layer and flags and takes new
 * ends. Construct turns the clicks into a case code and packs them with the tool's boxes into a
 * TLineJob. It then hands them to one function per code, and each function feeds its candidates
 * through a LineSink, which drops lines without length and turns what is left into the result.
 */
#include "model/line.h"

#include "common/common_objects.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "model/canvas.h"
#include "model/construct_util.h"
#include "model/edit_host.h"
#include "model/shape_util.h"
#include "model/tangent.h"

namespace qm {

using namespace shape;

// Both coordinate differences must vanish within IsZero's tolerance; the methods that need a
// direction (DrawDirection, NormalFrom, Overlap, ProjectPoint) test this first.
bool TCadLine::IsDegenerate() const {
  return IsZero(P2().x - P1().x) && IsZero(P2().y - P1().y);
}

// Copies the whole line, so layer and flags carry over, then replaces only the ends; split, trim,
// chamfer and BreakAt make their pieces this way.
std::unique_ptr<TCadLine> TCadLine::Piece(TPointD a, TPointD b) const {
  auto l = std::unique_ptr<TCadLine>(new TCadLine(*this));
  l->StorePoints(a, b);
  return l;
}

// ---- drawing -------------------------------------------------------------------

void TCadLine::DrawDirection(TCanvas& canvas, std::int16_t mode) {
  // A line without length has no angle to point the arrowhead along, so nothing is drawn for it,
  // as when the direction flag is off.
  if (!HasFlag(ofShowDir) || IsDegenerate()) return;
  DrawArrowhead(canvas, mode, IsMarked(), P2(), Angle(P2(), P1()));
}

void TCadLine::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) {
  PreparePen(canvas, mode);
  canvas.DrawLine(mode < 0, IsMarked(), P1(), P2());
  // Only fill mode 1 adds the segment as an edge of the fill region; other fill values draw the
  // stroke alone.
  if (fill == 1) canvas.AddFillEdge(P1(), P2());
}

std::int32_t TCadLine::DrawAnimated(TCanvas& canvas, std::int32_t phase) {
  canvas.DrawAnimatedLine(true, phase, P1(), P2());
  return 1;
}

// ---- geometry ------------------------------------------------------------------

double TCadLine::WindingAngle(double x, double y) const {
  // The signed angle swept from P1 to P2 as seen from (x, y), taken as AngleDiff of the two
  // bearings from that point.
  const TPointD p{x, y};
  return AngleDiff(Angle(p, P1()), Angle(p, P2()));
}

TBox TCadLine::GetExtents() const {
  // The box spans the coordinate-wise minimum and maximum of the ends, e.g. (3,1)-(1,4) gives the
  // box (1,1)-(3,4).
  return {{std::min(P1().x, P2().x), std::min(P1().y, P2().y)}, {std::max(P1().x, P2().x), std::max(P1().y, P2().y)}};
}

// The strict < sends a point equally far from both ends to P2.
void TCadLine::SnapEnd(TPointD& p) const { p = Distance(p, P1()) < Distance(p, P2()) ? P1() : P2(); }
void TCadLine::SnapMid(TPointD& p) const { p = MidPoint(P1(), P2()); }
TPointD TCadLine::SnapCenter() const { return MidPoint(P1(), P2()); }

// Markers are cleared first, so a false answer always leaves them empty. Against a line, only a
// non-parallel pair gives a point; against an arc, the radius is taken by magnitude because its
// sign carries the arc's direction (see ExtendTo). Any other kind of entity yields no markers and
// false.
bool TCadLine::Intersect(const TCadObj& other, TMOptions& markers, TPointD& first) const {
  markers.Clear();
  TSegment os;
  TArcRec oa;
  if (other.GetLineData(os)) {
    const SegmentIntersection r = IntersectSegments(Segment(), os);
    if (r.status != GeomStatus::SegmentsParallel) AddMarker(markers, r.point);
  } else if (other.GetArcData(oa)) {
    const IntersectResult r = LineCircle(LineCircleMode::Line, oa.Center, std::fabs(oa.Radius), Segment());
    if (r.count >= 1) AddMarker(markers, r.p1);
    if (r.count >= 2) AddMarker(markers, r.p2);
  }
  if (markers.Empty()) return false;
  first = markers.First()->point;
  return true;
}

double TCadLine::DistanceTo(TPointD p) const {
  // A zero-length segment answers the distance to its point.
  return PointLineDistance(LineDistanceMode::Segment, p, Segment()).distance;
}

std::unique_ptr<TCadObj> TCadLine::Clone() const { return std::unique_ptr<TCadLine>(new TCadLine(*this)); }

// A line has only one normal from a point: s1 runs from p to its foot on the carrier line
// (SignedLine mode, so the foot may lie beyond the ends), and s2 stays empty.
std::int32_t TCadLine::NormalFrom(TPointD p, TSegment& s1, TSegment& s2) const {
  s1 = s2 = TSegment{};
  if (IsDegenerate()) return 0;  // no direction, no foot
  s1 = {p, PointLineDistance(LineDistanceMode::SignedLine, p, Segment()).point};
  return 1;
}

// Clears the record so a caller never reads stale arc data from a line.
bool TCadLine::GetArcData(TArcRec& arc) const {
  arc = TArcRec{};
  return false;
}

bool TCadLine::GetLineData(TSegment& seg) const {
  seg = Segment();
  return true;
}

void TCadLine::Edit(TEditHost& host, TEditGroup& container) { host.EditLine(*this, container); }

// ---- splitting, trimming, chamfering ----------------------------------------

std::int16_t TCadLine::SplitBy(const TCadObj& other, TExList<TCadObj>& result) const {
  // Cuts are every crossing lying on this segment within Tol4 plus both ends, which always
  // qualify, so the list has at least two entries. They are sorted by distance from P1, and
  // consecutive distinct cuts become pieces. E.g. (0,0)-(10,0) crossed at x=4 gives cuts 0, 4, 10,
  // hence pieces (0,0)-(4,0) and (4,0)-(10,0), answering 2; a crossing off the segment leaves one
  // piece equal to the whole line.
  if (&other == this) return 0;
  TMOptions markers;
  TPointD first;
  if (!Intersect(other, markers, first)) return 0;
  struct Cut {
    TPointD p;
    double d;
  };
  std::vector<Cut> cuts;
  auto consider = [&](TPointD p) {
    if (IsOn(p, Tol4)) cuts.push_back({p, Distance(P1(), p)});
  };
  for (const TOptionMarker* m : markers) consider(m->point);  // full precision
  consider(P1());
  consider(P2());
  std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.d < b.d; });
  std::int16_t n = 0;
  TPointD prev = cuts.front().p;
  for (std::size_t i = 1; i < cuts.size(); ++i) {
    if (SamePoint(prev, cuts[i].p, Tol4)) continue;
    result.Add(Piece(prev, cuts[i].p));
    prev = cuts[i].p;
    ++n;
  }
  return n;
}

std::int16_t TCadLine::TrimPieces(const TCadObj& other, TPointD, TExList<TCadObj>& result) const {
  if (&other == this) return construct::CannotTrim;
  TMOptions markers;
  TPointD first;
  if (!Intersect(other, markers, first)) return construct::CannotTrim;
  TSegment os;
  if (other.GetLineData(os) || markers.Count() == 1) {
    const TPointD I = markers.First()->point;
    if (DistanceTo(I) < Tol3) {
      result.Add(Piece(I, P2()));
      result.Add(Piece(I, P1()));
      return 2;
    }
    result.Add(Piece(I, Distance(I, P1()) >= Distance(I, P2()) ? P1() : P2()));
    return 1;
  }
  const TPointD I1 = markers.At(0)->point, I2 = markers.At(1)->point;
  result.Add(Piece(P1(), I1));
  result.Add(Piece(P1(), I2));
  result.Add(Piece(I1, I2));
  result.Add(Piece(P2(), I1));
  result.Add(Piece(P2(), I2));
  return 5;
}

// For each crossing I, adds four lines closing a quadrilateral. Two corners lie d either way along
// this line and two lie d either way along the other entity. With perpendicular lines meeting at
// the origin and d=1 the corners are (1,0), (0,1), (-1,0), (0,-1). Parallel lines give 0; an
// entity that is neither line nor arc gives CannotChamfer.
std::int16_t TCadLine::ChamferLines(const TCadObj& other, double d, TExList<TCadObj>& result) const {
  TSegment os;
  TArcRec oa;
  const double theta = Direction();
  const TPointD u{std::cos(theta), std::sin(theta)};
  auto rhombus = [&](TPointD sp, TPointD sm, TPointD op, TPointD om) {
    result.Add(Piece(sp, op));
    result.Add(Piece(op, sm));
    result.Add(Piece(sm, om));
    result.Add(Piece(om, sp));
  };
  if (other.GetLineData(os)) {
    const SegmentIntersection r = IntersectSegments(Segment(), os);
    if (r.status == GeomStatus::SegmentsParallel) return 0;
    const TPointD I = r.point;
    const double phi = Angle(os.P1, os.P2);
    const TPointD v{std::cos(phi), std::sin(phi)};
    rhombus({I.x + d * u.x, I.y + d * u.y}, {I.x - d * u.x, I.y - d * u.y}, {I.x + d * v.x, I.y + d * v.y},
            {I.x - d * v.x, I.y - d * v.y});
    return 4;
  }
  if (!other.GetArcData(oa)) return construct::CannotChamfer;
  TMOptions markers;
  TPointD first;
  if (!Intersect(other, markers, first)) return construct::CannotChamfer;
  const double r = std::fabs(oa.Radius);
  std::int16_t n = 0;
  for (const TOptionMarker* m : markers) {
    const TPointD I = m->point;
    // On the arc, d becomes an angle so both corners lie arc length d from I, e.g. r=5 and d=1
    // give 0.2 rad.
    const double a = Angle(oa.Center, I), da = d / r;
    rhombus({I.x + d * u.x, I.y + d * u.y}, {I.x - d * u.x, I.y - d * u.y}, Polar(oa.Center, r, a + da),
            Polar(oa.Center, r, a - da));
    n += 4;
  }
  return n;
}

// Ends are compared in order, so the same line drawn reversed is not the same; flags are ignored
// but the layer must match.
bool TCadLine::SameAs(const TCadObj& other) const {
  const auto* o = TagCast<TCadLine>(&other);
  return o && IsEqual(o->P1().x, P1().x) && IsEqual(o->P1().y, P1().y) && IsEqual(o->P2().x, P2().x) &&
         IsEqual(o->P2().y, P2().y) && o->Layer() == Layer();
}

// A source that is not a line leaves this line untouched.
void TCadLine::Assign(const TCadObj& source) {
  const auto* o = TagCast<TCadLine>(&source);
  if (!o) return;
  SetFlags(o->Flags());
  SetLayer(o->Layer());
  SetPoints(o->P1(), o->P2());
}

// Works only when the line meets the arc exactly once, and moves one end to that point. The arc's
// travel tangent is its radial angle turned a quarter turn, counter-clockwise for a non-negative
// radius. At the arc's start, a line already heading along that tangent runs into the arc, so its
// P2 moves there. At the arc's end, a line heading along the tangent continues out of it, so its
// P1 moves there. Otherwise the opposite end moves.
void TCadLine::ExtendTo(const TCadObj& blendArc) {
  TMOptions markers;
  TPointD I;
  if (!Intersect(blendArc, markers, I) || markers.Count() != 1) return;
  TArcRec rec;
  if (!blendArc.GetArcData(rec)) return;
  // The tangent of the blend arc in its own direction of travel.
  const double turn = rec.Radius >= 0 ? HalfPi : -HalfPi;
  const TPointD s = blendArc.P1();
  if (IsEqual(I.x, s.x) && IsEqual(I.y, s.y)) {
    const double d = AngleDiff(Direction(), rec.StartAngle + turn);
    if (std::fabs(d) < Tol3)
      SetP2(I);  // the line runs into the arc's start
    else
      SetP1(I);
  } else {
    const double d = AngleDiff(Direction(), rec.EndAngle + turn);
    if (std::fabs(d) < Tol3)
      SetP1(I);  // the line continues the arc's end
    else
      SetP2(I);
  }
}

void TCadLine::TrimAt(const TCadObj& chamferLine, const TCadObj& other) {
  TMOptions markers;
  TPointD I;
  if (!Intersect(other, markers, I)) return;
  TSegment cs;
  if (!chamferLine.GetLineData(cs)) return;
  if (markers.Count() >= 2 && Distance(markers.At(1)->point, cs.P1) < Distance(markers.At(0)->point, cs.P1))
    I = markers.At(1)->point;
  const SegmentIntersection r = IntersectSegments(Segment(), cs);
  if (r.status == GeomStatus::SegmentsParallel) return;
  const TPointD J = r.point;
  if (DistanceTo(J) >= Tol3) {
    if (Distance(J, P1()) <= Distance(J, P2()))
      SetP1(J);
    else
      SetP2(J);
    return;
  }
  if (std::fabs(AngleDiff(Angle(I, J), Direction())) < Tol3)
    SetP1(J);
  else
    SetP2(J);
}

bool TCadLine::InFrame(const TCanvas& frame, bool entirely) const {
  return frame.SegmentInBand(entirely, P1(), P2());
}

// ---- transformations ----------------------------------------------------------

void TCadLine::Transform(double dx, double dy, double f) { SetPoints(Affine(P1(), dx, dy, f), Affine(P2(), dx, dy, f)); }

// The qualified call reads this class's own extents, whatever a derived class would answer.
TBox TCadLine::TransformMeasured(double dx, double dy, double f) {
  StorePoints(Affine(P1(), dx, dy, f), Affine(P2(), dx, dy, f));
  return TCadLine::GetExtents();
}

// Each axis is scaled on its own and then offset: (1,2) with sx=2, sy=3, dx=1, dy=0 becomes (3,6).
// The group arguments are not used.
std::int32_t TCadLine::ScaleXY(TCadGroup*, TMarkGroup*, double dx, double dy, double sx, double sy) {
  SetPoints({P1().x * sx + dx, P1().y * sy + dy}, {P2().x * sx + dx, P2().y * sy + dy});
  return 0;
}

void TCadLine::Move(double dx, double dy) { SetPoints({P1().x + dx, P1().y + dy}, {P2().x + dx, P2().y + dy}); }

void TCadLine::Rotate(double cx, double cy, double angle) {
  SetPoints(RotateAbout(P1(), cx, cy, angle), RotateAbout(P2(), cx, cy, angle));
}

void TCadLine::Scale(double cx, double cy, double f) { SetPoints(ScaleAbout(P1(), cx, cy, f), ScaleAbout(P2(), cx, cy, f)); }

void TCadLine::Mirror(double x1, double y1, double x2, double y2) {
  SetPoints(MirrorPoint(P1(), x1, y1, x2, y2), MirrorPoint(P2(), x1, y1, x2, y2));
}

// ---- measuring -------------------------------------------------------------------

bool TCadLine::IsOn(TPointD p, double t) const { return IsOnSegment(Segment(), p, t); }

// A negative `which` measures from P2, any other from P1; on a straight line the straight distance
// is the distance along it.
double TCadLine::DistanceAlong(std::int32_t which, TPointD p) const {
  return Distance(which < 0 ? P2() : P1(), p);
}

// A non-negative `which` walks from P1 toward P2, a negative one from P2 toward P1. The negated
// test also catches a NaN length. With clamp the result stays within [0, len]; without it the
// point may lie beyond either end. E.g. length 10 and d=4 give the point 40% of the way and answer
// 4, while a clamped d=12 gives the far end and answers 10.
double TCadLine::PointAtDistance(bool clamp, std::int32_t which, double d, TPointD& p) const {
  const TPointD from = which >= 0 ? P1() : P2(), to = which >= 0 ? P2() : P1();
  const double len = Length();
  if (!(len > 0)) {
    p = from;  // no direction to measure along
    return 0;
  }
  if (clamp && d < 0) {
    p = from;
    return 0;
  }
  if (clamp && d > len) {
    p = to;
    return len;
  }
  p = Lerp(from, to, d / len);
  return d;
}

// This line keeps P1..p and the returned piece holds p..P2; a point within Tol5 of either end
// breaks nothing and answers none.
std::unique_ptr<TCadObj> TCadLine::BreakAt(TPointD p) {
  if (SamePoint(p, P1(), Tol5) || SamePoint(p, P2(), Tol5)) return nullptr;
  std::unique_ptr<TCadLine> rest = Piece(p, P2());
  SetP2(p);
  return rest;
}

// Only two lines with length whose directions agree or are opposite can overlap. If both of the
// other's ends lie on this line, the common part is the other line. If one does, the common part
// runs from that end to this line's end lying on the other. If this line lies wholly on the other,
// it is the common part. E.g. this (0,0)-(10,0) and the other (5,0)-(15,0) give (5,0)-(10,0). The
// result is a new free line on this layer, flagged ofChainFwd.
std::unique_ptr<TCadObj> TCadLine::Overlap(const TCadObj& other) const {
  const auto* o = TagCast<TCadLine>(&other);
  if (!o || o->IsDegenerate() || IsDegenerate()) return nullptr;
  const double diff = std::fabs(AngleDiff(Direction(), o->Direction()));
  if (!IsEqual(diff, 0) && !IsEqual(diff, Pi)) return nullptr;
  const TSegment mine = Segment(), theirs = o->Segment();
  const bool o1 = IsOnSegment(mine, o->P1(), Tol5), o2 = IsOnSegment(mine, o->P2(), Tol5);
  const bool t1 = IsOnSegment(theirs, P1(), Tol5), t2 = IsOnSegment(theirs, P2(), Tol5);
  TSegment common;
  // The end of this line that lies on `other` and is not `from` (when this
  // line starts where `other` does, the common part runs to its other end).
  auto innerEnd = [&](TPointD from, TPointD& out) {
    for (auto [on, p] : {std::pair{t1, P1()}, std::pair{t2, P2()}})
      if (on && !SamePoint(p, from, Tol5)) {
        out = p;
        return true;
      }
    return false;
  };
  if (o1 && o2) {
    common = theirs;
  } else if (o1 || o2) {
    common.P1 = o1 ? o->P1() : o->P2();
    if (!innerEnd(common.P1, common.P2)) return nullptr;
  } else if (t1 && t2) {
    common = mine;
  } else {
    return nullptr;
  }
  // Lines that only touch end to end share a point, not a part.
  if (SamePoint(common.P1, common.P2, Tol5)) return nullptr;
  return std::make_unique<TCadLine>(Layer(), nullptr, ofChainFwd, common.P1, common.P2);
}

// Moves p to its foot on the infinite carrier line, which may lie beyond the ends; a degenerate
// line answers P1.
void TCadLine::ProjectPoint(TPointD& p) const {
  if (IsDegenerate()) {
    p = P1();
    return;
  }
  p = PointLineDistance(LineDistanceMode::SignedLine, p, Segment()).point;
}

std::int32_t TCadLine::ExportCommon(TCommonChain& target) const {
  const bool back = HasFlag(ofChainBack);
  // With ofChainBack the ends go out swapped, so the exported piece follows the chain's direction
  // of travel.
  target.AppendEntity(std::make_unique<TCommonLine>(ToF(back ? P2() : P1()), 0, ToF(back ? P1() : P2())));
  return 1;
}

bool TCadLine::ClassAccepts(const TCadObj& other) const { return TagCast<TCadLine>(&other) != nullptr; }

// ---------------------------------------------------------------------------
// Construct
// ---------------------------------------------------------------------------

namespace {

// Lines appended to the result, with the prototype's Layer and Flags and no
// Owner (a candidate is free until the layout inserts it). A line without
// length is not produced.
class LineSink {
 public:
  // Keeps references only, so the prototype and the result list must outlive the sink.
  LineSink(const TCadObj& proto, TExList<TCadObj>& result) : proto_(proto), result_(result) {}
  void Add(TPointD a, TPointD b) {
    // Candidates no longer than Eps are dropped and not counted, which is what makes Done refuse
    // geometry that produces only points.
    if (Distance(a, b) <= Eps) return;
    result_.Add(std::make_unique<TCadLine>(proto_.Layer(), nullptr, proto_.Flags(), a, b));
    ++added_;
  }
  void Add(const TSegment& s) { Add(s.P1, s.P2); }
  int Added() const { return added_; }
  // n alternatives; otherwise a silent refusal. Geometry that leaves only
  // lines without length (a point on the circle it should be tangent to, on
  // the line it should be normal to) is a case without a solution, like a
  // point inside the circle: the tool starts over without a message.
  TConstructResult Done() const {
    if (added_ > 0) return TConstructResult::Count(added_);
    return TConstructResult::Refuse();
  }

 private:
  const TCadObj& proto_;
  TExList<TCadObj>& result_;
  int added_ = 0;
};

TPointD Ahead(TPointD from, TPointD toward, double length) {
  const TPointD u = UnitDir(from, toward);
  return {from.x + length * u.x, from.y + length * u.y};
}

// What every click code of the line tool reads: the kind after the boxes'
// forcing, the boxes' length and angle, the first fixed point and the
// clicks (tangent and normal clicks all name an entity).
struct TLineJob {
  int kind;
  bool forcedLen, forcedAng;
  // The boxes' length, read only where forcedLen holds or by codes 1 and 10, which exist only when
  // both boxes force.
  double L;
  TPointD dirA;  // the unit direction at the boxes' angle
  TPointD P;     // the first fixed point; the origin without one
  TClicks fixed, tangent, normal;
  bool Horizontal() const { return kind == TCadLine::KindHorizontal; }
  bool Vertical() const { return kind == TCadLine::KindVertical; }
};

TConstructResult ObjectProblem() { return TConstructResult::Code(construct::ObjectProblem); }

// The two points where tangents at the direction touch the circle.
std::array<TPointD, 2> TouchingPoints(const TCarrier& C, TPointD dir) {
  // n is the direction turned a quarter turn, so the circle's tangents at c±r·n run along dir:
  // c=(0,0), r=2, dir=(1,0) gives (0,2) and (0,-2).
  const TPointD c = C.center, n{-dir.y, dir.x};
  const double r = C.radius;
  return {TPointD{c.x + r * n.x, c.y + r * n.y}, TPointD{c.x - r * n.x, c.y - r * n.y}};
}

// Code 1: from the point, at the boxes' length and angle.
TConstructResult FromPointAtLengthAndAngle(const TLineJob& j, LineSink& out) {
  // Reached only with both boxes forced, as Construct adds code 1 only then.
  const TPointD P = j.P;
  out.Add(P, {P.x + j.L * j.dirA.x, P.y + j.L * j.dirA.y});
  return out.Done();
}

// Code 2: through two points, as the kind and the boxes shape it.
TConstructResult ThroughTwoPoints(const TLineJob& j, LineSink& out) {
  // Horizontal keeps P's y and takes Q's x, vertical the reverse. A forced angle keeps |PQ| as the
  // length, and a forced length heads toward Q: P(0,0), Q(3,4) and L=10 give (6,8).
  const TPointD P = j.P, Q = j.fixed[1].point;
  // The same point clicked twice defines no line, whatever the Kind.
  if (Distance(P, Q) <= Eps) return ObjectProblem();
  if (j.Horizontal()) {
    out.Add(P, {Q.x, P.y});
  } else if (j.Vertical()) {
    out.Add(P, {P.x, Q.y});
  } else if (j.forcedAng) {
    const double d = Distance(P, Q);
    out.Add(P, {P.x + d * j.dirA.x, P.y + d * j.dirA.y});
  } else if (j.forcedLen) {
    out.Add(P, Ahead(P, Q, j.L));
  } else {
    out.Add(P, Q);
  }
  return out.Done();
}

// Code 10: tangent to a circle at the boxes' angle, both ways from both
// touching points, at the boxes' length.
TConstructResult TangentAtAngle(const TLineJob& j, LineSink& out) {
  // Up to four candidates: from each touching point, forward and backward along the angle, each L
  // long.
  const TCarrier C = TCarrier::Of(*j.tangent[0].entity);
  if (C.IsLine()) return TConstructResult::Refuse(construct_msg::TangentToLine);
  if (!C.IsCircle()) return ObjectProblem();
  const double L = j.L;
  for (TPointD T : TouchingPoints(C, j.dirA)) {
    out.Add(T, {T.x + L * j.dirA.x, T.y + L * j.dirA.y});
    out.Add(T, {T.x - L * j.dirA.x, T.y - L * j.dirA.y});
  }
  return out.Done();
}

// Code 11: from a point, tangent to a circle.
TConstructResult TangentFromPoint(const TLineJob& j, LineSink& out) {
  // Horizontal gives the lines along the circle's top and bottom, from P's x to the centre's x;
  // vertical gives the same on its sides. A point inside the circle gets no tangents and so a
  // silent refusal from the sink.
  const TCarrier C = TCarrier::Of(*j.tangent[0].entity);
  if (C.IsLine()) return TConstructResult::Refuse(construct_msg::TangentToLine);
  if (!C.IsCircle()) return ObjectProblem();
  const TPointD P = j.P, c = C.center;
  const double r = C.radius;
  if (j.Horizontal()) {
    out.Add({P.x, c.y + r}, {c.x, c.y + r});
    out.Add({P.x, c.y - r}, {c.x, c.y - r});
  } else if (j.Vertical()) {
    out.Add({c.x + r, P.y}, {c.x + r, c.y});
    out.Add({c.x - r, P.y}, {c.x - r, c.y});
  } else if (j.forcedAng && !j.forcedLen) {
    // Of the four tangent segments at angle A, as long as |PT|, the one
    // whose far end lies nearest P.
    TSegment best{};
    double bestD = FarValue;
    // For each touching point the length is its distance from P, tried in both directions along
    // the angle.
    for (TPointD T : TouchingPoints(C, j.dirA)) {
      const double len = Distance(P, T);
      for (double s : {1.0, -1.0}) {
        const TPointD far{T.x + s * len * j.dirA.x, T.y + s * len * j.dirA.y};
        if (Distance(far, P) < bestD) {
          bestD = Distance(far, P);
          best = {T, far};
        }
      }
    }
    out.Add(best);
  } else {
    const TangentResult t = TangentsFromPoint(c, r, P);
    for (int i = 0; i < t.count; ++i) {
      if (j.forcedLen)
        out.Add(P, Ahead(P, t.seg[i].P2, j.L));
      else
        out.Add(t.seg[i]);
    }
  }
  return out.Done();
}

// Code 20: tangent to two circles.
TConstructResult TangentToTwo(const TLineJob& j, LineSink& out) {
  // A horizontal common tangent on one side exists only where both circles reach the same height
  // there: c1=(0,0), r1=1 and c2=(5,1), r2=2 both bottom out at y=-1, giving (0,-1)-(5,-1).
  // Vertical works the same with x.
  const TCarrier C1 = TCarrier::Of(*j.tangent[0].entity), C2 = TCarrier::Of(*j.tangent[1].entity);
  if (C1.IsLine() || C2.IsLine()) return TConstructResult::Refuse(construct_msg::TangentToLine);
  if (!C1.IsCircle() || !C2.IsCircle()) return ObjectProblem();
  const TPointD c1 = C1.center, c2 = C2.center;
  const double r1 = C1.radius, r2 = C2.radius;
  if (j.Horizontal() || j.Vertical()) {
    const bool h = j.Horizontal();
    for (double s : {1.0, -1.0}) {
      if (h && IsEqual(c1.y + s * r1, c2.y + s * r2)) out.Add({c1.x, c1.y + s * r1}, {c2.x, c1.y + s * r1});
      if (!h && IsEqual(c1.x + s * r1, c2.x + s * r2)) out.Add({c1.x + s * r1, c1.y}, {c1.x + s * r1, c2.y});
    }
    if (out.Added() == 0) return TConstructResult::Refuse(construct_msg::TangentToThese);
    return out.Done();
  }
  // An angle alone cannot generally be met by a line tangent to two given circles, so the tool
  // asks the user to drop it.
  if (j.forcedAng && !j.forcedLen) return TConstructResult::Refuse(construct_msg::KeepAngle);
  const TangentResult t = CommonTangents(c1, r1, c2, r2);
  for (int i = 0; i < t.count; ++i) {
    if (j.forcedLen)
      out.Add(t.seg[i].P1, Ahead(t.seg[i].P1, t.seg[i].P2, j.L));
    else
      out.Add(t.seg[i]);
  }
  return out.Done();
}

// Code 101: from a point, normal to an entity.
TConstructResult NormalFromPoint(const TLineJob& j, LineSink& out) {
  // Horizontal or vertical results need a line entity running the other way; against a circle they
  // pass through its centre, starting level with it at P's coordinate. The crossing nearer P is
  // added first.
  const TCadObj& E = *j.normal[0].entity;
  const TCarrier e = TCarrier::Of(E);
  if (e.kind == TCarrier::Kind::None) return ObjectProblem();
  const TPointD P = j.P;
  if (j.Horizontal() || j.Vertical()) {
    const bool h = j.Horizontal();
    if (e.IsLine()) {
      if (h && IsEqual(e.seg.P1.x, e.seg.P2.x))
        out.Add(P, {e.seg.P1.x, P.y});
      else if (!h && IsEqual(e.seg.P1.y, e.seg.P2.y))
        out.Add(P, {P.x, e.seg.P1.y});
      else
        return TConstructResult::Refuse(construct_msg::NormalToLine);
      return out.Done();
    }
    const TPointD c = e.center;
    const double r = e.radius;
    const TPointD start = h ? TPointD{P.x, c.y} : TPointD{c.x, P.y};
    TPointD a = h ? TPointD{c.x + r, c.y} : TPointD{c.x, c.y + r};
    TPointD b = h ? TPointD{c.x - r, c.y} : TPointD{c.x, c.y - r};
    if (Distance(b, P) < Distance(a, P)) std::swap(a, b);
    out.Add(start, a);
    out.Add(start, b);
    return out.Done();
  }
  if (j.forcedAng && !j.forcedLen) return TConstructResult::Refuse(construct_msg::KeepAngle);
  TSegment s1, s2;
  const int n = E.NormalFrom(P, s1, s2);  // none from a zero-length line
  const TSegment normals[2] = {s1, s2};
  for (int i = 0; i < n && i < 2; ++i) {
    if (j.forcedLen)
      out.Add(P, Ahead(P, normals[i].P2, j.L));
    else
      out.Add(normals[i]);
  }
  return out.Done();
}

// Code 110, horizontal or vertical: tangent to the circle C, normal to E.
TConstructResult StraightTangentAndNormal(const TLineJob& j, const TCarrier& C, const TCarrier& E, LineSink& out) {
  // Against a line E, that line must be perpendicular to the results; each candidate runs from C's
  // top or bottom (left or right) touching point to E's coordinate. Against a circle E, a
  // candidate exists only when the tangent's height matches E's centre, and it runs to both ends
  // of E's diameter.
  const TPointD c = C.center;
  const double r = C.radius;
  const bool h = j.Horizontal();
  if (E.IsLine()) {
    const bool ok = h ? IsEqual(E.seg.P1.x, E.seg.P2.x) : IsEqual(E.seg.P1.y, E.seg.P2.y);
    if (!ok) return TConstructResult::Refuse(construct_msg::HorizontalVertical);
    for (double s : {1.0, -1.0}) {
      if (h)
        out.Add({c.x, c.y + s * r}, {E.seg.P1.x, c.y + s * r});
      else
        out.Add({c.x + s * r, c.y}, {c.x + s * r, E.seg.P1.y});
    }
    return out.Done();
  }
  // A horizontal (vertical) line through the centre of E meets E at
  // right angles; it must touch C.
  const TPointD m = E.center;
  for (double s : {1.0, -1.0}) {
    if (h && IsEqual(c.y + s * r, m.y)) {
      out.Add({c.x, m.y}, {m.x + E.radius, m.y});
      out.Add({c.x, m.y}, {m.x - E.radius, m.y});
    } else if (!h && IsEqual(c.x + s * r, m.x)) {
      out.Add({m.x, c.y}, {m.x, m.y + E.radius});
      out.Add({m.x, c.y}, {m.x, m.y - E.radius});
    }
  }
  if (out.Added() == 0) return TConstructResult::Refuse(construct_msg::HorizontalVertical);
  return out.Done();
}

// Code 110: tangent to a circle, normal to an entity.
TConstructResult TangentAndNormal(const TLineJob& j, LineSink& out) {
  // Every candidate starts at its touching point on C. For a circle E, the tangents from E's
  // centre to C are normal to E, and each gives two candidates, to the near and the far crossing
  // of E. A forced length keeps the start and direction and replaces the length with L.
  const TCarrier C = TCarrier::Of(*j.tangent[0].entity), E = TCarrier::Of(*j.normal[0].entity);
  if (C.IsLine()) return TConstructResult::Refuse(construct_msg::TangentToLine);
  if (!C.IsCircle() || E.kind == TCarrier::Kind::None) return ObjectProblem();
  if (j.Horizontal() || j.Vertical()) return StraightTangentAndNormal(j, C, E, out);
  if (j.forcedAng && !j.forcedLen) return TConstructResult::Refuse(construct_msg::KeepAngle);
  const TPointD c = C.center;
  const double r = C.radius;
  // Kind 0 results, each from its touching point.
  std::vector<TSegment> segs;
  if (E.IsLine()) {
    const TangentResult t = PerpendicularTangents(c, r, E.seg);
    for (int i = 0; i < t.count; ++i) segs.push_back(t.seg[i]);
  } else {
    const TPointD m = E.center;
    const TangentResult t = TangentsFromPoint(c, r, m);
    for (int i = 0; i < t.count; ++i) {
      const TPointD T = t.seg[i].P2, u = UnitDir(m, T);
      segs.push_back({T, {m.x + E.radius * u.x, m.y + E.radius * u.y}});
      segs.push_back({T, {m.x - E.radius * u.x, m.y - E.radius * u.y}});
    }
  }
  for (const TSegment& s : segs) {
    if (j.forcedLen)
      out.Add(s.P1, Ahead(s.P1, s.P2, j.L));
    else
      out.Add(s);
  }
  return out.Done();
}

// Code 200: normal to two entities, not both lines.
TConstructResult NormalToTwo(const TLineJob& j, LineSink& out) {
  // A line and a circle give the perpendicular from the circle's centre to its foot F on the line,
  // from each of the circle's two crossings. Two circles give the line of centres, once between
  // their facing points and once between their far points. The kind or boxes then filter the
  // candidates; the angle test compares |cos|, so both A and its mirror -A pass.
  const TCarrier E1 = TCarrier::Of(*j.normal[0].entity), E2 = TCarrier::Of(*j.normal[1].entity);
  if (E1.IsLine() && E2.IsLine()) return TConstructResult::Refuse(construct_msg::NormalToLine);
  if (E1.kind == TCarrier::Kind::None || E2.kind == TCarrier::Kind::None) return ObjectProblem();
  std::vector<TSegment> segs;
  if (E1.IsLine() || E2.IsLine()) {
    const TCarrier& ln = E1.IsLine() ? E1 : E2;
    const TCarrier& ci = E1.IsLine() ? E2 : E1;
    const LineDistance fd = PointLineDistance(LineDistanceMode::SignedLine, ci.center, ln.seg);
    if (fd.status != GeomStatus::Ok) return ObjectProblem();
    const TPointD F = fd.point;
    TPointD u = UnitDir(ci.center, F);
    if (u.x == 0 && u.y == 0) {  // centre on the line: its normal direction
      const TPointD d = UnitDir(ln.seg.P1, ln.seg.P2);
      u = {-d.y, d.x};
    }
    segs.push_back({{ci.center.x + ci.radius * u.x, ci.center.y + ci.radius * u.y}, F});
    segs.push_back({{ci.center.x - ci.radius * u.x, ci.center.y - ci.radius * u.y}, F});
  } else {
    const TPointD u = UnitDir(E1.center, E2.center);
    // Concentric circles leave no direction for the line of centres, so the case is refused.
    if (u.x == 0 && u.y == 0) return TConstructResult::Refuse(nullptr);  // concentric: no line through both centres
    const TPointD m1 = E1.center, m2 = E2.center;
    segs.push_back({{m1.x + E1.radius * u.x, m1.y + E1.radius * u.y}, {m2.x - E2.radius * u.x, m2.y - E2.radius * u.y}});
    segs.push_back({{m1.x - E1.radius * u.x, m1.y - E1.radius * u.y}, {m2.x + E2.radius * u.x, m2.y + E2.radius * u.y}});
  }
  for (const TSegment& s : segs) {
    bool ok = true;
    if (j.Horizontal()) ok = IsEqual(s.P1.y, s.P2.y);
    if (j.Vertical()) ok = IsEqual(s.P1.x, s.P2.x);
    if (j.forcedAng) ok = WithinTol(Tol6, std::fabs(std::cos(Angle(s.P1, s.P2))), std::fabs(j.dirA.x));
    if (ok) out.Add(s);
  }
  if (out.Added() == 0 && (j.Horizontal() || j.Vertical() || j.forcedAng))
    return TConstructResult::Refuse(construct_msg::NormalToLine);
  return out.Done();
}

}  // namespace

// A length-and-angle kind with neither box forced behaves as a plain diagonal. The cases below
// pair each code with its clicks: 11 is one point and one tangent entity, 110 one tangent and one
// normal entity, 200 two normal entities.
TConstructResult TCadLine::Construct(TClicks fixed, TClicks tangent, TExList<TCadObj>& result, TPointD,
                                     TClicks normal, const TConstructInput& input) {
  int kind = Kind();
  const bool k3 = kind == KindLengthAngle;
  if (k3 && !input.forceLength && !input.forceAngle) kind = KindDiagonal;
  const bool forcedLen = kind == KindLengthAngle && input.forceLength;
  const bool forcedAng = kind == KindLengthAngle && input.forceAngle;
  const double A = DegToRad(input.angleDeg);
  const TClickCount count = CountClicks(fixed, tangent, normal);
  const int code = count.Code();

  // The cases this tool completes; any other count waits while one of them
  // can still be reached.
  std::vector<int> cases{2, 11, 20, 101, 110, 200};
  // Codes 1 and 10 take their shape from the boxes alone, so they complete only when both length
  // and angle are forced.
  if (forcedLen && forcedAng) cases.insert(cases.begin(), {1, 10});
  // Any other code either waits for further clicks or is refused, as PendingOrRefused decides from
  // the counts.
  if (std::find(cases.begin(), cases.end(), code) == cases.end()) return PendingOrRefused(count, cases);

  // Tangent and normal clicks always name an entity; refuse rather than
  // guess when one does not.
  for (TClicks clicks : {tangent, normal})
    for (const TClick& c : clicks)
      if (!c.entity) return ObjectProblem();
  // Codes without a fixed click (10, 20, 110, 200) get the origin here and never read it.
  const TPointD P = fixed.empty() ? TPointD{} : fixed[0].point;
  const TLineJob j{kind, forcedLen, forcedAng, input.length, {std::cos(A), std::sin(A)}, P, fixed, tangent, normal};
  LineSink out(*this, result);
  switch (code) {
    case 1: return FromPointAtLengthAndAngle(j, out);
    case 2: return ThroughTwoPoints(j, out);
    case 10: return TangentAtAngle(j, out);
    case 11: return TangentFromPoint(j, out);
    case 20: return TangentToTwo(j, out);
    case 101: return NormalFromPoint(j, out);
    case 110: return TangentAndNormal(j, out);
    case 200: return NormalToTwo(j, out);
  }
  return TConstructResult::Refuse();
}

}  // namespace qm
