#pragma once
// Printing at true size: the drawing is mapped onto one page so that a
// millimetre of drawing is a millimetre of paper, its lower-left corner
// 0.1 mm inside the printable area's lower-left corner, and drawn through
// a canvas that sends every line straight to the page.
//
// The page is abstract: the forms put it on a QPainter over a printer or a
// PDF writer, tests record it. Coordinates reach the page unrounded, in
// device pixels from the printable area's top-left corner, y downwards.
// Printing allocates no raster; a fill keeps only its edges and the spans
// of the rows it covers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geom/geometry.h"
#include "model/canvas.h"
#include "platform/palette.h"

namespace qm {
class TCadLayout;
}

namespace qm::view {

struct TPageLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// One span of a fill: x1 <= x < x2 on the row from y to y + 1.
struct TPageSpan {
  double x1 = 0, x2 = 0;
  std::int32_t y = 0;
};

struct TPagePen {
  platform::Rgb color{};
  int width = 1;  // in device pixels
  bool operator==(const TPagePen&) const = default;
};

// What a page receives: runs of lines with one pen, and fills (the spans of
// one fill call, to be filled as one path).
class TPrintPage {
 public:
  virtual ~TPrintPage() = default;
  virtual void DrawLines(const std::vector<TPageLine>& lines, const TPagePen& pen) = 0;
  virtual void FillSpans(const std::vector<TPageSpan>& spans, platform::Rgb color) = 0;
};

// The printable area: its size in millimetres and the device resolution.
struct TPageArea {
  double widthMm = 0, heightMm = 0;
  double dpi = 1200;
  double WidthPixels() const { return widthMm * dpi / 25.4; }
  double HeightPixels() const { return heightMm * dpi / 25.4; }
};

// The colour a drawing colour prints in: colours that would vanish on white
// paper (red, green and blue all 240 or more) print black.
platform::Rgb PaperColor(platform::Rgb c);

// The canvas of one print job. Lines are drawn once whatever their flags
// (highlight and window-only strokes are screen matters), solid, in the
// buffer pen's colour and width; a fill goes to the page at every
// FillSpans call, whatever its flag.
class TPrinterCanvas final : public TCanvas {
 public:
  // The screen's colour table and background entry, so that layers choose
  // the colours they have on screen.
  TPrinterCanvas(TPrintPage& page, const TPageArea& area, platform::ColorTable colors, int backgroundIndex);
  ~TPrinterCanvas() override;

  // The world window shown on the printable area at `unitFactor`
  // millimetres per drawing unit: x1, y1 at the area's lower-left corner.
  void SetWindow(double x1, double y1, double unitFactor);
  // World to device pixels, unrounded.
  double DeviceX(double x) const { return (x - x1_) * k_; }
  double DeviceY(double y) const { return heightPx_ - (y - y1_) * k_; }

  // Sends the last run of lines to the page.
  void Flush();
  std::size_t LinesDrawn() const { return lines_; }
  std::size_t FillsDrawn() const { return fills_; }
  // Fill edges beyond this many are dropped (a fill of a hostile drawing
  // stays bounded).
  static constexpr std::size_t kMaxFillEdges = 4'000'000;

  // ---- TCanvas ----
  Pen& PenOf(Surface s) override { return s == Surface::Buffer ? buffer_ : screen_; }
  void SetPen(platform::Rgb color) override;
  void SetPenWidth(int width) override;
  void DrawLine(bool toScreen, bool highlighted, const TPointD& p1, const TPointD& p2) override;
  void DrawLineOnScreen(const TPointD&, const TPointD&) override {}
  void DrawAnimatedLine(bool, int, const TPointD&, const TPointD&) override {}
  void AddFillEdge(const TPointD& p1, const TPointD& p2) override;
  void FillSpans(bool toScreen) override;
  void ClearFillEdges() override;
  double PixelSize() const override { return 1 / k_; }
  void WorldWindow(double& x1, double& y1, double& x2, double& y2) const override;
  bool SegmentInBand(bool, const TPointD&, const TPointD&) const override { return false; }
  bool PointInBand(const TPointD&) const override { return false; }
  void RefreshFromBuffer() override {}
  const platform::ColorTable& Colors() const override { return colors_; }
  int BackgroundIndex() const override { return backgroundIndex_; }
  platform::Rgb BackgroundColor() const override { return {0, 0, 0}; }

 private:
  TPrintPage& page_;
  TPageArea area_;
  platform::ColorTable colors_;
  int backgroundIndex_;
  Pen buffer_, screen_;
  double x1_ = 0, y1_ = 0, k_ = 1, heightPx_ = 0;
  TBox window_{};
  std::vector<TPageLine> run_;
  TPagePen runPen_{};
  std::vector<TPageLine> edges_;  // device pixels
  bool edgesFilled_ = false;
  std::size_t lines_ = 0, fills_ = 0;
};

// Places the drawing on the page: the window's left and bottom edges
// 0.1 mm outside the drawing's minimum corner, its size the printable area
// at true size (what lies beyond is clipped, nothing is scaled).
void PlaceOnPage(TPrinterCanvas& canvas, TPointD drawingMin, double unitFactor);

struct TPrintReport {
  TBox extent{};
  double window[4] = {0, 0, 0, 0};
  std::size_t lines = 0, fills = 0;
};

enum class TPrintResult : std::uint8_t { Printed, Empty, BadExtents };

// Prints the layout's visible layers, arrows and text with its fill mode.
// The extents are computed afresh from what is printed (the layout's stored
// ones are left alone); an empty drawing prints nothing.
TPrintResult PrintLayout(TCadLayout& layout, TPrinterCanvas& canvas, double unitFactor, TPrintReport& report);
// Only the extents step: false for an empty drawing.
bool PrintExtents(TCadLayout& layout, TBox& box);

}  // namespace qm::view
