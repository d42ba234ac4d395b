/*
 * Sets the view's background index and its colour from the same palette entry, keeping both in
 * step.
 */
#include "view/screen_color.h"

#include "view/open_canvas.h"

namespace qm::view {

void SetScreenColor(TOpenCanvas& view, int screenColorIndex) {
  view.SetBackgroundIndex(screenColorIndex);
  view.SetBackground(view.Colors().At(screenColorIndex));
}

}  // namespace qm::view
