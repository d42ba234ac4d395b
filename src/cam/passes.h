#pragma once
// What the operations share: the depths of the passes, the safety limits on
// passes and moves, the order of paths and the moves along a path.
#include <cstdint>
#include <vector>

#include "cam/cam_result.h"
#include "cam/order.h"
#include "cam/path.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm::cam {

// The pass depths (negative Z) down to −depth in steps of `stepdown`: the
// last one exactly −depth. TooMuchWork beyond kMaxPasses.
TCamResult PassDepths(double depth, double stepdown, std::vector<double>& out);

// TooMuchWork when `moves` exceeds the settings' limit.
TCamResult CheckMoves(double moves, const TToolpathSettings& settings);

// The paths' order as the settings ask (closed paths rotated to their
// chosen start, open ones reversed where allowed); `stages` per path (may
// be empty). Fills the travel figures of `stats`.
std::vector<TCutPath> OrderPaths(std::vector<TCutPath> paths, const std::vector<std::int32_t>& stages,
                                 bool reversible, const TToolpathSettings& settings, TToolpathStats& stats);

// Appends the path's pieces at the builder's Z (the tool already at its start).
void CutAlong(TToolpathBuilder& b, const TCutPath& path, double z, std::int32_t chain);

}  // namespace qm::cam
