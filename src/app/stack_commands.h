#pragma once
// The stack wizard without its windows: applying it to the workspace's
// drawing as one undo step, and its state as JSON (scripts and the CLI).
// "Stack Wizard" is a command with settings: its core makes the wizard over
// the marked text and the workspace's kept values and asks the command's
// settings source (the window's pages) to run it; the script's "stack"
// words drive the same wizard line by line and apply it through the same
// ApplyStackWizard.
#include <functional>
#include <string>

#include "app/workspace.h"
#include "text/stack/stack_wizard.h"
#include "text/tools/json_writer.h"

namespace qm::app {

// OK on the wizard's page, applied to the drawing as one undo step "Stack
// Wizard"; false (nothing changed) with report.message when refused.
bool ApplyStackWizard(TWorkspace& ws, text::TStackWizard& wizard, text::TExplodeReport& report,
                      const text::TExplodeProgress& progress = {});

// The settings of "Stack Wizard": the wizard, begun on page 0, which the
// source edits; its OK calls `apply` (false and the message when refused:
// the page stays). A source answering Ready without having applied leaves
// the wizard to be applied as it stands (no source: the kept values).
struct TStackWizardSettings {
  text::TStackWizard* wizard = nullptr;
  std::function<bool(std::string& message)> apply;
};

// The "Stack Wizard" command's core (nothing when no text is marked).
void RunStackWizardCommand(TWorkspace& ws);
void RegisterStackCommands(TWorkspace& ws);

// {"value", "fields": [{"name", "alignment", "nextIndex", "items"}]}.
void WriteStackJson(text::TJsonWriter& j, const text::TStack& stack);
// The wizard's state, one line; `wizard` none outside the wizard.
std::string StackShowJson(const text::TStack& stack, const text::TStackWizardKept& kept,
                          const text::TStackWizard* wizard);
std::string ExplodeJson(const text::TExplodeReport& r);

}  // namespace qm::app
