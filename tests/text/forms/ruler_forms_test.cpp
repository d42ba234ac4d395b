// The wizard's pages on the offscreen platform: what they show of the
// record, what they refuse, and what they write back.
#include "text/forms/ruler_forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "drafting/forms/calc_edit_widget.h"
#include "qt_environment.h"
#include "text/rulers/ruler_wizard.h"

namespace qm::text {
namespace {

using ::qm::test::WhenShown;

// Looks up a named descendant of type T and records a failed expectation when there is none, but
// still returns null, so each caller has to check before using it.
template <class T>
T* Child(QWidget& page, const std::string& name) {
  auto* w = page.findChild<T*>(QString::fromStdString(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Clicks only when the button exists; a wrong name shows up as a failed expectation rather than a
// crash.
void Click(QWidget& page, const std::string& name) {
  if (auto* b = Child<QAbstractButton>(page, name)) b->click();
}

// Text typed into a numeric field, as the user leaves it.
void Type(QWidget& page, const std::string& name, const std::string& text) {
  // A missing field is reported by Child and then skipped, as in Click.
  if (auto* f = Child<TCalcEditWidget>(page, name)) f->Field().EditText(text);
}

// The pages start from the record and show its defaults.
TEST(RulerForms, PagesShowTheRecord) {
  // Each WhenShown handler is armed before the Run call that shows its page; the handler checks
  // the page's controls and closes the window.
  TRulerWizard w;
  std::vector<std::string> seen;
  WhenShown([&](QWidget& page) {
    seen.push_back(page.windowTitle().toStdString());
    EXPECT_TRUE(Child<QRadioButton>(page, "RBCircular")->isChecked());
    page.close();
  });
  // Closing the window without a button counts as Cancel.
  EXPECT_EQ(RunRulerTypeForm(nullptr, w), kRulerCancel);
  WhenShown([&](QWidget& page) {
    seen.push_back(page.windowTitle().toStdString());
    EXPECT_EQ(Child<TCalcEditWidget>(page, "CEea")->text().toStdString(), "180");
    EXPECT_TRUE(Child<QRadioButton>(page, "RBOut")->isChecked());
    EXPECT_TRUE(Child<QRadioButton>(page, "RBcclw")->isChecked());
    page.close();
  });
  EXPECT_EQ(RunRulerCircularForm(nullptr, w), kRulerCancel);
  // A fresh record must show on the tick page as 18 repeats on level 1, a minimum of 2 repeats,
  // 0.3 thickness on level 3, anchor 9 on level 2 and previous values added.
  WhenShown([&](QWidget& page) {
    seen.push_back(page.windowTitle().toStdString());
    EXPECT_EQ(Child<QSpinBox>(page, "SETickReps1")->value(), 18);
    EXPECT_EQ(Child<QSpinBox>(page, "SEReps1")->minimum(), 2);
    EXPECT_EQ(Child<TCalcEditWidget>(page, "CETickThick3")->text().toStdString(), "0.3");
    EXPECT_EQ(Child<QCheckBox>(page, "CBSetText2")->text().toStdString(), "&Add Text");
    EXPECT_TRUE(Child<QAbstractButton>(page, "Anchor2_9")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(page, "CBAddPreviousValues")->isChecked());
    page.close();
  });
  EXPECT_EQ(RunRulerTicksForm(nullptr, w), kRulerCancel);
  // The titles arrive in the order the three pages were run, so this also shows that each handler
  // fired exactly once.
  EXPECT_EQ(seen, (std::vector<std::string>{"Ruler Type", "Circular Dial Parameters", "Ruler Tick Control"}));
}

// A field that does not evaluate or lies outside its range keeps the page
// open and the record as it was; Cancel then writes nothing.
TEST(RulerForms, BadFieldsKeepThePageOpen) {
  struct Case {
    const char* field;
    const char* text;
  };
  // Text that does not evaluate, a negative length, an angle of 400 and a division by zero are all
  // expected to be refused.
  const Case cases[] = {{"CELength", "abc"}, {"CELength", "-1"}, {"CEangle", "400"}, {"CEBThick", "2/0"}};
  for (const Case& c : cases) {
    TRulerWizard w;
    w.circular = false;
    bool stayed = false;
    WhenShown([&](QWidget& page) {
      Type(page, c.field, c.text);
      Click(page, "BBNext");
      // Read right after Next and before Cancel closes the page, so it shows whether Next kept the
      // page open.
      stayed = page.isVisible();
      Click(page, "BBCancel");
    });
    EXPECT_EQ(RunRulerLinearForm(nullptr, w), kRulerCancel) << c.field << " " << c.text;
    EXPECT_TRUE(stayed) << c.field << " " << c.text;
    // The record still holds its defaults of length 100, angle 0 and thickness 2, so the refused
    // text was never written back.
    EXPECT_EQ(w.linear.length, 100);
    EXPECT_EQ(w.linear.angleDeg, 0);
    EXPECT_EQ(w.linear.thickness, 2);
  }
}

// OK on the tick page checks the scale: each refusal names the bad field,
// the page stays open, and the record keeps its values.
TEST(RulerForms, TickPageRefusesAScaleThatCannotBeMade) {
  struct Case {
    std::function<void(QWidget&)> set;
    const char* names;
  };
  // A tick length of 0.4, 9999 positions on level 3 and a thickness of 1.4 on level 3 each make a
  // scale that cannot be built; the second field is the text the refusal message must contain.
  const Case cases[] = {
      {[](QWidget& p) { Type(p, "CETickLen1", "0.4"); }, "Level 1 Length"},
      {[](QWidget& p) { Child<QSpinBox>(p, "SETickReps3")->setValue(9999); }, "tick positions"},
      {[](QWidget& p) { Type(p, "CETickThick3", "1.4"); }, "Ticks: "},
  };
  for (const Case& c : cases) {
    TRulerWizard w;
    w.circular = false;  // ticks 100/180 apart
    std::vector<std::string> told;
    TRulerFormHooks hooks;
    // Collects the refusal messages instead of showing them, so the test can count them and read
    // their text.
    hooks.refuse = [&](const std::string& m) { told.push_back(m); };
    bool stayed = false;
    WhenShown([&](QWidget& page) {
      c.set(page);
      Click(page, "BBNext");
      stayed = page.isVisible();
      Click(page, "BBCancel");
    });
    EXPECT_EQ(RunRulerTicksForm(nullptr, w, hooks), kRulerCancel) << c.names;
    EXPECT_TRUE(stayed) << c.names;
    // One OK gives exactly one refusal, even when several values might be at fault.
    ASSERT_EQ(told.size(), 1u) << c.names;
    EXPECT_NE(told[0].find(c.names), std::string::npos) << told[0];
    // Level 1 length 4, level 3 repeats 5 and thickness 0.3 are the record's starting values,
    // unchanged by the refused OK.
    EXPECT_EQ(w.levels[0].length, 4);
    EXPECT_EQ(w.levels[2].reps, 5);
    EXPECT_EQ(w.levels[2].thickness, 0.3);
  }
}

// The list buttons act on every level alike; OK keeps the lists, Cancel
// drops what the buttons did.
TEST(RulerForms, ListButtonsOnEveryLevel) {
  // Six runs: each of the three levels, once ending with OK and once with Cancel, each run on a
  // fresh wizard.
  for (int n = 1; n <= 3; ++n) {
    for (bool ok : {true, false}) {
      const std::string k = std::to_string(n);
      TRulerWizard w;
      std::vector<std::string> shown;
      WhenShown([&](QWidget& page) {
        Child<QLineEdit>(page, "CEFrom" + k)->setText("0");
        Child<QLineEdit>(page, "CETo" + k)->setText("10");
        Child<QSpinBox>(page, "SEReps" + k)->setValue(4);
        Child<QLineEdit>(page, "MaskEdit" + k)->setText("# mm");
        Click(page, "SBGenerate" + k);  // 0 mm, 2.5 mm, 5 mm, 7.5 mm, 10 mm
        auto* list = Child<QListWidget>(page, "ListBox" + k);
        Child<QLineEdit>(page, "ItemEdit" + k)->setText("end");
        // Add appends "end" at the end of the list. Load Fix then replaces the selected row 1,
        // "2.5 mm", with "two". Remove drops row 0, "0 mm", which leaves the five expected items.
        Click(page, "SBAdd" + k);
        list->setCurrentRow(1);
        Child<QLineEdit>(page, "ItemEdit" + k)->setText("two");
        Click(page, "SBLoadFix" + k);
        list->setCurrentRow(0);
        Click(page, "SBRemove" + k);
        // The list is read before OK or Cancel, so it must match the expected items in both runs.
        for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text().toStdString());
        Click(page, ok ? "BBNext" : "BBCancel");
      });
      const std::vector<std::string> expected{"two", "5 mm", "7.5 mm", "10 mm", "end"};
      EXPECT_EQ(RunRulerTicksForm(nullptr, w), ok ? kRulerNext : kRulerCancel);
      EXPECT_EQ(shown, expected) << "level " << n;
      const std::vector<std::string>& kept = w.levels[static_cast<std::size_t>(n - 1)].labels;
      // After Cancel the level keeps the empty labels and empty mask it started with.
      EXPECT_EQ(kept, ok ? expected : std::vector<std::string>{}) << "level " << n;
      EXPECT_EQ(w.levels[static_cast<std::size_t>(n - 1)].mask, ok ? "# mm" : "") << "level " << n;
    }
  }
}

// Back goes to the page before, which shows what was set; Cancel on any
// page ends the wizard.
TEST(RulerForms, WizardMovesBackAndForth) {
  TRulerWizard w;
  std::vector<std::string> pages;
  // Held in a std::function so that each page's handler can arm the handler for the next page from
  // inside itself.
  std::function<void()> next;
  int step = 0;
  next = [&] {
    WhenShown([&](QWidget& page) {
      pages.push_back(page.objectName().toStdString());
      // The steps are: choose linear and go on; type length 50 and go back; go on again; check
      // that 50 is still shown, then go on to ticks; go back to the linear page; go on to ticks;
      // then cancel.
      switch (step++) {
        case 0: Click(page, "RBLinear"); Click(page, "BBNext"); break;
        case 1: Type(page, "CELength", "50"); Click(page, "BBBack"); break;
        case 2: Click(page, "BBNext"); break;
        case 3:
          EXPECT_EQ(Child<TCalcEditWidget>(page, "CELength")->text().toStdString(), "50");
          Click(page, "BBNext");
          break;
        case 4: Click(page, "BBBack"); break;
        case 5: Click(page, "BBNext"); break;
        default: Click(page, "BBCancel"); break;
      }
      // No more handlers are armed once step 6, the Cancel, has run.
      if (step < 7) next();
    });
  };
  next();
  // Cancel makes the wizard return false, yet the values accepted by the earlier Next clicks stay
  // in the record.
  EXPECT_FALSE(RunRulerWizard(nullptr, w));
  EXPECT_EQ(pages, (std::vector<std::string>{"RulerTypeForm", "RulerLinearForm", "RulerTypeForm", "RulerLinearForm",
                                             "RulerTicksForm", "RulerLinearForm", "RulerTicksForm"}));
  EXPECT_FALSE(w.circular);
  EXPECT_EQ(w.linear.length, 50);
}

}  // namespace
}  // namespace qm::text
