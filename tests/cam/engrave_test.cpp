#include "cam/engrave.h"

#include <gtest/gtest.h>

#include "cam/cam_fixtures.h"
#include "cam/gcode_writer.h"
#include "cam/safety.h"

namespace qm::cam {
namespace {

using namespace test;

TToolpathSettings Engraving(double depth = 1, double stepdown = 0.4) {
  TToolpathSettings s;
  s.tool = {TToolKind::VBit, 0, 60, 0.1};
  s.depth = depth;
  s.stepdown = stepdown;
  s.feed = 600;
  s.plunge = 100;
  s.spindle = 18000;
  s.safeZ = 3;
  return s;
}

std::string Program(const TToolpath& p, const TToolpathSettings& s) {
  std::string text;
  EXPECT_TRUE(WriteGcode(p, GcodeOptionsOf(s, false), text).ok());
  return text;
}

// A closed square steps down at its start, all its passes at once; the
// program obeys the safety rules and reaches exactly the depth.
TEST(CamEngrave, ClosedChainStepsDownAtItsStart) {
  const TToolpathSettings s = Engraving();
  TToolpath p;
  ASSERT_TRUE(Engrave(*Galaxy(Rect(0, 0, 10, 5)), s, p).ok());
  EXPECT_EQ(p.stats.chains, 1);
  EXPECT_EQ(p.stats.passes, 3);
  const TGcodeProgram prog = ExpectSafe(Program(p, s), 3, 1, {0, 0, 10, 5});
  const TProgramMeasures m = MeasureProgram(prog, 2500);
  EXPECT_EQ(m.rapid, 3);  // up, across to the start, up at the end: no lift between passes
  EXPECT_NEAR(m.cutLength, 3 * 30, 1e-3);
  EXPECT_NEAR(m.maxDepth, 1, 1e-9);
  EXPECT_NEAR(m.plungeLength, 3 + 0.4 + 0.4 + 0.2, 1e-9);
}

// Open chains: back and forth with `any`, otherwise a rapid back to the
// start at the safe height between passes.
TEST(CamEngrave, OpenChainsAlternateOnlyWithAny) {
  TToolpathSettings s = Engraving();
  TToolpath kept, any;
  ASSERT_TRUE(Engrave(*Galaxy(OpenLine({{0, 0}, {10, 0}})), s, kept).ok());
  s.direction = TCutDirection::Any;
  ASSERT_TRUE(Engrave(*Galaxy(OpenLine({{0, 0}, {10, 0}})), s, any).ok());
  const TProgramMeasures mk = MeasureProgram(ExpectSafe(Program(kept, s), 3, 1), 2500);
  const TProgramMeasures ma = MeasureProgram(ExpectSafe(Program(any, s), 3, 1), 2500);
  EXPECT_NEAR(mk.cutLength, 30, 1e-9);
  EXPECT_NEAR(ma.cutLength, 30, 1e-9);
  EXPECT_NEAR(mk.travel, 20, 1e-9);  // two returns
  EXPECT_NEAR(kept.stats.travel, 20, 1e-9);
  EXPECT_NEAR(kept.stats.travelDrawingOrder, 20, 1e-9);
  EXPECT_NEAR(ma.travel, 0, 1e-9);
  EXPECT_EQ(ma.rapid, 3);
  EXPECT_EQ(mk.rapid, 3 + 2 * 2);
}

// Circles and arcs are cut as arcs: a circle as two halves per pass.
TEST(CamEngrave, CirclesAsArcs) {
  const TToolpathSettings s = Engraving(0.5, 0.5);
  TToolpath p;
  ASSERT_TRUE(Engrave(*Galaxy(Circle(5, 5, 4)), s, p).ok());
  const TProgramMeasures m = MeasureProgram(ExpectSafe(Program(p, s), 3, 0.5, {1, 1, 9, 9}), 2500);
  EXPECT_EQ(m.arc, 2);
  EXPECT_NEAR(m.cutLength, 8 * M_PI, 1e-3);
  EXPECT_NEAR(m.min.x, 1, 1e-3);
  EXPECT_NEAR(m.max.y, 9, 1e-3);
}

TEST(CamEngrave, Refusals) {
  TToolpath p;
  auto empty = std::make_unique<TCommonGalaxy>(0, 6.0f);
  TCamResult r = Engrave(*empty, Engraving(), p);
  EXPECT_EQ(r.status, TCamStatus::NothingToCut);
  EXPECT_EQ(r.message, "Nothing to cut: no geometry marked or on the chosen layers");
  r = Engrave(*Galaxy(Rect(0, 0, 1, 1)), Engraving(1, 1e-5), p);
  EXPECT_EQ(r.status, TCamStatus::TooMuchWork);
  TToolpathSettings few = Engraving();
  few.maxMoves = 10;
  EXPECT_EQ(Engrave(*Galaxy(Rect(0, 0, 1, 1), Rect(2, 2, 3, 3)), few, p).status, TCamStatus::TooMuchWork);
  EXPECT_TRUE(p.moves.empty());
}

// Optimised order never travels more than the drawing's, and both are
// reported.
TEST(CamEngrave, OrderReportsBothTravels) {
  TToolpathSettings s = Engraving(0.2, 0.2);
  TToolpath p;
  ASSERT_TRUE(Engrave(*Galaxy(Rect(0, 0, 1, 1), Rect(50, 0, 51, 1), Rect(2, 0, 3, 1), Rect(52, 0, 53, 1)), s, p).ok());
  EXPECT_LT(p.stats.travel, p.stats.travelDrawingOrder);
  const TProgramMeasures m = MeasureProgram(ExpectSafe(Program(p, s), 3, 0.2), 2500);
  EXPECT_NEAR(m.travel, p.stats.travel, 1e-3);
  s.order = TCutOrder::Drawing;
  ASSERT_TRUE(Engrave(*Galaxy(Rect(0, 0, 1, 1), Rect(50, 0, 51, 1), Rect(2, 0, 3, 1), Rect(52, 0, 53, 1)), s, p).ok());
  EXPECT_EQ(p.stats.travel, p.stats.travelDrawingOrder);
}

// A chain with a gap (as a damaged file may hold) crosses straight to the
// arc's start: the arc keeps its own centre and radius and the cut stays
// within the entities' extent.
TEST(CamEngrave, AGapInAChainIsCrossedAndTheArcKeepsItsCircle) {
  auto chain = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  chain->AddEntity(std::make_unique<TCommonLine>(ToF(TPointD{0, 0}), 0, ToF(TPointD{10, 0})));
  chain->AddEntity(std::make_unique<TCommonArc>(ToF(TPointD{10, 5}), 0, 1.0f, ToF(TPointD{10, 15})));
  // Not joined as the other fixtures' chains are: a joined chain has no gap.
  TCommonGalaxy g(0, 6.0f);
  auto group = std::make_unique<TCommonGroup>("Layer 1", 0, 3);
  group->AddChain(std::move(chain), false);
  g.AddGroup(std::move(group));
  g.RecalcExtent(false, false);
  const TToolpathSettings s = Engraving();
  TToolpath p;
  ASSERT_TRUE(Engrave(g, s, p).ok());
  const TProgramMeasures m = MeasureProgram(ExpectSafe(Program(p, s), 3, 1, {0, 0, 15, 15}), 2500);
  EXPECT_NEAR(m.cutLength, 3 * (10 + 5 + 5 * 3.14159265358979), 1e-2);
}

}  // namespace
}  // namespace qm::cam
