#pragma once
// The dials and rulers wizard on the drawing: OK on the tick page makes the
// scale (checked first, then the outline on the current layer and the
// labels as text, one undo step). The script verb `ruler`, which sets the
// wizard's pages and runs it, is in ruler_commands.cpp (app/script_verbs.h);
// `show` prints to the output, a refused `make` is said through the
// workspace host's error display.
#include <iosfwd>
#include <string>
#include <vector>

#include "text/rulers/ruler_wizard.h"

namespace qm::app {

class TWorkspace;

struct TRulerMakeResult {
  bool made = false;
  std::string message;  // why it was refused (shown as the program's message box)
  int entities = 0;
  int labels = 0;
};

// Makes the scale the wizard describes. A refusal changes nothing.
TRulerMakeResult MakeRulerInDrawing(TWorkspace& ws, const text::TRulerWizard& w);

// The wizard's values and lists as one JSON object.
std::string RulerJson(const text::TRulerWizard& w);

}  // namespace qm::app
