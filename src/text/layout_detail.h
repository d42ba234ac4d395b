#pragma once
// Small helpers the text layout's files share (not for use outside text/):
// point arithmetic, directions, box growth and a character's position on
// its line.
#include <algorithm>
#include <cmath>

#include "text/text_layout.h"

namespace qm::text::detail {

inline constexpr double kDeg = Pi / 180;

inline TPointD Add(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
inline TPointD Sub(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
inline TPointD Mul(TPointD a, double f) { return {a.x * f, a.y * f}; }

// The unit vector of a direction, exact on the axes (cos 3π/2 is not 0 in
// floating point).
inline TPointD Dir(double a) {
  double c = std::cos(a), s = std::sin(a);
  if (std::fabs(c) < 1e-15) c = 0;
  if (std::fabs(s) < 1e-15) s = 0;
  return {c, s};
}

inline void Grow(TPointD& mn, TPointD& mx, TPointD a, TPointD b) {
  mn = {std::min(mn.x, a.x), std::min(mn.y, a.y)};
  mx = {std::max(mx.x, b.x), std::max(mx.y, b.y)};
}

// The feed direction of a writing direction: a quarter turn clockwise, or
// counter-clockwise when the direction is upside down.
inline double FeedAngleOf(double direction) {
  const double d = NormalizeAngle(direction);
  return NormalizeAngle(d > Pi / 2 && d <= 3 * Pi / 2 ? d + Pi / 2 : d - Pi / 2);
}

// The character's position on its line, searched outwards from the cursor
// (where edits happen); −1 when it is not there.
inline int PositionOn(const TBaseLine& l, const TCadChar& c) {
  const int n = static_cast<int>(l.Chars.size());
  if (n == 0) return -1;
  const int h = std::clamp(l.CurrentChar, 0, n - 1);
  for (int d = 0; h + d < n || h - d >= 0; ++d) {
    if (h + d < n && l.Chars[static_cast<std::size_t>(h + d)].get() == &c) return h + d;
    if (d > 0 && h - d >= 0 && l.Chars[static_cast<std::size_t>(h - d)].get() == &c) return h - d;
  }
  return -1;
}

}  // namespace qm::text::detail
