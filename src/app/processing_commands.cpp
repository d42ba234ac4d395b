#include "app/processing_commands.h"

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

void RegisterProcessingCommands(TWorkspace& ws) {
  using C = TCommandId;
  auto done = [&ws] { ws.Redraw(); };
  ws.RegisterCommand(C::Parallel, [&ws, done] {
    ws.Processing().Parallel(ws.Processing().KeptParallel());
    done();
  });
  ws.RegisterCommand(C::Ridge, [&ws, done] {
    ws.Processing().Ridge();
    done();
  });
  ws.RegisterCommand(C::Shadow, [&ws, done] {
    ws.Processing().Shadow(ws.Processing().KeptShadow());
    done();
  });
  ws.RegisterCommand(C::Combine, [&ws, done] {
    ws.Processing().Combine(ws.Processing().KeptCombine());
    done();
  });
}

}  // namespace qm::app
