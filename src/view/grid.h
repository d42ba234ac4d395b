#pragma once
// The construction grid: a rectangular or isometric lattice of points drawn
// over the view (as a net of lines or as crosses) that the grid snap of the
// drafting tools picks from. The settings are those of the grid dialog,
// which keeps them for the whole run; nothing of the grid is stored in the
// drawing.
#include <cstdint>

#include "geom/geometry.h"
#include "platform/palette.h"

namespace qm::view {

class TOpenCanvas;

struct TGridSettings {
  double xOrigin = 0, yOrigin = 0;    // XorgCE, YorgCE
  double xSpacing = 10, ySpacing = 10;  // XSpaceCE, YSpaceCE (1e-05 … 10000000)
  bool show = false;                  // ShowCB "Show &Grid"
  bool net = true;                    // NetGridCB "&Net display": lines instead of crosses
  bool isometric = false;             // IsoGridCB "&Isometric grid": only the x spacing counts
  int colorIndex = 0;                 // Colors: an entry of the colour table
};

inline constexpr double kGridMinSpacing = 1e-05, kGridMaxSpacing = 10000000;

// The default settings for a drawing unit: spacing 10 mm in that unit, the
// colour entry 0 (the last entry when the background is entry 0).
TGridSettings DefaultGridSettings(double unitFactor, int screenColorIndex, int colorCount);

// The grid point for the grid snap: the point is multiplied by `factor`,
// moved to the nearest lattice point (rectangular, or the nearer of the two
// isometric lattices, the shifted one on a tie) and divided by `factor`
// again. Unchanged while the grid is hidden.
TPointD GridPoint(const TGridSettings& grid, double factor, TPointD p);

// The lattice that DrawGrid covers the window with: its first point, its
// counts and steps (two lattices for the isometric grid).
struct TGridLattice {
  double x0 = 0, y0 = 0, sx = 1, sy = 1;
  long long nx = -2, ny = -2;
};
int GridLattices(const TGridSettings& grid, double wx1, double wy1, double wx2, double wy2, TGridLattice out[2]);

// Draws the grid straight onto the view's window with an exclusive-or pen
// (the chosen colour XOR the background), so drawing it twice removes it.
// Nothing is drawn while the grid is hidden. Lattices that would need more
// than `maxPoints` points are skipped: at that density the grid is a solid
// area and says nothing.
void DrawGrid(const TGridSettings& grid, TOpenCanvas& view, long long maxPoints = 400000);

}  // namespace qm::view
