// The boolean engine: union and differences of two groups' regions, and the
// non-zero union of a letter's contours.
#include "exchange/engines/engine_cores.h"

namespace qm::exchange {

namespace {

// With no groups the default output is returned untouched. The checks allow one or two groups and
// only the four operation codes.
TEngineOutput Boolean(const TCommonGalaxy& in, std::int32_t operation, double chainTolerance) {
  TEngineOutput out;
  const auto& groups = in.Groups();
  if (groups.empty()) return out;
  if (groups.size() > 2 || (operation != 1 && operation != -1 && operation != 3 && operation != 2)) {
    out.status = kEngineBadInput;
    return out;
  }
  // Operation 2 works on the group named "Letter" alone; any other group is ignored.
  const TCommonGroup* letter = operation == 2 ? in.FindGroup("Letter") : nullptr;
  if (operation == 2 && !letter) {
    out.status = kEngineBadInput;
    return out;
  }
  TBridge bridge;
  if ((out.status = bridge.Prepare(in, chainTolerance, 0)) != kEngineOk) return out;

  ClipperLib::Clipper clipper;
  // Defaults used when one group is given: an even-odd union of that group with itself, whatever
  // the operation.
  ClipperLib::PolyFillType fill = ClipperLib::pftEvenOdd;
  ClipperLib::ClipType type = ClipperLib::ctUnion;
  const TCommonGroup* named = groups[0].get();
  // Only the flattened group's closed chains go to the clipper. The first failing status is
  // returned, so a failure in the first group skips the second.
  auto add = [&](const TCommonGroup& g, ClipperLib::PolyType role) {
    TFlatGroup flat;
    const std::int32_t st = bridge.Flatten(g, flat);
    if (st != kEngineOk) return st;
    ClipperLib::Paths paths = bridge.ToClipper(flat.closed);
    AssertClipperRange(paths);
    clipper.AddPaths(paths, role, true);
    return static_cast<std::int32_t>(kEngineOk);
  };
  std::int32_t st = kEngineOk;
  if (operation == 2) {
    named = letter;
    fill = ClipperLib::pftNonZero;
    st = add(*letter, ClipperLib::ptSubject);
  } else if (groups.size() == 1) {
    st = add(*groups[0], ClipperLib::ptSubject);
  } else {
    // With groups A and B, operation 3 makes B the subject and A the clip, giving B minus A. The
    // result then takes B's attributes through named.
    const bool reversed = operation == 3;
    const TCommonGroup& first = *groups[reversed ? 1 : 0];
    const TCommonGroup& second = *groups[reversed ? 0 : 1];
    named = &first;
    type = operation == 1 ? ClipperLib::ctUnion : ClipperLib::ctDifference;
    st = add(first, ClipperLib::ptSubject);
    if (st == kEngineOk) st = add(second, ClipperLib::ptClip);
  }
  if (st != kEngineOk) {
    out.status = st;
    return out;
  }
  ClipperLib::PolyTree tree;
  if (!clipper.Execute(type, tree, fill, fill)) {
    out.status = kEngineLibraryFailure;
    return out;
  }
  // The result copies the named group's attributes. A letter's result is then forced to tag -1,
  // style 1 and visible.
  auto result = ResultGroupLike(*named);
  if (operation == 2) {
    result->Tag = -1;
    result->Style = 1;
    result->Visible = 1;
  }
  bridge.AddTree(tree, *result);
  auto galaxy = NewResultGalaxy();
  out.chains = AddIfNotEmpty(*galaxy, std::move(result));
  // The galaxy is handed out only when at least one chain was added; otherwise the status is
  // kEngineNothing and no galaxy is returned.
  out.status = out.chains > 0 ? kEngineOk : kEngineNothing;
  if (out.chains > 0) out.galaxy = std::move(galaxy);
  return out;
}

}  // namespace

TEngineOutput BooleanCore(const TCommonGalaxy& in, std::int32_t operation, double chainTolerance) {
  // Every exception, the library's or an allocation failure, becomes kEngineLibraryFailure, so
  // callers only ever see a status.
  try {
    return Boolean(in, operation, chainTolerance);
  } catch (...) {  // the library's exceptions and std::bad_alloc alike
    TEngineOutput out;
    out.status = kEngineLibraryFailure;
    return out;
  }
}

}  // namespace qm::exchange
