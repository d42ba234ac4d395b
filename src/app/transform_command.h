#pragma once
// Translate, Rotate, Scale and Mirror as commands: the core every front end
// runs. Its settings are the dialog's model of the command (see
// TTransformSettings); a source answers them at once, or with the picking
// state whose click in the view supplies the point (22-26).
#include "app/commands.h"

namespace qm::app {

class TWorkspace;

// One level back and a pick left over from an earlier dialog dropped (when
// the source is a dialog), the settings asked; Ready applies (one undo
// step), Picking waits for the point, then applies. The dialog's fields are
// kept unless cancelled; a request answered whole (a script's) is applied
// as it is.
void RunTransformCommand(TWorkspace& ws, TCommandId id);
void RegisterTransformCommands(TWorkspace& ws);

}  // namespace qm::app
