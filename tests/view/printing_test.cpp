/*
 * Tests printing by sending a layout through a printer canvas to a page that records its calls
 * instead of drawing. Each test builds a TCadLayout of rectangles, runs PrintLayout through Print,
 * and checks the recorded line runs and span fills along with the TPrintReport. The checks cover
 * true-size scaling in millimetres and inches, extents taken only from visible layers, one fill
 * per layer, which palette entries print black, and how the canvas merges, drops and clips lines.
 */
#include "view/printing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "model/layout.h"
#include "model/line.h"

namespace qm::view {
namespace {

// Keeps each DrawLines call as one Run and each FillSpans call as one Fill, in call order, so
// tests can count calls and read the pen or colour each one used.
struct RecordingPage : TPrintPage {
  struct Run {
    std::vector<TPageLine> lines;
    TPagePen pen;
  };
  struct Fill {
    std::vector<TPageSpan> spans;
    platform::Rgb color;
  };
  std::vector<Run> runs;
  std::vector<Fill> fills;
  void DrawLines(const std::vector<TPageLine>& lines, const TPagePen& pen) override { runs.push_back({lines, pen}); }
  void FillSpans(const std::vector<TPageSpan>& spans, platform::Rgb color) override { fills.push_back({spans, color}); }
};

// The checks below treat this as 200 mm wide, 280 mm high, at 1200 dpi.
constexpr TPageArea kArea{200, 280, 1200};

// Draws the outline a→c→b→d→a, with a and b as opposite corners, so the four lines form one closed
// path that a fill can use.
void AddRectangle(TCadGroup& layer, TPointD a, TPointD b) {
  const TPointD c{b.x, a.y}, d{a.x, b.y};
  layer.InsertMember(std::make_unique<TCadLine>(a, c));
  layer.InsertMember(std::make_unique<TCadLine>(c, b));
  layer.InsertMember(std::make_unique<TCadLine>(b, d));
  layer.InsertMember(std::make_unique<TCadLine>(d, a));
}

// Millimetres from the printable area's lower-left corner.
TPointD Mm(const TPageArea& area, double x, double y) {
  // Converts printer pixels to millimetres and flips y so that it grows upward. For example, pixel
  // x 1200 gives 25.4 mm, and pixel y 0 gives 280 mm.
  return {x * 25.4 / area.dpi, area.heightMm - y * 25.4 / area.dpi};
}

struct Printed {
  TPrintResult result;
  TPrintReport report;
  RecordingPage page;
};

std::unique_ptr<Printed> Print(TCadLayout& layout, double unitFactor, TPageArea area = kArea) {
  auto p = std::make_unique<Printed>();
  TPrinterCanvas canvas(p->page, area, platform::ColorTable::FromDefaultPalette(), 0);
  p->result = PrintLayout(layout, canvas, unitFactor, p->report);
  return p;
}

TEST(Printing, TheDrawingPrintsAtTrueSize) {
  // In millimetres and in inches, the same millimetres on paper: the lower
  // left corner 0.1 mm inside the printable area, 100 mm across.
  for (const double unit : {1.0, 25.4}) {
    SCOPED_TRACE(unit);
    TCadLayout layout;
    // Coordinates are divided by the unit, so with 25.4 the corner 10/25.4 inch still prints at 10
    // mm. The 100 by 50 rectangle then ends at 100.1 and 50.1 mm.
    AddRectangle(*layout.AddLayer("", 1), {10 / unit, 20 / unit}, {110 / unit, 70 / unit});
    const auto p = Print(layout, unit);
    ASSERT_EQ(p->result, TPrintResult::Printed);
    ASSERT_EQ(p->page.runs.size(), 1u);
    EXPECT_EQ(p->report.lines, 4u);
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    for (const TPageLine& l : p->page.runs[0].lines)
      for (const TPointD q : {Mm(kArea, l.x1, l.y1), Mm(kArea, l.x2, l.y2)}) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
      }
    EXPECT_NEAR(minX, 0.1, 0.001);
    EXPECT_NEAR(minY, 0.1, 0.001);
    EXPECT_NEAR(maxX, 100.1, 0.001);
    EXPECT_NEAR(maxY, 50.1, 0.001);
    // The window is the printable area at true size.
    EXPECT_NEAR((p->report.window[2] - p->report.window[0]) * unit, 200, 1e-9);
    EXPECT_NEAR((p->report.window[3] - p->report.window[1]) * unit, 280, 1e-9);
  }
}

TEST(Printing, ExtentsComeFromWhatIsPrinted) {
  TCadLayout layout;
  TCadGroup* shown = layout.AddLayer("", 1);
  TCadGroup* hidden = layout.AddLayer("", 2);
  AddRectangle(*shown, {10, 20}, {110, 70});
  AddRectangle(*hidden, {-5000, -5000}, {-4000, -4000});
  ASSERT_TRUE(layout.UpdateExtents());
  hidden->Hide();
  // The stored extents still hold the hidden layer; the print does not
  // follow them, and leaves them alone.
  const TBox stored = layout.GetExtents();
  auto p = Print(layout, 1);
  ASSERT_EQ(p->result, TPrintResult::Printed);
  // The hidden layer's corner at (-5000, -5000) would be the minimum if stored extents were used.
  EXPECT_EQ(p->report.extent.Min, (TPointD{10, 20}));
  EXPECT_EQ(p->report.lines, 4u);
  EXPECT_EQ(layout.GetExtents().Min, stored.Min);
  // Everything hidden: nothing is printed.
  shown->Hide();
  p = Print(layout, 1);
  EXPECT_EQ(p->result, TPrintResult::Empty);
  EXPECT_TRUE(p->page.runs.empty());
  EXPECT_TRUE(p->page.fills.empty());
}

TEST(Printing, ALayerFillsOnPaperAsOnePath) {
  TCadLayout layout;
  AddRectangle(*layout.AddLayer("", 1), {10, 20}, {20, 30});
  layout.SetFillMode(1);
  const auto p = Print(layout, 1);
  ASSERT_EQ(p->result, TPrintResult::Printed);
  ASSERT_EQ(p->page.fills.size(), 1u);
  const std::vector<TPageSpan>& spans = p->page.fills[0].spans;
  // 10 mm of rows at 1200 dpi, each one span 10 mm wide.
  EXPECT_NEAR(static_cast<double>(spans.size()), 10 * 1200 / 25.4, 1.5);
  for (const TPageSpan& s : spans) EXPECT_NEAR((s.x2 - s.x1) * 25.4 / 1200, 10, 1e-6);
  EXPECT_EQ(p->report.fills, 1u);
}

TEST(Printing, ColoursThatVanishOnPaperPrintBlack) {
  const platform::ColorTable table = platform::ColorTable::FromDefaultPalette();
  const struct {
    int entry;
    bool black;
  } cases[] = {{19, true}, {10, true}, {12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    TCadLayout layout;
    AddRectangle(*layout.AddLayer("", static_cast<std::int16_t>(c.entry)), {0, 0}, {10, 10});
    layout.SetFillMode(1);
    const auto p = Print(layout, 1);
    ASSERT_FALSE(p->page.runs.empty());
    ASSERT_EQ(p->page.fills.size(), 1u);
    // The pen and the fill must both get the same substituted colour.
    const platform::Rgb want = c.black ? platform::Rgb{0, 0, 0} : table.At(c.entry);
    EXPECT_EQ(p->page.runs[0].pen.color, want);
    EXPECT_EQ(p->page.fills[0].color, want);
  }
}

TEST(Printing, TheCanvasDrawsEachLineOnceAndKeepsToThePage) {
  RecordingPage page;
  TPrinterCanvas canvas(page, kArea, platform::ColorTable::FromDefaultPalette(), 0);
  PlaceOnPage(canvas, {0, 0}, 1);
  canvas.SetPen({1, 2, 3});
  canvas.DrawLine(true, true, {1, 1}, {5, 5});
  canvas.DrawLineOnScreen({1, 1}, {5, 5});
  canvas.DrawAnimatedLine(true, 2, {1, 1}, {5, 5});
  // 0.0005 mm is far below one pixel of 25.4/1200 ≈ 0.021 mm. With the three repeated draws above,
  // run 0 is expected to hold just one line.
  canvas.DrawLine(false, false, {1.5, 1.5}, {1.5005, 1.5005});  // within one printer pixel
  // Changing the pen width makes the canvas start a second run.
  canvas.SetPenWidth(3);
  canvas.DrawLine(false, false, {-100, 1}, {500, 1});  // cut at the page's edges
  canvas.Flush();
  ASSERT_EQ(page.runs.size(), 2u);
  EXPECT_EQ(page.runs[0].lines.size(), 1u);
  EXPECT_EQ(page.runs[1].pen.width, 3);
  const TPageLine& cut = page.runs[1].lines[0];
  // The line runs from -100 to 500 mm, so it must be clipped to the 200 mm page, from pixel 0 to
  // WidthPixels.
  EXPECT_NEAR(std::min(cut.x1, cut.x2), 0, 1e-6);
  EXPECT_NEAR(std::max(cut.x1, cut.x2), kArea.WidthPixels(), 1e-6);
  EXPECT_NEAR(canvas.PixelSize(), 25.4 / 1200, 1e-15);
}

}  // namespace
}  // namespace qm::view
