#include "exchange/formats/curve_fit.h"

#include <algorithm>
#include <cmath>

namespace qm::exchange::formats {
namespace {

struct TFitArc {
  bool straight = true;
  double cx = 0, cy = 0, r = 0;
  double bulge = 0;
};

// The arc from a through m to b; straight when the three are (nearly) in line.
TFitArc ArcThrough(TCurvePoint a, TCurvePoint m, TCurvePoint b) {
  TFitArc arc;
  const double ax = m.x - a.x, ay = m.y - a.y, bx = b.x - a.x, by = b.y - a.y;
  const double d = 2 * (ax * by - ay * bx);
  const double chord2 = bx * bx + by * by;
  if (chord2 == 0 || std::fabs(d) <= 1e-12 * chord2) return arc;
  const double a2 = ax * ax + ay * ay;
  const double ux = (by * a2 - ay * chord2) / d, uy = (ax * chord2 - bx * a2) / d;
  arc.straight = false;
  arc.cx = a.x + ux;
  arc.cy = a.y + uy;
  arc.r = std::hypot(ux, uy);
  // Bulge from the sagitta: the middle point's side of the chord gives the
  // sense, the included angle follows from the chord and the radius.
  const double half = std::sqrt(chord2) / 2;
  const double cross = bx * ay - by * ax;  // > 0: m left of a→b, clockwise travel
  const double h = std::sqrt(std::max(0.0, arc.r * arc.r - half * half));
  // Distance from the chord to the far side decides minor or major arc.
  const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  const bool major = (arc.cx - mx) * (m.x - mx) + (arc.cy - my) * (m.y - my) > 0;
  const double sagitta = major ? arc.r + h : arc.r - h;
  double bulge = sagitta / half;
  arc.bulge = cross > 0 ? -bulge : bulge;
  return arc;
}

double DistanceToSegment(TCurvePoint p, TCurvePoint a, TCurvePoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool Finite(TCurvePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct TFitter {
  TForeignPath& path;
  const TCurveFunction& f;
  double tolerance;
  int maxDepth;
  int pieces = 0;

  void Emit(double bulge, TCurvePoint end) {
    path.vertices.back().bulge = bulge;
    path.vertices.push_back({end.x, end.y, 0});
    ++pieces;
  }

  // Samples strictly inside (t0, t1) the fit is checked at.
  static constexpr int kSamples = 4;

  void Fit(double t0, TCurvePoint a, double t1, TCurvePoint b, int depth) {
    const double tm = (t0 + t1) / 2;
    const TCurvePoint m = f(tm);
    const TFitArc arc = ArcThrough(a, m, b);
    bool ok = Finite(m);
    for (int i = 1; ok && i <= kSamples; ++i) {
      const double t = t0 + (t1 - t0) * i / (kSamples + 1);
      const TCurvePoint s = f(t);
      const double err = arc.straight ? DistanceToSegment(s, a, b)
                                      : std::fabs(std::hypot(s.x - arc.cx, s.y - arc.cy) - arc.r);
      ok = Finite(s) && err <= tolerance;
    }
    // A fitted arc must also stay on the curve's side: its midpoint is m.
    if (ok && arc.straight) ok = DistanceToSegment(m, a, b) <= tolerance;
    if (ok) {
      Emit(arc.straight ? 0 : arc.bulge, b);
      return;
    }
    if (depth >= maxDepth || !Finite(m)) {
      // Out of depth: straight pieces through the samples.
      for (int i = 1; i <= kSamples; ++i) {
        const TCurvePoint s = f(t0 + (t1 - t0) * i / (kSamples + 1));
        if (Finite(s)) Emit(0, s);
      }
      Emit(0, b);
      return;
    }
    Fit(t0, a, tm, m, depth + 1);
    Fit(tm, m, t1, b, depth + 1);
  }
};

}  // namespace

int AppendCurve(TForeignPath& path, const TCurveFunction& p, double t0, double t1, double tolerance,
                int maxDepth) {
  const TCurvePoint a = p(t0), b = p(t1);
  if (!Finite(a) || !Finite(b) || !(tolerance > 0)) return 0;
  if (path.vertices.empty()) path.vertices.push_back({a.x, a.y, 0});
  TFitter fitter{path, p, tolerance, maxDepth};
  // A closed curve (b == a) is split first so no span has a zero chord.
  if (std::hypot(b.x - a.x, b.y - a.y) <= tolerance * 1e-3) {
    const double tm = (t0 + t1) / 2;
    const TCurvePoint m = p(tm);
    if (!Finite(m)) return 0;
    fitter.Fit(t0, a, tm, m, 1);
    fitter.Fit(tm, m, t1, b, 1);
  } else {
    fitter.Fit(t0, a, t1, b, 0);
  }
  return fitter.pieces;
}

}  // namespace qm::exchange::formats
