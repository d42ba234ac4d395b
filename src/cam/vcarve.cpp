#include "cam/vcarve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "cam/order.h"
#include "cam/rings.h"
#include "common/common_objects.h"
#include "exchange/engines/medial_axis.h"

namespace qm::cam {

namespace {

using exchange::TAxisPoint;
using TRun = std::vector<TPoint3>;

constexpr double kInf = std::numeric_limits<double>::infinity();

// The bit's numbers for one V-carve.
struct TCarve {
  double tan = 1;       // tan(A/2)
  double halfTip = 0;   // W/2
  double dc = kInf;     // the clamped depth
  double rc = kInf;     // the radius cut at d_c
  double Depth(double r) const { return std::min((r - halfTip) / tan, dc); }
  double RadiusAt(double d) const { return halfTip + d * tan; }
};

double Dist(TPointD a, TPointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The chain with a vertex added wherever r crosses one of `levels`
// (linearly between two vertices, as the moves interpolate it).
std::vector<TAxisPoint> SplitAt(const std::vector<TAxisPoint>& chain, const std::vector<double>& levels) {
  std::vector<TAxisPoint> out;
  out.reserve(chain.size() + 8);
  if (!chain.empty()) out.push_back(chain[0]);
  std::vector<double> cuts;
  for (std::size_t i = 1; i < chain.size(); ++i) {
    const TAxisPoint a = chain[i - 1], b = chain[i];
    cuts.clear();
    for (double l : levels)
      if ((a.r < l && b.r > l) || (a.r > l && b.r < l)) cuts.push_back((l - a.r) / (b.r - a.r));
    std::sort(cuts.begin(), cuts.end());
    for (double u : cuts)
      out.push_back({{a.p.x + u * (b.p.x - a.p.x), a.p.y + u * (b.p.y - a.p.y)}, a.r + u * (b.r - a.r)});
    out.push_back(b);
  }
  return out;
}

// The runs of a chain cut by the pass at depth `level`: where r exceeds
// `lo` (the radius the previous pass reached), each vertex at
// −min(d(r), level).
void LevelRuns(const std::vector<TAxisPoint>& chain, double lo, double level, const TCarve& c,
               std::vector<TRun>& runs) {
  auto point = [&](const TAxisPoint& a) {
    const double d = std::min(c.Depth(a.r), level);
    return TPoint3{a.p.x, a.p.y, d > 0 ? -d : 0.0};  // never above the top, where r = W/2 is interpolated
  };
  if (chain.size() == 1) {
    if (chain[0].r > lo) runs.push_back({point(chain[0])});
    return;
  }
  const std::vector<TAxisPoint> pts = SplitAt(chain, {lo, c.RadiusAt(level)});
  TRun run;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if ((pts[i - 1].r + pts[i].r) / 2 > lo) {
      if (run.empty()) run.push_back(point(pts[i - 1]));
      run.push_back(point(pts[i]));
    } else if (!run.empty()) {
      runs.push_back(std::move(run));
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(std::move(run));
}

// Lengths of the axis the tip cannot reach (r < W/2) and cut at the
// clamped depth (r > r_c).
void MeasureChain(const std::vector<TAxisPoint>& chain, const TCarve& c, TToolpathStats& stats) {
  const std::vector<TAxisPoint> pts = SplitAt(chain, {c.halfTip, c.rc});
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double mid = (pts[i - 1].r + pts[i].r) / 2, len = Dist(pts[i - 1].p, pts[i].p);
    if (mid < c.halfTip) stats.tooNarrowLength += len;
    else if (mid > c.rc) stats.clampedLength += len;
  }
}

// Runs in cutting order from `from`, each either way round: a run that
// starts where the last one ended (axis chains meeting at a node) is the
// nearest and follows it without lifting. Adds the order's travel and the
// drawing order's to the sums.
std::vector<TRun> OrderRuns(std::vector<TRun> runs, TPointD from, bool optimize, double& travel, double& drawing) {
  std::vector<TOrderItem> items;
  items.reserve(runs.size());
  for (const TRun& run : runs)
    items.push_back({{{run.front().x, run.front().y}, {run.back().x, run.back().y}}, false, true, 0});
  const TOrderResult order = OrderChains(items, from, optimize);
  travel += order.travel;
  drawing += order.travelDrawingOrder;
  std::vector<TRun> out;
  out.reserve(runs.size());
  for (const TOrderStep& step : order.steps) {
    TRun& run = runs[static_cast<std::size_t>(step.item)];
    if (step.reversed) std::reverse(run.begin(), run.end());
    out.push_back(std::move(run));
  }
  return out;
}

// Whether every axis point lies within the region's rings' extent (grown by
// t). An outline closed only by the flattening can let the diagram escape
// through the gap; cutting there would leave the material's bounds.
bool AxisInsideRings(const exchange::TAxisRegion& region, double t) {
  TPointD lo{kInf, kInf}, hi{-kInf, -kInf};
  for (const auto& ring : region.rings)
    for (const TPointD& q : ring) {
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
  for (const auto& chain : region.chains)
    for (const TAxisPoint& a : chain)
      if (!(a.p.x >= lo.x - t && a.p.x <= hi.x + t && a.p.y >= lo.y - t && a.p.y <= hi.y + t)) return false;
  return true;
}

TCamResult Refusal(std::int32_t status) {
  switch (status) {
    case exchange::kEngineNothing:
      return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: no closed contour in the chosen geometry");
    case exchange::kEngineTooComplex:
      return TCamResult::Fail(TCamStatus::TooMuchWork, "The geometry has too many vertices to cut");
    case exchange::kEngineBadInput:
      return TCamResult::Fail(TCamStatus::BadGeometry,
                              "The geometry cannot be cut: coordinates out of range, not finite, or of zero size");
    default:
      return TCamResult::Fail(TCamStatus::LibraryFailure, "The medial axis could not be computed");
  }
}

// The flat bottom of a region's clamped area at height z: rings spaced s
// inside F innermost first, then F's boundary; linked at depth inside F.
// `rmax`, the region's largest axis radius, bounds the rings beforehand.
TCamResult ClearClamped(TToolpathBuilder& builder, const exchange::TBridge& bridge, const ClipperLib::Paths& region,
                        double rmax, const TCarve& c, double s, double t, double z, std::int32_t chain,
                        TToolpathStats& stats) {
  const double scale = bridge.Scale();
  if (!(s > 0) || (rmax - c.rc) / s > static_cast<double>(kMaxPasses))
    return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many passes: more than 10000 rings in one clamped area");
  const ClipperLib::Paths f = OffsetRegion(region, -c.rc * scale, t / 4 * scale);
  if (f.empty()) return {};
  std::vector<ClipperLib::Paths> rings;
  for (std::int64_t k = 1;; ++k) {
    if (k > kMaxPasses)
      return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many passes: more than 10000 rings in one area");
    ClipperLib::Paths ring = OffsetRegion(region, -(c.rc + static_cast<double>(k) * s) * scale, t / 4 * scale);
    if (ring.empty()) break;
    rings.push_back(std::move(ring));
  }
  for (auto it = rings.rbegin(); it != rings.rend(); ++it) stats.passes += CutRings(builder, bridge, *it, z, f, chain);
  stats.passes += CutRings(builder, bridge, f, z, f, chain);
  return {};
}

}  // namespace

TCamResult MakeVCarve(const TCommonGalaxy& galaxy, const TToolpathSettings& settings, TToolpath& out) {
  if (TCamResult checked = settings.Check(); !checked.ok()) return checked;
  if (settings.tool.kind != TToolKind::VBit)
    return TCamResult::Fail(TCamStatus::BadSettings, "The vcarve operation takes a vbit tool");
  TCarve c;
  c.tan = settings.tool.HalfAngleTan();
  c.halfTip = settings.tool.tip / 2;
  c.dc = std::min(settings.DeepestAllowed(), settings.tool.ConeHeight());
  c.rc = std::isfinite(c.dc) ? c.RadiusAt(c.dc) : kInf;
  const double t = settings.tolerance;

  // Z within t needs r within t·tan(A/2); the outline within t/4 either way.
  const exchange::TMedialAxis axis = exchange::MedialAxisCore(galaxy, t * std::min(1.0, c.tan));
  if (axis.status != exchange::kEngineOk) return Refusal(axis.status);
  exchange::TBridge bridge;
  if (bridge.Prepare(galaxy, t / 2, 0) != exchange::kEngineOk) return Refusal(exchange::kEngineBadInput);

  TToolpath path;
  TToolpathBuilder builder(path, *settings.safeZ, *settings.feed, *settings.plunge);
  const double s = settings.StepoverOr() * 2 * c.rc;
  bool clamped = false;
  std::int32_t chainIndex = 0;
  double ordered = 0, drawingOrder = 0;  // the orders' travel, for the drawing order's figure
  for (const exchange::TAxisRegion& region : axis.regions) {
    if (!AxisInsideRings(region, t)) {
      return TCamResult::Fail(TCamStatus::BadGeometry,
                              "The medial axis leaves its region: an outline is not closed cleanly");
    }
    double rmax = 0;
    for (const auto& chain : region.chains) {
      MeasureChain(chain, c, path.stats);
      for (const TAxisPoint& a : chain) rmax = std::max(rmax, a.r);
    }
    const double deepest = c.Depth(rmax);
    if (!(deepest > 0)) {
      chainIndex += static_cast<std::int32_t>(region.chains.size());
      continue;  // the tip is wider than the region
    }
    const bool regionClamped = rmax > c.rc;
    clamped = clamped || regionClamped;
    const double stepdown = settings.stepdown ? *settings.stepdown : deepest;
    const double levels = std::ceil(deepest / stepdown - 1e-9);
    if (levels > static_cast<double>(kMaxPasses))
      return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many passes: the stepdown is too small for the depth");
    ClipperLib::Paths ints;
    if (regionClamped)
      for (const auto& ring : region.rings) {
        ClipperLib::Path p;
        p.reserve(ring.size());
        for (const TPointD& q : ring) p.push_back(bridge.ToInt(q));
        ints.push_back(std::move(p));
      }
    double previous = 0;
    for (std::int64_t k = 1; k <= static_cast<std::int64_t>(levels); ++k) {
      const double level = std::min(static_cast<double>(k) * stepdown, deepest);
      std::vector<TRun> runs;
      for (const auto& chain : region.chains) LevelRuns(chain, c.RadiusAt(previous), level, c, runs);
      const TPoint3 pos = builder.Position();
      const bool optimize = settings.order == TCutOrder::Optimize;
      for (const TRun& run : OrderRuns(std::move(runs), {pos.x, pos.y}, optimize, ordered, drawingOrder)) {
        CutRun(builder, run, chainIndex);
        ++path.stats.passes;
      }
      if (regionClamped) {
        TCamResult cleared =
            ClearClamped(builder, bridge, ints, rmax, c, s, t, -std::min(level, c.dc), chainIndex, path.stats);
        if (!cleared.ok()) return cleared;
      }
      if (static_cast<std::int64_t>(path.moves.size()) > settings.maxMoves)
        return TCamResult::Fail(TCamStatus::TooMuchWork, "Too many moves: the toolpath passes the move limit");
      previous = level;
    }
    path.stats.chains += static_cast<std::int32_t>(region.chains.size());
    chainIndex += static_cast<std::int32_t>(region.chains.size());
  }
  if (path.moves.empty())
    return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: every region is narrower than the V-bit's tip");
  // The travel between regions and passes is the same in both orders.
  path.stats.travel = TravelAfterFirstCut(path.moves);
  path.stats.travelDrawingOrder = std::max(path.stats.travel, path.stats.travel - ordered + drawingOrder);
  path.stats.cuspHeight = clamped ? std::max(0.0, (s - settings.tool.tip) / (2 * c.tan)) : 0;
  out = std::move(path);
  return {};
}

}  // namespace qm::cam
