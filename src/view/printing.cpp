/*
 * Prints a layout through `TPrinterCanvas`, a canvas that maps drawing units onto the device
 * pixels of a page area. Lines are clipped to the world window, converted, and gathered into runs
 * that share one pen; a run goes to the page when the pen changes or on `Flush`. Fills collect
 * edges in device pixels and become even-odd spans, one per covered stretch of a pixel row.
 * `PrintLayout` takes the extents, places the window so the drawing's lower corner sits 0.1 mm
 * inside the area, draws the layout and flushes the last run.
 */
#include "view/printing.h"

#include <algorithm>
#include <cmath>

#include "geom/lines.h"
#include "model/layout.h"

namespace qm::view {

// The paper is white, so near-white colours (every channel 240 or more) print black: (255, 255,
// 255) gives black, while (240, 250, 239) stays as it is.
platform::Rgb PaperColor(platform::Rgb c) {
  if (c.r >= 240 && c.g >= 240 && c.b >= 240) return {0, 0, 0};
  return c;
}

TPrinterCanvas::TPrinterCanvas(TPrintPage& page, const TPageArea& area, platform::ColorTable colors,
                               int backgroundIndex)
    : page_(page), area_(area), colors_(std::move(colors)), backgroundIndex_(backgroundIndex) {
  // Origin (0, 0) at factor 1 until `PlaceOnPage` places the drawing.
  SetWindow(0, 0, 1);
}

TPrinterCanvas::~TPrinterCanvas() = default;

void TPrinterCanvas::SetWindow(double x1, double y1, double unitFactor) {
  x1_ = x1;
  y1_ = y1;
  // Device pixels per drawing unit: exact, so a millimetre stays one.
  k_ = area_.dpi / 25.4 * unitFactor;
  heightPx_ = area_.HeightPixels();
  // The window spans the area's millimetres divided by the factor; at factor 2, a 200 mm wide area
  // covers 100 units.
  window_ = {{x1, y1}, {x1 + area_.widthMm / unitFactor, y1 + area_.heightMm / unitFactor}};
}

void TPrinterCanvas::WorldWindow(double& x1, double& y1, double& x2, double& y2) const {
  x1 = window_.Min.x;
  y1 = window_.Min.y;
  x2 = window_.Max.x;
  y2 = window_.Max.y;
}

void TPrinterCanvas::SetPen(platform::Rgb color) {
  // Also resets both widths to 1, so `SetPenWidth` must follow `SetPen`.
  buffer_ = screen_ = Pen{color, 1, PenStyle::Solid, PenMode::Copy};
}

void TPrinterCanvas::SetPenWidth(int width) { buffer_.width = screen_.width = width; }

// Until this runs, the lines of the current run have not reached the page.
void TPrinterCanvas::Flush() {
  if (run_.empty()) return;
  page_.DrawLines(run_, runPen_);
  run_.clear();
}

void TPrinterCanvas::DrawLine(bool /*toScreen*/, bool /*highlighted*/, const TPointD& p1, const TPointD& p2) {
  const ClipResult c = ClipSegment(window_, {p1, p2});
  if (!c.visible) return;
  const TPageLine l{DeviceX(c.segment.P1.x), DeviceY(c.segment.P1.y), DeviceX(c.segment.P2.x),
                    DeviceY(c.segment.P2.y)};
  // Both ends on one printer pixel: nothing to see.
  if (std::floor(l.x1) == std::floor(l.x2) && std::floor(l.y1) == std::floor(l.y2)) return;
  // Both flags are ignored and the buffer pen serves every line; consecutive lines with equal pens
  // go to the page in one `DrawLines` call.
  const TPagePen pen{PaperColor(buffer_.color), std::max(buffer_.width, 1)};
  if (!(pen == runPen_)) {
    Flush();
    runPen_ = pen;
  }
  run_.push_back(l);
  ++lines_;
}

void TPrinterCanvas::AddFillEdge(const TPointD& p1, const TPointD& p2) {
  // Edges past the cap, and edges whose converted ends are not finite, are dropped without notice.
  if (edges_.size() >= kMaxFillEdges) return;
  const TPageLine e{DeviceX(p1.x), DeviceY(p1.y), DeviceX(p2.x), DeviceY(p2.y)};
  if (!std::isfinite(e.x1) || !std::isfinite(e.y1) || !std::isfinite(e.x2) || !std::isfinite(e.y2)) return;
  edges_.push_back(e);
  // A new edge makes the collection fillable again.
  edgesFilled_ = false;
}

void TPrinterCanvas::ClearFillEdges() {
  edges_.clear();
  edgesFilled_ = false;
}

namespace {

// The spans of the even-odd fill at the centres of the rows 0 … rows − 1,
// cut to 0 … width.
std::vector<TPageSpan> SpansOf(std::vector<TPageLine> edges, double width, std::int32_t rows) {
  // `edges` is a copy, so reordering it leaves `edges_` intact for another fill.
  std::vector<TPageSpan> spans;
  // Every edge from its upper end to its lower one.
  for (TPageLine& e : edges)
    if (e.y1 > e.y2) {
      std::swap(e.x1, e.x2);
      std::swap(e.y1, e.y2);
    }
  // Sorted by upper end, so the scan adds edges in order through `next`.
  std::sort(edges.begin(), edges.end(), [](const TPageLine& a, const TPageLine& b) { return a.y1 < b.y1; });
  if (edges.empty()) return spans;
  const double top = std::max(0.0, std::floor(edges.front().y1));
  std::vector<const TPageLine*> active;
  std::vector<double> xs;
  std::size_t next = 0;
  // Starts at the first row the topmost edge reaches, clamped to 0 … rows.
  for (std::int32_t y = static_cast<std::int32_t>(std::min<double>(top, rows)); y < rows; ++y) {
    const double yc = y + 0.5;
    while (next < edges.size() && edges[next].y1 <= yc) active.push_back(&edges[next++]);
    // An edge counts on rows whose centres lie in [y1, y2): a vertex shared by two edges is
    // counted once, and a horizontal edge is never counted.
    std::erase_if(active, [yc](const TPageLine* e) { return e->y2 <= yc; });
    // No edge is left to add or to cross, so the remaining rows are empty.
    if (active.empty() && next == edges.size()) break;
    xs.clear();
    for (const TPageLine* e : active)
      if (e->y1 <= yc && yc < e->y2) xs.push_back(e->x1 + (yc - e->y1) * (e->x2 - e->x1) / (e->y2 - e->y1));
    std::sort(xs.begin(), xs.end());
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Crossings pair up even-odd; each span is cut to the page width and dropped when nothing is
      // left.
      const double a = std::max(xs[i], 0.0), b = std::min(xs[i + 1], width);
      if (a < b) spans.push_back({a, b, y});
    }
  }
  return spans;
}

}  // namespace

void TPrinterCanvas::FillSpans(bool /*toScreen*/) {
  // The same collection filled again (the buffer, then the window) is the
  // same paint: once is enough on paper.
  if (edges_.empty() || edgesFilled_) return;
  edgesFilled_ = true;
  // Capped at 2e9 so that the row count fits an `int32`.
  const auto rows = static_cast<std::int32_t>(std::ceil(std::min(heightPx_, 2e9)));
  const std::vector<TPageSpan> spans = SpansOf(edges_, area_.WidthPixels(), rows);
  if (spans.empty()) return;
  // The pending lines reach the page first, so that the order of painting stays the same.
  Flush();
  page_.FillSpans(spans, PaperColor(buffer_.color));
  ++fills_;
}

void PlaceOnPage(TPrinterCanvas& canvas, TPointD drawingMin, double unitFactor) {
  // 0.1 mm in drawing units; the size is the printable area at true size.
  const double f = 0.1 / unitFactor;
  canvas.SetWindow(drawingMin.x - f, drawingMin.y - f, unitFactor);
}

bool PrintExtents(TCadLayout& layout, TBox& box) { return layout.RecalcExtents(false, box); }

TPrintResult PrintLayout(TCadLayout& layout, TPrinterCanvas& canvas, double unitFactor, TPrintReport& report) {
  TBox box;
  if (!PrintExtents(layout, box)) return TPrintResult::Empty;
  // `!(unitFactor > 0)` also refuses a NaN factor.
  if (!std::isfinite(box.Min.x) || !std::isfinite(box.Min.y) || !std::isfinite(box.Max.x) ||
      !std::isfinite(box.Max.y) || !(unitFactor > 0) || !std::isfinite(unitFactor))
    return TPrintResult::BadExtents;
  report.extent = box;
  PlaceOnPage(canvas, box.Min, unitFactor);
  canvas.WorldWindow(report.window[0], report.window[1], report.window[2], report.window[3]);
  canvas.SetPen({0, 0, 0});
  // The on-screen path of the entities, which here is the page.
  layout.Draw(canvas, -666, layout.FillMode());
  // The last run is still held by the canvas until this call.
  canvas.Flush();
  report.lines = canvas.LinesDrawn();
  report.fills = canvas.FillsDrawn();
  return TPrintResult::Printed;
}

}  // namespace qm::view
