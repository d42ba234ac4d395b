#include "cam/profile.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "cam/cam_fixtures.h"
#include "cam/gcode_writer.h"
#include "cam/safety.h"

namespace qm::cam {
namespace {

using namespace test;

TToolpathSettings Profiling(TProfileSide side) {
  TToolpathSettings s;
  s.op = TCamOp::Profile;
  s.side = side;
  s.tool = {TToolKind::Flat, 3, 90, 0};
  s.depth = 3;
  s.stepdown = 1;
  s.feed = 800;
  s.plunge = 200;
  s.spindle = 16000;
  s.safeZ = 5;
  return s;
}

// Per Z level, the XY length of the cutting moves and their signed area
// (shoelace over the moves' ends; arcs by their chord plus segment).
struct TLevel {
  double length = 0, area = 0;
};
std::map<double, TLevel> Levels(const TGcodeProgram& prog) {
  std::map<double, TLevel> out;
  TPoint3 pos;
  for (const TMove& m : prog.moves) {
    if (m.kind != TMoveKind::Rapid && m.end.z == pos.z) {
      TLevel& l = out[m.end.z];
      l.area += (pos.x * m.end.y - m.end.x * pos.y) / 2;
      if (m.kind == TMoveKind::Linear) {
        l.length += std::hypot(m.end.x - pos.x, m.end.y - pos.y);
      } else {
        const double r = std::hypot(pos.x - m.centre.x, pos.y - m.centre.y);
        const bool ccw = m.kind == TMoveKind::ArcCcw;
        double t = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x) -
                   std::atan2(pos.y - m.centre.y, pos.x - m.centre.x);
        if (!ccw) t = -t;
        while (t <= 0) t += 2 * M_PI;
        l.length += r * t;
        l.area += (m.kind == TMoveKind::ArcCcw ? 1 : -1) * r * r / 2 * (t - std::sin(t));
      }
    }
    pos = m.end;
  }
  return out;
}

// A 50 × 30 rectangle profiled outside with a 3 mm tool and four 5 mm tabs:
// 169.425 per pass, clockwise under climb, each tab 8 long on the last pass.
TEST(CamProfile, OutsideRectangleWithTabs) {
  TToolpathSettings s = Profiling(TProfileSide::Outside);
  s.tabs = 4;
  s.tabWidth = 5;
  s.tabHeight = 1;
  TToolpath p;
  const TCamResult r = Profile(*Galaxy(Rect(0, 0, 50, 30)), s, p);
  ASSERT_TRUE(r.ok()) << r.message;
  std::string text;
  ASSERT_TRUE(WriteGcode(p, GcodeOptionsOf(s, false), text).ok());
  const TGcodeProgram prog = ExpectSafe(text, 5, 3, {-1.5, -1.5, 51.5, 31.5});
  const auto levels = Levels(prog);
  const double pass = 2 * (50 + 30) + 3 * M_PI;
  EXPECT_NEAR(pass, 169.425, 5e-4);
  ASSERT_EQ(levels.size(), 3u) << text;  // −1, −2 (with the last pass's tabs), −3
  EXPECT_NEAR(levels.at(-1).length, pass, 2e-3);
  // Clockwise, within the tolerance along the perimeter.
  EXPECT_NEAR(levels.at(-1).area, -(50 * 30 + 2 * 1.5 * 80 + M_PI * 1.5 * 1.5), 0.01 * pass / 2);
  // The −2 level holds the second pass and the tabs of the last one.
  EXPECT_NEAR(levels.at(-2).length, pass + 4 * 8, 2e-3);
  EXPECT_NEAR(levels.at(-3).length, pass - 4 * 8, 2e-3);
  EXPECT_EQ(p.stats.chains, 1);
  EXPECT_EQ(p.stats.passes, 3);
}

// Inner contours go before their container, each the climb way round;
// open chains are left out and counted.
TEST(CamProfile, HolesFirstAndOpenChainsLeftOut) {
  TToolpathSettings s = Profiling(TProfileSide::Outside);
  s.depth = 1;
  s.stepdown.reset();
  TToolpath p;
  ASSERT_TRUE(Profile(*Galaxy(Rect(0, 0, 50, 30), Rect(10, 10, 30, 20), OpenLine({{60, 0}, {70, 0}})), s, p).ok());
  EXPECT_EQ(p.stats.openChainsLeftOut, 1);
  EXPECT_EQ(p.stats.chains, 2);
  // The first cut lies inside the hole, shrunk by the tool's radius.
  std::size_t k = 0;
  while (p.moves[k].kind == TMoveKind::Rapid) ++k;
  EXPECT_GE(p.moves[k].end.x, 11.5 - 1e-3);
  EXPECT_LE(p.moves[k].end.x, 28.5 + 1e-3);
  std::string text;
  ASSERT_TRUE(WriteGcode(p, GcodeOptionsOf(s, false), text).ok());
  ExpectSafe(text, 5, 1, {-1.5, -1.5, 51.5, 31.5});
  // Inside: the hole's contour grows, the outline shrinks.
  s.side = TProfileSide::Inside;
  ASSERT_TRUE(Profile(*Galaxy(Rect(0, 0, 50, 30), Rect(10, 10, 30, 20)), s, p).ok());
  text.clear();
  ASSERT_TRUE(WriteGcode(p, GcodeOptionsOf(s, false), text).ok());
  const auto levels = Levels(ExpectSafe(text, 5, 1, {1.5, 1.5, 48.5, 28.5}));
  EXPECT_NEAR(levels.at(-1).length, 2 * (47 + 27) + 2 * (20 + 10) + 3 * M_PI, 2e-3);
}

TEST(CamProfile, Refusals) {
  TToolpath p;
  TToolpathSettings s = Profiling(TProfileSide::Inside);
  TCamResult r = Profile(*Galaxy(Rect(0, 0, 2, 2)), s, p);
  EXPECT_EQ(r.status, TCamStatus::ToolDoesNotFit);
  EXPECT_EQ(r.message, "The tool (3) does not fit inside the contours");
  r = Profile(*Galaxy(OpenLine({{0, 0}, {5, 5}})), s, p);
  EXPECT_EQ(r.status, TCamStatus::NothingToCut);
  EXPECT_EQ(r.message, "Nothing to cut: no closed contour in the chosen geometry");
  r = Profile(*Galaxy(Polygon({{0, 0}, {10, 0}, {20, 0}})), s, p);
  EXPECT_EQ(r.status, TCamStatus::BadGeometry);
}

// On the line with a ball tool shallower than its radius: every pass on
// the contour itself.
TEST(CamProfile, OnTheLine) {
  TToolpathSettings s = Profiling(TProfileSide::On);
  s.tool = {TToolKind::Ball, 4, 0, 0};
  s.direction = TCutDirection::Conventional;
  TToolpath p;
  ASSERT_TRUE(Profile(*Galaxy(Circle(0, 0, 10)), s, p).ok());
  std::string text;
  ASSERT_TRUE(WriteGcode(p, GcodeOptionsOf(s, false), text).ok());
  const auto levels = Levels(ExpectSafe(text, 5, 3, {-10, -10, 10, 10}));
  for (double z : {-1.0, -2.0, -3.0}) {
    EXPECT_NEAR(levels.at(z).length, 20 * M_PI, 0.01) << z;
    EXPECT_GT(levels.at(z).area, 0) << z;  // conventional: outer contours counter-clockwise
  }
}

}  // namespace
}  // namespace qm::cam
