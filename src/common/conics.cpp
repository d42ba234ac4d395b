/*
 * Converts between circular arcs and rational quadratic conic spans. ArcToConics cuts an arc into
 * pieces of at most a quarter turn and gives each its exact control point and weight. ConicToArcs
 * cuts a conic's parameter range into pieces chosen from its control triangle. It fits each piece
 * with an arc or a line through three points evaluated by ConicPoint. Arc work is in the xy plane.
 */
#include "common/conics.h"

#include <algorithm>
#include <cmath>

#include "geom/geometry.h"

namespace qm {

namespace {

TPointD OnCircle(TPointD c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

// Angle a brought into [0, 2π).
double Wrap(double a) {
  a = std::fmod(a, TwoPi);
  if (a < 0) a += TwoPi;
  return a;
}

// The span through C(ta), C((ta + tb)/2), C(tb).
TFittedSpan FitSpan(const Vec3d& p1, const Vec3d& control, const Vec3d& p2, double w, double ta, double tb) {
  TFittedSpan span;
  const TPointD a = XY(ConicPoint(p1, control, p2, w, ta));
  const TPointD m = XY(ConicPoint(p1, control, p2, w, (ta + tb) / 2));
  const TPointD b = XY(ConicPoint(p1, control, p2, w, tb));
  span.p1 = a;
  span.p2 = b;
  // The circle through both ends and the parameter midpoint. When there is none, or its radius is
  // not finite or reaches FarValue, the span keeps only the ends set above.
  const Result<TCircleEq> circle = CircleFrom(CircleFromMode::ThreePoints, a, m, b);
  if (!circle.ok()) return span;
  const double r = circle.value.Radius;
  if (!std::isfinite(r) || r >= FarValue) return span;
  const TPointD c = circle.value.Center;
  // Oriented from a through m to b.
  const bool ccw = (m.x - a.x) * (b.y - m.y) - (m.y - a.y) * (b.x - m.x) > 0;
  const double sa = Angle(c, a), sb = Angle(c, b);
  // The sweep is measured from a to b in the turning sense of a→m→b, so a clockwise span gets sa −
  // sb wrapped into [0, 2π).
  const double sweep = ccw ? Wrap(sb - sa) : Wrap(sa - sb);
  const double arcLength = r * sweep;
  // The acceptance test of a fitted arc: one this flat is a line.
  if (!(arcLength > 0) || Distance(a, b) / arcLength > 0.9999) return span;
  span.line = false;
  span.centre = c;
  span.radius = ccw ? r : -r;
  // The sense goes into both the radius and the bulge: a clockwise quarter turn gives a bulge of
  // −tan(π/8) ≈ −0.414.
  span.bulge = (ccw ? 1 : -1) * std::tan(sweep / 4);
  return span;
}

}  // namespace

Vec3d ConicPoint(const Vec3d& p1, const Vec3d& control, const Vec3d& p2, double w, double t) {
  const double u = 1 - t;
  const double a = u * u, b = 2 * t * u * w, c = t * t;
  const double den = a + b + c;
  // The denominator can vanish only for a negative weight (w = −1 at t = 0.5 gives 0.25 − 0.5 +
  // 0.25); p1 is answered then.
  if (den == 0) return p1;
  return {(a * p1.x + b * control.x + c * p2.x) / den, (a * p1.y + b * control.y + c * p2.y) / den,
          (a * p1.z + b * control.z + c * p2.z) / den};
}

std::vector<TConicSpan> ArcToConics(TPointD centre, double radius, double startAngle, double sweep) {
  std::vector<TConicSpan> spans;
  if (!std::isfinite(sweep) || !std::isfinite(startAngle)) return spans;
  sweep = std::fabs(sweep);
  // The 1e-6 slack keeps an exact quarter turn in one span despite rounding. A sweep of π gives n
  // = 2, with weight cos(π/4) ≈ 0.7071.
  const double limit = HalfPi + 1e-6;
  // The smallest n with sweep / n ≤ limit; an arc never turns more than
  // once, so n stays small even for a corrupt sweep.
  int n = 1;
  while (n < 64 && sweep / n > limit) ++n;
  const double dir = radius >= 0 ? 1 : -1;
  const double r = std::fabs(radius);
  const double step = sweep / n, half = step / 2;
  const double cosHalf = std::cos(half);
  spans.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const double a0 = startAngle + dir * k * step;
    // The last span ends exactly at the full sweep, so a rounded (k+1)·step leaves no gap.
    const double a1 = k + 1 == n ? startAngle + dir * sweep : startAngle + dir * (k + 1) * step;
    const TPointD s = OnCircle(centre, r, a0), e = OnCircle(centre, r, a1);
    // The control point lies on the bisector at r / cos(half), where the end tangents meet; with
    // weight cos(half) the conic is the exact arc.
    const TPointD c = OnCircle(centre, r / cosHalf, (a0 + a1) / 2);
    spans.push_back({{s.x, s.y, 0}, {c.x, c.y, 0}, {e.x, e.y, 0}, cosHalf});
  }
  return spans;
}

std::vector<TFittedSpan> ConicToArcs(const Vec3d& p1, const Vec3d& control, const Vec3d& p2, double w,
                                     TConicPrecision precision) {
  // a and b are the control legs and phi the turn at the control point; the ratio of the legs and
  // the turn choose the ranges below.
  const double a = Distance(XY(p1), XY(control));
  const double b = Distance(XY(control), XY(p2));
  const double phi = NormalizedDifference(Angle(XY(control), XY(p2)), Angle(XY(p1), XY(control)));
  const double ratio = a / b;  // +inf when b is 0, NaN when both are
  std::vector<std::pair<double, double>> ranges;
  auto quarters = [&] {
    for (int k = 0; k < 4; ++k) ranges.push_back({k * 0.25, (k + 1) * 0.25});
  };
  auto split = [&] {
    // The range is split at t0 = a/(a+b), and a piece longer than 0.75 is halved. For a = 4, b =
    // 1: t0 = 0.8, giving ranges [0, 0.4], [0.4, 0.8] and [0.8, 1].
    const double t0 = a / (a + b);
    if (t0 > 0.75) {
      ranges.push_back({0, t0 / 2});
      ranges.push_back({t0 / 2, t0});
    } else {
      ranges.push_back({0, t0});
    }
    if (t0 < 0.25) {
      const double mid = t0 + (1 - t0) / 2;
      ranges.push_back({t0, mid});
      ranges.push_back({mid, 1});
    } else {
      ranges.push_back({t0, 1});
    }
  };
  const double aphi = std::fabs(phi);
  if (!(a + b > 0) || !std::isfinite(ratio)) {
    ranges.push_back({0, 1});  // degenerate control triangle
  } else if (precision == TConicPrecision::Coarse) {
    // Coarse precision uses one span when the legs are within 10% and the turn is below 2.1 rad.
    // It splits at t0 up to 2.099 rad, and uses quarters beyond that.
    if (aphi < 2.1 && std::fabs(ratio - 1) <= 0.1) ranges.push_back({0, 1});
    else if (aphi <= 2.1 - 0.001) split();
    else quarters();
  } else {
    const double limit = Pi / 16;
    // Fine precision uses π/16 and 1% instead, and eighths when one leg exceeds about three times
    // the other.
    if (aphi < limit && std::fabs(ratio - 1) <= 0.01) ranges.push_back({0, 1});
    else if (ratio > 3 || ratio < 0.333) {
      for (int k = 0; k < 8; ++k) ranges.push_back({k / 8.0, (k + 1) / 8.0});
    } else if (aphi <= limit - 0.001) split();
    else quarters();
  }
  std::vector<TFittedSpan> spans;
  spans.reserve(ranges.size());
  // Neighbouring spans share exact end points, since each tb equals the next ta and both go
  // through ConicPoint.
  for (const auto& [ta, tb] : ranges) spans.push_back(FitSpan(p1, control, p2, w, ta, tb));
  return spans;
}

}  // namespace qm
