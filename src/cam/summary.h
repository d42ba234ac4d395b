#pragma once
// The summary of a toolpath as the `gcode` verb's --json, the `toolpath`
// script words and the dialog show it: the settings that shaped it, what
// the operation reports and the measures of the program written.
#include <cstdint>
#include <string>

#include "cam/estimate.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm::text {
class TJsonWriter;
}

namespace qm::cam {

struct TToolpathSummary {
  TCamOp op = TCamOp::Engrave;
  bool inches = false;
  TDialect dialect = TDialect::Grbl;
  TTool tool;
  TToolpathStats stats;
  TProgramMeasures measures;
  std::string output;      // the program's file, empty when none was written
  std::int64_t bytes = 0;  // the program's size
};

// One object: op, units, dialect, tool {kind, diameter, angle, tip},
// chains, passes, cutLength, plungeLength, travel, travelDrawingOrder,
// moves {rapid, linear, arc}, extents {min, max}, maxDepth, estimatedTime,
// clampedLength, cuspHeight, tooNarrowLength, leftOut {openChains},
// output, bytes. Lengths are rounded to the program's decimals.
void WriteSummaryJson(text::TJsonWriter& json, const TToolpathSummary& s);

// The one-line form: "engrave: 12 chains, 24 passes, cut 1234.5 mm, travel
// 321.0 mm, about 4 min 12 s".
std::string SummaryLine(const TToolpathSummary& s);

}  // namespace qm::cam
