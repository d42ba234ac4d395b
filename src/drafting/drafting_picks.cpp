// The picks of the mouse state machine: the press in a picking state (a
// dialog waiting for a point, trim between), the press while editing, and
// the drafting click that collects points, commits what they construct or
// chooses among the candidates (where the trim, blend and chamfer tools
// finish).
#include "drafting/drafting_controller.h"

#include <cmath>
#include <utility>

#include "drafting/editing_tools.h"
#include "drafting/trim_break.h"
#include "model/spatial_index.h"
#include "view/open_canvas.h"

namespace qm {

// ---------------------------------------------------------------------------
// A drafting click
// ---------------------------------------------------------------------------

void TDraftingController::Commit(std::unique_ptr<TCadObj> entity, bool drawNow, const TBox& alsoChanged) {
  entity->SetFlag(ofPreview, false);
  const TBox region = MergeBoxes(alsoChanged, entity->GetExtents());
  if (drawNow) {
    view_.SetPen(GroupColor(view_, window_.CurrentColor()));
    entity->DrawNow(view_);
    undo_.SetRedrawPending(true);
  }
  layout_.InsertIntoLayer(std::move(entity));
  if (!drawNow) RedrawRegion(region);  // a chosen candidate was only shown over the view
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
    if (const auto* tool = TagCast<TCadEditingTool>(snapper_.Identifier.Prototype());
        tool && (r.code > 0 || tool->Outcome().done)) {
      EditingToolBuilt(*tool);
      window_.RefreshLayerTabs();
      return;
    }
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

void TDraftingController::RedrawRegion(const TBox& region) {
  if (region.Min.x > region.Max.x) return;
  // A pixel's margin, so the pen's width is covered.
  const double m = 2 * view_.PixelSize();
  view_.RebuildRegion(TBox{{region.Min.x - m, region.Min.y - m}, {region.Max.x + m, region.Max.y + m}});
}

void TDraftingController::EditingToolBuilt(const TCadEditingTool& tool) {
  const TEditingOutcome& o = tool.Outcome();
  // The picked entities, as the collector holds them.
  TCadObj* first = nullptr;
  TCadObj* second = nullptr;
  for (const TClickRecord* c : snapper_.Identifier.FixedClicks()) {
    if (c->snapped.get() == o.first) first = c->snapped.get();
    if (c->snapped.get() == o.second) second = c->snapped.get();
  }
  if (!first || !second) {
    candidates_.Clear();
    DropClicksKeepTool();
    return;
  }
  TBox changed = MergeBoxes(first->GetExtents(), second->GetExtents());
  if (o.rememberPair) SetLastPair(first, second);
  // A piece the entity already is changes nothing and is no step.
  bool changedInPlace = false;
  for (auto [e, piece] : {std::pair{first, o.firstInPlace.get()}, std::pair{second, o.secondInPlace.get()}}) {
    if (!piece || e->SameAs(*piece)) continue;
    e->Assign(*piece);
    changedInPlace = true;
  }
  if (changedInPlace) undo_.NoteChange();
  // Only an entity taken out of its layer is kept aside, to be put back
  // when the choice is abandoned.
  if (o.takeOutFirst) trimClone1_ = layout_.RemoveEntity(first);
  if (o.takeOutSecond) trimClone2_ = layout_.RemoveEntity(second);
  candidates_.FirstCount = o.firstCount;
  snapper_.ClearPickMemory();
  snapper_.Markers.Clear();
  if (o.firstInPlace || o.secondInPlace)
    changed = MergeBoxes(changed, MergeBoxes(first->GetExtents(), second->GetExtents()));
  if (o.done || candidates_.Empty()) {
    // Both changed in place: nothing to choose, the tool starts again.
    candidates_.Clear();
    snapper_.Identifier.Reset(false);
    RedrawRegion(changed);
    SetCursor(TCursor::Finger);
    Refresh();
    return;
  }
  if (o.takeOutFirst || o.takeOutSecond || o.firstInPlace || o.secondInPlace) RedrawRegion(changed);
  if (candidates_.Count() == 1) {
    ChooseCandidate(0);
    return;
  }
  for (TCadObj* c : candidates_.Items) c->SetFlag(ofPreview, true);
  candidateIndex_ = -1;
  SetCursor(TCursor::Finger);
  Refresh();
}

bool TDraftingController::ChooseCandidateAt(int index) {
  if (candidates_.Count() < 2 || index < 0 || index >= candidates_.Count()) return false;
  ChooseCandidate(index);
  window_.RefreshLayerTabs();
  return true;
}

void TDraftingController::AbandonTrimChoice() {
  const int code = toolBox_.ToolCode();
  if (candidates_.Empty() || (code != kToolTrim && code != kToolTrim2)) return;
  if (!trimClone1_ && !trimClone2_) return;
  ResetActivity(true);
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
  TBox changed = EmptyBox;
  auto grow = [&changed](const TEntityRef<TCadObj>& e) {
    if (e) changed = MergeBoxes(changed, e->GetExtents());
  };
  grow(lastFirst_), grow(lastSecond_);
  if (code == kToolBlend && boxes.BlenDlg.DoTrim()) {
    if (lastFirst_) lastFirst_->ExtendTo(*chosen);
    if (lastSecond_) lastSecond_->ExtendTo(*chosen);
  }
  if (code == kToolChamfer && boxes.ChamfDlg.DoTrim() && lastFirst_ && lastSecond_) {
    lastFirst_->TrimAt(*chosen, *lastSecond_.get());
    lastSecond_->TrimAt(*chosen, *lastFirst_.get());
  }
  grow(lastFirst_), grow(lastSecond_);
  if (code == kToolBlend || code == kToolChamfer) {
    lastFirst_.reset();
    lastSecond_.reset();
  } else {
    snapper_.ClearPickMemory();
  }
  snapper_.Markers.Clear();
  undo_.NoteChange();
  Commit(std::move(chosen), false, changed);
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
    case S::PickHole:
      window_.PointPicked(toolState_, p);
      afterPolygon();
      break;
    case S::PickPolygonCorner2:
      // Corners that give no figure are not taken: the click's marker goes
      // and the next click replaces it.
      if (!window_.PointPicked(toolState_, p)) {
        if (!snapper_.Markers.Empty()) snapper_.Markers.Delete(snapper_.Markers.Count() - 1);
        break;
      }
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
        // A change made before is its own step.
        RecordPendingFirst();
        const TTrimBreakResult r = qm::TrimBreak(layout_, *e, unsnapped);
        snapper_.Markers.Clear();
        if (r.changed) {
          RedrawRegion(r.region);
          undo_.NoteChange();
          RecordAction(toolBox_.StatusName());
        }
        Refresh();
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
