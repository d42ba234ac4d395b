// Pocketing a region with an island: the tool keeps its radius from every
// wall, the rings and the clean-up leave almost nothing of what it can
// reach, and a tool too wide is refused.
#include "cam/pocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "common/common_objects.h"
#include "outline_distance.h"

namespace qm::cam {
namespace {

constexpr double kScale = 1000;  // test integers: micrometres

// Each coordinate is rounded to the nearest micrometre, e.g. 0.00301 mm becomes 3.
ClipperLib::Path ToPath(const std::vector<TPointD>& pts) {
  ClipperLib::Path p;
  for (const TPointD& q : pts) p.push_back({std::llround(q.x * kScale), std::llround(q.y * kScale)});
  return p;
}

// Holds each polygon three ways: as a chain in group "A" for MakePocket, as wall segments for
// distance checks, and as a Clipper path for area checks. group points into galaxy, so galaxy must
// stay declared first and be built before group.
struct TPocketFigure {
  std::unique_ptr<TCommonGalaxy> galaxy = std::make_unique<TCommonGalaxy>(0, 6.0f);
  TCommonGroup* group = &galaxy->AppendGroup(std::make_unique<TCommonGroup>("A", 0, 3));
  ::qm::test::TOutline walls;
  ClipperLib::Paths region;  // in test integers, even-odd

  // The last vertex wraps to the first, so the polygon is closed. Returning *this lets calls
  // chain.
  TPocketFigure& Polygon(const std::vector<TPointD>& v) {
    auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
    for (std::size_t i = 0; i < v.size(); ++i) {
      c->AddEntity(std::make_unique<TCommonLine>(ToF(v[i]), 0, ToF(v[(i + 1) % v.size()])));
      walls.segs.push_back({v[i], v[(i + 1) % v.size()]});
    }
    group->AddChain(std::move(c), false);
    region.push_back(ToPath(v));
    return *this;
  }
  double WallDistance(TPointD p) const {
    return walls.Distance(p);
  }
};

// A flat tool at depth 2 and safe Z 5. Stepover, stepdown and tolerance keep their defaults unless
// a test sets them.
TToolpathSettings Flat(double diameter) {
  TToolpathSettings s;
  s.op = TCamOp::Pocket;
  s.tool = {TToolKind::Flat, diameter, 90, 0};
  s.feed = 600;
  s.plunge = 200;
  s.spindle = 12000;
  s.safeZ = 5;
  s.depth = 2;
  return s;
}

ClipperLib::Paths Offset(const ClipperLib::Paths& in, double delta, ClipperLib::EndType end) {
  // Miter limit 2 and arc tolerance 0.5 integer units (0.5 µm). delta is in millimetres and scaled
  // here; a negative delta shrinks.
  ClipperLib::ClipperOffset o(2, 0.5);
  o.AddPaths(in, ClipperLib::jtRound, end);
  ClipperLib::Paths out;
  o.Execute(out, delta * kScale);
  return out;
}

double Area(const ClipperLib::Paths& paths) {
  double a = 0;
  // Signed areas are summed, so oppositely wound holes subtract. Dividing by kScale² gives mm².
  for (const auto& p : paths) a += ClipperLib::Area(p);
  return a / (kScale * kScale);
}

// A 60 × 40 pocket around a 16 × 10 island with a slanted side, and a
// round one. Stepover 0.4 leaves nothing between rings; 0.9 leaves cusps
// the clean-up must take.
TEST(Pocket, IslandKeepsTheRadiusFromEveryWallAndLittleIsLeft) {
  for (double stepover : {0.4, 0.9}) {
    TPocketFigure f;
    f.Polygon({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    f.Polygon({{20, 15}, {36, 15}, {40, 25}, {20, 25}});
    std::vector<TPointD> round;
    // A 64-sided round island of radius 4 centred at (50, 8).
    for (int k = 0; k < 64; ++k) round.push_back({50 + 4 * std::cos(k * Pi / 32), 8 + 4 * std::sin(k * Pi / 32)});
    f.Polygon(round);
    TToolpathSettings s = Flat(6);
    s.stepover = stepover;
    TToolpath path;
    const TCamResult result = MakePocket(*f.galaxy, s, path);
    ASSERT_TRUE(result.ok()) << result.message;
    const double r = 3, t = s.tolerance;

    ClipperLib::Paths cuts;
    TPoint3 at{0, 0, 5};
    double nearest = 1e300;
    // at follows the previous end, starting at (0, 0, 5). For each cutting move below zero, its
    // start, middle and end are tested against the walls. Moves whose both ends lie at full depth
    // are kept as cut segments for the area check.
    for (const TMove& move : path.moves) {
      const TPoint3 e = move.end;
      if (move.kind == TMoveKind::Linear && e.z < 0) {
        for (double u : {0.0, 0.5, 1.0})
          nearest = std::min(nearest, f.WallDistance({at.x + u * (e.x - at.x), at.y + u * (e.y - at.y)}));
        if (std::fabs(e.z + s.depth) < 1e-9 && std::fabs(at.z + s.depth) < 1e-9)
          cuts.push_back(ToPath({{at.x, at.y}, {e.x, e.y}}));
      }
      EXPECT_GE(e.z, -s.depth - 1e-9);
      at = e;
    }
    // No sampled point comes nearer any wall than the tool radius less the tolerance.
    EXPECT_GE(nearest, r - t) << stepover;

    ClipperLib::Paths region;
    ClipperLib::SimplifyPolygons(f.region, region, ClipperLib::pftEvenOdd);
    // Shrinking by r and growing back by r leaves only what a 6 mm tool's body can reach. swept
    // thickens each cut by r with round ends, as the tool sweeps it.
    const ClipperLib::Paths clearable =
        Offset(Offset(region, -r, ClipperLib::etClosedPolygon), r, ClipperLib::etClosedPolygon);
    const ClipperLib::Paths swept = Offset(cuts, r, ClipperLib::etOpenRound);
    ClipperLib::Clipper clip;
    clip.AddPaths(clearable, ClipperLib::ptSubject, true);
    clip.AddPaths(swept, ClipperLib::ptClip, true);
    ClipperLib::Paths residual;
    ASSERT_TRUE(clip.Execute(ClipperLib::ctDifference, residual, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    // What the tool could reach but never swept must stay under 0.5% of the reachable area.
    EXPECT_LE(Area(residual), 0.005 * Area(clearable)) << stepover;
    // 2400 is the 60 × 40 outline, 180 the trapezoid island (widths 16 and 20, height 10), and 16π
    // the round island of radius 4.
    EXPECT_GT(Area(clearable), 0.8 * (2400 - 180 - Pi * 16));
  }
}

TEST(Pocket, StepdownPassesReachTheDepthAndNoFurther) {
  TPocketFigure f;
  f.Polygon({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
  TToolpathSettings s = Flat(4);
  s.depth = 2.5;
  s.stepdown = 1;
  TToolpath path;
  ASSERT_TRUE(MakePocket(*f.galaxy, s, path).ok());
  std::vector<double> depths;
  for (const TMove& move : path.moves)
    if (move.kind == TMoveKind::Linear &&
        std::find(depths.begin(), depths.end(), move.end.z) == depths.end())
      depths.push_back(move.end.z);
  std::sort(depths.begin(), depths.end());
  // Stepdown 1 to depth 2.5 gives levels −1 and −2 and a last, shallower −2.5. No linear move ends
  // at any other height.
  EXPECT_EQ(depths, (std::vector<double>{-2.5, -2, -1}));
}

// Climb milling with a clockwise spindle keeps the wall on the right: the
// pocket's wall ring runs counter-clockwise; conventional the other way.
TEST(Pocket, DirectionDecidesHowTheRingsRun) {
  for (const auto& [direction, sign] : {std::pair{TCutDirection::Climb, 1}, std::pair{TCutDirection::Conventional, -1}}) {
    TPocketFigure f;
    f.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    TToolpathSettings s = Flat(6);
    s.direction = direction;
    TToolpath path;
    ASSERT_TRUE(MakePocket(*f.galaxy, s, path).ok());
    // One ring fits: [3, 17] × [3, 7].
    double area = 0;
    TPoint3 at{};
    for (const TMove& m : path.moves) {
      // A shoelace sum over moves at full depth: counter-clockwise comes out positive, so climb
      // expects +56 and conventional −56.
      if (m.kind == TMoveKind::Linear && m.end.z == -s.depth && at.z == -s.depth)
        area += (at.x * m.end.y - m.end.x * at.y) / 2;
      at = m.end;
    }
    EXPECT_NEAR(area, sign * 14 * 4, 0.01);
  }
}

TEST(Pocket, ATooWideToolIsRefused) {
  TPocketFigure f;
  f.Polygon({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
  TToolpath path;
  const TCamResult result = MakePocket(*f.galaxy, Flat(6), path);
  EXPECT_EQ(result.status, TCamStatus::ToolDoesNotFit);
  // The message states the tool diameter in the settings' units, mm or in.
  EXPECT_EQ(result.message, "The tool (6 mm) does not fit in the pocket");
  TToolpathSettings inches = Flat(6);
  inches.units = TOutputUnits::In;
  EXPECT_EQ(MakePocket(*f.galaxy, inches, path).message, "The tool (6 in) does not fit in the pocket");
  EXPECT_EQ(MakePocket(*f.galaxy, Flat(5.5), path).message, "The tool (5.5 mm) does not fit in the pocket");
  // After each refusal, path is left with no moves.
  EXPECT_TRUE(path.moves.empty());

  TPocketFigure open;
  auto line = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  line->AddEntity(std::make_unique<TCommonLine>(ToF(TPointD{0, 0}), 0, ToF(TPointD{10, 0})));
  open.group->AddChain(std::move(line), false);
  // A group holding only an open line gives no closed region, so there is nothing to pocket.
  EXPECT_EQ(MakePocket(*open.galaxy, Flat(3), path).status, TCamStatus::NothingToCut);

  // A stepover far too fine for the pocket is refused before any ring is
  // made (it would take minutes and gigabytes otherwise).
  TPocketFigure wide;
  wide.Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  TToolpathSettings fine = Flat(0.01);
  fine.stepover = 0.01;
  EXPECT_EQ(MakePocket(*wide.galaxy, fine, path).status, TCamStatus::TooMuchWork);
  EXPECT_TRUE(path.moves.empty());
}

}  // namespace
}  // namespace qm::cam
