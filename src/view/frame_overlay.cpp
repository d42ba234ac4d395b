/*
 * Draws the marking frame into the view's window raster: a dotted outline whose dots move with the
 * frame's phase, white boxed labels with the width and height, and an anchor symbol. While
 * feedback is given, its clamped coordinates are outlined instead and no labels are drawn.
 */
#include "view/frame_overlay.h"

#include <algorithm>
#include <cmath>

#include "view/open_canvas.h"
#include "view/raster.h"

namespace qm::view {

namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Clamping before rounding keeps values far off screen within the int32 range.
std::int32_t Px(double v) { return static_cast<std::int32_t>(std::nearbyint(std::clamp(v, -kFramePixelClamp, kFramePixelClamp))); }

// One axis-parallel dotted run from (x1, y1) towards (x2, y2), its dots
// shifted by the phase so that successive phases make them run round.
// Only the part inside the raster is walked.
void DottedRun(TRaster& r, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int phase) {
  const bool horizontal = y1 == y2;
  const std::int64_t from = horizontal ? x1 : y1, to = horizontal ? x2 : y2;
  const std::int64_t step = to >= from ? 1 : -1;
  const std::int64_t limit = horizontal ? r.Width() : r.Height();
  const std::int64_t fixed = horizontal ? y1 : x1;
  if (fixed < 0 || fixed >= (horizontal ? r.Height() : r.Width())) return;
  // Skip what lies outside before walking.
  std::int64_t first = from, last = to;
  if (step > 0) {
    first = std::max<std::int64_t>(from, 0);
    last = std::min<std::int64_t>(to, limit - 1);
  } else {
    first = std::min<std::int64_t>(from, limit - 1);
    last = std::max<std::int64_t>(to, 0);
  }
  // Example: a run from −5 to 3 on a raster 10 wide walks 0 to 3, and along starts at 5, so the
  // dots keep their place relative to the run's start.
  if ((last - first) * step < 0) return;
  for (std::int64_t i = first;; i += step) {
    const std::int64_t along = (i - from) * step;
    // A pixel is black when its position along, shifted back by the phase, falls in the first half
    // of a period, so raising the phase by one moves the dots one pixel forward along the run.
    if ((along + kDotPeriod - phase % kDotPeriod) % kDotPeriod < kDotPeriod / 2) {
      if (horizontal) r.SetPixel(static_cast<int>(i), static_cast<int>(fixed), kBlack);
      else r.SetPixel(static_cast<int>(fixed), static_cast<int>(i), kBlack);
    }
    if (i == last) break;
  }
}

void Outline(TRaster& r, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, int phase) {
  // Bottom-left → bottom-right → top-right → top-left → bottom-left.
  DottedRun(r, left, bottom, right, bottom, phase);
  DottedRun(r, right, bottom, right, top, phase);
  DottedRun(r, right, top, left, top, phase);
  DottedRun(r, left, top, left, bottom, phase);
}

void Label(TRaster& r, const TLabelText& text, std::string_view s, TPixelXY c, TPixelXY half) {
  // Example: centre (100, 50) with half (20, 8) gives a white box from (82, 44) to (119, 57) with
  // its border from (82, 44) to (118, 56).
  const std::int32_t x1 = c.x - half.x + 2, y1 = c.y - half.y + 2, x2 = c.x + half.x - 1, y2 = c.y + half.y - 1;
  r.FillRect(x1, y1, x2, y2, kWhite);
  const RasterPen pen{kBlack, 1, false, RasterOp::Copy};
  r.DrawLine(x1, y1, x2 - 1, y1, pen);
  r.DrawLine(x2 - 1, y1, x2 - 1, y2 - 1, pen);
  r.DrawLine(x2 - 1, y2 - 1, x1, y2 - 1, pen);
  r.DrawLine(x1, y2 - 1, x1, y1, pen);
  // The text is drawn after the box, so it lies over the white.
  text.Draw(r, s, c.x, c.y);
}

// The anchor: a ring on a shank with a crossbar, its point at the pixel.
void Anchor(TRaster& r, std::int32_t x, std::int32_t y) {
  const RasterPen pen{kBlack, 1, false, RasterOp::Copy};
  // A shank from 4 to 20 pixels above the point, a crossbar at 17, the ring as a box 6 wide from
  // 20 to 24, and two flukes meeting at the point.
  r.DrawLine(x, y - 4, x, y - 20, pen);
  r.DrawLine(x - 5, y - 17, x + 5, y - 17, pen);
  r.DrawLine(x - 3, y - 24, x + 3, y - 24, pen);
  r.DrawLine(x - 3, y - 20, x + 3, y - 20, pen);
  r.DrawLine(x - 3, y - 24, x - 3, y - 20, pen);
  r.DrawLine(x + 3, y - 24, x + 3, y - 20, pen);
  r.DrawLine(x - 8, y - 8, x, y, pen);
  r.DrawLine(x + 8, y - 8, x, y, pen);
}

}  // namespace

TLabelSize TFixedLabelText::Measure(std::string_view text) const {
  // Example: a seven-character text measures 7 × kCharWidth wide and kLineHeight high.
  return {static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 255)) * kCharWidth, kLineHeight};
}

TFramePixels FramePixelsOf(const TOpenCanvas& view) {
  const TWindowRect& w = view.Window();
  TFramePixels m;
  m.x1 = w.x1;
  m.y1 = w.y1;
  m.height = view.ViewHeight();
  // The view's own scales, as its conversions use them.
  m.scaleX = view.WorldToPixelX(w.x1 + 1) - view.WorldToPixelX(w.x1);
  // The operands are the other way round here, so scaleY is positive when pixel y falls as world y
  // rises.
  m.scaleY = view.WorldToPixelY(w.y1) - view.WorldToPixelY(w.y1 + 1);
  return m;
}

void DrawMarkingFrame(TOpenCanvas& view, const TMarkerRect& frame, const TLabelText& text,
                      const TFrameOverlayState& state) {
  if (!frame.Visible()) return;
  TRaster& r = view.WindowImage();
  const int phase = frame.Phase();
  if (const TFrameFeedback* f = state.feedback) {
    Outline(r, Px(f->left), Px(f->top), Px(f->right), Px(f->bottom), phase);
    if (state.anchorShown) Anchor(r, Px(f->anchorX), Px(f->anchorY));
    return;
  }
  // Without feedback, the frame's own pixel points are used; points 1 and 5 are taken as the
  // bottom-left and top-right corners.
  const TPixelXY bl = frame.PixelPoint(1), tr = frame.PixelPoint(5);
  Outline(r, bl.x, tr.y, tr.x, bl.y, phase);
  if (state.showDimensions) {
    Label(r, text, frame.WidthText(), frame.PixelPoint(2), frame.WidthLabelHalf());
    Label(r, text, frame.HeightText(), frame.PixelPoint(4), frame.HeightLabelHalf());
  }
  if (state.anchorShown) Anchor(r, frame.AnchorPixel().x, frame.AnchorPixel().y);
}

}  // namespace qm::view
