#include "app/workspace.h"

#include <utility>

#include "app/config.h"
#include "app/converter_setup.h"
#include "app/exchange_commands.h"
#include "app/layer_colors.h"
#include "app/layer_commands.h"
#include "app/stretch_command.h"
#include "app/find_command.h"
#include "app/measure_command.h"
#include "app/sketch_command.h"
#include "app/processing_commands.h"
#include "app/transform_command.h"
#include "app/stack_commands.h"
#include "common/settings.h"
#include "fonts/vek_file.h"
#include "model/edit_host.h"
#include "text/font_dir_source.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"
#include "view/screen_color.h"

namespace qm::app {

// ---- the host's answers that belong to the workspace ----------------------------------------

TStretchToolControl* TWorkspaceHost::StretchTool() { return workspace_ ? workspace_->StretchIfAny() : nullptr; }

void TWorkspaceHost::EndSketchAndStretch() {
  if (!workspace_) return;
  if (SketcherShown()) workspace_->ShowSketcher(false);
  if (TStretchTool* s = workspace_->StretchIfAny()) s->End();
}

TMeasureToolControl* TWorkspaceHost::MeasureTool() { return workspace_ ? workspace_->MeasureIfAny() : nullptr; }

TSketchToolControl* TWorkspaceHost::SketchTool() { return workspace_ ? workspace_->SketcherIfAny() : nullptr; }

bool TWorkspaceHost::ToggleSketcher() {
  if (!workspace_ || !workspace_->SketcherIfAny()) return false;
  workspace_->ShowSketcher(!SketcherShown());
  return SketcherShown();
}

bool TWorkspaceHost::SketcherShown() const {
  const TSketchTool* s = workspace_ ? workspace_->SketcherIfAny() : nullptr;
  return s && s->Shown();
}

void TWorkspaceHost::ClearFindLists() {
  // The lists are drawn into the buffer: it is rebuilt without them,
  // directly (a recorded redraw would make Reset Activity an undo step).
  TFindCommand* find = workspace_ ? workspace_->FindIfAny() : nullptr;
  if (find && find->Clear()) workspace_->View().Redisplay();
}

bool TWorkspaceHost::GridShown() const { return workspace_ && workspace_->Grid().show; }

std::int16_t TWorkspaceHost::CurrentColor() const { return workspace_ ? workspace_->CurrentColor() : 0; }

int TWorkspaceHost::CharacterLayerAt(TPointD p) const {
  if (!workspace_) return -1;
  // A character hit becomes the editing position.
  text::TCadChar* c = workspace_->Document().Text().FindAt(p);
  return c && c->HitTest(p) ? c->Layer() : -1;
}

void TWorkspaceHost::StartTextLine(TPointD p, int layer, std::int16_t color) {
  if (!workspace_) return;
  TDrawingDocument& doc = workspace_->Document();
  doc.SetTextOpen(true);
  doc.Text().StartLine(static_cast<std::int16_t>(std::max(0, layer)), color, p.x, p.y);
}

bool TWorkspaceHost::PointPicked(TToolState state, TPointD p) {
  return workspace_ && workspace_->PickPoint(state, p);
}

void TWorkspaceHost::SwitchTextToolBox() {
  if (workspace_) workspace_->ShowTextBox(!workspace_->TextBoxShown());
}

void TWorkspaceHost::SelectLayerTab(int index) {
  if (workspace_) workspace_->SetActiveLayer(index);
}

void TWorkspaceHost::AnchorButtonChanged(bool down) {
  if (!workspace_) return;
  workspace_->Frame().SetAnchorShown(down);
  workspace_->View().Refresh();
}

void TWorkspaceHost::SetAnchorPosition(int tag) {
  if (workspace_) workspace_->Frame().SetAnchorTag(tag);
}

// ---- adapters -----------------------------------------------------------------------------------

// What the drawing tells its holder.
class TWorkspace::LayoutHost : public TLayoutHost {
 public:
  explicit LayoutHost(TWorkspace& w) : w_(w) {}
  void SetModified() override { w_.actions_.SetModified(true); }
  void LayerTabAdded(int index, TCadGroup& layer) override {
    w_.host_.LayerTabAdded(index, layer);
    if (w_.Layout().LayerAt(index) == &layer) w_.currentColor_ = layer.ColorIndex();
  }
  void LayerTabRemoved(int index) override { w_.host_.LayerTabRemoved(index); }
  void LayerTabsCleared() override { w_.host_.LayerTabsCleared(); }
  void LayerTabSelected(int index) override { w_.SetActiveLayer(index); }
  void LayerVisibleChecked() override { w_.host_.LayerVisibleChecked(); }
  void ResetActivity(bool redraw) override { w_.ResetActivity(redraw); }
  void RecordAction(std::string_view name) override {
    w_.actions_.RecordAction(name);
    w_.host_.CommandsChanged();
  }
  std::int16_t CurrentColor() const override { return w_.currentColor_; }
  TPickToolState PickToolState() const override {
    return w_.controller_ ? w_.controller_->PickToolState() : TPickToolState{};
  }
  void MarkingFrameOff() override {
    if (w_.frame_) w_.frame_->Hide();
    w_.host_.MarkingFrameOff();
  }
  void FrameAround(const TBox& extents) override {
    if (w_.frame_) w_.frame_->ShowAround(extents);
    w_.host_.FrameAround(extents);
  }
  void Redraw() override { w_.Redraw(); }

 private:
  TWorkspace& w_;
};

// The undo list, once it is open; before that nothing can be recorded.
class TWorkspace::Steps : public TUndoSteps {
 public:
  explicit Steps(TWorkspace& w) : w_(w) {}
  bool Record(std::string_view name) override {
    if (!w_.undoList_) return false;
    if (w_.undoList_->Record(name)) return true;
    // A drawing the file cannot store whole is no step to go back to.
    if (const std::string& why = w_.document_->LastSaveMessage(); !why.empty())
      w_.host_.UndoStepNotRecorded(name, why);
    return false;
  }
  bool Undo() override { return w_.undoList_ && w_.undoList_->Undo(); }
  bool Redo() override { return w_.undoList_ && w_.undoList_->Redo(); }
  void ClearAll() override {
    if (w_.undoList_) w_.undoList_->ClearAll();
  }
  void SetChangePending(bool pending) override {
    if (w_.undoList_) w_.undoList_->SetChangePending(pending);
  }

 private:
  TWorkspace& w_;
};

// The drafting tools' undo bookkeeping: the action log, with the pending
// change named after the tool.
class TWorkspace::DraftingUndo : public TDraftingUndo {
 public:
  explicit DraftingUndo(TWorkspace& w) : w_(w) {}
  bool ChangePending() const override { return w_.actions_.ChangePending(); }
  void NoteChange() override {
    w_.actions_.NoteChange(w_.toolBox_.StatusName());
    w_.host_.CommandsChanged();
  }
  bool RedrawPending() const override { return w_.actions_.RedrawPending(); }
  void SetRedrawPending(bool pending) override { w_.actions_.SetRedrawPending(pending); }
  bool RecordAction(std::string_view name) override {
    const bool recorded = w_.actions_.RecordAction(name);
    w_.host_.CommandsChanged();
    return recorded;
  }

 private:
  TWorkspace& w_;
};

// The three edit dialogs: the window's side of an entity's Edit, and what
// the dialogs ask of the window (one undo step per change, the changed
// region redrawn, marking again when a dialog closes).
class TWorkspace::EditDialogs : public TEditHost, public TAlterHost {
 public:
  explicit EditDialogs(TWorkspace& w) : w_(w) {
    for (TAlterDialog* d : All()) d->SetHost(this);
  }
  std::array<TAlterDialog*, 3> All() { return {&line, &arc, &circle}; }
  TAlterDialog& Of(TEditDialogKind kind) {
    return kind == TEditDialogKind::Line ? static_cast<TAlterDialog&>(line)
           : kind == TEditDialogKind::Arc ? static_cast<TAlterDialog&>(arc)
                                          : static_cast<TAlterDialog&>(circle);
  }

  // ---- TEditHost ----
  void EditLine(qm::TCadLine&, TEditGroup& group) override { Open(line, group); }
  void EditArc(qm::TCadArc&, TEditGroup& group) override { Open(arc, group); }
  void EditCircle(qm::TCadCirc&, TEditGroup& group) override { Open(circle, group); }

  // ---- TAlterHost ----
  void BeforeChange() override {
    if (w_.actions_.ChangePending()) w_.undo_->RecordAction(w_.toolBox_.StatusName());
  }
  void Changed(std::string_view name, const TBox& region) override {
    w_.undo_->NoteChange();
    w_.undo_->RecordAction(name);
    if (region.Min.x <= region.Max.x) {
      const double m = 2 * w_.view_.PixelSize();
      w_.view_.RebuildRegion(TBox{{region.Min.x - m, region.Min.y - m}, {region.Max.x + m, region.Max.y + m}});
    }
    w_.view_.Refresh();
  }
  void DialogHidden(TEditDialogKind) override { w_.view_.Refresh(); }
  // Closing a dialog ends editing: marking, as a click on its button.
  void DialogClosed(TEditDialogKind) override { w_.toolBox_.Click(TDraftButton::btnMark); }

  TAlterLine line;
  TAlterArc arc;
  TAlterCirc circle;

 private:
  void Open(TAlterDialog& d, TEditGroup& group) {
    d.SetSourceGroup(&group);
    if (d.Visible()) d.LoadEdited(&group);
    else d.Show();
  }
  TWorkspace& w_;
};

bool TWorkspaceHost::EditDialogVisible(TEditDialogKind kind) const {
  return workspace_ && workspace_->EditDialogHost() && workspace_->AlterDialog(kind).Visible();
}

void TWorkspaceHost::HideEditDialog(TEditDialogKind kind) {
  if (workspace_ && workspace_->EditDialogHost()) workspace_->AlterDialog(kind).Hide();
}

bool TWorkspaceHost::OfferEditPoint(TPointD p) {
  if (!workspace_ || !workspace_->EditDialogHost()) return false;
  for (TEditDialogKind k : {TEditDialogKind::Line, TEditDialogKind::Arc, TEditDialogKind::Circle})
    if (workspace_->AlterDialog(k).TakePickedPoint(p.x, p.y)) return true;
  return false;
}

TEditHost* TWorkspaceHost::EditHost() { return workspace_ ? workspace_->EditDialogHost() : nullptr; }

TAlterDialog& TWorkspace::AlterDialog(TEditDialogKind kind) { return editDialogs_->Of(kind); }

TEditHost* TWorkspace::EditDialogHost() { return editDialogs_.get(); }

TAlterDialog* TWorkspace::ShownAlterDialog() {
  for (TAlterDialog* d : editDialogs_->All())
    if (d->Visible()) return d;
  return nullptr;
}

namespace {

class GridSnap : public TGridSnap {
 public:
  explicit GridSnap(const view::TGridSettings& grid) : grid_(grid) {}
  bool Shown() const override { return grid_.show; }
  TPointD GridPoint(TPointD p) const override { return view::GridPoint(grid_, 1, p); }

 private:
  const view::TGridSettings& grid_;
};

}  // namespace

// ---- creation -----------------------------------------------------------------------------------

TWorkspace::TWorkspace(view::TOpenCanvas& view, TWorkspaceHost& host)
    : view_(view),
      host_(host),
      layoutHost_(std::make_unique<LayoutHost>(*this)),
      steps_(std::make_unique<Steps>(*this)),
      actions_(*steps_),
      undo_(std::make_unique<DraftingUndo>(*this)) {
  host_.workspace_ = this;
  // The engines read this workspace's mail box and settings at each call.
  RegisterProgramEngines(engines_, {[this] { return EngineContext(); }, &converter_});
  document_ = std::make_unique<TDrawingDocument>(layoutHost_.get());
  document_->SetSettings(&settings_);
  document_->SetEngines(&engines_, &converter_);
  content_ = std::make_unique<view::TLayoutContent>(document_->Layout());
  view_.SetContent(content_.get());
  document_->SetPreviewSource([this] {
    const view::TRaster& b = std::as_const(view_).BufferImage();
    return TPreviewSource{b.Width(), b.Height(), b.StridePixels(), b.Data()};
  });
  document_->SetNewLayerColor([this] {
    // A new drawing starts from colour 0, moved off the background.
    const TNewLayerColor c = ChooseNewLayerColor(0, view_.BackgroundIndex(), view_.Colors().Count(), false);
    currentColor_ = static_cast<std::int16_t>(c.currentColor);
    return static_cast<std::int16_t>(c.layerColor);
  });
  document_->SetReplacedHandler([this] { DrawingWasReplaced(); });

  // Tools without an implementation are shown, and disabled.
  for (TDraftButton b : TDraftToolBox::UnavailableTools()) toolBox_.SetToolAvailable(b, false);
  // The sketcher works in every front end (the window adds its form).
  toolBox_.SetToolAvailable(TDraftButton::SBSketcher, true);
  controller_ = std::make_unique<TDraftingController>(document_->Layout(), document_->MarkGroup(),
                                                      document_->EditGroup(), view_, toolBox_, host_, *undo_);
  editDialogs_ = std::make_unique<EditDialogs>(*this);
  frame_ = std::make_unique<TMarkingFrame>(document_->Layout(), document_->MarkGroup(), view_, host_);
  controller_->SetFrame(frame_.get());
  gridSnap_ = std::make_unique<GridSnap>(grid_);
  controller_->SetGrid(gridSnap_.get());
  controller_->AttachToView();
  view_.SetOverlay(view::Overlay::Grid, [this](view::TOpenCanvas& v) { view::DrawGrid(grid_, v); });
  // The XY box's Apply is a click at the view's origin: with the XY snap
  // the typed point is taken.
  boxes_.XYAbsoluteDlg.SetOnApply([this] {
    controller_->LeftPress(0, 0);
    controller_->LeftRelease(0, 0);
    host_.CommandsChanged();
  });
  stretch_ = std::make_unique<TStretchTool>(*this);
  find_ = std::make_unique<TFindCommand>(*this);
  sketcher_ = std::make_unique<TSketchTool>(*this);
  measure_ = std::make_unique<TMeasureTool>(*this);
  processingHost_ = MakeProcessingHost(*this);
  processing_ = std::make_unique<exchange::TProcessing>(
      exchange::TProcessingDocument{document_->Layout(), document_->MarkGroup(), document_->ChainGroup(), mailDir_,
                                    &engines_},
      *processingHost_);
  RegisterOwnCommands();
}

void TWorkspace::SetMailDir(std::string directory) {
  mailDir_ = std::move(directory);
  document_->SetMailDir(mailDir_);
  processing_->SetMailDir(mailDir_);
  if (fontSource_) fontSource_->SetLetterUnion({&engines_, mailDir_});
}

exchange::TEngineContext TWorkspace::EngineContext() const {
  return {mailDir_, settings_.chainTolerance, settings_.unitFactor};
}

TWorkspace::~TWorkspace() {
  measure_.reset();
  sketcher_.reset();
  find_.reset();
  processing_.reset();
  processingHost_.reset();
  // The drafting tools refer to the drawing and the view: they go first;
  // the undo list deletes its snapshot files; the drawing goes last.
  boxes_.XYAbsoluteDlg.SetOnApply({});
  stretch_.reset();
  controller_->DetachFromView();
  view_.SetOverlay(view::Overlay::Grid, {});
  controller_->SetFrame(nullptr);
  controller_.reset();
  frame_.reset();
  view_.SetContent(nullptr);
  document_->SetHost(nullptr);
  document_->SetReplacedHandler({});
  document_->SetPreviewSource({});
  document_->SetNewLayerColor({});
  undoList_.reset();
  content_.reset();
  document_.reset();
  host_.workspace_ = nullptr;
}

namespace {

// A catalogue the workspace shares with others.
class TSharedFontSource : public text::TFontSource {
 public:
  explicit TSharedFontSource(std::shared_ptr<text::TFontSource> fonts) : fonts_(std::move(fonts)) {}
  fonts::TFont* Find(const text::FontRec& rec) override { return fonts_->Find(rec); }
  fonts::TFont* Fallback(text::FontRec& rec) override { return fonts_->Fallback(rec); }
  TFontRecord TableRecord(const text::FontRec& rec) const override { return fonts_->TableRecord(rec); }

 private:
  std::shared_ptr<text::TFontSource> fonts_;
};

}  // namespace

std::shared_ptr<text::TFontSource> TWorkspace::FontCatalogue(const TConfig& config) {
  return std::make_shared<text::TDirFontSource>(std::vector<std::string>{config.FontsDir, fonts::ShippedFontsDir()});
}

void TWorkspace::ApplyConfiguration(const TConfig& config, std::shared_ptr<text::TFontSource> sharedFonts) {
  settings_.chainTolerance = config.ChainTolerance;
  settings_.unitFactor = config.UnitFactor;
  if (!keptMade_) {
    // The dialogs' lengths start as millimetres in drawing units.
    kept_.transform = gen::DefaultTransformSettings(config.UnitFactor);
    kept_.polygon = gen::DefaultPolygonSettings(config.UnitFactor);
    kept_.hole = gen::DefaultHoleSettings(config.UnitFactor);
    keptMade_ = true;
  }
  // The view's background, which new layers' colours step over.
  view::SetScreenColor(view_, config.ScreenColorIndex);
  frame_->SetShowDimensions(config.ShowMarkDimensions);
  // Text: the configured and the shipped vector fonts, the [Quillmar]
  // text parameters.
  if (sharedFonts) {
    // A catalogue shared with other workspaces belongs to none of them, so
    // it unites no letters through this one's engines.
    fontSource_ = nullptr;
    document_->SetFontSource(std::make_unique<TSharedFontSource>(std::move(sharedFonts)));
  } else {
    auto fonts =
        std::make_unique<text::TDirFontSource>(std::vector<std::string>{config.FontsDir, fonts::ShippedFontsDir()});
    // TrueType letters with stray one-point contours are united by this
    // workspace's union engine in its mail box.
    fonts->SetLetterUnion({&engines_, mailDir_});
    fontSource_ = fonts.get();
    document_->SetFontSource(std::move(fonts));
  }
  text::TTextParams& t = document_->Text().Params;
  t.height = config.DefaultTextHeight;
  t.aspect = config.DefaultTextAspect;
  t.charSpace = config.DefaultTextSpacing;
  t.kernMode = static_cast<std::uint8_t>(config.DefaultKernMode);
  t.slant = config.DefaultTextSlant;
  t.rotation = config.DefaultTextRotation;
  t.wordSpace = config.DefaultWordSpacing;
  t.lineSpace = config.DefaultLineSpacing;
  t.direction = config.DefaultLineDirection;
  t.font.Name = config.DefaultFontName;
  t.font.Kind = document_->Fonts().Find(text::FontRec{1, config.DefaultFontName, 0, 0, 1}) ? 1 : 0;
  t.font.Height = t.font.Kind == 1 ? 1 : 2048;
  t.font.Weight = t.font.Kind == 1 ? 0 : 4;
  document_->Text().PaletteSize = view_.Colors().Count();
}

void TWorkspace::OpenUndoList(const std::string& directory, const std::string& windowTag) {
  undoList_.reset();
  undoList_ = std::make_unique<TUndoList>(directory, windowTag, *document_, &host_, 100);
}

// ---- commands -----------------------------------------------------------------------------------

void TWorkspace::RegisterCommand(TCommandId id, TCommandHandler handler) {
  commands_[static_cast<std::size_t>(id)] = std::move(handler);
}

bool TWorkspace::HasCommand(TCommandId id) const {
  return static_cast<std::size_t>(id) < kCommandCount && static_cast<bool>(commands_[static_cast<std::size_t>(id)]);
}

bool TWorkspace::RunCommand(TCommandId id) {
  if (!HasCommand(id)) return false;
  // Any other command ends an open stretch edit first (its step is recorded).
  if (id != TCommandId::Stretch && stretch_) stretch_->End();
  // A copy: a handler may register commands anew.
  const TCommandHandler handler = commands_[static_cast<std::size_t>(id)];
  handler();
  host_.CommandsChanged();
  return true;
}

void TWorkspace::RegisterSettingsSource(TCommandId id, std::unique_ptr<TAnySettingsSource> source) {
  sources_.Register(id, std::move(source));
}

void TWorkspace::StartPicking(TToolState state, TPickStep step) {
  controller_->SetToolState(state);
  // The mark tool snaps to nothing: the pick takes the free point then.
  if (toolBox_.SnapMode() == 0) toolBox_.ForceFreeSnap();
  host_.CursorChanged(TCursor::Finger);
  pickStep_ = std::move(step);
}

bool TWorkspace::PickPoint(TToolState state, TPointD p) {
  if (!pickStep_) return false;
  // Taken out while it runs: a step may start a pick of its own.
  TPickStep step = std::move(pickStep_);
  pickStep_ = nullptr;
  pickRefused_ = false;
  const bool complete = step(state, p);
  if (!complete && !pickStep_) pickStep_ = std::move(step);
  return !std::exchange(pickRefused_, false);
}

void TWorkspace::RegisterOwnCommands() {
  using C = TCommandId;
  RegisterCommand(C::Measure, [this] { measure_->SetActive(!measure_->Active()); });
  RegisterCommand(C::Undo, [this] { Undo(); });
  RegisterCommand(C::Redo, [this] { Redo(); });
  RegisterCommand(C::ResetActivity, [this] { ResetActivity(true); });
  // The window shows its tool box over the same change.
  RegisterCommand(C::ViewTextToolBox, [this] { host_.SwitchTextToolBox(); });
  RegisterCommand(C::UnmarkAll, [this] {
    controller_->UnmarkAll();
    frame_->Hide();
    host_.MarkingFrameOff();
    Redraw();
  });
  RegisterCommand(C::Delete, [this] {
    // The delete tool, as the tool box's button selects it: what is marked
    // goes at once (one step), otherwise the tool waits for a click.
    controller_->DeleteItem();
    Redraw();
  });
  for (C id : {C::AddLayer, C::LayerAdd}) RegisterCommand(id, [this] { AddLayer("", true); });
  for (C id : {C::ShowAllLayers, C::HideAllLayers, C::ShowActiveLayer})
    RegisterCommand(id, [this, id] { ShowLayers(id); });
  RegisterCommand(C::ViewGrid, [this] {
    view::TGridSettings grid = grid_;
    if (AskSettings(C::ViewGrid, grid).reply != TSettingsReply::Ready) return;
    grid_ = grid;
    toolBox_.UpdateSnapButtons();
    view_.Refresh();
  });
  RegisterCommand(C::ViewFilled, [this] {
    Layout().SetFillMode(Layout().FillMode() == 1 ? 0 : 1);
    Redraw();
  });
  for (C id : {C::ZoomAll, C::ZoomDouble, C::ZoomHalf, C::ZoomPrevious, C::ZoomSelected, C::ZoomWindow})
    RegisterCommand(id, [this, id] {
      if (actions_.RedrawPending()) view_.RebuildView();
      switch (id) {
        case C::ZoomAll: ZoomAllWithSketch(*this); break;
        case C::ZoomDouble: view_.ZoomIn(); break;
        case C::ZoomHalf: view_.ZoomOut(); break;
        case C::ZoomPrevious: view_.ZoomPrevious(); break;
        case C::ZoomSelected: view::ZoomSelected(view_, Layout()); break;
        default:
          // The next rectangle dragged in the view is zoomed to.
          controller_->StartZoomWindow();
          return;
      }
      view_.Redisplay();
    });
  RegisterExchangeCommands(*this);
  RegisterProcessingCommands(*this);
  RegisterTransformCommands(*this);
  RegisterLayerCommands(*this);
  RegisterStackCommands(*this);
}

// ---- operations ---------------------------------------------------------------------------------

void TWorkspace::ResetActivity(bool redraw) {
  // One level back; the drafting tool's work becomes its undo step now.
  if (controller_) controller_->ResetActivity(redraw);
  host_.CommandsChanged();
}

void TWorkspace::ShowSketcher(bool shown) {
  if (!sketcher_ || sketcher_->Shown() == shown) return;
  sketcher_->SetShown(shown);
  toolBox_.ShowSketcher(sketcher_->Shown());
  host_.CommandsChanged();
}

void TWorkspace::EndDrafting() {
  // A stretch edit refers to the drawing's entities too: it ends (and its
  // step is recorded) before they are replaced.
  if (stretch_) stretch_->End();
  if (controller_) controller_->EndDrafting();
}

void TWorkspace::NewDrawing() {
  // One level back first (an idle tool returns to marking), then nothing
  // may refer to the old drawing.
  ResetActivity(false);
  EndDrafting();
  document_->New();
  actions_.StartedNewDrawing();
  activeLayerOnly_ = false;
}

bool TWorkspace::Undo() {
  if (stretch_) stretch_->End();
  const int previous = Layout().ActiveLayer();
  EndDrafting();
  const bool done = actions_.Undo();
  Layout().UpdateExtents();
  const int tab = LayerAfterUndo(previous, Layout().LayerCount());
  if (tab >= 0) SetActiveLayer(tab);
  Redraw();
  return done;
}

bool TWorkspace::Redo() {
  if (stretch_) stretch_->End();
  EndDrafting();
  const bool done = actions_.Redo();
  Layout().UpdateExtents();
  Redraw();
  return done;
}

void TWorkspace::SetActiveLayer(int index) {
  if (index < 0 || index >= Layout().LayerCount()) return;
  Layout().SetActiveLayer(index);
  document_->Text().ActiveLayer = static_cast<std::int16_t>(index);
  // The drafting tool's prototype moves to the new layer.
  if (controller_) controller_->ActiveLayerChanged();
  if (TCadGroup* layer = Layout().CurrentLayer()) currentColor_ = layer->ColorIndex();
  host_.ActiveLayerShown(index);
  host_.LayerVisibleChecked();
  host_.CommandsChanged();
}

void TWorkspace::AddLayer(const std::string& name, bool redraw) {
  ResetActivity(redraw);
  const TNewLayerColor c = ChooseNewLayerColor(currentColor_, view_.BackgroundIndex(), view_.Colors().Count(),
                                               Layout().LayerCount() > 0);
  currentColor_ = static_cast<std::int16_t>(c.currentColor);
  // One step, after the layer exists (a change still pending is recorded
  // first, under its own name).
  actions_.AddLayer([&] {
    if (Layout().AddLayer(name, static_cast<std::int16_t>(c.layerColor))) host_.LayerVisibleChecked();
  });
  // The new layer is the active one: a drawing tool draws into it now.
  SetActiveLayer(Layout().ActiveLayer());
  if (redraw) Redraw();
}

void TWorkspace::ShowLayers(TCommandId id) {
  activeLayerOnly_ = id == TCommandId::ShowActiveLayer;
  Layout().ShowAll(id == TCommandId::ShowAllLayers);
  if (activeLayerOnly_)
    if (TCadGroup* layer = Layout().CurrentLayer()) layer->Show();
  Layout().UpdateExtents();
  host_.LayerVisibleChecked();
  Redraw();
}

void TWorkspace::Redraw() {
  // Everything is drawn: what text changed before is drawn too.
  std::vector<TBox> drawn;
  document_->Text().TakeDirtyRegion(drawn);
  view_.RebuildView();
  view_.Refresh();
  host_.Redrawn();
}

void TWorkspace::RedrawTextChanges() {
  std::vector<TBox> boxes;
  if (!document_->Text().TakeDirtyRegion(boxes)) {
    Redraw();
    return;
  }
  if (boxes.empty()) return;
  for (const TBox& b : boxes) view_.RebuildRegion(b);
  view_.Refresh();
}

void TWorkspace::ShowTextBox(bool show) {
  if (show == textBoxShown_) return;
  textBoxShown_ = show;
  text::TTextLayout& t = document_->Text();
  if (show) {
    markModeBeforeText_ = toolBox_.MarkMode();
    toolBox_.ChooseMarkItem(TMarkMenuItem::MarkPartIn);
    RunCommand(TCommandId::UnmarkAll);
    document_->SetTextOpen(true);
    toolBox_.ShowText(true);
  } else {
    t.Purge();
    t.CurrentParagraph = -1;
    document_->SetTextOpen(false);
    toolBox_.ChooseMarkItem(markModeBeforeText_ == kMarkAllIn    ? TMarkMenuItem::MarkAllIn
                            : markModeBeforeText_ == kMarkChained ? TMarkMenuItem::MarkChain
                                                                  : TMarkMenuItem::MarkPartIn);
    RunCommand(TCommandId::UnmarkAll);
    toolBox_.ShowText(false);
    Layout().UpdateExtents();
    Redraw();
    actions_.RecordAction("Close");
  }
  host_.CommandsChanged();
}

void TWorkspace::AfterLoad() { activeLayerOnly_ = false; }

exchange::TImportReport TWorkspace::ImportToActiveLayer(const std::string& path, bool zoom) {
  // The drafting tools let go of what they hold before the marks change.
  ResetActivity(false);
  exchange::TImportReport r = exchange::ImportCommonFile(Layout(), path, document_->MarkGroup());
  if (!r.imported) return r;
  if (TCadGroup* layer = Layout().CurrentLayer()) layer->Show();
  Layout().UpdateExtents();
  controller_->FrameMarked();
  if (TCadGroup* layer = Layout().CurrentLayer()) currentColor_ = layer->ColorIndex();
  host_.LayerVisibleChecked();
  if (zoom) view::ZoomAll(view_, Layout());
  Redraw();
  return r;
}

bool TWorkspace::DropFrameHandle(int handle, TPointD from, TPointD to, bool shift) {
  if (!frame_->Shown()) return false;
  ResetActivity(false);
  frame_->MoveHandle(handle, from, to, shift);
  const bool edge = frame_code::IsEdge(handle);
  const bool changed = edge ? frame_->StretchMarkedToFrame(handle) : frame_->ScaleMarkedToFrame(handle);
  if (changed) {
    actions_.RecordAction(edge ? "Stretch" : "Scale");
    host_.CommandsChanged();
  }
  Redraw();
  return true;
}

bool TWorkspace::RunTransform(const gen::TTransformRequest& request, const gen::TApplyLimits& limits) {
  ResetActivity(false);
  TCadLayout& layout = Layout();
  TMarkGroup& marks = document_->MarkGroup();
  const TMarkerRect& frame = frame_->Marker();
  const std::string refused = gen::ValidateTransform(request, layout, marks, frame, limits);
  if (!refused.empty()) {
    host_.ShowError(refused);
    return false;
  }
  // Parameters that make no copy change nothing, with "&Move" too.
  if (gen::PlanTransform(request, frame).repetitions.empty()) return false;
  TCadGroup* target = nullptr;
  switch (request.target) {
    case gen::TTargetLayer::Original: break;
    case gen::TTargetLayer::Current: target = layout.CurrentLayer(); break;
    case gen::TTargetLayer::New: {
      // As "&Add Layer" does it, without its undo step: the transformation
      // is the one step.
      const TNewLayerColor c = ChooseNewLayerColor(currentColor_, view_.BackgroundIndex(), view_.Colors().Count(),
                                                   layout.LayerCount() > 0);
      currentColor_ = static_cast<std::int16_t>(c.currentColor);
      target = layout.AddLayer(request.mode == gen::TTransformMode::Move ? "&Move" : "&Copy",
                               static_cast<std::int16_t>(c.layerColor));
      if (!target) {
        host_.ShowError("No layer can be added");
        return false;
      }
      host_.LayerVisibleChecked();
      SetActiveLayer(layout.ActiveLayer());
      break;
    }
  }
  const gen::TApplyResult r = gen::ApplyTransform(request, layout, marks, frame, target, limits);
  if (r.refused) {
    host_.ShowError(r.message);
    return false;
  }
  if (request.mode == gen::TTransformMode::Move) {
    gen::FinishMove(layout, marks);
    frame_->Hide();
    host_.MarkingFrameOff();
  }
  layout.UpdateExtents();
  actions_.SetModified(true);
  Redraw();
  host_.RefreshLayerTabs();
  actions_.RecordAction(gen::TransformName(request));
  host_.CommandsChanged();
  return true;
}

bool TWorkspace::EnterFrameSize(bool width, double value, bool shift) {
  if (!frame_->Shown() || !(value > 0)) return false;
  ResetActivity(false);
  controller_->ApplyFrameSize(width ? frame_code::kWidthLabel : frame_code::kHeightLabel, value, shift);
  host_.CommandsChanged();
  return true;
}

void TWorkspace::DrawingWasReplaced() {
  host_.DrawingReplaced();
  if (TCadGroup* layer = Layout().CurrentLayer()) currentColor_ = layer->ColorIndex();
  host_.LayerVisibleChecked();
  if (controller_) controller_->DrawingReplaced();
}

}  // namespace qm::app
