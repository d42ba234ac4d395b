/*
 * Draws a read-back program on the canvas and measures its XY extents. Chords turns each move into
 * straight segments, splitting arcs finely enough for one pixel. DrawToolpath and ToolpathExtents
 * both walk the moves from the first move's end, so that move serves only as the start position.
 * PlaceInDrawing only shifts coordinates; scaling to drawing units happens when drawing or
 * measuring.
 */
#include "cam/toolpath_draw.h"

#include <algorithm>
#include <cmath>

#include "cam/estimate.h"
#include "model/canvas.h"

namespace qm::cam {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Calls f(from, to) for every chord of the move (arcs split finely enough
// for `pixel`, in program units).
template <class F>
void Chords(const TPoint3& from, const TMove& m, double pixel, F&& f) {
  // A straight move is a single chord.
  if (m.kind == TMoveKind::Rapid || m.kind == TMoveKind::Linear) {
    f(TPointD{from.x, from.y}, TPointD{m.end.x, m.end.y});
    return;
  }
  const bool ccw = m.kind == TMoveKind::ArcCcw;
  const double r = std::hypot(from.x - m.centre.x, from.y - m.centre.y);
  const double a0 = std::atan2(from.y - m.centre.y, from.x - m.centre.x);
  // The sweep is brought into (0, 2π] for counter-clockwise and [-2π, 0) for clockwise, so an arc
  // whose end equals its start is a full circle.
  double sweep = std::atan2(m.end.y - m.centre.y, m.end.x - m.centre.x) - a0;
  if (ccw) {
    while (sweep <= 0) sweep += 2 * kPi;
  } else {
    while (sweep >= 0) sweep -= 2 * kPi;
  }
  // The step angle whose chord deviates from the arc by one pixel: r(1 − cos(θ/2)) = pixel. For r
  // = 10 and pixel = 0.01 the step is about 0.0894 rad, so a quarter turn takes 18 chords. A
  // radius not above one pixel uses quarter-turn steps.
  const double step = r > pixel ? 2 * std::acos(1 - pixel / r) : kPi / 2;
  // The 1e-6 floor avoids dividing by zero; the count stays between 1 and 4096 chords.
  const int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6))), 1, 4096);
  TPointD prev{from.x, from.y};
  for (int k = 1; k <= n; ++k) {
    const double a = a0 + sweep * k / n;
    // The last chord ends on the exact end point, not a computed one, so the next move starts
    // without drift.
    const TPointD p = k == n ? TPointD{m.end.x, m.end.y} : TPointD{m.centre.x + r * std::cos(a), m.centre.y + r * std::sin(a)};
    f(prev, p);
    prev = p;
  }
}

}  // namespace

void PlaceInDrawing(TGcodeProgram& program, const TPlacement& at) {
  for (TMove& m : program.moves) {
    m.end.x += at.shift.x;
    m.end.y += at.shift.y;
    m.centre.x += at.shift.x;
    m.centre.y += at.shift.y;
  }
}

void DrawToolpath(TCanvas& canvas, const TGcodeProgram& program, double scale) {
  // An empty program or a scale that is not positive, NaN included, draws nothing.
  if (program.moves.empty() || !(scale > 0)) return;
  double deepest = 0;
  // The most negative Z of any move, 0 when nothing goes below the top.
  for (const TMove& m : program.moves) deepest = std::min(deepest, m.end.z);
  // One screen pixel expressed in program units.
  const double pixel = canvas.PixelSize() / scale;
  TPoint3 pos = program.moves.front().end;
  for (std::size_t i = 1; i < program.moves.size(); ++i) {
    const TMove& m = program.moves[i];
    if (m.kind == TMoveKind::Rapid) {
      canvas.SetPen({128, 128, 128});
      canvas.PenOf(Surface::Buffer).style = PenStyle::Dotted;
    } else {
      // Depth 0 light blue, the deepest cut dark blue.
      const double f = deepest < 0 ? std::clamp(std::min(pos.z, m.end.z) / deepest, 0.0, 1.0) : 1.0;
      canvas.SetPen({static_cast<std::uint8_t>(150 - 150 * f), static_cast<std::uint8_t>(200 - 170 * f),
                     static_cast<std::uint8_t>(255 - 75 * f)});
    }
    Chords(pos, m, pixel, [&](TPointD a, TPointD b) {
      canvas.DrawLine(false, false, {a.x * scale, a.y * scale}, {b.x * scale, b.y * scale});
    });
    pos = m.end;
  }
  // Restores the solid style so later drawing is not dotted.
  canvas.PenOf(Surface::Buffer).style = PenStyle::Solid;
}

bool ToolpathExtents(const TGcodeProgram& program, double scale, TPointD& min, TPointD& max) {
  // Fewer than two moves leaves no move after the first.
  if (program.moves.size() < 2) return false;
  // The box starts at the first move's end.
  min = max = {program.moves.front().end.x, program.moves.front().end.y};
  auto grow = [&](double x, double y) {
    min = {std::min(min.x, x), std::min(min.y, y)};
    max = {std::max(max.x, x), std::max(max.y, y)};
  };
  TPoint3 pos = program.moves.front().end;
  for (std::size_t i = 1; i < program.moves.size(); ++i) {
    const TMove& m = program.moves[i];
    grow(m.end.x, m.end.y);
    // An arc can bulge past its end points, so its axis extremes (at most four, the array's size)
    // are added too.
    if (m.kind == TMoveKind::ArcCw || m.kind == TMoveKind::ArcCcw) {
      TPointD ext[4];
      const int n = ArcExtremes({pos.x, pos.y}, {m.end.x, m.end.y}, m.centre, m.kind == TMoveKind::ArcCcw, ext);
      for (int k = 0; k < n; ++k) grow(ext[k].x, ext[k].y);
    }
    pos = m.end;
  }
  // Scaled to drawing units only at the end.
  min = {min.x * scale, min.y * scale};
  max = {max.x * scale, max.y * scale};
  return true;
}

}  // namespace qm::cam
