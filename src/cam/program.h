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

// Where a program lies in the drawing: drawing = (program + shift) / scale,
// `scale` program units per drawing unit, `shift` what a lower-left origin
// took away (in program units).
struct TPlacement {
  double scale = 1;
  TPointD shift{0, 0};
};

struct TProgram {
  TToolpath path;
  std::string text;
  TToolpathSummary summary;
  TPlacement placement;
};

// Whether the program is in inches: the settings' units, or for "drawing"
// the drawing's (`mmPerDrawingUnit` 25.4).
bool OutputInches(const TToolpathSettings& s, double mmPerDrawingUnit);

// Scales `galaxy` (in drawing units) into the settings' output units and
// moves its origin as MakeProgram does; `at` says where the program lies.
// BadSettings for a drawing unit that is not a length.
TCamResult PlaceGalaxy(TCommonGalaxy& galaxy, double mmPerDrawingUnit, const TToolpathSettings& s, TPlacement& at);

// The operation the settings name, on a galaxy in the output units.
TCamResult MakeToolpath(const TCommonGalaxy& galaxy, const TToolpathSettings& s, TToolpath& out);

// The whole way; `galaxy` (in drawing units) is scaled in place. The
// summary's output and bytes stay empty (the caller writes the file).
TCamResult MakeProgram(TCommonGalaxy& galaxy, double mmPerDrawingUnit, const TToolpathSettings& s, TProgram& out);

}  // namespace qm::cam
