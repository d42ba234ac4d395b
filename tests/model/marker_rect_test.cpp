#include "model/marker_rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/layout.h"
#include "model/line.h"
#include "model_fixture.h"

namespace qm {
namespace {

// Every character 6 pixels wide, 13 high.
struct FixedMeasure : TLabelMeasure {
  TLabelSize Measure(std::string_view text) const override {
    return {static_cast<std::int32_t>(text.size()) * 6, 13};
  }
};

// 10 pixels per unit, world (0, 0) at pixel (100, 400).
TFramePixels Pixels() { return {-10, -10, 10, 10, 500}; }

TMarkerRect Frame(TPointD a, TPointD b) {
  TMarkerRect r;
  r.SetRect(a, b);
  r.SetVisible(true);
  r.Place(Pixels(), FixedMeasure{});
  return r;
}

class MarkerRectTest : public test::ModelTest {
 protected:
  // A layout with one layer holding the lines, all marked.
  void Put(TPointD a, TPointD b) {
    if (layout.LayerCount() == 0) layout.AddLayer("", 1);
    layout.LayerAt(0)->InsertMember(std::make_unique<TCadLine>(0, nullptr, ofVisible | ofMarked, a, b));
  }
  TBox Marked() {
    TBox box;
    layout.RecalcExtentsWithText(true, box);
    return box;
  }
  TCadLayout layout;
};

TEST_F(MarkerRectTest, TenByFiveShowsItsLabelsAndAnchorsBottomLeft) {
  const TMarkerRect r = Frame({0, 0}, {10, 5});
  EXPECT_EQ(r.WidthText(), "10");
  EXPECT_EQ(r.HeightText(), "5");
  EXPECT_EQ(r.AnchorTag(), 1);
  EXPECT_EQ(r.Anchor(), (TPointS{0, 0}));
  EXPECT_EQ(r.AnchorPixel(), (TPixelXY{100, 400}));
  EXPECT_EQ(r.PixelPoint(5), (TPixelXY{200, 350}));
  // Label half sizes: half the text width + 5, half the height text's height + 3.
  EXPECT_EQ(r.WidthLabelHalf(), (TPixelXY{11, 9}));
}

TEST_F(MarkerRectTest, HitTestFollowsTheGripOrder) {
  // Frame (0, 0)–(10, 5): L 100, R 200, B 400, T 350; qx 25, qy 12.
  const TMarkerRect r = Frame({0, 0}, {10, 5});
  struct Case {
    int x, y;
    bool anchor, labels;
    int code;
  } cases[] = {
      {98, 375, false, false, 8},    // 2 pixels left of the left edge, mid height
      {100, 403, false, false, 1},   // 3 pixels below the bottom-left corner
      {100, 360, false, false, 11},  // between the top-left corner zone and the middle half
      {130, 350, false, false, 6},   // middle half of the top edge
      {200, 354, false, false, 5},   // right edge near the top
      {200, 405, false, false, 3},   // below the bottom-right corner, within 5
      {200, 406, false, false, 0},   // further below: nothing
      {203, 375, false, false, 4},   // right edge, middle half
      {110, 400, false, false, 11},  // bottom line, between corner and middle half
      {150, 400, false, false, 2},   // bottom line, middle half
      {150, 400, false, true, 9},    // the width label lies over it
      {200, 375, false, true, 10},   // the height label over the right edge
      {95, 400, false, false, 1},    // left of the corner on the bottom line
      {150, 375, false, false, 0},   // inside
      {105, 395, true, false, 12},   // near the anchor when shown
      {105, 395, false, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(r.HitTest(c.x, c.y, c.anchor, c.labels), c.code) << c.x << "," << c.y;
}

TEST_F(MarkerRectTest, ShiftWidthTwentyKeepsTheBottomLeftCorner) {
  for (int tag : {1, 5, 0}) {
    TMarkerRect r = Frame({2, 3}, {12, 8});
    r.SetAnchor(tag, {7, 4});
    // The label box with Shift: the height follows in proportion.
    r.SetSize(10, 20, r.PointD(1).x, r.PointD(1).y);
    EXPECT_EQ(r.PointD(1).x, 2);
    EXPECT_EQ(r.PointD(1).y, 3);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 10);
  }
}

TEST_F(MarkerRectTest, ManualAnchorKeepsItsRelativePlace) {
  TMarkerRect r = Frame({0, 0}, {8, 4});
  r.SetAnchor(0, {2, 1});
  r.MoveHandle(4, {8, 2}, {16, 2}, false);
  EXPECT_EQ(r.Anchor(), (TPointS{4, 1}));
  EXPECT_EQ(r.AnchorOffsetX(), 4 - 8);
}

TEST_F(MarkerRectTest, PointsAreSinglePrecision) {
  const TMarkerRect r = Frame({0.1, 0}, {1, 1});
  EXPECT_EQ(r.PointD(1).x, static_cast<double>(0.1f));
  EXPECT_NE(r.PointD(1).x, 0.1);
}

TEST_F(MarkerRectTest, ZeroWidthHasTheLargestAspect) {
  EXPECT_EQ(Frame({1, 0}, {1, 5}).AspectRatio(), 2147483647.0);
  EXPECT_EQ(Frame({0, 0}, {10, 5}).AspectRatio(), 0.5);
  // A degenerate old frame gives the manual anchor no relative place.
  TMarkerRect r = Frame({1, 0}, {1, 5});
  r.SetAnchor(0, {1, 2});
  r.SetRect({0, 0}, {4, 4});
  EXPECT_EQ(r.Anchor(), (TPointS{0, 0}));
}

TEST_F(MarkerRectTest, ShiftCornerDragIsSymmetricAndKeepsTheAspect) {
  TMarkerRect r = Frame({0, 0}, {10, 5});
  r.MoveHandle(1, {0, 0}, {-2, -7}, true);
  EXPECT_EQ(r.PointD(1).x, -2);
  EXPECT_EQ(r.PointD(5).x, 12);
  EXPECT_EQ(r.PointD(1).y, -1);
  EXPECT_EQ(r.PointD(5).y, 6);
  // Shift on the move grip keeps the larger movement only.
  r.MoveHandle(11, {0, 0}, {1, 3}, true);
  EXPECT_EQ(r.PointD(1).x, -2);
  EXPECT_EQ(r.PointD(1).y, 2);
}

// The corner feedback of a hair-thin or widthless area stays in range.
TEST_F(MarkerRectTest, CornerFeedbackIsClamped) {
  for (double w : {0.0, 1e-9}) {
    const TBox marked{{0, 0}, {w, 5}};
    TMarkerRect r = Frame(marked.Min, marked.Max);
    for (int code : {1, 3, 5, 7}) {
      for (TPointD to : {TPointD{40, 9}, TPointD{-40, -9}, TPointD{1e300, 1e300}}) {
        for (bool shift : {false, true}) {
          const TFrameFeedback f = r.Feedback(code, r.PointD(code), to, shift, marked, Pixels());
          for (double v : {f.left, f.right, f.top, f.bottom, f.anchorX, f.anchorY}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_LE(std::fabs(v), kFramePixelClamp);
          }
        }
      }
    }
  }
}

// The feedback shows where the drop puts the marked entities: corner 1
// scales them with the bottom-left corner at the pointer.
TEST_F(MarkerRectTest, FeedbackShowsTheDrop) {
  const TBox marked{{0, 0}, {10, 5}};
  const TMarkerRect r = Frame(marked.Min, marked.Max);
  const TFrameFeedback f = r.Feedback(1, {0, 0}, {-10, 1}, false, marked, Pixels());
  EXPECT_EQ(f.left, 0);     // x −10
  EXPECT_EQ(f.bottom, 390);  // y 1
  EXPECT_EQ(f.right, 200);   // width 20
  EXPECT_EQ(f.top, 290);     // height 10
}

TEST_F(MarkerRectTest, StretchWithoutExtentChangesNothing) {
  Put({3, 0}, {3, 5});  // a vertical line
  TMarkerRect r = Frame({3, 0}, {3, 5});
  r.MoveHandle(4, {3, 2}, {9, 2}, false);
  EXPECT_FALSE(r.StretchMarkedToFrame(layout, nullptr, 4));
  EXPECT_EQ(Marked(), (TBox{{3, 0}, {3, 5}}));
  // The width label typed for it: the same.
  r = Frame({3, 0}, {3, 5});
  r.SetSize(5, 7, 3, 0);
  EXPECT_FALSE(r.StretchMarkedToFrame(layout, nullptr, 9));
  EXPECT_EQ(Marked(), (TBox{{3, 0}, {3, 5}}));
  // A stretch of both directions still works in the one with extent.
  r = Frame({3, 0}, {3, 5});
  r.MoveHandle(5, {3, 5}, {6, 10}, false);
  EXPECT_TRUE(r.StretchMarkedToFrame(layout, nullptr, 5));
  EXPECT_EQ(Marked(), (TBox{{3, 0}, {3, 10}}));
}

TEST_F(MarkerRectTest, CollapseChangesNothingButMirrorsScale) {
  const TBox marked{{0, 0}, {10, 5}};
  struct Case {
    int code;
    TPointD to;
    bool changes;
    double factor;
  } cases[] = {
      {5, {0, 9}, false, 0},    // corner onto the opposite corner's x
      {4, {0, 2}, false, 0},    // edge onto the opposite edge
      {6, {3, 0}, false, 0},
      {4, {-10, 2}, true, -1},  // dragged through: mirrored
      {3, {20, -3}, true, 2},
      {4, {10, 2}, false, 1},   // dropped where it was
  };
  for (const Case& c : cases) {
    TMarkerRect r = Frame(marked.Min, marked.Max);
    r.MoveHandle(c.code, r.PointD(c.code), c.to, false);
    const TFrameMap m = frame_code::IsEdge(c.code) ? r.StretchMap(marked, c.code) : r.ScaleMap(marked, false);
    EXPECT_EQ(m.changes, c.changes) << c.code;
    if (c.changes) {
      EXPECT_DOUBLE_EQ(m.sx, c.factor);
    }
  }
}

TEST_F(MarkerRectTest, SmallScalingsAreApplied) {
  Put({0, 0}, {10, 5});
  TMarkerRect r = Frame({0, 0}, {10, 5});
  // Shift and width 10.05: the height follows, 5.025.
  r.SetSize(10.05 * 5 / 10, 10.05, 0, 0);
  EXPECT_TRUE(r.ScaleMarkedToFrame(layout, false));
  const TBox b = Marked();
  EXPECT_NEAR(b.Max.x, 10.05, 1e-6);
  EXPECT_NEAR(b.Max.y, 5.025, 1e-6);
  // A move uses exactly 1.
  r = Frame(b.Min, b.Max);
  r.MoveHandle(11, {0, 0}, {1, 1}, false);
  EXPECT_TRUE(r.ScaleMarkedToFrame(layout, true));
  EXPECT_NEAR(Marked().Max.x - Marked().Min.x, 10.05, 1e-6);
}

}  // namespace
}  // namespace qm
