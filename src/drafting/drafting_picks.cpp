// The picks of the mouse state machine: the press in a picking state (a
// dialog waiting for a point, trim between), the press while editing, and
// the drafting click that collects points, commits what they construct or
// chooses among the candidates (where the trim, blend and chamfer tools
// finish).
#include "drafting/drafting_controller.h"

#include <cmath>

#include "view/open_canvas.h"

namespace qm {

// ---------------------------------------------------------------------------
// A drafting click
// ---------------------------------------------------------------------------

void TDraftingController::Commit(std::unique_ptr<TCadObj> entity, bool drawNow) {
  entity->SetFlag(ofPreview, false);
  if (drawNow) {
    view_.SetPen(GroupColor(view_, window_.CurrentColor()));
    entity->DrawNow(view_);
    undo_.SetRedrawPending(true);
  }
  layout_.InsertIntoLayer(std::move(entity));
  if (!drawNow) Redraw();  // a chosen candidate was only shown over the view
  if (view_.ShowArrows()) layout_.DrawDirection(view_, 3);
}

void TDraftingController::ClickInView(int x, int y) {
  if (candidates_.Count() < 2) {
    TPointD p;
    if (!snapper_.PickPoint(x, y, true, p)) {
      Refresh();
      window_.RefreshLayerTabs();
      return;
    }
    // Placing the anchor only collects the point.
    if (toolBox_.ToolCode() == kToolSetAnchor) {
      Refresh();
      window_.RefreshLayerTabs();
      return;
    }
    const TConstructResult r = snapper_.Identifier.Build(candidates_.Items, p, ConstructInput());
    if (r.code == construct::NeedMore) {
      candidates_.Clear();
      switch (cursor_) {
        case TCursor::Finger: SetCursor(TCursor::Finger2); break;
        case TCursor::Finger2: SetCursor(TCursor::Finger3); break;
        default: SetCursor(TCursor::Finger); break;
      }
      Refresh();
    } else if (r.code < 0) {
      candidates_.Clear();
      Refuse(r.message);
    } else {
      // Alternatives only shown change nothing yet: the choice notes the
      // change when it commits one.
      if (candidates_.Count() == 1) {
        undo_.NoteChange();
        Commit(candidates_.Items.Extract(0), true);
        BuildPrototype(ActiveTab(), toolBox_.ToolCode());
      } else {
        for (TCadObj* c : candidates_.Items) c->SetFlag(ofPreview, true);
        candidateIndex_ = -1;
      }
      snapper_.ClearPickMemory();
      snapper_.Markers.Clear();
      SetCursor(TCursor::Finger);
      Refresh();
    }
    window_.RefreshLayerTabs();
    return;
  }

  const int index = candidates_.PickAlternative(view_, x, y, kCandidateAperturePixels);
  if (index >= 0) ChooseCandidate(index);
  window_.RefreshLayerTabs();
}

void TDraftingController::ChooseCandidate(int index) {
  const int code = toolBox_.ToolCode();
  TExList<TCadObj>& items = candidates_.Items;
  if (code == kToolTrim2) {
    std::unique_ptr<TCadObj> chosen;
    if (index < candidates_.FirstCount) {
      trimClone1_.reset();
      chosen = items.Extract(index);
      for (int k = candidates_.FirstCount - 1; k > 0; --k) items.Delete(0);
      candidates_.FirstCount = 0;
    } else {
      trimClone2_.reset();
      chosen = items.Extract(index);
      while (items.Count() > candidates_.FirstCount) items.Delete(items.Count() - 1);
    }
    candidateIndex_ = -1;
    undo_.NoteChange();
    Commit(std::move(chosen), false);
    Refresh();
    SetCursor(TCursor::Finger);
    if (!candidates_.Empty()) return;  // the other entity's pieces are chosen next
    BuildPrototype(ActiveTab(), code);
    return;
  }

  if (code == kToolTrim) trimClone1_.reset();
  candidates_.ClearPreview();
  std::unique_ptr<TCadObj> chosen = items.Extract(index);
  items.Clear();
  candidates_.FirstCount = 0;
  candidateIndex_ = -1;
  const InputBoxes& boxes = toolBox_.Boxes();
  if (code == kToolBlend && boxes.BlenDlg.DoTrim()) {
    if (lastFirst_) lastFirst_->ExtendTo(*chosen);
    if (lastSecond_) lastSecond_->ExtendTo(*chosen);
  }
  if (code == kToolChamfer && boxes.ChamfDlg.DoTrim() && lastFirst_ && lastSecond_) {
    lastFirst_->TrimAt(*chosen, *lastSecond_.get());
    lastSecond_->TrimAt(*chosen, *lastFirst_.get());
  }
  if (code == kToolBlend || code == kToolChamfer) {
    lastFirst_.reset();
    lastSecond_.reset();
  } else {
    snapper_.ClearPickMemory();
  }
  snapper_.Markers.Clear();
  undo_.NoteChange();
  Commit(std::move(chosen), false);
  Refresh();
  SetCursor(TCursor::Finger);
  BuildPrototype(ActiveTab(), code);
}

// ---------------------------------------------------------------------------
// Picking states and editing
// ---------------------------------------------------------------------------

void TDraftingController::PickingStatePress(int x, int y) {
  const TPointD unsnapped = World(x, y);
  TPointD p;
  if (!snapper_.PickPoint(x, y, true, p)) {
    Refresh();
    return;
  }
  snapper_.Identifier.Reset(false);  // the dialog takes the point, not a tool
  auto afterPolygon = [this] {
    snapper_.Markers.Clear();
    snapper_.Identifier.Reset(false);
    toolState_ = TToolState::Normal;
    SetCursor(TCursor::Arrow);
  };
  // A two-click state goes on to its second point only when a dialog took
  // the first; with none waiting the state ends.
  auto secondPoint = [this](TPointD q, TToolState next) {
    if (window_.PointPicked(toolState_, q)) {
      toolState_ = next;
      SetCursor(TCursor::Finger2);
    } else {
      toolState_ = TToolState::Normal;
      SetCursor(TCursor::Arrow);
    }
  };
  using S = TToolState;
  switch (toolState_) {
    case S::PickTranslate:
    case S::PickRotate:
    case S::PickScale:
    case S::PickEllipseCentre:
      window_.PointPicked(toolState_, p);
      toolState_ = S::Normal;
      SetCursor(TCursor::Arrow);
      break;
    case S::PickMirror1: secondPoint(p, S::PickMirror2); break;
    case S::PickMirror2:
    case S::PickPolygon:
    case S::PickPolygonCorner2:
    case S::PickHole:
      window_.PointPicked(toolState_, p);
      afterPolygon();
      break;
    case S::PickPolygonCorner1: secondPoint(p, S::PickPolygonCorner2); break;
    case S::PickFrameCorner1:
      frameCorner1_ = p;
      toolState_ = S::PickFrameCorner2;
      break;
    case S::PickFrameCorner2:
      frameCorner2_ = p;
      // A frame without height or without width fits nothing: the tool
      // keeps waiting for another corner.
      if (std::fabs(frameCorner1_.y - frameCorner2_.y) > Tol4 && std::fabs(frameCorner1_.x - frameCorner2_.x) > Tol4) {
        window_.FitTextInFrame(frameCorner1_, frameCorner2_);
        toolState_ = S::Normal;
        SetCursor(TCursor::Arrow);
      }
      break;
    case S::TrimBreak:
      if (TCadObj* e = snapper_.FindNearest(unsnapped)) {
        window_.TrimBreak(*e, unsnapped);
        snapper_.Markers.Clear();
        Refresh();
        RecordAction(toolBox_.StatusName());
      }
      break;
    case S::PickTextCurve:
      window_.PointPicked(toolState_, toolBox_.IsDown(TDraftButton::SBFree) ? unsnapped : p);
      toolState_ = S::Normal;
      SetCursor(TCursor::Arrow);
      break;
    default:
      toolState_ = S::Normal;
      break;
  }
  Refresh();
}

void TDraftingController::EditModePress(int x, int y, TMouseMods mods) {
  const TPointD unsnapped = World(x, y);
  TPointD p;
  const bool picked = snapper_.PickPoint(x, y, false, p);
  snapper_.Identifier.Reset(false);
  if (!picked) return;
  if (window_.OfferEditPoint(p)) return;
  TCadObj* e = snapper_.FindNearest(unsnapped);
  if (!e) return;
  if (!(mods.ctrl && editGroup_.AllOfClass(*e))) editGroup_.ClearEdited();
  StartEditing(e);
  editGroup_.AddEdited(e);
  if (TEditHost* host = window_.EditHost()) e->Edit(*host, editGroup_);
}

}  // namespace qm
