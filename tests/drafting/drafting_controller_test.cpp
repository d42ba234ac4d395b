// The mouse state machine driven headless: presses, moves and releases at
// exact pixels of a view where a pixel is 1/16 unit.
#include "drafting/drafting_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "drafting_fixture.h"

namespace qm::test {
namespace {

using B = TDraftButton;

// At(i) is used without a bounds check, so callers first assert how many fixed clicks there are.
TPointD FixedPoint(const TDraftingController& c, int i) { return c.Identifier().FixedClicks().At(i)->Point(); }

// ---------------------------------------------------------------------------
// Drawing with a tool, and the lazy undo step
// ---------------------------------------------------------------------------

TEST_F(DraftingTest, TwoClicksDrawALineAndTheToolsWorkIsOneStep) {
  // The line tool starts with free snap, its name in the status and the finger cursor.
  Tool(B::LineDiag);
  EXPECT_EQ(toolBox.ToolCode(), 101);
  EXPECT_EQ(toolBox.SnapMode(), snap::Free);
  EXPECT_EQ(toolBox.StatusName(), "Diagonal Straight Line");
  EXPECT_EQ(window.cursor, TCursor::Finger);

  // The first click only leaves a marker and the Finger2 cursor; the second draws a kind-0 line,
  // clears the markers, marks a change pending and restores the finger.
  Click(1, 1);
  EXPECT_EQ(window.cursor, TCursor::Finger2);
  EXPECT_EQ(controller.Markers().Count(), 1);
  EXPECT_TRUE(Members().empty());
  Click(5, 3);
  ASSERT_EQ(Members().size(), 1u);
  EXPECT_TRUE(NearPoint(Members()[0]->P1(), {1, 1}));
  EXPECT_TRUE(NearPoint(Members()[0]->P2(), {5, 3}));
  EXPECT_EQ(Members()[0]->Kind(), 0);
  EXPECT_TRUE(window.changePending);
  EXPECT_TRUE(controller.Markers().Empty());
  EXPECT_EQ(window.cursor, TCursor::Finger);

  // Two more lines are drawn without any step being recorded: the tool's work is recorded only
  // when the tool is left.
  Click(5, 3), Click(9, 9);
  Click(9, 9), Click(12, 4);
  EXPECT_EQ(Members().size(), 3u);
  EXPECT_TRUE(window.steps.empty());

  // Escape leaves the tool and records all three lines as one step named after the tool, then
  // returns to marking with the arrow cursor.
  controller.Escape();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Diagonal Straight Line"}));
  EXPECT_EQ(toolBox.ToolCode(), 0);
  EXPECT_TRUE(toolBox.IsDown(B::btnMark));
  EXPECT_EQ(window.cursor, TCursor::Arrow);
  // Nothing is left to record.
  controller.Escape();
  EXPECT_EQ(window.steps.size(), 1u);
}

TEST_F(DraftingTest, ChoosingAnotherToolRecordsTheFirstToolsWork) {
  Tool(B::LineDiag);
  Click(1, 1), Click(5, 3);
  // Leaving for the circle tool records the line's step; a circle from centre (20, 20) through
  // (23, 24) has radius 5 (a 3-4-5 triangle), kept in P2.x.
  Tool(B::CircCtrEdge);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Diagonal Straight Line"}));
  Click(20, 20), Click(23, 24);
  ASSERT_EQ(Members().size(), 2u);
  EXPECT_NEAR(Members()[1]->P2().x, 5, 1e-12);  // the radius
  controller.Escape();
  EXPECT_EQ(window.steps.back(), "Circle by Center and Point on Edge");
}

TEST_F(DraftingTest, EscapeStepsBackOneLevel) {
  // Two clicks of the three-point arc leave two markers and the Finger3 cursor.
  Tool(B::Arc3Pnts);
  Click(10, 10), Click(15, 15);
  EXPECT_EQ(window.cursor, TCursor::Finger3);
  EXPECT_EQ(controller.Markers().Count(), 2);
  // The first Escape drops only the collected points and keeps the arc tool (121); the second
  // leaves the tool, and since nothing was drawn no step is recorded.
  controller.Escape();
  EXPECT_TRUE(controller.Markers().Empty());
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  EXPECT_EQ(toolBox.ToolCode(), 121);
  EXPECT_EQ(window.cursor, TCursor::Finger);
  EXPECT_TRUE(window.steps.empty());
  controller.Escape();
  EXPECT_EQ(toolBox.ToolCode(), 0);
  EXPECT_EQ(window.cursor, TCursor::Arrow);
  EXPECT_TRUE(window.steps.empty());  // nothing was drawn
}

TEST_F(DraftingTest, ThreePointArcAndCircle) {
  Tool(B::Arc3Pnts);
  // (10, 20), (20, 30) and (30, 20) lie on the circle of centre (20, 20) and radius 10; the
  // negative radius marks the clockwise sense.
  Click(10, 20), Click(20, 30), Click(30, 20);
  ASSERT_EQ(Members().size(), 1u);
  const auto* arc = dynamic_cast<const TCadArc*>(Members()[0]);
  ASSERT_NE(arc, nullptr);
  TArcRec r;
  ASSERT_TRUE(arc->GetArcData(r));
  EXPECT_TRUE(NearPoint(r.Center, {20, 20}, 1e-9));
  EXPECT_NEAR(std::fabs(r.Radius), 10, 1e-9);
  EXPECT_LT(r.Radius, 0);  // clockwise through the top

  Tool(B::Circ3Pnts);
  // For the three-point circle, P1 holds the centre (50, 40) and P2.x the radius 10.
  Click(40, 40), Click(50, 50), Click(60, 40);
  ASSERT_EQ(Members().size(), 2u);
  EXPECT_TRUE(NearPoint(Members()[1]->P1(), {50, 40}, 1e-9));
  EXPECT_NEAR(Members()[1]->P2().x, 10, 1e-9);
}

TEST_F(DraftingTest, ARefusedConstructionShowsItsMessageAndKeepsTheTool) {
  Tool(B::Circ3Pnts);
  // Collinear points give no circle: one error message, the collected points and markers are
  // dropped, nothing is drawn, and the tool stays armed for the next three clicks.
  Click(10, 10), Click(20, 10), Click(30, 10);  // collinear
  EXPECT_EQ(window.errors, (std::vector<std::string>{"Problem in Object definition"}));
  EXPECT_EQ(toolBox.ToolCode(), 141);
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  EXPECT_TRUE(controller.Markers().Empty());
  EXPECT_TRUE(Members().empty());
  // The tool works again at once.
  Click(40, 40), Click(50, 50), Click(60, 40);
  EXPECT_EQ(Members().size(), 1u);
}

// ---------------------------------------------------------------------------
// Snapping
// ---------------------------------------------------------------------------

TEST_F(DraftingTest, SnapModesGiveTheirPoints) {
  // A grid of spacing 1 is set so that grid snap rounds (3.0625, 4.9375) to (3, 5); free snap
  // keeps the exact pixel position.
  PutLine(10, 10, 20, 10);
  PutCircle(40, 40, 5);
  FakeGrid grid(1);
  window.gridShown = true;
  controller.SetGrid(&grid);
  const struct {
    B snap;
    TPointD click, expected;
  } cases[] = {
      {B::SBFree, {3.0625, 4.9375}, {3.0625, 4.9375}},
      {B::SBEnd, {11, 10.25}, {10, 10}},
      {B::SBEnd, {19, 9.75}, {20, 10}},
      {B::SBMid, {12, 10}, {15, 10}},
      {B::SBCtr, {45, 40.125}, {40, 40}},
      {B::SBGrid, {3.0625, 4.9375}, {3, 5}},
  };
  Tool(B::LineDiag);
  // End snap takes the nearer end of the line, mid snap its midpoint (15, 10), and centre snap the
  // circle's centre from a click near its edge; Escape clears each click while the line tool stays
  // armed.
  for (const auto& c : cases) {
    SCOPED_TRACE(DraftButton(c.snap).name);
    Tool(c.snap);
    Click(c.click.x, c.click.y);
    ASSERT_EQ(controller.Identifier().FixedClicks().Count(), 1);
    EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), c.expected));
    controller.Escape();
  }
}

TEST_F(DraftingTest, AnEntitySnapThatFindsNothingTakesNoClick) {
  PutLine(10, 10, 20, 10);
  Tool(B::LineDiag);
  Tool(B::SBEnd);
  // End snap with no entity in reach shows NoEntry on the press and counts no click; the release
  // puts the finger back.
  controller.LeftPress(Px(40), Py(40));
  EXPECT_EQ(window.cursor, TCursor::NoEntry);
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  controller.LeftRelease(Px(40), Py(40));
  EXPECT_EQ(window.cursor, TCursor::Finger);  // the release restores it
}

TEST_F(DraftingTest, EntryBoxesAdjustTheSnappedPoint) {
  PutLine(10, 10, 20, 10);
  Tool(B::LineDiag);
  Tool(B::SBEnd);
  Tool(B::SBdeltaXY);
  ASSERT_TRUE(boxes.XYDeltaDlg.Visible());
  // A dx of 5 is added to the snapped end (10, 10), giving (15, 10).
  ASSERT_TRUE(boxes.XYDeltaDlg.Input("dx", "5").ok());
  Click(10.5, 10);
  EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), {15, 10}));
  controller.Escape();

  // The polar box replaces the delta box.
  Tool(B::SBpolar);
  EXPECT_FALSE(boxes.XYDeltaDlg.Visible());
  // A polar offset of r 2 at 90° from (10, 10) gives (10, 12).
  ASSERT_TRUE(boxes.RTDeltaDlg.Input("r", "2").ok());
  ASSERT_TRUE(boxes.RTDeltaDlg.Input("a", "90").ok());
  Click(10.5, 10);
  EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), {10, 12}, 1e-12));
  controller.Escape();

  // Typed coordinates replace the point before the offset is added.
  Tool(B::SBpolar);  // up again
  Tool(B::SBdeltaXY);
  Tool(B::SBXY);
  ASSERT_TRUE(boxes.XYAbsoluteDlg.Visible());
  ASSERT_TRUE(boxes.XYAbsoluteDlg.Input("x", "1").ok());
  ASSERT_TRUE(boxes.XYAbsoluteDlg.Input("y", "2").ok());
  Click(30, 30);
  EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), {6, 2}));
}

TEST_F(DraftingTest, TheApertureIsTenPixelsAndTiesGoToTheEarlierEntity) {
  // Two lines on different layers and two on the same layer lie exactly on top of each other, so
  // every lookup is a tie between equal distances.
  layout.AddLayer("", 2);
  TCadObj* first = PutLine(0, 10, 64, 10, 0);
  PutLine(0, 10, 64, 10, 1);  // the same line on a later layer
  TCadObj* sameLayer = PutLine(0, 20, 64, 20, 0);
  PutLine(0, 20, 64, 20, 0);
  TSnapper& s = controller.Snapper();
  // At 16 pixels a unit, 9.9 pixels off the line is found and exactly 10 pixels is not.
  EXPECT_EQ(s.FindNearest({30, 10 + 9.9 / 16}), first);
  EXPECT_EQ(s.FindNearest({30, 10 + 10.0 / 16}), nullptr);
  EXPECT_EQ(s.FindNearest({30, 10.01}), first);
  EXPECT_EQ(s.FindNearest({30, 20.01}), sameLayer);
  // A hidden layer is not searched.
  layout.LayerAt(0)->Hide();
  EXPECT_EQ(s.FindNearest({30, 10.01}), Members(1)[0]);
}

TEST_F(DraftingTest, IntersectionSnapOffersTheCrossingsForChoice) {
  PutLine(10, 20, 50, 20);
  PutCircle(30, 20, 5);
  Tool(B::LineDiag);
  Tool(B::SBInter);
  // With intersection snap, the first entity clicked only becomes the first of the pair; no point
  // is fixed yet.
  Click(40, 20);  // the line: first entity
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  // The circle about (30, 20) with radius 5 crosses the line at (25, 20) and (35, 20), offered as
  // two option markers.
  Click(30, 25);  // the circle: two crossings
  EXPECT_EQ(controller.OptionMarkers().Count(), 2);
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  // Hovering near a marker shows Approve, elsewhere Help; a click on no marker is ignored, and a
  // click near one fixes the exact crossing (35, 20).
  controller.MouseMove(Px(35.25), Py(20.25));
  EXPECT_EQ(window.cursor, TCursor::Approve);
  controller.MouseMove(Px(45), Py(45));
  EXPECT_EQ(window.cursor, TCursor::Help);
  Click(45, 45);  // on no marker: ignored
  EXPECT_EQ(controller.OptionMarkers().Count(), 2);
  Click(35.25, 20.25);
  EXPECT_TRUE(controller.OptionMarkers().Empty());
  ASSERT_EQ(controller.Identifier().FixedClicks().Count(), 1);
  EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), {35, 20}, 1e-12));
}

TEST_F(DraftingTest, IntersectionSnapUsesTheCarriersOfLinesThatDoNotMeet) {
  PutLine(10, 10, 20, 10);
  PutLine(30, 15, 30, 40);
  Tool(B::LineDiag);
  Tool(B::SBInter);
  // The lines do not meet, but their extensions cross at (30, 10), which is what is fixed.
  Click(15, 10), Click(30, 30);
  ASSERT_EQ(controller.Identifier().FixedClicks().Count(), 1);
  EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), {30, 10}, 1e-12));
}

TEST_F(DraftingTest, AChosenIntersectionFarFromTheOriginLiesOnBothEntities) {
  // The view starts at x 2990, so the pixel x is (x − 2990)·16 and the pixel y is 1024 − y·16,
  // 1024 being 64 units at 16 pixels each.
  view.SetWindow({2990, 0, 3054, 64});
  // Single precision near x = 3000 is off by up to 1.2e-4, beyond Tol4.
  TCadObj* line = PutLine(2995.1234567, 20.7654321, 3049.9876543, 31.3579246);
  TCadObj* circle = PutCircle(3021.7171717, 26.0606060, 9.8765432);
  Tool(B::LineDiag);
  Tool(B::SBInter);
  auto press = [&](TPointD p) {
    const int x = static_cast<int>(std::lround((p.x - 2990) * 16));
    const int y = static_cast<int>(std::lround(1024 - p.y * 16));
    controller.LeftPress(x, y), controller.LeftRelease(x, y);
  };
  press(line->P1());
  press({3021.7171717, 26.0606060 + 9.8765432});  // the top of the circle
  ASSERT_EQ(controller.OptionMarkers().Count(), 2);
  press(controller.OptionMarkers().At(0)->point);
  ASSERT_EQ(controller.Identifier().FixedClicks().Count(), 1);
  const TPointD p = FixedPoint(controller, 0);
  // Beyond lying within Tol4 of both entities, the point must lie within 1e-9 of the line, which
  // the single-precision error noted above would not allow.
  EXPECT_LE(line->DistanceTo(p), Tol4);
  EXPECT_LE(circle->DistanceTo(p), Tol4);
  EXPECT_LE(line->DistanceTo(p), 1e-9);
}

TEST_F(DraftingTest, MidDistanceModeTakesTheMidpointAndSwitchesItselfOff) {
  Tool(B::LineDiag);
  // Mid-distance mode disables tangent snap; the first click only leaves a marker, and the second
  // fixes the midpoint (15, 20) of (10, 10) and (20, 30).
  Tool(B::SBMidDist);
  EXPECT_TRUE(toolBox.MidDistMode());
  EXPECT_FALSE(toolBox.IsEnabled(B::SBTangent));
  Click(10, 10);
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  EXPECT_EQ(controller.Markers().Count(), 1);
  Click(20, 30);
  ASSERT_EQ(controller.Identifier().FixedClicks().Count(), 1);
  EXPECT_TRUE(NearPoint(FixedPoint(controller, 0), {15, 20}));
  // Taking that point switches the mode off and re-enables tangent and normal snap.
  EXPECT_FALSE(toolBox.MidDistMode());
  EXPECT_TRUE(toolBox.IsEnabled(B::SBTangent));
  EXPECT_TRUE(toolBox.IsEnabled(B::SBNormal));
}

TEST_F(DraftingTest, ALineToolCannotBeTangentToALine) {
  // Tangent snap on a line with the line tool shows an error, fixes no click and keeps the tool.
  PutLine(10, 10, 40, 10);
  Tool(B::LineDiag);
  Tool(B::SBTangent);
  Click(20, 10);
  EXPECT_EQ(window.errors, (std::vector<std::string>{"Cannot Tangent To This Entity"}));
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  EXPECT_EQ(toolBox.ToolCode(), 101);
}

// ---------------------------------------------------------------------------
// Alternatives
// ---------------------------------------------------------------------------

TEST_F(DraftingTest, TangentCirclesAreChosenByAClickNearOne) {
  // Two lines cross at (30, 20); tangent clicks on both give four candidate circles, shown but not
  // added to the drawing and not marking a change.
  PutLine(10, 20, 50, 20);
  PutLine(30, 0, 30, 40);
  Tool(B::Circ2PntR);
  ASSERT_TRUE(boxes.RadDlg.Visible());
  Tool(B::SBTangent);
  Click(40, 20), Click(30, 30);
  ASSERT_EQ(controller.Candidates().Count(), 4);
  EXPECT_EQ(Members().size(), 2u);
  EXPECT_FALSE(window.changePending);  // shown, not yet in the drawing

  // 5 pixels off the circle about (31, 21): nothing; hovering shows it.
  Click(32 + 5.0 / 16, 21);
  EXPECT_EQ(controller.Candidates().Count(), 4);
  controller.MouseMove(Px(32 + 3.0 / 16), Py(21));
  EXPECT_EQ(window.cursor, TCursor::Approve);
  const int hovered = controller.CandidateIndex();
  ASSERT_GE(hovered, 0);
  EXPECT_TRUE(NearPoint(controller.Candidates().Items.At(hovered)->P1(), {31, 21}, 1e-9));
  controller.MouseMove(Px(50), Py(50));
  EXPECT_EQ(window.cursor, TCursor::Help);
  EXPECT_EQ(controller.CandidateIndex(), -1);

  // Clicking 3 pixels off adds that circle without the preview flag, clears the candidates and
  // re-arms the tool (142); leaving it records one step.
  Click(32 + 3.0 / 16, 21);
  EXPECT_TRUE(controller.Candidates().Empty());
  ASSERT_EQ(Members().size(), 3u);
  EXPECT_TRUE(NearPoint(Members()[2]->P1(), {31, 21}, 1e-9));
  EXPECT_FALSE(Members()[2]->HasFlag(ofPreview));
  EXPECT_EQ(toolBox.ToolCode(), 142);  // re-armed
  controller.Escape();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Circle by 2 Points and Radius"}));
}

TEST_F(DraftingTest, EscapeDropsPendingCandidatesAndKeepsTheTool) {
  PutLine(10, 20, 50, 20);
  PutLine(30, 0, 30, 40);
  Tool(B::Circ2PntR);
  Tool(B::SBTangent);
  Click(40, 20), Click(30, 30);
  ASSERT_EQ(controller.Candidates().Count(), 4);
  // Escape drops the four candidates but keeps the tool; with nothing added, the second Escape
  // records no step.
  controller.Escape();
  EXPECT_TRUE(controller.Candidates().Empty());
  EXPECT_EQ(toolBox.ToolCode(), 142);
  EXPECT_EQ(Members().size(), 2u);
  // Nothing changed: leaving the tool records no step.
  controller.Escape();
  EXPECT_TRUE(window.steps.empty());
}

TEST_F(DraftingTest, ALayerChangeDropsWhatWasCollectedForTheOldLayer) {
  // Changing the active layer drops the collected marker and click count but keeps the line tool.
  layout.AddLayer("", 2);
  layout.SetActiveLayer(0);
  Tool(B::LineDiag);
  Click(2, 2);
  ASSERT_EQ(controller.Markers().Count(), 1);
  layout.SetActiveLayer(1);
  controller.ActiveLayerChanged();
  EXPECT_TRUE(controller.Markers().Empty());
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  EXPECT_EQ(toolBox.ToolCode(), 101);
  // The opposite-corners modifier now pairs only the new points.
  Tool(B::SBMidDist);
  Click(10, 10), Click(20, 20), Click(40, 15);
  ASSERT_EQ(Members(1).size(), 1u);
  EXPECT_TRUE(NearPoint(Members(1)[0]->P1(), {15, 15}));
  EXPECT_TRUE(NearPoint(Members(1)[0]->P2(), {40, 15}));
}

// ---------------------------------------------------------------------------
// Marking and deleting
// ---------------------------------------------------------------------------

TEST_F(DraftingTest, MarkingByClickAndBand) {
  TCadObj* a = PutLine(10, 10, 20, 10);
  TCadObj* b = PutLine(30, 30, 40, 40);
  ASSERT_TRUE(toolBox.IsDown(B::btnMark));
  // Part-in marking: the band's own rules (the chained marking is tested
  // with the chains).
  toolBox.ChooseMarkItem(TMarkMenuItem::MarkPartIn);
  Click(15, 10);  // a click is the 7 × 7 square around it
  EXPECT_TRUE(a->IsMarked());
  EXPECT_FALSE(b->IsMarked());
  EXPECT_TRUE(frame.shown);
  EXPECT_TRUE(toolBox.IsEnabled(B::btnAnchor));
  EXPECT_EQ(markGroup.MemberList(), (std::vector<TCadObj*>{a}));

  // Without Ctrl a band replaces the marking; with Ctrl it toggles each entity it takes, so a
  // second identical band unmarks a again.
  Drag(25, 25, 45, 45);  // without Ctrl the band replaces the marking
  EXPECT_FALSE(a->IsMarked());
  EXPECT_TRUE(b->IsMarked());
  Drag(5, 5, 25, 15, {.ctrl = true});  // with Ctrl it adds
  EXPECT_TRUE(a->IsMarked());
  EXPECT_TRUE(b->IsMarked());
  EXPECT_EQ(markGroup.MemberList(), (std::vector<TCadObj*>{a, b}));
  Drag(5, 5, 25, 15, {.ctrl = true});  // and toggles
  EXPECT_FALSE(a->IsMarked());
  EXPECT_TRUE(b->IsMarked());

  // A band over nothing unmarks everything, hides the frame, disables the anchor, and marking
  // records no step at all.
  Drag(50, 50, 60, 60);  // a band over nothing unmarks all
  EXPECT_FALSE(b->IsMarked());
  EXPECT_FALSE(frame.shown);
  EXPECT_FALSE(toolBox.IsEnabled(B::btnAnchor));
  EXPECT_TRUE(window.steps.empty());
}

TEST_F(DraftingTest, AllInMarkingTakesOnlyWhatTheBandHoldsEntirely) {
  TCadObj* a = PutLine(10, 10, 20, 10);
  toolBox.ChooseMarkItem(TMarkMenuItem::MarkAllIn);
  // In all-in marking, a band from (5, 5) to (15, 15) holds only part of the line from x 10 to 20
  // and leaves it unmarked; reaching x 25 takes it.
  Drag(5, 5, 15, 15);
  EXPECT_FALSE(a->IsMarked());
  Drag(5, 5, 25, 15);
  EXPECT_TRUE(a->IsMarked());
}

TEST_F(DraftingTest, TheDeleteToolDeletesOnePressOrABandAsOneStepEach) {
  PutLine(10, 10, 20, 10);
  TCadObj* b = PutLine(30, 30, 40, 40);
  PutLine(50, 50, 60, 50);
  // With nothing marked, the trash button arms the delete tool (161) with the Delete cursor and
  // records nothing.
  Tool(B::btnTrash);
  const std::string name = "Delete Entities. Use Right Mouse to Set.";
  EXPECT_EQ(toolBox.ToolCode(), 161);
  EXPECT_EQ(window.cursor, TCursor::Delete);
  EXPECT_TRUE(window.steps.empty());  // nothing was marked

  // Each press deletes one entity as its own step, and a band from empty space deletes what it
  // takes as one more step.
  Click(15, 10);
  EXPECT_EQ(Members().size(), 2u);
  EXPECT_EQ(window.steps, (std::vector<std::string>{name}));

  Drag(25, 25, 45, 45);  // starts on empty space: the band deletes
  EXPECT_EQ(Members().size(), 1u);
  const std::vector<TCadObj*> left = Members();
  EXPECT_EQ(std::count(left.begin(), left.end(), b), 0);
  EXPECT_EQ(window.steps.size(), 2u);
  EXPECT_FALSE(frame.shown);

  // A band that takes nothing records nothing and keeps the delete tool armed.
  Drag(1, 40, 5, 45);  // a band that takes nothing records nothing
  EXPECT_EQ(Members().size(), 1u);
  EXPECT_EQ(window.steps.size(), 2u);
  EXPECT_EQ(toolBox.ToolCode(), 161);
}

TEST_F(DraftingTest, TheDeleteButtonDeletesWhatIsMarkedAndEndsAtOnce) {
  PutLine(10, 10, 20, 10);
  PutLine(30, 30, 40, 40);
  // With one entity marked, the trash button deletes it at once as one step and goes back to
  // marking with an empty mark group.
  Click(15, 10);
  ASSERT_EQ(markGroup.MemberCount(), 1);
  Tool(B::btnTrash);
  EXPECT_EQ(Members().size(), 1u);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Delete Entities. Use Right Mouse to Set."}));
  EXPECT_EQ(toolBox.ToolCode(), 0);
  EXPECT_TRUE(toolBox.IsDown(B::btnMark));
  EXPECT_FALSE(toolBox.IsDown(B::btnTrash));
  EXPECT_TRUE(markGroup.MemberList().empty());
}

TEST_F(DraftingTest, DeletingMarkedAndEditedEntitiesLeavesNothingDangling) {
  TCadObj* a = PutLine(10, 10, 20, 10);
  PutLine(30, 30, 40, 40);
  Tool(B::LineDiag);
  Tool(B::SBEnd);
  // Entity a is held by a fixed click, the edit group, the intersection snap's first entity and
  // the mark group before it is deleted.
  Click(10.5, 10);  // the click refers to a
  ASSERT_EQ(controller.Identifier().FixedClicks().At(0)->Entity(), a);
  editGroup.AddEdited(a);
  Tool(B::SBInter);
  Click(15, 10);  // a is the intersection snap's first entity
  ASSERT_EQ(controller.Snapper().FirstIntersectionEntity(), a);
  a->Mark();
  markGroup.AddMarked(a);
  // Deleting a nulls the click's entity and the snapper's reference and leaves no null in the edit
  // group.
  layout.DeleteMarked(markGroup);
  EXPECT_EQ(controller.Identifier().FixedClicks().At(0)->Entity(), nullptr);
  EXPECT_EQ(controller.Snapper().FirstIntersectionEntity(), nullptr);
  EXPECT_FALSE(editGroup.Contains(nullptr));
  // EndDrafting resets the click count; after the layout is cleared, DrawingReplaced keeps the
  // line tool (101).
  controller.EndDrafting();
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  layout.Clear();  // as Open does
  controller.DrawingReplaced();
  EXPECT_EQ(toolBox.ToolCode(), 101);
}

// ---------------------------------------------------------------------------
// Press routing
// ---------------------------------------------------------------------------

TEST_F(DraftingTest, APressInAPickingStateOnlyFeedsTheDialog) {
  // In a picking state the click goes only to the window with the state and point, the state
  // returns to Normal, and the tool gets no click and draws nothing.
  Tool(B::LineDiag);
  controller.SetToolState(TToolState::PickTranslate);
  Click(12, 7);
  ASSERT_EQ(window.picked.size(), 1u);
  EXPECT_EQ(window.picked[0].first, TToolState::PickTranslate);
  EXPECT_TRUE(NearPoint(window.picked[0].second, {12, 7}));
  EXPECT_EQ(controller.ToolState(), TToolState::Normal);
  EXPECT_EQ(controller.Identifier().Counter(), 0);
  EXPECT_TRUE(Members().empty());
}

TEST_F(DraftingTest, PickingStatesStepAndEscapeEndsThem) {
  // The first mirror point moves to the second with the Finger2 cursor; Escape returns to Normal
  // with the arrow.
  controller.SetToolState(TToolState::PickMirror1);
  toolBox.Click(B::SBFree);
  Click(1, 2);
  EXPECT_EQ(controller.ToolState(), TToolState::PickMirror2);
  EXPECT_EQ(window.cursor, TCursor::Finger2);
  controller.Escape();
  EXPECT_EQ(controller.ToolState(), TToolState::Normal);
  EXPECT_EQ(window.cursor, TCursor::Arrow);

  // The text frame waits until the corners differ in y and in x.
  controller.SetToolState(TToolState::PickFrameCorner1);
  // (5, 2) shares y with the first corner (1, 2) and (1, 6) shares x, so both are not taken,
  // though FrameCorner2 follows the latest click; (5, 6) differs in both and ends the state.
  Click(1, 2), Click(5, 2);
  EXPECT_EQ(controller.ToolState(), TToolState::PickFrameCorner2);
  Click(1, 6);
  EXPECT_EQ(controller.ToolState(), TToolState::PickFrameCorner2);
  EXPECT_TRUE(NearPoint(controller.FrameCorner2(), {1, 6}));
  Click(5, 6);
  EXPECT_EQ(controller.ToolState(), TToolState::Normal);
  EXPECT_TRUE(NearPoint(controller.FrameCorner2(), {5, 6}));
}

// A first point no dialog takes (none waits any more) asks for no second.
TEST_F(DraftingTest, APickingStateEndsWhenNoDialogTakesThePoint) {
  // With no dialog taking points, each first point is still passed to the window (two in all) and
  // the state ends at once with the arrow cursor.
  window.takesPicks = false;
  toolBox.Click(B::SBFree);
  for (TToolState first : {TToolState::PickMirror1, TToolState::PickPolygonCorner1}) {
    controller.SetToolState(first);
    Click(1, 2);
    EXPECT_EQ(controller.ToolState(), TToolState::Normal) << static_cast<int>(first);
    EXPECT_EQ(window.cursor, TCursor::Arrow);
  }
  EXPECT_EQ(window.picked.size(), 2u);
}

// Corners that give no figure are not taken: the state stays, the click's
// marker goes, and the next click completes the figure.
TEST_F(DraftingTest, ASecondCornerNotTakenKeepsWaiting) {
  // The marker count is taken before the refused click so it can be checked that the click's
  // marker was removed.
  toolBox.Click(B::SBFree);
  controller.SetToolState(TToolState::PickPolygonCorner2);
  const int markers = controller.Markers().Count();
  window.takesPicks = false;
  Click(1, 2);
  EXPECT_EQ(controller.ToolState(), TToolState::PickPolygonCorner2);
  EXPECT_EQ(controller.Markers().Count(), markers);
  window.takesPicks = true;
  Click(4, 6);
  EXPECT_EQ(controller.ToolState(), TToolState::Normal);
  EXPECT_EQ(window.picked.size(), 2u);
}

// The frame reports handle 1 at the press, yet with the line tool the click is taken as the line's
// first point and no handle code is set.
TEST_F(DraftingTest, TheFrameHandlesAnswerOnlyToTheMarkTool) {
  PutLine(10, 10, 20, 15);
  Click(15, 12.5);
  ASSERT_TRUE(frame.shown);
  frame.handleAtPress = 1;
  Tool(B::LineDiag);
  frame.shown = true;
  Click(30, 30);
  EXPECT_EQ(controller.HandleCode(), 0);
  EXPECT_EQ(controller.Identifier().Counter(), 1);
}

TEST_F(DraftingTest, TypingAFrameDimensionScalesOrStretches) {
  PutLine(10, 10, 20, 15);
  Click(15, 12.5);
  ASSERT_TRUE(frame.shown);
  frame.rect = {{10, 10}, {20, 15}};
  // Handle 9 is the width label; typing 20 for the 10-wide frame scales both sides with Shift (Max
  // (30, 20)) and stretches only the width without it (Max (30, 15)).
  frame.handleAtPress = 9;  // the width label
  window.frameBoxValue = 20;
  controller.LeftPress(0, 0, {.shift = true});
  controller.LeftRelease(0, 0, {.shift = true});
  EXPECT_TRUE(NearPoint(frame.rect.Max, {30, 20}));
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Scale"}));
  EXPECT_EQ(frame.calls.back(), "Scale");

  frame.rect = {{10, 10}, {20, 15}};
  controller.LeftPress(0, 0), controller.LeftRelease(0, 0);
  EXPECT_TRUE(NearPoint(frame.rect.Max, {30, 15}));
  EXPECT_EQ(window.steps.back(), "Stretch");

  // Zero or less would collapse or mirror: as Cancel.
  for (double v : {0.0, -5.0}) {
    frame.calls.clear();
    window.frameBoxValue = v;
    controller.LeftPress(0, 0), controller.LeftRelease(0, 0);
    EXPECT_TRUE(frame.calls.empty());
  }
  EXPECT_EQ(window.steps.size(), 2u);
}

// With snap mode 0, setting the anchor by hand takes the release point as is, then goes back to
// tool code 0 with snap mode still 0.
TEST_F(DraftingTest, SetManuallyWithoutASnapModeTakesTheReleasePoint) {
  PutLine(10, 10, 20, 15);
  Tool(B::btnMark);
  Click(15, 12.5);
  ASSERT_EQ(toolBox.SnapMode(), 0);
  toolBox.ChooseAnchorItem(TAnchorItem::SetManuallyItem);
  EXPECT_EQ(toolBox.ToolCode(), 162);
  Click(12.5, 7.25);
  EXPECT_TRUE(NearPoint(frame.anchor, {12.5, 7.25}));
  EXPECT_EQ(toolBox.ToolCode(), 0);
  EXPECT_EQ(toolBox.SnapMode(), 0);
  EXPECT_TRUE(toolBox.IsDown(B::SBFree) || toolBox.LastSnapButton() == B::SBFree);
}

// A double click while marking with no snap starts text at the raw point (11.5, 10.25), not at the
// nearby line; the press that follows belongs to the double click and is ignored.
TEST_F(DraftingTest, ADoubleClickWithoutSnapStartsTextAtTheUnsnappedPoint) {
  PutLine(10, 10, 20, 10);
  Tool(B::btnMark);
  ASSERT_EQ(toolBox.SnapMode(), 0);
  controller.LeftPress(Px(11.5), Py(10.25));
  controller.LeftRelease(Px(11.5), Py(10.25));
  controller.DoubleClick(Px(11.5), Py(10.25));
  controller.LeftPress(Px(11.5), Py(10.25));  // ignored: it belongs to the double click
  controller.LeftRelease(Px(11.5), Py(10.25));
  EXPECT_TRUE(window.textToolBoxShown);
  ASSERT_EQ(window.textLines.size(), 1u);
  EXPECT_TRUE(NearPoint(window.textLines[0], {11.5, 10.25}));
  EXPECT_FALSE(controller.DoubleClicked());
}

}  // namespace
}  // namespace qm::test
