#pragma once
// Script commands of the text tool box's buttons: the fields with their
// ranges (`textparam`), applying them to the marked text (`textapply`),
// fetching them (`textfetch`) and the alignment buttons (`textalign`).
#include <iosfwd>
#include <string>
#include <vector>

namespace qm::fonts {
struct TFontChoice;
}
namespace qm::text {
class TTextLayout;
}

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

// The sample the font chooser shows: the marked characters whose codes are
// below 256, in reading order, at most 10 ("" when none).
std::string MarkedFontSample(const text::TTextLayout& text);
// The font chooser's OK: the chosen font becomes the one new characters are
// made with, and is applied to marked text.
void ApplyChosenFont(TWorkspace& ws, const fonts::TFontChoice& choice);

}  // namespace qm::app
