/*
 * Drives the polygon and hole dialogs on a Qt platform. WhenDialogShown queues an action that runs
 * once the modal dialog is up. The action finds child widgets by object name, enters values and
 * clicks buttons, and then the Run…Form call returns its result code. After the call, each test
 * checks that code and the fields left in the dialog model.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "generators/forms/hole_form.h"
#include "generators/forms/polygon_form.h"
#include "generators/generator_dialogs.h"
#include "qt_environment.h"

namespace qm::gen {
namespace {

using ::qm::test::WhenDialogShown;

QAbstractButton* Button(QWidget& dialog, const char* name) {
  auto* b = dialog.findChild<QAbstractButton*>(name);
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// Refresh makes the widget show the value just set in its field.
void Enter(QWidget& dialog, const char* field, double v) {
  auto* w = dialog.findChild<TCalcEditWidget*>(field);
  ASSERT_NE(w, nullptr) << field;
  w->Field().SetValue(v);
  w->Refresh();
}

// Reads the model value back from the named calculator edit.
double Shown(QWidget& dialog, const char* field) { return dialog.findChild<TCalcEditWidget*>(field)->Field().Value(); }

TEST(PolygonForm, OpensWithTheKeptValuesAndTheNGonPageTakesTheCentre) {
  TPolygonSettings kept = DefaultPolygonSettings(1);
  kept.anchor = 3;
  kept.rectWidth = 12;
  TPolygonDialog d(kept);
  std::vector<bool> enabled, checked9;
  double width = 0;
  WhenDialogShown([&](QWidget& dialog) {
    width = Shown(dialog, "RectWidthCalc");
    auto* tabs = dialog.findChild<QTabWidget*>("PageControl");
    const auto note = [&] {
      enabled.push_back(Button(dialog, "B1")->isEnabled() && Button(dialog, "B5")->isEnabled());
      checked9.push_back(Button(dialog, "B9")->isChecked());
    };
    // The pages are noted in turn: page 0, then the n-gon at index 1 with its anchors disabled and
    // anchor 9 forced, then page 2, where anchor 9 stays checked.
    note();
    tabs->setCurrentIndex(1);  // "Regular N-Gon"
    note();
    tabs->setCurrentIndex(2);
    note();
    Button(dialog, "Corners")->click();
  });
  // "Corners" ends the dialog asking for the first corner to be picked, with the last page shown,
  // Obround, kept in the model.
  ASSERT_EQ(RunPolygonForm(nullptr, d), DialogResult(TToolState::PickPolygonCorner1));
  EXPECT_EQ(width, 12);
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(checked9, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(d.fields.anchor, 9);
  EXPECT_EQ(d.fields.page, TFigurePage::Obround);
}

// OK checks first: a refusal is shown and the dialog stays open with the
// values entered; a sound set answers OK.
TEST(PolygonForm, OkRefusesARadiusThatDoesNotFit) {
  TPolygonSettings kept = DefaultPolygonSettings(1);
  kept.page = TFigurePage::Obround;
  TPolygonDialog d(kept);
  std::vector<std::string> refusals;
  bool openAfterRefusal = false;
  double radiusAfterRefusal = 0;
  WhenDialogShown([&](QWidget& dialog) {
    // The first OK is refused, and the second, with radius 5, is accepted.
    Enter(dialog, "ObRadCalc", 11);
    Button(dialog, "OKBtn")->click();
    openAfterRefusal = dialog.isVisible();
    radiusAfterRefusal = Shown(dialog, "ObRadCalc");
    Enter(dialog, "ObRadCalc", 5);
    Button(dialog, "OKBtn")->click();
  });
  // Refusals are collected here instead of being shown, so the test can count them.
  const TShowRefusal refuse = [&](std::string_view m) { refusals.emplace_back(m); };
  ASSERT_EQ(RunPolygonForm(nullptr, d, {}, refuse), kDialogOk);
  EXPECT_EQ(refusals, std::vector<std::string>{kRadiusTooLarge});
  EXPECT_TRUE(openAfterRefusal);
  EXPECT_EQ(radiusAfterRefusal, 11);
  EXPECT_EQ(d.fields.obRadius, 5);
}

TEST(GeneratorForms, HelpCancelAndPointAt) {
  TPolygonDialog polygon(DefaultPolygonSettings(1));
  THoleDialog hole(DefaultHoleSettings(1));
  std::vector<std::string> asked;
  const THelpRequest help = [&](std::string_view keyword) { asked.emplace_back(keyword); };
  bool open = false;
  const auto helpThenCancel = [&](QWidget& dialog) {
    Button(dialog, "HelpButton")->click();
    open = dialog.isVisible();
    // Each dialog names its centre-x field differently; the 77 entered before Cancel must not
    // reach the model.
    Enter(dialog, dialog.objectName() == "HoleLibForm" ? "CECtrX" : "AXCalc", 77);
    Button(dialog, "CancelBtn")->click();
  };
  WhenDialogShown(helpThenCancel);
  EXPECT_EQ(RunPolygonForm(nullptr, polygon, help), kDialogCancel);
  EXPECT_TRUE(open);
  WhenDialogShown(helpThenCancel);
  EXPECT_EQ(RunHoleForm(nullptr, hole, help), kDialogCancel);
  EXPECT_EQ(asked, (std::vector<std::string>{"qmh_PolygonForm", "qmh_HoleLibForm"}));
  // The x of 77 was dropped.
  EXPECT_EQ(polygon.fields.x, 0);  // the model is a copy; Cancel leaves the kept values alone
  // "D-Hole", "&Point At": the page and the fields, the centre still to be picked.
  WhenDialogShown([&](QWidget& dialog) {
    dialog.findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
    Enter(dialog, "CENum", 6);
    Button(dialog, "AbsoluteClick")->click();
  });
  // "Point At" ends the dialog asking for the hole's centre to be picked, keeping the D-Hole page
  // and a drill count of 6.
  ASSERT_EQ(RunHoleForm(nullptr, hole), DialogResult(TToolState::PickHole));
  EXPECT_EQ(hole.fields.page, THolePage::DHole);
  EXPECT_EQ(hole.fields.drillCount, 6);
}

}  // namespace
}  // namespace qm::gen
