/*
 * Runs the four transform commands: a dialog model per command goes to the workspace's settings
 * source, and the answer either applies a request at once through RunTransform or installs a pick
 * step that applies it once the view supplies a point. The pick step holds the model by shared
 * pointer, so it outlives this call. Kept settings are written back from the model before each
 * apply, but not when cancelled or when a whole request is answered.
 */
#include "app/transform_command.h"

#include <memory>

#include "app/workspace.h"
#include "generators/transform_dialogs.h"

namespace qm::app {

namespace {

// Any id other than Translate, Rotate or Scale gets a mirror model; only Translate's model is
// built without the marking frame.
std::shared_ptr<gen::TTransformDialog> MakeModel(TCommandId id, const TMarkerRect& frame,
                                                 const gen::TKeptTransformSettings& kept) {
  switch (id) {
    case TCommandId::Translate: return std::make_shared<gen::TTranslateDialog>(kept.translate);
    case TCommandId::Rotate: return std::make_shared<gen::TRotateDialog>(kept.rotate, frame);
    case TCommandId::Scale: return std::make_shared<gen::TScaleDialog>(kept.scale, frame);
    default: return std::make_shared<gen::TMirrorDialog>(kept.mirror, frame);
  }
}

}  // namespace

void RunTransformCommand(TWorkspace& ws, TCommandId id) {
  if (ws.SettingsOpenDialog(id)) {
    ws.ResetActivity(true);
    ws.DropPicking();
  }
  const TMarkerRect& frame = ws.Frame().Marker();
  // Translate proceeds even when DialogMayOpen refuses the frame.
  if (id != TCommandId::Translate && !gen::DialogMayOpen(frame)) return;
  std::shared_ptr<gen::TTransformDialog> model = MakeModel(id, frame, ws.Kept().transform);
  TTransformSettings settings;
  settings.command = id;
  settings.dialog = model.get();
  const TSettingsAnswer answer = ws.AskSettings(id, settings);
  if (answer.reply == TSettingsReply::Cancelled) return;
  if (settings.request) {
    // The whole request at once; the kept values are the dialog's.
    ws.RunTransform(*settings.request, settings.limits);
    return;
  }
  model->StoreKept(ws.Kept().transform);
  if (answer.reply == TSettingsReply::Ready) {
    ws.RunTransform(model->Request(), settings.limits);
    ws.Drafting().SetToolState(TToolState::Normal);
    return;
  }
  ws.StartPicking(answer.pickState, [&ws, model, limits = settings.limits](TToolState state, TPointD p) {
    // Returning false for other states makes PickPoint restore this step, so it keeps waiting for
    // a later click.
    if (state < TToolState::PickTranslate || state > TToolState::PickMirror2) return false;
    model->SetPickedPoint(state, p);
    // Mirror's first point waits for the second.
    if (state == TToolState::PickMirror1) return false;
    model->StoreKept(ws.Kept().transform);
    ws.RunTransform(model->Request(), limits);
    return true;
  });
}

void RegisterTransformCommands(TWorkspace& ws) {
  using C = TCommandId;
  for (C id : {C::Translate, C::Rotate, C::Scale, C::Mirror})
    ws.RegisterCommand(id, [&ws, id] { RunTransformCommand(ws, id); });
}

}  // namespace qm::app
