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
    if (!ws_.Layout().AddLayer(name, colour)) return;
    ws_.SetActiveLayer(ws_.Layout().LayerCount() - 1);
    ws_.Host().LayerVisibleChecked();
  }
  void RecordAction(std::string_view name) override {
    ws_.Actions().RecordAction(name);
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
void RunWithSettings(TWorkspace& ws, TCommandId id, TSettings settings, TRun run) {
  if (ws.AskSettings(id, settings).reply != TSettingsReply::Ready) return;
  ws.Host().Busy(true);
  run(settings);
  ws.Host().Busy(false);
  ws.Redraw();
}

}  // namespace

void RegisterProcessingCommands(TWorkspace& ws) {
  using C = TCommandId;
  ws.RegisterCommand(C::Parallel, [&ws] {
    exchange::TProcessing& p = ws.Processing();
    RunWithSettings(ws, C::Parallel, p.KeptParallel(), [&p](const exchange::TParallelSettings& s) { p.Parallel(s); });
  });
  ws.RegisterCommand(C::Ridge, [&ws] {
    exchange::TProcessing& p = ws.Processing();
    p.Ridge();
    ws.Redraw();
  });
  ws.RegisterCommand(C::Shadow, [&ws] {
    exchange::TProcessing& p = ws.Processing();
    RunWithSettings(ws, C::Shadow, p.KeptShadow(), [&p](const exchange::TShadowSettings& s) { p.Shadow(s); });
  });
  ws.RegisterCommand(C::Combine, [&ws] {
    exchange::TProcessing& p = ws.Processing();
    RunWithSettings(ws, C::Combine, p.KeptCombine(), [&p](const exchange::TCombineSettings& s) { p.Combine(s); });
  });
  ws.RegisterCommand(C::Stretch, [&ws] {
    // An open edit ends (its step is recorded) before the settings are asked.
    TStretchTool& stretch = ws.Stretch();
    stretch.End();
    if (!ws.Document().MarkingShown()) return;
    exchange::TStretchSettings settings = stretch.Defaults();
    if (ws.AskSettings(C::Stretch, settings).reply != TSettingsReply::Ready) return;
    ws.Host().Busy(true);
    stretch.Run(settings);
    ws.Host().Busy(false);
  });
}

}  // namespace qm::app
