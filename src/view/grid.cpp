#include "view/grid.h"

#include <cmath>

#include "view/open_canvas.h"

namespace qm::view {

TGridSettings DefaultGridSettings(double unitFactor, int screenColorIndex, int colorCount) {
  TGridSettings g;
  const double unit = unitFactor > 0 && std::isfinite(unitFactor) ? unitFactor : 1;
  g.xSpacing = g.ySpacing = 10 / unit;
  g.colorIndex = screenColorIndex == 0 && colorCount > 0 ? colorCount - 1 : 0;
  return g;
}

namespace {

// Rounds to the nearest integer, halves to even.
double RoundEven(double v) { return std::nearbyint(v); }

double Snap(double v, double origin, double step) { return origin + step * RoundEven((v - origin) / step); }

bool Usable(double step) { return step > 0 && std::isfinite(step); }

}  // namespace

TPointD GridPoint(const TGridSettings& grid, double factor, TPointD p) {
  if (!grid.show || !(factor != 0) || !Usable(grid.xSpacing) || !Usable(grid.ySpacing)) return p;
  const double x = p.x * factor, y = p.y * factor;
  const double sx = grid.xSpacing, ox = grid.xOrigin, oy = grid.yOrigin;
  TPointD q;
  if (!grid.isometric) {
    q = {Snap(x, ox, sx), Snap(y, oy, grid.ySpacing)};
  } else {
    const double r = sx * std::sqrt(3.0);
    const TPointD a{Snap(x, ox, sx), Snap(y, oy, r)};
    const TPointD b{Snap(x, ox + sx / 2, sx), Snap(y, oy + r / 2, r)};
    const double da = (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y);
    const double db = (b.x - x) * (b.x - x) + (b.y - y) * (b.y - y);
    q = db <= da ? b : a;
  }
  return {q.x / factor, q.y / factor};
}

int GridLattices(const TGridSettings& grid, double wx1, double wy1, double wx2, double wy2, TGridLattice out[2]) {
  if (!Usable(grid.xSpacing) || !Usable(grid.ySpacing)) return 0;
  const double sx = grid.xSpacing;
  auto count = [](double span, double step) {
    const double n = RoundEven(span / step);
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
  Pen& pen = view.PenOf(Surface::Screen);
  const Pen saved = pen;
  const platform::Rgb c = view.Colors().At(grid.colorIndex), b = view.BackgroundColor();
  pen = Pen{platform::Rgb{static_cast<std::uint8_t>(c.r ^ b.r), static_cast<std::uint8_t>(c.g ^ b.g),
                          static_cast<std::uint8_t>(c.b ^ b.b)},
            1, PenStyle::Solid, PenMode::Xor};
  auto pixel = [&](double x, double y) {
    return view.WorldToPixelSingle(static_cast<float>(x), static_cast<float>(y));
  };
  for (int k = 0; k < n; ++k) {
    const TGridLattice& l = lattices[k];
    const long long first = grid.net ? -1 : 0;
    if (l.nx < first || l.ny < first) continue;
    if ((l.nx + 2) * (l.ny + 2) > maxPoints) continue;
    for (long long i = first; i <= l.nx; ++i) {
      for (long long j = first; j <= l.ny; ++j) {
        const double x = l.x0 + static_cast<double>(i) * l.sx, y = l.y0 + static_cast<double>(j) * l.sy;
        const TPixelPoint a = pixel(x, y);
        if (!grid.net) {
          view.DrawPixelLine(Surface::Screen, a.x - 5, a.y, a.x + 6, a.y);
          view.DrawPixelLine(Surface::Screen, a.x, a.y - 5, a.x, a.y + 6);
          continue;
        }
        const TPixelPoint bp = pixel(x + l.sx, y + l.sy);
        view.DrawPixelLine(Surface::Screen, a.x, a.y, bp.x, a.y);
        if (!grid.isometric) {
          view.DrawPixelLine(Surface::Screen, bp.x, a.y, bp.x, bp.y);
        } else {
          const std::int32_t mx = (a.x + bp.x) / 2, my = (a.y + bp.y) / 2;
          view.DrawPixelLine(Surface::Screen, bp.x, a.y, mx, my);
          view.DrawPixelLine(Surface::Screen, mx, my, a.x, a.y);
        }
      }
    }
  }
  pen = saved;
}

}  // namespace qm::view
