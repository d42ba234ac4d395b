#pragma once
// The stack wizard without its windows: applying it to the workspace's
// drawing as one undo step, and its state as JSON (scripts and the CLI).
#include <string>

#include "app/workspace.h"
#include "text/stack/stack_wizard.h"
#include "text/tools/json_writer.h"

namespace qm::app {

// OK on the wizard's page, applied to the drawing as one undo step "Stack
// Wizard"; false (nothing changed) with report.message when refused.
bool ApplyStackWizard(TWorkspace& ws, text::TStackWizard& wizard, text::TExplodeReport& report,
                      const text::TExplodeProgress& progress = {});

// {"value", "fields": [{"name", "alignment", "nextIndex", "items"}]}.
void WriteStackJson(text::TJsonWriter& j, const text::TStack& stack);
// The wizard's state, one line; `wizard` none outside the wizard.
std::string StackShowJson(const text::TStack& stack, const text::TStackWizardKept& kept,
                          const text::TStackWizard* wizard);
std::string ExplodeJson(const text::TExplodeReport& r);

}  // namespace qm::app
