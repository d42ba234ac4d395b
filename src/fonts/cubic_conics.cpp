#include "fonts/cubic_conics.h"

#include <algorithm>
#include <cmath>

#include "fonts/glyph.h"

namespace qm::fonts {

namespace {

struct Cubic {
  TPointD p[4];
  TPointD At(double t) const {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
  }
  // The piece between t0 and t1 (de Casteljau twice).
  Cubic Sub(double t0, double t1) const;
};

TPointD Lerp(const TPointD& a, const TPointD& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

void Split(const Cubic& c, double t, Cubic& left, Cubic& right) {
  const TPointD ab = Lerp(c.p[0], c.p[1], t), bc = Lerp(c.p[1], c.p[2], t), cd = Lerp(c.p[2], c.p[3], t);
  const TPointD abc = Lerp(ab, bc, t), bcd = Lerp(bc, cd, t);
  const TPointD m = Lerp(abc, bcd, t);
  left = {{c.p[0], ab, abc, m}};
  right = {{m, bcd, cd, c.p[3]}};
}

Cubic Cubic::Sub(double t0, double t1) const {
  Cubic l, r;
  Split(*this, t1, l, r);
  if (t0 <= 0) return l;
  Cubic l2, r2;
  Split(l, t0 / t1, l2, r2);
  return r2;
}

double Cross(const TPointD& a, const TPointD& b) { return a.x * b.y - a.y * b.x; }
TPointD Sub(const TPointD& a, const TPointD& b) { return {a.x - b.x, a.y - b.y}; }
double Len(const TPointD& a) { return std::sqrt(a.x * a.x + a.y * a.y); }

double PointSegment2(const TPointD& p, const TPointD& a, const TPointD& b) {
  const TPointD ab = Sub(b, a), ap = Sub(p, a);
  const double l2 = ab.x * ab.x + ab.y * ab.y;
  double t = l2 > 0 ? (ap.x * ab.x + ap.y * ab.y) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double dx = ap.x - ab.x * t, dy = ap.y - ab.y * t;
  return dx * dx + dy * dy;
}
double PointSegment(const TPointD& p, const TPointD& a, const TPointD& b) { return std::sqrt(PointSegment2(p, a, b)); }

// The largest distance from the points of `a` to the polyline `b`. Both run
// the same way along nearly the same curve, so each point is compared with
// the segments near the one nearest to the previous point; a search that
// misses the nearest segment only overstates the distance.
double DirectedDistance(const std::vector<TPointD>& a, const std::vector<TPointD>& b) {
  if (b.size() < 2) return 1e300;
  const std::size_t segs = b.size() - 1;
  // The walk may step further when b is the denser one.
  const std::size_t reach = 3 + (b.size() + a.size() - 1) / std::max<std::size_t>(a.size(), 1);
  std::size_t at = 0;
  double worst = 0;
  for (const TPointD& p : a) {
    const std::size_t lo = at >= 2 ? at - 2 : 0, hi = std::min(segs, at + reach);
    double best = 1e300;
    std::size_t bestAt = at;
    for (std::size_t i = lo; i < hi; ++i) {
      const double d = PointSegment2(p, b[i], b[i + 1]);
      if (d < best) {
        best = d;
        bestAt = i;
      }
    }
    at = bestAt;
    worst = std::max(worst, best);
  }
  return std::sqrt(worst);
}

TPointD ConicAt(const TConicPiece& c, double t) {
  if (c.line) return Lerp(c.start, c.end, t);
  const double u = 1 - t, a = u * u, b = 2 * c.weight * t * u, d = t * t, s = a + b + d;
  return {(a * c.start.x + b * c.ctrl.x + d * c.end.x) / s, (a * c.start.y + b * c.ctrl.y + d * c.end.y) / s};
}

// How far the cubic's points at t = k/n (0 < k < n) lie from one conic, to
// first order: the conic with control triangle (S, C, E) and weight w is
// τC² = 4w²·τS·τE in barycentric coordinates, and a point's distance is the
// equation's value over its gradient's length. Exact enough for the small
// distances a fit is about, and a few multiplications a point.
double ConicGap(const Cubic& cubic, const TConicPiece& k, int n) {
  const TPointD s = k.start, c = k.ctrl, e = k.end;
  const double area = Cross(Sub(c, s), Sub(e, s));
  if (std::fabs(area) < 1e-12) return 1e300;
  const double inv = 1 / area;
  const TPointD gS{(c.y - e.y) * inv, (e.x - c.x) * inv};
  const TPointD gC{(e.y - s.y) * inv, (s.x - e.x) * inv};
  const TPointD gE{(s.y - c.y) * inv, (c.x - s.x) * inv};
  const double w4 = 4 * k.weight * k.weight;
  double worst = 0;
  for (int i = 1; i < n; ++i) {
    const TPointD p = cubic.At(static_cast<double>(i) / n);
    const double tS = Cross(Sub(c, p), Sub(e, p)) * inv;
    const double tC = Cross(Sub(e, p), Sub(s, p)) * inv;
    const double tE = 1 - tS - tC;
    const double f = tC * tC - w4 * tS * tE;
    const double gx = 2 * tC * gC.x - w4 * (tE * gS.x + tS * gE.x);
    const double gy = 2 * tC * gC.y - w4 * (tE * gS.y + tS * gE.y);
    const double g2 = gx * gx + gy * gy;
    if (g2 <= 0) return 1e300;
    worst = std::max(worst, f * f / g2);
  }
  return std::sqrt(worst);
}

constexpr int kCheckSamples = 8;

// The piece's conic, when it has one: false when the end tangents do not
// meet ahead of the start and behind the end.
bool ConicFor(const Cubic& c, TConicPiece& out, double sx, double sy) {
  TPointD t0 = Sub(c.p[1], c.p[0]);
  if (Len(t0) < 1e-9) t0 = Sub(c.p[2], c.p[0]);
  TPointD t1 = Sub(c.p[3], c.p[2]);
  if (Len(t1) < 1e-9) t1 = Sub(c.p[3], c.p[1]);
  const double den = Cross(t0, t1);
  if (std::fabs(den) < 1e-12 * Len(t0) * Len(t1) || Len(t0) < 1e-9 || Len(t1) < 1e-9) return false;
  const TPointD d = Sub(c.p[3], c.p[0]);
  const double s = Cross(d, t1) / den;  // ctrl = p0 + s·t0
  const double r = -Cross(d, t0) / den;  // ctrl = p3 − r·t1
  if (s <= 0 || r <= 0) return false;
  out.start = c.p[0];
  out.end = c.p[3];
  out.ctrl = {c.p[0].x + s * t0.x, c.p[0].y + s * t0.y};
  out.weight = WeightRule({out.start.x * sx, out.start.y * sy}, {out.ctrl.x * sx, out.ctrl.y * sy},
                          {out.end.x * sx, out.end.y * sy});
  out.line = false;
  return true;
}

bool Straight(const Cubic& c, double tol) {
  return PointSegment(c.p[1], c.p[0], c.p[3]) <= tol && PointSegment(c.p[2], c.p[0], c.p[3]) <= tol;
}

// The inflection parameters in (0, 1), ascending.
int Inflections(const Cubic& c, double (&ts)[2]) {
  const TPointD a = Sub(c.p[1], c.p[0]);
  const TPointD b = {c.p[2].x - 2 * c.p[1].x + c.p[0].x, c.p[2].y - 2 * c.p[1].y + c.p[0].y};
  const TPointD d = {c.p[3].x - 3 * c.p[2].x + 3 * c.p[1].x - c.p[0].x,
                     c.p[3].y - 3 * c.p[2].y + 3 * c.p[1].y - c.p[0].y};
  // cross(B', B'') ∝ cross(a, b) + t·cross(a, d) + t²·cross(b, d)
  const double k0 = Cross(a, b), k1 = Cross(a, d), k2 = Cross(b, d);
  int n = 0;
  auto add = [&](double t) {
    if (t > 1e-6 && t < 1 - 1e-6 && std::isfinite(t)) ts[n++] = t;
  };
  const double scale = std::max({std::fabs(k0), std::fabs(k1), std::fabs(k2)});
  if (scale == 0) return 0;
  if (std::fabs(k2) < 1e-12 * scale) {
    if (std::fabs(k1) > 1e-12 * scale) add(-k0 / k1);
  } else {
    const double disc = k1 * k1 - 4 * k2 * k0;
    if (disc >= 0) {
      const double sq = std::sqrt(disc);
      const double q = -0.5 * (k1 + std::copysign(sq, k1));
      add(q / k2);
      if (q != 0) add(k0 / q);
    }
  }
  if (n == 2) {
    if (ts[0] > ts[1]) std::swap(ts[0], ts[1]);
    if (ts[1] - ts[0] < 1e-6) n = 1;
  }
  return n;
}

struct Piece {
  Cubic cubic;
  double t0 = 0, t1 = 1;
  TConicPiece conic;
  bool done = false;
};

bool Fit(Piece& p, double tol, double sx, double sy) {
  if (Straight(p.cubic, tol)) {
    p.conic = {p.cubic.p[0], {}, p.cubic.p[3], 1, true};
    return true;
  }
  if (!ConicFor(p.cubic, p.conic, sx, sy)) return false;
  // A margin for what the sampling cannot see.
  return ConicGap(p.cubic, p.conic, kCheckSamples) <= 0.9 * tol;
}

}  // namespace

void CubicToConics(const TPointD& p0, const TPointD& c1, const TPointD& c2, const TPointD& p3, double tolerance,
                   std::vector<TConicPiece>& out, double sx, double sy) {
  const Cubic whole{{p0, c1, c2, p3}};
  if (Len(Sub(p0, p3)) <= 0 && Len(Sub(p0, c1)) <= 0 && Len(Sub(p0, c2)) <= 0) return;
  if (Straight(whole, tolerance)) {
    if (Len(Sub(p0, p3)) > 0) out.push_back({p0, {}, p3, 1, true, 0, 1});
    return;
  }
  double ts[2];
  const int n = Inflections(whole, ts);
  std::vector<Piece> pieces;
  double prev = 0;
  for (int i = 0; i <= n; ++i) {
    const double next = i < n ? ts[i] : 1.0;
    pieces.push_back({whole.Sub(prev, next), prev, next, {}, false});
    prev = next;
  }
  // Halve every piece that is not yet close enough, while the budget lasts.
  for (;;) {
    bool allDone = true;
    std::size_t failing = 0;
    for (Piece& p : pieces) {
      if (!p.done) p.done = Fit(p, tolerance, sx, sy);
      if (!p.done) {
        allDone = false;
        ++failing;
      }
    }
    if (allDone || pieces.size() + failing > static_cast<std::size_t>(kMaxConicsPerCubic)) break;
    std::vector<Piece> next;
    next.reserve(pieces.size() + failing);
    for (Piece& p : pieces) {
      if (p.done) {
        next.push_back(p);
        continue;
      }
      Piece l, r;
      Split(p.cubic, 0.5, l.cubic, r.cubic);
      l.t0 = p.t0;
      l.t1 = r.t0 = (p.t0 + p.t1) / 2;
      r.t1 = p.t1;
      next.push_back(l);
      next.push_back(r);
    }
    pieces = std::move(next);
  }
  for (Piece& p : pieces) {
    if (!p.done && !ConicFor(p.cubic, p.conic, sx, sy)) {
      // Out of budget on a piece whose tangents do not meet: its chord.
      p.conic = {p.cubic.p[0], {}, p.cubic.p[3], 1, true};
    }
    if (p.conic.line && Len(Sub(p.conic.start, p.conic.end)) <= 0) continue;
    p.conic.t0 = p.t0;
    p.conic.t1 = p.t1;
    out.push_back(p.conic);
  }
}

double CubicConicDistance(const TPointD& p0, const TPointD& c1, const TPointD& c2, const TPointD& p3,
                          const std::vector<TConicPiece>& pieces, int samples) {
  // Each piece against its own stretch of the cubic, both sampled evenly.
  const Cubic c{{p0, c1, c2, p3}};
  if (pieces.empty()) return Len(Sub(p0, p3));
  double worst = 0;
  std::vector<TPointD> a, b;
  for (const TConicPiece& piece : pieces) {
    a.clear();
    b.clear();
    for (int i = 0; i <= samples; ++i) {
      const double u = static_cast<double>(i) / samples;
      a.push_back(c.At(piece.t0 + (piece.t1 - piece.t0) * u));
      b.push_back(ConicAt(piece, u));
    }
    if (piece.line) {
      // A line is even in its parameter, the cubic need not be: compare
      // every sample with the whole of the other.
      for (const TPointD& p : a) worst = std::max(worst, PointSegment(p, piece.start, piece.end));
      for (const TPointD& p : b) {
        double best = 1e300;
        for (std::size_t i = 1; i < a.size(); ++i) best = std::min(best, PointSegment(p, a[i - 1], a[i]));
        worst = std::max(worst, best);
      }
      continue;
    }
    worst = std::max({worst, DirectedDistance(a, b), DirectedDistance(b, a)});
  }
  return worst;
}

}  // namespace qm::fonts
