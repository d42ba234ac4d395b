#pragma once
// Cubic Bézier pieces (CFF outlines) as the conics the glyph space holds.
//
// The cubic is split at its inflections, then halved until each piece's
// conic — control point where the piece's end tangents meet, weight by the
// weight rule — stays within `tolerance` of it (a first-order distance of
// the piece's points from the conic's implicit equation, with a margin; the
// tests measure the result point to polyline both ways). Consecutive conics share their end points and tangent
// directions; a piece that is straight within the tolerance becomes a line.
#include <vector>

#include "geom/geometry.h"

namespace qm::fonts {

inline constexpr int kMaxConicsPerCubic = 64;

struct TConicPiece {
  TPointD start, ctrl, end;  // a line when `line` (ctrl unused)
  double weight = 1;
  bool line = false;
  double t0 = 0, t1 = 1;  // the stretch of the cubic it stands for
};

// Appends the pieces for the cubic (p0, c1, c2, p3) to `out`: at most
// kMaxConicsPerCubic, none for a cubic of zero extent. The weights are the
// weight rule's for the control polygon scaled by (sx, sy): the conics are
// stored in a space scaled so, and a conic's weight is unchanged by the
// scaling, so the check here sees exactly the curve that is stored.
void CubicToConics(const TPointD& p0, const TPointD& c1, const TPointD& c2, const TPointD& p3, double tolerance,
                   std::vector<TConicPiece>& out, double sx = 1, double sy = 1);

// The largest distance between a cubic and the pieces made for it, both
// ways, sampled `samples` times per curve (for tests and diagnostics).
double CubicConicDistance(const TPointD& p0, const TPointD& c1, const TPointD& c2, const TPointD& p3,
                          const std::vector<TConicPiece>& pieces, int samples);

}  // namespace qm::fonts
