/*
 * Implements the geometry entities of the exchange model: a base object with two end points and
 * neutral answers, plus a line, an arc given by its ends and a bulge, a circle, a point, a conic
 * spline with a control point and weight, and a line carrying start and end vectors. An arc
 * derives its centre, radius and angles from the bulge on every call through Geometry. Whenever
 * that fails, the arc behaves as its chord. Intersect uses double dispatch: each entity calls the
 * other's IntersectLine or IntersectArc with itself. OffsetJoin combines Offset and Intersect to
 * join the offsets of two consecutive entities.
 */
#include "common/common_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <sstream>
#include <utility>

#include "common/common_detail.h"
#include "common/conics.h"

namespace qm {

using namespace common_detail;

namespace {

// 1 for millimetres, 25.4 for inches; a corrupt setting counts as 1.
double UnitFactor(double f) { return std::isfinite(f) && f > 0 ? f : 1.0; }

Vec3d Undefined() { return kUndefinedPoint.D(); }

// Angle a brought into [0, 2π).
double Wrap(double a) {
  // fmod keeps the sign of a, so a negative result needs one turn added: −π/2 becomes 3π/2.
  a = std::fmod(a, TwoPi);
  if (a < 0) a += TwoPi;
  return a;
}

// The signed turn of the direction from `point` to the chord's ends.
double ChordWinding(const Vec3f& point, const Vec3f& p1, const Vec3f& p2) {
  return NormalizedDifference(Angle(point.x, point.y, p2.x, p2.y), Angle(point.x, point.y, p1.x, p1.y));
}

// A chord's winding corrected to the sense of the circle it bulges on when
// the point lies strictly inside that circle.
double ArcWinding(double w, const Vec3f& point, TPointD centre, double radius) {
  // Example: take a 270° arc running from angle 0 with positive radius, and a point at its centre.
  // The chord alone can turn −π/2, but the arc really turns +3π/2, so 2π is added.
  if (Distance(centre, point.XY()) < std::fabs(radius)) {
    if (radius >= 0 && w < 0) w += TwoPi;
    else if (radius < 0 && w > 0) w -= TwoPi;
  }
  return w;
}

TSegment SegmentOf(const TCommonGraphObj& e) { return {e.P1.XY(), e.P2.XY()}; }

// z comes from the caller, since the segment solver gives only x and y; any status but Ok yields
// count 0.
TCommonIntersection LineLine(const TSegment& s, const TSegment& t, double z) {
  TCommonIntersection r;
  const SegmentIntersection x = IntersectSegments(s, t);
  if (x.status == GeomStatus::Ok) {
    r.count = 1;
    r.first = {x.point.x, x.point.y, z};
  }
  return r;
}

TCommonIntersection LineArc(const TSegment& s, const TArcRec& arc, double z) {
  TCommonIntersection r;
  // Solves against the whole circle limited to the segment, then keeps only points within Tol5 of
  // the arc's span. The first kept point goes to first and the next to second.
  const IntersectResult x = LineCircle(LineCircleMode::Segment, arc.Center, arc.Radius, s);
  const TPointD pts[2] = {x.p1, x.p2};
  for (int i = 0; i < x.count && i < 2; ++i) {
    if (!IsOnArc(arc, pts[i], Tol5)) continue;
    (r.count == 0 ? r.first : r.second) = {pts[i].x, pts[i].y, z};
    ++r.count;
  }
  return r;
}

// A conic drawn as a strip of 65 vertices, the last exactly its end.
void DrawConic(TCommonRenderer& renderer, const Vec3d& p1, const Vec3d& control, const Vec3d& p2, double w) {
  Vec3d pts[65];
  for (int k = 0; k < 64; ++k) pts[k] = ConicPoint(p1, control, p2, w, k / 64.0);
  pts[64] = p2;
  renderer.LineStrip(pts, 65);
}

}  // namespace

// ===========================================================================
// TCommonGraphObj: the neutral answers and the line rules the base shares
// ===========================================================================

void TCommonGraphObj::DrawOnCanvas(TCommonView&) const {}
double TCommonGraphObj::LengthTo(const Vec3d&) const { return 0; }
void TCommonGraphObj::GetExtent(Vec3f& min, Vec3f& max) const {
  min = kEmptyMin;
  max = kEmptyMax;
}
Vec3f TCommonGraphObj::GetStart() const { return P1; }
Vec3f TCommonGraphObj::GetEnd() const { return P2; }
void TCommonGraphObj::MoveEnd(const Vec3f&) {}

// Straight interpolation in x and y, with z held at P1.z.
Vec3d TCommonGraphObj::PointAtFraction(double t) const {
  return {P1.x + t * (static_cast<double>(P2.x) - P1.x), P1.y + t * (static_cast<double>(P2.y) - P1.y), P1.z};
}

Vec3d TCommonGraphObj::PointAtLength(double s) const {
  // A zero or NaN length fails the test and returns P1. Example: P1 (0,0), P2 (3,4) and s 2.5 give
  // t 0.5 and the point (1.5, 2).
  const double len = Distance3(P1.D(), P2.D());
  if (!(len > 0)) return P1.D();
  return PointAtFraction(s / len);
}

double TCommonGraphObj::WindingAngle(const Vec3f&) const { return 0; }
void TCommonGraphObj::Reverse() { std::swap(P1, P2); }
void TCommonGraphObj::MoveStart(const Vec3f&) {}
TCommonIntersection TCommonGraphObj::IntersectLine(const TCommonLine&) const { return {}; }
TCommonIntersection TCommonGraphObj::IntersectArc(const TCommonArc&) const { return {}; }
TCommonIntersection TCommonGraphObj::Intersect(const TCommonGraphObj&) const { return {}; }
// Both directions are the chord's angle, since a straight segment has the same heading at each
// end.
double TCommonGraphObj::StartDirection() const { return Angle(P1.x, P1.y, P2.x, P2.y); }
double TCommonGraphObj::EndDirection() const { return Angle(P1.x, P1.y, P2.x, P2.y); }

void TCommonGraphObj::Scale(double f) {
  ScaleP(P1, f);
  ScaleP(P2, f);
}

void TCommonGraphObj::Translate(double dx, double dy, double dz) {
  TranslateP(P1, dx, dy, dz);
  TranslateP(P2, dx, dy, dz);
}

void TCommonGraphObj::Dump(std::ostream&) const {}
void TCommonGraphObj::Draw(TCommonRenderer&) const {}

void TCommonGraphObj::MidAndNormal(double, Vec3d& mid, Vec3d& off) const {
  mid = Undefined();
  off = Undefined();
}

std::unique_ptr<TCommonGraphObj> TCommonGraphObj::SplitAt(const Vec3f&) { return nullptr; }

void TCommonGraphObj::Rotate(double angle, double cx, double cy) {
  // Only x and y turn about (cx, cy); z is kept.
  const double c = std::cos(angle), s = std::sin(angle);
  RotateXY(P1, c, s, cx, cy);
  RotateXY(P2, c, s, cx, cy);
}

double TCommonGraphObj::Length() const { return 0; }
std::unique_ptr<TCommonGraphObj> TCommonGraphObj::Clone(bool) const { return nullptr; }
std::unique_ptr<TCommonGraphObj> TCommonGraphObj::Offset(double) const { return nullptr; }
void TCommonGraphObj::SetStart(const Vec3f& point) { P1 = point; }
void TCommonGraphObj::SetEnd(const Vec3f& point) { P2 = point; }
void TCommonGraphObj::ClearTags() { Tag = 0; }

std::string DumpText(const TCommonGraphObj& obj) {
  std::ostringstream out;
  obj.Dump(out);
  return out.str();
}

// ===========================================================================
// TCommonLine
// ===========================================================================

TCommonLine::TCommonLine(const Vec3f& p1, std::int32_t tag, const Vec3f& p2) : TCommonLine(kCommonLine, p1, tag, p2) {}

// Takes the kind so that TCommon5XLine can be a line with a kind of its own.
TCommonLine::TCommonLine(std::int32_t kind, const Vec3f& p1, std::int32_t tag, const Vec3f& p2)
    : TCommonGraphObj(kind, tag) {
  P1 = p1;
  P2 = p2;
}

void TCommonLine::DrawOnCanvas(TCommonView& view) const {
  const TPointD pts[2] = {P1.XY(), P2.XY()};
  view.Polyline(pts, 2);
}

// Straight distance from P1 to the point, whether or not the point lies on the line.
double TCommonLine::LengthTo(const Vec3d& point) const { return Distance3(P1.D(), point); }

void TCommonLine::GetExtent(Vec3f& min, Vec3f& max) const {
  min = {std::min(P1.x, P2.x), std::min(P1.y, P2.y), std::min(P1.z, P2.z)};
  max = {std::max(P1.x, P2.x), std::max(P1.y, P2.y), std::max(P1.z, P2.z)};
}

void TCommonLine::MoveEnd(const Vec3f& point) { P2 = point; }
void TCommonLine::MoveStart(const Vec3f& point) { P1 = point; }
Vec3d TCommonLine::PointAtFraction(double t) const { return TCommonGraphObj::PointAtFraction(t); }
Vec3d TCommonLine::PointAtLength(double s) const { return TCommonGraphObj::PointAtLength(s); }
double TCommonLine::WindingAngle(const Vec3f& point) const { return ChordWinding(point, P1, P2); }

TCommonIntersection TCommonLine::IntersectLine(const TCommonLine& line) const {
  return LineLine(SegmentOf(*this), SegmentOf(line), P1.z);
}

TCommonIntersection TCommonLine::IntersectArc(const TCommonArc& arc) const {
  TArcRec a;
  // An arc whose bulge gives no geometry is treated as its chord.
  if (!arc.Geometry(a)) return LineLine(SegmentOf(*this), SegmentOf(arc), P1.z);
  return LineArc(SegmentOf(*this), a, P1.z);
}

// The other entity picks the routine for a line, so the result's z is the other entity's P1.z.
TCommonIntersection TCommonLine::Intersect(const TCommonGraphObj& other) const { return other.IntersectLine(*this); }

void TCommonLine::Dump(std::ostream& out) const { out << "Line : " << Numbers({P1.x, P1.y, P2.x, P2.y}) << "\n"; }

void TCommonLine::Draw(TCommonRenderer& renderer) const { renderer.Line(P1.D(), P2.D()); }

void TCommonLine::MidAndNormal(double d, Vec3d& mid, Vec3d& off) const {
  mid = {(static_cast<double>(P1.x) + P2.x) / 2, (static_cast<double>(P1.y) + P2.y) / 2,
         (static_cast<double>(P1.z) + P2.z) / 2};
  off = mid;
  // The offset runs along (dy, −dx)/len, to the right of travel. Example: P1 (0,0), P2 (2,0) and d
  // 1 give mid (1,0) and off (1,−1). A zero-length line leaves off at mid.
  const double dx = static_cast<double>(P2.x) - P1.x, dy = static_cast<double>(P2.y) - P1.y;
  const double len = std::hypot(dx, dy);
  if (len > 0) {
    off.x += d * dy / len;
    off.y -= d * dx / len;
  }
}

std::unique_ptr<TCommonGraphObj> TCommonLine::SplitAt(const Vec3f& point) {
  // This line keeps P1 up to point, and the returned part runs from point to P2 with the same tag;
  // the point is used as given, not projected onto the line.
  auto part = std::make_unique<TCommonLine>(point, Tag, P2);
  P2 = point;
  return part;
}

double TCommonLine::Length() const { return Distance3(P1.D(), P2.D()); }

std::unique_ptr<TCommonGraphObj> TCommonLine::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommonLine>(P1, Tag, P2), reversed);
}

std::unique_ptr<TCommonGraphObj> TCommonLine::Offset(double d) const {
  // To the right of travel: along the direction angle − π/2.
  const double a = Angle(P1.x, P1.y, P2.x, P2.y);
  auto copy = Clone(false);
  // Example: heading +x (a = 0) with d 2 moves the copy by (0, −2).
  copy->Translate(d * std::sin(a), -d * std::cos(a), 0);
  return copy;
}

// ===========================================================================
// TCommonArc
// ===========================================================================

TCommonArc::TCommonArc(const Vec3f& p1, std::int32_t tag, float bulge, const Vec3f& p2)
    : TCommonGraphObj(kCommonArc, tag), Bulge(bulge) {
  P1 = p1;
  P2 = p2;
}

bool TCommonArc::Geometry(TArcRec& arc, double unitFactor) const {
  // Centre, radius and angles are derived afresh on each call; a failed or infinite result returns
  // false and leaves arc untouched.
  const ArcFromBulgeResult r = ArcFromBulge(Bulge, P1.XY(), P2.XY(), UnitFactor(unitFactor));
  if (!r.ok || !std::isfinite(r.arc.Radius)) return false;
  arc = r.arc;
  return true;
}

// The bulge is tan(θ/4) by definition; this is the same angle the end
// angles give, without their wrap-around at a full turn.
double TCommonArc::Sweep() const {
  TArcRec arc;
  // Bulge 1 gives 4·atan(1) = π, a half circle. An arc whose geometry fails sweeps 0.
  return Geometry(arc) ? 4 * std::atan(std::fabs(static_cast<double>(Bulge))) : 0;
}

void TCommonArc::DrawOnCanvas(TCommonView& view) const {
  TArcRec arc;
  // Falls back to the chord when geometry fails or the bulge is 10000 or more in size.
  if (!Geometry(arc) || std::fabs(Bulge) >= 10000) {
    const TPointD pts[2] = {P1.XY(), P2.XY()};
    view.Polyline(pts, 2);
    return;
  }
  const double r = std::fabs(arc.Radius);
  const double sweepDeg = RadToDeg(Sweep());
  const double stepDeg = std::max(0.5, view.StepLength() / r);
  // Example: a 180° sweep with a 0.5° step gives round(360) + 1 = 361 steps. The count never drops
  // below 8, and n steps give n + 1 points.
  const double steps = std::round(sweepDeg / stepDeg) + 1;
  // At most 721 steps: the sweep is below 360° and a step at least 0.5°.
  const int n = std::max(8, std::isfinite(steps) ? static_cast<int>(std::min(steps, 721.0)) : 8);
  // A positive radius steps forward from StartAngle, a negative one backward.
  const double dir = arc.Radius > 0 ? 1 : -1;
  const double step = dir * Sweep() / n;
  std::vector<TPointD> pts(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    const double a = arc.StartAngle + k * step;
    pts[static_cast<std::size_t>(k)] = {arc.Center.x + r * std::cos(a), arc.Center.y + r * std::sin(a)};
  }
  view.Polyline(pts.data(), pts.size());
}

double TCommonArc::LengthTo(const Vec3d& point) const {
  TArcRec arc;
  if (!Geometry(arc)) return Distance3(P1.D(), point);
  // A point at P1 returns 0 at once. Computed through the angle, rounding could put it just behind
  // the start, and Wrap would then report almost a full turn.
  if (std::fabs(point.x - P1.x) <= 1e-7 && std::fabs(point.y - P1.y) <= 1e-7) return 0;
  const double a = Angle(arc.Center, XY(point));
  // Measured from the start in the arc's own sense, using the point's angle about the centre, so a
  // point off the arc gets the length up to its angle.
  const double delta = arc.Radius > 0 ? Wrap(a - arc.StartAngle) : Wrap(arc.StartAngle - a);
  return delta * std::fabs(arc.Radius);
}

void TCommonArc::GetExtent(Vec3f& min, Vec3f& max) const {
  TArcRec arc;
  if (!Geometry(arc)) {
    min = {std::min(P1.x, P2.x), std::min(P1.y, P2.y), std::min(P1.z, P2.z)};
    max = {std::max(P1.x, P2.x), std::max(P1.y, P2.y), std::max(P1.z, P2.z)};
    return;
  }
  // ArcExtents gives the x-y box; z spans only the two ends.
  const TBox box = ArcExtents(arc);
  min = {static_cast<float>(box.Min.x), static_cast<float>(box.Min.y), std::min(P1.z, P2.z)};
  max = {static_cast<float>(box.Max.x), static_cast<float>(box.Max.y), std::max(P1.z, P2.z)};
}

// Keeps the centre and radius: the moved end's angle changes and the bulge
// follows it.
void TCommonArc::MoveEndPoint(const Vec3f& point, bool start) {
  TArcRec arc;
  // When geometry fails, only the end point moves and the bulge is kept.
  if (Geometry(arc)) {
    (start ? arc.StartAngle : arc.EndAngle) = Angle(arc.Center, point.XY());
    Bulge = static_cast<float>(BulgeFromArc(arc));
  }
  (start ? P1 : P2) = point;
}

void TCommonArc::MoveEnd(const Vec3f& point) { MoveEndPoint(point, false); }
void TCommonArc::MoveStart(const Vec3f& point) { MoveEndPoint(point, true); }

Vec3d TCommonArc::PointAtFraction(double t) const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonGraphObj::PointAtFraction(t);
  // t runs along the sweep in the arc's sense, so t 0.5 lands on the middle of the arc, with z at
  // P1.z.
  const double a = arc.StartAngle + (arc.Radius > 0 ? 1 : -1) * t * Sweep();
  const double r = std::fabs(arc.Radius);
  return {arc.Center.x + r * std::cos(a), arc.Center.y + r * std::sin(a), P1.z};
}

Vec3d TCommonArc::PointAtLength(double s) const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonGraphObj::PointAtLength(s);
  const double r = std::fabs(arc.Radius);
  // s/r is the angle subtended. s is not clamped, so a length beyond Length() continues round the
  // circle.
  const double a = arc.StartAngle + (arc.Radius > 0 ? 1 : -1) * s / r;
  return {arc.Center.x + r * std::cos(a), arc.Center.y + r * std::sin(a), P1.z};
}

double TCommonArc::WindingAngle(const Vec3f& point) const {
  const double w = ChordWinding(point, P1, P2);
  TArcRec arc;
  if (!Geometry(arc)) return w;
  return ArcWinding(w, point, arc.Center, arc.Radius);
}

void TCommonArc::Reverse() {
  // Negating the bulge keeps the same curve while running it the other way.
  std::swap(P1, P2);
  Bulge = -Bulge;
}

TCommonIntersection TCommonArc::IntersectLine(const TCommonLine& line) const {
  TArcRec arc;
  if (!Geometry(arc)) return LineLine(SegmentOf(*this), SegmentOf(line), P1.z);
  return LineArc(SegmentOf(line), arc, P1.z);
}

TCommonIntersection TCommonArc::IntersectArc(const TCommonArc& other) const {
  TArcRec a, b;
  const bool arcA = Geometry(a), arcB = other.Geometry(b);
  // Whichever arc lacks geometry is treated as its chord, down to a plain line-line test when both
  // do.
  if (!arcA && !arcB) return LineLine(SegmentOf(*this), SegmentOf(other), P1.z);
  if (!arcA) return LineArc(SegmentOf(*this), b, P1.z);
  if (!arcB) return LineArc(SegmentOf(other), a, P1.z);
  TCommonIntersection r;
  const IntersectResult x = ArcArc(a, b);
  if (x.count >= 1) r.first = {x.p1.x, x.p1.y, P1.z};
  if (x.count >= 2) r.second = {x.p2.x, x.p2.y, P1.z};
  // At most two points are kept from ArcArc.
  r.count = std::min(x.count, 2);
  return r;
}

TCommonIntersection TCommonArc::Intersect(const TCommonGraphObj& other) const { return other.IntersectArc(*this); }

double TCommonArc::StartDirection() const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonGraphObj::StartDirection();
  // The tangent is the radius direction turned a quarter turn in the arc's sense. Example: centre
  // (0,0), P1 (1,0) and a positive radius give π/2, heading +y.
  return NormalizeAngle(Angle(arc.Center, P1.XY()) + (arc.Radius > 0 ? HalfPi : -HalfPi));
}

double TCommonArc::EndDirection() const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonGraphObj::EndDirection();
  return NormalizeAngle(Angle(arc.Center, P2.XY()) + (arc.Radius > 0 ? HalfPi : -HalfPi));
}

void TCommonArc::Dump(std::ostream& out) const { out << "Arc : " << Numbers({P1.x, P1.y, P2.x, P2.y}) << "\n"; }

void TCommonArc::Draw(TCommonRenderer& renderer) const {
  TArcRec arc;
  if (!Geometry(arc)) {
    renderer.Line(P1.D(), P2.D());
    return;
  }
  // The arc is drawn as the conic spans that ArcToConics returns, each one a 65-vertex strip.
  for (const TConicSpan& s : ArcToConics(arc.Center, arc.Radius, arc.StartAngle, Sweep())) {
    DrawConic(renderer, s.p1, s.control, s.p2, s.weight);
  }
}

void TCommonArc::MidAndNormal(double d, Vec3d& mid, Vec3d& off) const {
  TArcRec arc;
  if (!Geometry(arc)) {
    TCommonLine(P1, Tag, P2).MidAndNormal(d, mid, off);
    return;
  }
  mid = PointAtFraction(0.5);
  const double r = std::fabs(arc.Radius);
  // Outwards for a counter-clockwise arc, inwards for a clockwise one: to
  // the right of travel either way.
  const double k = (arc.Radius > 0 ? d : -d) / r;
  // Example: centre (0,0), radius 1, midpoint (0,1) and d 0.5 give k 0.5 and off (0,1.5).
  off = {mid.x + k * (mid.x - arc.Center.x), mid.y + k * (mid.y - arc.Center.y), mid.z};
}

std::unique_ptr<TCommonGraphObj> TCommonArc::SplitAt(const Vec3f& point) {
  TArcRec arc;
  if (!Geometry(arc)) return nullptr;
  // The rest keeps the end angle and starts at the split point's angle, and MoveEnd then refits
  // this arc's own bulge to end there. Without geometry nothing changes and nullptr comes back.
  TArcRec rest = arc;
  rest.StartAngle = Angle(arc.Center, point.XY());
  auto part = std::make_unique<TCommonArc>(point, Tag, static_cast<float>(BulgeFromArc(rest)), P2);
  MoveEnd(point);
  return part;
}

double TCommonArc::Length() const {
  TArcRec arc;
  if (!Geometry(arc)) return Distance3(P1.D(), P2.D());
  // Sweep times radius: a half circle of radius 2 is 2π long.
  return std::fabs(Sweep() * arc.Radius);
}

std::unique_ptr<TCommonGraphObj> TCommonArc::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommonArc>(P1, Tag, Bulge, P2), reversed);
}

std::unique_ptr<TCommonGraphObj> TCommonArc::Offset(double d) const {
  TArcRec arc;
  // Without geometry the offset is that of the chord, returned as a line.
  if (!Geometry(arc)) return TCommonLine(P1, Tag, P2).Offset(d);
  // The radius grows by d for a counter-clockwise arc and shrinks for a clockwise one, keeping the
  // offset to the right of travel: radius 5 with d 1 gives 6 or 4. The new ends lie at the old end
  // angles, so the sweep, and with it the bulge, stays the same.
  const double r = arc.Radius > 0 ? std::fabs(arc.Radius) + d : std::fabs(arc.Radius) - d;
  const TPointD c = arc.Center;
  const Vec3f a{static_cast<float>(c.x + r * std::cos(arc.StartAngle)),
                static_cast<float>(c.y + r * std::sin(arc.StartAngle)), P1.z};
  const Vec3f b{static_cast<float>(c.x + r * std::cos(arc.EndAngle)), static_cast<float>(c.y + r * std::sin(arc.EndAngle)),
                P2.z};
  return std::make_unique<TCommonArc>(a, Tag, Bulge, b);
}

// ===========================================================================
// OffsetJoin
// ===========================================================================

TOffsetJoin OffsetJoin(const TCommonGraphObj& a, const TCommonGraphObj& next, double d) {
  TOffsetJoin j;
  // Returns an empty join when either entity has no offset.
  auto oa = a.Offset(d);
  auto on = next.Offset(d);
  if (!oa || !on) return j;
  const TCommonIntersection x = oa->Intersect(*on);
  const Vec3d end = oa->GetEndD();
  // Only intersections within 20·|d| of the first offset's end count (40 for d 2), so distant
  // crossings of long entities are ignored.
  const double reach = 20 * std::fabs(d);
  Vec3d kept[2];
  int n = 0;
  for (int i = 0; i < x.count && i < 2; ++i) {
    const Vec3d& p = i == 0 ? x.first : x.second;
    if (Distance3(p, end) <= reach) kept[n++] = p;
  }
  if (n == 0) {
    // With none kept, a straight connector bridges the gap, tagged as a.
    j.connector = std::make_unique<TCommonLine>(oa->GetEnd(), a.Tag, on->GetStart());
  } else {
    Vec3d pick = kept[0];
    if (n == 2) {
      const Vec3d s = on->GetStartD();
      const Vec3d mid{(end.x + s.x) / 2, (end.y + s.y) / 2, (end.z + s.z) / 2};
      // Of two, the one nearer the middle of the gap between the offsets wins. The first offset's
      // end is then moved there, and the next offset's start is left as it is.
      if (Distance3(kept[1], mid) < Distance3(kept[0], mid)) pick = kept[1];
    }
    oa->MoveEnd(ToF(pick));
  }
  j.offset = std::move(oa);
  j.nextOffset = std::move(on);
  return j;
}

// ===========================================================================
// TCommonCircle, TCommonPoint
// ===========================================================================

TCommonCircle::TCommonCircle(const Vec3f& centre, std::int32_t tag, float radius)
    : TCommonGraphObj(kCommonCircle, tag), Centre(centre), Radius(radius) {}

void TCommonCircle::GetExtent(Vec3f& min, Vec3f& max) const {
  const float r = std::fabs(Radius);
  min = {Centre.x - r, Centre.y - r, Centre.z};
  max = {Centre.x + r, Centre.y + r, Centre.z};
}

// Start and end are the same point, at angle 0 on the circle.
Vec3f TCommonCircle::GetStart() const { return {Centre.x + std::fabs(Radius), Centre.y, Centre.z}; }
Vec3f TCommonCircle::GetEnd() const { return GetStart(); }

void TCommonCircle::MoveEnd(const Vec3f& point) {
  const float r = static_cast<float>(Distance(Centre.XY(), point.XY()));
  // The radius becomes the x-y distance to the point and keeps its sign.
  Radius = Radius < 0 ? -r : r;
}

double TCommonCircle::WindingAngle(const Vec3f& point) const {
  // A point inside gives a full turn and a point on or outside gives 0; the radius sign is not
  // used.
  return Distance(Centre.XY(), point.XY()) < std::fabs(Radius) ? TwoPi : 0;
}

void TCommonCircle::Reverse() {
  std::swap(P1, P2);
  // The sign of Radius carries the direction, so reversing negates it.
  Radius = -Radius;
}

void TCommonCircle::Scale(double f) {
  ScaleP(Centre, f);
  // A negative factor flips the radius sign.
  Radius = static_cast<float>(Radius * f);
}

// Transforms move only the centre and do not call the base, so P1 and P2 stay where they are.
void TCommonCircle::Translate(double dx, double dy, double dz) { TranslateP(Centre, dx, dy, dz); }

void TCommonCircle::Rotate(double angle, double cx, double cy) {
  RotateXY(Centre, std::cos(angle), std::sin(angle), cx, cy);
}

double TCommonCircle::Length() const { return TwoPi * std::fabs(Radius); }

std::unique_ptr<TCommonGraphObj> TCommonCircle::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommonCircle>(Centre, Tag, Radius), reversed);
}

TCommonPoint::TCommonPoint(const Vec3f& point, std::int32_t tag) : TCommonGraphObj(kCommonPoint, tag) {
  // Both ends hold the point, and moving either end moves both.
  P1 = point;
  P2 = point;
}

void TCommonPoint::GetExtent(Vec3f& min, Vec3f& max) const {
  min = P1;
  max = P1;
}

void TCommonPoint::MoveEnd(const Vec3f& point) { P1 = P2 = point; }
void TCommonPoint::MoveStart(const Vec3f& point) { P1 = P2 = point; }

std::unique_ptr<TCommonGraphObj> TCommonPoint::Clone(bool reversed) const {
  auto copy = std::make_unique<TCommonPoint>(P1, Tag);
  copy->P2 = P2;
  return Finish(std::move(copy), reversed);
}

// ===========================================================================
// TCommonSpline
// ===========================================================================

TCommonSpline::TCommonSpline(const Vec3f& p1, std::int32_t tag, float weight, const Vec3f& p2, const Vec3f& control)
    : TCommonGraphObj(kCommonSpline, tag), Control(control), Weight(weight) {
  P1 = p1;
  P2 = p2;
}

Vec3d TCommonSpline::At(double t) const { return ConicPoint(P1.D(), Control.D(), P2.D(), Weight, t); }

void TCommonSpline::GetExtent(Vec3f& min, Vec3f& max) const {
  min = kEmptyMin;
  max = kEmptyMax;
  // Box of the nine samples t = 0, 1/8, …, 1, so it bounds the sampled points rather than the
  // exact curve.
  for (int k = 0; k <= 8; ++k) {
    const Vec3f p = ToF(At(k / 8.0));
    GrowBy(min, max, p, p);
  }
}

// Marches along the curve in parameter steps of 0.1, halving the step when
// the chord sum overshoots s. s is clamped to [0, Length] and the march is
// bounded, so no input makes it run for ever.
Vec3d TCommonSpline::PointAtLength(double s) const {
  const double total = Length();
  // An s of 0 or less, or NaN, returns P1.
  if (!(s > 0)) return P1.D();
  if (s > total) s = total;
  double t = 0, step = 0.1, sum = 0;
  Vec3d prev = P1.D();
  Vec3d last = prev;
  for (int i = 0; i < 4096 && t < 1; ++i) {
    const double tn = std::min(1.0, t + step);
    const Vec3d p = At(tn);
    last = p;
    const double d = Distance3(prev, p);
    // Stops when a step lands within 1e-5 of s; last then holds that step's point.
    if (std::fabs(sum + d - s) <= 1e-5) break;
    if (sum + d > s) {
      step /= 2;
      continue;
    }
    sum += d;
    t = tn;
    prev = {p.x, p.y, P1.z};
  }
  return last;
}

double TCommonSpline::WindingAngle(const Vec3f& point) const {
  const double w = ChordWinding(point, P1, P2);
  const TPointD a = P1.XY(), m = XY(At(0.5)), b = P2.XY();
  // The curve is approximated by the circle through its start, its t 0.5 point and its end, with
  // the radius signed by the turn of those three points. Collinear points or a failed fit give the
  // chord winding.
  const Result<TCircleEq> circle = CircleFrom(CircleFromMode::ThreePoints, a, m, b);
  if (!circle.ok() || !std::isfinite(circle.value.Radius)) return w;
  const bool ccw = (m.x - a.x) * (b.y - m.y) - (m.y - a.y) * (b.x - m.x) > 0;
  return ArcWinding(w, point, circle.value.Center, ccw ? circle.value.Radius : -circle.value.Radius);
}

// End tangents point toward the control point at the start and away from it at the end.
double TCommonSpline::StartDirection() const { return Angle(P1.x, P1.y, Control.x, Control.y); }
double TCommonSpline::EndDirection() const { return Angle(Control.x, Control.y, P2.x, P2.y); }

void TCommonSpline::Scale(double f) {
  // Control moves with the ends in every transform.
  TCommonGraphObj::Scale(f);
  ScaleP(Control, f);
}

void TCommonSpline::Translate(double dx, double dy, double dz) {
  TCommonGraphObj::Translate(dx, dy, dz);
  TranslateP(Control, dx, dy, dz);
}

void TCommonSpline::Rotate(double angle, double cx, double cy) {
  TCommonGraphObj::Rotate(angle, cx, cy);
  RotateXY(Control, std::cos(angle), std::sin(angle), cx, cy);
}

void TCommonSpline::Draw(TCommonRenderer& renderer) const { DrawConic(renderer, P1.D(), Control.D(), P2.D(), Weight); }

double TCommonSpline::Length() const {
  double sum = 0;
  Vec3d prev = P1.D();
  // Sum of 128 equal-parameter chords, which cannot exceed the curve's true length.
  for (int k = 1; k <= 128; ++k) {
    const Vec3d p = At(k / 128.0);
    sum += Distance3(prev, p);
    prev = p;
  }
  return sum;
}

std::unique_ptr<TCommonGraphObj> TCommonSpline::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommonSpline>(P1, Tag, Weight, P2, Control), reversed);
}

// ===========================================================================
// TCommon5XLine
// ===========================================================================

TCommon5XLine::TCommon5XLine(const Vec3f& p1, const Vec3f& endVector, const Vec3f& startVector, std::int32_t tag,
                             const Vec3f& p2)
    : TCommonLine(kCommon5XLine, p1, tag, p2), StartVector(startVector), EndVector(endVector) {}

void TCommon5XLine::Reverse() {
  TCommonLine::Reverse();
  // The vectors swap along with the ends, so each one stays with its end.
  std::swap(StartVector, EndVector);
}

std::unique_ptr<TCommonGraphObj> TCommon5XLine::Clone(bool reversed) const {
  // Arguments follow the constructor's order, with the end vector before the start vector.
  return Finish(std::make_unique<TCommon5XLine>(P1, EndVector, StartVector, Tag, P2), reversed);
}

}  // namespace qm
