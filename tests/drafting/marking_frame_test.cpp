// The real marking frame driven by the mouse through the controller: grips
// scale and stretch the marked entities, every drop that changes something
// is one step, a drop on the spot none.
#include "drafting/marking_frame.h"

#include "drafting_fixture.h"

namespace qm::test {
namespace {

class MarkingFrameTest : public DraftingTest {
 protected:
  MarkingFrameTest() {
    controller.SetFrame(&real);
    // Drops take the free point under the mouse.
    toolBox.Click(TDraftButton::SBFree);
  }
  ~MarkingFrameTest() override { controller.SetFrame(nullptr); }
  TBox Marked() {
    TBox b;
    layout.RecalcExtentsWithText(true, b);
    return b;
  }
  TMarkingFrame real{layout, markGroup, view, window};
};

TEST_F(MarkingFrameTest, GripsScaleStretchAndMove) {
  PutLine(10, 10, 20, 15);
  Drag(5, 5, 25, 20);
  ASSERT_TRUE(real.Shown());
  EXPECT_EQ(real.Rect(), (TBox{{10, 10}, {20, 15}}));
  // The top-right corner dragged to x 30: twice the size from the bottom-left.
  Drag(20, 15, 30, 17);
  EXPECT_EQ(Marked(), (TBox{{10, 10}, {30, 20}}));
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Scale"}));
  // The right edge, middle half: a stretch in x only.
  Drag(30, 15, 40, 15);
  EXPECT_EQ(Marked(), (TBox{{10, 10}, {40, 20}}));
  EXPECT_EQ(window.steps.back(), "Stretch");
  // The move grip (on the left edge between corner and middle half).
  Drag(10, 18, 12, 21);
  EXPECT_EQ(Marked(), (TBox{{12, 13}, {42, 23}}));
  EXPECT_EQ(window.steps.back(), "Scale");
  EXPECT_EQ(window.steps.size(), 3u);
  // A corner dropped where it was: no step.
  Drag(42, 23, 42, 23);
  EXPECT_EQ(window.steps.size(), 3u);
  // The reference point is the anchor: the bottom-left corner.
  ASSERT_TRUE(real.ReferencePoint());
  EXPECT_TRUE(NearPoint(*real.ReferencePoint(), {12, 13}));
  // A frame that is not shown has no reference point.
  real.Hide();
  EXPECT_FALSE(real.ReferencePoint());
}

TEST_F(MarkingFrameTest, FeedbackFollowsTheDragWithoutRebuilding) {
  PutLine(10, 10, 20, 15);
  Drag(5, 5, 25, 20);
  controller.LeftPress(Px(20), Py(15));
  controller.MouseMove(Px(30), Py(17));
  ASSERT_TRUE(real.Dragging());
  // The feedback is where the drop puts the marked line: (10, 10)–(30, 20).
  EXPECT_DOUBLE_EQ(real.Feedback().right, Px(30));
  EXPECT_DOUBLE_EQ(real.Feedback().top, Py(20));
  EXPECT_EQ(Marked(), (TBox{{10, 10}, {20, 15}}));
  controller.LeftRelease(Px(30), Py(17));
  EXPECT_FALSE(real.Dragging());
}

}  // namespace
}  // namespace qm::test
