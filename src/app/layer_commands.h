#pragma once
// "Set &Color" of the tab strip's menu in the workspace: its core, asking
// the command's settings source (the window's colour chooser, the words of
// the script verb `layercolor`) for the active layer's colour.
#include <cstdint>

namespace qm::app {

class TWorkspace;

// The colour "Set &Color" gives the active layer: an entry of the colour
// table. It comes in as the layer's colour.
struct TLayerColorSettings {
  std::int16_t colorIndex = 0;
};

void RegisterLayerCommands(TWorkspace& ws);
// The core: the active layer and the current colour take the colour the
// source answers, one undo step. False when there is no layer or the
// source cancelled.
bool RunLayerColorCommand(TWorkspace& ws);

}  // namespace qm::app
