// The medial axis for cutting: its shape on figures whose axis is known,
// and the radius it carries checked against the distance to the outline.
#include "exchange/engines/medial_axis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "outline_distance.h"

namespace qm::exchange {
namespace {

using ::qm::test::TOutline;

struct TFigure {
  std::string name;
  // Held through a pointer so that group, which points into the galaxy, stays valid when a TFigure
  // is moved, as the vector in the radius test does when it grows.
  std::unique_ptr<TCommonGalaxy> galaxy = std::make_unique<TCommonGalaxy>(0, 6.0f);
  TCommonGroup* group = nullptr;
  // The same outline kept exactly (segments and true circles), so the engine's radii are checked
  // against a distance computed apart from the engine.
  TOutline outline;

  explicit TFigure(std::string n) : name(std::move(n)) {
    group = &galaxy->AppendGroup(std::make_unique<TCommonGroup>("A", 0, 3));
  }
  // Vertex i joins vertex (i + 1) % n, so the last joins the first and n vertices give a closed
  // chain of n lines; tag goes to the chain, and the overlap test uses 7 for contours of one
  // character and 0 for none.
  TFigure& Polygon(std::vector<TPointD> v, std::int32_t tag = 0) {
    auto c = std::make_unique<TCommonChain>(0, tag, 0, nullptr);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const TPointD a = v[i], b = v[(i + 1) % v.size()];
      c->AddEntity(std::make_unique<TCommonLine>(ToF(a), 0, ToF(b)));
      outline.segs.push_back({a, b});
    }
    group->AddChain(std::move(c), false);
    return *this;
  }
  // Two counter-clockwise half circles, as an export writes a circle.
  TFigure& Circle(TPointD centre, double r) {
    auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
    // a and b are the right and left ends of the horizontal diameter; a bulge of 1 makes each arc
    // a half turn.
    const Vec3f a = ToF(TPointD{centre.x + r, centre.y}), b = ToF(TPointD{centre.x - r, centre.y});
    c->AddEntity(std::make_unique<TCommonArc>(a, 0, 1.0f, b));
    c->AddEntity(std::make_unique<TCommonArc>(b, 0, 1.0f, a));
    group->AddChain(std::move(c), false);
    outline.circles.push_back({centre, r});
    return *this;
  }
};

// The vertices run counter-clockwise from (r, 0) in steps of 2π/n.
std::vector<TPointD> RegularPolygon(int n, double r) {
  std::vector<TPointD> v;
  for (int k = 0; k < n; ++k) v.push_back({r * std::cos(2 * Pi * k / n), r * std::sin(2 * Pi * k / n)});
  return v;
}

// Sums straight distances between successive axis points; a one-point chain has length 0.
double ChainLength(const std::vector<TAxisPoint>& c) {
  double l = 0;
  for (std::size_t i = 1; i < c.size(); ++i) l += std::hypot(c[i].p.x - c[i - 1].p.x, c[i].p.y - c[i - 1].p.y);
  return l;
}

// For 20 × 10 the spine runs from (5, 5) to (15, 5) with r = 5, and each corner bisector is 5√2 ≈
// 7.07 long, so the total is 10 + 28.28 ≈ 38.28.
TEST(MedialAxis, RectangleHasItsAxisAtHalfTheWidthAndFourCornerBisectors) {
  constexpr double t = 0.01;
  TFigure f("rectangle");
  f.Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  const TMedialAxis axis = MedialAxisCore(*f.galaxy, t);
  ASSERT_EQ(axis.status, kEngineOk);
  ASSERT_EQ(axis.regions.size(), 1u);
  const TAxisRegion& region = axis.regions[0];
  EXPECT_EQ(region.rings.size(), 1u);
  ASSERT_EQ(region.chains.size(), 5u);
  double length = 0;
  int corners = 0, spines = 0;
  for (const auto& chain : region.chains) {
    length += ChainLength(chain);
    const TAxisPoint a = chain.front(), b = chain.back();
    // A chain with both ends at radius 5 can only be the spine; any other must run from a corner
    // (r 0) to a spine end (r 5).
    if (std::fabs(a.r - 5) < t && std::fabs(b.r - 5) < t) {
      ++spines;
      EXPECT_NEAR(std::min(a.p.x, b.p.x), 5, t);
      EXPECT_NEAR(std::max(a.p.x, b.p.x), 15, t);
      EXPECT_NEAR(a.p.y, 5, t);
      EXPECT_NEAR(b.p.y, 5, t);
    } else {
      ++corners;
      EXPECT_NEAR(std::min(a.r, b.r), 0, t);
      EXPECT_NEAR(std::max(a.r, b.r), 5, t);
    }
  }
  EXPECT_EQ(spines, 1);
  EXPECT_EQ(corners, 4);
  EXPECT_NEAR(length, 10 + 4 * 5 * std::sqrt(2.0), 0.001);
}

TEST(MedialAxis, DiscIsOnePointAtItsCentre) {
  // Two tolerances, so a finer flattening of the arcs must not split the centre into extra chains.
  for (double t : {0.01, 0.001}) {
    TFigure f("disc");
    f.Circle({3, 4}, 10);
    const TMedialAxis axis = MedialAxisCore(*f.galaxy, t);
    ASSERT_EQ(axis.status, kEngineOk);
    ASSERT_EQ(axis.regions.size(), 1u);
    ASSERT_EQ(axis.regions[0].chains.size(), 1u) << t;
    const auto& chain = axis.regions[0].chains[0];
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_NEAR(chain[0].p.x, 3, t);
    EXPECT_NEAR(chain[0].p.y, 4, t);
    EXPECT_NEAR(chain[0].r, 10, t);
  }
}

// A polygon's corners turn by 10°: leaving a bisector out leaves
// r·(1/cos 5° − 1) ≈ 0.038 uncut, kept under t = 0.01, dropped under 0.05.
TEST(MedialAxis, CornerBisectorsStayWhereLeavingThemOutLeavesMoreThanTheTolerance) {
  // Each pair is a tolerance and the count of chain ends expected on the outline: one per kept
  // bisector of the 36 corners.
  for (const auto& [t, ends] : {std::pair{0.01, 36}, std::pair{0.05, 0}}) {
    TFigure f("36-gon");
    f.Polygon(RegularPolygon(36, 10));
    const TMedialAxis axis = MedialAxisCore(*f.galaxy, t);
    ASSERT_EQ(axis.status, kEngineOk);
    int atOutline = 0;
    for (const auto& chain : axis.regions[0].chains)
      for (const TAxisPoint* a : {&chain.front(), &chain.back()}) atOutline += a->r < t;
    EXPECT_EQ(atOutline, ends) << t;
  }
}

// At every vertex r is the distance to the outline; along each straight
// move between two vertices the linear r is never below the distance and
// above it by no more than t (with the flattening's t/4 either way).
TEST(MedialAxis, RadiusIsTheDistanceToTheOutlineAlongEveryMove) {
  // Convex, one concave corner, four concave corners, a hole, a circle alone and two separate
  // outlines.
  std::vector<TFigure> figures;
  figures.emplace_back("rectangle").Polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}});
  figures.emplace_back("L").Polygon({{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}});
  figures.emplace_back("cross").Polygon({{10, 0}, {20, 0}, {20, 10}, {30, 10}, {30, 20}, {20, 20},
                                         {20, 30}, {10, 30}, {10, 20}, {0, 20}, {0, 10}, {10, 10}});
  figures.emplace_back("square with a round hole").Polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}).Circle({9, 10}, 4);
  figures.emplace_back("disc").Circle({0, 0}, 5);
  figures.emplace_back("two islands").Polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}}).Circle({30, 0}, 3);
  for (double t : {0.01, 0.1}) {
    for (const TFigure& f : figures) {
      const TMedialAxis axis = MedialAxisCore(*f.galaxy, t);
      ASSERT_EQ(axis.status, kEngineOk) << f.name;
      // The flattening error must stay within the t/4 the radius checks below allow on top of t.
      EXPECT_LE(axis.chordError, t / 4) << f.name;
      std::size_t vertices = 0;
      for (const TAxisRegion& region : axis.regions)
        for (const auto& chain : region.chains) {
          for (const TAxisPoint& a : chain) {
            ++vertices;
            EXPECT_NEAR(a.r, f.outline.Distance(a.p), t / 4 + 1e-6) << f.name << " at " << a.p.x << "," << a.p.y;
          }
          for (std::size_t i = 1; i < chain.size(); ++i)
            for (double s : {0.25, 0.5, 0.75}) {
              const TAxisPoint &a = chain[i - 1], &b = chain[i];
              const TPointD p{a.p.x + s * (b.p.x - a.p.x), a.p.y + s * (b.p.y - a.p.y)};
              const double over = a.r + s * (b.r - a.r) - f.outline.Distance(p);
              EXPECT_GE(over, -t / 4 - 1e-6) << f.name;
              EXPECT_LE(over, t + t / 4 + 1e-6) << f.name;
            }
        }
      // Without at least one vertex the loops above would pass with nothing checked.
      EXPECT_GT(vertices, 0u) << f.name;
    }
  }
}

TEST(MedialAxis, IslandsAreRegionsOfTheirOwnAndOpenChainsTakeNoPart) {
  TFigure f("islands");
  // The outer square with the middle one as its hole is one region; the innermost square, inside
  // that hole, is a region of its own.
  f.Polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}}).Polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  f.Polygon({{15, 15}, {25, 15}, {25, 25}, {15, 25}});
  auto open = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  open->AddEntity(std::make_unique<TCommonLine>(ToF(TPointD{50, 0}), 0, ToF(TPointD{60, 0})));
  f.group->AddChain(std::move(open), false);
  const TMedialAxis axis = MedialAxisCore(*f.galaxy, 0.01);
  ASSERT_EQ(axis.status, kEngineOk);
  ASSERT_EQ(axis.regions.size(), 2u);
  std::size_t holes = 0;
  // Every ring past a region's first is counted as a hole; only the middle square should be one.
  for (const TAxisRegion& region : axis.regions) holes += region.rings.size() - 1;
  EXPECT_EQ(holes, 1u);

  TFigure none("open only");
  auto line = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  line->AddEntity(std::make_unique<TCommonLine>(ToF(TPointD{0, 0}), 0, ToF(TPointD{10, 0})));
  none.group->AddChain(std::move(line), false);
  // A galaxy of open chains only gives kEngineNothing.
  EXPECT_EQ(MedialAxisCore(*none.galaxy, 0.01).status, kEngineNothing);
  // A third argument of 16 makes the three-square figure too complex, and a NaN tolerance is
  // refused as bad input.
  EXPECT_EQ(MedialAxisCore(*f.galaxy, 0.01, 16).status, kEngineTooComplex);
  EXPECT_EQ(MedialAxisCore(*f.galaxy, std::nan("")).status, kEngineBadInput);
}

// A glyph's overlapping contours (one tag) fill as the font fills them:
// one region; the same contours of no character cut each other even-odd.
TEST(MedialAxis, ContoursOfOneCharacterAreUnitedBeforeTheEvenOddRule) {
  for (const auto& [tag, regions] : {std::pair{7, 1u}, std::pair{0, 2u}}) {
    TFigure f("overlap");
    // The squares share x 5 to 10; united they are one 15 × 10 region, while even-odd leaves the
    // shared part empty and gives two regions.
    f.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, tag).Polygon({{5, 0}, {15, 0}, {15, 10}, {5, 10}}, tag);
    const TMedialAxis axis = MedialAxisCore(*f.galaxy, 0.01);
    ASSERT_EQ(axis.status, kEngineOk);
    EXPECT_EQ(axis.regions.size(), regions) << tag;
  }
}

}  // namespace
}  // namespace qm::exchange
