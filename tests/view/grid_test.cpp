/*
 * Tests the drawing grid. They check the lattices that cover a window, snapping a point to the
 * nearest lattice point while the grid is shown, the defaults chosen from the unit and the
 * background, and that drawing the grid a second time restores the window raster exactly.
 */
#include "view/grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/open_canvas.h"

namespace qm::view {
namespace {

TEST(Grid, LatticeCoversTheWindowFromTheNearestOriginMultiple) {
  TGridSettings g;
  TGridLattice l[2];
  // With the default spacing of 10, the window from -3 to 27 starts at 0 and holds the points 0,
  // 10 and 20 across. The isometric setting adds a second lattice shifted by (5, 5√3).
  ASSERT_EQ(GridLattices(g, -3, -3, 27, 17, l), 1);
  EXPECT_EQ(l[0].x0, 0);  // round(-0.3) = 0
  EXPECT_EQ(l[0].y0, 0);
  EXPECT_EQ(l[0].nx, 3);
  EXPECT_EQ(l[0].ny, 2);
  g.isometric = true;
  ASSERT_EQ(GridLattices(g, -3, -3, 27, 17, l), 2);
  EXPECT_NEAR(l[1].x0, 5, 1e-12);
  EXPECT_NEAR(l[1].y0, 5 * std::sqrt(3.0), 1e-12);
}

TEST(Grid, SnapsToTheNearestLatticePointOnlyWhileShown) {
  TGridSettings g;
  EXPECT_EQ(GridPoint(g, 1, {14, 6}), (TPointD{14, 6}));
  g.show = true;
  EXPECT_EQ(GridPoint(g, 1, {14, 6}), (TPointD{10, 10}));
  EXPECT_EQ(GridPoint(g, 1, {15, 25}), (TPointD{20, 20}));  // halves to even
  g.xOrigin = 1;
  g.ySpacing = 4;
  // With xOrigin 1 the x lattice becomes 1, 11, 21 and so on, and with ySpacing 4 the y lattice
  // becomes 0, 4, 8. So the point (14, 6) snaps to (11, 8).
  EXPECT_EQ(GridPoint(g, 1, {14, 6}), (TPointD{11, 8}));
  // Isometric: the shifted lattice is nearer to (5, 8).
  g = {};
  g.show = g.isometric = true;
  const TPointD q = GridPoint(g, 1, {5, 8});
  EXPECT_NEAR(q.x, 5, 1e-12);
  EXPECT_NEAR(q.y, 5 * std::sqrt(3.0), 1e-12);
  EXPECT_EQ(GridPoint(g, 1, {1, 1}), (TPointD{0, 0}));
}

TEST(Grid, DefaultsFollowTheUnitAndTheBackground) {
  EXPECT_NEAR(DefaultGridSettings(25.4, 19, 20).xSpacing, 10 / 25.4, 1e-15);
  // A second argument of 19 gives colour index 0, while 0 gives 19.
  EXPECT_EQ(DefaultGridSettings(1, 19, 20).colorIndex, 0);
  EXPECT_EQ(DefaultGridSettings(1, 0, 20).colorIndex, 19);
}

// This runs for all four combinations of net and isometric. The second draw must bring back every
// pixel of the first raster.
TEST(Grid, DrawingTwiceRemovesIt) {
  for (bool net : {true, false}) {
    for (bool iso : {false, true}) {
      TOpenCanvas v;
      v.SetViewBounds(0, 0, 200, 300);
      v.SetWindow({-3, -3, 27, 17});
      v.Refresh();
      const TRaster& w = v.WindowImage();
      const std::vector<std::uint32_t> before(w.Data(), w.Data() + w.Width() * w.Height());
      auto pixels = [&] { return std::vector<std::uint32_t>(w.Data(), w.Data() + w.Width() * w.Height()); };
      TGridSettings g;
      g.show = true;
      g.net = net;
      g.isometric = iso;
      DrawGrid(g, v);
      EXPECT_NE(pixels(), before) << net << iso;
      DrawGrid(g, v);
      EXPECT_EQ(pixels(), before) << net << iso;
    }
  }
}

}  // namespace
}  // namespace qm::view
