// The trim, trim-two, blend and chamfer prototypes as functions of their
// two picks, the controller applying what they answer, and trim between.
#include "drafting/editing_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "drafting/trim_break.h"
#include "drafting_fixture.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"

namespace qm::test {
namespace {

using B = TDraftButton;

// Hands back an owning pointer, so the entities built below stay alive while the tables hold plain
// pointers to them.
std::unique_ptr<TCadObj> Line(double x1, double y1, double x2, double y2) {
  return std::make_unique<TCadLine>(TPointD{x1, y1}, TPointD{x2, y2});
}

// The tool's answer paired with the list that Construct fills with the pieces or arcs to choose
// from.
struct Built {
  TConstructResult r;
  TExList<TCadObj> candidates;
};

// Feeds the tool a complete pair of picks: each click sits on its entity's first end point and
// carries its order, 1 then 2, and the second pick's point is also passed as the current point.
// The tool's Outcome afterwards describes what the pair did.
Built Pick(TCadEditingTool& tool, const TCadObj& a, const TCadObj& b) {
  Built out;
  const TClick clicks[2] = {{a.P1(), &a, 1}, {b.P1(), &b, 2}};
  out.r = tool.Construct(clicks, {}, out.candidates, b.P1(), {}, TConstructInput{});
  return out;
}

// Trimmed pieces can come back with their ends swapped, as the pieces (5, 0)–(10, 0) and (5,
// 0)–(0, 0) checked below show, so the comparison accepts either direction.
bool SameSegment(const TCadObj& e, TPointD p, TPointD q, double tol = 1e-9) {
  return (NearPoint(e.P1(), p, tol) && NearPoint(e.P2(), q, tol)) ||
         (NearPoint(e.P1(), q, tol) && NearPoint(e.P2(), p, tol));
}

// ---------------------------------------------------------------------------
// The prototypes, by table
// ---------------------------------------------------------------------------

TEST(EditingTools, TrimAndTrimTwoAnswerPiecesOrRefuse) {
  auto xa = Line(0, 5, 10, 5), xb = Line(5, 0, 5, 10);      // crossing at (5, 5)
  auto sa = Line(0, 0, 4, 0), sb = Line(6, -3, 6, 3);       // a stops short of b
  auto pa = Line(0, 0, 10, 0), pb = Line(0, 2, 10, 2);      // parallel
  auto la = Line(0, 0, 4, 0), lb = Line(6, 1, 6, 8);        // an L-corner beyond both ends
  auto ta = Line(0, 0, 10, 0), tb = Line(5, 1, 5, 6);       // b's foot on a
  auto ea = Line(0, 0, 10, 0), eb = Line(0, 0, 0, 6);       // a corner already: no empty pieces
  // Code 151 is trim and 152 is trim-two. A positive answer is the number of candidates offered.
  // The three flags and firstCount are read from the tool's Outcome after the pick.
  struct Case {
    const char* name;
    int code;  // 151 or 152
    const TCadObj* a;
    const TCadObj* b;
    int answer;  // candidates, or a refusal code
    bool done, firstInPlace, secondInPlace;
    int firstCount;
  };
  // Worked cases: trim of the crossing splits xa at (5, 5) into two pieces. Trim-two of the same
  // crossing answers 4, and firstCount 2 says the first two belong to xa. The L-corner answers 0
  // because both lines are simply lengthened to meet at (6, 0). Trim of the closed corner answers
  // 1: ea meets eb at its own end (0, 0), so the only non-empty piece is the whole of ea.
  const Case cases[] = {
      {"trim crossing", 151, xa.get(), xb.get(), 2, false, false, false, 0},
      {"trim short", 151, sa.get(), sb.get(), 1, false, false, false, 0},
      {"trim same", 151, xa.get(), xa.get(), construct::CannotTrim, false, false, false, 0},
      {"trim parallel", 151, pa.get(), pb.get(), construct::CannotTrim, false, false, false, 0},
      {"trim2 crossing", 152, xa.get(), xb.get(), 4, false, false, false, 2},
      {"trim2 corner", 152, la.get(), lb.get(), 0, true, true, true, 0},
      {"trim2 one in place", 152, ta.get(), tb.get(), 2, false, false, true, 2},
      {"trim2 closed corner", 152, ea.get(), eb.get(), 0, true, true, true, 0},
      {"trim closed corner", 151, ea.get(), eb.get(), 1, false, false, false, 0},
      {"trim2 parallel", 152, pa.get(), pb.get(), construct::CannotTrim, false, false, false, 0},
  };
  // Each case gets a fresh tool, because Outcome describes the tool's most recent pick.
  // SCOPED_TRACE labels any failure with the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The factory returns a plain TCadObj, and TagCast narrows it to the editing tool; a null
    // result would fail the assert rather than crash.
    std::unique_ptr<TCadObj> tool = MakeEditingTool(c.code, 0, nullptr);
    auto* t = TagCast<TCadEditingTool>(tool.get());
    ASSERT_NE(t, nullptr);
    const Built b = Pick(*t, *c.a, *c.b);
    EXPECT_EQ(b.r.code, c.answer);
    EXPECT_EQ(t->Outcome().done, c.done);
    EXPECT_EQ(t->Outcome().firstInPlace != nullptr, c.firstInPlace);
    EXPECT_EQ(t->Outcome().secondInPlace != nullptr, c.secondInPlace);
    EXPECT_EQ(t->Outcome().firstCount, c.firstCount);
  }
  // b's foot lies on a: b alone changes in place, a still offers two pieces.
  auto t2 = MakeEditingTool(152, 0, nullptr);
  // Run again to inspect the geometry: tb is lengthened down to its foot at (5, 0), while ta is
  // split there into the piece toward (10, 0) first and then the piece toward (0, 0).
  const Built b = Pick(*TagCast<TCadEditingTool>(t2.get()), *ta, *tb);
  const TCadObj* moved = TagCast<TCadEditingTool>(t2.get())->Outcome().secondInPlace.get();
  EXPECT_TRUE(SameSegment(*moved, {5, 0}, {5, 6}));
  EXPECT_TRUE(SameSegment(*b.candidates.At(0), {5, 0}, {10, 0}));
  EXPECT_TRUE(SameSegment(*b.candidates.At(1), {5, 0}, {0, 0}));
}

// Worked geometry: for a 60° corner and radius 2, the centre lies on the 30° bisector at 2 / sin
// 30° = 4 from the vertex, which is (2√3, 2). The arc sweeps 180° − 60° = 120°, so its bulge is
// tan(120°/4) = tan(π/6).
TEST(EditingTools, ASixtyDegreeCornerBlendsIntoTheArcCentredOnItsBisector) {
  auto a = Line(0, 0, 10, 0);
  auto b = Line(0, 0, 10 * std::cos(Pi / 3), 10 * std::sin(Pi / 3));
  TCadBlend blend(0, ofVisible, 2);
  const Built r = Pick(blend, *a, *b);
  ASSERT_GT(r.r.code, 0);
  bool found = false;
  // The blend may offer arcs in other angles between the carriers. Only the arc centred inside the
  // corner gets its bulge and end points checked, and finding it is required.
  for (const TCadObj* c : r.candidates) {
    TArcRec rec;
    ASSERT_TRUE(c->GetArcData(rec));
    EXPECT_NEAR(std::fabs(rec.Radius), 2, 1e-9);
    // Each candidate touches both carriers.
    if (NearPoint(rec.Center, {2 * std::sqrt(3.0), 2}, 1e-9)) {
      found = true;
      EXPECT_NEAR(std::fabs(static_cast<const TCadArc*>(c)->Bulge()), std::tan(Pi / 6), 1e-12);
      EXPECT_TRUE(a->IsOn(c->P1(), 1e-9) || a->IsOn(c->P2(), 1e-9));
      EXPECT_TRUE(b->IsOn(c->P1(), 1e-9) || b->IsOn(c->P2(), 1e-9));
    }
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(blend.Outcome().rememberPair);
}

TEST(EditingTools, RefusalsOfBlendAndChamfer) {
  auto a = Line(0, 0, 10, 0), par = Line(0, 4, 10, 4), perp = Line(5, -5, 5, 5);
  auto circle = std::make_unique<TCadCirc>(TPointD{0, 0}, 3.0);
  TCadBlend blend(0, ofVisible, 2);
  // Lines that are exactly one diameter apart give no room for an arc that touches both, so the
  // blend is refused.
  EXPECT_EQ(Pick(blend, *a, *par).r.code, construct::CannotBlend);  // distance exactly twice the radius
  EXPECT_EQ(Pick(blend, *a, *a).r.code, construct::CannotBlend);
  TCadChamfer chamfer(0, ofVisible, 1);
  EXPECT_EQ(Pick(chamfer, *a, *par).r.code, construct::CannotChamfer);  // never 0: no third click awaited
  EXPECT_EQ(Pick(chamfer, *circle, *a).r.code, construct::CannotChamfer);
  EXPECT_EQ(Pick(chamfer, *a, *a).r.code, construct::CannotChamfer);
  // Two lines crossing at (5, 0) leave four angles that could each be chamfered, hence four
  // candidates.
  const Built diamond = Pick(chamfer, *a, *perp);
  EXPECT_EQ(diamond.r.code, 4);
}

// Degenerate pairs through every prototype: a finite answer, finite pieces.
TEST(EditingTools, DegeneratePairsGiveFiniteAnswers) {
  std::vector<std::unique_ptr<TCadObj>> e;
  e.push_back(Line(1, 1, 1, 1));                                            // zero length
  e.push_back(std::make_unique<TCadArc>(TPointD{2, 2}, TPointD{2, 2}, 1.0));  // no arc record
  e.push_back(std::make_unique<TCadCirc>(TPointD{0, 0}, 5.0));
  e.push_back(std::make_unique<TCadCirc>(TPointD{0, 0}, 2.0));  // concentric
  e.push_back(Line(-99999, -99999, 99999, 99999));
  e.push_back(Line(-99999, -99998, 99999, 99999.5));
  e.push_back(Line(0, 0, 10, 0));
  e.push_back(Line(0, 0, 10, 0));  // coincident
  // There are 4 codes × 8 × 8 pairs, and every entity is paired with itself as well. CannotChamfer
  // serves as the lowest answer allowed, and every candidate must keep finite end points.
  for (int code = 151; code <= 154; ++code)
    for (const auto& a : e)
      for (const auto& b : e) {
        // A fresh tool for each pair, so no pair sees the Outcome of the one before.
        auto tool = MakeEditingTool(code, 0, nullptr);
        const Built r = Pick(*TagCast<TCadEditingTool>(tool.get()), *a, *b);
        EXPECT_GE(r.r.code, construct::CannotChamfer);
        for (const TCadObj* c : r.candidates)
          EXPECT_TRUE(std::isfinite(c->P1().x) && std::isfinite(c->P1().y) && std::isfinite(c->P2().x) &&
                      std::isfinite(c->P2().y));
      }
}

// ---------------------------------------------------------------------------
// The tools in the controller
// ---------------------------------------------------------------------------

using EditingToolTest = DraftingTest;

// Selecting the tool also sets end snapping. The first click picks the line to trim and the second
// picks the line that cuts it. While the choice is open the picked line is out of its layer.
// Escape puts it back at the end of the member list with its id unchanged and records no step.
TEST_F(EditingToolTest, TrimOneOffersThePiecesAndEscapePutsTheLineBack) {
  TCadObj* a = PutLine(2, 10, 20, 10);
  PutLine(10, 2, 10, 20);
  const int id = a->Id();
  Tool(B::Trim1);
  EXPECT_EQ(toolBox.SnapMode(), snap::End);
  Click(4, 10), Click(10, 4);
  ASSERT_EQ(controller.Candidates().Count(), 2);
  EXPECT_EQ(Members().size(), 1u);  // the first line left its layer while the choice is open
  controller.Escape();
  ASSERT_EQ(Members().size(), 2u);
  const TCadObj* back = Members()[1];
  EXPECT_EQ(back->Id(), id);
  EXPECT_TRUE(SameSegment(*back, {2, 10}, {20, 10}));
  EXPECT_TRUE(window.steps.empty());

  // Again, choosing the right-hand piece: it replaces the line in its layer.
  Click(4, 10), Click(10, 4);
  // Candidate 0 is the piece right of the crossing. By the time Escape leaves the tool, the trim
  // has been recorded as one step.
  ASSERT_TRUE(controller.ChooseCandidateAt(0));
  ASSERT_EQ(Members().size(), 2u);
  EXPECT_TRUE(SameSegment(*Members()[1], {10, 10}, {20, 10}));
  EXPECT_EQ(Members()[1]->Layer(), 0);
  controller.Escape();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Trim first entity with second entity"}));
}

// The lines miss each other. Trim-two lengthens both to meet at (12, 2), so nothing is left to
// choose. changePending is still true because recording a step clears it, so the step is recorded
// only on Escape. The cleared clicks, the Finger cursor and the kept prototype leave the tool
// ready for another pair.
TEST_F(EditingToolTest, TrimTwoOfAnLCornerChangesBothInPlaceAsOneStep) {
  TCadObj* a = PutLine(2, 2, 8, 2);
  TCadObj* b = PutLine(12, 4, 12, 20);
  Tool(B::Trim2);
  Click(2, 2), Click(12, 20);
  EXPECT_TRUE(controller.Candidates().Empty());
  EXPECT_TRUE(SameSegment(*a, {2, 2}, {12, 2}));
  EXPECT_TRUE(SameSegment(*b, {12, 2}, {12, 20}));
  EXPECT_TRUE(window.changePending);
  EXPECT_EQ(window.cursor, TCursor::Finger);
  EXPECT_TRUE(controller.Identifier().FixedClicks().Empty());
  EXPECT_TRUE(controller.Identifier().HasPrototype());
  controller.Escape();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Trim two entities"}));
  EXPECT_EQ(Members().size(), 2u);
}

// b's foot (10, 10) lies on a, so b is lengthened in place at once while a's two pieces wait for a
// choice. The first Escape restores a only. The second Escape leaves the tool and records b's
// change as the tool's single step.
TEST_F(EditingToolTest, TrimTwoKeepsTheFirstsPiecesWhenTheSecondChangesInPlace) {
  TCadObj* a = PutLine(0, 10, 20, 10);
  TCadObj* b = PutLine(10, 12, 10, 30);
  Tool(B::Trim2);
  Click(0, 10), Click(10, 30);
  EXPECT_TRUE(SameSegment(*b, {10, 10}, {10, 30}));
  ASSERT_EQ(controller.Candidates().Count(), 2);
  EXPECT_EQ(controller.Candidates().FirstCount, 2);
  // Escape puts a back; b stays changed and is the tool's step.
  controller.Escape();
  ASSERT_EQ(Members().size(), 2u);
  EXPECT_TRUE(SameSegment(*Members()[1], {0, 10}, {20, 10}));
  EXPECT_NE(a, nullptr);
  controller.Escape();
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Trim two entities"}));
}

// A crossing takes both lines out of the layer and offers four pieces. Choosing one of the first
// line's pieces leaves the second line's two pieces, and the layer refills in the order the
// choices were made.
TEST_F(EditingToolTest, TrimTwoOfACrossingIsChosenTwice) {
  PutLine(2, 10, 20, 10);
  PutLine(10, 2, 10, 20);
  Tool(B::Trim2);
  Click(2, 10), Click(10, 2);
  ASSERT_EQ(controller.Candidates().Count(), 4);
  EXPECT_TRUE(Members().empty());
  ASSERT_TRUE(controller.ChooseCandidateAt(1));  // first's piece toward (2, 10)
  ASSERT_EQ(controller.Candidates().Count(), 2);
  ASSERT_TRUE(controller.ChooseCandidateAt(0));
  ASSERT_EQ(Members().size(), 2u);
  EXPECT_TRUE(SameSegment(*Members()[0], {10, 10}, {2, 10}));
  EXPECT_TRUE(SameSegment(*Members()[1], {10, 10}, {10, 20}));
}

// A refused pair shows the error and clears the fixed clicks, so the next two clicks start a new
// pair instead of completing the refused one.
TEST_F(EditingToolTest, AChamferRefusedForParallelLinesLeavesTheToolReady) {
  TCadObj* a = PutLine(2, 2, 20, 2);
  PutLine(2, 6, 20, 6);
  TCadObj* c = PutLine(2, 2, 2, 20);
  Tool(B::Chamfer);
  Click(20, 2), Click(20, 6);
  EXPECT_EQ(window.errors, (std::vector<std::string>{"Cannot Chamfer This Way"}));
  EXPECT_TRUE(controller.Identifier().FixedClicks().Empty());
  Click(20, 2), Click(2, 20);
  ASSERT_EQ(controller.Candidates().Count(), 4);
  // The chamfer inside the corner: the lines are cut back to it.
  int inside = -1;
  // The inside candidate runs from (3, 2) to (2, 3), cutting 1 unit along each line from the
  // corner at (2, 2). Choosing it cuts a and c back to its ends and adds it to the layer as a
  // fourth member.
  for (int i = 0; i < 4; ++i) {
    const TCadObj* k = controller.Candidates().Items.At(i);
    if (SameSegment(*k, {3, 2}, {2, 3})) inside = i;
  }
  ASSERT_GE(inside, 0);
  ASSERT_TRUE(controller.ChooseCandidateAt(inside));
  EXPECT_TRUE(SameSegment(*a, {3, 2}, {20, 2}, 1e-9));
  EXPECT_TRUE(SameSegment(*c, {2, 3}, {2, 20}, 1e-9));
  EXPECT_EQ(Members().size(), 4u);
}

// The radius is set through the blend dialog's box before the tool is chosen. The wanted centre is
// the earlier (2√3, 2) shifted by the corner at (2, 2).
TEST_F(EditingToolTest, ABlendWithAutomaticTrimmingJoinsBothLinesToTheArc) {
  TCadObj* a = PutLine(2, 2, 30, 2);
  TCadObj* b = PutLine(2, 2, 2 + 20 * std::cos(Pi / 3), 2 + 20 * std::sin(Pi / 3));
  toolBox.Boxes().BlenDlg.RadCalc.SetValue(2);
  Tool(B::Blend);
  Click(30, 2), Click(b->P2().x, b->P2().y);
  ASSERT_GE(controller.Candidates().Count(), 2);
  int pick = -1;
  for (int i = 0; i < controller.Candidates().Count(); ++i) {
    TArcRec rec;
    controller.Candidates().Items.At(i)->GetArcData(rec);
    if (NearPoint(rec.Center, {2 + 2 * std::sqrt(3.0), 4}, 1e-9)) pick = i;
  }
  ASSERT_GE(pick, 0);
  ASSERT_TRUE(controller.ChooseCandidateAt(pick));
  // The chosen arc is added last. Each line must share an end point with it, which shows that both
  // were trimmed to the arc's ends.
  const TCadObj* arc = Members().back();
  EXPECT_TRUE(SamePoint(a->P1(), arc->P1(), 1e-9) || SamePoint(a->P1(), arc->P2(), 1e-9) ||
              SamePoint(a->P2(), arc->P1(), 1e-9) || SamePoint(a->P2(), arc->P2(), 1e-9));
  EXPECT_TRUE(SamePoint(b->P1(), arc->P1(), 1e-9) || SamePoint(b->P1(), arc->P2(), 1e-9) ||
              SamePoint(b->P2(), arc->P1(), 1e-9) || SamePoint(b->P2(), arc->P2(), 1e-9));
}

// Abandoning the choice has the same effect on the layer as Escape: the removed line comes back
// and no candidates remain.
TEST_F(EditingToolTest, AbandoningAPendingTrimChoicePutsTheEntityBack) {
  PutLine(2, 10, 20, 10);
  PutLine(10, 2, 10, 20);
  Tool(B::Trim1);
  Click(4, 10), Click(10, 4);
  ASSERT_EQ(Members().size(), 1u);
  controller.AbandonTrimChoice();
  EXPECT_EQ(Members().size(), 2u);
  EXPECT_TRUE(controller.Candidates().Empty());
}

// ---------------------------------------------------------------------------
// Trim between
// ---------------------------------------------------------------------------

using TrimBreakTest = DraftingTest;

// The click at (15, 10) lies between the crossings at x = 10 and x = 20. Only that stretch goes,
// leaving the two outer pieces and the two untouched crossers, four members in all.
TEST_F(TrimBreakTest, OnlyThePartBetweenTheTwoCrossingsGoes) {
  PutLine(2, 10, 30, 10);
  PutLine(10, 2, 10, 20);
  PutLine(20, 2, 20, 20);
  Tool(B::TrimBreak);
  Click(15, 10);
  const std::vector<TCadObj*> m = Members();
  ASSERT_EQ(m.size(), 4u);
  int left = 0, right = 0;
  for (const TCadObj* e : m) {
    left += SameSegment(*e, {2, 10}, {10, 10});
    right += SameSegment(*e, {20, 10}, {30, 10});
  }
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(window.steps, (std::vector<std::string>{"Trim all entities between two entities"}));
}

// Two lines meet end to end at (20, 10), exactly where the vertical crosses. The run is built
// twice, once with the crosser inserted before the run and once after, so the walk meets the
// members in a different order each time.
TEST_F(TrimBreakTest, ACrossingAtAJointStopsTheWalkWhateverTheMemberOrder) {
  for (const bool crosserFirst : {true, false}) {
    SCOPED_TRACE(crosserFirst);
    // Members returns a copy, so removing entities while looping over it is allowed; each removed
    // entity is destroyed at the end of its loop step.
    for (TCadObj* e : Members()) std::unique_ptr<TCadObj> gone = layout.RemoveEntity(e);
    if (crosserFirst) PutLine(20, 2, 20, 20);
    PutLine(2, 10, 20, 10);
    PutLine(20, 10, 40, 10);
    if (!crosserFirst) PutLine(20, 2, 20, 20);
    const TTrimBreakResult r = TrimBreak(layout, *layout.FindNearest(nullptr, 0.1, {8, 10}), {8, 10});
    EXPECT_TRUE(r.changed);
    // The first line went; the continuation beyond the crosser stays.
    int kept = 0;
    for (const TCadObj* e : Members()) kept += SameSegment(*e, {20, 10}, {40, 10});
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(Members().size(), 2u);
    // TrimBreak must clear the visited marks it sets during its walk; marks left behind would
    // affect the next walk.
    for (const TCadObj* e : Members()) EXPECT_FALSE(e->IsVisited());
  }
}

// The square's joints have no other entity crossing them, so the walk passes every joint and the
// whole closed run is removed.
TEST_F(TrimBreakTest, AClosedRunWithoutCrossingsGoesWhole) {
  PutLine(2, 2, 12, 2);
  PutLine(12, 2, 12, 12);
  PutLine(12, 12, 2, 12);
  PutLine(2, 12, 2, 2);
  const TTrimBreakResult r = TrimBreak(layout, *Members()[0], {7, 2});
  EXPECT_TRUE(r.changed);
  EXPECT_TRUE(Members().empty());
}

// The point lies 0.5 past the line's right end. The part from the crossing toward it is removed,
// and no end moves beyond x = 20.
TEST_F(TrimBreakTest, APointPastALinesEndNeverLengthensIt) {
  PutLine(2, 10, 20, 10);
  PutLine(10, 2, 10, 20);
  TrimBreak(layout, *Members()[0], {20.5, 10});
  for (const TCadObj* e : Members()) {
    EXPECT_LE(e->P1().x, 20 + 1e-9);
    EXPECT_LE(e->P2().x, 20 + 1e-9);
  }
  int left = 0;
  for (const TCadObj* e : Members()) left += SameSegment(*e, {2, 10}, {10, 10});
  EXPECT_EQ(left, 1);
}

// The line crosses the circle at (15, 20) and (25, 20). Picking the top at (20, 25) removes the
// upper half. Each quarter arc sweeps 90°, so its bulge is tan(90°/4) = tan(π/8).
TEST_F(TrimBreakTest, ACircleCrossedTwiceLosesTheArcBetweenTheCrossings) {
  PutCircle(20, 20, 5);
  PutLine(10, 20, 30, 20);
  TrimBreak(layout, *Members()[0], {20, 25});
  // The lower half stays, as the two walks left it: two quarter arcs; the
  // line is untouched.
  int arcs = 0;
  for (const TCadObj* e : Members()) {
    if (e->ClassTag() != TClassTag::Arc) continue;
    ++arcs;
    EXPECT_LE(e->GetExtents().Max.y, 20 + 1e-9);
    EXPECT_NEAR(std::fabs(static_cast<const TCadArc*>(e)->Bulge()), std::tan(Pi / 8), 1e-9);
  }
  EXPECT_EQ(arcs, 2);
  EXPECT_EQ(Members().size(), 3u);
}

// The layer holds a zero-length line, a duplicated line, an arc whose two end points coincide, and
// a duplicated circle.
TEST_F(TrimBreakTest, DegenerateEntitiesEndWithFiniteEntities) {
  PutLine(5, 5, 5, 5);
  PutLine(5, 5, 15, 5);
  PutLine(5, 5, 15, 5);
  Put(std::make_unique<TCadArc>(TPointD{8, 8}, TPointD{8, 8}, 1.0));
  PutCircle(10, 10, 3);
  PutCircle(10, 10, 3);
  // Each pass trims whatever member is first at its own first end point. The loop stops early if
  // the layer empties, and after every pass all remaining end points must be finite.
  for (int i = 0; i < 6 && !Members().empty(); ++i) {
    TCadObj* e = Members()[0];
    TrimBreak(layout, *e, e->P1());
    for (const TCadObj* m : Members())
      EXPECT_TRUE(std::isfinite(m->P1().x) && std::isfinite(m->P1().y) && std::isfinite(m->P2().x) &&
                  std::isfinite(m->P2().y));
  }
}

}  // namespace
}  // namespace qm::test
