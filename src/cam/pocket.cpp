/*
 * Pocket clearing of each closed region, level by level. At a level, the tool centre follows rings
 * offset inward by multiples of the stepover, innermost first. The area the rings miss is then
 * cleaned up along a medial axis. MakePocket checks the settings and estimates the pass count
 * before any geometry is made. PocketPass builds and cuts the rings. CleanUp finds the residual by
 * a clipping difference, hands it to the medial-axis engine as a temporary galaxy, clips the axis
 * to the tool-centre area and cuts each line, nearest end first. Geometry is in the clipping
 * library's integer units, converted by the bridge's scale. One builder takes every move, so each
 * pass starts where the previous one ended.
 */
#include "cam/pocket.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "cam/regions.h"
#include "cam/rings.h"
#include "common/common_objects.h"
#include "exchange/engines/medial_axis.h"

namespace qm::cam {

namespace {

bool Inches(const TToolpathSettings& s) { return s.units == TOutputUnits::In; }

// The swept band of closed rings: each grown by the radius on both sides.
ClipperLib::Paths Swept(const std::vector<ClipperLib::Paths>& rings, double radius, double arcTolerance) {
  // The offsetter gets a miter limit of 2 and an arc tolerance floored at 0.25 integer units.
  // etClosedLine grows both sides of each ring line, so the band is what a tool of this radius
  // sweeps while its centre follows the rings.
  ClipperLib::ClipperOffset offset(2, std::max(arcTolerance, 0.25));
  for (const auto& ring : rings) offset.AddPaths(ring, ClipperLib::jtRound, ClipperLib::etClosedLine);
  ClipperLib::Paths out;
  offset.Execute(out, radius);
  return out;
}

// A galaxy of one group holding the pieces as closed polylines (drawing
// units), for the medial axis.
std::unique_ptr<TCommonGalaxy> PiecesGalaxy(const exchange::TBridge& bridge, const ClipperLib::Paths& pieces) {
  auto galaxy = std::make_unique<TCommonGalaxy>(0, 6.0f);
  TCommonGroup& group = galaxy->AppendGroup(std::make_unique<TCommonGroup>("residual", 0, 3));
  for (const auto& piece : pieces) {
    const std::vector<TPointD> pts = bridge.FromClipper(piece);
    // Fewer than three points enclose no area.
    if (pts.size() < 3) continue;
    auto chain = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
    for (std::size_t i = 0; i < pts.size(); ++i)
      chain->AddEntity(std::make_unique<TCommonLine>(ToF(pts[i]), 0, ToF(pts[(i + 1) % pts.size()])));
    group.AddChain(std::move(chain), false);
  }
  return galaxy;
}

// What the rings leave of the clearable area, cleaned up along the medial
// axis of each piece wider than t, the axis kept inside `inner` (R ⊖ r).
TCamResult CleanUp(TToolpathBuilder& builder, const exchange::TBridge& bridge, const ClipperLib::Paths& inner,
                   const std::vector<ClipperLib::Paths>& rings, double radius, double t, double z, std::int32_t chain,
                   TToolpathStats& stats) {
  // The arc tolerance is t/4, in integer units.
  const double scale = bridge.Scale(), arc = t / 4 * scale;
  // Growing the tool-centre area back out by the radius gives everything the tool can reach.
  const ClipperLib::Paths clearable = OffsetRegion(inner, radius * scale, arc);
  ClipperLib::Clipper clip;
  clip.AddPaths(clearable, ClipperLib::ptSubject, true);
  // Subtracting the swept band leaves what no ring touched.
  clip.AddPaths(Swept(rings, radius * scale, arc), ClipperLib::ptClip, true);
  ClipperLib::Paths residual;
  if (!clip.Execute(ClipperLib::ctDifference, residual, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
    return TCamResult::Fail(TCamStatus::LibraryFailure, "The clipping library failed on the pocket");
  // Slivers thinner than the tolerance go at once: an opening by t/2.
  residual = OffsetRegion(OffsetRegion(residual, -t / 2 * scale, arc), t / 2 * scale, arc);
  if (residual.empty()) return {};
  const auto galaxy = PiecesGalaxy(bridge, residual);
  const exchange::TMedialAxis axis = exchange::MedialAxisCore(*galaxy, t);
  if (axis.status != exchange::kEngineOk) return {};  // nothing wide enough to follow
  ClipperLib::Clipper keep;
  for (const auto& region : axis.regions)
    for (const auto& line : region.chains) {
      if (line.size() < 2) continue;
      ClipperLib::Path p;
      for (const auto& a : line) p.push_back(bridge.ToInt(a.p));
      keep.AddPath(p, ClipperLib::ptSubject, false);
    }
  // The axis lines are open subjects, and intersecting them with `inner` keeps only the parts
  // where the tool centre stays inside. Open results need a PolyTree, hence OpenPathsFromPolyTree.
  keep.AddPaths(inner, ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  if (!keep.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero))
    return TCamResult::Fail(TCamStatus::LibraryFailure, "The clipping library failed on the pocket");
  ClipperLib::Paths lines;
  ClipperLib::OpenPathsFromPolyTree(tree, lines);
  // Nearest end first; staying down where the link lies inside R ⊖ r.
  std::vector<bool> used(lines.size(), false);
  // A greedy pick: each round takes the unused line with an end nearest the builder's current
  // position.
  for (std::size_t done = 0; done < lines.size(); ++done) {
    const TPoint3 pos = builder.Position();
    const ClipperLib::IntPoint here = bridge.ToInt({pos.x, pos.y});
    std::size_t pick = 0;
    double best = std::numeric_limits<double>::infinity();
    bool reversed = false;
    // Above 2000 lines, the search window holds only index `done`, so only the end is chosen.
    const bool many = lines.size() > 2000;  // then in the library's order: the search is quadratic
    for (std::size_t i = many ? done : 0; i < (many ? done + 1 : lines.size()); ++i) {
      if (used[i] || lines[i].empty()) continue;
      for (bool back : {false, true}) {
        const ClipperLib::IntPoint& q = back ? lines[i].back() : lines[i].front();
        const double d = std::hypot(static_cast<double>(q.X - here.X), static_cast<double>(q.Y - here.Y));
        if (d < best) best = d, pick = i, reversed = back;
      }
    }
    // No usable end was found, so nothing is marked and the loop goes on.
    if (!(best < std::numeric_limits<double>::infinity())) continue;  // an empty line
    used[pick] = true;
    ClipperLib::Path line = lines[pick];
    if (reversed) std::reverse(line.begin(), line.end());
    if (line.size() < 2) continue;
    // The link stays at depth only when the builder is already at this z and the straight link
    // lies inside `inner`; otherwise the link is left to CutRun.
    if (builder.Started() && pos.z == z && SegmentInside(inner, here, line.front()))
      builder.LineTo({bridge.FromInt(line.front()).x, bridge.FromInt(line.front()).y, z}, chain);
    std::vector<TPoint3> run;
    for (const TPointD& p : bridge.FromClipper(line)) run.push_back({p.x, p.y, z});
    CutRun(builder, run, chain);
    // Each clean-up line counts as a pass.
    ++stats.passes;
  }
  return {};
}

// One pass of one region at height z: the rings innermost first, then the
// clean-up. Answers whether anything was cut.
TCamResult PocketPass(TToolpathBuilder& builder, const exchange::TBridge& bridge, const ClipperLib::Paths& region,
                      const TToolpathSettings& s, double radius, double z, std::int32_t chain, bool& cut,
                      TToolpathStats& stats) {
  const double scale = bridge.Scale(), t = s.tolerance, arc = t / 4 * scale;
  const double step = s.StepoverOr() * s.tool.diameter;
  // `inner` is the tool centre's area. When it is empty the tool does not fit at this level, and
  // `cut` reports false.
  const ClipperLib::Paths inner = OffsetRegion(region, -radius * scale, arc);
  cut = !inner.empty();
  if (!cut) return {};
  std::vector<ClipperLib::Paths> rings{inner};
  // Ring k lies at radius + k·step inside the region, and the loop stops at the first empty ring.
  // Example: a 20-wide square with radius 3 and step 4 gives `inner` at 3 (14 wide), a ring at 7
  // (6 wide), and nothing at 11.
  for (std::int64_t k = 1;; ++k) {
    if (k > kMaxPasses)
      return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many passes: more than 10000 rings in one pocket");
    ClipperLib::Paths ring = OffsetRegion(region, -(radius + static_cast<double>(k) * step) * scale, arc);
    if (ring.empty()) break;
    rings.push_back(std::move(ring));
  }
  const bool conventional = s.direction == TCutDirection::Conventional;
  // Conventional cutting reverses each ring's points, flipping the direction that CutRings
  // follows.
  for (auto it = rings.rbegin(); it != rings.rend(); ++it) {
    ClipperLib::Paths ring = *it;
    if (conventional)
      for (auto& p : ring) std::reverse(p.begin(), p.end());
    stats.passes += CutRings(builder, bridge, ring, z, inner, chain);
  }
  // CleanUp receives every ring, `inner` included, to work out what they swept.
  return CleanUp(builder, bridge, inner, rings, radius, t, z, chain, stats);
}

}  // namespace

TCamResult MakePocket(const TCommonGalaxy& galaxy, const TToolpathSettings& settings, TToolpath& out) {
  if (TCamResult checked = settings.Check(); !checked.ok()) return checked;
  if (settings.tool.kind == TToolKind::VBit)
    return TCamResult::Fail(TCamStatus::BadSettings, "The pocket operation takes a flat or ball tool");
  TCamGeometry geometry;
  if (TCamResult built = BuildGeometry(galaxy, settings.tolerance, 0, geometry); !built.ok()) return built;
  // At least one region must be non-empty, or there is nothing to cut.
  if (std::all_of(geometry.regions.begin(), geometry.regions.end(), [](const auto& r) { return r.empty(); }))
    return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: no closed contour in the chosen geometry");

  const double depth = settings.depth;
  const double stepdown = settings.StepdownOr();
  // The same count as PassDepths gives.
  const double levels = std::ceil(depth / stepdown - 1e-9);
  if (levels > static_cast<double>(kMaxPasses))
    return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many passes: the stepdown is too small for the depth");

  // The rings a region can hold are bounded by half its narrower side: a
  // stepover too fine for the pocket is refused before any ring is made.
  const double step = settings.StepoverOr() * settings.tool.diameter;
  double passes = 0;
  for (const ClipperLib::Paths& region : geometry.regions) {
    if (region.empty()) continue;
    // The bounding box of all the region's rings, in integer units, is seeded with the first
    // point.
    ClipperLib::cInt x0 = region[0].empty() ? 0 : region[0][0].X, x1 = x0, y0 = 0, y1 = 0;
    y0 = y1 = region[0].empty() ? 0 : region[0][0].Y;
    for (const auto& ring : region)
      for (const auto& q : ring) {
        x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
      }
    const double half = static_cast<double>(std::min(x1 - x0, y1 - y0)) / 2 / geometry.bridge.Scale();
    // The estimate is levels × (rings per level + 1). Example: a 40 × 20 region with step 3 and 2
    // levels gives half 10, ceil(10/3) = 4, then 5 × 2 = 10.
    passes += levels * (std::ceil(std::max(0.0, half) / step) + 1);
  }
  if (passes > static_cast<double>(kMaxPasses))
    return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many passes: the stepover is too small for the pocket");

  TToolpath path;
  TToolpathBuilder builder(path, *settings.safeZ, *settings.feed, *settings.plunge);
  bool anyCut = false;
  for (std::size_t g = 0; g < geometry.regions.size(); ++g) {
    const ClipperLib::Paths& region = geometry.regions[g];
    if (region.empty()) continue;
    // The region's index serves as its chain number.
    const auto chain = static_cast<std::int32_t>(g);
    bool regionCut = false;
    for (std::int64_t k = 1; k <= static_cast<std::int64_t>(levels); ++k) {
      // The last level is capped at the depth, and the cutting radius is asked at each level's
      // depth.
      const double level = std::min(static_cast<double>(k) * stepdown, depth);
      bool cut = false;
      TCamResult pass = PocketPass(builder, geometry.bridge, region, settings, settings.tool.CuttingRadius(level),
                                   -level, chain, cut, path.stats);
      if (!pass.ok()) return pass;
      regionCut = regionCut || cut;
      // The move limit is checked after each whole pass.
      if (static_cast<std::int64_t>(path.moves.size()) > settings.maxMoves)
        return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many moves: the toolpath passes the move limit");
    }
    // `chains` counts regions where any level cut.
    if (regionCut) ++path.stats.chains;
    anyCut = anyCut || regionCut;
  }
  // Only when no level of any region had room for the tool.
  if (!anyCut)
    return TCamResult::Fail(TCamStatus::ToolDoesNotFit,
                            "The tool (" + FormatLength(settings.tool.diameter, Inches(settings)) +
                                ") does not fit in the pocket");
  // Regions are cut in their own order, so both travel figures hold the same measure.
  path.stats.travel = path.stats.travelDrawingOrder = TravelAfterFirstCut(path.moves);
  // `out` is written only on success.
  out = std::move(path);
  return {};
}

}  // namespace qm::cam
