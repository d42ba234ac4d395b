#include "model/curve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/conics.h"
#include "model/arc.h"
#include "model/group.h"
#include "model/line.h"
#include "model/canvas.h"
#include "model/circle.h"
#include "model/construct_util.h"
#include "model/shape_util.h"
#include "model/tangent.h"

namespace qm {

double BulgeBetween(TPointD center, bool ccw, TPointD a, TPointD b) {
  TArcRec rec;
  rec.Center = center;
  rec.Radius = ccw ? 1 : -1;
  rec.StartAngle = Angle(center, a);
  rec.EndAngle = Angle(center, b);
  return BulgeFromArc(rec);
}

namespace curve {

using namespace shape;

chords::Path PathOf(const TArcRec& rec) {
  chords::Path p;
  p.center = rec.Center;
  p.radius = std::fabs(rec.Radius);
  const Result<double> start = ArcAngleToRadians(rec.StartAngle, rec.AngleUnit);
  p.start = start.ok() ? start.value : 0;
  p.sweep = Sweep(rec) * (rec.Radius < 0 ? -1 : 1);
  return p;
}

bool Intersect(const TArcRec& rec, const TCadObj& other, TMOptions& markers, TPointD& first) {
  markers.Clear();
  TSegment os;
  TArcRec oa;
  IntersectResult r;
  if (other.GetLineData(os))
    r = LineCircle(LineCircleMode::Line, rec.Center, std::fabs(rec.Radius), os);
  else if (other.GetArcData(oa))
    r = CircleCircle(rec.Center, std::fabs(rec.Radius), oa.Center, std::fabs(oa.Radius), Tol6);
  if (r.count >= 1) AddMarker(markers, r.p1);
  if (r.count >= 2) AddMarker(markers, r.p2);
  if (markers.Empty()) return false;
  first = markers.First()->point;
  return true;
}

int Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill, bool highlighted, const chords::Path& path,
         int minChords, const TPointD* first, const TPointD* last) {
  const int n = chords::ChordCount(path.radius, path.sweep, canvas.PixelSize(), minChords);
  TBox region = chords::WindowOf(canvas, 2);
  // Filling counts crossings along each row, so only rows outside the view
  // may be left out.
  if (fill == 1) region = {{-FarValue, region.Min.y}, {FarValue, region.Max.y}};
  const std::vector<TSegment> cs = chords::Chords(path, n, &region, first, last);
  for (const TSegment& c : cs) {
    canvas.DrawLine(mode < 0, highlighted, c.P1, c.P2);
    if (fill == 1) canvas.AddFillEdge(c.P1, c.P2);
  }
  return static_cast<int>(cs.size());
}

int DrawAnimated(TCanvas& canvas, std::int32_t phase, const chords::Path& path, int minChords, const TPointD* first,
                 const TPointD* last) {
  const int n = chords::ChordCount(path.radius, path.sweep, canvas.PixelSize(), minChords);
  const TBox region = chords::WindowOf(canvas, 2);
  const std::vector<TSegment> cs = chords::Chords(path, n, &region, first, last);
  for (const TSegment& c : cs) canvas.DrawAnimatedLine(true, phase, c.P1, c.P2);
  return static_cast<int>(cs.size());
}

bool InFrame(const TCanvas& frame, bool entirely, const chords::Path& path, const TBox& ext, int minChords) {
  if (entirely) {
    // Every point of the curve lies in the band exactly when its box does.
    return frame.PointInBand(ext.Min) && frame.PointInBand(ext.Max) && frame.PointInBand({ext.Min.x, ext.Max.y}) &&
           frame.PointInBand({ext.Max.x, ext.Min.y});
  }
  const double px = frame.PixelSize();
  const int n = chords::ChordCount(path.radius, path.sweep, px, minChords);
  TBox band;
  TBox region;
  const TBox* where = nullptr;
  if (frame.BandBox(band)) {
    const double m = 2 * px;
    region = {{std::min(band.Min.x, band.Max.x) - m, std::min(band.Min.y, band.Max.y) - m},
              {std::max(band.Min.x, band.Max.x) + m, std::max(band.Min.y, band.Max.y) + m}};
    where = &region;
  }
  for (const TSegment& c : chords::Chords(path, n, where))
    if (frame.SegmentInBand(false, c.P1, c.P2)) return true;
  return false;
}

bool SameMagnitude(double a, double b) {
  const double x = std::fabs(a), y = std::fabs(b);
  return std::fabs(x - y) <= 1e-12 * std::max(x, y);
}

std::int32_t ScaleUnequally(const TCadObj& source, TCadGroup* group, TPointD centre, double radius, double start,
                            double sweep, double dx, double dy, double sx, double sy) {
  if (!group) return NotAvailable;
  auto map = [&](const Vec3d& p) { return Vec3d{p.x * sx + dx, p.y * sy + dy, p.z}; };
  // The pieces are what an entity may carry into a group: its layer, its
  // visibility and mark.
  const std::int16_t layer = source.Layer();
  const auto flags = static_cast<std::uint16_t>(source.Flags() & ~ofNotInserted);
  std::int32_t count = 0;
  for (const TConicSpan& s : ArcToConics(centre, radius, start, sweep)) {
    for (const TFittedSpan& f :
         ConicToArcs(map(s.p1), map(s.control), map(s.p2), s.weight, TConicPrecision::Fine)) {
      std::unique_ptr<TCadObj> piece;
      if (f.line) piece = std::make_unique<TCadLine>(layer, nullptr, flags, f.p1, f.p2);
      else piece = std::make_unique<TCadArc>(layer, nullptr, flags, f.p1, f.p2, f.bulge);
      if (group->InsertMember(std::move(piece))) ++count;
    }
  }
  return count;
}

// ---------------------------------------------------------------------------
// Construct
// ---------------------------------------------------------------------------

namespace {

// Appends arcs or circles with the prototype's Layer and Flags. They have
// no Owner: candidates are free until the layout inserts the chosen one
// (into the layer their Layer names). An arc or circle too small to have a
// record, or an arc whose ends coincide, is not produced: a case that
// yields only those has no solution.
class CurveSink {
 public:
  CurveSink(const TCadObj& proto, TExList<TCadObj>& result) : proto_(proto), result_(result) {}

  void Circle(TPointD c, double r) {
    if (!(r > Tol6) || !std::isfinite(r)) return;
    result_.Add(std::make_unique<TCadCirc>(proto_.Layer(), nullptr, proto_.Flags(), c, r));
    ++added_;
  }
  void Arc(TPointD c, bool ccw, TPointD a, TPointD b) {
    auto arc = std::make_unique<TCadArc>(proto_.Layer(), nullptr, proto_.Flags(), a, b, BulgeBetween(c, ccw, a, b));
    TArcRec rec;
    if (SamePoint(a, b, Tol6) || !arc->GetArcData(rec)) return;
    result_.Add(std::move(arc));
    ++added_;
  }
  // The arc of the circle about c from a to b of sweep at most π.
  void MinorArc(TPointD c, TPointD a, TPointD b) {
    const double cross = (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x);
    Arc(c, cross >= 0, a, b);
  }
  // The arc from a to b that passes through m.
  void ArcThrough(TPointD c, TPointD a, TPointD m, TPointD b) {
    if (SamePoint(m, a, Tol6) || SamePoint(m, b, Tol6)) return MinorArc(c, a, b);
    const double ta = Angle(c, a);
    const bool ccw = Travel(ta, Angle(c, m), true) <= Travel(ta, Angle(c, b), true);
    Arc(c, ccw, a, b);
  }
  int Added() const { return added_; }

  // n alternatives; otherwise `none`: −1 ("Problem in Object definition")
  // where the case answers so when it has no solution, else a silent
  // refusal.
  TConstructResult Done(TConstructResult none) const {
    if (added_ > 0) return TConstructResult::Count(added_);
    return none;
  }

 private:
  const TCadObj& proto_;
  TExList<TCadObj>& result_;
  int added_ = 0;
};

const TConstructResult kSilent = TConstructResult::Refuse();
const TConstructResult kProblem = TConstructResult::Code(construct::ObjectProblem);

std::vector<int> CasesOf(bool arcClass, int kind) {
  if (arcClass) {
    switch (kind) {
      case TCadArc::KindThreePoints: return {3, 12, 21, 30};
      case TCadArc::KindPointsRadius: return {2, 11, 20, 101};
      case TCadArc::KindCenterPoints: return {3};
      case TCadArc::KindCenterRadius: return {3, 11, 101};
      default: return {};
    }
  }
  switch (kind) {
    case TCadCirc::KindThreePoints: return {3, 12, 21, 30};
    case TCadCirc::KindPointsRadius: return {2, 11, 20};
    case TCadCirc::KindCenterRadius: return {1, 11, 20};
    case TCadCirc::KindCenterPoint: return {2};
    default: return {};
  }
}

// What every click code of the arc and circle tools reads.
struct TCurveJob {
  bool arcClass;
  int kind;
  double R;               // the radius box's value, made positive
  TConstructResult none;  // a case without a solution: silent for arcs, a circle tool says so
  TPointD P;              // the first fixed point; the origin without one
  TClicks fixed, tangent, normal;
};

TCarrier CarrierOf(const TClick& c) { return c.entity ? TCarrier::Of(*c.entity) : TCarrier{}; }

// Code 1: a circle by centre and radius.
TConstructResult CentreAndRadius(const TCurveJob& j, CurveSink& out) {
  out.Circle(j.P, j.R);
  return out.Done(kProblem);
}

// Code 2: centre and a point on the circle, or two points and the radius.
TConstructResult TwoPoints(const TCurveJob& j, CurveSink& out) {
  const TPointD P = j.P, Q = j.fixed[1].point;
  const double d = Distance(P, Q);
  if (d <= Eps) return kProblem;
  if (!j.arcClass && j.kind == TCadCirc::KindCenterPoint) {
    out.Circle(P, d);
    return out.Done(kProblem);
  }
  double r = j.R;
  if (2 * r < d - Tol6) return j.none;  // too far apart for the radius
  if (2 * r < d) r = d / 2;
  if (IsEqual(2 * r, d)) {
    const TPointD m = MidPoint(P, Q);
    if (j.arcClass) {
      out.Arc(m, true, P, Q);
      out.Arc(m, false, P, Q);
    } else {
      out.Circle(m, d / 2);
    }
    return out.Done(j.none);
  }
  const TriangleAnglesResult t = TriangleAngles(d, r, r);
  if (t.status != GeomStatus::Ok) return j.none;
  const double phi = Angle(P, Q);
  const TPointD X1 = Polar(P, r, phi + t.B), X2 = Polar(P, r, phi - t.B);
  for (TPointD X : {X1, X2}) {
    if (j.arcClass) {
      out.Arc(X, true, P, Q);
      out.Arc(X, false, P, Q);
    } else {
      out.Circle(X, r);
    }
  }
  return out.Done(j.none);
}

// Code 3: through three points, or a centre and the arc's two edges.
TConstructResult ThreePoints(const TCurveJob& j, CurveSink& out) {
  const TPointD P = j.P, Q = j.fixed[1].point, S = j.fixed[2].point;
  if (j.kind == TCadArc::KindThreePoints) {  // arcs and circles alike
    const Result<TCircleEq> c = CircleFrom(CircleFromMode::ThreePoints, P, Q, S);
    if (!c.ok()) return kProblem;
    if (j.arcClass)
      out.ArcThrough(c.value.Center, P, Q, S);
    else
      out.Circle(c.value.Center, c.value.Radius);
    return out.Done(kProblem);
  }
  // An edge clicked on the centre has no direction, and edges in one
  // direction leave no arc: no solution, and these tools say nothing.
  if (SamePoint(P, S, Eps) || SamePoint(P, Q, Eps)) return kSilent;
  if (j.kind == TCadArc::KindCenterPoints) {
    const double r = Distance(P, Q);
    out.Arc(P, true, Q, Polar(P, r, Angle(P, S)));
  } else {  // centre, radius and edges
    out.Arc(P, true, Polar(P, j.R, Angle(P, Q)), Polar(P, j.R, Angle(P, S)));
  }
  return out.Done(kSilent);
}

// Code 11: tangent to an entity, through the point with the radius, or
// centred at the point.
TConstructResult PointAndTangent(const TCurveJob& j, CurveSink& out) {
  const TCarrier E = CarrierOf(j.tangent[0]);
  if (E.kind == TCarrier::Kind::None) return kProblem;
  const TPointD P = j.P;
  const double R = j.R;
  const bool throughP = j.arcClass ? j.kind == TCadArc::KindPointsRadius : j.kind == TCadCirc::KindPointsRadius;
  if (throughP) {
    for (TPointD X : CirclesThroughPoint(P, E, R)) {
      if (j.arcClass) {
        const TPointD T = TouchPoint(E, X, R);
        out.Arc(X, true, P, T);
        out.Arc(X, false, P, T);
      } else {
        out.Circle(X, R);
      }
    }
    return out.Done(j.none);
  }
  // Centred at P.
  bool onCircle = false;
  const std::vector<double> radii = RadiiCentredAt(P, E, &onCircle);
  if (onCircle) return kProblem;
  for (double rho : radii) {
    if (!j.arcClass) {
      out.Circle(P, rho);
      continue;
    }
    // Half a circle, centred on the touching point.
    const TPointD T =
        E.IsLine() ? PointLineDistance(LineDistanceMode::Segment, P, E.seg).point : TouchPoint(E, P, rho);
    const double theta = Angle(P, T);
    out.Arc(P, true, Polar(P, rho, theta - HalfPi), Polar(P, rho, theta + HalfPi));
  }
  return out.Done(kProblem);
}

// Code 12: through two points, tangent to an entity.
TConstructResult TwoPointsAndTangent(const TCurveJob& j, CurveSink& out) {
  const TPointD P = j.P, Q = j.fixed[1].point;
  const TCarrier E = CarrierOf(j.tangent[0]);
  if (E.kind == TCarrier::Kind::None || SamePoint(P, Q, Eps)) return kProblem;
  const std::array<TCarrier, 3> objs{TCarrier::PointAt(P), TCarrier::PointAt(Q), E};
  for (const TCircleSol& s : CirclesTangentToThree(objs)) {
    if (j.arcClass)
      out.ArcThrough(s.center, P, TouchPoint(E, s.center, s.radius), Q);
    else
      out.Circle(s.center, s.radius);
  }
  return out.Done(kProblem);
}

// Code 20: tangent to two entities with the radius (an arc is the fillet).
TConstructResult TangentToTwo(const TCurveJob& j, CurveSink& out) {
  const TCarrier E1 = CarrierOf(j.tangent[0]), E2 = CarrierOf(j.tangent[1]);
  if (E1.kind == TCarrier::Kind::None || E2.kind == TCarrier::Kind::None) return kProblem;
  const double R = j.R;
  for (TPointD X : TangentCirclesOfRadius(E1, E2, R)) {
    if (j.arcClass) {
      const TPointD T1 = TouchPoint(E1, X, R), T2 = TouchPoint(E2, X, R);
      if (SamePoint(T1, T2, Tol6)) continue;  // touching both at one point: no fillet
      out.MinorArc(X, T1, T2);
    } else {
      out.Circle(X, R);
    }
  }
  return out.Done(j.none);
}

// Codes 21 and 30: tangent to three objects (code 21: the point between
// the two entities); an arc runs from the first touching point through the
// second to the third.
TConstructResult TangentToThree(const TCurveJob& j, const std::array<TCarrier, 3>& objs, TConstructResult none,
                                CurveSink& out) {
  for (const TCarrier& o : objs)
    if (o.kind == TCarrier::Kind::None) return kProblem;
  for (const TCircleSol& s : CirclesTangentToThree(objs)) {
    if (!j.arcClass) {
      out.Circle(s.center, s.radius);
      continue;
    }
    const TPointD T1 = TouchPoint(objs[0], s.center, s.radius), T2 = TouchPoint(objs[1], s.center, s.radius),
                  T3 = TouchPoint(objs[2], s.center, s.radius);
    if (SamePoint(T1, T3, Tol6)) continue;
    out.ArcThrough(s.center, T1, T2, T3);
  }
  return out.Done(none);
}

// Code 101: arcs from the point with the radius, normal to an entity.
TConstructResult PointAndNormal(const TCurveJob& j, CurveSink& out) {
  const TCarrier E = CarrierOf(j.normal[0]);
  if (E.kind == TCarrier::Kind::None) return kProblem;
  const TPointD P = j.P;
  const double R = j.R;
  for (TPointD X : OrthogonalCircles(P, R, E)) {
    std::vector<TPointD> meets;
    if (E.IsLine()) {
      const TPointD t = UnitDir(E.seg.P1, E.seg.P2);
      meets = {{X.x + R * t.x, X.y + R * t.y}, {X.x - R * t.x, X.y - R * t.y}};
    } else {
      const IntersectResult ir = CircleCircle(X, R, E.center, E.radius, Tol6);
      if (ir.count >= 1) meets.push_back(ir.p1);
      if (ir.count >= 2) meets.push_back(ir.p2);
    }
    for (TPointD W : meets)
      if (!SamePoint(W, P, Tol6)) out.MinorArc(X, P, W);
  }
  return out.Done(kSilent);
}

}  // namespace

TConstructResult Construct(bool arcClass, const TCadObj& proto, TClicks fixed, TClicks tangent,
                           TExList<TCadObj>& result, TClicks normal, const TConstructInput& input) {
  const int kind = proto.Kind();
  const TClickCount count = CountClicks(fixed, tangent, normal);
  const int code = count.Code();
  const std::vector<int> cases = CasesOf(arcClass, kind);
  if (std::find(cases.begin(), cases.end(), code) == cases.end()) return PendingOrRefused(count, cases);

  const TConstructResult none = arcClass ? kSilent : kProblem;  // a circle tool finding nothing says so
  const TPointD P = fixed.empty() ? TPointD{} : fixed[0].point;
  const TCurveJob j{arcClass, kind, std::fabs(input.radius), none, P, fixed, tangent, normal};
  CurveSink out(proto, result);
  switch (code) {
    case 1: return CentreAndRadius(j, out);
    case 2: return TwoPoints(j, out);
    case 3: return ThreePoints(j, out);
    case 11: return PointAndTangent(j, out);
    case 12: return TwoPointsAndTangent(j, out);
    case 20: return TangentToTwo(j, out);
    case 21:
      return TangentToThree(j, {CarrierOf(tangent[0]), TCarrier::PointAt(P), CarrierOf(tangent[1])}, none, out);
    case 30:
      return TangentToThree(j, {CarrierOf(tangent[0]), CarrierOf(tangent[1]), CarrierOf(tangent[2])}, kSilent, out);
    case 101: return PointAndNormal(j, out);
  }
  return kSilent;
}

}  // namespace curve
}  // namespace qm
