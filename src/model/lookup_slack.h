#pragma once
// The slack the layout's lookups add to their boxes: the exact tests
// decide, the boxes only have to hold every possible answer despite
// rounding, which grows with the numbers.
#include <algorithm>
#include <cmath>

#include "geom/geometry.h"

namespace qm {

// The largest coordinate magnitude of a box.
inline double Magnitude(const TBox& b) {
  return std::max(std::max(std::fabs(b.Min.x), std::fabs(b.Min.y)), std::max(std::fabs(b.Max.x), std::fabs(b.Max.y)));
}

// Relative to Magnitude.
inline constexpr double kRelativeSlack = 1e-9;

}  // namespace qm
