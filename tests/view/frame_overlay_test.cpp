// The marking frame over the window raster: a dotted outline whose dots run
// with the phase, white label boxes, and feedback far outside the view
// clipped without walking the pixels it skips.
#include "view/frame_overlay.h"

#include <gtest/gtest.h>

#include "view/open_canvas.h"
#include "view/raster.h"

namespace qm::view {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

class FrameOverlayTest : public ::testing::Test {
 protected:
  FrameOverlayTest() {
    v.SetViewBounds(0, 0, 100, 100);
    v.SetWindow({0, 0, 100, 100});
    v.SetBackground({255, 255, 255});
    v.RebuildView();
    v.Refresh();
    frame.SetRect({10, 10}, {60, 40});
    frame.SetVisible(true);
    frame.Place(FramePixelsOf(v), text);
  }
  std::uint32_t At(int x, int y) const { return v.WindowImage().Pixel(x, y); }
  TOpenCanvas v;
  TMarkerRect frame;
  TFixedLabelText text;
};

TEST_F(FrameOverlayTest, DotsRunWithThePhase) {
  // The bottom edge lies on pixel row 90, from x 10 to 60.
  DrawMarkingFrame(v, frame, text, {});
  EXPECT_EQ(At(10, 90), kBlack);
  EXPECT_EQ(At(13, 90), kWhite);
  v.Refresh();
  frame.SetPhase(3);
  DrawMarkingFrame(v, frame, text, {});
  EXPECT_EQ(At(10, 90), kWhite);
  EXPECT_EQ(At(13, 90), kBlack);
}

TEST_F(FrameOverlayTest, LabelsAreWhiteBoxesWithABorder) {
  v.SetBackground({0, 0, 255});
  v.RebuildView();
  v.Refresh();
  DrawMarkingFrame(v, frame, text, {.showDimensions = true});
  const TPixelXY c = frame.PixelPoint(2);
  EXPECT_EQ(At(c.x, c.y), kWhite);
  EXPECT_EQ(At(c.x - frame.WidthLabelHalf().x + 2, c.y), kBlack);
}

TEST_F(FrameOverlayTest, FarFeedbackIsClipped) {
  const TFrameFeedback f{-kFramePixelClamp, -kFramePixelClamp, kFramePixelClamp, 50, 0, 0};
  DrawMarkingFrame(v, frame, text, {.anchorShown = true, .feedback = &f});
  // The bottom edge, dotted from far left: dots on row 50 of the view.
  int dots = 0;
  for (int x = 0; x < 100; ++x) dots += At(x, 50) == kBlack;
  EXPECT_EQ(dots, 50);
}

}  // namespace
}  // namespace qm::view
