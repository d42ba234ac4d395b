#pragma once
// A program drawn over the drawing (`quillmar-cli render --toolpath`, the
// window's preview): rapids dotted, cuts shaded by depth, from light at
// the top to dark at the deepest cut. The one part of the module that
// draws, so the one that links the model's canvas.
#include "cam/gcode_reader.h"
#include "cam/program.h"
#include "geom/numerics.h"

namespace qm {
class TCanvas;
}

namespace qm::cam {

// Moves a program read back to where it lies in the drawing (the shift of
// a lower-left origin added back); draw it with scale 1 / at.scale.
void PlaceInDrawing(TGcodeProgram& program, const TPlacement& at);

// `scale`: drawing units per program unit.
void DrawToolpath(TCanvas& canvas, const TGcodeProgram& program, double scale);

// The XY extents of the moves after the first (arc extremes included), in
// drawing units; false when there are none.
bool ToolpathExtents(const TGcodeProgram& program, double scale, TPointD& min, TPointD& max);

}  // namespace qm::cam
