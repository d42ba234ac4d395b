#pragma once
// Measures of a program, from its moves as read back (gcode_reader.h), so
// that a program written and the same program read from a file measure
// alike.
//
// The time is Σ cutting moves L/F (a plunge at its own rate) + Σ rapids
// L/F_rapid + the dwells: a lower bound when F_rapid is at least the
// machine's rapid rate (acceleration is left out).
#include <cstdint>

#include "cam/gcode_reader.h"
#include "cam/toolpath.h"

namespace qm::cam {

struct TProgramMeasures {
  double cutLength = 0;      // XY length of the cutting moves (G1, G2, G3)
  double plungeLength = 0;   // downward Z of the cutting moves
  double travel = 0;         // XY of the G0 moves after the first cut
  double estimatedTime = 0;  // seconds
  std::int64_t rapid = 0, linear = 0, arc = 0;
  bool anyCut = false;
  TPoint3 min, max;          // of the cutting moves' ends, arc extremes included
  double maxDepth = 0;       // −(the lowest Z of any move), 0 when none is below 0
};

// `rapidRate`: units per minute.
TProgramMeasures MeasureProgram(const TGcodeProgram& program, double rapidRate);

// The points of an arc's XY extremes within its sweep (up to four), for
// extents; the arc runs from `from` to `to` around `centre`.
int ArcExtremes(TPointD from, TPointD to, TPointD centre, bool ccw, TPointD out[4]);

}  // namespace qm::cam
