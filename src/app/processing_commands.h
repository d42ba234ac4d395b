#pragma once
// Parallel, Ridge, Shadow, Combine and Stretch in the workspace: the
// controllers' host (the workspace's tools, layers, undo steps, frame and
// view) and the commands' cores, registered once. Each asks its settings
// source (the window's dialog) and runs with the kept settings when the
// front end has none.
#include <memory>

#include "exchange/processing.h"

namespace qm::app {

class TWorkspace;

std::unique_ptr<exchange::TProcessingHost> MakeProcessingHost(TWorkspace& ws);
void RegisterProcessingCommands(TWorkspace& ws);

}  // namespace qm::app
