#pragma once
// What common geometry draws through. The program itself never draws common
// geometry; engines and viewers that share the model give one of these.
#include <cstddef>
#include <cstdint>

#include "common/vec3.h"
#include "geom/numerics.h"

namespace qm {

// A 2-D view for DrawOnCanvas: it maps world points to its own pixels.
class TCommonView {
 public:
  virtual ~TCommonView() = default;
  // A polyline through world points (at least two).
  virtual void Polyline(const TPointD* points, std::size_t count) = 0;
  // The length of one drawing step in world units: arcs are split into
  // steps of about this length (at least 0.5° each).
  virtual double StepLength() const = 0;
};

// The immediate-mode renderer Draw issues its primitives to.
class TCommonRenderer {
 public:
  virtual ~TCommonRenderer() = default;
  virtual void Begin() {}
  virtual void End() {}
  virtual int PaletteSize() const { return 20; }
  virtual int BackgroundColour() const { return 0; }
  virtual void SetColour(int /*paletteIndex*/) {}
  // A 16-bit dash pattern with repeat factor 1; 0 switches dashing off.
  virtual void SetDash(std::uint16_t /*pattern*/) {}
  virtual void Line(const Vec3d& a, const Vec3d& b) = 0;
  virtual void LineStrip(const Vec3d* points, std::size_t count) = 0;
};

}  // namespace qm
