/*
 * CollectOutput turns a galaxy into one TOutGroup per group. It scales entities to millimetres,
 * chains pieces within kJoinGap into runs, and marks a run closed when its ends meet.
 * BulgeArcGeometry finds the centre, radius, start angle and sweep of a bulge arc, and FlattenArc
 * uses them to replace an arc with chord points within a given sagitta. TCollector holds the
 * current run and the group it goes into, so Flush must run before the target group changes.
 */
#include "exchange/formats/galaxy_paths.h"

#include <algorithm>
#include <cmath>

#include "common/common_objects.h"

namespace qm::exchange::formats {

// The offset (1 − b²)/(4b) is measured in chords. For example, (0,0)→(2,0) with bulge 1 gives
// offset 0, centre (1,0), r = 2·2/4 = 1, sweep π and start angle π.
TBulgeArc BulgeArcGeometry(double x1, double y1, double x2, double y2, double bulge) {
  TBulgeArc arc;
  const double dx = x2 - x1, dy = y2 - y1;
  const double c = std::hypot(dx, dy);
  arc.sweep = 4 * std::atan(bulge);
  // For a zero chord or a zero bulge, only the start point as centre and the sweep are filled in.
  if (c == 0 || bulge == 0) {
    arc.cx = x1;
    arc.cy = y1;
    return arc;
  }
  // The centre lies on the chord's perpendicular bisector, on the left of
  // a→b for a counter-clockwise minor arc.
  const double off = (1 - bulge * bulge) / (4 * bulge);  // × chord
  arc.cx = (x1 + x2) / 2 - dy * off;
  arc.cy = (y1 + y2) / 2 + dx * off;
  arc.r = c * (1 + bulge * bulge) / (4 * std::fabs(bulge));
  arc.start = std::atan2(y1 - arc.cy, x1 - arc.cx);
  return arc;
}

// Appends the interior chord points and then (x2, y2) exactly. The start point is never appended,
// so calls can be chained along a path.
void FlattenArc(double x1, double y1, double x2, double y2, double bulge, double sagitta,
                std::vector<TCurvePoint>& out) {
  const TBulgeArc arc = BulgeArcGeometry(x1, y1, x2, y2, bulge);
  int n = 1;
  // When the radius is no larger than the sagitta, a single chord is always close enough.
  if (arc.r > sagitta && bulge != 0) {
    // A chord spanning angle φ lies r(1 − cos(φ/2)) from the arc.
    const double step = 2 * std::acos(1 - sagitta / arc.r);
    // For example, r = 1 with sagitta 0.01 gives a step of about 0.283 rad. A half turn then needs
    // ceil(π/0.283) = 12 chords. The count is capped at 100000.
    n = static_cast<int>(std::min(1e5, std::ceil(std::fabs(arc.sweep) / step)));
    n = std::max(n, 1);
  }
  for (int i = 1; i < n; ++i) {
    const double a = arc.start + arc.sweep * i / n;
    out.push_back({arc.cx + arc.r * std::cos(a), arc.cy + arc.r * std::sin(a)});
  }
  out.push_back({x2, y2});
}

namespace {

constexpr double kJoinGap = 1e-6;  // mm; entities farther apart start a new run

struct TCollector {
  double f;  // mm per drawing unit
  double curveTolerance;
  TConvertReport& report;
  TOutGroup* group = nullptr;
  TOutRun run;

  // A run is closed when its last end lies within kJoinGap of its first start. The run is reset
  // even when it was empty.
  void Flush() {
    if (!run.pieces.empty()) {
      const TOutPiece& a = run.pieces.front();
      const TOutPiece& b = run.pieces.back();
      run.closed = std::hypot(a.x1 - b.x2, a.y1 - b.y2) <= kJoinGap;
      group->runs.push_back(std::move(run));
    }
    run = {};
  }

  // A piece whose start is more than kJoinGap from the previous piece's end starts a new run.
  void Add(const TOutPiece& p) {
    if (!run.pieces.empty()) {
      const TOutPiece& last = run.pieces.back();
      if (std::hypot(last.x2 - p.x1, last.y2 - p.y1) > kJoinGap) Flush();
    }
    run.pieces.push_back(p);
  }

  void Entity(const TCommonGraphObj& e) {
    switch (e.ClassKind()) {
      case kCommonLine:
      case kCommon5XLine: {
        TOutPiece p;
        p.x1 = e.P1.x * f, p.y1 = e.P1.y * f, p.x2 = e.P2.x * f, p.y2 = e.P2.y * f;
        // Zero-length lines are dropped.
        if (p.x1 != p.x2 || p.y1 != p.y2) Add(p);
        break;
      }
      case kCommonArc: {
        const auto& a = static_cast<const TCommonArc&>(e);
        TOutPiece p;
        p.x1 = a.P1.x * f, p.y1 = a.P1.y * f, p.x2 = a.P2.x * f, p.y2 = a.P2.y * f;
        // The common model's straight-arc rule.
        const double b = std::fabs(a.Bulge);
        // max(b, 1e-300) avoids dividing by zero when the bulge is 0; such a bulge is then treated
        // as straight by the b <= 1e-4 test anyway.
        const double radius = std::hypot(p.x2 - p.x1, p.y2 - p.y1) * (1 + b * b) / (4 * std::max(b, 1e-300));
        const bool straight = b <= 1e-4 || radius <= 0.001;
        if (!straight) {
          p.kind = TOutPiece::Kind::Arc;
          p.bulge = a.Bulge;
        }
        if (p.x1 != p.x2 || p.y1 != p.y2) Add(p);
        break;
      }
      case kCommonCircle: {
        const auto& c = static_cast<const TCommonCircle&>(e);
        // A circle always forms its own closed one-piece run, so the pending run is flushed first.
        // Its start and end are set at the rightmost point (cx + r, cy). A zero radius adds
        // nothing.
        Flush();
        TOutPiece p;
        p.kind = TOutPiece::Kind::Circle;
        p.cx = c.Centre.x * f, p.cy = c.Centre.y * f, p.r = std::fabs(c.Radius) * f;
        p.x1 = p.x2 = p.cx + p.r;
        p.y1 = p.y2 = p.cy;
        if (p.r > 0) {
          run.pieces.push_back(p);
          run.closed = true;
          group->runs.push_back(std::move(run));
          run = {};
        }
        break;
      }
      case kCommonSpline: {
        const auto& s = static_cast<const TCommonSpline&>(e);
        TForeignPath path;
        // f is copied into the lambda, and the points it answers are already in millimetres. The
        // tolerance is therefore in millimetres too.
        const double ff = f;
        AppendCurve(
            path,
            [&s, ff](double t) {
              const Vec3d q = s.At(t);
              return TCurvePoint{q.x * ff, q.y * ff};
            },
            0, 1, curveTolerance);
        for (std::size_t i = 0; i + 1 < path.vertices.size(); ++i) {
          const TForeignVertex& v = path.vertices[i];
          const TForeignVertex& w = path.vertices[i + 1];
          TOutPiece p;
          p.x1 = v.x, p.y1 = v.y, p.x2 = w.x, p.y2 = w.y;
          if (v.bulge != 0) {
            p.kind = TOutPiece::Kind::Arc;
            p.bulge = v.bulge;
          }
          Add(p);
        }
        break;
      }
      default:
        // Points are counted under "POINT" and every other kind under "other".
        ++report.skipped[e.ClassKind() == kCommonPoint ? "POINT" : "other"];
        break;
    }
  }
};

}  // namespace

std::vector<TOutGroup> CollectOutput(const TCommonGalaxy& galaxy, double unitFactor, double curveTolerance,
                                     TConvertReport& report) {
  std::vector<TOutGroup> groups;
  TCollector c{unitFactor, curveTolerance, report, nullptr, {}};
  for (const auto& g : galaxy.Groups()) {
    groups.push_back({g->Name, g->Colour, {}});
    // c.group points into groups. It is set again after each push_back, which may reallocate, and
    // no run is left pending across groups because each chain ends with a Flush.
    c.group = &groups.back();
    // Depth-first, parents before children, without recursion: nesting
    // depth is bounded only by memory.
    std::vector<const TCommonChain*> stack{&g->Root()};
    while (!stack.empty()) {
      const TCommonChain* chain = stack.back();
      stack.pop_back();
      for (const auto& e : chain->Entities())
        if (e) c.Entity(*e);
      // The flush after each chain keeps runs from joining pieces of different chains.
      c.Flush();
      const auto& kids = chain->Children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (*it) stack.push_back(it->get());
    }
  }
  return groups;
}

}  // namespace qm::exchange::formats
