#include "common/common_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <sstream>
#include <utility>

#include "common/conics.h"

namespace qm {

namespace {

// 1 for millimetres, 25.4 for inches; a corrupt setting counts as 1.
double UnitFactor(double f) { return std::isfinite(f) && f > 0 ? f : 1.0; }

Vec3d Undefined() { return kUndefinedPoint.D(); }

// Angle a brought into [0, 2π).
double Wrap(double a) {
  a = std::fmod(a, TwoPi);
  if (a < 0) a += TwoPi;
  return a;
}

void RotateXY(Vec3f& p, double c, double s, double cx, double cy) {
  const double dx = p.x - cx, dy = p.y - cy;
  p.x = static_cast<float>(cx + dx * c - dy * s);
  p.y = static_cast<float>(cy + dx * s + dy * c);
}

void ScaleP(Vec3f& p, double f) {
  p.x = static_cast<float>(p.x * f);
  p.y = static_cast<float>(p.y * f);
  p.z = static_cast<float>(p.z * f);
}

void TranslateP(Vec3f& p, double dx, double dy, double dz) {
  p.x = static_cast<float>(p.x + dx);
  p.y = static_cast<float>(p.y + dy);
  p.z = static_cast<float>(p.z + dz);
}

// "%3.3f" numbers joined by ",".
std::string Numbers(std::initializer_list<double> values) {
  std::string s;
  char buf[64];
  bool first = true;
  for (double v : values) {
    std::snprintf(buf, sizeof buf, "%3.3f", v);
    if (!first) s += ',';
    s += buf;
    first = false;
  }
  return s;
}

// The signed turn of the direction from `point` to the chord's ends.
double ChordWinding(const Vec3f& point, const Vec3f& p1, const Vec3f& p2) {
  return NormalizedDifference(Angle(point.x, point.y, p2.x, p2.y), Angle(point.x, point.y, p1.x, p1.y));
}

// A chord's winding corrected to the sense of the circle it bulges on when
// the point lies strictly inside that circle.
double ArcWinding(double w, const Vec3f& point, TPointD centre, double radius) {
  if (Distance(centre, point.XY()) < std::fabs(radius)) {
    if (radius >= 0 && w < 0) w += TwoPi;
    else if (radius < 0 && w > 0) w -= TwoPi;
  }
  return w;
}

TSegment SegmentOf(const TCommonGraphObj& e) { return {e.P1.XY(), e.P2.XY()}; }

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

// Pre-order walk of a chain tree with an explicit stack, children in order.
template <class Chain, class F>
void WalkTree(Chain& top, F&& f) {
  std::vector<Chain*> stack{&top};
  while (!stack.empty()) {
    Chain* c = stack.back();
    stack.pop_back();
    f(*c);
    const auto& kids = c->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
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

Vec3d TCommonGraphObj::PointAtFraction(double t) const {
  return {P1.x + t * (static_cast<double>(P2.x) - P1.x), P1.y + t * (static_cast<double>(P2.y) - P1.y), P1.z};
}

Vec3d TCommonGraphObj::PointAtLength(double s) const {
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

TCommonLine::TCommonLine(std::int32_t kind, const Vec3f& p1, std::int32_t tag, const Vec3f& p2)
    : TCommonGraphObj(kind, tag) {
  P1 = p1;
  P2 = p2;
}

void TCommonLine::DrawOnCanvas(TCommonView& view) const {
  const TPointD pts[2] = {P1.XY(), P2.XY()};
  view.Polyline(pts, 2);
}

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
  if (!arc.Geometry(a)) return LineLine(SegmentOf(*this), SegmentOf(arc), P1.z);
  return LineArc(SegmentOf(*this), a, P1.z);
}

TCommonIntersection TCommonLine::Intersect(const TCommonGraphObj& other) const { return other.IntersectLine(*this); }

void TCommonLine::Dump(std::ostream& out) const { out << "Line : " << Numbers({P1.x, P1.y, P2.x, P2.y}) << "\n"; }

void TCommonLine::Draw(TCommonRenderer& renderer) const { renderer.Line(P1.D(), P2.D()); }

void TCommonLine::MidAndNormal(double d, Vec3d& mid, Vec3d& off) const {
  mid = {(static_cast<double>(P1.x) + P2.x) / 2, (static_cast<double>(P1.y) + P2.y) / 2,
         (static_cast<double>(P1.z) + P2.z) / 2};
  off = mid;
  const double dx = static_cast<double>(P2.x) - P1.x, dy = static_cast<double>(P2.y) - P1.y;
  const double len = std::hypot(dx, dy);
  if (len > 0) {
    off.x += d * dy / len;
    off.y -= d * dx / len;
  }
}

std::unique_ptr<TCommonGraphObj> TCommonLine::SplitAt(const Vec3f& point) {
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
  const ArcFromBulgeResult r = ArcFromBulge(Bulge, P1.XY(), P2.XY(), UnitFactor(unitFactor));
  if (!r.ok || !std::isfinite(r.arc.Radius)) return false;
  arc = r.arc;
  return true;
}

// The bulge is tan(θ/4) by definition; this is the same angle the end
// angles give, without their wrap-around at a full turn.
double TCommonArc::Sweep() const {
  TArcRec arc;
  return Geometry(arc) ? 4 * std::atan(std::fabs(static_cast<double>(Bulge))) : 0;
}

void TCommonArc::DrawOnCanvas(TCommonView& view) const {
  TArcRec arc;
  if (!Geometry(arc) || std::fabs(Bulge) >= 10000) {
    const TPointD pts[2] = {P1.XY(), P2.XY()};
    view.Polyline(pts, 2);
    return;
  }
  const double r = std::fabs(arc.Radius);
  const double sweepDeg = RadToDeg(Sweep());
  const double stepDeg = std::max(0.5, view.StepLength() / r);
  const double steps = std::round(sweepDeg / stepDeg) + 1;
  // At most 721 steps: the sweep is below 360° and a step at least 0.5°.
  const int n = std::max(8, std::isfinite(steps) ? static_cast<int>(std::min(steps, 721.0)) : 8);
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
  if (std::fabs(point.x - P1.x) <= 1e-7 && std::fabs(point.y - P1.y) <= 1e-7) return 0;
  const double a = Angle(arc.Center, XY(point));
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
  const TBox box = ArcExtents(arc);
  min = {static_cast<float>(box.Min.x), static_cast<float>(box.Min.y), std::min(P1.z, P2.z)};
  max = {static_cast<float>(box.Max.x), static_cast<float>(box.Max.y), std::max(P1.z, P2.z)};
}

// Keeps the centre and radius: the moved end's angle changes and the bulge
// follows it.
void TCommonArc::MoveEndPoint(const Vec3f& point, bool start) {
  TArcRec arc;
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
  const double a = arc.StartAngle + (arc.Radius > 0 ? 1 : -1) * t * Sweep();
  const double r = std::fabs(arc.Radius);
  return {arc.Center.x + r * std::cos(a), arc.Center.y + r * std::sin(a), P1.z};
}

Vec3d TCommonArc::PointAtLength(double s) const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonGraphObj::PointAtLength(s);
  const double r = std::fabs(arc.Radius);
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
  if (!arcA && !arcB) return LineLine(SegmentOf(*this), SegmentOf(other), P1.z);
  if (!arcA) return LineArc(SegmentOf(*this), b, P1.z);
  if (!arcB) return LineArc(SegmentOf(other), a, P1.z);
  TCommonIntersection r;
  const IntersectResult x = ArcArc(a, b);
  if (x.count >= 1) r.first = {x.p1.x, x.p1.y, P1.z};
  if (x.count >= 2) r.second = {x.p2.x, x.p2.y, P1.z};
  r.count = std::min(x.count, 2);
  return r;
}

TCommonIntersection TCommonArc::Intersect(const TCommonGraphObj& other) const { return other.IntersectArc(*this); }

double TCommonArc::StartDirection() const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonGraphObj::StartDirection();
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
  off = {mid.x + k * (mid.x - arc.Center.x), mid.y + k * (mid.y - arc.Center.y), mid.z};
}

std::unique_ptr<TCommonGraphObj> TCommonArc::SplitAt(const Vec3f& point) {
  TArcRec arc;
  if (!Geometry(arc)) return nullptr;
  TArcRec rest = arc;
  rest.StartAngle = Angle(arc.Center, point.XY());
  auto part = std::make_unique<TCommonArc>(point, Tag, static_cast<float>(BulgeFromArc(rest)), P2);
  MoveEnd(point);
  return part;
}

double TCommonArc::Length() const {
  TArcRec arc;
  if (!Geometry(arc)) return Distance3(P1.D(), P2.D());
  return std::fabs(Sweep() * arc.Radius);
}

std::unique_ptr<TCommonGraphObj> TCommonArc::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommonArc>(P1, Tag, Bulge, P2), reversed);
}

std::unique_ptr<TCommonGraphObj> TCommonArc::Offset(double d) const {
  TArcRec arc;
  if (!Geometry(arc)) return TCommonLine(P1, Tag, P2).Offset(d);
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
  auto oa = a.Offset(d);
  auto on = next.Offset(d);
  if (!oa || !on) return j;
  const TCommonIntersection x = oa->Intersect(*on);
  const Vec3d end = oa->GetEndD();
  const double reach = 20 * std::fabs(d);
  Vec3d kept[2];
  int n = 0;
  for (int i = 0; i < x.count && i < 2; ++i) {
    const Vec3d& p = i == 0 ? x.first : x.second;
    if (Distance3(p, end) <= reach) kept[n++] = p;
  }
  if (n == 0) {
    j.connector = std::make_unique<TCommonLine>(oa->GetEnd(), a.Tag, on->GetStart());
  } else {
    Vec3d pick = kept[0];
    if (n == 2) {
      const Vec3d s = on->GetStartD();
      const Vec3d mid{(end.x + s.x) / 2, (end.y + s.y) / 2, (end.z + s.z) / 2};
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

Vec3f TCommonCircle::GetStart() const { return {Centre.x + std::fabs(Radius), Centre.y, Centre.z}; }
Vec3f TCommonCircle::GetEnd() const { return GetStart(); }

void TCommonCircle::MoveEnd(const Vec3f& point) {
  const float r = static_cast<float>(Distance(Centre.XY(), point.XY()));
  Radius = Radius < 0 ? -r : r;
}

double TCommonCircle::WindingAngle(const Vec3f& point) const {
  return Distance(Centre.XY(), point.XY()) < std::fabs(Radius) ? TwoPi : 0;
}

void TCommonCircle::Reverse() {
  std::swap(P1, P2);
  Radius = -Radius;
}

void TCommonCircle::Scale(double f) {
  ScaleP(Centre, f);
  Radius = static_cast<float>(Radius * f);
}

void TCommonCircle::Translate(double dx, double dy, double dz) { TranslateP(Centre, dx, dy, dz); }

void TCommonCircle::Rotate(double angle, double cx, double cy) {
  RotateXY(Centre, std::cos(angle), std::sin(angle), cx, cy);
}

double TCommonCircle::Length() const { return TwoPi * std::fabs(Radius); }

std::unique_ptr<TCommonGraphObj> TCommonCircle::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommonCircle>(Centre, Tag, Radius), reversed);
}

TCommonPoint::TCommonPoint(const Vec3f& point, std::int32_t tag) : TCommonGraphObj(kCommonPoint, tag) {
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
  const Result<TCircleEq> circle = CircleFrom(CircleFromMode::ThreePoints, a, m, b);
  if (!circle.ok() || !std::isfinite(circle.value.Radius)) return w;
  const bool ccw = (m.x - a.x) * (b.y - m.y) - (m.y - a.y) * (b.x - m.x) > 0;
  return ArcWinding(w, point, circle.value.Center, ccw ? circle.value.Radius : -circle.value.Radius);
}

double TCommonSpline::StartDirection() const { return Angle(P1.x, P1.y, Control.x, Control.y); }
double TCommonSpline::EndDirection() const { return Angle(Control.x, Control.y, P2.x, P2.y); }

void TCommonSpline::Scale(double f) {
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
  std::swap(StartVector, EndVector);
}

std::unique_ptr<TCommonGraphObj> TCommon5XLine::Clone(bool reversed) const {
  return Finish(std::make_unique<TCommon5XLine>(P1, EndVector, StartVector, Tag, P2), reversed);
}

// ===========================================================================
// TCommonChain
// ===========================================================================

// The children of one parent, for nesting: a grid of square cells (about
// the size of a typical child) holding each child's box in every cell it
// overlaps and each first point in its cell. Boxes over more than 64 cells
// are "wide" and chains whose box or first point cannot be placed are
// "loose"; every query examines those two lists, and the grid is rebuilt
// with the children's upper-quartile size when they grow past an eighth of
// the children (at most once per doubling, so adding stays O(1) amortised).
struct TNestIndex {
  double cell = 0;  // 0 until a child with a size is placed
  std::unordered_map<std::uint64_t, std::vector<TCommonChain*>> boxCells;
  std::unordered_map<std::uint64_t, std::vector<TCommonChain*>> firstCells;
  std::vector<TCommonChain*> wide;
  std::vector<TCommonChain*> loose;
  std::size_t count = 0;
  std::size_t countAtBuild = 0;
  std::uint64_t nextOrder = 0;

  static constexpr double kMaxCoord = 1e9;  // cell coordinates stay within Int32
  static constexpr double kMaxCells = 64;

  static Vec3f FirstPoint(const TCommonChain& c) {
    const TCommonGraphObj* f = c.FirstEntity();
    return f ? f->GetStart() : kUndefinedPoint;
  }
  static double SizeOf(const TCommonChain& c) {
    const double w = static_cast<double>(c.MaxPt.x) - c.MinPt.x, h = static_cast<double>(c.MaxPt.y) - c.MinPt.y;
    const double s = std::max(w, h);
    return std::isfinite(s) && s > 0 ? s : 0;
  }
  bool CellOf(double x, double y, std::int64_t& ix, std::int64_t& iy) const {
    if (!(cell > 0)) return false;
    const double fx = std::floor(x / cell), fy = std::floor(y / cell);
    if (!(std::fabs(fx) < kMaxCoord) || !(std::fabs(fy) < kMaxCoord)) return false;
    ix = static_cast<std::int64_t>(fx);
    iy = static_cast<std::int64_t>(fy);
    return true;
  }
  static std::uint64_t Key(std::int64_t ix, std::int64_t iy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) | static_cast<std::uint32_t>(iy);
  }
  // The cells of c's box; false when it has none (not finite, or empty).
  bool BoxCells(const TCommonChain& c, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1) const {
    if (!(c.MinPt.x <= c.MaxPt.x && c.MinPt.y <= c.MaxPt.y)) return false;
    return CellOf(c.MinPt.x, c.MinPt.y, x0, y0) && CellOf(c.MaxPt.x, c.MaxPt.y, x1, y1);
  }

  // Where a chain goes; Remove recomputes the same from the same fields.
  template <class Op>
  void Place(TCommonChain* c, Op&& op) {
    bool isLoose = false;
    std::int64_t x0, y0, x1, y1;
    if (!BoxCells(*c, x0, y0, x1, y1)) {
      isLoose = true;
    } else if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) > kMaxCells) {
      op(wide, c);
    } else {
      for (std::int64_t ix = x0; ix <= x1; ++ix)
        for (std::int64_t iy = y0; iy <= y1; ++iy) op(boxCells[Key(ix, iy)], c);
    }
    const Vec3f f = FirstPoint(*c);
    std::int64_t fx, fy;
    if (CellOf(f.x, f.y, fx, fy)) op(firstCells[Key(fx, fy)], c);
    else isLoose = true;
    if (isLoose) op(loose, c);
  }

  void Insert(TCommonChain* c) {
    if (!(cell > 0)) cell = SizeOf(*c);
    Place(c, [](std::vector<TCommonChain*>& v, TCommonChain* x) { v.push_back(x); });
  }

  void Add(TCommonChain* c, const std::vector<std::unique_ptr<TCommonChain>>& all) {
    c->nestOrder_ = nextOrder++;
    ++count;
    Insert(c);
    const std::size_t odd = wide.size() + loose.size();
    if (odd > 64 && odd * 8 > count && count >= 2 * countAtBuild) Rebuild(all);
  }

  void Remove(TCommonChain* c) {
    --count;
    Place(c, [](std::vector<TCommonChain*>& v, TCommonChain* x) { std::erase(v, x); });
  }

  // A new grid for the children as they are now (their order kept).
  void Rebuild(const std::vector<std::unique_ptr<TCommonChain>>& all) {
    std::vector<double> sizes;
    for (const auto& c : all) {
      if (!c) continue;
      if (const double s = SizeOf(*c); s > 0) sizes.push_back(s);
    }
    if (!sizes.empty()) {
      const std::size_t at = sizes.size() * 3 / 4;
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(at), sizes.end());
      cell = sizes[at];
    }
    boxCells.clear();
    firstCells.clear();
    wide.clear();
    loose.clear();
    countAtBuild = count;
    for (const auto& c : all) {
      if (c) Insert(c.get());
    }
  }

  static void InListOrder(std::vector<TCommonChain*>& v) {
    std::sort(v.begin(), v.end(), [](const TCommonChain* a, const TCommonChain* b) {
      return a->nestOrder_ < b->nestOrder_;
    });
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }

  // The children whose box passes Contains' box test for t, in list order.
  std::vector<TCommonChain*> BoxesHolding(const Vec3f& t) const {
    std::vector<TCommonChain*> out;
    auto take = [&](const std::vector<TCommonChain*>& v) {
      for (TCommonChain* c : v) {
        if (c->MinPt.x < t.x && t.x <= c->MaxPt.x && c->MinPt.y <= t.y && t.y <= c->MaxPt.y) out.push_back(c);
      }
    };
    std::int64_t ix, iy;
    if (CellOf(t.x, t.y, ix, iy)) {
      if (auto it = boxCells.find(Key(ix, iy)); it != boxCells.end()) take(it->second);
    }
    take(wide);
    take(loose);
    InListOrder(out);
    return out;
  }

  // The children whose first point passes the box test of `c`'s Contains,
  // in list order.
  std::vector<TCommonChain*> FirstPointsIn(const TCommonChain& c) const {
    std::vector<TCommonChain*> out;
    auto take = [&](const std::vector<TCommonChain*>& v) {
      for (TCommonChain* child : v) {
        const Vec3f f = FirstPoint(*child);
        if (c.MinPt.x < f.x && f.x <= c.MaxPt.x && c.MinPt.y <= f.y && f.y <= c.MaxPt.y) out.push_back(child);
      }
    };
    std::int64_t x0, y0, x1, y1;
    if (BoxCells(c, x0, y0, x1, y1) &&
        static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) <= static_cast<double>(firstCells.size())) {
      for (std::int64_t ix = x0; ix <= x1; ++ix)
        for (std::int64_t iy = y0; iy <= y1; ++iy) {
          if (auto it = firstCells.find(Key(ix, iy)); it != firstCells.end()) take(it->second);
        }
    } else {
      for (const auto& [key, v] : firstCells) take(v);
    }
    take(loose);
    InListOrder(out);
    return out;
  }
};

void TCommonChain::ForgetInParent() const {
  if (parent_) parent_->nestIndex_.reset();
}

void TCommonChain::FreeTree(std::vector<std::unique_ptr<TCommonChain>>&& chains) {
  std::vector<std::unique_ptr<TCommonChain>> stack = std::move(chains);
  chains.clear();
  while (!stack.empty()) {
    std::unique_ptr<TCommonChain> c = std::move(stack.back());
    stack.pop_back();
    if (!c) continue;  // a hole of a child list
    // Its children go on the stack first, so its destructor frees no chain.
    for (auto& child : c->children_) {
      if (child) stack.push_back(std::move(child));
    }
    c->children_.clear();
  }
}

namespace {

void ReverseList(TCommonList& list) {
  std::reverse(list.begin(), list.end());
  for (auto& e : list) {
    if (IsEntityKind(e->Kind)) e->Reverse();
  }
}

}  // namespace

TCommonChain::TCommonChain(std::int32_t number, std::int32_t tag, std::int32_t colour, TCommonChain* parent)
    : TCommonGraphObj(kCommonChain, tag), Number(number), Colour(colour), parent_(parent) {}

TCommonChain::~TCommonChain() { FreeTree(std::move(children_)); }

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

TCommonChain& TCommonChain::AddChild(std::unique_ptr<TCommonChain> chain) {
  chain->parent_ = this;
  chain->listPos_ = children_.size();
  children_.push_back(std::move(chain));
  TCommonChain& added = *children_.back();
  if (nestIndex_) nestIndex_->Add(&added, children_);
  return added;
}

void TCommonChain::Compact() const {
  std::erase(children_, nullptr);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->listPos_ = i;
  holes_ = 0;
}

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
  const bool apart = !(std::fabs(s.x - e.x) <= tolerance) || !(std::fabs(s.y - e.y) <= tolerance) ||
                     !(std::fabs(s.z - e.z) <= tolerance);
  if (Direction == 0 && apart) return;
  first->MoveStart(e);
}

void TCommonChain::JoinAndStoreEnds(float tolerance) {
  Join(tolerance);
  StartPoint(false);
  EndPoint(false);
}

void TCommonChain::RemoveEntity(const TCommonGraphObj* entity) {
  auto it = std::find_if(entities_.begin(), entities_.end(), [&](const auto& e) { return e.get() == entity; });
  if (it == entities_.end()) return;
  entities_.erase(it);
  RecalcExtent();
}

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

bool TCommonChain::Contains(const Vec3f& point) const {
  if (DirectionSign() == 0) return false;
  if (!(MinPt.x < point.x && point.x <= MaxPt.x && MinPt.y <= point.y && point.y <= MaxPt.y)) return false;
  double sum = 0;
  for (const auto& e : entities_) {
    if (IsEntityKind(e->Kind)) sum += e->WindingAngle(point);
  }
  return std::fabs(std::fabs(sum) - TwoPi) < 0.001;
}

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

double TCommonChain::Length() const {
  double sum = 0;
  for (const auto& e : entities_) {
    if (IsEntityKind(e->Kind)) sum += e->Length();
  }
  return sum;
}

void TCommonChain::ClearTags() {
  WalkTree(*this, [](TCommonChain& c) {
    c.Tag = 0;
    for (auto* list : {&c.entities_, &c.leadIn_, &c.leadOut_}) {
      for (auto& e : *list) e->ClearTags();
    }
  });
}

// ===========================================================================
// TCommonGroup
// ===========================================================================

namespace {

std::string CutName(std::string_view name) {
  name = name.substr(0, std::min(name.find('\0'), kCommonNameBytes));
  return std::string(name);
}

}  // namespace

TCommonGroup::TCommonGroup(std::string_view name, std::int32_t tag, std::int32_t colour)
    : TCommonGraphObj(kCommonGroup, tag),
      Name(CutName(name)),
      Colour(static_cast<std::int16_t>(colour)),
      Params(DefaultParamBlock()),
      root_(std::make_unique<TCommonChain>(1, tag, colour, nullptr)) {}

std::unique_ptr<TCommonChain> TCommonGroup::InsertChain(std::unique_ptr<TCommonChain> chain, TCommonChain& parent,
                                                        bool nest) {
  if (!nest) {
    ++ChainCount;
    TCommonChain& c = parent.AddChild(std::move(chain));
    c.SetLevel(parent.Level + 1);
    GrowExtent(c.MinPt, c.MaxPt);
    return nullptr;
  }
  const TCommonGraphObj* first = chain->FirstEntity();
  const Vec3f test = first ? first->GetStart() : kUndefinedPoint;
  TCommonChain* p = &parent;
  if (p->FirstEntity() && !p->Contains(test)) return chain;
  auto indexOf = [](TCommonChain& c) -> TNestIndex& {
    if (!c.nestIndex_) {
      c.nestIndex_ = std::make_unique<TNestIndex>();
      c.Compact();
      for (auto& child : c.children_) child->nestOrder_ = c.nestIndex_->nextOrder++;
      c.nestIndex_->count = c.children_.size();
      c.nestIndex_->Rebuild(c.children_);
    }
    return *c.nestIndex_;
  };
  // Descend while a child contains the test point (the first in list
  // order); every level passed counts the chain once more.
  for (;;) {
    ++ChainCount;
    TCommonChain* into = nullptr;
    for (TCommonChain* child : indexOf(*p).BoxesHolding(test)) {
      if (child->Contains(test)) {
        into = child;
        break;
      }
    }
    if (!into) break;
    p = into;
  }
  // The chain becomes p's child and first takes under itself, in list
  // order, every sibling whose first point it contains.
  TNestIndex& index = indexOf(*p);
  std::vector<TCommonChain*> taken;
  for (TCommonChain* child : index.FirstPointsIn(*chain)) {
    if (chain->Contains(TNestIndex::FirstPoint(*child))) taken.push_back(child);
  }
  if (!taken.empty()) {
    for (TCommonChain* child : taken) index.Remove(child);
    // Taken in list order; each leaves a hole in the parent's list.
    for (TCommonChain* child : taken) chain->AddChild(std::move(p->children_[child->listPos_]));
    p->holes_ += taken.size();
    if (p->holes_ * 2 > p->children_.size()) p->Compact();
  }
  TCommonChain& c = p->AddChild(std::move(chain));
  c.SetLevel(p->Level + 1);
  GrowExtent(c.MinPt, c.MaxPt);
  return nullptr;
}

void TCommonGroup::AddChain(std::unique_ptr<TCommonChain> chain, bool nest) {
  chain->RecalcExtent();
  if (nest) chain->ComputeDirection();
  // Only a root that holds entities (read from a foreign file) refuses a
  // chain; it then goes in without nesting.
  if (auto refused = InsertChain(std::move(chain), *root_, nest)) InsertChain(std::move(refused), *root_, false);
}

bool TCommonGroup::RecalcExtent(bool onlyVisible, bool onlyStyleOne) {
  if ((onlyVisible && Visible != 1) || (onlyStyleOne && Style != 1)) return false;
  MinPt = kEmptyMin;
  MaxPt = kEmptyMax;
  for (const auto& c : root_->Children()) {
    c->RecalcExtent();
    GrowExtent(c->MinPt, c->MaxPt);
  }
  return true;
}

void TCommonGroup::RemoveChain(const TCommonChain* chain) {
  if (!root_->DetachChild(chain)) return;  // freed (without recursion) here
  RecalcExtent(false, false);
}

void TCommonGroup::GetExtent(Vec3f& min, Vec3f& max) const {
  min = MinPt;
  max = MaxPt;
}

void TCommonGroup::Scale(double f) {
  TCommonGraphObj::Scale(f);
  ScaleP(MinPt, f);
  ScaleP(MaxPt, f);
  root_->Scale(f);
}

void TCommonGroup::Translate(double dx, double dy, double dz) {
  TCommonGraphObj::Translate(dx, dy, dz);
  TranslateP(MinPt, dx, dy, dz);
  TranslateP(MaxPt, dx, dy, dz);
  root_->Translate(dx, dy, dz);
}

void TCommonGroup::Rotate(double angle, double cx, double cy) {
  TCommonGraphObj::Rotate(angle, cx, cy);
  RotateXY(MinPt, std::cos(angle), std::sin(angle), cx, cy);
  RotateXY(MaxPt, std::cos(angle), std::sin(angle), cx, cy);
  root_->Rotate(angle, cx, cy);
}

void TCommonGroup::Dump(std::ostream& out) const {
  out << "Group : " << Name << "\n";
  out << "Group : " << Numbers({MinPt.x, MinPt.y, MaxPt.x, MaxPt.y}) << "\n";
  out << "Group sons count: " << ChainTotal() << " Group Entity count: " << root_->EntityCount() << "\n";
  for (const auto& c : root_->Children()) {
    out << "Entity count :" << c->EntityCount() << "\n";
    c->Dump(out);
  }
}

void TCommonGroup::ClearTags() {
  Tag = 0;
  root_->ClearTags();
}

// ===========================================================================
// TCommonGalaxy
// ===========================================================================

TCommonGalaxy::TCommonGalaxy(std::int32_t tag, float version) : TCommonGraphObj(kCommonGalaxy, tag) {
  Header.Version = version;
}

TCommonGalaxy::~TCommonGalaxy() = default;

TCommonGroup& TCommonGalaxy::AddGroup(std::unique_ptr<TCommonGroup> group) {
  group->RecalcExtent(false, false);
  GrowExtent(group->MinPt, group->MaxPt);
  groups_.push_back(std::move(group));
  return *groups_.back();
}

TCommonGroup& TCommonGalaxy::AppendGroup(std::unique_ptr<TCommonGroup> group) {
  groups_.push_back(std::move(group));
  return *groups_.back();
}

void TCommonGalaxy::RecalcExtent(bool onlyVisible, bool onlyStyleOne) {
  MinPt = kEmptyMin;
  MaxPt = kEmptyMax;
  for (const auto& g : groups_) {
    if (g->RecalcExtent(onlyVisible, onlyStyleOne)) GrowExtent(g->MinPt, g->MaxPt);
  }
}

void TCommonGalaxy::RemoveGroup(const TCommonGroup* group) {
  auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto& g) { return g.get() == group; });
  if (it == groups_.end()) return;
  groups_.erase(it);
  RecalcExtent(false, false);
}

void TCommonGalaxy::DropEmptyGroups() {
  std::erase_if(groups_, [](const auto& g) { return g->ChainTotal() == 0; });
}

TCommonGroup* TCommonGalaxy::FindGroup(std::string_view name) const {
  for (const auto& g : groups_) {
    if (g->Name == name) return g.get();
  }
  return nullptr;
}

std::int64_t TCommonGalaxy::CountEntities() const {
  std::int64_t n = 0;
  for (const auto& g : groups_) {
    WalkTree(g->Root(), [&](const TCommonChain& c) {
      n += static_cast<std::int64_t>(c.Entities().size() + c.LeadIn().size() + c.LeadOut().size());
    });
  }
  return n;
}

void TCommonGalaxy::GetExtent(Vec3f& min, Vec3f& max) const {
  min = MinPt;
  max = MaxPt;
}

void TCommonGalaxy::Scale(double f) {
  TCommonGraphObj::Scale(f);
  ScaleP(MinPt, f);
  ScaleP(MaxPt, f);
  for (auto& g : groups_) g->Scale(f);
}

void TCommonGalaxy::Translate(double dx, double dy, double dz) {
  TCommonGraphObj::Translate(dx, dy, dz);
  TranslateP(MinPt, dx, dy, dz);
  TranslateP(MaxPt, dx, dy, dz);
  for (auto& g : groups_) g->Translate(dx, dy, dz);
}

void TCommonGalaxy::Rotate(double angle, double cx, double cy) {
  TCommonGraphObj::Rotate(angle, cx, cy);
  RotateXY(MinPt, std::cos(angle), std::sin(angle), cx, cy);
  RotateXY(MaxPt, std::cos(angle), std::sin(angle), cx, cy);
  for (auto& g : groups_) g->Rotate(angle, cx, cy);
}

void TCommonGalaxy::Dump(std::ostream& out) const {
  for (const auto& g : groups_) g->Dump(out);
}

void TCommonGalaxy::Draw(TCommonRenderer& renderer) const {
  renderer.Begin();
  const int palette = renderer.PaletteSize();
  for (const auto& g : groups_) {
    if (g->Visible == 0) continue;
    if (palette > 0) {
      int colour = ((g->Colour % palette) + palette) % palette;
      if (colour == renderer.BackgroundColour()) ++colour;
      if (colour >= palette) colour = 0;
      renderer.SetColour(colour);
    }
    std::uint16_t dash = 0;
    if (g->Style & 1) dash = 0x9999;
    if (g->Style & 2) dash = 0xA5A5;
    if (dash) renderer.SetDash(dash);
    g->Draw(renderer);
    if (dash) renderer.SetDash(0);
  }
  renderer.End();
}

void TCommonGalaxy::ClearTags() {
  Tag = 0;
  for (auto& g : groups_) g->ClearTags();
}

}  // namespace qm
