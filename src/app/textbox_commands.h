#pragma once
// Script commands of the text tool box's buttons: the fields with their
// ranges (`textparam`), applying them to the marked text (`textapply`),
// fetching them (`textfetch`) and the alignment buttons (`textalign`).
#include <iosfwd>
#include <string>
#include <vector>

namespace qm::app {

class TWorkspace;

struct TTextBoxCommandResult {
  bool handled = false;  // the word was one of these commands
  std::string bad;       // the bad-argument message; empty when carried out
};

TTextBoxCommandResult RunTextBoxCommand(TWorkspace& ws, const std::vector<std::string>& words, std::ostream& out);

// After the font was chosen: with text marked it is applied to it (flag
// 512) as one undo step.
void FontToMarkedText(TWorkspace& ws);

}  // namespace qm::app
