#pragma once
// The view's background as the configuration gives it.

namespace qm::view {

class TOpenCanvas;

// The background colour is the palette's colour at `screenColorIndex`, and
// the index is the one layers step over (a layer of the background's colour
// draws in the next one, so that it stays visible). The window, scripts and
// `quillmar-cli render` all set both here.
void SetScreenColor(TOpenCanvas& view, int screenColorIndex);

}  // namespace qm::view
