// The stack wizard's pages on the offscreen platform: the stack page's
// buttons and question, the explode page's total and grid, a refused OK.
#include "text/forms/stack_forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <string>

#include "model/layout.h"
#include "qt_environment.h"
#include "text/stack/stack_wizard.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace qm::text {
namespace {

using ::qm::test::WhenShown;

// Looks up a named descendant of type T and records a failed expectation when there is none, still
// returning null for the caller to check.
template <class T>
T* Child(QWidget& page, const std::string& name) {
  auto* w = page.findChild<T*>(QString::fromStdString(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

void Click(QWidget& page, const std::string& name) {
  if (auto* b = Child<QAbstractButton>(page, name)) b->click();
}

// Holds a layout with a "Base" layer, plus a Box7 line at height 2 in which "00" has been typed
// and marked, so the wizard starts from that marked text.
struct Fixture {
  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
  TCadLayout layout;
  TStackWizardKept kept;
  Fixture() {
    layout.AddLayer("Base", 1);
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.StartLine(0, 1, 0, 0);
    for (char16_t c : std::u16string_view(u"00")) text.Key(static_cast<std::uint16_t>(c));
    text.Mark();
  }
};

TEST(StackForms, TheStackPageEditsACopyUntilOk) {
  Fixture f;
  TStackWizard w(f.text, f.kept);
  w.Begin();
  int asked = 0;
  TStackFormHooks hooks;
  // Counts every time the page asks about removal, so the test can show that it asks only once.
  hooks.askRemove = [&](QWidget*) { return ++asked > 1; };  // No, then Yes
  WhenShown([&](QWidget& d) {
    EXPECT_EQ(Child<QLineEdit>(d, "DataItem")->text().toStdString(), "00");
    Child<QLineEdit>(d, "DataItem")->setText("7");
    Click(d, "SBPlus");
    Child<QLineEdit>(d, "DataItem")->setText("8");
    Click(d, "SBPlus");
    EXPECT_EQ(Child<QListWidget>(d, "CBDataItems")->count(), 2);
    Child<QLineEdit>(d, "DataItem")->setText("9");
    Click(d, "SBInsert");  // the selected (last) item becomes 9
    Click(d, "SBMinus");
    // Only the second Minus empties the field, so only that one asks; No keeps the field, leaving
    // one entry in the field list.
    Click(d, "SBMinus");   // empty: asked, No keeps the field
    EXPECT_EQ(Child<QListWidget>(d, "LBDataFields")->count(), 1);
    Child<QLineEdit>(d, "DataItem")->setText("5");
    Click(d, "SBPlus");
    Click(d, "BBCancel");
  });
  EXPECT_FALSE(RunStackWizard(nullptr, w, hooks));
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(f.text.Stack.Empty());  // Cancel: the text's stack untouched
  // The edited copy now holds just "5", added after the emptied field was kept.
  EXPECT_EQ(w.Edited().Field(1).items, std::vector<std::string>{"5"});
}

TEST(StackForms, TheExplodePageFollowsTheGridAndKeepsARefusedPage) {
  Fixture f;
  TStackWizard w(f.text, f.kept);
  w.Begin();
  // Five data items are added through the wizard itself before any page opens, so the explode
  // page's total is 5.
  for (const char* item : {"1", "2", "3", "4", "5"}) {
    w.SetDataItem(item);
    w.Add();
  }
  int refused = 0, applied = 0;
  TStackFormHooks hooks;
  hooks.refuse = [&](QWidget*, const std::string&) { ++refused; };
  // Runs the wizard's own Ok on the layout, hands its message back to the page, and counts only
  // the runs that succeed.
  hooks.apply = [&](std::string& message) {
    TExplodeReport r;
    const bool ok = w.Ok(f.layout, r);
    message = r.message;
    applied += ok;
    return ok;
  };
  WhenShown([&](QWidget& d) { Click(d, "BBNext"); });
  // This handler is armed 200 ms later, after the first one has handled the stack page, so it acts
  // on the explode page.
  QTimer::singleShot(200, [&] {
    WhenShown([&](QWidget& d) {
      EXPECT_EQ(Child<QLineEdit>(d, "CETotal")->text().toStdString(), "5");
      auto* columns = Child<QSpinBox>(d, "CECol");
      columns->setValue(2);
      // The signal is emitted by hand because setValue alone does not emit it. With 2 columns, the
      // 5 items need 3 rows.
      emit columns->editingFinished();
      EXPECT_EQ(Child<QSpinBox>(d, "CERow")->value(), 3);
      Child<QSpinBox>(d, "CERow")->setValue(1);  // 2 x 1 < 5: refused, the page stays
      Click(d, "BBOk");
      EXPECT_EQ(refused, 1);
      Child<QSpinBox>(d, "CERow")->setValue(3);
      // 2 columns by 3 rows gives 6 places, enough for 5 items, so this OK is accepted.
      Click(d, "BBOk");
    });
  });
  EXPECT_TRUE(RunStackWizard(nullptr, w, hooks));
  EXPECT_EQ(applied, 1);
  // The successful explode leaves five paragraphs in the text, one for each of the five items.
  EXPECT_EQ(f.text.Paragraphs.size(), 5u);
}

}  // namespace
}  // namespace qm::text
