#pragma once
// The point lists `sketch points-from` reads: one "X Y" per line; blank
// lines and lines starting with '#' (after blanks) are skipped. The stream
// is read line by line, so a file of any length costs one line of memory.
#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "geom/geometry.h"

namespace qm::gen {

inline constexpr std::size_t kSketchPointsMaxLine = 4096;
inline constexpr std::int64_t kSketchPointsMaxCount = 1000000;
// Coordinates must be finite and below this in magnitude.
inline constexpr double kSketchPointsMaxMagnitude = 1e30;

struct TSketchPointsResult {
  bool ok = true;
  std::int64_t line = 0;   // the line that stopped the reading
  std::int64_t count = 0;  // points handed on
  std::string message;
};

// Hands each point to `point` in order; stops at the first bad line (a line
// over 4 KiB, not two numbers, a number out of range, or more than
// 1,000,000 points), answering its number and what is wrong.
TSketchPointsResult ReadSketchPoints(std::istream& in, const std::function<void(TPointD)>& point);

}  // namespace qm::gen
