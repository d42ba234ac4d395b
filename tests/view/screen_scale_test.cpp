#include "view/screen_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/frame_overlay.h"
#include "view/open_canvas.h"

namespace qm::view {
namespace {

std::vector<std::string> Labels(const TScreenScale& s) {
  std::vector<std::string> out;
  for (const TScaleTick& t : s.Ticks())
    if (!t.label.empty()) out.push_back(t.label);
  return out;
}

TScreenScale Bottom(int width, double lo, double hi) {
  TScreenScale s;
  s.SetSize(width, TScreenScale::kThickness);
  s.SetRange(lo, hi);
  return s;
}

TEST(ScreenScale, StepAndDecimalsFollowTheRangeAndLength) {
  const struct {
    double range;
    int usable;
    double step;
    int decimals;
  } cases[] = {
      {100, 398, 1, 0},       // ticks 4 pixels apart
      {0.5, 398, 0.01, 1},    // ticks 8 pixels apart, labels 0.1 …
      {0.1, 398, 0.001, 2},   // the smallest step
      {1e-5, 398, 0.001, 2},
      {1e15, 398, 1e13, 0},   // a huge window finds its step at once
      {-100, 398, 1, 0},      // a range running downwards
      {5000, 1918, 10, 0},
  };
  for (const auto& c : cases) {
    const TScaleStep s = ScaleStepFor(c.range, c.usable);
    EXPECT_DOUBLE_EQ(s.step, c.step) << c.range;
    EXPECT_EQ(s.decimals, c.decimals) << c.range;
  }
}

TEST(ScreenScale, DecadesCarryTheLabels) {
  EXPECT_EQ(Labels(Bottom(400, 0, 100)),
            (std::vector<std::string>{"10", "20", "30", "40", "50", "60", "70", "80", "90"}));
  EXPECT_EQ(Labels(Bottom(400, 0, 0.5)), (std::vector<std::string>{"0.1", "0.2", "0.3", "0.4"}));
  // The tick at 0 is kept when the range starts below it; with a range
  // that starts on a tick, the next one is the first.
  EXPECT_EQ(Labels(Bottom(400, -0.5, 99.5)).front(), "0");
  EXPECT_EQ(Bottom(400, -0.5, 99.5).Ticks().front().value, 0);
  EXPECT_EQ(Bottom(400, 3, 103).Ticks().front().value, 4);
  EXPECT_EQ(Labels(Bottom(400, -25, -5)), (std::vector<std::string>{"-20", "-10"}));
  // Kinds by the tick's place in its decade.
  const std::vector<TScaleTick> t = Bottom(400, 0, 100).Ticks();
  ASSERT_EQ(t.size(), 99u);
  EXPECT_EQ(t[3].kind, TTickKind::Minor);
  EXPECT_EQ(t[4].kind, TTickKind::Half);
  EXPECT_EQ(t[9].kind, TTickKind::Decade);
}

TEST(ScreenScale, TicksStandOnTheViewsPixels) {
  // Far from the origin the range keeps its width: the tick of 100000.05
  // lies in the middle of a 400-pixel view.
  TScreenScale s;
  s.SetSize(400, TScreenScale::kThickness);
  s.SetRange(100000, 100000.1, 0, 400);
  bool found = false;
  for (const TScaleTick& t : s.Ticks()) {
    if (t.label != "100000.05") continue;
    found = true;
    EXPECT_NEAR(t.pos, 200, 1);
  }
  EXPECT_TRUE(found);
  // The same pixels as the view's transform, for both orientations.
  TOpenCanvas view;
  view.SetViewBounds(0, 0, 300, 400);
  ASSERT_TRUE(view.SetWindow({-13.7, 5.2, 86.3, 80.2}));
  const TWindowRect& w = view.Window();
  TScreenScale x, y;
  x.SetSize(448, 24);
  x.SetRange(w.x1, w.x2, 24, view.ViewWidth());
  y.SetScaleType(TScaleType::Left);
  y.SetSize(24, 348);
  y.SetRange(w.y1, w.y2, 24, view.ViewHeight());
  for (const TScaleTick& t : x.Ticks()) EXPECT_EQ(t.pos, 24 + view.WorldToPixel(t.value, 0).x) << t.value;
  for (const TScaleTick& t : y.Ticks()) EXPECT_EQ(t.pos, 24 + view.WorldToPixel(0, t.value).y) << t.value;
}

TEST(ScreenScale, PaintsRedTicksAndAnEmptyStripForATinyRange) {
  TFixedLabelText labels;
  TRaster r;
  TScreenScale s = Bottom(400, 0, 100);
  s.Paint(r, labels);
  ASSERT_EQ(r.Width(), 400);
  ASSERT_EQ(r.Height(), 24);
  const std::uint32_t red = PackRgb({255, 0, 0}), silver = PackRgb({192, 192, 192});
  for (const TScaleTick& t : s.Ticks()) {
    EXPECT_EQ(r.Pixel(t.pos, 4), red) << t.value;  // below the base line at 3
    EXPECT_EQ(r.Pixel(t.pos, 7), t.kind == TTickKind::Minor ? silver : red) << t.value;
  }
  EXPECT_EQ(r.Pixel(0, 0), PackRgb({255, 255, 255}));
  EXPECT_EQ(r.Pixel(5, 23), PackRgb({128, 128, 128}));
  // Under 1e-5 the strip is painted, without ticks.
  TScreenScale tiny = Bottom(400, 1, 1 + 1e-6);
  EXPECT_TRUE(tiny.Ticks().empty());
  tiny.Paint(r, labels);
  EXPECT_EQ(r.Pixel(200, 3), silver);
  // The vertical scales draw along their height.
  TScreenScale left;
  left.SetScaleType(TScaleType::Left);
  left.SetSize(24, 400);
  left.SetRange(0, 100);
  left.Paint(r, labels);
  ASSERT_EQ(r.Height(), 400);
  for (const TScaleTick& t : left.Ticks()) EXPECT_EQ(r.Pixel(20, t.pos), red) << t.value;
}

}  // namespace
}  // namespace qm::view
