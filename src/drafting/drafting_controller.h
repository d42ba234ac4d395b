#pragma once
// The mouse state machine of the drawing view: how every press, move,
// release and double click is routed by the drafting tool box's state and
// the window's, how drafting clicks are collected and committed, how
// marking and deleting work, and how Reset Activity steps the state back
// and records the tool's work as one undo step. It also runs what the user
// chooses in the drafting tool box: the tool box reports the choice, the
// controller runs the sequence over the drafting state and the undo list
// and tells the tool box which buttons to show.
//
// Feed it the view's mouse events in view pixels; it does the view's own
// part (the rubber band, the pan) first, as the view's handlers run before
// the window's. Everything the window shows or asks comes in through
// TDraftingWindow (drafting_host.h), so it runs headless.
//
// The window:
//   - forwards left press / move / release / double click and the right
//     button here instead of to the view;
//   - calls Escape for the Escape key and "&Reset Activity";
//   - calls EndDrafting before Undo, Redo and Open (and New), and
//     DrawingReplaced after the drawing was replaced;
//   - calls ActiveLayerChanged after a tab change;
//   - returns PickToolState() from its TLayoutHost::PickToolState;
//   - calls AttachToView once, so the candidates and markers are drawn.
#include <cstdint>
#include <memory>
#include <string>

#include "drafting/draft_toolbox.h"
#include "drafting/drafting_host.h"
#include "drafting/snapping.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/refs.h"

namespace qm {

namespace view {
class TOpenCanvas;
}
class TCadEditingTool;

struct TMouseMods {
  bool ctrl = false;
  bool shift = false;
};

class TDraftingController : public TToolChoiceListener, public TSnapHost {
 public:
  // All references must outlive the controller. The controller wires itself
  // into the tool box (as its listener, with `window` as its UI).
  TDraftingController(TCadLayout& layout, TMarkGroup& markGroup, TEditGroup& editGroup, view::TOpenCanvas& view,
                      TDraftToolBox& toolBox, TDraftingWindow& window, TDraftingUndo& undo);
  ~TDraftingController() override;
  TDraftingController(const TDraftingController&) = delete;
  TDraftingController& operator=(const TDraftingController&) = delete;

  // The marking frame (none: a frame that is never shown) and the grid.
  void SetFrame(TMarkingFrameControl* frame);
  void SetGrid(const TGridSnap* grid);
  // Installs the view's overlays for the candidates, the point markers and
  // the option markers; DetachFromView removes them.
  void AttachToView();
  void DetachFromView();

  // ---- events --------------------------------------------------------------------
  void LeftPress(int x, int y, TMouseMods mods = {});
  void MouseMove(int x, int y, TMouseMods mods = {});
  void LeftRelease(int x, int y, TMouseMods mods = {});
  void DoubleClick(int x, int y, TMouseMods mods = {});
  void RightPress(int x, int y);
  void RightRelease(int x, int y);
  void Escape() { ResetActivity(true); }
  // "Zoom &Window": the next proper band zooms.
  void StartZoomWindow();

  // ---- the window's operations ---------------------------------------------------
  // One drafting click at the pixel: collect, commit, or choose a candidate.
  void ClickInView(int x, int y);
  void ResetActivity(bool redraw);
  void ClearDrafting(bool redraw);
  void BuildPrototype(int layer, int code);
  bool DeleteMarkedCommand();
  // A size typed into the frame's width (label 9) or height (label 10) box:
  // the marked entities stretch to it, or scale with Shift; one step when
  // anything changed.
  bool ApplyFrameSize(int label, double value, bool shift);
  // The marking changed outside the mouse (an import marks what it brought):
  // the frame goes round what is marked now, or away.
  void FrameMarked();
  // "&Delete": the delete tool is selected (whatever state its button is
  // in); one step when marked entities were deleted, none otherwise.
  bool DeleteItem();
  void UnmarkAll();
  // Before Undo, Redo, Open and New: every drafting state that refers to the
  // drawing's entities goes, nothing is recorded (the collector's clicks,
  // markers, the intersection choice, candidates, trim clones, the blend and
  // chamfer memory, the edit group and its dialogs, a frame drag).
  void EndDrafting();
  // After the drawing was replaced: the tool's prototype is rebuilt on the
  // active layer.
  void DrawingReplaced();
  // After a tab change: the prototype is rebuilt on the new layer.
  void ActiveLayerChanged();
  // What the layout's text pick looks at: the trim tool skips text on both
  // its clicks, the other editing tools, editing and trim between always.
  TPickToolState PickToolState() const;

  // ---- state -----------------------------------------------------------------------
  TToolState ToolState() const { return toolState_; }
  void SetToolState(TToolState state) { toolState_ = state; }
  bool EditMode() const { return editMode_; }
  bool ZoomWindowMode() const { return zoomWindowMode_; }
  bool DoubleClicked() const { return doubleClicked_; }
  bool DeleteBand() const { return deleteBand_; }
  bool FrameDragSnap() const { return frameDragSnap_; }
  int HandleCode() const { return handleCode_; }
  int CandidateIndex() const { return candidateIndex_; }
  TCursor Cursor() const { return cursor_; }
  TCursor PreviousCursor() const { return previousCursor_; }
  TPointD FrameCorner1() const { return frameCorner1_; }
  TPointD FrameCorner2() const { return frameCorner2_; }

  TSnapper& Snapper() { return snapper_; }
  const TIdentifier& Identifier() const { return snapper_.Identifier; }
  const TMarkerList& Markers() const { return snapper_.Markers; }
  const TMOptions& OptionMarkers() const { return snapper_.OptionMarkers; }
  const TEOptions& Candidates() const { return candidates_; }
  TDraftToolBox& ToolBox() const { return toolBox_; }
  // What Construct reads from the boxes.
  TConstructInput ConstructInput() const;

  // ---- for the trim, blend and chamfer tools -------------------------------------------
  // Copies of the entities a trim took out of their layers while its choice
  // is pending: put back by Reset Activity, freed when a piece is chosen.
  void HoldTrimClones(std::unique_ptr<TCadObj> first, std::unique_ptr<TCadObj> second);
  // The pair of the last blend or chamfer, for the automatic trimming.
  void SetLastPair(TCadObj* first, TCadObj* second);
  // Candidate `index` of two or more pending, as a click on it takes it;
  // false (nothing done) otherwise.
  bool ChooseCandidateAt(int index);
  // Before a command that stores or records the drawing without Reset
  // Activity (Save, Save As, ...): a pending trim choice is abandoned as
  // Escape abandons it, so every entity the trim took out is back.
  void AbandonTrimChoice();

  // The layer of the active tab.
  int ActiveTab() const;
  bool ChangePending() const;
  bool RecordAction(std::string_view name);
  void SetCursor(TCursor cursor);

  // ---- TToolChoiceListener: what the user chose in the tool box ---------------------------
  void ToolChosen(const TToolChoice& choice) override;

  // ---- TSnapHost --------------------------------------------------------------------------
  int CurrentSnap() const override { return toolBox_.SnapMode(); }
  bool MidDistanceOn() const override { return toolBox_.MidDistMode(); }
  void EndMidDistance() override { toolBox_.SetMidDistMode(false); }
  int ActiveToolCode() const override { return toolBox_.ToolCode(); }
  bool EditDialogOpen() const override;
  TPickToolState PickState() const override { return PickToolState(); }
  void PickMissed() override;
  void RefusePick(const char* text) override { Refuse(text); }

 private:
  // A refused construction or pick: the message (when there is one) in an
  // "Error" box, then the clicks go and the tool stays.
  void Refuse(const char* text);
  void DropClicksKeepTool();
  void Commit(std::unique_ptr<TCadObj> entity, bool drawNow, const TBox& alsoChanged = EmptyBox);
  void ChooseCandidate(int index);
  // After a trim, blend or chamfer built candidates or finished: the
  // changes its outcome names are made to the drawing.
  void EditingToolBuilt(const TCadEditingTool& tool);
  // The changed region is drawn again into the view's buffer.
  void RedrawRegion(const TBox& region);
  void PickingStatePress(int x, int y);
  void EditModePress(int x, int y, TMouseMods mods);
  void DeletePress(int x, int y, bool& arm);
  bool FrameHandlePress(int x, int y, TMouseMods mods);
  void FrameDropRelease(int x, int y, TMouseMods mods);
  void MarkingRelease(int x, int y, TMouseMods mods);
  void DeleteBandRelease(int x, int y, TMouseMods mods);
  void AnchorRelease(int x, int y);
  // The band is marked as the mark tool marks it; true when anything is
  // marked afterwards.
  bool MarkBand(int x, int y, TMouseMods mods);
  void FrameToMarked();
  // A change no step holds yet becomes one step under the name of the tool
  // that made it. This is the one place of that rule.
  void RecordPendingUnder(std::string_view name);
  // ... under the name of the tool chosen last.
  void RecordPendingFirst();
  // Reset Activity; when `toolBoxFollows` the caller tells the tool box what
  // to show right after, so it is not sent back to marking on the way.
  void StepBack(bool redraw, bool toolBoxFollows);
  // Marking again: editing ends and the tool box shows the mark button.
  void ReturnToMarking();
  // Entity editing starts with the entity (or without one, the dialog of
  // the tool's class) or ends.
  void StartEditing(const TCadObj* entity);
  void EndEditing();
  // The sequences behind the tool box's buttons.
  void ChooseTool(TDraftButton b);
  void RunPolygonDialog();
  void ChooseMark();
  void ChooseEdit(bool down);
  bool ChooseDelete();
  void ChooseDeleteUp();
  void ChooseAnchorItem(TAnchorItem item);
  void ChooseHoles();
  void ChooseSketcher();
  void ChooseText();
  void SetTemporaryCursor(TCursor cursor);
  void RestoreCursor();
  void ArmBand(int x, int y, bool arm);
  TPointD World(int x, int y) const;
  void Redraw();
  void Refresh();
  void DrawOverlays();
  bool MarkButtonDown() const { return toolBox_.IsDown(TDraftButton::btnMark); }

  TCadLayout& layout_;
  TMarkGroup& markGroup_;
  TEditGroup& editGroup_;
  view::TOpenCanvas& view_;
  TDraftToolBox& toolBox_;
  TDraftingWindow& window_;
  TDraftingUndo& undo_;
  TMarkingFrameControl* frame_;
  TSnapper snapper_;
  TEOptions candidates_;

  TToolState toolState_ = TToolState::Normal;
  bool pickPress_ = false;  // the left button's press went to a picking state
  bool editMode_ = false;
  bool zoomWindowMode_ = false;
  bool doubleClicked_ = false;
  bool deleteBand_ = false;
  bool frameDragSnap_ = false;
  int handleCode_ = 0;
  int lastHandleCode_ = 0;
  int candidateIndex_ = -1;
  TCursor cursor_ = TCursor::Arrow;
  TCursor previousCursor_ = TCursor::Arrow;
  TCursor zoomCursor_ = TCursor::Arrow;
  TPointD frameCorner1_{}, frameCorner2_{};
  TPointD dragStart_{};  // where a frame handle was taken up
  // The release that follows a press on a frame label went to the modal
  // box the press opened, not to the view.
  bool releaseToBox_ = false;
  std::unique_ptr<TCadObj> trimClone1_, trimClone2_;
  TEntityRef<TCadObj> lastFirst_, lastSecond_;
  bool attached_ = false;
};

}  // namespace qm
