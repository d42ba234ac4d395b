// "Polygon Definition" and "Hole Library" in the window: the tool box's
// buttons open them, OK applies as one undo step, "&2 Clicks" and
// "&Point At" wait for presses in the view, and a refusal is told while
// the dialog stays open.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <cmath>

#include "drafting/forms/calc_edit_widget.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/line.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

class GeneratorWindowTest : public DraftingWindowTest {
 protected:
  const TCadGroup& Layer() { return *window->Layout().CurrentLayer(); }
  int Entities() { return window->Layout().EntityCount(); }
};

TEST_F(GeneratorWindowTest, PolygonsThenOkIsOneStep) {
  app::TCADChild& w = Start();
  SquareView();
  ASSERT_TRUE(w.DraftToolBox().IsEnabled(TDraftButton::Polygons));
  ASSERT_TRUE(w.DraftToolBox().IsEnabled(TDraftButton::Holes));
  WhenDialogShown([](QWidget& d) { ClickIn(d, "OKBtn"); });
  w.DraftToolBox().Click(TDraftButton::Polygons);
  ASSERT_EQ(Entities(), 4);  // the 20 × 20 square about (0, 0)
  for (const TCadObj* e : Layer().MemberList()) EXPECT_EQ(e->Flags(), 1);
  EXPECT_TRUE(w.DraftToolBox().IsDown(TDraftButton::btnMark));
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Frames and Polygons)");
  w.RunCommand(C::Undo);
  EXPECT_EQ(Entities(), 0);
}

// "&2 Clicks": two presses give the opposite corners; two presses on one
// point make nothing, and a third press completes the figure.
TEST_F(GeneratorWindowTest, TwoClicksInTheView) {
  app::TCADChild& w = Start();
  SquareView();
  w.DraftToolBox().Click(TDraftButton::SBFree);
  WhenDialogShown([](QWidget& d) { ClickIn(d, "Corners"); });
  w.DraftToolBox().Click(TDraftButton::Polygons);
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickPolygonCorner1);
  Click({10, 0});
  Click({0, 5});
  ASSERT_EQ(Entities(), 4);
  const double px = w.Canvas().View().PixelSize();
  const TCadObj* first = Layer().MemberList()[0];
  EXPECT_NEAR(first->P1().x, 0, 2 * px);
  EXPECT_NEAR(first->P1().y, 0, 2 * px);
  EXPECT_NEAR(first->P2().x, 10, 2 * px);

  WhenDialogShown([](QWidget& d) { ClickIn(d, "Corners"); });
  w.DraftToolBox().Click(TDraftButton::Polygons);
  Click({30, 30});
  Click({30, 30});
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickPolygonCorner2);
  EXPECT_EQ(Entities(), 4);
  Click({40, 36});
  EXPECT_EQ(Entities(), 8);
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::Normal);
}

TEST_F(GeneratorWindowTest, HolesPointAtPutsTheHoleAtThePress) {
  app::TCADChild& w = Start();
  SquareView();
  WhenDialogShown([](QWidget& d) {
    d.findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);  // "D-Hole"
    ClickIn(d, "AbsoluteClick");
  });
  w.DraftToolBox().Click(TDraftButton::Holes);
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickHole);
  Click({30, 20});
  ASSERT_EQ(Entities(), 8);  // the arc, three lines of the key, four drills
  const double px = w.Canvas().View().PixelSize();
  const auto* drill = dynamic_cast<const TCadCirc*>(Layer().MemberList()[4]);
  ASSERT_NE(drill, nullptr);
  EXPECT_NEAR(drill->P1().x, 30, 2 * px);  // the first drill, 6 above the centre
  EXPECT_NEAR(drill->P1().y, 26, 2 * px);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Obround and D-holes)");
  // The centre fields keep their values.
  double shownX = -1;
  WhenDialogShown([&](QWidget& d) {
    shownX = d.findChild<TCalcEditWidget*>("CECtrX")->Field().Value();
    ClickIn(d, "CancelBtn");
  });
  w.DraftToolBox().Click(TDraftButton::Holes);
  EXPECT_EQ(shownX, 0);
  EXPECT_EQ(Entities(), 8);
}

// A corner radius that does not fit: told, the dialog stays open; Cancel
// then changes nothing.
TEST_F(GeneratorWindowTest, ARefusalIsToldAndTheDialogStaysOpen) {
  app::TCADChild& w = Start();
  SquareView();
  bool open = false;
  WhenDialogShown([&](QWidget& d) {
    d.findChild<QTabWidget*>("PageControl")->setCurrentIndex(2);  // "Obround Rectangle"
    TypeIn(d, "ObRadCalc", "11");
    ClickIn(d, "OKBtn");
    open = d.isVisible();
    ClickIn(d, "CancelBtn");
  });
  w.DraftToolBox().Click(TDraftButton::Polygons);
  EXPECT_TRUE(open);
  ASSERT_EQ(prompts.told.size(), 1u);
  EXPECT_EQ(prompts.told[0], "The corner radius is larger than half the width or height");
  EXPECT_EQ(Entities(), 0);
}

}  // namespace
}  // namespace qm::test
