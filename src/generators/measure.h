#pragma once
// The measuring box: a rubber box laid over the drawing whose corners are
// set by clicks or dragged by their handles, with read-outs of its corners,
// sizes and diagonal.
//
// The box is a cube of eight corners (z is always 0 here: the view is the
// plan view) with twelve handles at its edges' midpoints. Screen positions
// are never stored: they go stale after a zoom, so HitHandle is given the
// view's current world-to-pixel mapping.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/vec3.h"
#include "geom/geometry.h"

namespace qm::gen {

// The read-outs in the order of the "Measure" window's fields.
enum class TMeasureField : int { XMin, YMin, XMax, YMax, XSize, YSize, Diagonal, Angle, Count };
inline constexpr int kMeasureFieldCount = static_cast<int>(TMeasureField::Count);
// "XMin" … "Angle": the field names (also the script's JSON keys).
const char* MeasureFieldName(TMeasureField field);

struct TMeasureReadouts {
  std::array<double, kMeasureFieldCount> values{};
  std::array<std::string, kMeasureFieldCount> texts{};
};

// A read-out value rounded to 4 significant digits: fixed with 6 decimals
// ("12.350000"), or "%.3E" when 5 or more digits stand before the point
// ("1.235E+04").
std::string FormatReadout(double value);

// Handles 1..12 (edge midpoints); HitHandle answers 101..108 for a corner.
inline constexpr int kMeasureHandleCount = 12;
inline constexpr int kMeasureFirstCornerHit = 101;
// Pointer distance (pixels, Euclidean) within which a handle is hit.
inline constexpr double kMeasureHitPixels = 4;

class TMeasureCube {
 public:
  using TPixelOf = std::function<TPointD(double x, double y)>;

  // Sets the eight corners from the two opposite ones and recomputes the
  // handles. Coordinates are kept in single precision.
  void SetBox(double x1, double y1, double z1, double x2, double y2, double z2);
  // The middle half of a world window (x1 + w/4 … x2 − w/4, the same in y;
  // w and h in single precision): the box "&Measure" starts with.
  void SetMiddleHalf(double wx1, double wy1, double wx2, double wy2);
  // 1..12 for the first handle within 4 pixels of (px, py), else 101..108
  // for the first corner, else 0.
  int HitHandle(const TPixelOf& toPixel, double px, double py) const;
  // Moves the box by handle 1..12 to the world point; other numbers move
  // nothing. Answers whether the handle was one that moves.
  bool SetByHandle(int handle, double x, double y);
  // A plain click: corner 1 when ClickCount is 0, corner 3 when it is 1;
  // ClickCount alternates.
  void Click(double x, double y);

  const std::array<Vec3f, 8>& Corners() const { return corners_; }
  const std::array<Vec3f, kMeasureHandleCount>& Handles() const { return handles_; }
  // Computed from the single-precision corners 1 and 3.
  TMeasureReadouts Readouts() const;

  bool Active = false;
  std::int32_t ClickCount = 0;

 private:
  void SetCorners(float x1, float y1, float z1, float x2, float y2, float z2);
  std::array<Vec3f, 8> corners_{};
  std::array<Vec3f, kMeasureHandleCount> handles_{};
};

}  // namespace qm::gen
