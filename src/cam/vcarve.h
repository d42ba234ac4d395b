#pragma once
// V-carving: a V-bit along the medial axis of each region, at the depth
// where its cone touches both walls, d = (r − W/2)/tan(A/2) for the axis
// radius r. The depth is clamped to d_c = min(maximum depth, cone height);
// the axis is split exactly where r reaches r_c = ρ(d_c), and the clamped
// area F = R ⊖ r_c is cleared with the same bit at −d_c: a pass along F's
// boundary (the foot of the walls), the axis inside F, and rings spaced
// stepover·2·r_c, which leave scallops (s − W)/(2·tan(A/2)) high (the
// summary's cusp height). Where r < W/2 the tip is too wide and the tool
// lifts. With a stepdown, passes cut min(d, k·stepdown).
#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::cam {

// The V-carve of every group's region; `galaxy` in the output units.
// Refusals: the settings' own (Check), a tool that is not a V-bit,
// nothing closed to cut, geometry the bridge rejects, too many passes or
// moves. The moves are appended to `out` (replaced on success only).
TCamResult MakeVCarve(const TCommonGalaxy& galaxy, const TToolpathSettings& settings, TToolpath& out);

}  // namespace qm::cam
