// V-carving figures whose axis is known: the depth follows the distance to
// the outline, clamps where asked and clears the flat bottom it leaves.
#include "cam/vcarve.h"

#include "cam/gcode_writer.h"
#include "cam/pocket.h"
#include "safety.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/common_objects.h"
#include "outline_distance.h"

namespace qm::cam {
namespace {

using ::qm::test::TOutline;

struct TFigure {
  std::unique_ptr<TCommonGalaxy> galaxy = std::make_unique<TCommonGalaxy>(0, 6.0f);
  TCommonGroup* group = &galaxy->AppendGroup(std::make_unique<TCommonGroup>("A", 0, 3));
  TOutline outline;

  TFigure& Polygon(const std::vector<TPointD>& v) {
    auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
    for (std::size_t i = 0; i < v.size(); ++i) {
      c->AddEntity(std::make_unique<TCommonLine>(ToF(v[i]), 0, ToF(v[(i + 1) % v.size()])));
      outline.segs.push_back({v[i], v[(i + 1) % v.size()]});
    }
    group->AddChain(std::move(c), false);
    return *this;
  }
  TFigure& Circle(TPointD centre, double r) {
    auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
    const Vec3f a = ToF(TPointD{centre.x + r, centre.y}), b = ToF(TPointD{centre.x - r, centre.y});
    c->AddEntity(std::make_unique<TCommonArc>(a, 0, 1.0f, b));
    c->AddEntity(std::make_unique<TCommonArc>(b, 0, 1.0f, a));
    group->AddChain(std::move(c), false);
    outline.circles.push_back({centre, r});
    return *this;
  }
};

TToolpathSettings VBit(double angle, double tip = 0, double diameter = 0) {
  TToolpathSettings s;
  s.op = TCamOp::VCarve;
  s.tool = {TToolKind::VBit, diameter, angle, tip};
  s.feed = 600;
  s.plunge = 200;
  s.spindle = 12000;
  s.safeZ = 5;
  return s;
}

struct TMeasure {
  double cutXY = 0;  // XY length of the cutting moves
  double deepest = 0;
  int plunges = 0;   // descents from the safe height
  double worstDepthError = 0;
};

// Walks the moves; at points along every cut compares the depth with
// (distance − W/2)/tan(A/2), limited to `clampDepth`.
TMeasure Measure(const TToolpath& path, const TOutline& outline, const TTool& tool, double clampDepth,
                 bool checkDepth = true) {
  TMeasure m;
  TPoint3 at{0, 0, 1e9};
  for (const TMove& move : path.moves) {
    const TPoint3 e = move.end;
    m.deepest = std::max(m.deepest, -e.z);
    if (move.kind == TMoveKind::Linear) {
      if (at.z >= 5 && e.z < 5) ++m.plunges;
      m.cutXY += std::hypot(e.x - at.x, e.y - at.y);
      if (checkDepth && (e.x != at.x || e.y != at.y))  // plunges pass through every depth
        for (double u : {0.0, 0.25, 0.5, 0.75, 1.0}) {
          const TPoint3 p{at.x + u * (e.x - at.x), at.y + u * (e.y - at.y), at.z + u * (e.z - at.z)};
          const double want = std::min((outline.Distance({p.x, p.y}) - tool.tip / 2) / tool.HalfAngleTan(), clampDepth);
          m.worstDepthError = std::max(m.worstDepthError, std::fabs(-p.z - want));
        }
    }
    at = e;
  }
  return m;
}

TEST(VCarve, RectangleFollowsItsAxisAtTheDepthOfTheDistance) {
  TFigure f;
  f.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  const TToolpathSettings s = VBit(90);
  TToolpath path;
  ASSERT_TRUE(MakeVCarve(*f.galaxy, s, path).ok());
  const TMeasure m = Measure(path, f.outline, s.tool, 1e9);
  EXPECT_NEAR(m.cutXY, 38.284, 0.001);
  EXPECT_NEAR(m.deepest, 5, s.tolerance);
  EXPECT_LE(m.worstDepthError, s.tolerance);
  EXPECT_EQ(path.stats.chains, 5);
  EXPECT_EQ(path.stats.clampedLength, 0);
  EXPECT_EQ(path.stats.cuspHeight, 0);
  // The axis joins two corner bisectors at each end: of five chains, at
  // most three start from the safe height.
  EXPECT_LE(m.plunges, 3);
}

TEST(VCarve, DepthFollowsTheDistanceForEveryAngleTipAndFigure) {
  struct TCase {
    double angle, tip;
  };
  for (const TCase k : {TCase{90, 0}, TCase{60, 0}, TCase{120, 0.5}}) {
    std::vector<TFigure> figures(3);
    figures[0].Polygon({{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}});
    figures[1].Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}).Circle({9, 10}, 4);
    figures[2].Polygon({{0, 0}, {30, 0}, {15, 12}});
    for (const TFigure& f : figures) {
      const TToolpathSettings s = VBit(k.angle, k.tip);
      TToolpath path;
      ASSERT_TRUE(MakeVCarve(*f.galaxy, s, path).ok());
      const TMeasure m = Measure(path, f.outline, s.tool, 1e9);
      EXPECT_LE(m.worstDepthError, s.tolerance) << k.angle << " " << k.tip;
      EXPECT_GT(m.cutXY, 0);
      for (const TMove& move : path.moves) {
        if (move.kind == TMoveKind::Linear) {
          EXPECT_LE(move.end.z, 0);  // no cut above the top
        }
      }
      if (k.tip > 0) {
        EXPECT_GT(path.stats.tooNarrowLength, 0);
      }
    }
  }
}

TEST(VCarve, DiscIsOnePlungeAtItsCentre) {
  TFigure f;
  f.Circle({3, 4}, 5);
  const TToolpathSettings s = VBit(90);
  TToolpath path;
  ASSERT_TRUE(MakeVCarve(*f.galaxy, s, path).ok());
  const TMeasure m = Measure(path, f.outline, s.tool, 1e9);
  EXPECT_EQ(m.plunges, 1);
  EXPECT_NEAR(m.cutXY, 0, 1e-9);
  ASSERT_FALSE(path.moves.empty());
  const TPoint3 bottom = path.moves.back().end;
  EXPECT_NEAR(bottom.x, 3, s.tolerance);
  EXPECT_NEAR(bottom.y, 4, s.tolerance);
  EXPECT_NEAR(bottom.z, -5, s.tolerance);
}

// A maximum depth of 2 under the rectangle's 5: the bottom is flat at −2,
// its walls' foot on R ⊖ 2, cleared by rings leaving (s − W)/(2·tan(A/2)).
// A shank of 3 mm (cone height 1.5) clamps harder than the maximum.
TEST(VCarve, ClampedBottomIsFlatAndCleared) {
  struct TCase {
    double maxDepth, diameter, dc;
  };
  for (const TCase k : {TCase{2, 0, 2}, TCase{4, 3, 1.5}}) {
    TFigure f;
    f.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
    TToolpathSettings s = VBit(90, 0, k.diameter);
    s.maxDepth = k.maxDepth;
    TToolpath path;
    ASSERT_TRUE(MakeVCarve(*f.galaxy, s, path).ok());
    const TMeasure m = Measure(path, f.outline, s.tool, k.dc, false);
    EXPECT_NEAR(m.deepest, k.dc, 1e-9);
    const double rc = k.dc;  // tan 45° = 1, no tip
    EXPECT_NEAR(path.stats.cuspHeight, 0.2 * 2 * rc / 2, 1e-9);
    EXPECT_GT(path.stats.clampedLength, 0);
    // Every cut at the bottom lies in F = R ⊖ r_c, and its foot pass runs
    // along F's boundary.
    double onFoot = 0;
    TPoint3 at{};
    for (const TMove& move : path.moves) {
      const TPoint3 e = move.end;
      if (move.kind == TMoveKind::Linear && std::fabs(e.z + k.dc) < 1e-9 && std::fabs(at.z + k.dc) < 1e-9) {
        const double d = f.outline.Distance({e.x, e.y});
        EXPECT_GE(d, rc - s.tolerance);
        if (std::fabs(d - rc) < s.tolerance && std::fabs(f.outline.Distance({at.x, at.y}) - rc) < s.tolerance)
          onFoot += std::hypot(e.x - at.x, e.y - at.y);
      }
      at = e;
    }
    // F is (20 − 2rc) × (10 − 2rc) with sharp corners.
    EXPECT_NEAR(onFoot, 2 * (20 - 2 * rc) + 2 * (10 - 2 * rc), 0.05);
  }
}

TEST(VCarve, StepdownPassesNeverCutDeeperThanTheirLevel) {
  TFigure f;
  f.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  TToolpathSettings s = VBit(90);
  s.stepdown = 2;
  TToolpath path;
  ASSERT_TRUE(MakeVCarve(*f.galaxy, s, path).ok());
  // Three levels: 2, 4, 5; the deepest cut of each separate plunge.
  const TMeasure m = Measure(path, f.outline, s.tool, 1e9, false);
  EXPECT_NEAR(m.deepest, 5, s.tolerance);
  std::vector<double> levels;
  double deepest = 0;
  TPoint3 at{0, 0, 5};
  for (const TMove& move : path.moves) {
    if (move.kind == TMoveKind::Rapid && at.z < 0) {
      levels.push_back(deepest);
      deepest = 0;
    }
    deepest = std::max(deepest, -move.end.z);
    at = move.end;
  }
  levels.push_back(deepest);
  for (double l : levels) EXPECT_TRUE(std::fabs(l - 2) < 0.02 || std::fabs(l - 4) < 0.02 || std::fabs(l - 5) < 0.02)
      << l;
}

// A glyph's two overlapping contours (one tag) carve as the letter fills:
// one 15 × 10 region, 5 deep; untagged, even-odd leaves two 5 × 10 strips.
TEST(VCarve, OverlappingContoursOfOneCharacterCarveAsOneShape) {
  for (const auto& [tag, deepest] : {std::pair{3, 5.0}, std::pair{0, 2.5}}) {
    auto galaxy = std::make_unique<TCommonGalaxy>(0, 6.0f);
    TCommonGroup& group = galaxy->AppendGroup(std::make_unique<TCommonGroup>("Letter", 0, 3));
    for (double x : {0.0, 5.0}) {
      auto c = std::make_unique<TCommonChain>(0, tag, 0, nullptr);
      const std::vector<TPointD> v{{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}};
      for (std::size_t i = 0; i < v.size(); ++i)
        c->AddEntity(std::make_unique<TCommonLine>(ToF(v[i]), 0, ToF(v[(i + 1) % v.size()])));
      group.AddChain(std::move(c), false);
    }
    TToolpath path;
    ASSERT_TRUE(MakeVCarve(*galaxy, VBit(90), path).ok());
    double z = 0;
    for (const TMove& m : path.moves) z = std::min(z, m.end.z);
    EXPECT_NEAR(-z, deepest, 0.01) << tag;
  }
}

TEST(VCarve, RefusesWhatItCannotCut) {
  TFigure open;
  auto line = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  line->AddEntity(std::make_unique<TCommonLine>(ToF(TPointD{0, 0}), 0, ToF(TPointD{10, 0})));
  open.group->AddChain(std::move(line), false);
  TToolpath path;
  EXPECT_EQ(MakeVCarve(*open.galaxy, VBit(90), path).status, TCamStatus::NothingToCut);
  TFigure narrow;
  narrow.Polygon({{0, 0}, {20, 0}, {20, 1}, {0, 1}});
  EXPECT_EQ(MakeVCarve(*narrow.galaxy, VBit(90, 2), path).status, TCamStatus::NothingToCut);
  TToolpathSettings flat = VBit(90);
  flat.tool.kind = TToolKind::Flat;
  flat.tool.diameter = 3;
  EXPECT_EQ(MakeVCarve(*narrow.galaxy, flat, path).status, TCamStatus::BadSettings);
  EXPECT_TRUE(path.moves.empty());
}

// The rules every operation keeps, on V-carves and pockets of a figure with
// an island: a rapid changes XY only at the safe height, no move goes below
// the deepest allowed, every cut lies within the figure's extents grown by
// the cutting radius at its depth, and no cut rises above the top.
TEST(VCarveAndPocket, KeepTheSafetyRules) {
  TFigure f;
  f.Polygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}}).Circle({20, 15}, 6);
  std::vector<TToolpathSettings> cases;
  cases.push_back(VBit(60, 0.3));
  cases.push_back(VBit(90, 0, 6));
  cases.back().maxDepth = 2;
  cases.back().stepdown = 0.7;
  for (TToolKind kind : {TToolKind::Flat, TToolKind::Ball}) {
    TToolpathSettings p = VBit(90);
    p.op = TCamOp::Pocket;
    p.tool = {kind, 4, 90, 0};
    p.depth = 1.5;
    p.stepdown = 0.5;
    cases.push_back(p);
  }
  for (const TToolpathSettings& s : cases) {
    TToolpath path;
    const TCamResult r = s.op == TCamOp::Pocket ? MakePocket(*f.galaxy, s, path) : MakeVCarve(*f.galaxy, s, path);
    ASSERT_TRUE(r.ok()) << r.message;
    const double deepest = s.op == TCamOp::Pocket ? s.depth : std::min(s.DeepestAllowed(), s.tool.ConeHeight());
    // The program as written and read back keeps them too.
    std::string text;
    ASSERT_TRUE(WriteGcode(path, GcodeOptionsOf(s, false), text).ok());
    const double grown = s.tool.CuttingRadius(deepest);
    test::ExpectSafe(text, *s.safeZ, deepest, {-grown, -grown, 40 + grown, 30 + grown});
    TPoint3 at{0, 0, *s.safeZ};
    for (const TMove& m : path.moves) {
      const TPoint3 e = m.end;
      EXPECT_GE(e.z, -deepest - 1e-9);
      if (m.kind == TMoveKind::Rapid) {
        if (e.x != at.x || e.y != at.y) {
          EXPECT_GE(at.z, *s.safeZ);
          EXPECT_GE(e.z, *s.safeZ);
        }
        EXPECT_GE(e.z, *s.safeZ);
      } else {
        EXPECT_LE(e.z, 0);
        const double grow = s.tool.CuttingRadius(-e.z);
        EXPECT_TRUE(e.x >= -grow && e.x <= 40 + grow && e.y >= -grow && e.y <= 30 + grow);
      }
      at = e;
    }
  }
}

}  // namespace
}  // namespace qm::cam
