// The fill engine: the intersection of the first two groups' regions.
#include "exchange/engines/engine_cores.h"

namespace qm::exchange {

namespace {

// Intersects the closed chains of the first two groups, each group read by the even-odd rule; open
// chains and any further groups play no part. With fewer than two groups the answer is
// kEngineNothing and no galaxy, before any input check.
TEngineOutput Fill(const TCommonGalaxy& in, double chainTolerance) {
  TEngineOutput out;
  const auto& groups = in.Groups();
  if (groups.size() < 2) return out;
  TBridge bridge;
  if ((out.status = bridge.Prepare(in, chainTolerance, 0)) != kEngineOk) return out;
  ClipperLib::Clipper clipper;
  for (int k = 0; k < 2; ++k) {
    TFlatGroup flat;
    if ((out.status = bridge.Flatten(*groups[static_cast<std::size_t>(k)], flat)) != kEngineOk) return out;
    ClipperLib::Paths paths = bridge.ToClipper(flat.closed);
    AssertClipperRange(paths);
    // The first group is the subject and the second the clip; the intersection is the same either
    // way, but the result group takes its name, colour and style from the first group.
    clipper.AddPaths(paths, k == 0 ? ClipperLib::ptSubject : ClipperLib::ptClip, true);
  }
  ClipperLib::PolyTree tree;
  if (!clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
    out.status = kEngineLibraryFailure;
    return out;
  }
  auto result = ResultGroupLike(*groups[0]);
  bridge.AddTree(tree, *result);
  auto galaxy = NewResultGalaxy();
  out.chains = AddIfNotEmpty(*galaxy, std::move(result));
  // Disjoint regions, such as two squares apart, give no chain: the status is then kEngineNothing
  // and the galaxy stays null.
  out.status = out.chains > 0 ? kEngineOk : kEngineNothing;
  if (out.chains > 0) out.galaxy = std::move(galaxy);
  return out;
}

}  // namespace

// Every exception becomes kEngineLibraryFailure, so no exception leaves the engine.
TEngineOutput FillCore(const TCommonGalaxy& in, double chainTolerance) {
  try {
    return Fill(in, chainTolerance);
  } catch (...) {  // the library's exceptions and std::bad_alloc alike
    TEngineOutput out;
    out.status = kEngineLibraryFailure;
    return out;
  }
}

}  // namespace qm::exchange
