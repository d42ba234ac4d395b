#pragma once
// Pocketing: each region cleared to the depth with a flat or ball tool in
// rings, the region offset inwards by r, r + s, r + 2s, … (r the cutting
// radius at the pass's depth, s = stepover·D), cut innermost first so that
// the last ring of each pass finishes the wall. Between rings the tool
// stays down only where the straight link stays inside R ⊖ r. The coverage
// is checked: what the rings leave of the clearable area R ⊖ r ⊕ r is
// computed, and each piece wider than the tolerance is cleaned up along
// its medial axis.
#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::cam {

// The pocket of every group's region; `galaxy` in the output units.
// Refusals: the settings' own (Check), nothing closed to cut, geometry the
// bridge rejects, "The tool (6 mm) does not fit in the pocket" when R ⊖ r
// is empty everywhere, too many passes or moves. `out` is replaced on
// success only.
TCamResult MakePocket(const TCommonGalaxy& galaxy, const TToolpathSettings& settings, TToolpath& out);

}  // namespace qm::cam
