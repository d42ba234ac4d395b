/*
 * Turns a galaxy into an engraving toolpath. It checks the galaxy, makes cut paths of its chains
 * and takes the pass depths from the settings, then refuses the run if CheckMoves rejects the
 * estimated move count. It then orders the paths and emits every pass of one path before the next
 * through a TToolpathBuilder. The statistics are filled last, and the rapid returns of one-way
 * open chains are added to both travel figures.
 */
#include "cam/engrave.h"

#include <cmath>
#include <utility>
#include <vector>

#include "cam/passes.h"
#include "cam/path.h"
#include "common/common_objects.h"
#include "exchange/engines/engine_geometry.h"

namespace qm::cam {

namespace {

// The checks every operation makes of its galaxy before any work: nothing
// to cut, then what the bridge refuses.
TCamResult CheckGalaxy(const TCommonGalaxy& galaxy, double tolerance, double added) {
  if (galaxy.CountEntities() == 0)
    return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: no geometry marked or on the chosen layers");
  exchange::TBridge bridge;
  // The bridge is made here only to test the galaxy: it gets half the tolerance and `added`, and
  // anything but kEngineOk refuses the run before any path is built.
  if (bridge.Prepare(galaxy, tolerance / 2, added) != exchange::kEngineOk)
    return TCamResult::Fail(TCamStatus::BadGeometry,
                            "The geometry cannot be cut: coordinates out of range, not finite, or of zero size");
  return {};
}

}  // namespace

TCamResult Engrave(const TCommonGalaxy& galaxy, const TToolpathSettings& s, TToolpath& out) {
  if (TCamResult r = CheckGalaxy(galaxy, s.tolerance, 0); !r.ok()) return r;
  std::vector<TCutPath> paths = PathsOfGalaxy(galaxy, s.tolerance);
  if (paths.empty())
    return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: no geometry marked or on the chosen layers");
  std::vector<double> depths;
  if (TCamResult r = PassDepths(s.depth, s.StepdownOr(), depths); !r.ok()) return r;
  double moves = 0;
  // Each path is estimated at its pieces plus 3 moves per depth, so 10 pieces at 4 depths count
  // 52. The sum is kept in double so that a large product is not cut short before CheckMoves
  // judges it.
  for (const TCutPath& p : paths) moves += static_cast<double>(p.pieces.size() + 3) * static_cast<double>(depths.size());
  if (TCamResult r = CheckMoves(moves, s); !r.ok()) return r;

  // Reversing before OrderPaths lets the ordering see the chosen direction; only with Any is
  // OrderPaths told that it may flip paths itself.
  if (s.direction == TCutDirection::Reverse)
    for (TCutPath& p : paths) p.Reverse();
  TToolpath path;
  paths = OrderPaths(std::move(paths), {}, s.direction == TCutDirection::Any, s, path.stats);

  TToolpathBuilder b(path, *s.safeZ, *s.feed, *s.plunge);
  for (const TCutPath& p : paths) {
    const std::int32_t chain = p.source;
    TCutPath back;
    // An open chain under Any runs its reversed copy on odd passes, so each pass ends where the
    // next begins and the tool only plunges. A closed chain also plunges in place because it ends
    // at its start. Any other open chain is started afresh at its start on every pass.
    const bool alternate = !p.closed && s.direction == TCutDirection::Any;
    if (alternate) {
      back = p;
      back.Reverse();
    }
    for (std::size_t k = 0; k < depths.size(); ++k) {
      const TCutPath& along = alternate && k % 2 == 1 ? back : p;
      const double z = depths[k];
      if (k == 0 || !(p.closed || alternate)) b.StartCutAt({along.start.x, along.start.y, z}, chain);
      else b.PlungeTo(z, chain);
      CutAlong(b, along, z, chain);
    }
  }
  b.Retract();
  // The returns to the start of open chains cut one way count in both
  // travels, whatever the order.
  if (s.direction != TCutDirection::Any) {
    double returns = 0;
    for (const TCutPath& p : paths)
      if (!p.closed)
        returns += static_cast<double>(depths.size() - 1) * std::hypot(p.End().x - p.start.x, p.End().y - p.start.y);
    path.stats.travel += returns;
    path.stats.travelDrawingOrder += returns;
  }
  path.stats.chains = static_cast<std::int32_t>(paths.size());
  path.stats.passes = static_cast<std::int32_t>(paths.size() * depths.size());
  out = std::move(path);
  return {};
}

}  // namespace qm::cam
