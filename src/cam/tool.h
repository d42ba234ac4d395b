#pragma once
// The cutting tool. Lengths are in the output units (millimetres or inches),
// the V-bit's angle in degrees (the included angle of its cone).
//
// A V-bit at depth d cuts the radius ρ(d) = W/2 + d·tan(A/2), up to D/2 at
// its cone height h_c = (D − W)/(2·tan(A/2)); deeper, the shank cuts
// vertical walls. A ball shallower than its radius cuts √(d·(D − d)).
#include <cmath>
#include <limits>
#include <string_view>

namespace qm::cam {

enum class TToolKind { Flat, Ball, VBit };

struct TTool {
  TToolKind kind = TToolKind::Flat;
  double diameter = 0;  // D; for a V-bit 0 means no shank limit (h_c infinite)
  double angle = 90;    // A, degrees (V-bit only)
  double tip = 0;       // W, the flat tip's width (V-bit only)

  // tan(A/2).
  double HalfAngleTan() const { return std::tan(angle * (3.14159265358979323846 / 360.0)); }
  // The depth below which a V-bit's shank cuts (0 for a flat tool, D/2 for
  // a ball).
  double ConeHeight() const {
    switch (kind) {
      case TToolKind::Flat: return 0;
      case TToolKind::Ball: return diameter / 2;
      case TToolKind::VBit:
        if (diameter <= 0) return std::numeric_limits<double>::infinity();
        return diameter > tip ? (diameter - tip) / (2 * HalfAngleTan()) : 0;
    }
    return 0;
  }
  // The radius the tool cuts at depth d ≥ 0 below the material's top.
  double CuttingRadius(double depth) const {
    const double d = depth > 0 ? depth : 0;
    switch (kind) {
      case TToolKind::Flat: return diameter / 2;
      case TToolKind::Ball:
        return d >= diameter / 2 ? diameter / 2 : std::sqrt(d * (diameter - d));
      case TToolKind::VBit: {
        const double r = tip / 2 + d * HalfAngleTan();
        return diameter > 0 && r > diameter / 2 ? diameter / 2 : r;
      }
    }
    return 0;
  }
  // The depth at which a V-bit cuts radius r (clamped at the cone height).
  double DepthForRadius(double r) const {
    const double d = (r - tip / 2) / HalfAngleTan();
    const double hc = ConeHeight();
    return d < 0 ? 0 : (d > hc ? hc : d);
  }
};

// "flat", "ball", "vbit".
std::string_view ToolKindName(TToolKind kind);
bool ParseToolKind(std::string_view word, TToolKind& kind);

}  // namespace qm::cam
