/*
 * Tests the tool's geometry, the settings check and the toolpath builder on small values worked by
 * hand. The settings test starts from the valid record Machine() returns and breaks one rule at a
 * time. The builder test traces the exact list of moves around two cuts.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "cam/settings.h"
#include "cam/tool.h"
#include "cam/toolpath.h"

namespace qm::cam {
namespace {

TEST(CamTool, CuttingRadiusAndConeHeight) {
  // Diameter 6, angle 90, tip 0.2: the expected values fit radius = tip/2 + depth·tan 45°, so
  // depth 1 gives 0.1 + 1 = 1.1, and the cone ends at the shank radius 3, at depth (3 − 0.1)/1 =
  // 2.9.
  TTool v{TToolKind::VBit, 6, 90, 0.2};
  EXPECT_NEAR(v.ConeHeight(), 2.9, 1e-12);
  EXPECT_NEAR(v.CuttingRadius(1), 1.1, 1e-12);
  EXPECT_NEAR(v.CuttingRadius(10), 3, 1e-12);  // the shank
  EXPECT_NEAR(v.DepthForRadius(1.1), 1, 1e-12);
  // Diameter 0 gives a cone with no end, so the radius keeps growing: at depth 3 with a half angle
  // of 30° it is 3·tan 30°.
  TTool unlimited{TToolKind::VBit, 0, 60, 0};
  EXPECT_TRUE(std::isinf(unlimited.ConeHeight()));
  EXPECT_NEAR(unlimited.CuttingRadius(3), 3 * std::tan(3.14159265358979323846 / 6), 1e-12);
  TTool ball{TToolKind::Ball, 4, 0, 0};
  // Ball of radius 2: sqrt(3) is sqrt(2² − (2 − 1)²) at depth 1; at depth 5, past the radius, the
  // result stays 2.
  EXPECT_NEAR(ball.CuttingRadius(1), std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(ball.CuttingRadius(5), 2, 1e-12);
  TTool flat{TToolKind::Flat, 3, 0, 0};
  EXPECT_EQ(flat.CuttingRadius(0.1), 1.5);
}

TToolpathSettings Machine() {
  TToolpathSettings s;
  s.tool = {TToolKind::Flat, 3, 90, 0};
  s.feed = 600;
  s.plunge = 200;
  s.spindle = 12000;
  s.safeZ = 5;
  s.depth = 2;
  return s;
}

// Each case breaks one rule of a valid record: every one is refused as bad
// settings; the valid one passes.
TEST(CamSettings, CheckRefusesFromSettingsAlone) {
  EXPECT_TRUE(Machine().Check().ok());
  struct Case {
    const char* what;
    void (*edit)(TToolpathSettings&);
  } cases[] = {
      {"no feed", [](TToolpathSettings& s) { s.feed.reset(); }},
      {"no safe z", [](TToolpathSettings& s) { s.safeZ.reset(); }},
      {"zero plunge", [](TToolpathSettings& s) { s.plunge = 0; }},
      {"nan depth", [](TToolpathSettings& s) { s.depth = std::nan(""); }},
      {"negative stepdown", [](TToolpathSettings& s) { s.stepdown = -1; }},
      {"stepover above 1", [](TToolpathSettings& s) { s.stepover = 1.5; }},
      {"stepover 0", [](TToolpathSettings& s) { s.stepover = 0; }},
      {"angle 179", [](TToolpathSettings& s) { s.op = TCamOp::VCarve, s.tool = {TToolKind::VBit, 0, 179, 0}; }},
      {"tab height at depth", [](TToolpathSettings& s) { s.tabs = 2, s.tabHeight = 2; }},
      {"depth above max", [](TToolpathSettings& s) { s.maxDepth = 1; }},
      {"vbit pocket", [](TToolpathSettings& s) { s.op = TCamOp::Pocket, s.tool = {TToolKind::VBit, 6, 60, 0}; }},
      {"flat vcarve", [](TToolpathSettings& s) { s.op = TCamOp::VCarve; }},
      {"infinite spindle", [](TToolpathSettings& s) { s.spindle = INFINITY; }},
  };
  // Each case edits a fresh copy of the valid record, so only its own rule is broken.
  for (const Case& c : cases) {
    TToolpathSettings s = Machine();
    c.edit(s);
    const TCamResult r = s.Check();
    EXPECT_EQ(r.status, TCamStatus::BadSettings) << c.what;
    EXPECT_FALSE(r.message.empty()) << c.what;
    EXPECT_EQ(ExitStatusOf(r.status), 2) << c.what;
  }
  // V-carve clamps to the maximum depth instead of refusing.
  TToolpathSettings v = Machine();
  v.op = TCamOp::VCarve;
  v.tool = {TToolKind::VBit, 6, 60, 0};
  // The same maximum below the depth of 2 is the refused "depth above max" case; it passes here
  // only because the operation is a V-carve.
  v.maxDepth = 1;
  EXPECT_TRUE(v.Check().ok()) << v.Check().message;
}

// Rapids change XY only at the safe height; descending cuts use the
// plunge rate.
TEST(CamToolpath, BuilderKeepsRapidsAtSafeHeight) {
  TToolpath path;
  TToolpathBuilder b(path, 5, 600, 200);
  b.StartCutAt({1, 1, -1}, 0);
  b.LineTo({5, 1, -1}, 0);
  b.LineTo({5.1, 1, -2}, 0);
  b.StartCutAt({9, 9, -1}, 1);
  // Seven moves: rapid over the start at z 5, plunge at 200, cut at 600, the descending line at
  // 200, retract straight up, rapid across, plunge again.
  ASSERT_EQ(path.moves.size(), 7u);
  EXPECT_EQ(path.moves[0].kind, TMoveKind::Rapid);
  EXPECT_EQ(path.moves[0].end, (TPoint3{1, 1, 5}));
  EXPECT_EQ(path.moves[1].feed, 200);
  EXPECT_EQ(path.moves[2].feed, 600);
  EXPECT_EQ(path.moves[3].feed, 200);
  EXPECT_EQ(path.moves[4].end, (TPoint3{5.1, 1, 5}));  // straight up first
  EXPECT_EQ(path.moves[5].end, (TPoint3{9, 9, 5}));
  EXPECT_EQ(path.moves[6].end, (TPoint3{9, 9, -1}));
}

}  // namespace
}  // namespace qm::cam
