/*
 * Shared steps of the operations: pass depths down to a target depth, a check on the move count,
 * the order of cut paths and the moves along one path. OrderPaths turns each path into an order
 * item, calls OrderChains, then moves the paths out in the returned order, rotating a closed one
 * or reversing an open one. The `paths` argument is taken by value and its elements are moved
 * from.
 */
#include "cam/passes.h"

#include <cmath>
#include <string>

namespace qm::cam {

TCamResult PassDepths(double depth, double stepdown, std::vector<double>& out) {
  out.clear();
  // The 1e-9 keeps an exact multiple from rounding up into an extra pass: depth 3 with stepdown 1
  // gives 3 passes, not 4.
  const double n = std::ceil(depth / stepdown - 1e-9);
  // Written as a negated comparison so that an infinite or NaN count fails as well.
  if (!(n <= static_cast<double>(kMaxPasses)))
    return TCamResult::Fail(TCamStatus::TooMuchWork,
                            "Too many passes: more than " + std::to_string(kMaxPasses) + " down to the depth");
  // There is at least one pass: depth 0 gives n = 0, so count is 1.
  const auto count = std::max<std::int64_t>(1, static_cast<std::int64_t>(n));
  for (std::int64_t k = 1; k <= count; ++k)
    out.push_back(k == count ? -depth : -std::min(depth, static_cast<double>(k) * stepdown));
  return {};
}

TCamResult CheckMoves(double moves, const TToolpathSettings& settings) {
  if (moves > static_cast<double>(settings.maxMoves))
    return TCamResult::Fail(TCamStatus::TooMuchWork,
                            "Too many moves: more than " + std::to_string(settings.maxMoves));
  return {};
}

std::vector<TCutPath> OrderPaths(std::vector<TCutPath> paths, const std::vector<std::int32_t>& stages,
                                 bool reversible, const TToolpathSettings& settings, TToolpathStats& stats) {
  std::vector<TOrderItem> items(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    TOrderItem& it = items[i];
    it.closed = paths[i].closed;
    it.reversible = reversible;
    // When `stages` is not empty it is indexed per path, so it must hold an entry for every path.
    it.stage = stages.empty() ? 0 : stages[i];
    if (it.closed) {
      it.vertices.push_back(paths[i].start);
      // The last piece's end is the start again and is skipped. Vertex k is then pieces[k−1].end,
      // which is the point that RotateTo(k) starts at.
      for (std::size_t k = 0; k + 1 < paths[i].pieces.size(); ++k) it.vertices.push_back(paths[i].pieces[k].end);
    } else {
      it.vertices = {paths[i].start, paths[i].End()};
    }
  }
  // Travel is measured from the origin, and the 2-opt budget keeps its default.
  const TOrderResult r = OrderChains(items, {0, 0}, settings.order == TCutOrder::Optimize);
  stats.travel = r.travel;
  stats.travelDrawingOrder = r.travelDrawingOrder;
  std::vector<TCutPath> out;
  out.reserve(paths.size());
  for (const TOrderStep& s : r.steps) {
    TCutPath p = std::move(paths[static_cast<std::size_t>(s.item)]);
    if (p.closed) p.RotateTo(static_cast<std::size_t>(s.vertex));
    else if (s.reversed) p.Reverse();
    out.push_back(std::move(p));
  }
  return out;
}

void CutAlong(TToolpathBuilder& b, const TCutPath& path, double z, std::int32_t chain) {
  for (const TPathPiece& p : path.pieces) {
    if (p.arc) b.ArcTo(p.end, p.centre, p.ccw, chain);
    else b.LineTo({p.end.x, p.end.y, z}, chain);
  }
}

}  // namespace qm::cam
