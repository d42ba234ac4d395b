/*
 * Measures how far a point lies from an outline made of straight segments and whole circles.
 * Distance takes the smallest of every point-to-segment and point-to-circle distance, and returns
 * 1e300 when the outline is empty.
 */
#pragma once
// The outline a test measures distances to: segments and whole circles.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geom/numerics.h"

namespace qm::test {

struct TOutline {
  std::vector<std::pair<TPointD, TPointD>> segs;
  std::vector<std::pair<TPointD, double>> circles;

  double Distance(TPointD p) const {
    double best = 1e300;
    for (const auto& [a, b] : segs) {
      const double dx = b.x - a.x, dy = b.y - a.y;
      // t is the projection clamped to the segment. For example, segment (0,0)–(2,0) and p (3,1)
      // give t = 6/4 = 1.5, clamped to 1, so the distance is hypot(1,1) ≈ 1.414.
      const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
      best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
    }
    // Points inside a circle count too: the centre lies r away.
    for (const auto& [c, r] : circles) best = std::min(best, std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r));
    return best;
  }
};

}  // namespace qm::test
