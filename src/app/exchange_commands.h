#pragma once
// Copy, Cut, Paste and "&Chain Marked" through the mail box, as the window
// and scripts run them. Each answers what happened; the command table's
// handlers (RegisterExchangeCommands) show failures through the host.
#include <cstdint>
#include <string>
#include <vector>

#include "app/workspace.h"

namespace qm::app {

struct TExchangeOutcome {
  bool done = false;     // the command did its work
  bool disabled = false; // nothing to do (nothing marked; no file to paste)
  std::string message;   // why it failed: "Cannot write FILE: reason"
};

// "&Copy": the marked entities, chained, go to mail.dat (without nesting).
TExchangeOutcome CopyMarked(TWorkspace& ws);
// "Cu&t": Copy, and only when the copy was written the marked entities go;
// one undo step "Cut".
TExchangeOutcome CutMarked(TWorkspace& ws);
// "&Paste": mail.dat into the drawing by the exchange's layer rule, the new
// entities marked; one undo step "Paste". `zoom`: the view shows the drawing.
TExchangeOutcome PasteMailBox(TWorkspace& ws, bool zoom);

// One chain of "&Chain Marked": its layer, whether it is closed, and its
// entities' ids with the way each is traversed (true: P1 to P2).
struct TChainListing {
  int layer = 0;
  bool closed = false;
  std::vector<std::pair<std::int32_t, bool>> entities;
};
// "&Chain Marked": the marking's chains drawn bold, then dissolved.
std::vector<TChainListing> ChainMarked(TWorkspace& ws);

// Registers Copy, Cut, Paste and Chain Marked in the workspace's table.
void RegisterExchangeCommands(TWorkspace& ws);

}  // namespace qm::app
