/*
 * Connects the workspace to the processing engines. TWorkspaceProcessingHost forwards the engines'
 * requests to the workspace: ending the tool, adding layers, undo steps, hiding the frame,
 * zooming, errors and imports. The Run functions ask the command's settings source, run the engine
 * under the busy cursor and return its result. Registration binds each command id to its runner
 * and discards the result.
 */
#include "app/processing_commands.h"

#include "app/stretch_command.h"
#include "app/workspace.h"
#include "model/group.h"
#include "model/layout.h"
#include "view/open_canvas.h"
#include "view/layout_content.h"

namespace qm::app {

namespace {

class TWorkspaceProcessingHost : public exchange::TProcessingHost {
 public:
  explicit TWorkspaceProcessingHost(TWorkspace& ws) : ws_(ws) {}
  void EndCurrentTool() override { ws_.ResetActivity(false); }
  void AddLayer() override { ws_.AddLayer("", false); }
  void AddNamedLayer(const std::string& name, std::int16_t colour) override {
    // A layer the layout refuses leaves the active layer unchanged. Otherwise the new layer,
    // appended last, becomes active.
    if (!ws_.Layout().AddLayer(name, colour)) return;
    ws_.SetActiveLayer(ws_.Layout().LayerCount() - 1);
    ws_.Host().LayerVisibleChecked();
  }
  void RecordAction(std::string_view name) override {
    ws_.Actions().RecordAction(name);
    // The host is told after the undo step is recorded, so it updates its commands against the new
    // step.
    ws_.Host().CommandsChanged();
  }
  void HideFrame() override {
    ws_.Frame().Hide();
    ws_.Host().MarkingFrameOff();
  }
  void ZoomAll() override { view::ZoomAll(ws_.View(), ws_.Layout()); }
  void ShowError(std::string_view text) override { ws_.Host().ShowError(text); }
  exchange::TImportReport Import(const std::string& path) override { return ws_.ImportToActiveLayer(path, false); }

 private:
  TWorkspace& ws_;
};

}  // namespace

std::unique_ptr<exchange::TProcessingHost> MakeProcessingHost(TWorkspace& ws) {
  return std::make_unique<TWorkspaceProcessingHost>(ws);
}

namespace {

// The settings asked; Ready runs the engine (synchronously, under the wait
// cursor) and the drawing is drawn again.
template <class TSettings, class TRun>
std::optional<exchange::TProcessResult> RunWithSettings(TWorkspace& ws, TCommandId id, TSettings settings, TRun run) {
  // The settings are a copy, so a cancelled answer leaves the engine's kept values untouched.
  if (ws.AskSettings(id, settings).reply != TSettingsReply::Ready) return std::nullopt;
  ws.Host().Busy(true);
  exchange::TProcessResult result = run(settings);
  ws.Host().Busy(false);
  ws.Redraw();
  return result;
}

}  // namespace

std::optional<exchange::TProcessResult> RunProcessingCommand(TWorkspace& ws, TCommandId id) {
  using C = TCommandId;
  exchange::TProcessing& p = ws.Processing();
  switch (id) {
    case C::Parallel:
      // Each case starts from the engine's kept settings for that command.
      return RunWithSettings(ws, id, p.KeptParallel(),
                             [&p](const exchange::TParallelSettings& s) { return p.Parallel(s); });
    case C::Shadow:
      return RunWithSettings(ws, id, p.KeptShadow(), [&p](const exchange::TShadowSettings& s) { return p.Shadow(s); });
    case C::Combine:
      return RunWithSettings(ws, id, p.KeptCombine(),
                             [&p](const exchange::TCombineSettings& s) { return p.Combine(s); });
    // Ridge, and any other id passed in, runs without asking, so this branch never returns
    // nullopt.
    default: {
      // Ridge has no settings.
      exchange::TProcessResult result = p.Ridge();
      ws.Redraw();
      return result;
    }
  }
}

std::optional<exchange::TStretchStart> RunStretchCommand(TWorkspace& ws) {
  // An open edit ends (its step is recorded) before the settings are asked.
  TStretchTool& stretch = ws.Stretch();
  stretch.End();
  // With no marking shown there is nothing to stretch, so no settings are asked.
  if (!ws.Document().MarkingShown()) return std::nullopt;
  exchange::TStretchSettings settings = stretch.Defaults();
  if (ws.AskSettings(TCommandId::Stretch, settings).reply != TSettingsReply::Ready) return std::nullopt;
  ws.Host().Busy(true);
  const exchange::TStretchStart started = stretch.Run(settings);
  ws.Host().Busy(false);
  // Unlike RunWithSettings, this path does not redraw.
  return started;
}

void RegisterProcessingCommands(TWorkspace& ws) {
  using C = TCommandId;
  // The lambdas capture ws by reference, so the workspace must outlive its registered commands.
  for (C id : {C::Parallel, C::Ridge, C::Shadow, C::Combine})
    ws.RegisterCommand(id, [&ws, id] { RunProcessingCommand(ws, id); });
  ws.RegisterCommand(C::Stretch, [&ws] { RunStretchCommand(ws); });
}

}  // namespace qm::app
