#pragma once
// Curves the foreign formats carry (splines, ellipses, elliptical arcs,
// Bézier segments, arcs under non-uniform scaling) become lines and bulge
// arcs within a tolerance: each span gets the arc through its ends and its
// middle, checked at interior samples; a span that fails is halved, down to
// a depth limit below which it becomes straight lines through samples.
#include <functional>

#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

struct TCurvePoint {
  double x = 0, y = 0;
};

using TCurveFunction = std::function<TCurvePoint(double t)>;

// Appends the curve p(t), t from t0 to t1, to `path`. The path's last vertex
// must already be p(t0) (when the path is empty, p(t0) is added first); the
// bulge of that vertex is set for the first piece, and each further piece
// adds a vertex. `tolerance` is in the curve's units and must be > 0.
// Returns the number of pieces added.
int AppendCurve(TForeignPath& path, const TCurveFunction& p, double t0, double t1, double tolerance,
                int maxDepth = 16);

}  // namespace qm::exchange::formats
