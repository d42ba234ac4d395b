#pragma once
// Translate, Rotate, Scale and Mirror as commands: the core every front end
// runs. Its settings are the dialog's model of the command (see
// TTransformSettings); a source answers them at once, or with the picking
// state whose click in the view supplies the point (22-26).
#include "app/commands.h"

namespace qm::app {

class TWorkspace;

// One level back, a pick left over from an earlier dialog dropped, the
// settings asked; Ready applies (one undo step), Picking waits for the
// point, then applies. The kept settings are stored unless cancelled.
void RunTransformCommand(TWorkspace& ws, TCommandId id);
void RegisterTransformCommands(TWorkspace& ws);

}  // namespace qm::app
