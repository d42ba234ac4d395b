/*
 * Keeps the measuring box as eight single-precision corners and twelve edge-midpoint handles, and
 * derives its read-outs from corners 1 and 3. Every change passes through SetCorners, which
 * rebuilds the handles with the corners, so the two never disagree. Clicks and handle drags
 * rebuild the box from the diagonal corners 0 and 2, keeping the z of corners 0 and 4.
 */
#include "generators/measure.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm::gen {

namespace {

constexpr std::array<const char*, kMeasureFieldCount> kFieldNames = {
    "XMin", "YMin", "XMax", "YMax", "XSize", "YSize", "Diagonal", "Angle"};

// The two corners each handle lies between (0-based corner numbers).
constexpr std::array<std::array<int, 2>, kMeasureHandleCount> kHandleEdges = {{
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 5}, {5, 6}, {6, 7}, {7, 4}}};

Vec3f Mid(const Vec3f& a, const Vec3f& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

}  // namespace

const char* MeasureFieldName(TMeasureField field) {
  const int i = static_cast<int>(field);
  // Out-of-range fields, Count included, answer an empty string instead of indexing past the
  // table.
  return i >= 0 && i < kMeasureFieldCount ? kFieldNames[static_cast<std::size_t>(i)] : "";
}

std::string FormatReadout(double value) {
  char buf[64];
  if (!std::isfinite(value)) {
    // Infinities and NaN skip the rounding and print as printf's inf or nan text.
    std::snprintf(buf, sizeof buf, "%f", value);
    return buf;
  }
  // The value as it reads back from its 4 significant digits decides the
  // notation, so 9999.6 (10000 once rounded) goes to exponent form.
  std::snprintf(buf, sizeof buf, "%.3e", value);
  // Reading the %.3e text back gives the value at 4 significant digits: 12.3456 prints as
  // 1.235e+01 and reads back as 12.35.
  const double rounded = std::strtod(buf, nullptr);
  if (std::fabs(rounded) >= 10000) {
    std::snprintf(buf, sizeof buf, "%.3E", value);
  } else {
    // A rounded zero, including -0.0, prints as 0.000000 with no minus sign.
    std::snprintf(buf, sizeof buf, "%.6f", rounded == 0 ? 0.0 : rounded);
  }
  return buf;
}

void TMeasureCube::SetCorners(float x1, float y1, float z1, float x2, float y2, float z2) {
  // Corners 0–3 run round the z1 face from (x1, y1), and 4–7 repeat them at z2, so corners 0 and 2
  // are diagonal.
  corners_ = {{{x1, y1, z1}, {x2, y1, z1}, {x2, y2, z1}, {x1, y2, z1},
               {x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}}};
  for (std::size_t h = 0; h < handles_.size(); ++h) {
    handles_[h] = Mid(corners_[static_cast<std::size_t>(kHandleEdges[h][0])],
                      corners_[static_cast<std::size_t>(kHandleEdges[h][1])]);
  }
}

void TMeasureCube::SetBox(double x1, double y1, double z1, double x2, double y2, double z2) {
  SetCorners(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1), static_cast<float>(x2),
             static_cast<float>(y2), static_cast<float>(z2));
}

void TMeasureCube::SetMiddleHalf(double wx1, double wy1, double wx2, double wy2) {
  const float w = static_cast<float>(wx2 - wx1);
  const float h = static_cast<float>(wy2 - wy1);
  // A window 0..100 by 0..40 gives w 100 and h 40, and so the box 25..75 by 10..30.
  SetBox(wx1 + w / 4, wy1 + h / 4, 0, wx2 - w / 4, wy2 - h / 4, 0);
}

int TMeasureCube::HitHandle(const TPixelOf& toPixel, double px, double py) const {
  const auto near = [&](const Vec3f& p) {
    const TPointD s = toPixel(p.x, p.y);
    return std::hypot(s.x - px, s.y - py) <= kMeasureHitPixels;
  };
  for (std::size_t h = 0; h < handles_.size(); ++h) {
    // Handles are tested before corners, so a handle wins over a corner that is also within 4
    // pixels. Handle numbers are 1-based.
    if (near(handles_[h])) return static_cast<int>(h) + 1;
  }
  for (std::size_t c = 0; c < corners_.size(); ++c) {
    if (near(corners_[c])) return kMeasureFirstCornerHit + static_cast<int>(c);
  }
  return 0;
}

bool TMeasureCube::SetByHandle(int handle, double x, double y) {
  // Handles 9–12 lie on the z2 face above 1–4 and move the same edges. Handles 5–8 are the
  // vertical edges at corners 0–3, so in plan they move that corner's x and y.
  float x1 = corners_[0].x, y1 = corners_[0].y, x2 = corners_[2].x, y2 = corners_[2].y;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  switch (handle) {
    case 1: case 9: y1 = fy; break;
    case 2: case 10: x2 = fx; break;
    case 3: case 11: y2 = fy; break;
    case 4: case 12: x1 = fx; break;
    case 5: x1 = fx; y1 = fy; break;
    case 6: x2 = fx; y1 = fy; break;
    case 7: x2 = fx; y2 = fy; break;
    case 8: x1 = fx; y2 = fy; break;
    default: return false;
  }
  SetCorners(x1, y1, corners_[0].z, x2, y2, corners_[4].z);
  return true;
}

void TMeasureCube::Click(double x, double y) {
  if (ClickCount == 0) {
    // Handle 5 sits over corner 0 and handle 7 over corner 2. The first click therefore places
    // corner 1 and the second places its opposite.
    SetByHandle(5, x, y);
  } else {
    SetByHandle(7, x, y);
  }
  ClickCount = 1 - ClickCount;
}

TMeasureReadouts TMeasureCube::Readouts() const {
  const Vec3f& c1 = corners_[0];
  const Vec3f& c3 = corners_[2];
  TMeasureReadouts r;
  // Sizes are corner 3 minus corner 1, so they turn negative when the second corner lies left of
  // or below the first.
  r.values = {c1.x, c1.y, c3.x, c3.y, static_cast<double>(c3.x - c1.x), static_cast<double>(c3.y - c1.y),
              Distance(c1.x, c1.y, c3.x, c3.y), AngleDeg(c1.XY(), c3.XY())};
  for (std::size_t i = 0; i < r.values.size(); ++i) r.texts[i] = FormatReadout(r.values[i]);
  return r;
}

}  // namespace qm::gen
