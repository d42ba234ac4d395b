/*
 * Implements the shared colour rule and band lookup box for every canvas, plus the test canvas
 * that records calls. RecordingCanvas stores one Record per drawing call, each holding copies of
 * both pens as they stood at that call. Its band tests read the `band` and `pixelSize` fields that
 * tests set.
 */
#include "model/canvas.h"

#include <algorithm>
#include <cmath>

#include "model/spatial_index.h"

namespace qm {

platform::Rgb GroupColor(const TCanvas& canvas, int colorIndex) {
  const platform::ColorTable& table = canvas.Colors();
  const int n = table.Count();
  if (n == 0) return {};
  // The wrap keeps negative indices in range: with 8 colours, -1 % 8 is -1, which becomes 7.
  auto wrap = [n](int i) {
    i %= n;
    return i < 0 ? i + n : i;
  };
  int i = wrap(colorIndex);
  // A colour that lands on the background takes the next entry instead; with 8 colours and
  // background 7, index 7 draws entry 0.
  if (i == wrap(canvas.BackgroundIndex())) i = wrap(i + 1);
  return table.At(i);
}

RecordingCanvas::RecordingCanvas() = default;

void RecordingCanvas::SetPen(platform::Rgb color) {
  // Both pens also go back to solid copy mode, which undoes a dotted or exclusive-or pen set
  // earlier through PenOf.
  for (Pen* p : {&buffer_, &screen_}) {
    p->color = color;
    p->style = PenStyle::Solid;
    p->mode = PenMode::Copy;
  }
}

void RecordingCanvas::SetPenWidth(int width) {
  for (Pen* p : {&buffer_, &screen_}) {
    p->width = width;
    p->style = PenStyle::Solid;
    p->mode = PenMode::Copy;
  }
}

void RecordingCanvas::DrawLine(bool toScreen, bool highlighted, const TPointD& p1, const TPointD& p2) {
  Record r{Op::Line, p1, p2, toScreen, highlighted, 0, buffer_, screen_};
  records.push_back(r);
}

void RecordingCanvas::DrawLineOnScreen(const TPointD& p1, const TPointD& p2) {
  records.push_back({Op::ScreenLine, p1, p2, true, true, 0, buffer_, screen_});
}

void RecordingCanvas::DrawAnimatedLine(bool toScreen, int phase, const TPointD& p1, const TPointD& p2) {
  records.push_back({Op::AnimatedLine, p1, p2, toScreen, false, phase, buffer_, screen_});
}

void RecordingCanvas::AddFillEdge(const TPointD& p1, const TPointD& p2) {
  records.push_back({Op::FillEdge, p1, p2, false, false, 0, buffer_, screen_});
  // fillEdges counts the edges since the last FillSpans or ClearFillEdges.
  ++fillEdges;
}

void RecordingCanvas::FillSpans(bool toScreen) {
  records.push_back({Op::FillSpans, {}, {}, toScreen, false, 0, buffer_, screen_});
  fillEdges = 0;
}

void RecordingCanvas::WorldWindow(double& x1, double& y1, double& x2, double& y2) const {
  x1 = window[0];
  y1 = window[1];
  x2 = window[2];
  y2 = window[3];
}

namespace {

TBox Sorted(const double r[4]) {
  return {{std::min(r[0], r[2]), std::min(r[1], r[3])}, {std::max(r[0], r[2]), std::max(r[1], r[3])}};
}

bool Inside(const TBox& b, const TPointD& p) {
  return p.x >= b.Min.x && p.x <= b.Max.x && p.y >= b.Min.y && p.y <= b.Max.y;
}

}  // namespace

// The band's corners may come in any order; Sorted orders them before the test.
bool RecordingCanvas::PointInBand(const TPointD& p) const { return Inside(Sorted(band), p); }

bool BandLookupBox(const TCanvas& canvas, TBox& box) {
  TBox band;
  if (!canvas.BandBox(band)) return false;
  band = {{std::min(band.Min.x, band.Max.x), std::min(band.Min.y, band.Max.y)},
          {std::max(band.Min.x, band.Max.x), std::max(band.Min.y, band.Max.y)}};
  const double px = canvas.PixelSize();
  // A NaN or negative pixel size fails here, since NaN fails `px >= 0`.
  if (!(IsProperBox(band) && px >= 0 && std::isfinite(px))) return false;
  const double magnitude =
      std::max(std::max(std::fabs(band.Min.x), std::fabs(band.Min.y)), std::max(std::fabs(band.Max.x), std::fabs(band.Max.y)));
  // For example, with a pixel size of 0.01 and coordinates up to 1000, the box grows by 0.02 +
  // 1e-6 on each side.
  box = Widened(band, 2 * px + 1e-9 * magnitude);  // the exact tests decide
  return true;
}

bool RecordingCanvas::BandBox(TBox& box) const {
  box = Sorted(band);
  return true;
}

// The band test in world units: a segment shorter than a pixel counts as
// its point; entirely means both ends inside; partly that the part inside
// is longer than a thousandth of a pixel.
bool RecordingCanvas::SegmentInBand(bool entirely, const TPointD& p1, const TPointD& p2) const {
  const TBox b = Sorted(band);
  // With a pixel size of 0.01, a segment 0.005 long is tested only by its first end.
  if (Distance(p1, p2) < pixelSize) return Inside(b, p1);
  if (entirely) return Inside(b, p1) && Inside(b, p2);
  // A zero-width or zero-height band cannot clip a segment, so it is measured as a distance to the
  // band's corner instead.
  if (!(b.Max.x > b.Min.x) || !(b.Max.y > b.Min.y)) {
    // A band without area: does the segment pass through it?
    const LineDistance d = PointLineDistance(LineDistanceMode::Segment, b.Min, {p1, p2});
    return d.distance <= 1e-3 * pixelSize;
  }
  const ClipResult c = ClipSegment(b, {p1, p2});
  return c.visible && Distance(c.segment.P1, c.segment.P2) > 1e-3 * pixelSize;
}

void RecordingCanvas::RefreshFromBuffer() { records.push_back({Op::Refresh, {}, {}, false, false, 0, buffer_, screen_}); }

int RecordingCanvas::LineCount() const {
  // Only Op::Line counts; screen-only and animated lines are left out.
  return static_cast<int>(std::count_if(records.begin(), records.end(), [](const Record& r) { return r.op == Op::Line; }));
}

}  // namespace qm
