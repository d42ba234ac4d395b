#pragma once
// TWorkspace: the drawing and everything that works on it, wired once for
// every front end. It owns the document (layout, mark and edit groups), the
// action log and the undo list, the layout content the view draws, the
// input boxes, the drafting tool box and the drafting controller, the grid
// and the colour of new entities; it runs commands through a table that
// modules register into. The main window and the script session each hand
// it their view and a host that shows what the workspace reports; neither
// wires the drawing to the tools itself.
//
// Plain C++: the window's Qt code and `quillmar-cli script` use it alike.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/actions.h"
#include "app/command_settings.h"
#include "app/commands.h"
#include "app/document.h"
#include "cam/settings.h"
#include "drafting/alter_dialogs.h"
#include "drafting/draft_toolbox.h"
#include "drafting/drafting_controller.h"
#include "drafting/drafting_host.h"
#include "drafting/input_boxes.h"
#include "exchange/mailbox_exchange.h"
#include "exchange/engines/engine_context.h"
#include "exchange/formats/converter.h"
#include "exchange/processing.h"
#include "drafting/marking_frame.h"
#include "fonts/open_font_controller.h"
#include "generators/figures.h"
#include "generators/holes.h"
#include "generators/transform.h"
#include "model/undo.h"
#include "text/rulers/ruler_wizard.h"
#include "text/stack/stack_wizard.h"
#include "text/tools/ellipse.h"
#include "view/grid.h"

namespace qm::view {
class TOpenCanvas;
class TLayoutContent;
}  // namespace qm::view

namespace qm::text {
class TDirFontSource;
}  // namespace qm::text

namespace qm::gen {
class TPolygonDialog;
class THoleDialog;
}  // namespace qm::gen

namespace qm::app {

struct TConfig;
class TWorkspace;

// What the dialogs remember between uses for the life of the workspace:
// the transformations' pages, "Polygon Definition", "Hole Library", the
// font chooser's controls, the stack wizard's and the toolpath's (the
// dialog's fields, or the `toolpath` script words').
struct TKeptSettings {
  gen::TKeptTransformSettings transform = gen::DefaultTransformSettings(1);
  gen::TPolygonSettings polygon = gen::DefaultPolygonSettings(1);
  gen::THoleSettings hole = gen::DefaultHoleSettings(1);
  fonts::TOpenFontMemory openFont;
  text::TStackWizardKept stack;
  cam::TToolpathSettings toolpath;
};
class TStretchTool;
class TGeneratorDialogs;
class TMeasureTool;
class TSketchTool;
class TFindCommand;

// What a front end shows of the workspace. The drafting tools' feedback
// comes through TDraftingWindow; the rest is the drawing's own news. Every
// hook has an empty default, so a headless host overrides only what it
// shows.
class TWorkspaceHost : public TDraftingWindow, public TUndoControls {
 public:
  // The layer tab strip follows the layout.
  virtual void LayerTabAdded(int /*index*/, TCadGroup& /*layer*/) {}
  virtual void LayerTabRemoved(int /*index*/) {}
  virtual void LayerTabsCleared() {}
  // The active layer changed (the workspace has moved the tools already).
  virtual void ActiveLayerShown(int /*index*/) {}
  virtual void LayerVisibleChecked() {}
  // The marking frame: hidden, or put around the extents.
  virtual void MarkingFrameOff() {}
  virtual void FrameAround(const TBox& /*extents*/) {}
  // The drawing was replaced (New, a load, an undo step): tabs are rebuilt.
  virtual void DrawingReplaced() {}
  // The view was drawn again from the drawing.
  virtual void Redrawn() {}
  // Something changed that the command states depend on.
  virtual void CommandsChanged() {}
  // An undo step could not be written (the drawing holds what its file
  // cannot store): the change stays pending, and the reason is said.
  virtual void UndoStepNotRecorded(std::string_view /*name*/, std::string_view /*why*/) {}
  // A long run (an engine, the stretch) starts and ends: the wait cursor.
  virtual void Busy(bool /*on*/) {}
  // The desktop's clipboard, for the text's Copy and Paste; a host without
  // one answers nothing, and Paste takes the mail box then.
  virtual void PutOnClipboard(std::string_view /*text*/) {}
  virtual std::optional<std::string> ClipboardText() const { return std::nullopt; }
  // F6: the text tool box shown if hidden, hidden if shown. A host without
  // a tool box window of its own lets the workspace switch the drawing alone.
  virtual void SwitchTextToolBox();

  // ---- TUndoControls ----
  void SetUndoState(bool, const std::string&, const std::string&) override {}
  void SetRedoState(bool, const std::string&, const std::string&) override {}

  // ---- answered by the workspace, for every front end alike ----
  bool GridShown() const final;
  std::int16_t CurrentColor() const final;
  // A tab change asked for by the drafting tools.
  void SelectLayerTab(int index) final;
  // The marking frame's anchor button and anchor menu.
  void AnchorButtonChanged(bool down) final;
  void SetAnchorPosition(int tag) final;
  // The stretch envelope's tool; Reset Activity ends its edit (a host that
  // overrides EndSketchAndStretch calls this one too).
  TStretchToolControl* StretchTool() final;
  void EndSketchAndStretch() override;
  // The measuring box and the sketcher; the sketcher's button and Reset
  // Activity (a host that overrides these calls them too).
  TMeasureToolControl* MeasureTool() override;
  TSketchToolControl* SketchTool() override;
  bool ToggleSketcher() override;
  bool SketcherShown() const override;
  // Reset Activity empties the find lists.
  void ClearFindLists() override;
  // The text tool's double click: a character's layer, or a new line.
  int CharacterLayerAt(TPointD p) const final;
  void StartTextLine(TPointD p, int layer, std::int16_t color) final;
  // A point picked in a picking state goes to the core waiting for it
  // (a front end that has other takers asks them when this answers false).
  bool PointPicked(TToolState state, TPointD p) override;
  // "Polygon Definition" and "Hole Library" (app/generator_commands.h): the
  // dialogs' models over the kept settings, their picks and their apply,
  // for every front end; a front end shows a model in its form, which
  // answers the dialog's result (2 Cancel without one).
  int RunPolygonDialog() final;
  void ApplyPolygon() final;
  void FreePolygonDialog() final;
  int RunHoleDialog() final;
  void ApplyHole() final;
  void FreeHoleDialog() final;
  virtual int ShowPolygonForm(gen::TPolygonDialog& /*dialog*/) { return 2; }
  virtual int ShowHoleForm(gen::THoleDialog& /*dialog*/) { return 2; }
  // The entity edit dialogs the workspace owns.
  bool EditDialogVisible(TEditDialogKind kind) const final;
  void HideEditDialog(TEditDialogKind kind) final;
  bool OfferEditPoint(TPointD p) final;
  TEditHost* EditHost() final;

 private:
  friend class TWorkspace;
  TWorkspace* workspace_ = nullptr;
  std::shared_ptr<TGeneratorDialogs> generators_;
};

class TWorkspace {
 public:
  // `view` and `host` must outlive the workspace.
  TWorkspace(view::TOpenCanvas& view, TWorkspaceHost& host);
  ~TWorkspace();
  TWorkspace(const TWorkspace&) = delete;
  TWorkspace& operator=(const TWorkspace&) = delete;

  // ---- the parts -----------------------------------------------------------------------
  TDrawingDocument& Document() { return *document_; }
  TCadLayout& Layout() { return document_->Layout(); }
  TActionLog& Actions() { return actions_; }
  // None until OpenUndoList.
  TUndoList* UndoList() { return undoList_.get(); }
  view::TOpenCanvas& View() { return view_; }
  TWorkspaceHost& Host() { return host_; }
  InputBoxes& Boxes() { return boxes_; }
  TDraftToolBox& ToolBox() { return toolBox_; }
  TDraftingController& Drafting() { return *controller_; }
  // The entity edit dialogs ("Edit Line Data", "Edit Circular Arc Data",
  // "Edit Circle Data"); the one shown, none when none is.
  TAlterDialog& AlterDialog(TEditDialogKind kind);
  TAlterDialog* ShownAlterDialog();
  // Where an entity's Edit opens its dialog.
  TEditHost* EditDialogHost();
  // The marking frame the drafting tools drive and the view shows.
  TMarkingFrame& Frame() { return *frame_; }
  view::TGridSettings& Grid() { return grid_; }
  // The Stretch command and its envelope tool.
  TStretchTool& Stretch() { return *stretch_; }
  TStretchTool* StretchIfAny() { return stretch_.get(); }
  // "&Measure", the sketcher and "Find" (none only while the workspace is
  // being made or freed).
  TMeasureTool& Measure() { return *measure_; }
  TMeasureTool* MeasureIfAny() { return measure_.get(); }
  TSketchTool& Sketcher() { return *sketcher_; }
  TSketchTool* SketcherIfAny() const { return sketcher_.get(); }
  TFindCommand& Find() { return *find_; }
  TFindCommand* FindIfAny() { return find_.get(); }
  // The sketcher shown or hidden (hiding hands the sketch over to the
  // drawing); the tool box's button follows.
  void ShowSketcher(bool shown);
  std::int16_t CurrentColor() const { return currentColor_; }
  void SetCurrentColor(std::int16_t color) { currentColor_ = color; }
  bool ActiveLayerOnly() const { return activeLayerOnly_; }

  // ---- configuration ---------------------------------------------------------------------
  // The values of the configuration that the drawing uses: the chain
  // tolerance and unit factor (for end matching, open ends and the smallest
  // arc) and the view's background colour. At start-up and after every
  // reload of the configuration. The text finds its fonts in `fonts`, a
  // catalogue several workspaces may share (none: FontCatalogue's, made
  // here).
  void ApplyConfiguration(const TConfig& config, std::shared_ptr<text::TFontSource> fonts = nullptr);
  // The fonts of the configuration's font directory and the shipped ones,
  // with the installed faces; read on the first lookup.
  static std::shared_ptr<text::TFontSource> FontCatalogue(const TConfig& config);
  // The chain tolerance and unit factor this drawing works with (its
  // layout, the exports, the imports and the engines read them).
  const ModelSettings& Settings() const { return settings_; }
  // What the dialogs keep between uses: made with the defaults in the unit
  // of the first configuration applied, kept across reloads.
  TKeptSettings& Kept() { return kept_; }

  // Undo snapshots go to `directory`, named after `windowTag`.
  void OpenUndoList(const std::string& directory, const std::string& windowTag);
  // The mail box: the directory of the exchange files (Copy, Paste, the
  // engines).
  const std::string& MailDir() const { return mailDir_; }
  void SetMailDir(std::string directory);
  // Parallel, Ridge, Shadow and Combine with their kept settings, calling
  // the workspace's engines.
  exchange::TProcessing& Processing() { return *processing_; }
  // The workspace's engines: every engine the program has, reading this
  // workspace's mail box and settings, and the format converter; a front
  // end adds its own (the window its settings dialog). The converter reads
  // its settings from the supplier the front end gives it.
  exchange::EngineRegistry& Engines() { return engines_; }
  exchange::formats::TConverter& Converter() { return converter_; }
  // What the built-in engines read: the mail box, the chain tolerance and
  // the unit factor.
  exchange::TEngineContext EngineContext() const;

  // ---- commands ------------------------------------------------------------------------
  using TCommandHandler = std::function<void()>;
  // Registers the handler of a command (replacing an earlier one). The
  // workspace registers the commands it runs itself; a front end adds those
  // that need its dialogs.
  void RegisterCommand(TCommandId id, TCommandHandler handler);
  bool HasCommand(TCommandId id) const;
  // Runs the command's handler; false when none is registered.
  bool RunCommand(TCommandId id);

  // ---- settings of commands (app/command_settings.h) -------------------------------------
  // A front end's source of the command's settings (a dialog), replacing an
  // earlier one.
  void RegisterSettingsSource(TCommandId id, std::unique_ptr<TAnySettingsSource> source);
  bool HasSettingsSource(TCommandId id) const { return sources_.Has(id); }
  // The source of `id` taken back (none registered after).
  std::unique_ptr<TAnySettingsSource> TakeSettingsSource(TCommandId id) { return sources_.Take(id); }
  bool SettingsOpenDialog(TCommandId id) const { return sources_.OpensDialog(id); }
  // The settings of a command's core: `settings` holds the kept values; the
  // registered source's answer, or Ready with them when there is none.
  template <class TSettings>
  TSettingsAnswer AskSettings(TCommandId id, TSettings& settings) {
    TSettingsSource<TSettings>* source = sources_.Find<TSettings>(id);
    return source ? source->Ask(settings) : TSettingsAnswer::Ready();
  }
  // A core whose settings wait for points: the drafting tools go into
  // `state` (the mark tool's free snap, the finger cursor), and each point
  // picked in a picking state goes to `step`, which answers true when the
  // settings are complete (and the core has run).
  using TPickStep = std::function<bool(TToolState state, TPointD p)>;
  void StartPicking(TToolState state, TPickStep step);
  // A point picked in the view in `state` goes to the core waiting for
  // points; false when none waits.
  bool PickPoint(TToolState state, TPointD p);
  // An earlier core's wait for points ends unfinished.
  void DropPicking() { pickStep_ = nullptr; }
  // Said by a step: the point it was given is not taken (it would make
  // nothing), and PickPoint answers false; the step keeps waiting.
  void RefusePick() { pickRefused_ = true; }

  // ---- operations both front ends share -------------------------------------------------
  // One level back (Escape, "&Reset Activity").
  void ResetActivity(bool redraw);
  // Before anything replaces the drawing's entities (Undo, Redo, Open,
  // New): the drafting tools let go of them without recording.
  void EndDrafting();
  // A new drawing with one empty layer (the undo list starts again).
  void NewDrawing();
  // "&Undo" and "&Redo"; true when a step was restored.
  bool Undo();
  bool Redo();
  // The layer becomes the active one; the drafting tool's prototype moves to it.
  void SetActiveLayer(int index);
  // "&Add Layer": one level back, then a new layer (named `name`) in a
  // colour that differs from the current one, active, one undo step.
  void AddLayer(const std::string& name, bool redraw);
  // Shows all layers, hides all, or shows only the active one.
  void ShowLayers(TCommandId id);
  // The drawing is drawn again into the view's buffer and shown.
  void Redraw();
  // Only where text changed since the last time (the old and new places of
  // the characters placed): that part of the buffer is cleared and drawn
  // again, and the view shown. After changes of the whole text, Redraw.
  void RedrawTextChanges();
  // The text tool box shown or hidden (F6), with what that does to the
  // drawing, in the window and in scripts alike. Shown: the marks are
  // cleared, the marking takes characters partly inside the band (the mode
  // before is kept) and the text opens. Hidden: empty lines go, the text
  // closes, the marking mode comes back, the marks are cleared, and the
  // closing is one step ("Close"). Nothing when it already is so.
  void ShowTextBox(bool show);
  bool TextBoxShown() const { return textBoxShown_; }
  // The drawing was replaced by a load outside the document's own commands.
  void AfterLoad();
  // A common-geometry file into the drawing (Paste, an engine's result):
  // read and checked whole first, then its groups go into layers, the new
  // entities marked and framed; `zoom`: the view shows the whole drawing.
  // Nothing changes when the file is damaged or brings nothing.
  exchange::TImportReport ImportToActiveLayer(const std::string& path, bool zoom);

  // ---- the marking frame without a mouse (scripts) ---------------------------------------
  // The handle (1–8, 11 the move grip, 12 the anchor) taken up at `from` and
  // dropped exactly at `to`, as a snapped drop: corners and grips scale,
  // edges stretch; one step ("Scale" or "Stretch") when anything changed.
  // False when the frame is not shown.
  bool DropFrameHandle(int handle, TPointD from, TPointD to, bool shift);
  // A value entered into the width (or height) label: with Shift the other
  // side follows in proportion ("Scale"), otherwise a stretch.
  bool EnterFrameSize(bool width, double value, bool shift);

  // ---- the transformations -----------------------------------------------------------------
  // Translate, Rotate, Scale or Mirror as the main window runs them: one
  // level back, the target layer chosen (New: a layer named "&Move" or
  // "&Copy", added without a step of its own), the copies built, with
  // "&Move" the marked sources deleted and the frame hidden, and one step
  // under the command's name. A refusal is shown as an error and changes
  // nothing; so does a request that makes no copy. Answers true when the
  // drawing changed.
  bool RunTransform(const gen::TTransformRequest& request, const gen::TApplyLimits& limits = {});

  // The dials and rulers wizard's pages and lists, kept for the run.
  text::TRulerWizard& RulerWizard() { return rulerWizard_; }
  // "Position On Ellipse"'s values, kept for the run after OK.
  text::TEllipseSettings& EllipseSettings() { return ellipseSettings_; }

 private:
  class LayoutHost;
  class DraftingUndo;
  class Steps;
  class EditDialogs;

  void RegisterOwnCommands();
  void DrawingWasReplaced();

  view::TOpenCanvas& view_;
  TWorkspaceHost& host_;
  // Declared first: everything below may refer to them until it goes.
  ModelSettings settings_;
  TKeptSettings kept_;
  bool keptMade_ = false;
  exchange::formats::TConverter converter_{nullptr};
  exchange::EngineRegistry engines_;
  text::TDirFontSource* fontSource_ = nullptr;  // owned by the document
  std::unique_ptr<LayoutHost> layoutHost_;
  std::unique_ptr<Steps> steps_;
  TActionLog actions_;
  std::unique_ptr<DraftingUndo> undo_;
  std::unique_ptr<TDrawingDocument> document_;
  std::unique_ptr<view::TLayoutContent> content_;
  std::unique_ptr<TUndoList> undoList_;
  InputBoxes boxes_;
  TDraftToolBox toolBox_{boxes_};
  std::unique_ptr<TDraftingController> controller_;
  std::unique_ptr<EditDialogs> editDialogs_;
  std::unique_ptr<TMarkingFrame> frame_;
  std::unique_ptr<TGridSnap> gridSnap_;
  std::unique_ptr<TStretchTool> stretch_;
  view::TGridSettings grid_;
  std::int16_t currentColor_ = 0;
  bool activeLayerOnly_ = false;
  bool textBoxShown_ = false;
  std::int32_t markModeBeforeText_ = 0;  // the marking mode the text tool box replaced
  std::string mailDir_;
  std::unique_ptr<exchange::TProcessingHost> processingHost_;
  std::unique_ptr<exchange::TProcessing> processing_;
  std::array<TCommandHandler, kCommandCount> commands_;
  TSettingsSources sources_;
  TPickStep pickStep_;
  bool pickRefused_ = false;
  text::TRulerWizard rulerWizard_;
  text::TEllipseSettings ellipseSettings_;
  std::unique_ptr<TFindCommand> find_;
  std::unique_ptr<TSketchTool> sketcher_;
  std::unique_ptr<TMeasureTool> measure_;
};

}  // namespace qm::app
