#include "drafting/drafting_controller.h"

#include <cmath>
#include <cstdio>

#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "view/open_canvas.h"

namespace qm {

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

constexpr platform::Rgb kRed{255, 0, 0};

// The view's window raster as a canvas: what is drawn through it never
// reaches the buffer, so the next refresh takes it away again. Overlays
// (candidates, markers) draw through it.
class TScreenOnlyCanvas final : public TCanvas {
 public:
  explicit TScreenOnlyCanvas(view::TOpenCanvas& v) : v_(v) {}
  Pen& PenOf(Surface s) override { return s == Surface::Screen ? v_.PenOf(Surface::Screen) : scratch_; }
  void SetPen(platform::Rgb color) override {
    v_.PenOf(Surface::Screen) = Pen{color};
    scratch_ = Pen{color};
  }
  void SetPenWidth(int width) override { v_.PenOf(Surface::Screen).width = width; }
  void DrawLine(bool toScreen, bool, const TPointD& p1, const TPointD& p2) override {
    if (toScreen) Line(p1, p2);
  }
  void DrawLineOnScreen(const TPointD& p1, const TPointD& p2) override { Line(p1, p2); }
  void DrawAnimatedLine(bool toScreen, int, const TPointD& p1, const TPointD& p2) override {
    if (toScreen) Line(p1, p2);
  }
  void AddFillEdge(const TPointD&, const TPointD&) override {}
  void FillSpans(bool) override {}
  void ClearFillEdges() override {}
  double PixelSize() const override { return v_.PixelSize(); }
  void WorldWindow(double& x1, double& y1, double& x2, double& y2) const override { v_.WorldWindow(x1, y1, x2, y2); }
  bool SegmentInBand(bool entirely, const TPointD& p1, const TPointD& p2) const override {
    return v_.SegmentInBand(entirely, p1, p2);
  }
  bool PointInBand(const TPointD& p) const override { return v_.PointInBand(p); }
  void RefreshFromBuffer() override {}
  const platform::ColorTable& Colors() const override { return v_.Colors(); }
  int BackgroundIndex() const override { return v_.BackgroundIndex(); }
  platform::Rgb BackgroundColor() const override { return v_.BackgroundColor(); }

 private:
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
  static TMarkingFrameControl none;
  return none;
}

bool IsCorner(int handle) { return handle == 1 || handle == 3 || handle == 5 || handle == 7; }
bool IsEdge(int handle) { return handle == 2 || handle == 4 || handle == 6 || handle == 8; }
bool IsDragHandle(int handle) { return handle == 11 || handle == 12; }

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
  toolBox_.SetListener(this);
  toolBox_.SetUi(&window_);
}

TDraftingController::~TDraftingController() {
  DetachFromView();
  toolBox_.SetListener(nullptr);
  toolBox_.SetUi(nullptr);
}

void TDraftingController::SetFrame(TMarkingFrameControl* frame) { frame_ = frame ? frame : &NoFrame(); }

void TDraftingController::SetGrid(const TGridSnap* grid) { snapper_.SetGrid(grid); }

void TDraftingController::AttachToView() {
  attached_ = true;
  view_.SetOverlay(view::Overlay::Candidates, [this](view::TOpenCanvas&) {
    if (candidates_.Empty()) return;
    TScreenOnlyCanvas screen(view_);
    candidates_.DrawAlternatives(screen, -1, candidateIndex_);
  });
  view_.SetOverlay(view::Overlay::PointMarkers, [this](view::TOpenCanvas&) { DrawOverlays(); });
  view_.SetOverlay(view::Overlay::OptionMarkers, [this](view::TOpenCanvas& v) {
    if (snapper_.OptionMarkers.Count() < 2) return;
    Pen& pen = v.PenOf(Surface::Screen);
    const Pen saved = pen;
    pen = Pen{kRed, 1, PenStyle::Dotted, PenMode::Xor};
    constexpr int kSteps = 24;
    for (TOptionMarker* m : snapper_.OptionMarkers) {
      const view::TPixelPoint c = v.WorldToPixelSingle(m->x, m->y);
      m->px = c.x;
      m->py = c.y;
      const double r = m->size;
      for (int i = 0; i < kSteps; ++i) {
        const double a0 = TwoPi * i / kSteps, a1 = TwoPi * (i + 1) / kSteps;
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
  if (snapper_.Markers.Empty()) return;
  Pen& pen = view_.PenOf(Surface::Screen);
  const Pen saved = pen;
  pen = Pen{kRed, 1, PenStyle::Solid, PenMode::Copy};
  for (TMarker* m : snapper_.Markers) {
    const view::TPixelPoint c = view_.WorldToPixelSingle(m->x, m->y);
    m->px = c.x;
    m->py = c.y;
    const int s = m->size;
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
  if (cursor_ != cursor) previousCursor_ = cursor_;
  SetCursor(cursor);
}

void TDraftingController::RestoreCursor() { SetCursor(previousCursor_); }

void TDraftingController::PickMissed() { SetTemporaryCursor(TCursor::NoEntry); }

bool TDraftingController::ChangePending() const { return undo_.ChangePending(); }

bool TDraftingController::RecordAction(std::string_view name) { return undo_.RecordAction(name); }

void TDraftingController::RecordPendingUnder(std::string_view name) {
  if (undo_.ChangePending()) undo_.RecordAction(name);
}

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

void TDraftingController::HoldTrimClones(std::unique_ptr<TCadObj> first, std::unique_ptr<TCadObj> second) {
  trimClone1_ = std::move(first);
  trimClone2_ = std::move(second);
}

void TDraftingController::SetLastPair(TCadObj* first, TCadObj* second) {
  lastFirst_ = first;
  lastSecond_ = second;
}

void TDraftingController::ArmBand(int x, int y, bool arm) {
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
  std::unique_ptr<TCadObj> p;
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
    p = window_.MakeEditingPrototype(code, l);
  } else {
    return;  // any other code builds nothing
  }
  snapper_.Identifier.Reset(true);
  if (p) snapper_.Identifier.SetPrototype(*p);
  SetCursor(TCursor::Finger);
}

void TDraftingController::ClearDrafting(bool redraw) {
  SetCursor(TCursor::Finger);
  snapper_.OptionMarkers.Clear();
  snapper_.Markers.Clear();
  snapper_.ClearPickMemory();
  candidates_.Clear();
  candidateIndex_ = -1;
  snapper_.Identifier.Reset(true);
  if (redraw) Refresh();
}

void TDraftingController::ResetActivity(bool redraw) { StepBack(redraw, false); }

void TDraftingController::StepBack(bool redraw, bool toolBoxFollows) {
  window_.EndSketchAndStretch();
  TIdentifier& id = snapper_.Identifier;
  if (zoomWindowMode_ || view_.ZoomPending() > 0) {
    view_.SetBandArmed(false);
    view_.CancelZoomWindow();
    zoomWindowMode_ = false;
    SetCursor(TCursor::Arrow);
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
    undo_.SetRedrawPending(true);
    const int code = toolBox_.ToolCode();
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
  toolBox_.SetMidDistMode(false);
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  snapper_.ClearPickMemory();
  SetCursor(TCursor::Finger);
}

void TDraftingController::Refuse(const char* text) {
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
  const bool textMarked = layout_.Text().Extents(true, textBox);
  if (markGroup_.MemberCount() == 0 && !textMarked) {
    SetCursor(TCursor::Delete);
    return false;
  }
  layout_.DeleteMarked(markGroup_);
  Redraw();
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
  if (layout_.RecalcExtentsWithText(true, marked)) frame_->ShowAround(marked);
  else frame_->Hide();
  toolBox_.SetAnchorEnabled(frame_->Shown());
}

void TDraftingController::UnmarkAll() {
  layout_.Unmark();
  markGroup_.ClearMarked();
  frame_->Hide();
  toolBox_.SetAnchorEnabled(false);
  Redraw();
  Refresh();
}

void TDraftingController::EndDrafting() {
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
  if (cursor_ == TCursor::NoEntry) RestoreCursor();
}

void TDraftingController::DrawingReplaced() {
  const int code = toolBox_.ToolCode();
  if (code >= 101 && code <= 154) BuildPrototype(ActiveTab(), code);
}

void TDraftingController::ActiveLayerChanged() {
  const int code = toolBox_.ToolCode();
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
      ResetActivity(true);
      toolBox_.UpdateSnapButtons();
      window_.RunFindDialog();
      break;
    case K::Sketcher: ChooseSketcher(); break;
    case K::Text: ChooseText(); break;
  }
}

void TDraftingController::ReturnToMarking() {
  EndEditing();
  toolBox_.ReturnToMarking();
}

void TDraftingController::StartEditing(const TCadObj* entity) {
  constexpr TEditDialogKind kAll[] = {TEditDialogKind::Line, TEditDialogKind::Arc, TEditDialogKind::Circle};
  const TEditDialogKind keep = toolBox_.EditDialogFor(entity);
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
  const bool deleting = toolBox_.IsDown(TDraftButton::btnTrash);
  toolBox_.PlaceToolBox(b);
  // The tool before ends; its work becomes one step under its own name.
  StepBack(true, true);
  if (b != TDraftButton::Polygons) RecordPendingUnder(info.hint);
  ClearDrafting(false);
  toolState_ = TToolState::Normal;
  EndEditing();
  BuildPrototype(ActiveTab(), info.code);
  if (window_.TextToolBoxVisible()) window_.CloseTextToolBox();
  toolBox_.ShowTool(b);
  if (deleting) window_.DeleteButtonChanged(false);
  if (b == TDraftButton::TrimBreak) {
    SetCursor(TCursor::Finger);
    toolState_ = TToolState::TrimBreak;
  }
  if (b == TDraftButton::Polygons) RunPolygonDialog();
}

void TDraftingController::RunPolygonDialog() {
  window_.FreePolygonDialog();
  const int result = window_.RunPolygonDialog();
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
  ClearDrafting(false);
  EndEditing();
  // The tool before ends; its work becomes one step under its own name.
  StepBack(false, true);
  toolBox_.ShowMarking();
  if (deleting) window_.DeleteButtonChanged(false);
}

void TDraftingController::ChooseEdit(bool down) {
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
  if (!toolBox_.IsEnabled(TDraftButton::btnTrash)) return false;
  return ChooseDelete();
}

bool TDraftingController::ChooseDelete() {
  // A change made with the tool before is recorded under that tool's name.
  RecordPendingFirst();
  const bool deleted = DeleteMarkedCommand();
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
  ResetActivity(true);
  RecordPendingUnder(DraftButton(TDraftButton::SBSketcher).hint);
  SetCursor(TCursor::Finger);  // the free snap
  toolBox_.ShowSketcher(window_.ToggleSketcher());
}

void TDraftingController::ChooseText() {
  ResetActivity(true);
  toolBox_.UpdateSnapButtons();
  ChooseMark();
  RecordPendingUnder(DraftButton(TDraftButton::btnText).hint);
  toolBox_.ShowText(window_.ToggleTextToolBox());
}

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
// Left press
// ---------------------------------------------------------------------------

void TDraftingController::LeftPress(int x, int y, TMouseMods mods) {
  if (doubleClicked_) return;
  window_.StopFrameTimer();
  if (zoomWindowMode_ || view_.ZoomPending() > 0) {
    ArmBand(x, y, true);
    return;
  }
  if (TStretchToolControl* stretch = window_.StretchTool(); stretch && stretch->Running()) {
    const bool gripped = stretch->Grip(World(x, y), kStretchAperturePixels * view_.PixelSize());
    ArmBand(x, y, gripped);
    return;
  }

  const int code = toolBox_.ToolCode();
  bool arm = !editMode_ && code != kToolSetAnchor && toolState_ == TToolState::Normal && !frameDragSnap_ &&
             MarkButtonDown() && handleCode_ == 0;
  // One of these, in this order: a frame handle (only with the mark tool),
  // a picking state, editing, the delete tool, a drafting click.
  if (toolState_ == TToolState::Normal && MarkButtonDown() && frame_->Shown() && !frameDragSnap_ && !mods.ctrl &&
      FrameHandlePress(x, y, mods)) {
    arm = false;
    ArmBand(x, y, false);
  } else if (toolState_ != TToolState::Normal) {
    ArmBand(x, y, false);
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
    if (!arm && code > 0) ClickInView(x, y);
  }
}

bool TDraftingController::FrameHandlePress(int x, int y, TMouseMods mods) {
  handleCode_ = window_.SketcherShown() ? 0 : frame_->HitTest(x, y, toolBox_.IsDown(TDraftButton::btnAnchor));
  const bool changed = handleCode_ != lastHandleCode_;
  lastHandleCode_ = handleCode_;
  if (handleCode_ == 0) return false;
  if (IsDragHandle(handleCode_)) {
    const TPointD w = World(x, y);
    dragStart_ = w;
    if (handleCode_ == 11) {
      toolBox_.ForceFreeSnap();
      TPointD p;
      snapper_.PickPoint(x, y, false, p);
    }
    SetCursor(TCursor::Finger);
    frame_->BeginDrag(handleCode_, w);
    frameDragSnap_ = toolBox_.SnapMode() == snap::Inter || toolBox_.MidDistMode();
    snapper_.ClearPickMemory();
  } else if (handleCode_ == 9 || handleCode_ == 10) {
    releaseToBox_ = true;
    const TBox r = frame_->Rect();
    const double w = r.Max.x - r.Min.x, h = r.Max.y - r.Min.y;
    const bool widthLabel = handleCode_ == 9;
    double value = 0;
    // A size of zero or less would collapse or mirror the marked entities:
    // it counts as Cancel.
    if (window_.AskFrameDimension(handleCode_, widthLabel ? w : h, value) && value > 0)
      ApplyFrameSize(handleCode_, value, mods.shift);
    view_.CancelZoomWindow();
    handleCode_ = 0;
    Refresh();
  } else if (changed) {
    Refresh();
  }
  return true;
}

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
      if (!SamePoint(frameCorner1_, frameCorner2_, Tol4) && std::fabs(frameCorner1_.y - frameCorner2_.y) > Tol4) {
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

void TDraftingController::DeletePress(int x, int y, bool& arm) {
  TCadObj* e = snapper_.FindNearest(World(x, y));
  arm = e == nullptr;
  deleteBand_ = arm;
  snapper_.OptionMarkers.Clear();
  if (!e) return;
  // One step for one delete, taken after the entity is gone.
  std::unique_ptr<TCadObj> removed = layout_.RemoveEntity(e);
  removed.reset();
  Redraw();
  Refresh();
  RecordAction(toolBox_.StatusName());
}

// ---------------------------------------------------------------------------
// Move
// ---------------------------------------------------------------------------

void TDraftingController::MouseMove(int x, int y, TMouseMods mods) {
  view_.MouseMove(x, y);
  const TPointD w = World(x, y);
  char text[96];
  std::snprintf(text, sizeof text, "(%3.4f,%3.4f)", w.x, w.y);
  if (TStretchToolControl* stretch = window_.StretchTool(); stretch && stretch->Running() && !zoomWindowMode_)
    stretch->Follow(w);
  window_.ShowPosition(text);
  if (snapper_.OptionMarkers.Count() >= 2)
    SetCursor(snapper_.OptionMarkerAt(x, y) >= 0 ? TCursor::Approve : TCursor::Help);
  if (candidates_.Count() >= 2) {
    // The same aperture as the choice, so what is highlighted is what a
    // click takes.
    const int index = candidates_.PickAlternative(view_, x, y, kCandidateAperturePixels);
    if (index != candidateIndex_) {
      candidateIndex_ = index;
      Refresh();
    }
    SetCursor(index >= 0 ? TCursor::Approve : TCursor::Help);
  }
  if (MarkButtonDown() && frame_->Shown()) {
    frame_->Hover(x, y);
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
    if (view_.ZoomPending() == 0) {
      zoomWindowMode_ = false;
      window_.ZoomWindowDone();
      SetCursor(zoomCursor_);
    }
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
    if (frame_->Shown()) handleCode_ = 0;
    if (cursor_ == TCursor::NoEntry) RestoreCursor();
  }
  lastHandleCode_ = handleCode_;
  window_.StartFrameTimer();
}

void TDraftingController::FrameDropRelease(int x, int y, TMouseMods mods) {
  ClickInView(x, y);
  const TExList<TClickRecord>& fixed = snapper_.Identifier.FixedClicks();
  if (fixed.Empty()) return;  // the drop is awaited
  frameDragSnap_ = false;
  if (handleCode_ > 0) {
    const TPointD from = fixed.Count() >= 2 ? fixed.First()->Point() : dragStart_;
    const TPointD to = fixed.Last()->Point();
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
    if (layout_.RecalcExtentsWithText(true, marked)) frame_->ShowAround(marked);
    Redraw();
    Refresh();
  }
  snapper_.ClearPickMemory();
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  Redraw();
  if (toolBox_.SnapMode() == snap::XY) Refresh();
  SetCursor(TCursor::Finger);
}

void TDraftingController::MarkingRelease(int x, int y, TMouseMods mods) {
  bool shown = false;
  if (handleCode_ > 0) {
    const int h = handleCode_;
    const int tab = window_.TabAt(x, y);
    TPointD q;
    const bool picked = snapper_.PickPoint(x, y, false, q);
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
    shown = true;
  } else if (toolState_ == TToolState::Normal) {
    const bool any = MarkBand(x, y, mods);
    shown = any || markGroup_.MemberCount() > 0;
  } else {
    return;
  }
  snapper_.Markers.Clear();
  snapper_.Identifier.Reset(false);
  TBox marked;
  const bool anyMarked = layout_.RecalcExtentsWithText(true, marked);
  if (shown && anyMarked) frame_->ShowAround(marked);
  else if (!shown) frame_->Hide();
  toolBox_.SetAnchorEnabled(frame_->Shown());
  Redraw();
  Refresh();
  handleCode_ = 0;
}

bool TDraftingController::MarkBand(int x, int y, TMouseMods mods) {
  const TPointD p = World(x, y);
  layout_.ClearVisited();
  if (!mods.ctrl) {
    layout_.Unmark();
    markGroup_.ClearMarked();
    frame_->Hide();
  }
  layout_.ClearVisited();
  return layout_.MarkInWindow(view_, mods.shift, p, toolBox_.MarkLayers(), toolBox_.MarkMode(), markGroup_);
}

void TDraftingController::DeleteBandRelease(int x, int y, TMouseMods mods) {
  deleteBand_ = false;
  int deleted = 0;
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
  toolBox_.SetToolCode(0);
}

// ---------------------------------------------------------------------------
// Double click and the right button
// ---------------------------------------------------------------------------

void TDraftingController::DoubleClick(int x, int y, TMouseMods) {
  // A double click starts a text line; without the text tool it is two
  // clicks like any others.
  if (!toolBox_.ToolAvailable(TDraftButton::btnText)) return;
  doubleClicked_ = true;
  if (!window_.TextToolBoxVisible()) toolBox_.Click(TDraftButton::btnText);
  // Without a snap mode (after the mark tool) the point is taken as it is.
  auto pick = [&](TPointD& p) {
    if (toolBox_.SnapMode() == snap::None) {
      p = World(x, y);
      return true;
    }
    const bool picked = snapper_.PickPoint(x, y, false, p);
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
  view_.SetBandArmed(false);
  view_.CancelZoomWindow();
  zoomWindowMode_ = false;
  handleCode_ = 0;
  if (!picked) return;
  const int layer = window_.CharacterLayerAt(p);
  if (layer >= 0) {
    layout_.SetActiveLayer(layer);
    window_.SelectLayerTab(layer);
    return;
  }
  snapper_.OptionMarkers.Clear();
  snapper_.Markers.Clear();
  TPointD q;
  if (!pick(q)) return;
  window_.StartTextLine(q, ActiveTab(), window_.CurrentColor());
}

void TDraftingController::RightPress(int x, int y) {
  view_.RightPress(x, y);
  SetTemporaryCursor(TCursor::Hand);
}

void TDraftingController::RightRelease(int x, int y) {
  view_.RightRelease(x, y);
  if (undo_.RedrawPending()) {
    Redraw();
    undo_.SetRedrawPending(false);
  }
  RestoreCursor();
  Refresh();
}

}  // namespace qm
