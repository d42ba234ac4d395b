// The drafting controller's wiring and overlays, the window's drafting
// operations (Reset Activity, clearing, prototypes, deleting, the frame's
// size) and what the user chooses in the tool box. The mouse events are in
// drafting_mouse.cpp, the picking states, editing and the drafting click in
// drafting_picks.cpp.
#include "drafting/drafting_controller.h"

#include <cmath>

#include "drafting/editing_tools.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "view/open_canvas.h"

namespace qm {

// Cursors without a case here, such as Arrow, Cross and NoEntry, fall to the default and give 0.
int CursorNumber(TCursor cursor) {
  switch (cursor) {
    case TCursor::Finger: return 2;
    case TCursor::Finger2: return 3;
    case TCursor::Finger3: return 4;
    case TCursor::Hand: return 12;
    case TCursor::Approve: return 14;
    case TCursor::Delete: return 16;
    default: return 0;
  }
}

namespace {

// Shared by both marker overlays: solid for the point markers, dotted XOR for the option markers.
constexpr platform::Rgb kRed{255, 0, 0};

// The view's window raster as a canvas: what is drawn through it never
// reaches the buffer, so the next refresh takes it away again. Overlays
// (candidates, markers) draw through it.
class TScreenOnlyCanvas final : public TCanvas {
 public:
  // Holds a reference to the view, so it lives only for one overlay call, as in the Candidates
  // overlay that builds it on the stack.
  explicit TScreenOnlyCanvas(view::TOpenCanvas& v) : v_(v) {}
  // Only the Screen surface reaches the view's real pen; any other surface gets the scratch pen,
  // so writes meant for the buffer change nothing visible.
  Pen& PenOf(Surface s) override { return s == Surface::Screen ? v_.PenOf(Surface::Screen) : scratch_; }
  // Both pens take the color, so a later PenOf on either surface reports the same color.
  void SetPen(platform::Rgb color) override {
    v_.PenOf(Surface::Screen) = Pen{color};
    scratch_ = Pen{color};
  }
  void SetPenWidth(int width) override { v_.PenOf(Surface::Screen).width = width; }
  // The buffer flag is ignored: a line is drawn only when toScreen is set, and it goes to the
  // screen alone.
  void DrawLine(bool toScreen, bool, const TPointD& p1, const TPointD& p2) override {
    if (toScreen) Line(p1, p2);
  }
  void DrawLineOnScreen(const TPointD& p1, const TPointD& p2) override { Line(p1, p2); }
  // The animation argument is ignored; the line is drawn plainly like DrawLine.
  void DrawAnimatedLine(bool toScreen, int, const TPointD& p1, const TPointD& p2) override {
    if (toScreen) Line(p1, p2);
  }
  // The three fill calls do nothing, so filled shapes leave no trace through this canvas and only
  // their edges drawn as lines show.
  void AddFillEdge(const TPointD&, const TPointD&) override {}
  void FillSpans(bool) override {}
  void ClearFillEdges() override {}
  double PixelSize() const override { return v_.PixelSize(); }
  void WorldWindow(double& x1, double& y1, double& x2, double& y2) const override { v_.WorldWindow(x1, y1, x2, y2); }
  bool SegmentInBand(bool entirely, const TPointD& p1, const TPointD& p2) const override {
    return v_.SegmentInBand(entirely, p1, p2);
  }
  bool PointInBand(const TPointD& p) const override { return v_.PointInBand(p); }
  // Does nothing, so a request to copy the buffer to the screen cannot wipe lines this overlay has
  // already drawn.
  void RefreshFromBuffer() override {}
  const platform::ColorTable& Colors() const override { return v_.Colors(); }
  int BackgroundIndex() const override { return v_.BackgroundIndex(); }
  platform::Rgb BackgroundColor() const override { return v_.BackgroundColor(); }

 private:
  // Clips against the world window before converting to pixels; a segment wholly outside returns
  // early, and only the visible part is converted and drawn.
  void Line(const TPointD& p1, const TPointD& p2) {
    const view::TWindowRect& w = v_.Window();
    const ClipResult c = ClipSegment(TBox{{w.x1, w.y1}, {w.x2, w.y2}}, TSegment{p1, p2});
    if (!c.visible) return;
    const view::TPixelPoint a = v_.WorldToPixel(c.segment.P1), b = v_.WorldToPixel(c.segment.P2);
    v_.DrawPixelLine(Surface::Screen, a.x, a.y, b.x, b.y);
  }

  view::TOpenCanvas& v_;
  Pen scratch_{};
};

// A frame that is never shown, for a window without a marking frame.
TMarkingFrameControl& NoFrame() {
  // One function-local static shared by every controller without a frame, so frame_ never holds
  // null and calls on it need no check.
  static TMarkingFrameControl none;
  return none;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and wiring
// ---------------------------------------------------------------------------

TDraftingController::TDraftingController(TCadLayout& layout, TMarkGroup& markGroup, TEditGroup& editGroup,
                                         view::TOpenCanvas& view, TDraftToolBox& toolBox, TDraftingWindow& window,
                                         TDraftingUndo& undo)
    : layout_(layout),
      markGroup_(markGroup),
      editGroup_(editGroup),
      view_(view),
      toolBox_(toolBox),
      window_(window),
      undo_(undo),
      frame_(&NoFrame()),
      snapper_(layout, view, toolBox.Boxes(), *this) {
  // The controller becomes the tool box's listener; the destructor clears both links again so the
  // tool box keeps no dangling pointers.
  toolBox_.SetListener(this);
  toolBox_.SetUi(&window_);
}

TDraftingController::~TDraftingController() {
  // The overlay lambdas capture this, so they must be removed before the controller goes away.
  DetachFromView();
  toolBox_.SetListener(nullptr);
  toolBox_.SetUi(nullptr);
}

// A null frame falls back to the hidden NoFrame.
void TDraftingController::SetFrame(TMarkingFrameControl* frame) { frame_ = frame ? frame : &NoFrame(); }

void TDraftingController::SetGrid(const TGridSnap* grid) { snapper_.SetGrid(grid); }

void TDraftingController::AttachToView() {
  // Each overlay lambda captures this; DetachFromView, which the destructor calls, removes all
  // three.
  attached_ = true;
  view_.SetOverlay(view::Overlay::Candidates, [this](view::TOpenCanvas&) {
    // With no candidates nothing is drawn; otherwise the alternatives are drawn through the
    // screen-only canvas, so they never reach the buffer.
    if (candidates_.Empty()) return;
    TScreenOnlyCanvas screen(view_);
    candidates_.DrawAlternatives(screen, -1, candidateIndex_);
  });
  view_.SetOverlay(view::Overlay::PointMarkers, [this](view::TOpenCanvas&) { DrawOverlays(); });
  view_.SetOverlay(view::Overlay::OptionMarkers, [this](view::TOpenCanvas& v) {
    // Fewer than two option markers draws nothing.
    if (snapper_.OptionMarkers.Count() < 2) return;
    Pen& pen = v.PenOf(Surface::Screen);
    // The screen pen is saved here and restored at the end, so the overlay leaves the pen as it
    // found it; XOR means drawing the same circle twice brings the pixels back.
    const Pen saved = pen;
    pen = Pen{kRed, 1, PenStyle::Dotted, PenMode::Xor};
    // Each circle is 24 chords of 15 degrees each (360 / 24).
    constexpr int kSteps = 24;
    for (TOptionMarker* m : snapper_.OptionMarkers) {
      const view::TPixelPoint c = v.WorldToPixelSingle(m->x, m->y);
      // The marker keeps the pixel centre it was drawn at.
      m->px = c.x;
      m->py = c.y;
      const double r = m->size;
      for (int i = 0; i < kSteps; ++i) {
        const double a0 = TwoPi * i / kSteps, a1 = TwoPi * (i + 1) / kSteps;
        // Pixel y grows downward, so sine is subtracted: at a0 = 90 degrees the point is (c.x, c.y
        // - r), straight above the centre.
        v.DrawPixelLine(Surface::Screen, c.x + static_cast<int>(std::lround(r * std::cos(a0))),
                        c.y - static_cast<int>(std::lround(r * std::sin(a0))),
                        c.x + static_cast<int>(std::lround(r * std::cos(a1))),
                        c.y - static_cast<int>(std::lround(r * std::sin(a1))));
      }
    }
    pen = saved;
  });
}

void TDraftingController::DetachFromView() {
  if (!attached_) return;
  attached_ = false;
  view_.SetOverlay(view::Overlay::Candidates, nullptr);
  view_.SetOverlay(view::Overlay::PointMarkers, nullptr);
  view_.SetOverlay(view::Overlay::OptionMarkers, nullptr);
}

// The point markers: a red diamond with a cross.
void TDraftingController::DrawOverlays() {
  // Nothing is drawn when there are no point markers; the pen is saved and restored around the
  // loop.
  if (snapper_.Markers.Empty()) return;
  Pen& pen = view_.PenOf(Surface::Screen);
  const Pen saved = pen;
  pen = Pen{kRed, 1, PenStyle::Solid, PenMode::Copy};
  for (TMarker* m : snapper_.Markers) {
    const view::TPixelPoint c = view_.WorldToPixelSingle(m->x, m->y);
    m->px = c.x;
    m->py = c.y;
    const int s = m->size;
    // Four lines join the corners at distance s from the centre, then a horizontal and a vertical
    // line cross it; for s = 4 at (100, 50) the corners are (96,50), (100,46), (104,50) and
    // (100,54).
    view_.DrawPixelLine(Surface::Screen, c.x - s, c.y, c.x, c.y - s);
    view_.DrawPixelLine(Surface::Screen, c.x, c.y - s, c.x + s, c.y);
    view_.DrawPixelLine(Surface::Screen, c.x + s, c.y, c.x, c.y + s);
    view_.DrawPixelLine(Surface::Screen, c.x, c.y + s, c.x - s, c.y);
    view_.DrawPixelLine(Surface::Screen, c.x - s, c.y, c.x + s, c.y);
    view_.DrawPixelLine(Surface::Screen, c.x, c.y - s, c.x, c.y + s);
  }
  pen = saved;
}

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

TPointD TDraftingController::World(int x, int y) const { return view_.PixelToWorld(x, y); }

void TDraftingController::Redraw() { view_.RebuildView(); }

void TDraftingController::Refresh() { view_.Refresh(); }

void TDraftingController::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  window_.CursorChanged(cursor);
}

void TDraftingController::SetTemporaryCursor(TCursor cursor) {
  // The previous cursor is kept only on a real change: Finger, then NoEntry twice, still restores
  // Finger rather than NoEntry.
  if (cursor_ != cursor) previousCursor_ = cursor_;
  SetCursor(cursor);
}

void TDraftingController::RestoreCursor() { SetCursor(previousCursor_); }

// EndDrafting restores the cursor when it is still NoEntry.
void TDraftingController::PickMissed() { SetTemporaryCursor(TCursor::NoEntry); }

bool TDraftingController::ChangePending() const { return undo_.ChangePending(); }

bool TDraftingController::RecordAction(std::string_view name) { return undo_.RecordAction(name); }

void TDraftingController::RecordPendingUnder(std::string_view name) {
  // Records a step only when a change is pending, so no empty step is made.
  if (undo_.ChangePending()) undo_.RecordAction(name);
}

// Records pending work under the name the tool box shows for its current tool.
void TDraftingController::RecordPendingFirst() { RecordPendingUnder(toolBox_.StatusName()); }

int TDraftingController::ActiveTab() const { return layout_.ActiveLayer(); }

bool TDraftingController::EditDialogOpen() const {
  return window_.EditDialogVisible(TEditDialogKind::Line) || window_.EditDialogVisible(TEditDialogKind::Arc) ||
         window_.EditDialogVisible(TEditDialogKind::Circle);
}

TPickToolState TDraftingController::PickToolState() const {
  TPickToolState s;
  s.toolCode = toolBox_.ToolCode();
  // The trim tool picks entities, never text, on both of its clicks.
  s.trimHoldsEntity = s.toolCode == kToolTrim;
  // The edit button counts as down either when edit mode is on or when the tool box shows the
  // button pressed.
  s.editButtonDown = editMode_ || toolBox_.IsDown(TDraftButton::btnEdit);
  s.toolState = toolState_;
  return s;
}

TConstructInput TDraftingController::ConstructInput() const {
  const InputBoxes& b = toolBox_.Boxes();
  TConstructInput in;
  in.length = b.LALineDlg.Length();
  in.angleDeg = b.LALineDlg.AngleDeg();
  in.forceLength = b.LALineDlg.ForceLen();
  in.forceAngle = b.LALineDlg.ForceAng();
  in.radius = b.RadDlg.Radius();
  return in;
}

// Takes ownership of the pieces a trim took out; StepBack puts them back into the layout when a
// trim's candidates are dropped, and EndDrafting discards them.
void TDraftingController::HoldTrimClones(std::unique_ptr<TCadObj> first, std::unique_ptr<TCadObj> second) {
  trimClone1_ = std::move(first);
  trimClone2_ = std::move(second);
}

void TDraftingController::SetLastPair(TCadObj* first, TCadObj* second) {
  lastFirst_ = first;
  lastSecond_ = second;
}

void TDraftingController::ArmBand(int x, int y, bool arm) {
  // Arming starts a band at (x, y) only when none is armed, so an armed band keeps its start
  // point; disarming also collapses the band to a single point.
  if (arm) {
    if (!view_.BandArmed()) view_.LeftPress(x, y);
  } else {
    if (view_.BandArmed()) view_.SetBandArmed(false);
    view_.SetBand({x, y}, {x, y});
  }
}

// ---------------------------------------------------------------------------
// The window's drafting operations
// ---------------------------------------------------------------------------

void TDraftingController::BuildPrototype(int layer, int code) {
  // Codes map to a type and a kind of code minus the range start: 123 gives an arc of kind 2, 141
  // a circle of kind 0; 151 to 154 come from MakeEditingTool.
  std::unique_ptr<TCadObj> p;
  // The layer is narrowed to 16 bits for the entity constructors.
  const auto l = static_cast<std::int16_t>(layer);
  if (code >= 101 && code <= 104) {
    p = std::make_unique<TCadLine>(l, nullptr, ofVisible, 0, 0, 0, 0);
    p->SetKind(static_cast<std::uint8_t>(code - 101));
  } else if (code >= 121 && code <= 124) {
    p = std::make_unique<TCadArc>(l, nullptr, ofVisible, TPointD{}, TPointD{}, 0.0);
    p->SetKind(static_cast<std::uint8_t>(code - 121));
  } else if (code >= 141 && code <= 144) {
    p = std::make_unique<TCadCirc>(l, nullptr, ofVisible, TPointD{}, 0.0);
    p->SetKind(static_cast<std::uint8_t>(code - 141));
  } else if (code >= 151 && code <= 154) {
    p = MakeEditingTool(code, l, &toolBox_.Boxes());
  } else {
    // An unknown code leaves the identifier, its prototype and the cursor untouched.
    return;  // any other code builds nothing
  }
  // Reset(true) runs before the new prototype is set; if MakeEditingTool gave null, the identifier
  // stays reset with no prototype.
  snapper_.Identifier.Reset(true);
  if (p) snapper_.Identifier.SetPrototype(*p);
  SetCursor(TCursor::Finger);
}

void TDraftingController::ClearDrafting(bool redraw) {
  // Clears every collected click, marker and candidate but keeps the tool; redraw only refreshes
  // the screen, it does not rebuild the view.
  SetCursor(TCursor::Finger);
  snapper_.OptionMarkers.Clear();
  snapper_.Markers.Clear();
  snapper_.ClearPickMemory();
  candidates_.Clear();
  candidateIndex_ = -1;
  snapper_.Identifier.Reset(true);
  if (redraw) Refresh();
}

// Reset Activity is StepBack with toolBoxFollows false, so ending the tool also returns the tool
// box to marking.
void TDraftingController::ResetActivity(bool redraw) { StepBack(redraw, false); }

void TDraftingController::StepBack(bool redraw, bool toolBoxFollows) {
  // The first matching branch decides how far one step goes: a zoom window is cancelled; then
  // pending option markers are dropped; with nothing collected the tool ends; candidates alone are
  // dropped; markers alone are dropped keeping the tool; a picking state returns to Normal.
  window_.EndSketchAndStretch();
  TIdentifier& id = snapper_.Identifier;
  if (zoomWindowMode_ || view_.ZoomPending() > 0) {
    view_.SetBandArmed(false);
    view_.CancelZoomWindow();
    zoomWindowMode_ = false;
    SetCursor(TCursor::Arrow);
    // The remembered cursor is reset too, so a later RestoreCursor cannot bring back a tool's
    // cursor.
    previousCursor_ = TCursor::Arrow;
  } else if (toolState_ == TToolState::Normal && !snapper_.OptionMarkers.Empty()) {
    snapper_.OptionMarkers.Clear();
    snapper_.ClearPickMemory();
    SetCursor(TCursor::Finger);
  } else if (toolState_ == TToolState::Normal && snapper_.Markers.Empty() && candidates_.Empty()) {
    // The drawing tool ends (the tool box shows marking, unless the caller
    // shows a tool next).
    id.Reset(true);
    snapper_.ClearPickMemory();
    SetCursor(TCursor::Arrow);
    previousCursor_ = TCursor::Arrow;
    // ChooseTool and ChooseMark pass toolBoxFollows and show the next tool themselves; the trash
    // state is read before ReturnToMarking, and the window hears of it only if it was down.
    if (!toolBoxFollows) {
      const bool deleting = toolBox_.IsDown(TDraftButton::btnTrash);
      ReturnToMarking();
      if (deleting) window_.DeleteButtonChanged(false);
    }
  } else if (toolState_ == TToolState::Normal && snapper_.Markers.Empty()) {
    // The candidates are dropped; a trim gives back what it took out.
    candidates_.Clear();
    snapper_.ClearPickMemory();
    candidateIndex_ = -1;
    id.Reset(false);
    SetCursor(TCursor::Finger);
    // Marks a redraw as due so the common tail below rebuilds the view.
    undo_.SetRedrawPending(true);
    const int code = toolBox_.ToolCode();
    // Only the two trim codes get their removed pieces back; for any other tool the clones are
    // dropped below.
    if (code == kToolTrim || code == kToolTrim2) {
      if (trimClone1_) layout_.InsertIntoLayer(std::move(trimClone1_));
      if (trimClone2_) layout_.InsertIntoLayer(std::move(trimClone2_));
    }
    trimClone1_.reset();
    trimClone2_.reset();
  } else if (toolState_ == TToolState::Normal) {
    DropClicksKeepTool();
  } else {
    toolState_ = TToolState::Normal;
    toolBox_.LeavePickingState();
    SetCursor(TCursor::Arrow);
  }
  // Every branch ends here: the band, frame snapping and find lists are cleared, a due redraw is
  // done, then pending work is recorded.
  view_.SetBandArmed(false);
  frameDragSnap_ = false;
  window_.ClearFindLists();
  // A redraw that is due is done; the tool's work becomes one step when
  // there is a change no step holds yet (whatever cleared the redraw flag).
  if (undo_.RedrawPending()) {
    Redraw();
    undo_.SetRedrawPending(false);
  }
  RecordPendingFirst();
  if (redraw) Refresh();
}

void TDraftingController::DropClicksKeepTool() {
  // Keeps the tool and its prototype (Reset(false)) but drops the clicks, markers and mid-distance
  // mode; option markers and candidates are left alone.
  toolBox_.SetMidDistMode(false);
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  snapper_.ClearPickMemory();
  SetCursor(TCursor::Finger);
}

void TDraftingController::Refuse(const char* text) {
  // A null text shows no message.
  if (text) window_.ShowError(text);
  // As Reset Activity after a message, but the tool always stays: only the
  // points given so far go.
  if (toolState_ == TToolState::Normal && snapper_.OptionMarkers.Empty() && candidates_.Empty() &&
      !zoomWindowMode_ && view_.ZoomPending() == 0) {
    DropClicksKeepTool();
    view_.SetBandArmed(false);
    frameDragSnap_ = false;
    if (undo_.RedrawPending()) {
      Redraw();
      undo_.SetRedrawPending(false);
    }
    RecordPendingFirst();
    Refresh();
  } else {
    ResetActivity(true);
  }
}

bool TDraftingController::DeleteMarkedCommand() {
  TBox textBox;
  // With no mark-group members and no marked text, only the Delete cursor is set and nothing is
  // deleted.
  const bool textMarked = layout_.Text().Extents(true, textBox);
  if (markGroup_.MemberCount() == 0 && !textMarked) {
    SetCursor(TCursor::Delete);
    return false;
  }
  layout_.DeleteMarked(markGroup_);
  Redraw();
  // After a deletion the frame is hidden and the anchor button disabled, since nothing is marked
  // any more.
  frame_->Hide();
  toolBox_.SetAnchorEnabled(false);
  window_.RefreshLayerTabs();
  Refresh();
  SetCursor(TCursor::Arrow);
  return true;
}

bool TDraftingController::ApplyFrameSize(int label, double value, bool shift) {
  const TBox r = frame_->Rect();
  const double w = r.Max.x - r.Min.x, h = r.Max.y - r.Min.y;
  // Label 9 sets the width; any other label sets the height.
  const bool widthLabel = label == 9;
  // Shift keeps the proportions, unless the other side has no extent to keep.
  const bool proportional = shift && (widthLabel ? w : h) != 0;
  double nw = w, nh = h;
  if (widthLabel) {
    nw = value;
    if (proportional) nh = value * h / w;
  } else {
    nh = value;
    if (proportional) nw = value * w / h;
  }
  // Work done with the tool before is recorded first, so it stays a separate step from this Scale
  // or Stretch.
  RecordPendingFirst();
  frame_->SetSize(nw, nh);
  // A size that changes nothing is no step.
  const bool changed = proportional ? frame_->ScaleMarkedToFrame(label) : frame_->StretchMarkedToFrame(label);
  if (changed) RecordAction(proportional ? "Scale" : "Stretch");
  Redraw();
  return changed;
}

void TDraftingController::FrameMarked() {
  TBox marked;
  // The frame is shown around the marked extents, text included, or hidden when nothing is marked;
  // the anchor button follows whether it is shown.
  if (layout_.RecalcExtentsWithText(true, marked)) frame_->ShowAround(marked);
  else frame_->Hide();
  toolBox_.SetAnchorEnabled(frame_->Shown());
}

void TDraftingController::UnmarkAll() {
  // Both the layout's marks and the mark group are cleared before the frame is hidden and the view
  // rebuilt.
  layout_.Unmark();
  markGroup_.ClearMarked();
  frame_->Hide();
  toolBox_.SetAnchorEnabled(false);
  Redraw();
  Refresh();
}

void TDraftingController::EndDrafting() {
  // Drops every collected click, candidate, trim clone, remembered pair and edited entity; the
  // tool and its prototype stay (Reset(false)).
  snapper_.Identifier.Reset(false);
  snapper_.Markers.Clear();
  snapper_.OptionMarkers.Clear();
  snapper_.ClearPickMemory();
  candidates_.Clear();
  candidateIndex_ = -1;
  trimClone1_.reset();
  trimClone2_.reset();
  lastFirst_.reset();
  lastSecond_.reset();
  editGroup_.ClearEdited();
  for (TEditDialogKind k : {TEditDialogKind::Line, TEditDialogKind::Arc, TEditDialogKind::Circle})
    window_.HideEditDialog(k);
  // The tool box returns to marking only when edit mode was on.
  if (editMode_) ReturnToMarking();
  handleCode_ = lastHandleCode_ = 0;
  // Undo, redo, New and Open hide the frame; a drag in progress ends.
  frame_->EndDrag();
  frame_->Hide();
  frameDragSnap_ = false;
  deleteBand_ = false;
  doubleClicked_ = false;
  releaseToBox_ = false;
  view_.SetBandArmed(false);
  // Only a NoEntry cursor left by a missed pick is undone.
  if (cursor_ == TCursor::NoEntry) RestoreCursor();
}

void TDraftingController::DrawingReplaced() {
  const int code = toolBox_.ToolCode();
  // Rebuilds the prototype on the active layer for the drawing-tool codes; codes in the gaps of
  // this range are ignored by BuildPrototype.
  if (code >= 101 && code <= 154) BuildPrototype(ActiveTab(), code);
}

void TDraftingController::ActiveLayerChanged() {
  const int code = toolBox_.ToolCode();
  // Only the drawing-tool codes 101 to 154 react to a layer change.
  if (code < 101 || code > 154) return;
  // What was collected for the old layer goes with it: pending alternatives
  // (a trim gives back what it took), then the points and markers.
  if (!candidates_.Empty()) ResetActivity(false);
  snapper_.OptionMarkers.Clear();
  DropClicksKeepTool();
  BuildPrototype(ActiveTab(), code);
  Refresh();
}

void TDraftingController::StartZoomWindow() {
  // The cursor before the zoom is kept in zoomCursor_.
  zoomCursor_ = cursor_;
  zoomWindowMode_ = true;
  view_.StartZoomWindow();
  SetCursor(TCursor::Cross);
}

// ---------------------------------------------------------------------------
// What the user chose in the tool box
// ---------------------------------------------------------------------------
//
// The tool box reports a choice before it changes anything. Each sequence
// below steps the drafting state back, records the pending change, clears
// what is being drawn, and only then tells the tool box what to show, so
// the tool box is never half changed while the drafting state moves.

void TDraftingController::ToolChosen(const TToolChoice& choice) {
  using K = TToolChoiceKind;
  // Each choice kind goes to its own sequence; Snap and Anchor only update the tool box, the
  // window and the cursor, and leave the drafting state alone.
  switch (choice.kind) {
    case K::Tool: ChooseTool(choice.button); break;
    case K::Snap:
      toolBox_.ShowSnap(choice.button);
      SetCursor(TCursor::Finger);
      break;
    case K::Mark: ChooseMark(); break;
    case K::Edit: ChooseEdit(choice.down); break;
    case K::Delete:
      if (choice.down) ChooseDelete();
      else ChooseDeleteUp();
      break;
    case K::Anchor:
      toolBox_.ShowAnchorButton(choice.down);
      window_.AnchorButtonChanged(choice.down);
      break;
    case K::AnchorItem: ChooseAnchorItem(choice.anchorItem); break;
    case K::Holes: ChooseHoles(); break;
    case K::Search:
      // Pending work is stepped back and recorded before the find dialog opens.
      ResetActivity(true);
      toolBox_.UpdateSnapButtons();
      window_.RunFindDialog();
      break;
    case K::Sketcher: ChooseSketcher(); break;
    case K::Text: ChooseText(); break;
  }
}

void TDraftingController::ReturnToMarking() {
  // The edit dialogs are hidden and edit mode ends before the tool box shows marking.
  EndEditing();
  toolBox_.ReturnToMarking();
}

void TDraftingController::StartEditing(const TCadObj* entity) {
  constexpr TEditDialogKind kAll[] = {TEditDialogKind::Line, TEditDialogKind::Arc, TEditDialogKind::Circle};
  // The dialog to keep is chosen before any clearing; a null entity, as from ChooseEdit, leaves
  // the choice to EditDialogFor.
  const TEditDialogKind keep = toolBox_.EditDialogFor(entity);
  // When an edit dialog is already open, the drafting state is cleared and refreshed first.
  if (EditDialogOpen()) ClearDrafting(true);
  for (TEditDialogKind k : kAll)
    if (k != keep) window_.HideEditDialog(k);
  window_.RefreshView();
  toolBox_.ShowEditButton(true);
  editMode_ = true;
}

void TDraftingController::EndEditing() {
  for (TEditDialogKind k : {TEditDialogKind::Line, TEditDialogKind::Arc, TEditDialogKind::Circle})
    window_.HideEditDialog(k);
  editMode_ = false;
}

// The common sequence behind every drawing-tool button (codes 101–154, the
// trim-between button) and Polygons.
void TDraftingController::ChooseTool(TDraftButton b) {
  const TDraftButtonInfo& info = DraftButton(b);
  // The trash state is read before PlaceToolBox and StepBack change the tool box.
  const bool deleting = toolBox_.IsDown(TDraftButton::btnTrash);
  toolBox_.PlaceToolBox(b);
  // The tool before ends; its work becomes one step under its own name.
  StepBack(true, true);
  // StepBack has already recorded under the old status name; this records under the new button's
  // hint only what is still pending, and Polygons skips it.
  if (b != TDraftButton::Polygons) RecordPendingUnder(info.hint);
  ClearDrafting(false);
  toolState_ = TToolState::Normal;
  EndEditing();
  BuildPrototype(ActiveTab(), info.code);
  if (window_.TextToolBoxVisible()) window_.CloseTextToolBox();
  toolBox_.ShowTool(b);
  if (deleting) window_.DeleteButtonChanged(false);
  // The trim-between button enters its own picking state after the tool box shows the tool.
  if (b == TDraftButton::TrimBreak) {
    SetCursor(TCursor::Finger);
    toolState_ = TToolState::TrimBreak;
  }
  if (b == TDraftButton::Polygons) RunPolygonDialog();
}

void TDraftingController::RunPolygonDialog() {
  // Any dialog left from before is freed first.
  window_.FreePolygonDialog();
  const int result = window_.RunPolygonDialog();
  // Result 1 applies the polygon; a result that maps to a polygon picking state keeps the dialog
  // for the picks; any other result frees it.
  if (result == 1) {
    window_.ApplyPolygon();
    toolState_ = TToolState::Normal;
  } else if (const TToolState state = StateOfResult(result);
             state == TToolState::PickPolygon || state == TToolState::PickPolygonCorner1) {
    // The dialog stays alive for the picks.
    SetCursor(TCursor::Finger);
    toolState_ = state;
  } else {
    window_.FreePolygonDialog();
    toolState_ = TToolState::Normal;
  }
}

void TDraftingController::ChooseMark() {
  const bool deleting = toolBox_.IsDown(TDraftButton::btnTrash);
  // ClearDrafting runs first, so StepBack finds no markers or candidates; in the Normal state it
  // ends the tool, and since toolBoxFollows is true it leaves showing marking to ShowMarking.
  ClearDrafting(false);
  EndEditing();
  // The tool before ends; its work becomes one step under its own name.
  StepBack(false, true);
  toolBox_.ShowMarking();
  if (deleting) window_.DeleteButtonChanged(false);
}

void TDraftingController::ChooseEdit(bool down) {
  // Marks are cleared both when edit mode starts and when it ends.
  UnmarkAll();
  if (down) {
    StartEditing(nullptr);
  } else {
    EndEditing();
    toolBox_.ShowEditButton(false);
  }
  toolBox_.ShowEditChoice(down);
  SetCursor(TCursor::Finger);
}

bool TDraftingController::DeleteItem() {
  // A disabled trash button does nothing and reports false.
  if (!toolBox_.IsEnabled(TDraftButton::btnTrash)) return false;
  return ChooseDelete();
}

bool TDraftingController::ChooseDelete() {
  // A change made with the tool before is recorded under that tool's name.
  RecordPendingFirst();
  const bool deleted = DeleteMarkedCommand();
  // A deletion ends the delete tool at once; with nothing marked, the delete tool stays down
  // waiting for a pick, with the Delete cursor.
  if (deleted) {
    RecordAction(DraftButton(TDraftButton::btnTrash).hint);
    toolBox_.ShowDeleteTool(false);
    ChooseMark();  // the tool ends at once
  } else {
    ClearDrafting(false);
    toolState_ = TToolState::Normal;
    SetCursor(TCursor::Delete);
    EndEditing();
    toolBox_.ShowDeleteTool(true);
  }
  toolBox_.UpdateSnapButtons();
  // The window learns the trash button's final state, whichever branch ran.
  window_.DeleteButtonChanged(toolBox_.IsDown(TDraftButton::btnTrash));
  return deleted;
}

void TDraftingController::ChooseDeleteUp() {
  toolBox_.ShowDeleteUp();
  ResetActivity(false);
  toolBox_.UpdateSnapButtons();
  window_.DeleteButtonChanged(false);
}

void TDraftingController::ChooseAnchorItem(TAnchorItem item) {
  toolBox_.ShowAnchorItem(item);
  // Manual placement restarts the clicks but keeps the prototype; any other item moves the anchor
  // to the position its menu tag names.
  if (item == TAnchorItem::SetManuallyItem) {
    // The next release places the anchor: the clicks start afresh, the
    // prototype stays.
    SetCursor(TCursor::Finger);
    snapper_.Identifier.Reset(false);
  } else {
    window_.SetAnchorPosition(AnchorMenuItem(item).tag);
  }
}

void TDraftingController::ChooseHoles() {
  ResetActivity(true);
  toolBox_.UpdateSnapButtons();
  const int result = window_.RunHoleDialog();
  // Result 1 applies the hole; a result that maps to PickHole keeps the dialog for the pick; any
  // other result frees it.
  if (result == 1) {
    toolBox_.ShowStatusOf(TDraftButton::Holes);
    window_.ApplyHole();
    toolState_ = TToolState::Normal;
  } else if (StateOfResult(result) == TToolState::PickHole) {
    SetCursor(TCursor::Finger);
    toolState_ = TToolState::PickHole;
  } else {
    window_.FreeHoleDialog();
    toolState_ = TToolState::Normal;
  }
}

void TDraftingController::ChooseSketcher() {
  // Reset Activity closes a shown sketcher: the button then leaves it closed
  // instead of opening a new sketch.
  const bool wasShown = window_.SketcherShown();
  ResetActivity(true);
  RecordPendingUnder(DraftButton(TDraftButton::SBSketcher).hint);
  SetCursor(TCursor::Finger);  // the free snap
  bool shown = false;
  if (!wasShown) {
    shown = window_.ToggleSketcher();
  } else if (window_.SketcherShown()) {
    shown = window_.ToggleSketcher();
  }
  toolBox_.ShowSketcher(shown);
}

void TDraftingController::ChooseText() {
  ResetActivity(true);
  toolBox_.UpdateSnapButtons();
  // Reset Activity, then marking is shown, then pending work is recorded under the text button's
  // name before the text tool box is toggled; the tool box shows what the toggle returns.
  ChooseMark();
  RecordPendingUnder(DraftButton(TDraftButton::btnText).hint);
  toolBox_.ShowText(window_.ToggleTextToolBox());
}

}  // namespace qm
