#pragma once
// Points of the common geometry: three Singles in memory (Vec3f), three
// Doubles where a computation needs the precision (Vec3d). 1e30 stands for
// an undefined coordinate; as a Single it widens to 1.0000000150474662e30.
#include <cmath>

#include "geom/numerics.h"

namespace qm {

struct Vec3d {
  double x = 0;
  double y = 0;
  double z = 0;
  friend constexpr bool operator==(const Vec3d&, const Vec3d&) = default;
};

struct Vec3f {
  float x = 0;
  float y = 0;
  float z = 0;
  friend constexpr bool operator==(const Vec3f&, const Vec3f&) = default;
  constexpr Vec3d D() const { return {x, y, z}; }
  constexpr TPointD XY() const { return {x, y}; }
};

// Narrowing keeps out-of-range values as infinities (IEEE rounding).
constexpr Vec3f ToF(const Vec3d& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
constexpr Vec3f ToF(TPointD p, double z = 0) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z)};
}
constexpr TPointD XY(const Vec3d& v) { return {v.x, v.y}; }

inline constexpr float kFarF = 1e30f;
inline constexpr Vec3f kUndefinedPoint{kFarF, kFarF, kFarF};
// The empty extent: growing it by any point gives that point.
inline constexpr Vec3f kEmptyMin{kFarF, kFarF, kFarF};
inline constexpr Vec3f kEmptyMax{-kFarF, -kFarF, -kFarF};

// Component-wise growth of an extent.
inline void GrowBy(Vec3f& mn, Vec3f& mx, const Vec3f& lo, const Vec3f& hi) {
  if (lo.x < mn.x) mn.x = lo.x;
  if (lo.y < mn.y) mn.y = lo.y;
  if (lo.z < mn.z) mn.z = lo.z;
  if (hi.x > mx.x) mx.x = hi.x;
  if (hi.y > mx.y) mx.y = hi.y;
  if (hi.z > mx.z) mx.z = hi.z;
}

inline double Distance3(const Vec3d& a, const Vec3d& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// a − b brought into (−π, π]. A difference of exactly ±π gives +π, so the
// two chords of a closed two-entity path turn by +2π together.
inline double NormalizedDifference(double a, double b) {
  double d = a - b;
  if (!std::isfinite(d)) return d;
  if (d > Pi || d <= -Pi) {
    d = std::fmod(d, TwoPi);
    if (d > Pi) d -= TwoPi;
    if (d <= -Pi) d += TwoPi;
  }
  return d;
}

}  // namespace qm
