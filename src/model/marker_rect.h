#pragma once
// TMarkerRect: the marking frame around the marked entities and text. It
// holds the nine reference points of the marked area (corners, edge
// middles, centre) and an anchor, the texts of the two size labels, and the
// pixel geometry its grips are hit-tested against.
//
// The frame works in world units for its rectangle and in view pixels for
// its grips and drag feedback. The pixel mapping and the label text sizes
// come in as parameters (TFramePixels, TLabelMeasure), so the model needs
// neither the view nor a text service.
//
// Points are kept in single precision, as markers are: everything that reads
// them (labels, the transformation dialogs, the reference point) sees the
// rounded values.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "geom/geometry.h"

namespace qm {

class TCadLayout;
class TMarkGroup;

// A point of the frame, in single precision.
struct TPointS {
  float x = 0, y = 0;
  TPointD Widened() const { return {static_cast<double>(x), static_cast<double>(y)}; }
  friend bool operator==(const TPointS&, const TPointS&) = default;
};

struct TPixelXY {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const TPixelXY&, const TPixelXY&) = default;
};

// Feedback pixels are computed in double and clamped to this range before
// any conversion to integers, so no world value can overflow them.
inline constexpr double kFramePixelClamp = 1 << 20;

// The view's world-to-pixel map: px = (x − x1)·scaleX, py = height − (y − y1)·scaleY.
struct TFramePixels {
  double x1 = 0, y1 = 0;
  double scaleX = 1, scaleY = 1;
  double height = 0;
  // Pixel coordinates in double, clamped.
  double X(double x) const;
  double Y(double y) const;
  // Rounded (halves to even) after the clamp.
  TPixelXY ToPixel(TPointD p) const;
  TPointD ToWorld(double px, double py) const;
};

// Size of a label text in pixels.
struct TLabelSize {
  std::int32_t width = 0, height = 0;
};
class TLabelMeasure {
 public:
  virtual ~TLabelMeasure() = default;
  virtual TLabelSize Measure(std::string_view text) const = 0;
};

// What a drop does to the marked entities: x' = sx·x + dx, y' = sy·y + dy.
struct TFrameMap {
  double sx = 1, sy = 1, dx = 0, dy = 0;
  // False when the drop leaves everything where it is, or would collapse it
  // (a factor of 0) or make it non-finite: nothing is applied or recorded.
  bool changes = false;
  TPointD Apply(TPointD p) const { return {sx * p.x + dx, sy * p.y + dy}; }
};

// The frame's position codes: 1–8 corners and edge middles counter-clockwise
// from the bottom-left, 9 the centre; as handles 9 and 10 are the width and
// height labels, 11 the move grip and 12 the anchor.
namespace frame_code {
inline constexpr int kBottomLeft = 1, kBottom = 2, kBottomRight = 3, kRight = 4, kTopRight = 5, kTop = 6,
                     kTopLeft = 7, kLeft = 8, kCentre = 9;
inline constexpr int kWidthLabel = 9, kHeightLabel = 10, kMoveGrip = 11, kAnchor = 12;
inline bool IsCorner(int code) { return code == 1 || code == 3 || code == 5 || code == 7; }
inline bool IsEdge(int code) { return code == 2 || code == 4 || code == 6 || code == 8; }
inline bool IsMove(int code) { return code == 11 || code == 12; }
}  // namespace frame_code

// The hover cursor of a handle.
enum class TFrameCursor : std::uint8_t { None, SizeBdiag, SizeFdiag, SizeVer, SizeHor, Text, Move, Anchor };
TFrameCursor FrameCursorFor(int code);

// The outline the drag feedback shows, in clamped double pixels.
struct TFrameFeedback {
  double left = 0, top = 0, right = 0, bottom = 0;
  double anchorX = 0, anchorY = 0;
};

class TMarkerRect {
 public:
  static constexpr double kNoWidthAspect = 2147483647.0;

  TMarkerRect();

  // ---- the rectangle ----------------------------------------------------------
  // Sets the rectangle from its corners; a tagged anchor follows its point,
  // a manual one keeps its relative place. Hidden when min x is above 5e29.
  void SetRect(TPointD min, TPointD max);
  // Resizes so that the fixed point keeps its relative place; nothing for a
  // non-positive height or width.
  void SetSize(double height, double width, double fixX, double fixY);
  // The rectangle after a handle is dropped at the world point (codes 1–8
  // and 12; 11 moves by `to − from`). With `shift` the opposite side moves
  // the other way, so the frame changes symmetrically about its centre.
  void MoveHandle(int code, TPointD from, TPointD to, bool shift);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // Point 1–9 (anything else answers the centre).
  TPointS Point(int code) const;
  TPointD PointD(int code) const { return Point(code).Widened(); }
  double Width() const { return width_; }
  double Height() const { return height_; }
  double AspectRatio() const { return aspectRatio_; }

  // ---- the anchor ---------------------------------------------------------------
  // Tag 1–9: the anchor sits on that point; anything else: at `p`.
  void SetAnchor(int tag, TPointD p = {});
  int AnchorTag() const { return anchorTag_; }
  TPointS Anchor() const { return anchor_; }
  double AnchorOffsetX() const { return static_cast<double>(anchor_.x) - static_cast<double>(points_[9].x); }
  double AnchorOffsetY() const { return static_cast<double>(anchor_.y) - static_cast<double>(points_[9].y); }

  // ---- labels and pixels -----------------------------------------------------
  // What a drawing computes before it draws: the label texts (6 significant
  // digits), the label boxes' half sizes, the points and anchor in pixels.
  void Place(const TFramePixels& map, const TLabelMeasure& measure);
  const std::string& WidthText() const { return widthText_; }
  const std::string& HeightText() const { return heightText_; }
  TPixelXY PixelPoint(int code) const { return pixels_[static_cast<std::size_t>(code >= 1 && code <= 9 ? code : 9)]; }
  TPixelXY WidthLabelHalf() const { return widthHalf_; }
  TPixelXY HeightLabelHalf() const { return heightHalf_; }
  TPixelXY AnchorPixel() const { return anchorPixel_; }
  std::int32_t Phase() const { return phase_; }
  void SetPhase(std::int32_t phase) { phase_ = phase; }

  // The handle under a pixel, in the frame's order of tests (see the .cpp).
  int HitTest(std::int32_t x, std::int32_t y, bool anchorShown, bool showDimensions) const;

  // ---- what a drop does --------------------------------------------------------
  // Uniform: the factor is the frame's width over the marked width (1 for
  // moves and for a marked area without width); the marked minimum corner
  // lands on the frame's.
  TFrameMap ScaleMap(const TBox& marked, bool move) const;
  // Per direction: edges 2 and 6 keep x, 4 and 8 keep y; a direction in
  // which the marked area has no extent keeps its factor 1 and its place.
  TFrameMap StretchMap(const TBox& marked, int code) const;
  // Applies the map to the marked entities and text of the layout; the
  // stretch also maps the anchor. False when nothing changed.
  bool ScaleMarkedToFrame(TCadLayout& layout, bool move);
  bool StretchMarkedToFrame(TCadLayout& layout, TMarkGroup* markGroup, int code);

  // The drag feedback: the outline and anchor where the marked entities will
  // lie when the handle is dropped at the world point now.
  TFrameFeedback Feedback(int code, TPointD from, TPointD to, bool shift, const TBox& marked,
                          const TFramePixels& map) const;

 private:
  void StorePoints(double x1, double y1, double x2, double y2);

  std::array<TPointS, 10> points_{};  // 1–9 used
  bool visible_ = false;
  double height_ = 0, width_ = 0;
  TPointS anchor_{};
  int anchorTag_ = 1;
  std::int32_t phase_ = 0;
  std::array<TPixelXY, 10> pixels_{};
  TPixelXY widthHalf_{1, 1}, heightHalf_{1, 1};
  std::string widthText_, heightText_;
  double aspectRatio_ = kNoWidthAspect;
  TPixelXY anchorPixel_{32767, 32767};
};

}  // namespace qm
