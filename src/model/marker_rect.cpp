/*
 * Keeps the marking frame's nine reference points and anchor in single precision, maps them to
 * view pixels, finds the grip under a pixel, and turns a dropped grip into an affine map for the
 * marked entities. MoveHandle works out the dragged rectangle and passes it to SetRect, which
 * rebuilds the points through StorePoints and moves the anchor along. Place fills the pixel points
 * and label half sizes, so it must run before HitTest reads them. ScaleMap and StretchMap derive
 * the map from the frame and the marked box, and Decide sets its `changes` flag.
 * ScaleMarkedToFrame and StretchMarkedToFrame apply the map to the layout, while Feedback runs the
 * same steps on copies to preview a drag.
 */
#include "model/marker_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "model/group.h"
#include "model/layout.h"

namespace qm {

namespace {

// A NaN passes through std::clamp unchanged, so it is mapped to 0 first; the later integer
// conversion then always gets a value in range.
double Clamp(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kFramePixelClamp, kFramePixelClamp);
}

// Six significant digits, e.g. 12.3456789 gives "12.3457"; 64 bytes holds any %.6g output.
std::string SixDigits(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// The same rounding the frame applies to every point it stores.
float Single(double v) { return static_cast<float>(v); }

bool Finite(const TFrameMap& m) {
  return std::isfinite(m.sx) && std::isfinite(m.sy) && std::isfinite(m.dx) && std::isfinite(m.dy);
}

// Whether the map moves a corner of the box by anything the frame's single
// precision can tell apart: a drop on the spot changes nothing.
bool MovesBox(const TFrameMap& m, const TBox& box) {
  // Only the two stored corners are tested. A corner whose image is not finite ends the test with
  // false; a shift of 1e-9 at coordinate 1000 rounds to the same float and counts as no move.
  for (const TPointD c : {box.Min, box.Max}) {
    const TPointD q = m.Apply(c);
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    if (Single(q.x) != Single(c.x) || Single(q.y) != Single(c.y)) return true;
  }
  return false;
}

void Decide(TFrameMap& m, const TBox& marked) {
  // The && order runs MovesBox only for a finite map with non-zero factors, so a collapsing or
  // non-finite map never counts as a change.
  m.changes = Finite(m) && m.sx != 0 && m.sy != 0 && MovesBox(m, marked);
}

}  // namespace

// ---- the pixel map ------------------------------------------------------------------------------

double TFramePixels::X(double x) const { return Clamp((x - x1) * scaleX); }
// Pixel rows grow downward, so y = y1 lands on row `height` and larger y lands higher up.
double TFramePixels::Y(double y) const { return Clamp(height - (y - y1) * scaleY); }

TPixelXY TFramePixels::ToPixel(TPointD p) const {
  // The clamp in X and Y comes before the cast, so the int32 conversion cannot overflow.
  return {static_cast<std::int32_t>(std::nearbyint(X(p.x))), static_cast<std::int32_t>(std::nearbyint(Y(p.y)))};
}

TPointD TFramePixels::ToWorld(double px, double py) const {
  // The inverse of X and Y without their clamp.
  return {px / scaleX + x1, (height - py) / scaleY + y1};
}

TFrameCursor FrameCursorFor(int code) {
  // Codes 1 and 5 (bottom-left, top-right) share one diagonal cursor and 3 and 7 the other. Bottom
  // and top middles (2, 6) resize vertically, left and right (4, 8) horizontally, and the label
  // codes 9 and 10 show a text cursor.
  switch (code) {
    case 1: case 5: return TFrameCursor::SizeBdiag;
    case 3: case 7: return TFrameCursor::SizeFdiag;
    case 2: case 6: return TFrameCursor::SizeVer;
    case 4: case 8: return TFrameCursor::SizeHor;
    case 9: case 10: return TFrameCursor::Text;
    case 11: return TFrameCursor::Move;
    case 12: return TFrameCursor::Anchor;
    default: return TFrameCursor::None;
  }
}

// ---- the rectangle ------------------------------------------------------------------------------

TMarkerRect::TMarkerRect() {
  // The corners go to FarValue with min above max, and the frame starts hidden; SetRect treats
  // such a rectangle as having no extent when it places the anchor.
  StorePoints(FarValue, FarValue, -FarValue, -FarValue);
  visible_ = false;
}

void TMarkerRect::StorePoints(double x1, double y1, double x2, double y2) {
  const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
  // Index order is 1 bottom-left, 2 bottom middle, 3 bottom-right, 4 right middle, 5 top-right, 6
  // top middle, 7 top-left, 8 left middle, 9 centre. For 0..10 by 0..4, point 4 is (10, 2) and
  // point 9 is (5, 2). Slot 0 is never written.
  const double xs[10] = {0, x1, mx, x2, x2, x2, mx, x1, x1, mx};
  const double ys[10] = {0, y1, y1, y1, my, y2, y2, y2, my, my};
  for (std::size_t i = 1; i <= 9; ++i) points_[i] = {Single(xs[i]), Single(ys[i])};
}

TPointS TMarkerRect::Point(int code) const {
  // Any code outside 1–9, such as 0 or 12, answers the centre.
  return points_[static_cast<std::size_t>(code >= 1 && code <= 9 ? code : 9)];
}

void TMarkerRect::SetRect(TPointD min, TPointD max) {
  const double ox = points_[1].x, oy = points_[1].y;
  const double ox2 = points_[5].x, oy2 = points_[5].y;
  double fx = 0, fy = 0;
  // The anchor's fractions are taken from the old corners before StorePoints overwrites them, and
  // only when the old rectangle has positive width and height; otherwise they stay 0 and the
  // anchor falls on the new min corner. For example, an anchor at x 2.5 in 0..10 gives fx 0.25 and
  // lands at x 5 in 0..20.
  if (ox < ox2 && oy < oy2) {
    fx = (anchor_.x - ox) / (ox2 - ox);
    fy = (anchor_.y - oy) / (oy2 - oy);
  }
  const double x1 = min.x, y1 = min.y, x2 = max.x, y2 = max.y;
  StorePoints(x1, y1, x2, y2);
  width_ = x2 - x1;
  height_ = y2 - y1;
  if (anchorTag_ >= 1 && anchorTag_ <= 9) anchor_ = points_[static_cast<std::size_t>(anchorTag_)];
  else anchor_ = {Single(x1 + fx * (x2 - x1)), Single(y1 + fy * (y2 - y1))};
  // A rectangle without positive width reports kNoWidthAspect.
  aspectRatio_ = width_ > 0 ? height_ / width_ : kNoWidthAspect;
  // This only hides the frame; SetRect never makes it visible.
  if (x1 > 5e29) visible_ = false;
}

void TMarkerRect::SetSize(double height, double width, double fixX, double fixY) {
  // The negated tests also reject NaN.
  if (!(height > 0) || !(width > 0)) return;
  const double x1 = points_[1].x, y1 = points_[1].y;
  // rx is the fixed point's fraction across the old width, or 1 when there is none, which makes
  // the fixed point the new right edge. For example, x1 0, width 10 and fixX 5 give rx 0.5, and a
  // new width of 20 spans -5..15.
  const double rx = width_ > 0 ? (fixX - x1) / width_ : 1;
  const double ry = height_ > 0 ? (fixY - y1) / height_ : 1;
  SetRect({fixX - width * rx, fixY - height * ry}, {fixX + width * (1 - rx), fixY + height * (1 - ry)});
}

void TMarkerRect::MoveHandle(int code, TPointD from, TPointD to, bool shift) {
  double x1 = points_[1].x, y1 = points_[1].y, x2 = points_[5].x, y2 = points_[5].y;
  const double x = to.x, y = to.y;
  // With Shift the side opposite the handle moves the same amount the
  // other way; a corner keeps the aspect ratio about the centre.
  switch (code) {
    // With Shift the half width runs from the centre to the cursor, and the half height follows
    // the old aspect. For example, dragging corner 5 of 0..10 by 0..4 to x 15 gives cx 5, half 10
    // and halfH 4, so the frame becomes -5..15 by -2..6. With zero width the half height comes
    // from the cursor's y.
    case 1: case 3: case 5: case 7: {
      const bool left = code == 1 || code == 7;
      const bool bottom = code == 1 || code == 3;
      if (shift) {
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        const double half = left ? cx - x : x - cx;
        const double w = x2 - x1;
        const double halfH = w != 0 ? half * (y2 - y1) / w : (bottom ? cy - y : y - cy);
        x1 = cx - half;
        x2 = cx + half;
        y1 = cy - halfH;
        y2 = cy + halfH;
      } else {
        (left ? x1 : x2) = x;
        (bottom ? y1 : y2) = y;
      }
      break;
    }
    // For example, y1 0 and y2 4 with a drop at y 1 and Shift give y2 3 and y1 1.
    case 2: if (shift) y2 -= y - y1; y1 = y; break;
    case 6: if (shift) y1 -= y - y2; y2 = y; break;
    case 4: if (shift) x1 -= x - x2; x2 = x; break;
    case 8: if (shift) x2 -= x - x1; x1 = x; break;
    case 11:
    case 12: {
      // Code 11 moves by the drag vector; code 12 moves the frame so that the anchor lands on
      // `to`.
      double dx = code == 11 ? to.x - from.x : to.x - anchor_.x;
      double dy = code == 11 ? to.y - from.y : to.y - anchor_.y;
      // Shift zeroes the smaller component, keeping the move horizontal or vertical; on a tie dy
      // is zeroed.
      if (shift) (std::fabs(dx) >= std::fabs(dy) ? dy : dx) = 0;
      x1 += dx;
      x2 += dx;
      y1 += dy;
      y2 += dy;
      break;
    }
    // Label codes and unknown codes leave the rectangle untouched.
    default: return;
  }
  SetRect({x1, y1}, {x2, y2});
}

void TMarkerRect::SetAnchor(int tag, TPointD p) {
  anchorTag_ = tag;
  // A tagged anchor takes the point's current position, and SetRect keeps it on that point later.
  anchor_ = tag >= 1 && tag <= 9 ? points_[static_cast<std::size_t>(tag)] : TPointS{Single(p.x), Single(p.y)};
}

// ---- labels and pixels --------------------------------------------------------------------------

void TMarkerRect::Place(const TFramePixels& map, const TLabelMeasure& measure) {
  // Both sizes come from the stored floats, so the labels show the rounded frame.
  widthText_ = SixDigits(static_cast<double>(points_[3].x) - static_cast<double>(points_[1].x));
  heightText_ = SixDigits(static_cast<double>(points_[7].y) - static_cast<double>(points_[1].y));
  const TLabelSize w = measure.Measure(widthText_), h = measure.Measure(heightText_);
  // Each label's half box is half its text size plus 5 pixels horizontally and 3 vertically.
  widthHalf_ = {w.width / 2 + 5, h.height / 2 + 3};
  heightHalf_ = {h.width / 2 + 5, h.height / 2 + 3};
  for (std::size_t i = 1; i <= 9; ++i) pixels_[i] = map.ToPixel(points_[i].Widened());
  // The anchor pixel is refreshed only while the frame is visible.
  if (visible_) anchorPixel_ = map.ToPixel(anchor_.Widened());
}

int TMarkerRect::HitTest(std::int32_t x, std::int32_t y, bool anchorShown, bool showDimensions) const {
  // In 64 bits: the pixels are clamped, their differences are not.
  const std::int64_t X = x, Y = y;
  const std::int64_t L = pixels_[1].x, B = pixels_[1].y, R = pixels_[3].x, T = pixels_[7].y;
  // In pixels B lies below T, so B − T is positive; qx and qy are quarters of the frame, and the
  // middle half of a side selects its edge handle.
  const std::int64_t qy = (B - T) / 4, qx = (R - L) / 4;
  auto near = [](std::int64_t a, std::int64_t b, std::int64_t d) { return std::llabs(a - b) < d; };
  // Tests run in a fixed order: anchor within 9 pixels, then the height label at point 4, the
  // width label at point 2, and then the left, right, top and bottom edges.
  if (anchorShown && near(X, anchorPixel_.x, 10) && near(Y, anchorPixel_.y, 10)) return 12;
  if (showDimensions) {
    const TPixelXY hc = pixels_[4], wc = pixels_[2];
    if (near(Y, hc.y, heightHalf_.y) && near(X, hc.x, heightHalf_.x)) return 10;
    if (near(Y, wc.y, widthHalf_.y) && near(X, wc.x, widthHalf_.x)) return 9;
  }
  if (std::llabs(X - L) <= 3) {
    if (near(Y, B, 6)) return 1;
    if (near(Y, T, 6)) return 7;
    // For example, with T 100, B 180 and qy 20, x on the left edge and y 140 gives 8, while y 110
    // gives the move grip 11.
    if (T + qy < Y && Y < B - qy) return 8;
    if (Y <= T || Y >= B) return 0;
    return 11;
  }
  if (std::llabs(X - R) <= 3) {
    if (near(Y, T, 6)) return 5;
    if (T + qy < Y && Y < B - qy) return 4;
    if (Y <= T || Y >= B) return std::llabs(Y - B) <= 5 ? 3 : 0;
    return 11;
  }
  // A pixel on neither side edge is tested against the top edge first, then against the bottom
  // edge.
  if (std::llabs(Y - B) > 3) {
    if (std::llabs(Y - T) > 3) return 0;
    if (near(X, L, 6)) return 7;
    if (near(X, R, 6)) return 5;
    if (L + qx < X && X < R - qx) return 6;
    if (X <= L || X >= R) return 0;
    return 11;
  }
  if (near(X, R, 6)) return 3;
  if (L + qx < X && X < R - qx) return 2;
  if (X <= L || X >= R) return near(X, L, 6) ? 1 : 0;
  return 11;
}

// ---- what a drop does ---------------------------------------------------------------------------

TFrameMap TMarkerRect::ScaleMap(const TBox& marked, bool move) const {
  // Only the bottom edge's width sets the factor, and sy copies sx so the scale is uniform.
  const double fx1 = points_[1].x, fy1 = points_[1].y, fx2 = points_[3].x;
  TFrameMap m;
  // Moves use exactly 1; a marked area without width cannot give a factor.
  if (!move && !IsEqual(marked.Min.x, marked.Max.x)) m.sx = (fx2 - fx1) / (marked.Max.x - marked.Min.x);
  m.sy = m.sx;
  // The marked min corner lands on frame corner 1. For example, marked x 0..5 with frame x 10..20
  // gives sx 2 and dx 10.
  m.dx = fx1 - m.sx * marked.Min.x;
  m.dy = fy1 - m.sy * marked.Min.y;
  Decide(m, marked);
  return m;
}

TFrameMap TMarkerRect::StretchMap(const TBox& marked, int code) const {
  const double fx1 = points_[1].x, fy1 = points_[1].y, fx2 = points_[5].x, fy2 = points_[5].y;
  // The height label 10 is grouped with edges 2 and 6, which keep x, and the width label 9 with
  // edges 4 and 8, which keep y; corners stretch both directions.
  const bool inX = code != 2 && code != 6 && code != 10;
  const bool inY = code != 4 && code != 8 && code != 9;
  TFrameMap m;
  // A direction in which the marked area has no extent has no factor: it
  // keeps 1 and stays where it is.
  if (inX && !IsEqual(marked.Min.x, marked.Max.x)) {
    m.sx = (fx2 - fx1) / (marked.Max.x - marked.Min.x);
    m.dx = fx1 - m.sx * marked.Min.x;
  }
  if (inY && !IsEqual(marked.Min.y, marked.Max.y)) {
    m.sy = (fy2 - fy1) / (marked.Max.y - marked.Min.y);
    m.dy = fy1 - m.sy * marked.Min.y;
  }
  Decide(m, marked);
  return m;
}

bool TMarkerRect::ScaleMarkedToFrame(TCadLayout& layout, bool move) {
  TBox marked;
  // A false return from the extents leaves the layout untouched.
  if (!layout.RecalcExtentsWithText(true, marked)) return false;
  const TFrameMap m = ScaleMap(marked, move);
  if (!m.changes) return false;
  // Transform takes one factor, matching ScaleMap's uniform map.
  layout.Transform(m.dx, m.dy, m.sx);
  return true;
}

bool TMarkerRect::StretchMarkedToFrame(TCadLayout& layout, TMarkGroup* markGroup, int code) {
  TBox marked;
  if (!layout.RecalcExtentsWithText(true, marked)) return false;
  const TFrameMap m = StretchMap(marked, code);
  if (!m.changes) return false;
  // Entities that cannot be stretched (NotAvailable) stay as they are: a
  // stretch that changed none of them is no change.
  const TScaleXYReport r = layout.ScaleXYAll(m.dx, m.dy, m.sx, m.sy, markGroup);
  return r.scaled + r.replaced > 0;
}

TFrameFeedback TMarkerRect::Feedback(int code, TPointD from, TPointD to, bool shift, const TBox& marked,
                                     const TFramePixels& map) const {
  // The drop is simulated on a copy, so the live frame is unchanged until the drop really happens.
  TMarkerRect dropped = *this;
  dropped.MoveHandle(code, from, to, shift);
  // Edges stretch; corners, labels, move and anchor all use the uniform map, the last two as
  // moves.
  const TFrameMap m = frame_code::IsEdge(code) ? dropped.StretchMap(marked, code)
                                               : dropped.ScaleMap(marked, frame_code::IsMove(code));
  TBox box = marked;
  if (m.changes) {
    const TPointD a = m.Apply(marked.Min), b = m.Apply(marked.Max);
    // Min and max are taken again, since a negative factor would swap the mapped corners.
    box = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  }
  // The anchor where it lands: on its point, or at its relative place.
  TMarkerRect after = *this;
  // SetRect on a second copy carries the anchor the same way a real drop would.
  after.SetRect(box.Min, box.Max);
  if (code == frame_code::kAnchor && m.changes) after.anchor_ = dropped.anchor_;
  TFrameFeedback f;
  f.left = map.X(box.Min.x);
  f.right = map.X(box.Max.x);
  f.bottom = map.Y(box.Min.y);
  f.top = map.Y(box.Max.y);
  f.anchorX = map.X(after.anchor_.x);
  f.anchorY = map.Y(after.anchor_.y);
  return f;
}

}  // namespace qm
