#pragma once
// Reads back the G-code this program writes (gcode_writer.h), for drawing a
// program over the drawing and for tests: line 1's comment, G0–G4, G17,
// G20/G21, G64, G90, G94, M2/M3/M5 and the axes X Y Z, I J (incremental arc
// centres), F, S and P. Anything else is refused with its line: other
// words, relative or inverse-time modes, R arcs, exponents, unclosed
// comments. The reader is bounded (at most `maxLines` lines of at most 256
// characters) and ends cleanly on any bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cam/cam_result.h"
#include "cam/toolpath.h"

namespace qm::cam {

inline constexpr std::int64_t kMaxProgramLines = 1'000'000;

struct TGcodeProgram {
  std::string comment;       // the text of line 1's comment, without parentheses
  bool inches = false;       // G20 seen (G21 is the default)
  bool ended = false;        // M2 seen
  double spindle = 0;        // the last S
  double dwell = 0;          // the G4 dwells, summed (seconds)
  // The moves; the first starts at (0, 0) and the height of the first
  // move's end, arcs carry their absolute centre, rapids feed 0.
  std::vector<TMove> moves;
};

// BadGeometry with "line N: what" for a program outside the subset.
TCamResult ReadGcode(std::string_view text, TGcodeProgram& out, std::int64_t maxLines = kMaxProgramLines);

}  // namespace qm::cam
