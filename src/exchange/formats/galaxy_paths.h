#pragma once
// The galaxy as the plotter-like writers (HPGL, SVG) see it: per group, the
// chains of the tree (depth-first) as runs of lines, bulge arcs and full
// circles in millimetres. A run breaks where an entity does not start at
// the previous one's end; circles are runs of their own.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/formats/curve_fit.h"
#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

struct TOutPiece {
  enum class Kind : std::uint8_t { Line, Arc, Circle } kind = Kind::Line;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // Line, Arc
  double bulge = 0;                        // Arc: tan(sweep / 4), > 0 counter-clockwise
  double cx = 0, cy = 0, r = 0;            // Circle
};

struct TOutRun {
  std::vector<TOutPiece> pieces;
  bool closed = false;  // the last piece ends where the first starts
};

struct TOutGroup {
  std::string name;  // as the galaxy stores it (Windows-1252)
  int colour = 0;    // colour-table index
  std::vector<TOutRun> runs;
};

// Points are skipped and counted in report.skipped["POINT"]; conic splines
// become arcs and lines within `curveTolerance` mm.
std::vector<TOutGroup> CollectOutput(const TCommonGalaxy& galaxy, double unitFactor, double curveTolerance,
                                     TConvertReport& report);

// The circle of a bulge arc (bulge ≠ 0): centre, radius, start angle and
// signed sweep (radians).
struct TBulgeArc {
  double cx = 0, cy = 0, r = 0, start = 0, sweep = 0;
};
TBulgeArc BulgeArcGeometry(double x1, double y1, double x2, double y2, double bulge);

// Points along a bulge arc from (x1, y1) to (x2, y2), its end included and its
// start not, so that no chord lies farther than `sagitta` from the arc.
void FlattenArc(double x1, double y1, double x2, double y2, double bulge, double sagitta,
                std::vector<TCurvePoint>& out);

}  // namespace qm::exchange::formats
