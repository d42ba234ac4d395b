#pragma once
// The dials and rulers wizard on screen: four modal pages over the wizard's
// record (text/rulers/ruler_wizard.h). Each page shows the record's values,
// and writes what the user set back into it when it closes with Next, OK or
// Back; Cancel leaves the record as it was. The record lives for the run,
// so the next showing starts from the values left.
//
// Page results: kRulerNext (Next, or OK on the tick page), kRulerCancel,
// kRulerBack.
#include <functional>
#include <string>
#include <string_view>

class QWidget;

namespace qm::text {

struct TRulerWizard;

inline constexpr int kRulerNext = 1;
inline constexpr int kRulerCancel = 2;
inline constexpr int kRulerBack = 4;

struct TRulerFormHooks {
  // Help opens the page's topic ("qmh_RulerLinearForm", "qmh_RulerCircularForm",
  // "qmh_RulerTicksForm") and leaves the page open.
  std::function<void(std::string_view keyword)> help;
  // OK on the tick page checks the scale first; a scale that cannot be made
  // is told through this (a warning box when none is given) and the page
  // stays open with what the user set.
  std::function<void(const std::string& message)> refuse;
};

int RunRulerTypeForm(QWidget* parent, TRulerWizard& wizard);
int RunRulerLinearForm(QWidget* parent, TRulerWizard& wizard, const TRulerFormHooks& hooks = {});
int RunRulerCircularForm(QWidget* parent, TRulerWizard& wizard, const TRulerFormHooks& hooks = {});
int RunRulerTicksForm(QWidget* parent, TRulerWizard& wizard, const TRulerFormHooks& hooks = {});

// The wizard: the type page, the straight ruler's or the dial's page, the
// tick page, moving on with Next and back with Back. True when OK on the
// tick page finished it with a scale that can be made; false on Cancel.
bool RunRulerWizard(QWidget* parent, TRulerWizard& wizard, const TRulerFormHooks& hooks = {});

}  // namespace qm::text
