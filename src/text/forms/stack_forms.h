#pragma once
// The stack wizard on screen: "Stack Definition" (page 0), "Numerator"
// (from page 0's "&1,2,3 ...") and "Explode Stack" (page 1), all over the
// wizard's logic (text/stack/stack_wizard.h), which edits a copy of the
// stack. OK on either page asks `apply` to apply it; a refusal is shown
// and the page stays open.
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace qm::text {

class TStackWizard;

struct TStackFormHooks {
  // Help opens the page's topic ("qmh_StackForm", "qmh_NumeratorForm",
  // "qmh_ExplodeForm").
  std::function<void(std::string_view keyword)> help;
  // Applies the wizard at its page; false with the message when refused.
  std::function<bool(std::string& message)> apply;
  // A data file chosen for "&Text" ("" when cancelled); none: a file
  // dialog.
  std::function<std::string(QWidget* parent)> chooseFile;
  // The "Remove Empty Stack" question; none: a message box.
  std::function<bool(QWidget* parent)> askRemove;
  // A refusal; none: a warning box.
  std::function<void(QWidget* parent, const std::string& message)> refuse;
};

// Runs the wizard from page 0 (the caller has run wizard.Begin()); true
// when OK applied it.
bool RunStackWizard(QWidget* parent, TStackWizard& wizard, const TStackFormHooks& hooks);

}  // namespace qm::text
