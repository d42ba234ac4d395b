#pragma once
// The rulers along the view's edges: ticks at the world coordinates of the
// visible window, every tenth one longer and labelled. The scale works out
// its step and ticks and paints itself into a raster; the labels go through
// a TLabelText, so the headless tools and the window draw the same ruler.
//
// The range is kept in double: at x = 100000 a window 0.1 wide would lose
// its width in single precision.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "view/raster.h"

namespace qm::view {

class TLabelText;

// Where the scale sits: its ticks grow away from the outer edge.
enum class TScaleType : std::uint8_t { Bottom = 0, Right = 1, Top = 2, Left = 3 };

enum class TTickKind : std::uint8_t { Minor, Half, Decade };

struct TScaleTick {
  double value = 0;
  std::int32_t pos = 0;  // the scale's pixel along its length (x, or y for left and right)
  TTickKind kind = TTickKind::Minor;
  std::string label;     // decade ticks only
};

// The ruler's step (a power of ten) and the decimals of its labels for a
// range over `usable` pixels: the largest step whose ticks lie less than
// about 20 pixels apart, at least 0.001. The search starts far enough above
// the range that a huge window still gets a step its ticks fit.
struct TScaleStep {
  double step = 1;
  int decimals = 0;
};
TScaleStep ScaleStepFor(double range, int usable);

// Formats a label: `value` with `decimals` decimals.
std::string ScaleLabel(double value, int decimals);

class TScreenScale {
 public:
  static constexpr int kThickness = 24;
  static constexpr double kMinRange = 1e-5;

  TScreenScale();

  void SetScaleType(TScaleType type) { type_ = type; }
  TScaleType ScaleType() const { return type_; }
  bool Vertical() const { return type_ == TScaleType::Left || type_ == TScaleType::Right; }
  // The scale's own size in pixels.
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixels along the scale (its width, or its height for left and right).
  int Length() const { return Vertical() ? height_ : width_; }

  // The world range shown and how the view maps it: the view's pixel 0 lies
  // at scale pixel `offset`, and `viewLength` view pixels span the range
  // (as the view's WorldToPixel, mirrored for the vertical scales, whose
  // values grow upwards). Without a view length the range spans the scale
  // less one pixel at each end.
  void SetRange(double rangeMin, double rangeMax, int offset = 0, int viewLength = 0);
  double RangeMin() const { return min_; }
  double RangeMax() const { return max_; }

  // Whether the range is wide enough to show ticks.
  bool Showing() const;
  // The step and the ticks of the range (empty when not showing).
  TScaleStep Step() const;
  std::vector<TScaleTick> Ticks() const;
  // The pixel along the scale for a world value.
  std::int32_t PixelOf(double value) const;

  // Paints the ruler into `target` (resized to the scale): the raised
  // silver strip, then the base line, the ticks and the labels in `color`.
  void Paint(TRaster& target, const TLabelText& labels, platform::Rgb color = {255, 0, 0}) const;

 private:
  TScaleType type_ = TScaleType::Bottom;
  int width_ = 100, height_ = 20;
  double min_ = 0, max_ = 1;
  int offset_ = 0, viewLength_ = 0;
};

}  // namespace qm::view
