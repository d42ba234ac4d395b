#pragma once
// The dials and rulers wizard on the drawing: OK on the tick page makes the
// scale (checked first, then the outline on the current layer and the
// labels as text, one undo step), and the script command `ruler` that sets
// the wizard's pages and runs it.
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

// The words of a `ruler` command (words[0] is "ruler"). Answers "" when the
// command was carried out, else the bad-argument message (nothing changed).
// `show` prints to `out`; a refused `make` is said through the workspace
// host's error display.
std::string RulerCommand(TWorkspace& ws, const std::vector<std::string>& words, std::ostream& out);

// The wizard's values and lists as one JSON object.
std::string RulerJson(const text::TRulerWizard& w);

}  // namespace qm::app
