#pragma once
// Profiles: the tool's centre on each group's region contours (`on`), or
// on the region offset outward (`outside`) or inward (`inside`) by the
// cutting radius at each pass's depth, with round joins and arcs fitted
// back. Open chains take no part: they are left out and counted.
//
// Direction (M3, a clockwise spindle): `climb` keeps the wall on the right
// of travel (outer contours clockwise, holes counter-clockwise);
// `conventional` the opposite; `keep` and `any` cut outer contours
// counter-clockwise as the regions hold them, `reverse` clockwise.
// Inner contours are cut before their container, so the part stays held.
//
// Tabs: N spans centred at (k + ½)·L/N along each outer contour's path,
// each W + D long so that W of material stays; passes below −depth + H
// rise to −depth + H over the span.
#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/toolpath.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::cam {

// The galaxy in the output units; the settings checked.
TCamResult Profile(const TCommonGalaxy& galaxy, const TToolpathSettings& settings, TToolpath& out);

}  // namespace qm::cam
