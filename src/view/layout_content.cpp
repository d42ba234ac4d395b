/*
 * Connects the layout to the view: painting goes to the layout's draw calls, and the two zooms
 * merge the drawing's extents before fitting the view to them.
 */
#include "view/layout_content.h"

namespace qm::view {

void TLayoutContent::DrawInto(TCanvas& canvas) { layout_->Draw(canvas, 0, layout_->FillMode()); }

void TLayoutContent::DrawRegion(TCanvas& canvas, const TBox& region) {
  layout_->DrawRegion(canvas, region, 0);
}

bool ZoomAll(TOpenCanvas& view, TCadLayout& layout, const TBox* extra) {
  // The layout's own result starts the decision. A shown picture or a proper extra box also
  // counts, so a drawing holding only a picture still zooms.
  bool any = layout.UpdateExtents();
  TBox box = layout.GetExtents();
  TBox picture;
  if (view.PictureShown() && view.PictureWorldRect(picture)) {
    box = MergeBoxes(box, picture);
    any = true;
  }
  if (extra && IsProperBox(*extra)) {
    box = MergeBoxes(box, *extra);
    any = true;
  }
  if (!any) return false;
  view.SetContentExtents(box.Min, box.Max);
  view.FitToExtents(1.2);
  return true;
}

bool ZoomSelected(TOpenCanvas& view, TCadLayout& layout) {
  TBox box;
  if (!layout.RecalcExtentsWithText(true, box)) return false;
  view.SetContentExtents(box.Min, box.Max);
  view.FitToExtents(1.0);
  return true;
}

}  // namespace qm::view
