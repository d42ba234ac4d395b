/*
 * Drives the drafting marking frame: it keeps a TMarkerRect, maps it to view pixels, draws it
 * through the view's MarkingFrame overlay and applies frame operations to the layout's marked
 * entities. Outside a drag each paint re-places the frame in pixels; during a drag the placement
 * stays as it was and the overlay draws the feedback computed by DragHandle from the marked
 * extents taken when the drag started. Operations that change the marked entities end with
 * Reframe, which fits the frame around their new extents or hides it when nothing is marked. Hover
 * and HitTest share the anchor-shown flag, so the last hit test decides what later hovers test
 * against.
 */
#include "drafting/marking_frame.h"

#include "model/group.h"
#include "model/layout.h"
#include "view/open_canvas.h"

namespace qm {

TMarkingFrame::TMarkingFrame(TCadLayout& layout, TMarkGroup& markGroup, view::TOpenCanvas& view,
                             TDraftingWindow& window)
    : layout_(layout), markGroup_(markGroup), view_(view), window_(window) {
  // The lambda captures this, which is why the destructor removes the overlay again.
  view_.SetOverlay(view::Overlay::MarkingFrame, [this](view::TOpenCanvas& v) {
    if (!marker_.Visible()) return;
    // Re-placing on every paint keeps the frame on the entities after a zoom or scroll; during a
    // drag it is left alone so the feedback stays in the same pixel frame.
    if (!dragging_) Place();
    view::TFrameOverlayState state;
    state.showDimensions = showDimensions_;
    state.anchorShown = anchorShown_;
    state.feedback = dragging_ ? &feedback_ : nullptr;
    view::DrawMarkingFrame(v, marker_, *text_, state);
  });
}

TMarkingFrame::~TMarkingFrame() { view_.SetOverlay(view::Overlay::MarkingFrame, {}); }

// A null service falls back to the fixed metrics, so text_ is never null for Place and the
// overlay.
void TMarkingFrame::SetLabelText(const view::TLabelText* text) { text_ = text ? text : &fixedText_; }

void TMarkingFrame::Place() { marker_.Place(view::FramePixelsOf(view_), *text_); }

void TMarkingFrame::SetAnchorTag(int tag) {
  // Tags outside 1 to 9 are ignored; tag 0 is used only by SetAnchorManually with an explicit
  // point.
  if (tag < 1 || tag > 9) return;
  marker_.SetAnchor(tag);
  Place();
  view_.Refresh();
}

void TMarkingFrame::Tick() {
  // The phase runs 0 to 5 and wraps: from 5 it goes to (5 + 1) % 6 = 0.
  marker_.SetPhase((marker_.Phase() + 1) % 6);
  if (marker_.Visible()) view_.Refresh();
}

void TMarkingFrame::ShowAround(const TBox& extents) {
  EndDrag();
  marker_.SetRect(extents.Min, extents.Max);
  marker_.SetVisible(extents.Min.x <= 5e29);
  Place();
}

void TMarkingFrame::Hide() {
  EndDrag();
  marker_.SetVisible(false);
}

int TMarkingFrame::HitTest(int x, int y, bool withAnchor) const {
  // The mode is stored even when the frame is hidden, so a later Hover tests with the same anchor
  // setting.
  anchorShown_ = withAnchor;
  if (!marker_.Visible()) return 0;
  return marker_.HitTest(x, y, withAnchor, showDimensions_);
}

void TMarkingFrame::Hover(int x, int y) {
  if (dragging_) return;
  const int code = HitTest(x, y, anchorShown_);
  // Only changes of the hit code reach the window; hover_ starts at -1.
  if (code == hover_) return;
  hover_ = code;
  window_.FrameCursorChanged(code);
}

void TMarkingFrame::StartDrag(int handle, TPointD p) {
  dragHandle_ = handle;
  dragFrom_ = p;
  // The marked extents are taken once; every move maps this box.
  if (!layout_.RecalcExtentsWithText(true, dragMarked_)) dragMarked_ = Rect();
  // The drag only counts as active once DragHandle has computed a feedback, so the overlay draws
  // none before that.
  dragging_ = false;
}

void TMarkingFrame::BeginDrag(int handle, TPointD p) { StartDrag(handle, p); }

void TMarkingFrame::DragHandle(int handle, TPointD p, bool shift) {
  if (!marker_.Visible()) return;
  // A different handle starts a new drag with a fresh start point and marked extents.
  if (handle != dragHandle_) StartDrag(handle, p);
  feedback_ = marker_.Feedback(handle, dragFrom_, p, shift, dragMarked_, view::FramePixelsOf(view_));
  dragging_ = true;
  view_.Refresh();
}

void TMarkingFrame::EndDrag() {
  dragging_ = false;
  // Resetting the handle makes the next DragHandle start a new drag.
  dragHandle_ = 0;
}

void TMarkingFrame::MoveHandle(int handle, TPointD from, TPointD to, bool shift) {
  EndDrag();
  marker_.MoveHandle(handle, from, to, shift);
}

void TMarkingFrame::SetSize(double width, double height) {
  const TPointD fix = marker_.PointD(1);
  marker_.SetSize(height, width, fix.x, fix.y);
}

void TMarkingFrame::Reframe() {
  TBox marked;
  if (layout_.RecalcExtentsWithText(true, marked)) ShowAround(marked);
  else Hide();
}

bool TMarkingFrame::ScaleMarkedToFrame(int handle) {
  // Afterwards Reframe fits the frame to the entities' new extents, so the returned flag is the
  // only trace of whether anything changed.
  const bool changed = marker_.ScaleMarkedToFrame(layout_, frame_code::IsMove(handle));
  Reframe();
  return changed;
}

bool TMarkingFrame::StretchMarkedToFrame(int handle) {
  const bool changed = marker_.StretchMarkedToFrame(layout_, &markGroup_, handle);
  Reframe();
  return changed;
}

void TMarkingFrame::SetAnchorManually(TPointD p) {
  marker_.SetAnchor(0, p);
  Place();
}

}  // namespace qm
