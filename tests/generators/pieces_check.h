#pragma once
// What the figure and hole tests ask of a list of pieces: that it closes
// exactly, its area, and points to sample along it.
#include <cmath>
#include <vector>

#include "generators/figures.h"

namespace qm::gen::test {

// Each piece starts where the one before ended; the last ends on the
// first one's start point itself.
inline bool ClosesExactly(const std::vector<TPiece>& pieces) {
  if (pieces.empty()) return false;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!(pieces[i].p2 == pieces[(i + 1) % pieces.size()].p1)) return false;
  return true;
}

// The signed area the outline encloses (positive counter-clockwise): the
// polygon of the ends plus each arc's segment.
inline double SignedArea(const std::vector<TPiece>& pieces) {
  double area = 0;
  for (const TPiece& p : pieces) {
    area += (p.p1.x * p.p2.y - p.p2.x * p.p1.y) / 2;
    if (p.kind != TPieceKind::Arc || p.bulge == 0) continue;
    const double chord = std::hypot(p.p2.x - p.p1.x, p.p2.y - p.p1.y);
    const double sweep = 4 * std::atan(std::fabs(p.bulge));
    const double r = chord / (2 * std::sin(sweep / 2));
    const double segment = r * r / 2 * (sweep - std::sin(sweep));
    area += p.bulge > 0 ? segment : -segment;
  }
  return area;
}

// The ends and, for arcs, the middle of the arc.
inline std::vector<TPointD> Samples(const std::vector<TPiece>& pieces) {
  std::vector<TPointD> out;
  for (const TPiece& p : pieces) {
    out.push_back(p.p1);
    if (p.kind == TPieceKind::Arc) {
      const double dx = p.p2.x - p.p1.x, dy = p.p2.y - p.p1.y;
      out.push_back({(p.p1.x + p.p2.x) / 2 + p.bulge / 2 * dy, (p.p1.y + p.p2.y) / 2 - p.bulge / 2 * dx});
    }
  }
  return out;
}

inline bool Near(TPointD p, TPointD q, double tol = 1e-9) { return std::hypot(p.x - q.x, p.y - q.y) <= tol; }

}  // namespace qm::gen::test
