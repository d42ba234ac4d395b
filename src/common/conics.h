#pragma once
// Conversions between circular arcs and conic spans (rational quadratic
// Bézier curves): arcs are drawn as conics, and conics come back into the
// drawing as arcs and lines.
#include <vector>

#include "common/vec3.h"
#include "geom/numerics.h"

namespace qm {

struct TConicSpan {
  Vec3d p1;
  Vec3d control;
  Vec3d p2;
  double weight = 1;
};

// The arc of the given centre and signed radius (positive counter-clockwise)
// from `startAngle` through `sweep` (≥ 0, counted in the arc's direction) as
// the fewest conic spans of at most 90° each (1e-6 of slack): each span's
// control point lies on the ray through its chord's middle at |r| / cos(h)
// and its weight is cos(h), h being half the span's angle. z is 0.
std::vector<TConicSpan> ArcToConics(TPointD centre, double radius, double startAngle, double sweep);

enum class TConicPrecision { Coarse, Fine };

// One piece of a fitted conic: an arc from p1 to p2 (centre, signed radius,
// bulge), or a straight segment (line set, radius FarValue, bulge 0).
struct TFittedSpan {
  TPointD p1;
  TPointD p2;
  bool line = true;
  TPointD centre;
  double radius = FarValue;
  double bulge = 0;
};

// The conic p1, control, p2 with weight w as at most eight arcs or lines.
// Coarse precision serves import and drawing-side conversions, fine the
// ellipses. Each span is the circle through its ends and its middle point;
// a span becomes a line when the points are collinear, when the circle's
// radius is FarValue or more, or when the chord is longer than 0.9999 of
// the arc (a fitted arc that flat is a line for every consumer). Non-finite
// input gives lines with non-finite points, which consumers drop.
std::vector<TFittedSpan> ConicToArcs(const Vec3d& p1, const Vec3d& control, const Vec3d& p2, double weight,
                                     TConicPrecision precision);

// The conic's point at parameter t.
Vec3d ConicPoint(const Vec3d& p1, const Vec3d& control, const Vec3d& p2, double weight, double t);

}  // namespace qm
