/*
 * Registers and runs the layer colour command. The active layer's colour seeds the settings, and a
 * Ready answer recolours the layer, makes that colour current, redraws and records one undo step.
 */
#include "app/layer_commands.h"

#include "app/command_settings.h"
#include "app/commands.h"
#include "app/workspace.h"

namespace qm::app {

void RegisterLayerCommands(TWorkspace& ws) {
  ws.RegisterCommand(TCommandId::LayerSetColor, [&ws] { RunLayerColorCommand(ws); });
}

bool RunLayerColorCommand(TWorkspace& ws) {
  TCadGroup* layer = ws.Layout().CurrentLayer();
  if (!layer) return false;
  TLayerColorSettings s{layer->ColorIndex()};
  if (ws.AskSettings(TCommandId::LayerSetColor, s).reply != TSettingsReply::Ready) return false;
  layer->SetColorIndex(s.colorIndex);
  ws.SetCurrentColor(s.colorIndex);
  ws.Redraw();
  ws.Actions().RecordAction(ActionName(Command(TCommandId::LayerSetColor)));
  return true;
}

}  // namespace qm::app
