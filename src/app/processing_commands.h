#pragma once
// Parallel, Ridge, Shadow and Combine in the workspace: the controllers'
// host (the workspace's tools, layers, undo steps, frame and view) and the
// command table's handlers, which run with the kept settings (a front end
// with dialogs registers its own handlers over them).
#include <memory>

#include "exchange/processing.h"

namespace qm::app {

class TWorkspace;

std::unique_ptr<exchange::TProcessingHost> MakeProcessingHost(TWorkspace& ws);
void RegisterProcessingCommands(TWorkspace& ws);

}  // namespace qm::app
