/*
 * Measures a G-code program by walking its moves in order from a start at the XY origin and the
 * first move's Z. Rapids count toward travel only after the first cut. Every move adds length over
 * rate to the time. Cutting moves grow the extents, and arcs also add their axis extremes found by
 * ArcExtremes.
 */
#include "cam/estimate.h"

#include <algorithm>
#include <cmath>

namespace qm::cam {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The swept angle, in (0, 2π]: an arc that ends where it starts is whole.
double Sweep(TPointD from, TPointD to, TPointD c, bool ccw) {
  // The angle difference is pushed into the sweep's sense: counterclockwise from 0 to π/2 gives
  // π/2, while clockwise gives 3π/2. Equal angles give 2π either way, so a closed arc counts as
  // whole.
  double a = std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x);
  if (ccw) {
    while (a <= 0) a += 2 * kPi;
  } else {
    while (a >= 0) a -= 2 * kPi;
    a = -a;
  }
  return a;
}

void Grow(TProgramMeasures& m, double x, double y, double z) {
  // The first cut point sets both min and max, so the extents never include the default-made
  // corners.
  if (!m.anyCut) {
    m.min = m.max = {x, y, z};
    m.anyCut = true;
    return;
  }
  m.min = {std::min(m.min.x, x), std::min(m.min.y, y), std::min(m.min.z, z)};
  m.max = {std::max(m.max.x, x), std::max(m.max.y, y), std::max(m.max.z, z)};
}

}  // namespace

int ArcExtremes(TPointD from, TPointD to, TPointD centre, bool ccw, TPointD out[4]) {
  const double r = std::hypot(from.x - centre.x, from.y - centre.y);
  const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
  const double sweep = Sweep(from, to, centre, ccw);
  int n = 0;
  for (int q = 0; q < 4; ++q) {
    const double a = q * kPi / 2;
    // The angle along the sweep from the start to each axis direction is normalised to [0, 2π) and
    // kept when within the sweep. A counterclockwise quarter from (r,0) to (0,r) gives d of 0 and
    // π/2, which are both taken, and π and 3π/2, which are both dropped.
    double d = ccw ? a - a0 : a0 - a;  // how far along the sweep the axis direction lies
    d = std::fmod(d, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    if (d <= sweep) out[n++] = {centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
  }
  return n;
}

TProgramMeasures MeasureProgram(const TGcodeProgram& program, double rapidRate) {
  TProgramMeasures m;
  double minutes = 0;
  bool cutSeen = false;
  TPoint3 pos;
  bool first = true;
  for (const TMove& mv : program.moves) {
    if (first) {
      // Starting at the first move's own Z makes its Z change zero, while its XY is measured from
      // the origin.
      pos = {0, 0, mv.end.z};
      first = false;
    }
    const double dx = mv.end.x - pos.x, dy = mv.end.y - pos.y, dz = mv.end.z - pos.z;
    const double xy = std::hypot(dx, dy);
    switch (mv.kind) {
      case TMoveKind::Rapid:
        ++m.rapid;
        if (cutSeen) m.travel += xy;
        // Rapids add time only when a rate is given; with a rate of 0 or less they add none.
        if (rapidRate > 0) minutes += std::sqrt(xy * xy + dz * dz) / rapidRate;
        break;
      case TMoveKind::Linear:
        ++m.linear;
        m.cutLength += xy;
        if (dz < 0) m.plungeLength += -dz;
        minutes += std::sqrt(xy * xy + dz * dz) / mv.feed;
        Grow(m, mv.end.x, mv.end.y, mv.end.z);
        cutSeen = true;
        break;
      case TMoveKind::ArcCw:
      case TMoveKind::ArcCcw: {
        ++m.arc;
        const bool ccw = mv.kind == TMoveKind::ArcCcw;
        const TPointD from{pos.x, pos.y}, to{mv.end.x, mv.end.y};
        const double r = std::hypot(from.x - mv.centre.x, from.y - mv.centre.y);
        const double len = r * Sweep(from, to, mv.centre, ccw);
        m.cutLength += len;
        minutes += len / mv.feed;
        Grow(m, mv.end.x, mv.end.y, mv.end.z);
        TPointD ext[4];
        const int n = ArcExtremes(from, to, mv.centre, ccw, ext);
        for (int k = 0; k < n; ++k) Grow(m, ext[k].x, ext[k].y, mv.end.z);
        cutSeen = true;
        break;
      }
    }
    // Every move counts toward the depth, rapids included.
    m.maxDepth = std::max(m.maxDepth, -mv.end.z);
    pos = mv.end;
  }
  // Minutes become seconds before the program's dwell is added.
  m.estimatedTime = minutes * 60 + program.dwell;
  return m;
}

}  // namespace qm::cam
