#include "cam/regions.h"

#include <gtest/gtest.h>

#include "cam/cam_fixtures.h"

namespace qm::cam {
namespace {

using namespace test;

double Area(const TCamGeometry& g, std::size_t group = 0) {
  const double s = g.bridge.Scale();
  double a = 0;
  for (const auto& p : g.regions[group]) a += ClipperLib::Area(p) / (s * s);
  return a;
}

// A character's overlapping contours are united before the layer's
// even-odd rule: they cut no hole into each other. Its counter (a contour
// of the opposite direction) stays a hole; two characters that overlap
// each other are even-odd, as every engine's regions are.
TEST(CamRegions, CharactersUnitedFirstThenEvenOdd) {
  struct Case {
    const char* what;
    std::unique_ptr<TCommonGalaxy> galaxy;
    double area;
  };
  Case cases[] = {
      {"one glyph, overlapping contours", Galaxy(Rect(0, 0, 10, 4, 1), Rect(3, 0, 7, 10, 1)), 40 + 24},
      {"the same untagged", Galaxy(Rect(0, 0, 10, 4), Rect(3, 0, 7, 10)), 40 + 40 - 2 * 16},
      {"a glyph with a counter", Galaxy(Rect(0, 0, 10, 10, 1), Rect(3, 3, 7, 7, 1, true)), 100 - 16},
      {"two glyphs overlapping", Galaxy(Rect(0, 0, 10, 4, 1), Rect(3, 0, 7, 10, 2)), 40 + 40 - 2 * 16},
      {"a circle", Galaxy(Circle(0, 0, 5)), M_PI * 25},
  };
  for (Case& c : cases) {
    TCamGeometry g;
    ASSERT_TRUE(BuildGeometry(*c.galaxy, 0.01, 1, g).ok()) << c.what;
    ASSERT_EQ(g.regions.size(), 1u);
    EXPECT_NEAR(Area(g), c.area, 0.05) << c.what;
  }
}

TEST(CamRegions, OutputUnitsAndOrigin) {
  auto g = Galaxy(Rect(10, 20, 35.4, 45.4));
  ToOutputUnits(*g, 1 / 25.4, TOrigin::LowerLeft);
  Vec3f mn, mx;
  g->GetExtent(mn, mx);
  EXPECT_NEAR(mn.x, 0, 1e-6);
  EXPECT_NEAR(mn.y, 0, 1e-6);
  EXPECT_NEAR(mx.x, 1, 1e-6);
  EXPECT_NEAR(mx.y, 1, 1e-6);
}

}  // namespace
}  // namespace qm::cam
