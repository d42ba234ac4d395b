#pragma once
// Toolpaths of a workspace's drawing: the geometry (the marking, or the
// chosen layers' entities and text), the program made from it and the file
// written. The dialog, the `toolpath` script words and `quillmar-cli gcode`
// all come here, so that they give the same bytes.
#include <memory>
#include <string>

#include "cam/program.h"
#include "cam/settings.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::app {

class TWorkspace;

// The galaxy of the settings' geometry in drawing units: the marking when
// `marked`, else the entities and text of the layers named (the marking is
// left as it was). Each character's contours carry a tag of their own.
// BadSettings for a layer name the drawing does not have.
cam::TCamResult ToolpathGalaxy(TWorkspace& ws, const cam::TToolpathSettings& s,
                               std::unique_ptr<TCommonGalaxy>& out);

// The galaxy, then the program (cam/program.h).
cam::TCamResult MakeToolpathProgram(TWorkspace& ws, const cam::TToolpathSettings& s, cam::TProgram& out);

// Where a program of these settings lies in the drawing, from the same
// geometry, without making it: `render --toolpath` of a program made with
// a lower-left origin moves it back as the window's preview does.
cam::TCamResult ToolpathPlacement(TWorkspace& ws, const cam::TToolpathSettings& s, cam::TPlacement& at);

// Writes the program whole or not at all; the summary takes the file's
// name and size. WriteFailed with "Cannot write FILE: reason".
cam::TCamResult SaveToolpathProgram(cam::TProgram& program, const std::string& path);

}  // namespace qm::app
