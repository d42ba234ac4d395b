// The shadow engine: wall shadows by a Minkowski sum with the offset
// segment, ground shadows by the affine map of letters standing on a line.
#include <cmath>
#include <cstddef>

#include "exchange/engines/engine_cores.h"

namespace qm::exchange {

namespace {

bool Run(ClipperLib::ClipType type, const ClipperLib::Paths& subject, ClipperLib::PolyFillType subjectFill,
         const ClipperLib::Paths& clip, ClipperLib::PolyFillType clipFill, ClipperLib::Paths& out) {
  AssertClipperRange(subject);
  AssertClipperRange(clip);
  ClipperLib::Clipper c;
  c.AddPaths(subject, ClipperLib::ptSubject, true);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  return c.Execute(type, out, subjectFill, clipFill);
}

// The work of the Minkowski sum of the region with the segment [0, t], in
// flattened vertices' worth. The library unites one quadrilateral per piece
// of each ring; measured, the union grows with the square of a ring's
// vertices and with the root of how many of its pieces the sweep across
// its scan lines spans (|t.y| over the mean piece), and rings far apart
// cost little more than their sum.
double SweepWork(const ClipperLib::Paths& region, const ClipperLib::IntPoint& t) {
  const double across = std::fabs(static_cast<double>(t.Y));
  double work = 0;
  for (const ClipperLib::Path& ring : region) {
    const std::size_t n = ring.size();
    if (n == 0) continue;
    double perimeter = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const ClipperLib::IntPoint& a = ring[k];
      const ClipperLib::IntPoint& b = ring[(k + 1) % n];
      perimeter += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
    const double pieces = static_cast<double>(n);
    const double spanned = perimeter > 0 ? across * pieces / perimeter : 0;
    work += pieces * pieces * std::sqrt(1 + spanned);
  }
  return work;
}

TEngineOutput Shadow(const TCommonGalaxy& in, const TShadowRequest& r, double chainTolerance) {
  TEngineOutput out;
  if ((r.mode != 1 && r.mode != 2) || !std::isfinite(r.angle) || !std::isfinite(r.offset) ||
      !std::isfinite(r.length) || r.offset < 0 || r.length < 0) {
    out.status = kEngineBadInput;
    return out;
  }
  TBridge bridge;
  if ((out.status = bridge.Prepare(in, chainTolerance, r.offset + r.length)) != kEngineOk) return out;
  const double vx = std::cos(r.angle), vy = std::sin(r.angle);
  const double s = bridge.Scale();
  auto galaxy = NewResultGalaxy();
  for (const auto& g : in.Groups()) {
    TFlatGroup flat;
    if ((out.status = bridge.Flatten(*g, flat)) != kEngineOk) return out;
    if (flat.closed.empty()) continue;
    ClipperLib::Paths a;
    if (!NormaliseRegion(bridge.ToClipper(flat.closed), ClipperLib::pftEvenOdd, a)) {
      out.status = kEngineLibraryFailure;
      return out;
    }
    ClipperLib::Paths shadow;
    if (r.mode == 2) {
      if (r.offset == 0) continue;
      const ClipperLib::IntPoint t{static_cast<ClipperLib::cInt>(std::llround(r.offset * vx * s)),
                                   static_cast<ClipperLib::cInt>(std::llround(r.offset * vy * s))};
      if ((out.status = bridge.Charge(SweepWork(a, t))) != kEngineOk) return out;
      ClipperLib::Path segment{{0, 0}, t};
      ClipperLib::Paths swept, moved = a, grown, all;
      ClipperLib::MinkowskiSum(segment, a, swept, true);
      for (auto& p : moved)
        for (auto& q : p) {
          q.X += t.X;
          q.Y += t.Y;
        }
      if (!Run(ClipperLib::ctUnion, swept, ClipperLib::pftNonZero, a, ClipperLib::pftNonZero, grown) ||
          !Run(ClipperLib::ctUnion, grown, ClipperLib::pftNonZero, moved, ClipperLib::pftNonZero, all) ||
          !Run(ClipperLib::ctDifference, all, ClipperLib::pftNonZero, a, ClipperLib::pftNonZero, shadow)) {
        out.status = kEngineLibraryFailure;
        return out;
      }
    } else {
      const double y0 = flat.min.y, h = flat.max.y - flat.min.y;
      if (!(h > 0) || std::fabs(vy) < 1e-9) continue;
      std::vector<TFlatPath> mapped = flat.closed;
      for (TFlatPath& p : mapped)
        for (TPointD& q : p.pts) {
          const double k = r.offset + (q.y - y0) * r.length / h;
          q = {q.x + k * vx, y0 + k * vy};
        }
      ClipperLib::Paths ga = bridge.ToClipper(mapped);
      if (!Run(ClipperLib::ctDifference, ga, ClipperLib::pftEvenOdd, a, ClipperLib::pftNonZero, shadow)) {
        out.status = kEngineLibraryFailure;
        return out;
      }
    }
    ClipperLib::Clipper tidy;
    tidy.AddPaths(shadow, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    if (!tidy.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
      out.status = kEngineLibraryFailure;
      return out;
    }
    auto result = ResultGroupLike(*g);
    bridge.AddTree(tree, *result);
    out.chains += AddIfNotEmpty(*galaxy, std::move(result));
  }
  out.status = out.chains > 0 ? kEngineOk : kEngineNothing;
  if (out.chains > 0) out.galaxy = std::move(galaxy);
  return out;
}

}  // namespace

TEngineOutput ShadowCore(const TCommonGalaxy& in, const TShadowRequest& request, double chainTolerance) {
  try {
    return Shadow(in, request, chainTolerance);
  } catch (...) {  // the library's exceptions and std::bad_alloc alike
    TEngineOutput out;
    out.status = kEngineLibraryFailure;
    return out;
  }
}

}  // namespace qm::exchange
