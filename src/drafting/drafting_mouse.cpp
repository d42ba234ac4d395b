// The mouse events of the drawing view: press, move and release with
// marking by the band, the marking frame's handles, the delete tool and the
// anchor; the double click and the right button. What a press does in a
// picking state, while editing and as a drafting click is in
// drafting_picks.cpp.
#include "drafting/drafting_controller.h"

#include <cstdio>

#include "view/open_canvas.h"

namespace qm {

namespace {

// Routes the drawing view's left-button, move, double-click and right-button events. A press goes,
// in order, to a zoom band, the measuring box, the sketcher, the stretch tool, and then to the
// drafting side: a frame handle, a picking state, editing, the delete tool or a drafting click.
// Flags set by the press (pickPress_, releaseToBox_, frameDragSnap_, deleteBand_, handleCode_)
// tell LeftRelease which path finishes the gesture. Frame handle drops and band deletes become
// undo steps named "Scale", "Stretch" or the tool's status name, and only when something changed.
bool IsCorner(int handle) { return handle == 1 || handle == 3 || handle == 5 || handle == 7; }
// Edge handles (the even codes 2 to 8) stretch the marked entities; the corners and the drag
// handles scale them.
bool IsEdge(int handle) { return handle == 2 || handle == 4 || handle == 6 || handle == 8; }
// The drag handles 11 and 12 move the frame and can be dropped on a layer tab.
bool IsDragHandle(int handle) { return handle == 11 || handle == 12; }

}  // namespace

// ---------------------------------------------------------------------------
// Left press
// ---------------------------------------------------------------------------

void TDraftingController::LeftPress(int x, int y, TMouseMods mods) {
  // DoubleClick sets this flag and the next LeftRelease clears it; presses in between do nothing.
  if (doubleClicked_) return;
  // The frame animation stops for the gesture; LeftRelease restarts it, except on the release that
  // ends a double click.
  window_.StopFrameTimer();
  // While a zoom window is wanted or pending, the press only starts the band that defines it.
  if (zoomWindowMode_ || view_.ZoomPending() > 0) {
    ArmBand(x, y, true);
    return;
  }
  if (TMeasureToolControl* measure = window_.MeasureTool(); measure && measure->Active()) {
    measure->Press(x, y);
    ArmBand(x, y, false);
    return;
  }
  if (TSketchToolControl* sketch = window_.SketchTool(); sketch && sketch->Shown()) {
    ArmBand(x, y, false);
    return;
  }
  if (TStretchToolControl* stretch = window_.StretchTool(); stretch && stretch->Running()) {
    // The 5-pixel aperture is turned into world units: with a pixel size of 0.2 it is 1.0.
    const bool gripped = stretch->Grip(World(x, y), kStretchAperturePixels * view_.PixelSize());
    ArmBand(x, y, gripped);
    return;
  }

  const int code = toolBox_.ToolCode();
  // The band marks only with the mark button down, in the Normal state, outside editing and away
  // from a handle.
  bool arm = !editMode_ && code != kToolSetAnchor && toolState_ == TToolState::Normal && !frameDragSnap_ &&
             MarkButtonDown() && handleCode_ == 0;
  // One of these, in this order: a frame handle (only with the mark tool),
  // a picking state, editing, the delete tool, a drafting click.
  if (toolState_ == TToolState::Normal && MarkButtonDown() && frame_->Shown() && !frameDragSnap_ && !mods.ctrl &&
      FrameHandlePress(x, y, mods)) {
    // A hit handle takes the press, so no band starts; with Ctrl the handles are skipped and the
    // band adds to the marking.
    arm = false;
    ArmBand(x, y, false);
  } else if (toolState_ != TToolState::Normal) {
    ArmBand(x, y, false);
    // The release that follows sees this flag and returns without marking.
    pickPress_ = true;
    PickingStatePress(x, y);
  } else if (editMode_) {
    ArmBand(x, y, false);
    EditModePress(x, y, mods);
  } else if (code == kToolDelete) {
    DeletePress(x, y, arm);
    ArmBand(x, y, arm);
  } else {
    ArmBand(x, y, arm);
    // With no band armed, a chosen tool (code above 0) takes the press as a drafting click.
    if (!arm && code > 0) ClickInView(x, y);
  }
}

bool TDraftingController::FrameHandlePress(int x, int y, TMouseMods mods) {
  // No handle counts while the sketcher is shown; the anchor is hit-tested only while its button
  // is down.
  handleCode_ = window_.SketcherShown() ? 0 : frame_->HitTest(x, y, toolBox_.IsDown(TDraftButton::btnAnchor));
  // Compared with the code of the last press or release, so the view is refreshed only when the
  // hit handle differs.
  const bool changed = handleCode_ != lastHandleCode_;
  lastHandleCode_ = handleCode_;
  if (handleCode_ == 0) return false;
  if (IsDragHandle(handleCode_)) {
    const TPointD w = World(x, y);
    dragStart_ = w;
    if (handleCode_ == 11) {
      toolBox_.ForceFreeSnap();
      TPointD p;
      // Handle 11 picks its press point with free snap, so the identifier already holds the first
      // click when the drop comes.
      snapper_.PickPoint(x, y, false, p);
    }
    SetCursor(TCursor::Finger);
    frame_->BeginDrag(handleCode_, w);
    // With intersection or mid-distance snapping the drop needs further clicks, so
    // FrameDropRelease finishes it; otherwise MarkingRelease does.
    frameDragSnap_ = toolBox_.SnapMode() == snap::Inter || toolBox_.MidDistMode();
    snapper_.ClearPickMemory();
  } else if (handleCode_ == 9 || handleCode_ == 10) {
    // The modal box takes the release, so LeftRelease must skip it.
    releaseToBox_ = true;
    const TBox r = frame_->Rect();
    // Example: a frame from (0,0) to (20,10) shows 20 in the width box (label 9) and 10 in the
    // height box (label 10).
    const double w = r.Max.x - r.Min.x, h = r.Max.y - r.Min.y;
    const bool widthLabel = handleCode_ == 9;
    double value = 0;
    // A size of zero or less would collapse or mirror the marked entities:
    // it counts as Cancel.
    if (window_.AskFrameDimension(handleCode_, widthLabel ? w : h, value) && value > 0)
      ApplyFrameSize(handleCode_, value, mods.shift);
    view_.CancelZoomWindow();
    // Cleared so the next moves do not drag a label as a handle.
    handleCode_ = 0;
    Refresh();
  } else if (changed) {
    Refresh();
  }
  return true;
}
void TDraftingController::DeletePress(int x, int y, bool& arm) {
  TCadObj* e = snapper_.FindNearest(World(x, y));
  // A miss starts a delete band; a hit deletes the nearest entity at once.
  arm = e == nullptr;
  deleteBand_ = arm;
  snapper_.OptionMarkers.Clear();
  if (!e) return;
  // One step for one delete, taken after the entity is gone.
  std::unique_ptr<TCadObj> removed = layout_.RemoveEntity(e);
  removed.reset();
  Redraw();
  Refresh();
  // Recorded after the removal, under the tool's status name.
  RecordAction(toolBox_.StatusName());
}

// ---------------------------------------------------------------------------
// Move
// ---------------------------------------------------------------------------

void TDraftingController::MouseMove(int x, int y, TMouseMods mods) {
  // The view's own handling (rubber band, pan) runs first.
  view_.MouseMove(x, y);
  const TPointD w = World(x, y);
  char text[96];
  // Example: the world point (12.5,-3) shows as "(12.5000,-3.0000)".
  std::snprintf(text, sizeof text, "(%3.4f,%3.4f)", w.x, w.y);
  if (TStretchToolControl* stretch = window_.StretchTool(); stretch && stretch->Running() && !zoomWindowMode_)
    stretch->Follow(w);
  if (!zoomWindowMode_) {
    if (TMeasureToolControl* measure = window_.MeasureTool(); measure && measure->Active()) {
      measure->Move(x, y, w);
    } else if (TSketchToolControl* sketch = window_.SketchTool(); sketch && sketch->Shown()) {
      sketch->Move(w);
    }
  }
  window_.ShowPosition(text);
  // While two or more option markers are pending, the cursor shows whether a click would choose
  // one.
  if (snapper_.OptionMarkers.Count() >= 2)
    SetCursor(snapper_.OptionMarkerAt(x, y) >= 0 ? TCursor::Approve : TCursor::Help);
  if (candidates_.Count() >= 2) {
    // The same aperture as the choice, so what is highlighted is what a
    // click takes.
    const int index = candidates_.PickAlternative(view_, x, y, kCandidateAperturePixels);
    // Refreshed only when the highlighted candidate changes.
    if (index != candidateIndex_) {
      candidateIndex_ = index;
      Refresh();
    }
    SetCursor(index >= 0 ? TCursor::Approve : TCursor::Help);
  }
  if (MarkButtonDown() && frame_->Shown()) {
    frame_->Hover(x, y);
    // A held handle makes the frame follow the mouse, symmetric about the centre with Shift.
    if (handleCode_ > 0) frame_->DragHandle(handleCode_, w, mods.shift);
  }
}

// ---------------------------------------------------------------------------
// Release
// ---------------------------------------------------------------------------

void TDraftingController::LeftRelease(int x, int y, TMouseMods mods) {
  view_.LeftRelease(x, y);
  if (doubleClicked_) {
    doubleClicked_ = false;
    return;
  }
  if (pickPress_) {
    // The press gave a dialog its point; its release marks nothing (the
    // marking the dialog worked on, or left, stays).
    pickPress_ = false;
    lastHandleCode_ = handleCode_;
    window_.StartFrameTimer();
    return;
  }
  if (releaseToBox_) {
    releaseToBox_ = false;
    lastHandleCode_ = handleCode_;
    window_.StartFrameTimer();
    return;
  }
  if (zoomWindowMode_) {
    // The zoom completes only once the view has no zoom pending; the cursor from before the zoom
    // comes back.
    if (view_.ZoomPending() == 0) {
      zoomWindowMode_ = false;
      window_.ZoomWindowDone();
      SetCursor(zoomCursor_);
    }
  } else if (TMeasureToolControl* measure = window_.MeasureTool(); measure && measure->Active()) {
    TPointD p = World(x, y);
    // With no snap mode the raw world point counts as snapped; otherwise a failed pick reports
    // snapped false.
    const bool snapped = toolBox_.SnapMode() == 0 || snapper_.PickPoint(x, y, false, p);
    measure->Release(snapped, p);
  } else if (TSketchToolControl* sketch = window_.SketchTool(); sketch && sketch->Shown()) {
    TPointD p = World(x, y);
    // The sketcher gets a click only when a point was found; the markers go in either case.
    if (toolBox_.SnapMode() == 0 || snapper_.PickPoint(x, y, false, p)) sketch->Click(p);
    snapper_.Markers.Clear();
  } else if (TStretchToolControl* stretch = window_.StretchTool(); stretch && stretch->Running()) {
    stretch->Release(World(x, y));
  } else if (frameDragSnap_) {
    FrameDropRelease(x, y, mods);
  } else {
    const int code = toolBox_.ToolCode();
    if (code != kToolSetAnchor) {
      if ((MarkButtonDown() || mods.ctrl) && view_.ZoomPending() == 0 && !editMode_) {
        MarkingRelease(x, y, mods);
      } else if (code == kToolDelete && deleteBand_) {
        DeleteBandRelease(x, y, mods);
      }
    } else {
      AnchorRelease(x, y);
    }
    // With the frame shown, the handle is let go whichever path ran.
    if (frame_->Shown()) handleCode_ = 0;
    // The NoEntry cursor of a failed pick lasts only until the release.
    if (cursor_ == TCursor::NoEntry) RestoreCursor();
  }
  // Kept so the next press can tell whether the hit handle changed.
  lastHandleCode_ = handleCode_;
  window_.StartFrameTimer();
}

void TDraftingController::FrameDropRelease(int x, int y, TMouseMods mods) {
  // The drop is a drafting click; the handle stays in its drag until the identifier has fixed a
  // click.
  ClickInView(x, y);
  const TExList<TClickRecord>& fixed = snapper_.Identifier.FixedClicks();
  if (fixed.Empty()) return;  // the drop is awaited
  frameDragSnap_ = false;
  if (handleCode_ > 0) {
    // With two fixed clicks the first is the press's own pick (handle 11); otherwise the handle
    // moves from where it was taken up.
    const TPointD from = fixed.Count() >= 2 ? fixed.First()->Point() : dragStart_;
    const TPointD to = fixed.Last()->Point();
    // Records any earlier pending change on its own, so it does not merge into this drop's step.
    RecordPendingFirst();
    frame_->MoveHandle(handleCode_, from, to, mods.shift);
    // Edges stretch, the rest scales; a drop that changes nothing is no step.
    if (IsEdge(handleCode_)) {
      if (frame_->StretchMarkedToFrame(handleCode_)) RecordAction("Stretch");
    } else if (frame_->ScaleMarkedToFrame(handleCode_)) {
      RecordAction("Scale");
    }
    handleCode_ = 0;
    frame_->EndDrag();
    TBox marked;
    // The frame is laid around the marking as it is after the resize; nothing marked leaves the
    // frame as it is.
    if (layout_.RecalcExtentsWithText(true, marked)) frame_->ShowAround(marked);
    Redraw();
    Refresh();
  }
  snapper_.ClearPickMemory();
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  Redraw();
  // XY snapping leaves markers on screen, so the overlays are drawn again.
  if (toolBox_.SnapMode() == snap::XY) Refresh();
  SetCursor(TCursor::Finger);
}

void TDraftingController::MarkingRelease(int x, int y, TMouseMods mods) {
  bool shown = false;
  // A handle held since the press without snapped dropping: the release point is its drop.
  if (handleCode_ > 0) {
    const int h = handleCode_;
    const int tab = window_.TabAt(x, y);
    TPointD q;
    const bool picked = snapper_.PickPoint(x, y, false, q);
    // Only a drag handle dropped on a layer tab moves the marked entities to that layer, with
    // Shift passed along.
    const bool onTab = IsDragHandle(h) && tab >= 0;
    if (picked || onTab) {
      if (IsCorner(h) || IsDragHandle(h)) RecordPendingFirst();
      if (onTab) {
        layout_.MoveMarkedToLayer(tab, mods.shift, &markGroup_);
        layout_.SetActiveLayer(tab);
        window_.SelectLayerTab(tab);
        ActiveLayerChanged();
        window_.RefreshLayerTabs();
        Redraw();
        Refresh();
        // The layer move is recorded as one step named "Scale".
        RecordAction("Scale");
        window_.RefreshLayerTabs();
      } else if (IsCorner(h) || IsDragHandle(h)) {
        frame_->MoveHandle(h, dragStart_, q, mods.shift);
        if (frame_->ScaleMarkedToFrame(h)) RecordAction("Scale");
      } else if (IsEdge(h)) {
        RecordPendingFirst();
        frame_->MoveHandle(h, dragStart_, q, mods.shift);
        if (frame_->StretchMarkedToFrame(h)) RecordAction("Stretch");
      }
      frame_->EndDrag();
    }
    // A handle release keeps the frame shown around whatever is marked.
    shown = true;
  } else if (toolState_ == TToolState::Normal) {
    const bool any = MarkBand(x, y, mods);
    // The frame stays when the band marked something or the mark group still has members.
    shown = any || markGroup_.MemberCount() > 0;
  } else {
    // In a picking state the release neither marks nor changes the frame.
    return;
  }
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  TBox marked;
  const bool anyMarked = layout_.RecalcExtentsWithText(true, marked);
  // Shown while nothing is marked leaves the frame untouched.
  if (shown && anyMarked) frame_->ShowAround(marked);
  else if (!shown) frame_->Hide();
  // The anchor button is usable only while the frame is shown.
  toolBox_.SetAnchorEnabled(frame_->Shown());
  Redraw();
  Refresh();
  handleCode_ = 0;
}

bool TDraftingController::MarkBand(int x, int y, TMouseMods mods) {
  const TPointD p = World(x, y);
  layout_.ClearVisited();
  // Without Ctrl the band replaces the marking; with Ctrl it adds to it.
  if (!mods.ctrl) {
    layout_.Unmark();
    markGroup_.ClearMarked();
    frame_->Hide();
  }
  layout_.ClearVisited();
  // Marks within the band from the view's start point to p, with the tool box's layer and mark
  // mode choices.
  return layout_.MarkInWindow(view_, mods.shift, p, toolBox_.MarkLayers(), toolBox_.MarkMode(), markGroup_);
}

void TDraftingController::DeleteBandRelease(int x, int y, TMouseMods mods) {
  deleteBand_ = false;
  int deleted = 0;
  // Deletes only when the band marked something; a count of 0 records no step.
  if (MarkBand(x, y, mods)) deleted = layout_.DeleteMarked(markGroup_);
  UnmarkAll();
  // One step, and only when the band took something away.
  if (deleted > 0) RecordAction(toolBox_.StatusName());
  Refresh();
}

void TDraftingController::AnchorRelease(int x, int y) {
  TPointD p;
  bool have = false;
  const TExList<TClickRecord>& fixed = snapper_.Identifier.FixedClicks();
  // With intersection snap and exactly one fixed click, that click's point is the anchor.
  if (toolBox_.IsDown(TDraftButton::SBInter) && fixed.Count() == 1) {
    p = fixed.First()->Point();
    have = true;
  } else if (toolBox_.SnapMode() == snap::None) {
    // No snap mode gives no point: the release point itself is taken.
    p = World(x, y);
    have = true;
  } else {
    have = snapper_.PickPoint(x, y, false, p);
  }
  if (!have) return;
  snapper_.OptionMarkers.Clear();
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  frame_->SetAnchorManually(p);
  Refresh();
  // The anchor is placed, so the set-anchor tool ends.
  toolBox_.SetToolCode(0);
}

// ---------------------------------------------------------------------------
// Double click and the right button
// ---------------------------------------------------------------------------

void TDraftingController::DoubleClick(int x, int y, TMouseMods) {
  // A double click starts a text line; without the text tool it is two
  // clicks like any others.
  if (!toolBox_.ToolAvailable(TDraftButton::btnText)) return;
  // The release that follows sees this flag and does nothing, and presses are ignored until then.
  doubleClicked_ = true;
  // The text tool box opens through its button when it is not already shown.
  if (!window_.TextToolBoxVisible()) toolBox_.Click(TDraftButton::btnText);
  // Without a snap mode (after the mark tool) the point is taken as it is.
  auto pick = [&](TPointD& p) {
    if (toolBox_.SnapMode() == snap::None) {
      p = World(x, y);
      return true;
    }
    const bool picked = snapper_.PickPoint(x, y, false, p);
    // Reset so the second pick below starts without the first one's clicks.
    snapper_.Identifier.Reset(false);
    return picked;
  };
  TPointD p;
  const bool picked = pick(p);
  if (picked) {
    UnmarkAll();
    toolBox_.SetToolCode(0);
    snapper_.Markers.Clear();
    snapper_.Identifier.Reset(true);
    SetCursor(TCursor::Finger);
  }
  // The band and any zoom window end whether or not a point was found.
  view_.SetBandArmed(false);
  view_.CancelZoomWindow();
  zoomWindowMode_ = false;
  handleCode_ = 0;
  if (!picked) return;
  const int layer = window_.CharacterLayerAt(p);
  // A double click on an existing character switches to that character's layer instead of starting
  // a new line.
  if (layer >= 0) {
    layout_.SetActiveLayer(layer);
    window_.SelectLayerTab(layer);
    return;
  }
  snapper_.OptionMarkers.Clear();
  snapper_.Markers.Clear();
  TPointD q;
  // The line starts at the second pick, taken after the markers were cleared.
  if (!pick(q)) return;
  window_.StartTextLine(q, ActiveTab(), window_.CurrentColor());
}

void TDraftingController::RightPress(int x, int y) {
  view_.RightPress(x, y);
  // The hand shows for the pan; RightRelease puts the earlier cursor back.
  SetTemporaryCursor(TCursor::Hand);
}

void TDraftingController::RightRelease(int x, int y) {
  view_.RightRelease(x, y);
  // A redraw held back during the pan is done once, at the release.
  if (undo_.RedrawPending()) {
    Redraw();
    undo_.SetRedrawPending(false);
  }
  RestoreCursor();
  Refresh();
}

}  // namespace qm
