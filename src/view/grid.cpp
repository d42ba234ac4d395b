/*
 * Snaps points to the construction grid and draws that grid onto the view. DefaultGridSettings
 * gives the starting settings. GridPoint moves one point to the nearest lattice point, working in
 * coordinates multiplied by the caller's factor. GridLattices works out, from the window's world
 * rectangle, where each lattice starts, its step and how many steps span the window. DrawGrid
 * turns those lattices into pixel columns and rows once per line and exclusive-ors crosses or net
 * lines into the window raster, then only notifies the view.
 */
#include "view/grid.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "view/open_canvas.h"

namespace qm::view {

TGridSettings DefaultGridSettings(double unitFactor, int screenColorIndex, int colorCount) {
  TGridSettings g;
  // A zero, negative, NaN or infinite unit factor counts as 1, so the spacing stays finite; factor
  // 2 gives spacing 5.
  const double unit = unitFactor > 0 && std::isfinite(unitFactor) ? unitFactor : 1;
  g.xSpacing = g.ySpacing = 10 / unit;
  // With 16 colours and the screen on entry 0 the grid takes entry 15, so it is not drawn in the
  // background's own entry.
  g.colorIndex = screenColorIndex == 0 && colorCount > 0 ? colorCount - 1 : 0;
  return g;
}

namespace {

// Rounds to the nearest integer, halves to even.
double RoundEven(double v) { return std::nearbyint(v); }

// Nearest multiple of the step counted from the origin: with origin 0 and step 10, 23 gives 20, 25
// gives 20 (2.5 rounds to 2) and 35 gives 40.
double Snap(double v, double origin, double step) { return origin + step * RoundEven((v - origin) / step); }

bool Usable(double step) { return step > 0 && std::isfinite(step); }

}  // namespace

TPointD GridPoint(const TGridSettings& grid, double factor, TPointD p) {
  // Only a zero factor is refused here, because the result is divided by it.
  if (!grid.show || !(factor != 0) || !Usable(grid.xSpacing) || !Usable(grid.ySpacing)) return p;
  const double x = p.x * factor, y = p.y * factor;
  const double sx = grid.xSpacing, ox = grid.xOrigin, oy = grid.yOrigin;
  TPointD q;
  if (!grid.isometric) {
    q = {Snap(x, ox, sx), Snap(y, oy, grid.ySpacing)};
  } else {
    // Rows of each isometric lattice lie sx·√3 apart, and the second lattice is shifted half a
    // step both ways. Together they form triangles with sides sx: with sx 10, the point (4, 8) is
    // 8.9 from (0, 0) but 1.2 from (5, 8.66), so b wins.
    const double r = sx * std::sqrt(3.0);
    const TPointD a{Snap(x, ox, sx), Snap(y, oy, r)};
    const TPointD b{Snap(x, ox + sx / 2, sx), Snap(y, oy + r / 2, r)};
    const double da = (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
    const double db = (b.x - x) * (b.x - x) + (b.y - y) * (b.y - y);
    q = db <= da ? b : a;
  }
  return {q.x / factor, q.y / factor};
}

// Returns how many lattices it filled: 0 for an unusable spacing, 1 for rectangular, 2 for
// isometric.
int GridLattices(const TGridSettings& grid, double wx1, double wy1, double wx2, double wy2, TGridLattice out[2]) {
  if (!Usable(grid.xSpacing) || !Usable(grid.ySpacing)) return 0;
  const double sx = grid.xSpacing;
  auto count = [](double span, double step) {
    const double n = RoundEven(span / step);
    // A count that is not finite or is absurdly large becomes -2, which lies below the -1 and 0
    // that DrawGrid starts from, so that lattice is skipped. A span of 100 at step 10 gives 10.
    return std::isfinite(n) && std::fabs(n) < 1e15 ? static_cast<long long>(n) : -2LL;
  };
  TGridLattice l;
  l.sx = sx;
  l.nx = count(wx2 - wx1, sx);
  l.x0 = Snap(wx1, grid.xOrigin, sx);
  if (!grid.isometric) {
    l.sy = grid.ySpacing;
    l.ny = count(wy2 - wy1, l.sy);
    l.y0 = Snap(wy1, grid.yOrigin, l.sy);
    out[0] = l;
    return 1;
  }
  const double r = sx * std::sqrt(3.0);
  l.sy = r;
  l.ny = count(wy2 - wy1, r);
  l.y0 = Snap(wy1, grid.yOrigin, r);
  out[0] = l;
  out[1] = l;
  out[1].x0 = l.x0 + sx / 2;
  out[1].y0 = l.y0 + r / 2;
  return 2;
}

void DrawGrid(const TGridSettings& grid, TOpenCanvas& view, long long maxPoints) {
  if (!grid.show) return;
  double wx1, wy1, wx2, wy2;
  view.WorldWindow(wx1, wy1, wx2, wy2);
  TGridLattice lattices[2];
  const int n = GridLattices(grid, wx1, wy1, wx2, wy2, lattices);
  // The pen colour is colour XOR background, so a background pixel turns into exactly the chosen
  // colour and a second pass restores it.
  const platform::Rgb c = view.Colors().At(grid.colorIndex), b = view.BackgroundColor();
  // The window's pen for overlays, exclusive-or: straight into its raster.
  const RasterPen pen{PackRgb(platform::Rgb{static_cast<std::uint8_t>(c.r ^ b.r), static_cast<std::uint8_t>(c.g ^ b.g),
                                            static_cast<std::uint8_t>(c.b ^ b.b)}),
                      1, false, RasterOp::Xor};
  TRaster& raster = view.WindowImage();
  // A point's column depends on its x alone and its row on its y alone:
  // each is converted once per lattice line (in single precision, as the
  // points always were), not once per point.
  std::vector<std::int32_t> colA, colB, rowA, rowB;
  auto column = [&](double x) { return view.WorldToPixelSingle(static_cast<float>(x), 0.0F).x; };
  auto row = [&](double y) { return view.WorldToPixelSingle(0.0F, static_cast<float>(y)).y; };
  bool drawn = false;
  for (int k = 0; k < n; ++k) {
    const TGridLattice& l = lattices[k];
    // The net starts one step before the snapped first point and draws each cell towards the next
    // point, so cells that begin left of or above the window still reach its edge. Crosses need no
    // such extra step. With nx 10 the net converts 12 columns and the crosses 11.
    const long long first = grid.net ? -1 : 0;
    if (l.nx < first || l.ny < first) continue;
    // The +2 covers the extra points on both sides. The default 400000 allows about 630 by 630
    // points.
    if ((l.nx + 2) * (l.ny + 2) > maxPoints) continue;
    const auto nx = static_cast<std::size_t>(l.nx - first + 1), ny = static_cast<std::size_t>(l.ny - first + 1);
    colA.resize(nx);
    colB.resize(nx);
    rowA.resize(ny);
    rowB.resize(ny);
    for (std::size_t i = 0; i < nx; ++i) {
      const double x = l.x0 + static_cast<double>(static_cast<long long>(i) + first) * l.sx;
      colA[i] = column(x);
      // The next column's pixel, where the net's cell edge ends.
      colB[i] = column(x + l.sx);
    }
    for (std::size_t j = 0; j < ny; ++j) {
      const double y = l.y0 + static_cast<double>(static_cast<long long>(j) + first) * l.sy;
      rowA[j] = row(y);
      rowB[j] = row(y + l.sy);
    }
    drawn = true;
    for (std::size_t i = 0; i < nx; ++i) {
      const std::int32_t ax = colA[i], bx = colB[i];
      for (std::size_t j = 0; j < ny; ++j) {
        const std::int32_t ay = rowA[j], by = rowB[j];
        if (!grid.net) {
          // Each cross has arms from 5 pixels before the point to 6 after it.
          raster.DrawLine(ax - 5, ay, ax + 6, ay, pen);
          raster.DrawLine(ax, ay - 5, ax, ay + 6, pen);
          continue;
        }
        // The net draws each cell's top edge. A rectangular cell then adds its right edge; an
        // isometric cell adds the two slanted sides meeting at the midpoint, which is the shifted
        // lattice's point.
        raster.DrawLine(ax, ay, bx, ay, pen);
        if (!grid.isometric) {
          raster.DrawLine(bx, ay, bx, by, pen);
        } else {
          const std::int32_t mx = (ax + bx) / 2, my = (ay + by) / 2;
          raster.DrawLine(bx, ay, mx, my, pen);
          raster.DrawLine(mx, my, ax, ay, pen);
        }
      }
    }
  }
  // The lines went straight into the window raster, so a notification is enough; nothing is
  // rebuilt.
  if (drawn) view.Invalidate();
}

}  // namespace qm::view
