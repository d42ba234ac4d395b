#pragma once
// "Position Text in Frame" after its two clicks: the marked text is fitted
// into the frame by the kind chosen in "Frame Alignment" (1..9), as one
// undo step, and the marking frame goes around the result.
#include "geom/geometry.h"

namespace qm::app {

class TWorkspace;

// False (nothing changed) when no text is marked, the kind is not 1..9, or
// the corners lie on one height or one width.
bool FitMarkedTextInFrame(TWorkspace& ws, int kind, TPointD corner1, TPointD corner2);

}  // namespace qm::app
