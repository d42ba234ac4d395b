#pragma once
// Parallel, Ridge, Shadow, Combine and Stretch in the workspace: the
// controllers' host (the workspace's tools, layers, undo steps, frame and
// view) and the commands' cores, registered once. Each asks its settings
// source (the window's dialog, a script's words) and runs with the kept
// settings when the front end has none.
#include <memory>
#include <optional>

#include "app/commands.h"
#include "exchange/processing.h"
#include "exchange/stretcher.h"

namespace qm::app {

class TWorkspace;

std::unique_ptr<exchange::TProcessingHost> MakeProcessingHost(TWorkspace& ws);
void RegisterProcessingCommands(TWorkspace& ws);
// The cores: Parallel, Ridge, Shadow or Combine, and Stretch. None when the
// settings were not given (cancelled, or Stretch with nothing marked).
std::optional<exchange::TProcessResult> RunProcessingCommand(TWorkspace& ws, TCommandId id);
std::optional<exchange::TStretchStart> RunStretchCommand(TWorkspace& ws);

}  // namespace qm::app
