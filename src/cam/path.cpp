/*
 * Turns the drawing's chains into cut paths and measures them. PathsOfGalaxy walks each group's
 * chain tree and calls PathOfChain on every chain. PathOfChain makes line pieces from lines, arc
 * pieces from arcs, two half arcs from a circle and short lines from a weighted conic. A piece
 * stores only its end. Length, Area, Extent and Reverse therefore walk from the start and take the
 * previous end as each piece's beginning. ArcSweep gives an arc piece's angle in its own direction
 * and is shared by Length and Area.
 */
#include "cam/path.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cam/estimate.h"
#include "common/common_objects.h"
#include "common/conics.h"

namespace qm::cam {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Dist(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

void AddLine(TCutPath& p, TPointD to) {
  // A line to the current end adds nothing and is dropped; the test uses exact equality.
  if (p.pieces.empty() ? to == p.start : to == p.pieces.back().end) return;
  TPathPiece piece;
  piece.end = to;
  p.pieces.push_back(piece);
}

void AddArc(TCutPath& p, TPointD to, TPointD centre, bool ccw) {
  TPathPiece piece;
  piece.end = to;
  piece.arc = true;
  piece.centre = centre;
  piece.ccw = ccw;
  p.pieces.push_back(piece);
}

// Halving until each chord's middle lies within e of the curve.
void AddConic(TCutPath& p, const TCommonSpline& sp, double e) {
  const Vec3d p1 = sp.P1.D(), c = sp.Control.D(), p2 = sp.P2.D();
  const double w = sp.Weight;
  // A weight that is not positive (NaN included) turns the whole curve into one line to its end.
  if (!(w > 0)) {
    AddLine(p, sp.P2.XY());
    return;
  }
  // Intervals are popped from the back, so {0, 0.5} is handled first. In the loop, the right half
  // is pushed before the left so the lines come out in increasing t. `depth` runs in step with
  // `stack`.
  std::vector<std::pair<double, double>> stack{{0.5, 1}, {0, 0.5}};
  std::vector<int> depth(2, 0);
  while (!stack.empty()) {
    auto [t0, t1] = stack.back();
    const int d = depth.back();
    stack.pop_back();
    depth.pop_back();
    const Vec3d a0 = ConicPoint(p1, c, p2, w, t0), a1 = ConicPoint(p1, c, p2, w, t1);
    const Vec3d m = ConicPoint(p1, c, p2, w, (t0 + t1) / 2);
    const double cx = (a0.x + a1.x) / 2, cy = (a0.y + a1.y) / 2;
    // Depth 16 caps a curve at 2^16 lines, even when e is zero or negative.
    if (d < 16 && std::hypot(m.x - cx, m.y - cy) > e) {
      stack.push_back({(t0 + t1) / 2, t1});
      depth.push_back(d + 1);
      stack.push_back({t0, (t0 + t1) / 2});
      depth.push_back(d + 1);
      continue;
    }
    // At t1 = 1 the exact endpoint P2 is used rather than the evaluated point, so the path meets
    // the next entity.
    AddLine(p, t1 >= 1 ? sp.P2.XY() : TPointD{a1.x, a1.y});
  }
}

bool Finite(TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

// The difference of the end and start angles is wrapped into (0, 2π] in the piece's direction.
// Example: from at angle 0 and end at π/2 give π/2 counter-clockwise and 3π/2 clockwise.
// Coinciding ends give 2π.
double ArcSweep(TPointD from, const TPathPiece& p) {
  double a = std::atan2(p.end.y - p.centre.y, p.end.x - p.centre.x) -
             std::atan2(from.y - p.centre.y, from.x - p.centre.x);
  if (p.ccw) {
    while (a <= 0) a += 2 * kPi;
  } else {
    while (a >= 0) a -= 2 * kPi;
    a = -a;
  }
  return a;
}

void TCutPath::Reverse() {
  if (pieces.empty()) return;
  std::vector<TPathPiece> r;
  r.reserve(pieces.size());
  for (std::size_t i = pieces.size(); i-- > 0;) {
    TPathPiece p = pieces[i];
    // A reversed piece ends where its predecessor ended, or at the old start for the first piece.
    // An arc keeps its centre and flips its direction.
    p.end = i == 0 ? start : pieces[i - 1].end;
    p.ccw = !p.ccw;
    r.push_back(p);
  }
  // The new start is the old last end, so it is read before `pieces` is replaced.
  start = pieces.back().end;
  pieces = std::move(r);
}

void TCutPath::RotateTo(std::size_t k) {
  if (!closed || k == 0 || k >= pieces.size()) return;
  // The start is taken before the rotation moves piece k−1. Because a closed path ends at its
  // start, the rotated pieces trace the same loop.
  start = pieces[k - 1].end;
  std::rotate(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(k), pieces.end());
}

std::vector<TPointD> TCutPath::Vertices() const {
  std::vector<TPointD> v;
  v.reserve(pieces.size() + 1);
  v.push_back(start);
  for (const TPathPiece& p : pieces) v.push_back(p.end);
  return v;
}

double TCutPath::Length() const {
  double l = 0;
  TPointD from = start;
  for (const TPathPiece& p : pieces) {
    // An arc's length is the radius, measured from the piece's start to the centre, times its
    // sweep.
    l += p.arc ? Dist(from, p.centre) * ArcSweep(from, p) : Dist(from, p.end);
    from = p.end;
  }
  return l;
}

double TCutPath::Area() const {
  double a = 0;
  TPointD from = start;
  for (const TPathPiece& p : pieces) {
    // The shoelace term of the chord. For an arc, the circular segment r²/2·(θ − sin θ) is added,
    // signed by direction. Example: for a counter-clockwise unit circle as two halves, the chords
    // cancel and each half adds π/2, giving π.
    a += (from.x * p.end.y - p.end.x * from.y) / 2;
    if (p.arc) {
      const double r = Dist(from, p.centre), t = ArcSweep(from, p);
      a += (p.ccw ? 1 : -1) * r * r / 2 * (t - std::sin(t));
    }
    from = p.end;
  }
  return a;
}

void TCutPath::Extent(TPointD& min, TPointD& max) const {
  min = max = start;
  auto grow = [&](TPointD q) {
    min = {std::min(min.x, q.x), std::min(min.y, q.y)};
    max = {std::max(max.x, q.x), std::max(max.y, q.y)};
  };
  TPointD from = start;
  for (const TPathPiece& p : pieces) {
    grow(p.end);
    if (p.arc) {
      TPointD ext[4];
      // Arc endpoints alone can miss the bulge, so the points that ArcExtremes gives (up to four)
      // are added.
      const int n = ArcExtremes(from, p.end, p.centre, p.ccw, ext);
      for (int k = 0; k < n; ++k) grow(ext[k]);
    }
    from = p.end;
  }
}

TCutPath PathOfChain(const TCommonChain& chain, double tolerance) {
  TCutPath p;
  bool first = true;
  // The start comes from the first entity that gives geometry; later calls do nothing.
  auto begin = [&](TPointD s) {
    if (first) {
      p.start = s;
      first = false;
    }
  };
  for (const auto& ent : chain.Entities()) {
    if (!IsEntityKind(ent->Kind)) continue;
    // A chain not joined up (a file's gap) goes straight across to the next
    // entity's start: an arc or curve drawn from anywhere else would swing
    // round the wrong centre, far from the geometry.
    if (!first && ent->ClassKind() != kCommonPoint && ent->ClassKind() != kCommonCircle && Finite(ent->P1.XY()))
      AddLine(p, ent->P1.XY());
    switch (ent->ClassKind()) {
      case kCommonCircle: {
        const auto& c = static_cast<const TCommonCircle&>(*ent);
        const double r = std::fabs(static_cast<double>(c.Radius));
        // A circle that is not first, or has a zero or NaN radius, adds nothing.
        if (!(r > 0) || !first) break;  // a circle is a chain of its own
        // The circle starts at angle 0 and the sign of Radius picks the direction. The early
        // return means entities after the circle are ignored.
        const TPointD centre = c.Centre.XY(), a{centre.x + r, centre.y}, b{centre.x - r, centre.y};
        begin(a);
        AddArc(p, b, centre, c.Radius > 0);
        AddArc(p, a, centre, c.Radius > 0);
        p.closed = true;
        return p;
      }
      case kCommonArc: {
        const auto& a = static_cast<const TCommonArc&>(*ent);
        begin(a.P1.XY());
        TArcRec arc;
        // When the arc's geometry fails or its centre is not finite, a straight chord stands in.
        if (a.Geometry(arc) && Finite(arc.Center)) AddArc(p, a.P2.XY(), arc.Center, arc.Radius > 0);
        else AddLine(p, a.P2.XY());
        break;
      }
      case kCommonSpline:
        begin(ent->P1.XY());
        AddConic(p, static_cast<const TCommonSpline&>(*ent), tolerance);
        break;
      case kCommonPoint: break;
      default:
        begin(ent->P1.XY());
        AddLine(p, ent->P2.XY());
    }
  }
  // Ends within 1e-5 are snapped together so the loop closes exactly, which RotateTo depends on.
  if (!p.pieces.empty() && Dist(p.start, p.End()) <= 1e-5) {
    p.pieces.back().end = p.start;
    p.closed = true;
  }
  // A path of no length loses its pieces, and PathsOfGalaxy then drops it.
  if (p.Length() <= 0) p.pieces.clear();
  return p;
}

std::vector<TCutPath> PathsOfGalaxy(const TCommonGalaxy& galaxy, double tolerance) {
  std::vector<TCutPath> out;
  std::int32_t source = 0;
  for (const auto& group : galaxy.Groups()) {
    std::vector<const TCommonChain*> stack;
    const auto& top = group->Root().Children();
    // Children are pushed in reverse so they pop in their stored order, which gives a preorder
    // walk.
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      const TCommonChain* c = stack.back();
      stack.pop_back();
      TCutPath p = PathOfChain(*c, tolerance);
      // `source` counts every visited chain, including dropped ones, so it numbers the walk and
      // not the output.
      p.source = source++;
      if (!p.pieces.empty()) out.push_back(std::move(p));
      const auto& kids = c->Children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
  }
  return out;
}

}  // namespace qm::cam
