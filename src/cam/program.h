#pragma once
// From a galaxy in drawing units to a program, the way every front end
// (the dialog, the `toolpath` script words, `quillmar-cli gcode`) makes
// one, so that they give the same bytes: the settings checked, the galaxy
// scaled into the output units, the operation run, the program written
// and measured as read back.
#include <string>

#include "cam/cam_result.h"
#include "cam/settings.h"
#include "cam/summary.h"
#include "cam/toolpath.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::cam {

struct TProgram {
  TToolpath path;
  std::string text;
  TToolpathSummary summary;
};

// Whether the program is in inches: the settings' units, or for "drawing"
// the drawing's (`mmPerDrawingUnit` 25.4).
bool OutputInches(const TToolpathSettings& s, double mmPerDrawingUnit);

// The operation the settings name, on a galaxy in the output units.
TCamResult MakeToolpath(const TCommonGalaxy& galaxy, const TToolpathSettings& s, TToolpath& out);

// The whole way; `galaxy` (in drawing units) is scaled in place. The
// summary's output and bytes stay empty (the caller writes the file).
TCamResult MakeProgram(TCommonGalaxy& galaxy, double mmPerDrawingUnit, const TToolpathSettings& s, TProgram& out);

}  // namespace qm::cam
