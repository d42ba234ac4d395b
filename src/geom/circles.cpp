/*
 * Computes circle and arc geometry: intersections, an arc record's angular range and box,
 * conversions between arc records and bulges, circles from points or from the x² + y² + Dx + Ey +
 * F = 0 form, and tangents. SpanOf turns an arc's start and end angles into one counter-clockwise
 * range, and IsOnArc, DistanceToArc and ArcExtents test directions against that range. ArcArc
 * filters CircleCircle's points with IsOnArc, and CommonTangents uses CircleCircle to classify how
 * two circles lie. All public functions except ArcExtentsFromBulge leave their status in the
 * shared LastStatus, and BulgeFromArc reads the status that Sweep has just left there.
 */
#include "geom/circles.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "geom/angles.h"
#include "geom/lines.h"

namespace qm {

namespace {

// Copies the result's status into LastStatus and returns the result unchanged, so each exit path
// records its status in one expression.
template <class R>
R Report(R r) {
  LastStatus = r.status;
  return r;
}

// Point at distance r from c in direction theta, in radians counter-clockwise from +x; c = (1, 1),
// r = 2, θ = π/2 gives (1, 3).
inline TPointD Along(TPointD c, double r, double theta) {
  return {c.x + r * std::cos(theta), c.y + r * std::sin(theta)};
}

// The angular range of an arc in radians: [f, e] with f in [0, 2π) and e in
// (f, f + 2π], start and end exchanged for a clockwise arc.
struct ArcSpan {
  // The record's angles in radians, before any swap or wrapping; end points and sweeps are
  // computed from these.
  double start = 0;  // as stored, in radians
  double end = 0;
  // Wrapped range used by InSpan and ArcExtents: f in [0, 2π) and e − f in (0, 2π], so e < 4π.
  double f = 0;
  double e = 0;
  // True when the raw angles are equal or a whole turn apart; it then overrides the range in
  // InSpan and ArcExtents.
  bool full = false;
  std::int32_t status = GeomStatus::Ok;
};

// Example: counter-clockwise (radius > 0), start 350°, end 10°: e − f = −5.934 rad, fmod keeps
// that sign, and adding 2π gives m = 0.349; f = 6.109, so [f, e] = [6.109, 6.458], reaching past
// 2π. A negative radius swaps the ends first, so the same angles then span [0.175, 6.109].
ArcSpan SpanOf(const TArcRec& arc) {
  ArcSpan s;
  const Result<double> a = ArcAngleToRadians(arc.StartAngle, arc.AngleUnit);
  const Result<double> b = ArcAngleToRadians(arc.EndAngle, arc.AngleUnit);
  // On an unknown unit full is set as well, but every caller checks status first and never uses
  // the range.
  if (!a.ok() || !b.ok()) {
    s.status = GeomStatus::UnknownAngleUnit;
    s.full = true;
    return s;
  }
  s.start = a.value;
  s.end = b.value;
  s.full = IsEqual(s.start, s.end) || IsEqual(TwoPi, std::fabs(s.end - s.start));
  double f = s.start, e = s.end;
  // A clockwise arc covers, counter-clockwise, the range from its end to its start, so after the
  // swap f → e always runs counter-clockwise.
  if (arc.Radius < 0) std::swap(f, e);
  // std::fmod keeps the sign of e − f, so a negative or zero remainder is lifted by one turn.
  double m = std::fmod(e - f, TwoPi);
  if (!(m > 0)) m += TwoPi;  // (0, 2π]; equal angles make a full turn here
  f = std::fmod(f, TwoPi);
  if (f < 0) f += TwoPi;
  if (f >= TwoPi) f = 0;  // −tiny + 2π can round to 2π
  s.f = f;
  s.e = f + m;
  return s;
}

// θ is a direction from Angle, in [0, 2π].
bool InSpan(const ArcSpan& s, double theta) {
  if (s.full) return true;
  // A direction of exactly 2π is the same as 0. Since e < 4π, testing θ and θ + 2π covers every
  // place the range can hold θ: with [6.109, 6.458], θ = 0.1 fails and 6.383 passes.
  if (theta >= TwoPi) theta -= TwoPi;
  return (theta >= s.f && theta <= s.e) || (theta + TwoPi >= s.f && theta + TwoPi <= s.e);
}

TBox CircleBox(TPointD c, double r) { return {{c.x - r, c.y - r}, {c.x + r, c.y + r}}; }

}  // namespace

// ---------------------------------------------------------------------------
// Intersections
// ---------------------------------------------------------------------------

IntersectResult LineCircle(LineCircleMode mode, TPointD center, double radius, const TSegment& s) {
  IntersectResult r;
  if (mode != LineCircleMode::Segment && mode != LineCircleMode::Line) {
    r.status = GeomStatus::UnknownMode;
    return Report(r);
  }
  const double dx = s.P2.x - s.P1.x, dy = s.P2.y - s.P1.y;
  const double len = std::hypot(dx, dy);
  if (IsZero(len)) {
    r.status = GeomStatus::CoincidentPoints;
    return Report(r);
  }
  const double ux = dx / len, uy = dy / len;
  const double wx = center.x - s.P1.x, wy = center.y - s.P1.y;
  const double h = wx * ux + wy * uy;  // foot of the centre along s
  const double i = ux * wy - uy * wx;  // signed distance of the centre
  const double rad = std::fabs(radius);
  // g is the radius minus the centre's distance from the carrier line; below −Eps the line misses
  // the circle and the result is empty with status Ok.
  const double g = rad - std::fabs(i);
  if (g < -Eps) return Report(r);
  const bool all = mode == LineCircleMode::Line;
  // In Segment mode a point off the segment (tolerance Eps) is dropped; kept points fill p1 then
  // p2, so a dropped first point moves the second into p1.
  auto keep = [&](TPointD p) {
    if (!all && !IsOnSegment(s, p, Eps)) return;
    (r.count == 0 ? r.p1 : r.p2) = p;
    ++r.count;
  };
  // Within IsZero of tangency the single point is the foot of the centre.
  if (IsZero(g)) {
    keep({s.P1.x + h * ux, s.P1.y + h * uy});
  } else {
    // q is half the chord, by Pythagoras; h − q comes first, which orders the points from P1
    // toward P2. Example: centre (0, 0), radius 5, s from (−10, 3) to (10, 3): h = 10, i = −3, q =
    // 4, points (−4, 3) then (4, 3).
    const double q = std::sqrt(rad * rad - i * i);
    keep({s.P1.x + (h - q) * ux, s.P1.y + (h - q) * uy});
    keep({s.P1.x + (h + q) * ux, s.P1.y + (h + q) * uy});
  }
  return Report(r);
}

IntersectResult CircleCircle(TPointD c1, double r1, TPointD c2, double r2, double t) {
  IntersectResult r;
  const double d = Distance(c1, c2);
  if (d <= t) {
    r.status = GeomStatus::Concentric;
    return Report(r);
  }
  const double phi = Angle(c1, c2);
  const double a1 = std::fabs(r1), a2 = std::fabs(r2);
  // Touching is tested before crossing, with a looser 10·t. Example: c1 = (0, 0), r1 = 5, c2 = (2,
  // 0), r2 = 3: |3 − 5| − 2 = 0 and the first circle is larger, so the point is at φ = 0 on it,
  // (5, 0).
  if (std::fabs(std::fabs(a2 - a1) - d) <= 10 * t) {
    // Internally touching: the point lies on the larger circle's side.
    r.count = 1;
    r.p1 = Along(c1, a1, a1 >= a2 ? phi : phi + Pi);
    return Report(r);
  }
  // Externally touching: the point lies at r1 from c1, toward c2.
  if (std::fabs(a1 + a2 - d) <= 10 * t) {
    r.count = 1;
    r.p1 = Along(c1, a1, phi);
    return Report(r);
  }
  // The two radii and d form the triangle c1, c2, point, with t of slack allowed each way.
  if (d + t >= std::fabs(a2 - a1) && d - t <= a1 + a2) {
    r.count = 2;
    const double s = (a1 + a2 + d) / 2;
    double B = s * (s - a1) * (s - a2) * (s - d);  // Heron: squared triangle area
    // Slack can make B slightly negative; it is clamped to 0 and one point is reported, though p2
    // is then filled with the same point.
    if (B < 0) {
      r.count = 1;
      B = 0;
    }
    // From the larger circle the half angle F is at most π/2.
    const bool fromFirst = a1 >= a2;
    const double R = fromFirst ? a1 : a2;
    const TPointD c = fromFirst ? c1 : c2;
    const double psi = fromFirst ? phi : phi + Pi;
    // The triangle's area is ½·R·d·sin F, so q = sin F. Example: c1 = (0, 0), c2 = (8, 0), both
    // radii 5: s = 9, B = 144, q = 24/40 = 0.6, F = 0.6435, p1 = (4, 3), p2 = (4, −3).
    const double q = 2 * std::sqrt(B) / (R * d);
    // q can exceed 1 only by rounding, for nearly coincident circles whose
    // points lie at right angles to the centre line.
    const double F = q >= 1 ? HalfPi : std::asin(q);
    r.p1 = Along(c, R, psi + F);
    r.p2 = Along(c, R, psi - F);
    return Report(r);
  }
  return Report(r);  // apart, or one inside the other
}

// Both equations are converted first; on failure the status is that of the first one that failed,
// e1 before e2.
IntersectResult CircleCircle(const TCircleEq& e1, const TCircleEq& e2, double t) {
  const Result<TCircleEq> k1 = CircleFromEquation(e1.D, e1.E, e1.F);
  const Result<TCircleEq> k2 = CircleFromEquation(e2.D, e2.E, e2.F);
  if (!k1.ok() || !k2.ok()) {
    IntersectResult r;
    r.status = k1.ok() ? k2.status : k1.status;
    return Report(r);
  }
  return CircleCircle(k1.value.Center, k1.value.Radius, k2.value.Center, k2.value.Radius, t);
}

IntersectResult ArcArc(const TArcRec& a1, const TArcRec& a2) {
  IntersectResult r;
  // Only the status of each span is used here; IsOnArc recomputes the spans below.
  if (SpanOf(a1).status != GeomStatus::Ok || SpanOf(a2).status != GeomStatus::Ok) {
    r.status = GeomStatus::UnknownAngleUnit;
    return Report(r);
  }
  const IntersectResult cc = CircleCircle(a1.Center, a1.Radius, a2.Center, a2.Radius, Tol6);
  // A failed CircleCircle, such as for concentric arcs, is passed on with its count of 0.
  if (cc.status != GeomStatus::Ok) return Report(cc);
  // Each circle point must lie on both arcs within Tol5; kept points fill p1, then p2.
  auto keep = [&](TPointD p) {
    if (!IsOnArc(a1, p, Tol5) || !IsOnArc(a2, p, Tol5)) return;
    (r.count == 0 ? r.p1 : r.p2) = p;
    ++r.count;
  };
  if (cc.count >= 1) keep(cc.p1);
  if (cc.count >= 2) keep(cc.p2);
  // IsOnArc overwrites LastStatus, so Report restores this call's status.
  return Report(r);
}

// ---------------------------------------------------------------------------
// Arc ranges
// ---------------------------------------------------------------------------

ArcEnds ArcEndPoints(const TArcRec& arc) {
  ArcEnds r;
  // The arc's unit numbering is not PolarPoint's: map it.
  const Result<PolarMode> mode = PolarModeFor(arc.AngleUnit);
  if (!mode.ok()) {
    r.status = mode.status;
    return Report(r);
  }
  r.start = PolarPoint(mode.value, arc.Center, arc.StartAngle, arc.Radius);
  r.end = PolarPoint(mode.value, arc.Center, arc.EndAngle, arc.Radius);
  return Report(r);
}

double Sweep(const TArcRec& arc) {
  const ArcSpan s = SpanOf(arc);
  LastStatus = s.status;
  if (s.status != GeomStatus::Ok) return 0;
  // Uses the raw radian angles, not the wrapped range. Example: counter-clockwise from 350° to
  // 10°: end − start = −340°, normalized to 20° (0.349 rad).
  return NormalizeAngle(arc.Radius > 0 ? s.end - s.start : s.start - s.end);
}

bool IsOnArc(const TArcRec& arc, TPointD p, double t) {
  const ArcSpan s = SpanOf(arc);
  LastStatus = s.status;
  if (s.status != GeomStatus::Ok) return false;
  const double rad = std::fabs(arc.Radius);
  // Written negated so that a NaN distance also fails.
  if (!(std::fabs(Distance(arc.Center, p) - rad) <= t)) return false;
  const TPointD ps = Along(arc.Center, rad, s.start), pe = Along(arc.Center, rad, s.end);
  // End points are accepted by distance, so a point within t of an end but just outside the
  // angular range still counts.
  if (SamePoint(p, ps, t) || SamePoint(p, pe, t)) return true;
  return InSpan(s, Angle(arc.Center, p));
}

double DistanceToArc(const TArcRec& arc, TPointD p) {
  const ArcSpan s = SpanOf(arc);
  LastStatus = s.status;
  if (s.status != GeomStatus::Ok) return FarValue;
  const double rad = std::fabs(arc.Radius);
  // Inside the arc's sector the nearest point is radial; otherwise it is the nearer end. Example:
  // radius 5 about (0, 0) from 0 to π/2, p = (0, −3): outside, distances √34 ≈ 5.83 and 8, result
  // 5.83.
  if (InSpan(s, Angle(arc.Center, p))) return std::fabs(Distance(arc.Center, p) - rad);
  const TPointD ps = Along(arc.Center, rad, s.start), pe = Along(arc.Center, rad, s.end);
  return std::min(Distance(p, ps), Distance(p, pe));
}

TBox ArcExtents(const TArcRec& arc) {
  const ArcSpan s = SpanOf(arc);
  LastStatus = s.status;
  const double rad = std::fabs(arc.Radius);
  if (s.status != GeomStatus::Ok || s.full || s.e - s.f >= TwoPi - Tol6) return CircleBox(arc.Center, rad);
  const TPointD ps = Along(arc.Center, rad, s.start), pe = Along(arc.Center, rad, s.end);
  // Starts from the box of the two ends; the loop then pushes a side out to the circle wherever an
  // axis direction lies in the range.
  TBox box{{std::min(ps.x, pe.x), std::min(ps.y, pe.y)}, {std::max(ps.x, pe.x), std::max(ps.y, pe.y)}};
  // Widen to every axis direction the arc passes; f ∈ [0, 2π), e < 4π, so
  // the directions k·π/2 for k = 0..7 cover the range.
  for (int k = 0; k < 8; ++k) {
    const double dir = k * HalfPi;
    // Example: [6.109, 6.458] holds only k = 4 (2π = 6.283), where k % 4 = 0, so only Max.x moves
    // out to the circle.
    if (dir < s.f || dir > s.e) continue;
    switch (k % 4) {
      case 0: box.Max.x = arc.Center.x + rad; break;
      case 1: box.Max.y = arc.Center.y + rad; break;
      case 2: box.Min.x = arc.Center.x - rad; break;
      case 3: box.Min.y = arc.Center.y - rad; break;
    }
  }
  return box;
}

double BulgeFromArc(const TArcRec& arc) {
  const double sweep = Sweep(arc);
  // Sweep leaves its status in LastStatus; an unknown unit gives 0.
  if (LastStatus != GeomStatus::Ok) return 0;
  const double q = sweep / 4;
  constexpr double kHuge = 2147483647.0;
  double bulge = kHuge;
  // The sign follows the radius, so a radius of 0 counts as counter-clockwise here. A sweep near
  // 2π makes q near π/2 and cos(q) tiny: the bulge stays kHuge and becomes 0 below. Example: a
  // semicircle, sweep π, gives q = π/4 and bulge ±1.
  if (std::fabs(std::cos(q)) >= Tol6) bulge = (arc.Radius >= 0 ? 1 : -1) * std::sin(q) / std::cos(q);
  // Written negated so that NaN is also set to 0.
  if (!(std::fabs(bulge) < kHuge)) bulge = 0;
  return bulge;
}

ArcFromBulgeResult ArcFromBulge(double bulge, TPointD p1, TPointD p2, double unitFactor) {
  ArcFromBulgeResult r;
  // Coincident ends set the status, but the arc is still computed.
  if (p1 == p2) r.status = GeomStatus::CoincidentPoints;
  if (!(std::fabs(bulge) > 1e-4)) return Report(r);  // straight
  // The centre is the chord's midpoint moved by m/2 times (dy, −dx), with (dx, dy) = p2 − p1.
  // Example: p1 = (0, 0), p2 = (2, 0), bulge 0.5: m = −0.75, centre (1, 0.75), radius 1.25; bulge
  // 1 gives m = 0 and puts the centre at the midpoint.
  const double m = (bulge - 1 / bulge) / 2;
  const TPointD c{(p1.x + p2.x + (p2.y - p1.y) * m) / 2, (p1.y + p2.y - (p2.x - p1.x) * m) / 2};
  r.arc.Center = c;
  // The radius carries the turning: positive for counter-clockwise.
  r.arc.Radius = (bulge > 0 ? 1 : -1) * Distance(c, p1);
  r.arc.AngleUnit = ArcAngleUnit::Radians;
  r.arc.StartAngle = Angle(c, p1);
  r.arc.EndAngle = Angle(c, p2);
  r.ok = std::fabs(r.arc.Radius) > 0.001 / unitFactor;
  return Report(r);
}

TBox ArcExtentsFromBulge(double bulge, TPointD p1, TPointD p2, double unitFactor) {
  // The chord's box; the end points always belong to the arc.
  TBox box{{std::min(p1.x, p2.x), std::min(p1.y, p2.y)}, {std::max(p1.x, p2.x), std::max(p1.y, p2.y)}};
  if (!(std::fabs(bulge) > 1e-4)) return box;  // straight
  // The centre exactly as ArcFromBulge finds it, so both agree on whether
  // there is an arc at all.
  const double m = (bulge - 1 / bulge) / 2;
  const TPointD c{(p1.x + p2.x + (p2.y - p1.y) * m) / 2, (p1.y + p2.y - (p2.x - p1.x) * m) / 2};
  const double rx = p1.x - c.x, ry = p1.y - c.y;
  const double r = std::sqrt(rx * rx + ry * ry);
  if (!(r > 0.001 / unitFactor)) return box;
  // A positive bulge runs counter-clockwise: the arc lies right of p1 → p2.
  const double ux = p2.x - p1.x, uy = p2.y - p1.y;
  auto onArc = [&](double qx, double qy) {
    // cross ≤ 0 puts q right of p1 → p2, or on the chord's line. Example: p1 = (0, 0), p2 = (2,
    // 0), bulge 0.5, centre (1, 0.75), r = 1.25: the bottom point (1, −0.5) gives cross −1 and
    // lowers Min.y to −0.5; the other three give cross > 0, so the box is (0, −0.5)–(2, 0).
    const double cross = ux * (qy - p1.y) - uy * (qx - p1.x);
    return bulge > 0 ? cross <= 0 : cross >= 0;
  };
  // Which quadrant points lie on the arc is a coin toss over a drawing:
  // chosen by masks rather than branches, which mispredicted.
  auto choose = [](bool on, double a, double b) {
    // 0 − 1 wraps to all bits set when on is true and gives 0 otherwise, so the mask picks either
    // a's bits or b's bits whole.
    const std::uint64_t m = std::uint64_t{0} - static_cast<std::uint64_t>(on);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & m) | (std::bit_cast<std::uint64_t>(b) & ~m));
  };
  box.Max.x = choose(onArc(c.x + r, c.y), c.x + r, box.Max.x);
  box.Max.y = choose(onArc(c.x, c.y + r), c.y + r, box.Max.y);
  box.Min.x = choose(onArc(c.x - r, c.y), c.x - r, box.Min.x);
  box.Min.y = choose(onArc(c.x, c.y - r), c.y - r, box.Min.y);
  return box;
}

// ---------------------------------------------------------------------------
// Circles through points
// ---------------------------------------------------------------------------

namespace {

// Expanding (x − cx)² + (y − cy)² = r² gives D = −2cx, E = −2cy, F = cx² + cy² − r²; c = (1, 2), r
// = 3 gives D = −2, E = −4, F = −4.
TCircleEq WithEquation(TPointD c, double radius) {
  return {-2 * c.x, -2 * c.y, c.x * c.x + c.y * c.y - radius * radius, c, radius};
}

}  // namespace

Result<TCircleEq> CircleFrom(CircleFromMode mode, TPointD p1, TPointD p2, TPointD p3) {
  Result<TCircleEq> r;
  switch (mode) {
    case CircleFromMode::Diameter: {
      const double d = Distance(p1, p2);
      if (IsZero(d)) {
        r.status = GeomStatus::Collinear;
        break;
      }
      r.value = WithEquation(MidPoint(p1, p2), d / 2);
      break;
    }
    case CircleFromMode::ThreePoints: {
      // Circumcentre relative to p1, with (c, g) = p2 − p1 and (a, b) = p3 − p1. Example: (0, 0),
      // (2, 0), (0, 2): d = 4, f = k = 4, centre (1, 1), radius √2.
      const double b = p3.y - p1.y, c = p2.x - p1.x, a = p3.x - p1.x, g = p2.y - p1.y;
      const double d = b * c - a * g;
      // d = |p1p2|·|p1p3|·sin(angle at p1): test the angle, not the raw
      // product, so small and large figures are judged alike.
      if (!(std::fabs(d) >= 1e-7 * std::hypot(c, g) * std::hypot(a, b)) || d == 0) {
        r.status = GeomStatus::Collinear;
        break;
      }
      const double f = c * c + g * g, k = a * a + b * b;
      const TPointD centre{p1.x + (b * f - g * k) / (2 * d), p1.y + (c * k - a * f) / (2 * d)};
      r.value = WithEquation(centre, Distance(centre, p1));
      break;
    }
    case CircleFromMode::Inscribed: {
      const Result<TPointD> in = Incenter(p1, p2, p3);
      if (!in.ok()) {
        r.status = in.status;
        break;
      }
      // The incentre is equally far from every side, so its distance to line p1p2 is the radius.
      const double radius = std::fabs(PointLineDistance(LineDistanceMode::SignedLine, in.value, {p1, p2}).distance);
      if (IsZero(radius)) {
        r.status = GeomStatus::Collinear;
        break;
      }
      r.value = WithEquation(in.value, radius);
      break;
    }
    case CircleFromMode::InSquare: {
      // dx and dy are the side lengths the two corners span; the radius is half a side.
      const double dx = std::fabs(p1.x - p2.x), dy = std::fabs(p1.y - p2.y);
      if (IsZero(dx) && IsZero(dy)) {
        r.status = GeomStatus::Collinear;
        break;
      }
      // Any two opposite corners, whichever diagonal they span.
      if (!WithinTol(Eps, dx, dy)) {
        r.status = GeomStatus::NotASquare;
        break;
      }
      r.value = WithEquation(MidPoint(p1, p2), dx / 2);
      break;
    }
    default:
      r.status = GeomStatus::UnknownMode;
      break;
  }
  return Report(r);
}

Result<TCircleEq> CircleEquation(TPointD center, double radius) {
  Result<TCircleEq> r;
  r.value = WithEquation(center, radius);
  if (IsZero(radius)) r.status = GeomStatus::PointCircle;
  return Report(r);
}

Result<TCircleEq> CircleFromEquation(double D, double E, double F) {
  Result<TCircleEq> r;
  r.value.D = D;
  r.value.E = E;
  r.value.F = F;
  // Inverse of WithEquation: centre (−D/2, −E/2), r² = cx² + cy² − F; D = −2, E = −4, F = −4 gives
  // (1, 2) and r = 3.
  r.value.Center = {-D / 2, -E / 2};
  const double r2 = r.value.Center.x * r.value.Center.x + r.value.Center.y * r.value.Center.y - F;
  // A negative r² within IsZero is treated as rounding: it is clamped to 0 below and reported as a
  // point circle.
  if (r2 < 0 && !IsZero(r2)) {
    r.status = GeomStatus::NoRealCircle;
    return Report(r);
  }
  r.value.Radius = std::sqrt(std::max(r2, 0.0));
  if (IsZero(r.value.Radius)) r.status = GeomStatus::PointCircle;
  return Report(r);
}

// ---------------------------------------------------------------------------
// Tangents
// ---------------------------------------------------------------------------

TangentResult TangentsFromPoint(TPointD center, double radius, TPointD p) {
  TangentResult r;
  const double vx = center.x - p.x, vy = center.y - p.y;
  // g is the squared distance to the centre; m = g − r² is the squared tangent length.
  const double g = vx * vx + vy * vy;
  if (IsZero(g)) {
    r.status = GeomStatus::AtCentre;
    return Report(r);
  }
  const double m = g - radius * radius;
  if (m < -Eps) {
    r.status = GeomStatus::InsideCircle;
    return Report(r);
  }
  // On the circle, within IsZero, the tangent has zero length, so the segment is (p, p).
  if (IsZero(m)) {
    r.count = 1;
    r.seg[0] = {p, p};
    return Report(r);
  }
  // Rotate the direction toward the centre by ±α, sin α = r/dist, and go
  // the tangent length √m along it.
  const double dist = std::sqrt(g), len = std::sqrt(m);
  const double ux = vx / dist, uy = vy / dist;
  // Example: centre (0, 0), radius 3, p = (5, 0): dist 5, len 4, sin α = 0.6, cos α = 0.8; seg[0]
  // ends at (1.8, −2.4) and seg[1] at (1.8, 2.4).
  const double sa = std::fabs(radius) / dist, ca = len / dist;
  r.count = 2;
  r.seg[0] = {p, {p.x + len * (ux * ca - uy * sa), p.y + len * (ux * sa + uy * ca)}};
  r.seg[1] = {p, {p.x + len * (ux * ca + uy * sa), p.y + len * (-ux * sa + uy * ca)}};
  return Report(r);
}

TangentResult CommonTangents(TPointD c1, double r1, TPointD c2, double r2) {
  TangentResult r;
  double a1 = std::fabs(r1), a2 = std::fabs(r2);
  // CircleCircle with Eps classifies the pair; concentric circles stop here with its status.
  const IntersectResult cc = CircleCircle(c1, a1, c2, a2, Eps);
  if (cc.status != GeomStatus::Ok) {
    r.status = cc.status;
    return Report(r);
  }
  const double d = Distance(c1, c2);
  // A count of 1 that passes neither touching test comes from a clamped Heron area, and is treated
  // as crossing.
  int wanted = 0;
  if (cc.count == 2)
    wanted = 2;
  else if (cc.count == 1 && std::fabs(std::fabs(a2 - a1) - d) <= 10 * Eps)
    wanted = 1;  // internally touching: the one tangent at the touching point
  else if (cc.count == 1 && std::fabs(a1 + a2 - d) <= 10 * Eps)
    wanted = 3;  // externally touching: the inner pair merges into one
  else if (cc.count == 1)
    wanted = 2;
  else if (d > a1 && d > a2)
    wanted = 4;
  if (wanted == 0) return Report(r);

  // Ordering by x, then y, fixes which circle the segments start on and which side counts as
  // right.
  if (c2.x < c1.x || (c2.x == c1.x && c2.y < c1.y)) {
    std::swap(c1, c2);
    std::swap(a1, a2);
  }
  // d > Eps here, because concentric pairs have already returned; v is u turned a quarter
  // counter-clockwise.
  const double ux = (c2.x - c1.x) / d, uy = (c2.y - c1.y) / d;
  const double vx = -uy, vy = ux;
  // A tangent line n·x + c = 0 (n unit) has the signed distances ρ1, ρ2 of
  // the centres: n·(c2 − c1) = ρ2 − ρ1 fixes n's component along u.
  const double combos[4][2] = {{a1, a2}, {-a1, -a2}, {a1, -a2}, {-a1, a2}};
  for (const auto& combo : combos) {
    if (r.count == wanted) break;
    const double rho1 = combo[0], rho2 = combo[1];
    const double diff = rho2 - rho1;
    double disc = d * d - diff * diff;
    if (disc < 0) {
      // Touching circles: rounding may leave the discriminant just below 0.
      if (disc < -10 * Eps * (d + std::fabs(diff))) continue;
      disc = 0;
    }
    const double alpha = diff / d, beta = std::sqrt(disc) / d;
    const double nx = alpha * ux + beta * vx, ny = alpha * uy + beta * vy;
    // Each touching point is its centre moved by −ρ along n.
    const TSegment seg{{c1.x - rho1 * nx, c1.y - rho1 * ny}, {c2.x - rho2 * nx, c2.y - rho2 * ny}};
    // With a zero discriminant two combinations give the same line.
    bool duplicate = false;
    for (int i = 0; i < r.count; ++i)
      duplicate = duplicate || (SamePoint(r.seg[i].P1, seg.P1, Tol7) && SamePoint(r.seg[i].P2, seg.P2, Tol7));
    if (duplicate) continue;
    r.seg[r.count++] = seg;
  }
  return Report(r);
}

TangentResult PerpendicularTangents(TPointD center, double radius, const TSegment& s) {
  TangentResult r;
  const double dx = s.P2.x - s.P1.x, dy = s.P2.y - s.P1.y;
  const double len = std::hypot(dx, dy);
  if (IsZero(len)) {
    r.status = GeomStatus::CoincidentPoints;
    return Report(r);
  }
  const double ux = dx / len, uy = dy / len;
  const double rad = std::fabs(radius);
  // Projects q onto the carrier of s.
  auto foot = [&](TPointD q) {
    const double along = (q.x - s.P1.x) * ux + (q.y - s.P1.y) * uy;
    return TPointD{s.P1.x + along * ux, s.P1.y + along * uy};
  };
  // A tangent perpendicular to s touches where the radius is parallel to s. Example: centre (0,
  // 0), radius 2, s from (5, −1) to (5, 1): touching points (0, 2) and (0, −2), feet (5, 2) and
  // (5, −2).
  const TPointD t1{center.x + rad * ux, center.y + rad * uy};
  const TPointD t2{center.x - rad * ux, center.y - rad * uy};
  r.count = 2;
  r.seg[0] = {t1, foot(t1)};
  r.seg[1] = {t2, foot(t2)};
  return Report(r);
}

}  // namespace qm
