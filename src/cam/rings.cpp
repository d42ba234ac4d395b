/*
 * Supplies the helpers that clear an area in rings. OffsetRegion and RegionArea work on Clipper
 * regions, and SegmentInside decides whether a straight link stays within an area by using the
 * side test. CutRings and CutRun drive a TToolpathBuilder: they stay down when the builder's
 * position allows it and otherwise start a fresh cut through StartCutAt. TravelAfterFirstCut and
 * FormatLength measure and print the results.
 */
#include "cam/rings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace qm::cam {

namespace {

using ClipperLib::IntPoint;

// Orientation of c against a → b: > 0 left, < 0 right, 0 collinear. The
// products stay far inside a double's exact range for the bridge's
// coordinates (|X|, |Y| ≤ 5·10^8).
double Side(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
  return static_cast<double>(b.X - a.X) * static_cast<double>(c.Y - a.Y) -
         static_cast<double>(b.Y - a.Y) * static_cast<double>(c.X - a.X);
}

bool Crosses(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
  const double s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
  // Only proper crossings count. A touch at an endpoint, or a collinear overlap, gives a zero side
  // and is not a crossing.
  return ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0));
}

}  // namespace

ClipperLib::Paths OffsetRegion(const ClipperLib::Paths& region, double delta, double arcTolerance) {
  // The arc tolerance is floored at 0.25 integer units.
  ClipperLib::ClipperOffset offset(2, std::max(arcTolerance, 0.25));
  offset.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths out;
  offset.Execute(out, delta);
  return out;
}

double RegionArea(const ClipperLib::Paths& region) {
  double a = 0;
  for (const auto& p : region) a += ClipperLib::Area(p);
  return a;
}

bool SegmentInside(const ClipperLib::Paths& area, const IntPoint& a, const IntPoint& b) {
  for (const auto& path : area) {
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i)
      if (Crosses(a, b, path[i], path[(i + 1) % n])) return false;
  }
  // When no edge is crossed, the segment lies wholly in or wholly out apart from touches, so its
  // midpoint decides. The midpoint is truncated to integers.
  const IntPoint mid{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
  int winding = 0;
  for (const auto& path : area) {
    const int in = ClipperLib::PointInPolygon(mid, path);
    if (in < 0) return true;  // on an edge: still inside the closed area
    // The winding adds 1 for each positive (outer) contour holding the midpoint and subtracts 1
    // for each hole. A point in a hole of an outer contour therefore nets 0 and counts as outside.
    if (in > 0) winding += ClipperLib::Orientation(path) ? 1 : -1;
  }
  return winding > 0;
}

void CutRun(TToolpathBuilder& builder, const std::vector<TPoint3>& run, std::int32_t chain) {
  if (run.empty()) return;
  const TPoint3 pos = builder.Position();
  // Staying down needs the same XY and a Z below the safe height; in any other case StartCutAt
  // makes the rapid and the plunge.
  if (builder.Started() && pos.x == run[0].x && pos.y == run[0].y && pos.z < builder.SafeZ())
    builder.LineTo(run[0], chain);  // already down here: no lift
  else
    builder.StartCutAt(run[0], chain);
  for (std::size_t i = 1; i < run.size(); ++i) builder.LineTo(run[i], chain);
}

int CutRings(TToolpathBuilder& builder, const exchange::TBridge& bridge, const ClipperLib::Paths& rings, double z,
             const ClipperLib::Paths& area, std::int32_t chain) {
  int cut = 0;
  for (const ClipperLib::Path& ring : rings) {
    if (ring.size() < 3) continue;
    const TPoint3 pos = builder.Position();
    const TPointD here{pos.x, pos.y};
    std::size_t start = 0;
    double best = std::numeric_limits<double>::infinity();
    const std::vector<TPointD> pts = bridge.FromClipper(ring);
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const double d = std::hypot(pts[i].x - here.x, pts[i].y - here.y);
      // Each ring starts at its vertex nearest the tool's current XY, which shortens the link.
      if (d < best) best = d, start = i;
    }
    const TPoint3 first{pts[start].x, pts[start].y, z};
    // The tool stays down only when it already sits at this depth and the straight link from its
    // position to the start vertex lies inside `area`.
    const bool down = builder.Started() && pos.z == z && SegmentInside(area, bridge.ToInt(here), ring[start]);
    if (down) builder.LineTo(first, chain);
    else builder.StartCutAt(first, chain);
    // k runs up to pts.size() inclusive, so the last move returns to the start vertex and closes
    // the ring.
    for (std::size_t k = 1; k <= pts.size(); ++k) {
      const TPointD& p = pts[(start + k) % pts.size()];
      builder.LineTo({p.x, p.y, z}, chain);
    }
    ++cut;
  }
  return cut;
}

double TravelAfterFirstCut(const std::vector<TMove>& moves) {
  double travel = 0;
  bool cut = false;
  TPoint3 at;
  for (const TMove& m : moves) {
    if (m.kind != TMoveKind::Rapid) cut = true;
    else if (cut) travel += std::hypot(m.end.x - at.x, m.end.y - at.y);
    at = m.end;
  }
  return travel;
}

std::string FormatLength(double value, bool inches) {
  char buf[64];
  // The value is rounded to four decimals before formatting, so 6.00000001 prints as "6 mm". A
  // formatting failure gives "?".
  const double rounded = std::round(value * 1e4) / 1e4;
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded);
  std::string s = ec == std::errc() ? std::string(buf, end) : std::string("?");
  return s + (inches ? " in" : " mm");
}

}  // namespace qm::cam
