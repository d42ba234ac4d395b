#pragma once
// The G-code program of a toolpath, for two controllers (a hobby board's
// and a full machine controller's), both given only these words:
//
//   (Quillmar toolpath OPERATION TOOL UNITS)     line 1, the only comment
//   G90 G94 G17 G21|G20
//   G64 P<t>                                     the full controller only
//   M3 S<rpm>
//   G4 P<s>                                      when the dwell is > 0
//   G0 Z<safe>                                   before any XY move
//   G0 X Y | G0 Z | G1 X Y Z F | G2/G3 X Y I J [F]
//   G0 Z<safe>                                   unless already there
//   M5
//   M2
//
// Nothing else: no line numbers, no exponents, no "-0"; lines of at most 80
// characters; 4 decimals in millimetres, 5 in inches (trailing zeros
// dropped); axes, F and S written only when their text changes.
//
// Arcs are written at constant Z with I and J incremental from the written
// (rounded) start to the exact centre, and only when the radii to start and
// end, computed from the written numbers, differ by at most 0.001 mm and
// the written chord is at least 0.01 mm; otherwise (and with arcs off) as
// lines within the tolerance. An arc that ends where it starts is a full
// circle, written as two halves. The comment carries no drawing or layer
// name, date or path: controllers act on comments that begin with certain
// words, and the program must not depend on where it was made.
#include <cstdint>
#include <string>

#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm::cam {

struct TGcodeOptions {
  TDialect dialect = TDialect::Grbl;
  bool inches = false;
  bool arcs = true;
  double tolerance = 0.01;  // output units
  double safeZ = 5;
  double spindle = 10000;
  double dwell = 0;         // seconds
  std::string title;        // after "(Quillmar toolpath ": ASCII without parentheses
};

// The options of a checked settings record (`inches`: the output units).
TGcodeOptions GcodeOptionsOf(const TToolpathSettings& s, bool inches);

// The comment's text after "(Quillmar toolpath ": operation, tool, units.
std::string ProgramTitle(const TToolpathSettings& s, bool inches);

// The program, appended to `out`. BadGeometry for a value that is not
// finite or too large to write within a line.
TCamResult WriteGcode(const TToolpath& path, const TGcodeOptions& options, std::string& out);

// The number as the program writes it: rounded to `decimals`, trailing
// zeros and a lone point dropped, never "-0" or an exponent. False when it
// is not finite or beyond ±10^9.
bool AppendGcodeNumber(std::string& out, double v, int decimals);

}  // namespace qm::cam
