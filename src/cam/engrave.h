#pragma once
// Engraving: the tool follows every chain (open or closed) on its line, in
// passes of `stepdown` down to `depth`, all passes of a chain before the
// next. A closed chain steps down at its start; an open one alternates its
// direction with `direction any`, otherwise returns to its start by a
// rapid at the safe height. Any tool.
#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::cam {

// The galaxy in the output units; the settings checked.
TCamResult Engrave(const TCommonGalaxy& galaxy, const TToolpathSettings& settings, TToolpath& out);

}  // namespace qm::cam
