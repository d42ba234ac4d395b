/*
 * Implements the view's canvas. A buffer raster holds the rebuilt drawing, and a screen raster is
 * copied from it on Refresh, with overlays and the rubber band on top. World coordinates map to
 * pixels through window_ and the scales, which WindowChanged must recompute after every change of
 * window or size; each zoom first saves the old window in previous_. Lines are clipped to the
 * window before being converted to pixels. Fill edges collect one crossing per row until FillSpans
 * pairs them up. The mouse handlers move the XOR band, which ZoomToBand and the band tests read.
 */
#include "view/open_canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/radix_sort.h"
#include "model/spatial_index.h"

namespace qm::view {

namespace {

// World-unit limits: ZoomOut refuses once the window is wider than the first, ZoomIn and
// ZoomToBand keep the width from dropping below the second, and FitRect raises a smaller content
// range to the third.
constexpr double kMaxZoomOutWidth = 327670;
constexpr double kMinWindowWidth = 0.001;
constexpr double kMinContentRange = 0.001;
constexpr platform::Rgb kWhite{255, 255, 255};

RasterPen ToRasterPen(const Pen& pen) {
  return RasterPen{PackRgb(pen.color), pen.width, pen.style == PenStyle::Dotted,
                   pen.mode == PenMode::Xor ? RasterOp::Xor : RasterOp::Copy};
}

// Fill points are packed so that sorting the integers sorts by row, then
// column, over the whole Int32 range.
std::uint64_t FillKey(std::int32_t x, std::int32_t y) {
  // Flipping the sign bit maps int32 order onto unsigned order (-1 becomes 0x7FFFFFFF, 0 becomes
  // 0x80000000). The row sits in the high half, so keys sort by row first.
  return (std::uint64_t{static_cast<std::uint32_t>(y) ^ 0x80000000u} << 32) |
         std::uint64_t{static_cast<std::uint32_t>(x) ^ 0x80000000u};
}
std::int32_t FillRow(std::uint64_t key) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32) ^ 0x80000000u);
}
std::int32_t FillColumn(std::uint64_t key) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) ^ 0x80000000u);
}

// Sorts fill keys, by 16-bit digits: a fill of millions of points takes
// two or three linear passes (the high halves of row and column are usually
// the same in every key).
void SortFillKeys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch) {
  // Below 512 keys a comparison sort is cheaper than setting up the digit passes.
  if (keys.size() < 512) {
    std::sort(keys.begin(), keys.end());
    return;
  }
  RadixSort(keys, scratch, [](std::uint64_t k) { return k; }, 16, 0, 64);
}

// Liang–Barsky against the window. An end moved onto an edge takes that
// edge's coordinate exactly, so a long axis-parallel segment keeps its
// position however far its ends lie.
bool ClipToWindow(const TWindowRect& w, TPointD& a, TPointD& b) {
  // For each edge, a negative p means the line enters across it and a positive p means it leaves.
  // u0 is the latest entry and u1 the earliest exit, and e0 and e1 record which edge each came
  // from. Window 0..10 and a = (-5, 5), b = (5, 5): the left edge gives u0 0.5, so a becomes (0,
  // 5) and b stays.
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - w.x1, w.x2 - a.x, a.y - w.y1, w.y2 - a.y};
  double u0 = 0, u1 = 1;
  int e0 = -1, e1 = -1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // A segment parallel to this edge that lies outside it cannot meet the window.
      if (q[i] < 0) return false;
      continue;
    }
    const double u = q[i] / p[i];
    if (p[i] < 0 && u > u0) {
      u0 = u;
      e0 = i;
    } else if (p[i] > 0 && u < u1) {
      u1 = u;
      e1 = i;
    }
    if (u0 > u1) return false;
  }
  const double edge[4] = {w.x1, w.x2, w.y1, w.y2};
  auto at = [&](double u, int e) {
    TPointD r{std::clamp(a.x + u * dx, w.x1, w.x2), std::clamp(a.y + u * dy, w.y1, w.y2)};
    (e < 2 ? r.x : r.y) = edge[e];
    return r;
  };
  const TPointD na = e0 >= 0 ? at(u0, e0) : a;
  const TPointD nb = e1 >= 0 ? at(u1, e1) : b;
  // Into the window whatever happened above (NaN becomes the lower edge).
  auto inside = [](double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); };
  a = {inside(na.x, w.x1, w.x2), inside(na.y, w.y1, w.y2)};
  b = {inside(nb.x, w.x1, w.x2), inside(nb.y, w.y1, w.y2)};
  return true;
}

// A pixel value known to lie in [0, limit] up to rounding: rounded (halves
// to even) without the range checks of the general conversion; anything
// else (a degenerate window's NaN) becomes 0.
inline std::int32_t PixelOf(double v, int limit) {
  // Adding 1.5·2^52 leaves no fraction bits in the sum, so the addition itself rounds to nearest
  // with halves to even under the default rounding mode. Subtracting it again gives the whole
  // number: 2.5 becomes 2 and 3.5 becomes 4. The guard keeps the value where this trick holds.
  if (!(v >= -1 && v <= limit + 1.0)) return 0;
  constexpr double kMagic = 6755399441055744.0;  // 1.5 · 2^52
  return static_cast<std::int32_t>((v + kMagic) - kMagic);
}

// Keeps a far-away picture's pixel rectangle within what the stretch can
// compute with; no real picture comes near it.
std::int64_t ClampPixel(double v) {
  constexpr double kLimit = 1152921504606846976.0;  // 2^60
  // NaN fails both tests and ends up at the negative limit.
  if (!(v > -kLimit)) return -static_cast<std::int64_t>(kLimit);
  if (!(v < kLimit)) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(v);
}

}  // namespace

// Both rasters start at the default size in the background colour. previous_ equals the first
// fitted window, so an early ZoomPrevious changes nothing.
TOpenCanvas::TOpenCanvas() {
  buffer_.Resize(width_, height_, PackRgb(background_));
  screen_.Resize(width_, height_, PackRgb(background_));
  window_ = FitRect(contentExtents_, 1.0);
  previous_ = window_;
  WindowChanged();
}

TOpenCanvas::~TOpenCanvas() = default;

// ---------------------------------------------------------------------------
// Size and transform
// ---------------------------------------------------------------------------

void TOpenCanvas::SetViewBounds(int left, int top, int height, int width) {
  left_ = left;
  top_ = top;
  // Sizes of at least 1 keep the scales and FitRect from dividing by zero. The content is refitted
  // to the new size instead of keeping the old zoom.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  buffer_.Resize(width_, height_, PackRgb(background_));
  screen_.Resize(width_, height_, PackRgb(background_));
  const TWindowRect shown = window_;
  FitToExtents(1.0);
  // FitToExtents made the old window the previous one; in the new shape it
  // would come back distorted, so fit it to the new shape about its centre.
  previous_ = FitRect(TBox{{shown.x1, shown.y1}, {shown.x2, shown.y2}}, 1.0);
  Redisplay();
  NotifyWindowChanged();
}

bool TOpenCanvas::SetWindow(const TWindowRect& w) {
  // The corners may come in any order. A window of zero, NaN or infinite size is refused, and the
  // current one stays.
  const TWindowRect r{std::min(w.x1, w.x2), std::min(w.y1, w.y2), std::max(w.x1, w.x2), std::max(w.y1, w.y2)};
  if (!(r.Width() > 0 && r.Height() > 0) || !std::isfinite(r.Width()) || !std::isfinite(r.Height())) return false;
  window_ = r;
  WindowChanged();
  return true;
}

void TOpenCanvas::WindowChanged() {
  // Pixels per world unit in each direction. With 800 pixels across a window 200 wide, scaleX_ is
  // 4. pixelSize_ is the smaller number of world units per pixel.
  scaleX_ = width_ / window_.Width();
  scaleY_ = height_ / window_.Height();
  pixelSize_ = static_cast<float>(std::min(window_.Height() / height_, window_.Width() / width_));
}

TPointD TOpenCanvas::PixelToWorld(double px, double py) const {
  // Pixel rows grow downwards: row 0 is the window's top (y2) and row height_ is its bottom (y1).
  return {window_.x1 + window_.Width() * px / width_, window_.y1 + window_.Height() * (height_ - py) / height_};
}

TPixelPoint TOpenCanvas::WorldToPixel(double x, double y) const {
  // Rounded with halves to even and saturated to the int32 range, so far-away points do not wrap
  // around.
  return {SaturateInt32(RoundHalfEven((x - window_.x1) * scaleX_)),
          SaturateInt32(height_ - RoundHalfEven((y - window_.y1) * scaleY_))};
}

// ---------------------------------------------------------------------------
// Zooms
// ---------------------------------------------------------------------------

void TOpenCanvas::SetContentExtents(const TPointD& a, const TPointD& b) {
  contentExtents_ = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

TWindowRect TOpenCanvas::FitRect(const TBox& e, double factor) const {
  // A point or a horizontal or vertical line still gets a range of 0.001. For extents 100 by 50 in
  // an 800 by 600 view, 0.5 < 0.75, so the width decides: s = 100/800 = 0.125, giving a window 100
  // wide and 75 high about the content's centre.
  const double ex = std::max(std::fabs(e.Max.x - e.Min.x), kMinContentRange);
  const double ey = std::max(std::fabs(e.Max.y - e.Min.y), kMinContentRange);
  const double cx = (e.Min.x + e.Max.x) / 2, cy = (e.Min.y + e.Max.y) / 2;
  const double w = width_, h = height_;
  // The content relatively taller than the view fits by its height.
  const double s = ey / ex >= h / w ? factor * ey / h : factor * ex / w;
  return {cx - w / 2 * s, cy - h / 2 * s, cx + w / 2 * s, cy + h / 2 * s};
}

void TOpenCanvas::FitToExtents(double factor) {
  // A non-positive or NaN factor counts as 1. If the fitted window is unusable, both window_ and
  // previous_ stay as they were.
  const TWindowRect w = FitRect(contentExtents_, factor > 0 ? factor : 1.0);
  if (!(w.Width() > 0 && w.Height() > 0) || !std::isfinite(w.Width()) || !std::isfinite(w.Height())) return;
  previous_ = window_;
  window_ = w;
  WindowChanged();
}

bool TOpenCanvas::ZoomOut() {
  // Doubles the width and height about the centre: a window 100 wide becomes 200.
  if (window_.Width() > kMaxZoomOutWidth) return false;
  previous_ = window_;
  const double hw = window_.Width() / 2, hh = window_.Height() / 2;
  window_ = {window_.x1 - hw, window_.y1 - hh, window_.x2 + hw, window_.y2 + hh};
  WindowChanged();
  return true;
}

bool TOpenCanvas::ZoomIn() {
  if (window_.Width() < kMinWindowWidth) return false;
  previous_ = window_;
  // Removes a quarter from each side, halving the width and height about the centre.
  const double qw = window_.Width() / 4, qh = window_.Height() / 4;
  window_ = {window_.x1 + qw, window_.y1 + qh, window_.x2 - qw, window_.y2 - qh};
  WindowChanged();
  return true;
}

void TOpenCanvas::ZoomPrevious() {
  // Swapping, not copying, so a second ZoomPrevious returns to where the first one started.
  std::swap(window_, previous_);
  WindowChanged();
}

bool TOpenCanvas::ZoomToBand() {
  // The band is sorted; a click or a band without area leaves Zoom Window on.
  const double bw = static_cast<double>(band_.x2) - band_.x1, bh = static_cast<double>(band_.y2) - band_.y1;
  if (bw <= 0 || bh <= 0) return false;
  // Once the band has an area, Zoom Window is used up, even if the width check below then refuses.
  zoomPending_ = 0;
  const double ww = window_.Width(), wh = window_.Height();
  if (ww < kMinWindowWidth) return false;
  double f = std::min(height_ / bh, width_ / bw);
  if (ww / f < kMinWindowWidth) f = ww / kMinWindowWidth;
  const TPointD c = PixelToWorld((static_cast<double>(band_.x1) + band_.x2) / 2,
                                 (static_cast<double>(band_.y1) + band_.y2) / 2);
  previous_ = window_;
  const double hw = ww / (2 * f), hh = wh / (2 * f);
  window_ = {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  WindowChanged();
  return true;
}

// ---------------------------------------------------------------------------
// Rubber band and mouse
// ---------------------------------------------------------------------------

bool TOpenCanvas::BandIsClick() const {
  // Int64 differences cannot overflow. Up to 3 pixels of movement in either direction counts as a
  // click.
  return std::llabs(std::int64_t{band_.x1} - band_.x2) <= 3 && std::llabs(std::int64_t{band_.y1} - band_.y2) < 4;
}

void TOpenCanvas::DrawBand() {
  // An exclusive-or pen: each call toggles the outline, so callers draw it once to show it and
  // once more to take it off.
  const RasterPen pen{PackRgb(kWhite), 1, false, RasterOp::Xor};
  const TPixelRect& b = band_;
  screen_.DrawLine(b.x1, b.y1, b.x2, b.y1, pen);
  screen_.DrawLine(b.x2, b.y1, b.x2, b.y2, pen);
  screen_.DrawLine(b.x2, b.y2, b.x1, b.y2, pen);
  screen_.DrawLine(b.x1, b.y2, b.x1, b.y1, pen);
  Notify();
}

void TOpenCanvas::SetBandArmed(bool armed) {
  // Draws only on a change of state, so the outline is on screen exactly while the band is armed.
  if (armed == bandArmed_) return;
  bandArmed_ = armed;
  DrawBand();
}

void TOpenCanvas::SortBandCorners() {
  if (band_.x1 > band_.x2) std::swap(band_.x1, band_.x2);
  if (band_.y1 > band_.y2) std::swap(band_.y1, band_.y2);
}

void TOpenCanvas::LeftPress(int x, int y) {
  // A press while the band is unarmed starts a new band at that pixel; an armed band keeps its
  // first corner.
  if (!bandArmed_) {
    band_ = {x, y, x, y};
    bandArmed_ = true;  // a band of one point draws nothing yet
  }
  // While cubeHandle_ is nonzero the band is disarmed again at once, so no band follows the press.
  if (cubeHandle_ != 0) SetBandArmed(false);
}

void TOpenCanvas::MouseMove(int x, int y) {
  // The position is recorded even without a band. With one, the old outline is taken off before
  // the corner moves, and the new one is drawn.
  lastMouse_ = {x, y};
  if (!bandArmed_) return;
  DrawBand();
  band_.x2 = x;
  band_.y2 = y;
  DrawBand();
}

bool TOpenCanvas::LeftRelease(int x, int y) {
  // Without an armed band the stored band decides whether this was a click. With one, the outline
  // is erased, the corner set and the test made again; a click becomes a 7 by 7 pixel box about
  // the point. Returns true only when a pending Zoom Window changed the window.
  bool click = BandIsClick();
  if (bandArmed_) {
    DrawBand();  // off the window: only an armed band is shown
    bandArmed_ = false;
    band_.x2 = x;
    band_.y2 = y;
    click = BandIsClick();
    if (click) band_ = {x - 3, y - 3, x + 3, y + 3};
    SortBandCorners();
  }
  if (zoomPending_ <= 0 || click) return false;
  if (!ZoomToBand()) return false;
  Redisplay();
  NotifyWindowChanged();
  return true;
}

void TOpenCanvas::RightPress(int x, int y) {
  rightDown_ = true;
  rightPress_ = {x, y};
}

bool TOpenCanvas::RightRelease(int x, int y) {
  // A right drag pans the view. With 800 pixels across a window 200 wide, a drag 40 pixels right
  // moves the window 10 units left, so the drawing follows the mouse. Rows grow downwards, hence
  // the negated dy.
  if (!rightDown_) return false;
  rightDown_ = false;
  const std::int64_t dx = std::int64_t{x} - rightPress_.x, dy = std::int64_t{y} - rightPress_.y;
  if (dx == 0 && dy == 0) return false;
  previous_ = window_;
  // The drawing follows the mouse; the shift is a single-precision value.
  const float sx = static_cast<float>(static_cast<double>(dx) / width_ * window_.Width());
  const float sy = static_cast<float>(static_cast<double>(-dy) / height_ * window_.Height());
  window_.x1 -= sx;
  window_.x2 -= sx;
  window_.y1 -= sy;
  window_.y2 -= sy;
  WindowChanged();
  if (bandArmed_) {
    DrawBand();
    // The band's first corner moves by the same pixels, so it stays on the same world point.
    band_.x1 = SaturateInt32(static_cast<double>(band_.x1) + static_cast<double>(dx));
    band_.y1 = SaturateInt32(static_cast<double>(band_.y1) + static_cast<double>(dy));
    DrawBand();
  }
  Redisplay();
  NotifyWindowChanged();
  return true;
}

// ---------------------------------------------------------------------------
// Background picture
// ---------------------------------------------------------------------------

bool TOpenCanvas::SetPicture(TRaster image, double pixelsPerUnit) {
  // An empty image or an unusable scale is refused, and any earlier picture stays. Showing the
  // picture is a separate switch.
  if (image.Empty() || !(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return false;
  picture_ = std::move(image);
  picturePixelsPerUnit_ = pixelsPerUnit;
  return true;
}

void TOpenCanvas::DropPicture() {
  picture_ = TRaster();
  pictureShown_ = false;
}

bool TOpenCanvas::PictureWorldRect(TBox& box) const {
  if (!HasPicture()) return false;
  // The picture lies from the world origin: 1000 by 500 pixels at 10 pixels per unit covers 100 by
  // 50 units.
  box = {{0, 0}, {picture_.Width() / picturePixelsPerUnit_, picture_.Height() / picturePixelsPerUnit_}};
  return true;
}

void TOpenCanvas::DrawPicture() {
  TBox r;
  if (!PictureWorldRect(r)) return;
  const double left = RoundHalfEven(WorldToPixelX(r.Min.x)), right = RoundHalfEven(WorldToPixelX(r.Max.x));
  // Rows are flipped, so the picture's lower world edge gives the larger pixel row.
  const double bottom = height_ - RoundHalfEven((r.Min.y - window_.y1) * scaleY_);
  const double top = height_ - RoundHalfEven((r.Max.y - window_.y1) * scaleY_);
  // Less than a pixel wide or high on screen: nothing to show (and no scale
  // to divide by).
  if (!(right > left) || !(bottom > top)) return;
  // Entirely off the view, so there is nothing to stretch.
  if (right <= 0 || left >= width_ || bottom <= 0 || top >= height_) return;
  buffer_.StretchFrom(picture_, ClampPixel(left), ClampPixel(top), ClampPixel(right), ClampPixel(bottom));
}

// ---------------------------------------------------------------------------
// Buffer, window and refresh
// ---------------------------------------------------------------------------

void TOpenCanvas::ClearBuffer() {
  buffer_.Fill(PackRgb(background_));
  if (pictureShown_) DrawPicture();
}

void TOpenCanvas::RebuildView() {
  // Fill points left from an earlier pass are cleared first; otherwise they would pair up with the
  // new ones. Then the content draws, then each buffer pass in enum order.
  ClearBuffer();
  ClearFillEdges();
  if (content_) content_->DrawInto(*this);
  for (const BufferHook& hook : bufferPasses_)
    if (hook) hook(*this);
}

TPixelRect TOpenCanvas::RebuildRegion(const TBox& world) {
  // Pixels a wide pen or a rounded end may reach beyond an entity's box.
  constexpr double kMargin = 4;
  // Returns the rebuilt pixel rectangle, which is empty when the box is not proper or misses the
  // view.
  if (!IsProperBox(world)) return {};
  const double left = std::floor(WorldToPixelX(world.Min.x)) - kMargin;
  const double right = std::ceil(WorldToPixelX(world.Max.x)) + kMargin + 1;
  const double top = std::floor(WorldToPixelY(world.Max.y)) - kMargin;
  const double bottom = std::ceil(WorldToPixelY(world.Min.y)) + kMargin + 1;
  if (!(right > 0 && left < width_ && bottom > 0 && top < height_)) return {};
  const TPixelRect r{static_cast<std::int32_t>(std::max(0.0, left)), static_cast<std::int32_t>(std::max(0.0, top)),
                     static_cast<std::int32_t>(std::min<double>(width_, right)),
                     static_cast<std::int32_t>(std::min<double>(height_, bottom))};
  // The clip keeps content drawn for the region from touching pixels outside the cleared
  // rectangle; it is lifted again at the end.
  buffer_.SetClip(r.x1, r.y1, r.x2, r.y2);
  buffer_.FillRect(r.x1, r.y1, r.x2, r.y2, PackRgb(background_));
  if (pictureShown_) DrawPicture();
  ClearFillEdges();
  // What may reach a pixel of the rectangle: whatever meets it widened by
  // the margin again.
  const TPointD a = PixelToWorld(r.x1 - kMargin, r.y2 + kMargin), b = PixelToWorld(r.x2 + kMargin, r.y1 - kMargin);
  const TBox region{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  if (content_) content_->DrawRegion(*this, region);
  for (const BufferHook& hook : bufferPasses_)
    if (hook) hook(*this);
  buffer_.ClearClip();
  return r;
}

void TOpenCanvas::Refresh() {
  // Refreshes cannot nest: a hook that asks for one while overlays are drawn is ignored.
  if (refreshing_) return;  // an overlay asking for a refresh gets this one
  refreshing_ = true;
  // The screen starts as a copy of the buffer on every refresh. Overlays follow in enum order, and
  // the band's own slot is drawn only while the band is armed.
  screen_.CopyFrom(buffer_);
  for (std::size_t i = 0; i < overlays_.size(); ++i) {
    if (static_cast<Overlay>(i) == Overlay::Band) {
      if (bandArmed_) DrawBand();
    } else if (overlays_[i]) {
      overlays_[i](*this);
    }
  }
  refreshing_ = false;
  Notify();
}

void TOpenCanvas::Redisplay() {
  RebuildView();
  Refresh();
}

// Copies nothing from the buffer; it serves drawing done straight into the window raster.
void TOpenCanvas::Invalidate() { Notify(); }

void TOpenCanvas::SetBufferPass(BufferPass pass, BufferHook hook) {
  if (pass == BufferPass::Count) return;
  bufferPasses_[static_cast<std::size_t>(pass)] = std::move(hook);
}

void TOpenCanvas::SetOverlay(Overlay overlay, OverlayHook hook) {
  // The band slot belongs to the canvas itself, and Count is not a slot.
  if (overlay == Overlay::Band || overlay == Overlay::Count) return;
  overlays_[static_cast<std::size_t>(overlay)] = std::move(hook);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void TOpenCanvas::SetPen(platform::Rgb color) {
  // Changing the colour also resets both pens to solid and copy mode.
  for (Pen* p : {&bufferPen_, &screenPen_}) {
    p->color = color;
    p->style = PenStyle::Solid;
    p->mode = PenMode::Copy;
  }
}

void TOpenCanvas::SetPenWidth(int width) {
  for (Pen* p : {&bufferPen_, &screenPen_}) {
    p->width = width;
    p->style = PenStyle::Solid;
    p->mode = PenMode::Copy;
  }
}

// Bits 1, 2, 4 and 8 mean left, right, below and above. A common bit means both ends lie beyond
// the same edge, so the segment is refused without clipping. Clipping runs only when at least one
// end is outside. A segment that lands on a single pixel is refused too.
bool TOpenCanvas::ClipAndConvert(const TPointD& p1, const TPointD& p2, TPixelRect& out) const {
  const TWindowRect& w = window_;
  // Outcodes, computed without branches: both ends beyond the same edge is
  // the common case when zoomed in, both inside the common case otherwise.
  // A NaN coordinate counts as outside every edge.
  const unsigned c1 = unsigned{!(p1.x >= w.x1)} | unsigned{!(p1.x <= w.x2)} << 1 |
                      unsigned{!(p1.y >= w.y1)} << 2 | unsigned{!(p1.y <= w.y2)} << 3;
  const unsigned c2 = unsigned{!(p2.x >= w.x1)} | unsigned{!(p2.x <= w.x2)} << 1 |
                      unsigned{!(p2.y >= w.y1)} << 2 | unsigned{!(p2.y <= w.y2)} << 3;
  if (c1 & c2) return false;
  TPointD a = p1, b = p2;
  if ((c1 | c2) != 0 && !ClipToWindow(w, a, b)) return false;
  // Both ends lie in the window now, so the pixel values are small.
  out.x1 = PixelOf((a.x - w.x1) * scaleX_, width_);
  out.y1 = height_ - PixelOf((a.y - w.y1) * scaleY_, height_);
  out.x2 = PixelOf((b.x - w.x1) * scaleX_, width_);
  out.y2 = height_ - PixelOf((b.y - w.y1) * scaleY_, height_);
  return out.x1 != out.x2 || out.y1 != out.y2;
}

void TOpenCanvas::DrawOn(Surface s, const TPixelRect& l, const Pen& pen) {
  (s == Surface::Buffer ? buffer_ : screen_).DrawLine(l.x1, l.y1, l.x2, l.y2, ToRasterPen(pen));
}

// Only a line drawn on the screen needs a notification; the buffer shows on the next Refresh.
void TOpenCanvas::DrawPixelLine(Surface s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  DrawOn(s, TPixelRect{x1, y1, x2, y2}, PenOf(s));
  if (s == Surface::Screen) Notify();
}

// The buffer always gets the line, in the highlight colour when highlighted. With toScreen it is
// also drawn at once with the screen pen.
void TOpenCanvas::DrawLine(bool toScreen, bool highlighted, const TPointD& p1, const TPointD& p2) {
  TPixelRect l;
  if (!ClipAndConvert(p1, p2, l)) return;
  if (highlighted) {
    Pen h = bufferPen_;
    h.color = highlight_;
    h.style = PenStyle::Solid;
    DrawOn(Surface::Buffer, l, h);
  } else {
    DrawOn(Surface::Buffer, l, bufferPen_);
  }
  if (toScreen) {
    DrawOn(Surface::Screen, l, screenPen_);
    Notify();
  }
}

// Pixels and pens are worked out once for the whole run, and the view is notified once at the end.
void TOpenCanvas::DrawPolyline(bool toScreen, bool highlighted, const TPointD* points, std::size_t n) {
  if (n < 2) return;
  Pen bp = bufferPen_;
  if (highlighted) {
    bp.color = highlight_;
    bp.style = PenStyle::Solid;
  }
  const RasterPen rb = ToRasterPen(bp), rs = ToRasterPen(screenPen_);
  const TWindowRect& w = window_;
  auto inside = [&w](const TPointD& p) { return p.x >= w.x1 && p.x <= w.x2 && p.y >= w.y1 && p.y <= w.y2; };
  auto convert = [&](const TPointD& p) {
    return TPixelPoint{PixelOf((p.x - w.x1) * scaleX_, width_), height_ - PixelOf((p.y - w.y1) * scaleY_, height_)};
  };
  bool prevInside = inside(points[0]);
  TPixelPoint prev = prevInside ? convert(points[0]) : TPixelPoint{};
  for (std::size_t i = 1; i < n; ++i) {
    const bool in = inside(points[i]);
    // An outside point's pixel is never used: any pair involving it goes through ClipAndConvert,
    // which overwrites l.
    const TPixelPoint cur = in ? convert(points[i]) : TPixelPoint{};
    TPixelRect l{prev.x, prev.y, cur.x, cur.y};
    // Exactly what DrawLine does with the pair; only the conversion of the
    // shared point is not repeated.
    const bool draw = prevInside && in ? prev != cur : ClipAndConvert(points[i - 1], points[i], l);
    if (draw) {
      buffer_.DrawLine(l.x1, l.y1, l.x2, l.y2, rb);
      if (toScreen) screen_.DrawLine(l.x1, l.y1, l.x2, l.y2, rs);
    }
    prevInside = in;
    prev = cur;
  }
  if (toScreen) Notify();
}

// Drawn only on the screen, in the highlight colour, so the next Refresh removes it.
void TOpenCanvas::DrawLineOnScreen(const TPointD& p1, const TPointD& p2) {
  TPixelRect l;
  if (!ClipAndConvert(p1, p2, l)) return;
  Pen h = screenPen_;
  h.color = highlight_;
  h.style = PenStyle::Solid;
  DrawOn(Surface::Screen, l, h);
  Notify();
}

// The phase moves the start of the dashes along the line by that many pixels: from (0, 0) to (10,
// 0) with phase 3, drawing starts at (3, 0). A line shorter than the phase draws nothing. Erasing
// and then dotting with a changing phase makes the dashes run.
void TOpenCanvas::DrawAnimatedLine(bool toScreen, int phase, const TPointD& p1, const TPointD& p2) {
  TPixelRect l;
  if (!ClipAndConvert(p1, p2, l)) return;
  const double dx = static_cast<double>(l.x2) - l.x1, dy = static_cast<double>(l.y2) - l.y1;
  const double len = std::hypot(dx, dy);
  if (len < phase) return;
  if (phase > 0) {
    l.x1 = SaturateInt32(l.x1 + RoundHalfEven(dx * phase / len));
    l.y1 = SaturateInt32(l.y1 + RoundHalfEven(dy * phase / len));
  }
  // Erase in the background colour, then the dashes in the pen's colour.
  auto strokes = [&](Surface s) {
    Pen p = PenOf(s);
    p.style = PenStyle::Solid;
    p.color = background_;
    DrawOn(s, l, p);
    p.style = PenStyle::Dotted;
    p.color = PenOf(s).color;
    DrawOn(s, l, p);
  };
  strokes(Surface::Buffer);
  if (toScreen) {
    strokes(Surface::Screen);
    Notify();
  }
}

// Horizontal edges cross no row and are skipped. Ends beyond the top or bottom are cut back to
// that edge; ends beyond the sides are kept.
void TOpenCanvas::AddFillEdge(const TPointD& p1, const TPointD& p2) {
  const TWindowRect& w = window_;
  // Clipped to the window's rows only: edges to the left or right still
  // count for the even-odd pairing of every row they cross.
  if ((p1.y < w.y1 && p2.y < w.y1) || (p1.y > w.y2 && p2.y > w.y2) || p1.y == p2.y) return;
  TPointD a = p1, b = p2;
  auto cut = [](TPointD& p, const TPointD& from, const TPointD& to, double y) {
    const double t = (y - from.y) / (to.y - from.y);
    p = {from.x + t * (to.x - from.x), y};
  };
  if (a.y < w.y1) cut(a, p1, p2, w.y1);
  if (a.y > w.y2) cut(a, p1, p2, w.y2);
  if (b.y < w.y1) cut(b, p1, p2, w.y1);
  if (b.y > w.y2) cut(b, p1, p2, w.y2);
  // Columns stay in double until each row's x is known.
  const double x1 = RoundHalfEven((a.x - w.x1) * scaleX_), x2 = RoundHalfEven((b.x - w.x1) * scaleX_);
  const std::int32_t y1 = SaturateInt32(height_ - RoundHalfEven((a.y - w.y1) * scaleY_));
  const std::int32_t y2 = SaturateInt32(height_ - RoundHalfEven((b.y - w.y1) * scaleY_));
  if (y1 == y2) return;
  const double slope = (x2 - x1) / (static_cast<double>(y2) - y1);
  const std::int32_t lo = std::min(y1, y2), hi = std::max(y1, y2);
  // Rows lo+1 through hi give one crossing per row. A vertex shared by two edges is therefore
  // counted once, for example rows 11, 12 and 13 for an edge from row 10 to row 13. Points stop
  // being added at kMaxFillPoints.
  for (std::int64_t y = std::int64_t{lo} + 1; y <= hi; ++y) {
    if (fill_.size() >= kMaxFillPoints) return;
    const double x = x1 + RoundHalfEven(slope * static_cast<double>(y - y1));
    fill_.push_back(FillKey(SaturateInt32(x), static_cast<std::int32_t>(y)));
  }
  fillSorted_ = false;
}

// The keys are sorted once until new edges arrive.
void TOpenCanvas::FillSpans(bool toScreen) {
  if (!fillSorted_) {
    SortFillKeys(fill_, fillScratch_);
    fillSorted_ = true;
  }
  const Surface s = toScreen ? Surface::Screen : Surface::Buffer;
  TRaster& target = toScreen ? screen_ : buffer_;
  const Pen& pen = PenOf(s);
  const std::uint32_t color = PackRgb(pen.color);
  const RasterOp op = pen.mode == PenMode::Xor ? RasterOp::Xor : RasterOp::Copy;
  const std::size_t n = fill_.size();
  std::size_t i = 0;
  // Sorted keys on the same row pair up in order. Points 10, 30, 50 and 70 on row 5 give the spans
  // 10–30 and 50–70, and an unpaired last point on a row is stepped over.
  while (i + 1 < n) {
    const std::int32_t y = FillRow(fill_[i]);
    if (y == FillRow(fill_[i + 1])) {
      target.DrawSpan(y, FillColumn(fill_[i]), FillColumn(fill_[i + 1]), color, op);
      i += 2;
    } else {
      i += 1;
    }
  }
  if (toScreen) Notify();
}

void TOpenCanvas::ClearFillEdges() {
  fill_.clear();
  // An empty list counts as sorted.
  fillSorted_ = true;
}

// ---------------------------------------------------------------------------
// Band tests
// ---------------------------------------------------------------------------

bool TOpenCanvas::PointInBand(const TPointD& p) const {
  // Rounded the same way as WorldToPixel, but without saturating; both band edges count as inside.
  return PixelInBand(RoundHalfEven(WorldToPixelX(p.x)), height_ - RoundHalfEven((p.y - window_.y1) * scaleY_));
}

bool TOpenCanvas::BandBox(TBox& box) const {
  // The corners are sorted. The bottom pixel row gives the lower world y. The result is always
  // true.
  const double bx1 = std::min(band_.x1, band_.x2), bx2 = std::max(band_.x1, band_.x2);
  const double by1 = std::min(band_.y1, band_.y2), by2 = std::max(band_.y1, band_.y2);
  box = {PixelToWorld(bx1, by2), PixelToWorld(bx2, by1)};
  return true;
}

bool TOpenCanvas::PixelInBand(double px, double py) const {
  const double bx1 = std::min(band_.x1, band_.x2), bx2 = std::max(band_.x1, band_.x2);
  const double by1 = std::min(band_.y1, band_.y2), by2 = std::max(band_.y1, band_.y2);
  return px >= bx1 && px <= bx2 && py >= by1 && py <= by2;
}

bool TOpenCanvas::SegmentInBand(bool entirely, const TPointD& p1, const TPointD& p2) const {
  // The ends become whole pixels but stay doubles: far-away ends neither
  // overflow nor get clamped (which would bend the segment).
  const double x1 = RoundHalfEven(WorldToPixelX(p1.x)), y1 = height_ - RoundHalfEven((p1.y - window_.y1) * scaleY_);
  const double x2 = RoundHalfEven(WorldToPixelX(p2.x)), y2 = height_ - RoundHalfEven((p2.y - window_.y1) * scaleY_);
  // A segment that lands on one pixel is tested as a point.
  if (x1 == x2 && y1 == y2) return PixelInBand(x1, y1);
  if (entirely) return PixelInBand(x1, y1) && PixelInBand(x2, y2);
  const double bx1 = std::min(band_.x1, band_.x2), bx2 = std::max(band_.x1, band_.x2);
  const double by1 = std::min(band_.y1, band_.y2), by2 = std::max(band_.y1, band_.y2);
  // Touches the band when the part clipped to the band's pixel box is longer than 0.001 pixel.
  const ClipResult c = ClipSegment(TBox{{bx1, by1}, {bx2, by2}}, TSegment{{x1, y1}, {x2, y2}});
  return c.visible && Distance(c.segment.P1, c.segment.P2) > 0.001;
}

}  // namespace qm::view
