// "&Measure" and the sketcher in the window: the measuring window follows
// the box, its Cancel unchecks the item, and the "Sketcher" button opens and
// closes the sketcher, whose sketch lands in the active layer.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/measure_command.h"
#include "app/sketch_command.h"
#include "app/workspace.h"
#include "drafting/draft_toolbox.h"
#include "model/group.h"
#include "model/layout.h"
#include "view/forms/open_canvas_widget.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

class MeasureWindowTest : public WindowTest {
 protected:
  QPoint At(TPointD p) {
    const view::TPixelPoint q = window->Canvas().View().WorldToPixel(p);
    return {q.x, q.y};
  }
  void ClickAt(TPointD p) {
    QWidget& c = window->Canvas();
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
      const QPointF local(At(p));
      QMouseEvent e(type, local, c.mapToGlobal(local), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(&c, &e);
    }
  }
};

TEST_F(MeasureWindowTest, TheMeasureWindowFollowsTheBoxAndCancelUnchecksTheItem) {
  app::TCADChild& w = Start();
  view::TOpenCanvas& v = w.Canvas().View();
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  QAction* item = w.Action(C::Measure);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_TRUE(w.Workspace().Measure().Active());
  w.UpdateCommands();
  EXPECT_TRUE(item->isChecked());
  QWidget* form = w.findChild<QWidget*>("MeasureForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  const auto& c = w.Workspace().Measure().Cube().Corners();
  EXPECT_EQ(form->findChild<QLineEdit*>("XMin")->text().toStdString(), gen::FormatReadout(c[0].x));
  ClickAt({0, 0});
  ClickAt({30, 40});
  EXPECT_NEAR(w.Workspace().Measure().Cube().Corners()[2].x, 30, 1);
  EXPECT_EQ(form->findChild<QLineEdit*>("XMax")->text().toStdString(),
            gen::FormatReadout(w.Workspace().Measure().Cube().Corners()[2].x));
  form->findChild<QAbstractButton*>("BBCancel")->click();
  EXPECT_FALSE(w.Workspace().Measure().Active());
  w.UpdateCommands();
  EXPECT_FALSE(item->isChecked());
  EXPECT_EQ(w.Layout().CurrentLayer()->MemberCount(), 0);
}

TEST_F(MeasureWindowTest, TheSketcherButtonOpensAndClosesTheSketcher) {
  app::TCADChild& w = Start();
  view::TOpenCanvas& v = w.Canvas().View();
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  const std::string name = w.Layout().CurrentLayer()->Name();
  w.Workspace().ToolBox().Click(TDraftButton::SBSketcher);
  ASSERT_TRUE(w.Workspace().Sketcher().Shown());
  QWidget* form = w.findChild<QWidget*>("SketchForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->findChild<QAbstractButton*>("RBTangent")->isEnabled());
  EXPECT_TRUE(w.Workspace().ToolBox().IsDown(TDraftButton::SBSketcher));
  for (TPointD p : {TPointD{10, 10}, TPointD{30, 10}, TPointD{30, 30}, TPointD{10, 30}}) ClickAt(p);
  EXPECT_TRUE(form->findChild<QAbstractButton*>("RBTangent")->isEnabled());
  form->findChild<QAbstractButton*>("BBClose")->click();
  EXPECT_FALSE(form->findChild<QAbstractButton*>("RBTangent")->isEnabled());  // a new shape
  form->findChild<QAbstractButton*>("SketchCloseBtn")->click();
  EXPECT_FALSE(w.Workspace().Sketcher().Shown());
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(w.Workspace().ToolBox().IsDown(TDraftButton::SBSketcher));
  EXPECT_EQ(w.Layout().CurrentLayer()->MemberCount(), 4);
  EXPECT_EQ(w.Layout().CurrentLayer()->Name(), name);
  EXPECT_EQ(w.Action(C::Undo)->text().toStdString(), "&Undo (Sketcher)");
  // The button opens it again and a second press closes it.
  w.Workspace().ToolBox().Click(TDraftButton::SBSketcher);
  EXPECT_TRUE(form->isVisible());
  w.Workspace().ToolBox().Click(TDraftButton::SBSketcher);
  EXPECT_FALSE(w.Workspace().Sketcher().Shown());
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace qm::test
