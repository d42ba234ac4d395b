/*
 * Turns a galaxy into the geometry the operations cut. ToOutputUnits scales the galaxy and may
 * move it. BuildGeometry has the bridge prepare the galaxy and flatten each group, and RegionOf
 * merges each group's closed chains into one normalised Clipper region. OffsetContours offsets
 * such a region and walks the resulting tree into oriented cut paths, with PieceOf turning each
 * fitted bulge piece back into a line or an arc. The bridge's ToClipper and FromClipper
 * conversions are used only after BuildGeometry has prepared it.
 */
#include "cam/regions.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "common/common_objects.h"

namespace qm::cam {

TPointD ToOutputUnits(TCommonGalaxy& galaxy, double scale, TOrigin origin) {
  if (scale != 1) galaxy.Scale(scale);
  galaxy.RecalcExtent(false, false);
  // A galaxy without groups has no extent to move, so the shift is zero there, as it is for the
  // drawing origin.
  if (origin != TOrigin::LowerLeft || galaxy.GroupTotal() == 0) return {0, 0};
  Vec3f min, max;
  galaxy.GetExtent(min, max);
  const TPointD corner{static_cast<double>(min.x), static_cast<double>(min.y)};
  galaxy.Translate(-corner.x, -corner.y, 0);
  galaxy.RecalcExtent(false, false);
  return corner;
}

ClipperLib::Paths RegionOf(const exchange::TBridge& bridge, const std::vector<exchange::TFlatPath>& closed) {
  ClipperLib::Paths all;
  std::map<std::int32_t, ClipperLib::Paths> characters;
  for (const exchange::TFlatPath& p : closed) {
    // The paths of one glyph are gathered by their tag; untagged paths (tag 0 or less) go straight
    // into the even-odd pool.
    if (p.tag > 0) characters[p.tag].push_back(bridge.ToClipper(p));
    else all.push_back(bridge.ToClipper(p));
  }
  for (auto& [tag, paths] : characters) {
    // A lone contour needs no union. When a union fails, that character's paths are left out of
    // the region.
    if (paths.size() == 1) {
      all.push_back(std::move(paths.front()));
      continue;
    }
    ClipperLib::Paths united;
    if (exchange::NormaliseRegion(paths, ClipperLib::pftNonZero, united))
      all.insert(all.end(), united.begin(), united.end());
  }
  ClipperLib::Paths region;
  if (!all.empty()) exchange::NormaliseRegion(all, ClipperLib::pftEvenOdd, region);
  return region;
}

TCamResult BuildGeometry(const TCommonGalaxy& galaxy, double tolerance, double addedDistance, TCamGeometry& out) {
  // Groups and regions are cleared only after Prepare succeeds, so a rejected galaxy leaves
  // `out`'s earlier lists as they were.
  const std::int32_t prepared = out.bridge.Prepare(galaxy, tolerance / 2, addedDistance);
  if (prepared != exchange::kEngineOk)
    return TCamResult::Fail(TCamStatus::BadGeometry,
                            "The geometry cannot be cut: coordinates out of range, not finite, or of zero size");
  out.groups.clear();
  out.regions.clear();
  for (const auto& group : galaxy.Groups()) {
    exchange::TFlatGroup flat;
    if (out.bridge.Flatten(*group, flat) != exchange::kEngineOk)
      return TCamResult::Fail(TCamStatus::TooMuchWork, "The geometry has too many vertices to cut");
    out.regions.push_back(RegionOf(out.bridge, flat.closed));
    out.groups.push_back(std::move(flat));
  }
  return {};
}

TPathPiece PieceOf(const exchange::TFitPiece& f) {
  TPathPiece p;
  p.end = f.b;
  if (f.bulge == 0) return p;
  // The centre lies on the chord's normal, (c/2)·(1 − b²)/(2b) from its
  // middle, to the left for a positive bulge.
  const double dx = f.b.x - f.a.x, dy = f.b.y - f.a.y;
  // Example: for a = (0, 0), b = (2, 0) and bulge 0.5, k = 0.75 / 2 = 0.375 and the centre is (1,
  // 0.75), at radius 1.25. A bulge of 1, a half circle, gives k = 0, so the centre is the chord's
  // midpoint.
  const double k = (1 - f.bulge * f.bulge) / (4 * f.bulge);
  p.arc = true;
  p.ccw = f.bulge > 0;
  p.centre = {(f.a.x + f.b.x) / 2 - dy * k, (f.a.y + f.b.y) / 2 + dx * k};
  return p;
}

std::vector<TCutPath> OffsetContours(const exchange::TBridge& bridge, const ClipperLib::Paths& region,
                                     double distance, double fitTolerance) {
  ClipperLib::PolyTree tree;
  const double delta = distance * bridge.Scale();
  // A zero distance still goes through a union, so the contours come back as a nested PolyTree,
  // the same as an offset gives.
  if (delta == 0) {
    ClipperLib::Clipper c;
    c.AddPaths(region, ClipperLib::ptSubject, true);
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  } else {
    // Round joins within the flattening's chord error (the scale is 10 per e).
    ClipperLib::ClipperOffset offset(2.0, 10.0);
    offset.AddPaths(region, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    offset.Execute(tree, delta);
  }
  std::vector<TCutPath> out;
  struct TItem {
    const ClipperLib::PolyNode* node;
    std::int32_t level;
  };
  std::vector<TItem> stack;
  // Children are pushed in reverse so that the depth-first walk pops them in tree order. The
  // tree's top contours get level 1, and each nesting step adds one.
  for (auto it = tree.Childs.rbegin(); it != tree.Childs.rend(); ++it) stack.push_back({*it, 1});
  while (!stack.empty()) {
    const TItem item = stack.back();
    stack.pop_back();
    const ClipperLib::PolyNode& node = *item.node;
    // Open nodes, and contours with fewer than three points, bound no area and are skipped, but
    // their children are still walked.
    if (!node.IsOpen() && node.Contour.size() >= 3) {
      std::vector<TPointD> pts = bridge.FromClipper(node.Contour);
      const bool hole = node.IsHole();
      const bool ccw = ClipperLib::Orientation(node.Contour);
      // The points are reversed whenever the hole flag equals Clipper's orientation, so outer
      // contours run counter-clockwise and holes clockwise before fitting.
      if (hole == ccw) std::reverse(pts.begin(), pts.end());
      const std::vector<exchange::TFitPiece> pieces = exchange::FitArcs(pts, true, fitTolerance);
      if (!pieces.empty()) {
        TCutPath p;
        p.closed = true;
        p.level = item.level;
        p.start = pieces.front().a;
        for (const exchange::TFitPiece& f : pieces) p.pieces.push_back(PieceOf(f));
        // The last piece's end is set to the start so that the path closes exactly, whatever
        // rounding the fit left.
        p.pieces.back().end = p.start;
        out.push_back(std::move(p));
      }
    }
    for (auto it = node.Childs.rbegin(); it != node.Childs.rend(); ++it) stack.push_back({*it, item.level + 1});
  }
  return out;
}

}  // namespace qm::cam
