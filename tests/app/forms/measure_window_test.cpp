// "&Measure" and the sketcher in the window: the measuring window follows
// the box, its Cancel unchecks the item, and the "Sketcher" button opens and
// closes the sketcher, whose sketch lands in the active layer.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <filesystem>

#include "app/measure_command.h"
#include "app/sketch_command.h"
#include "app/workspace.h"
#include "common/mailbox_file.h"
#include "generators/sketch.h"
#include "drafting/draft_toolbox.h"
#include "model/group.h"
#include "model/layout.h"
#include "view/forms/open_canvas_widget.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

// Pointer helpers that work in drawing coordinates, so each test can press at known world points
// whatever the view's zoom.
class MeasureWindowTest : public WindowTest {
 protected:
  // Maps a world point to a canvas pixel through the view's window as it is at the time of the
  // call, so it is only meaningful after the test has set that window; a later zoom moves the same
  // point to another pixel.
  QPoint At(TPointD p) {
    const view::TPixelPoint q = window->Canvas().View().WorldToPixel(p);
    return {q.x, q.y};
  }
  // Sends move, press and release in that order to one pixel, so the canvas sees the pointer
  // arrive before the press. The move carries no button, the press has LeftButton held, and the
  // release names LeftButton with nothing still held. sendEvent delivers each event at once, so
  // the click's effect can be checked as soon as this returns.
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
  // A window 64 units wide whose height keeps the widget's aspect ratio; a 640 × 480 view, for
  // example, gives {0, 0, 64, 48}, ten pixels to the unit, so the clicks below land on whole
  // points.
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  QAction* item = w.Action(C::Measure);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_TRUE(w.Workspace().Measure().Active());
  // The check mark is read only after UpdateCommands, which brings the items' states in line with
  // the workspace.
  w.UpdateCommands();
  EXPECT_TRUE(item->isChecked());
  QWidget* form = w.findChild<QWidget*>("MeasureForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  // Corner 0 is compared with the XMin field and corner 2 with XMax, so these two indices stand
  // for the box's low and high ends.
  const auto& c = w.Workspace().Measure().Cube().Corners();
  EXPECT_EQ(form->findChild<QLineEdit*>("XMin")->text().toStdString(), gen::FormatReadout(c[0].x));
  // Two presses at (0, 0) and (30, 40) set the box; the far corner then lies within one unit of
  // 30, which leaves room for the pixel grid.
  ClickAt({0, 0});
  ClickAt({30, 40});
  EXPECT_NEAR(w.Workspace().Measure().Cube().Corners()[2].x, 30, 1);
  EXPECT_EQ(form->findChild<QLineEdit*>("XMax")->text().toStdString(),
            gen::FormatReadout(w.Workspace().Measure().Cube().Corners()[2].x));
  form->findChild<QAbstractButton*>("BBCancel")->click();
  EXPECT_FALSE(w.Workspace().Measure().Active());
  w.UpdateCommands();
  EXPECT_FALSE(item->isChecked());
  // Measuring and cancelling add nothing to the drawing.
  EXPECT_EQ(w.Layout().CurrentLayer()->MemberCount(), 0);
}

TEST_F(MeasureWindowTest, TheSketcherButtonOpensAndClosesTheSketcher) {
  app::TCADChild& w = Start();
  view::TOpenCanvas& v = w.Canvas().View();
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  // The layer's name is kept so the test can show that closing the sketcher does not rename the
  // layer.
  const std::string name = w.Layout().CurrentLayer()->Name();
  w.Workspace().ToolBox().Click(TDraftButton::SBSketcher);
  ASSERT_TRUE(w.Workspace().Sketcher().Shown());
  QWidget* form = w.findChild<QWidget*>("SketchForm");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  // RBTangent stays disabled until the current shape has points; the four clicks below enable it.
  EXPECT_FALSE(form->findChild<QAbstractButton*>("RBTangent")->isEnabled());
  EXPECT_TRUE(w.Workspace().ToolBox().IsDown(TDraftButton::SBSketcher));
  // The corners of a 20 × 20 square; closing the sketcher later turns them into four members.
  for (TPointD p : {TPointD{10, 10}, TPointD{30, 10}, TPointD{30, 30}, TPointD{10, 30}}) ClickAt(p);
  EXPECT_TRUE(form->findChild<QAbstractButton*>("RBTangent")->isEnabled());
  // BBClose closes the shape and begins a new, empty one, so RBTangent is disabled again.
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
  // A second press of the button while the sketcher is shown closes it.
  w.Workspace().ToolBox().Click(TDraftButton::SBSketcher);
  EXPECT_FALSE(w.Workspace().Sketcher().Shown());
  EXPECT_FALSE(form->isVisible());
}

// Over a handle of the box the pointer is the finger; elsewhere the
// window's own cursor.
TEST_F(MeasureWindowTest, TheFingerShowsOverTheBoxHandles) {
  app::TCADChild& w = Start();
  view::TOpenCanvas& v = w.Canvas().View();
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  w.Action(C::Measure)->trigger();
  // The canvas's cursor before any handle is approached; the test expects it back whenever the
  // pointer is off a handle.
  const Qt::CursorShape usual = w.Canvas().cursor().shape();
  const Vec3f corner = w.Workspace().Measure().Cube().Corners()[0];
  auto moveTo = [&](QPoint at) {
    QMouseEvent e(QEvent::MouseMove, QPointF(at), w.Canvas().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(&w.Canvas(), &e);
  };
  // One pixel from the corner still counts as over its handle, and the finger is a bitmap cursor.
  moveTo(At({corner.x, corner.y}) + QPoint(1, 1));
  EXPECT_TRUE(w.Workspace().Measure().OverHandle());
  EXPECT_EQ(w.Canvas().cursor().shape(), Qt::BitmapCursor);
  // Twenty pixels right and twenty up on screen (y grows downward) is off the handle.
  moveTo(At({corner.x, corner.y}) + QPoint(20, -20));
  EXPECT_FALSE(w.Workspace().Measure().OverHandle());
  EXPECT_EQ(w.Canvas().cursor().shape(), usual);
  // Measuring off leaves no finger behind.
  moveTo(At({corner.x, corner.y}));
  // Measuring is turned off while the pointer rests on the corner, so the finger must not remain.
  w.Action(C::Measure)->trigger();
  EXPECT_EQ(w.Canvas().cursor().shape(), usual);
}

// Opening the sketcher disables "&Text Parameters ..." at once; Zoom All
// after loading a drawing takes in the open sketch; the sketch file's
// message imports it as the hand-over does.
TEST_F(MeasureWindowTest, TheSketcherWithTheTextParametersZoomAllAndItsMessage) {
  // A drawing that spans only (0, 0) to (10, 10), so any window reaching the sketch's points must
  // have taken in the sketch.
  const std::string drawing = tmp / "small.qmd";
  MakeDrawing(drawing, {{{0, 0}, {10, 10}}});
  app::TCADChild& w = Start();
  view::TOpenCanvas& v = w.Canvas().View();
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  ASSERT_TRUE(w.Action(C::ViewTextToolBox)->isEnabled());
  w.Workspace().ToolBox().Click(TDraftButton::SBSketcher);
  ASSERT_TRUE(w.Workspace().Sketcher().Shown());
  EXPECT_FALSE(w.Action(C::ViewTextToolBox)->isEnabled());
  // Points go straight to the sketcher in world coordinates, not through the canvas.
  for (TPointD p : {TPointD{40, 20}, TPointD{60, 40}}) w.Workspace().Sketcher().Click(p);

  prompts.openFiles.push_back(drawing);
  w.RunCommand(C::FileOpen);
  ASSERT_EQ(w.CurrentFileName(), drawing);
  ASSERT_TRUE(w.Workspace().Sketcher().Shown());
  // (60, 40) lies outside the loaded drawing, so these bounds show that the zoom after loading
  // included the open sketch.
  EXPECT_GE(v.Window().x2, 60);
  EXPECT_GE(v.Window().y2, 40);
  w.Workspace().ShowSketcher(false);
  EXPECT_TRUE(w.Action(C::ViewTextToolBox)->isEnabled());

  // 0x659: "mail.skt" lands in the active layer, which keeps its name, as
  // one step; the file goes.
  {
    gen::TSketch sketch(1);
    for (TPointD p : {TPointD{0, 0}, TPointD{10, 0}, TPointD{10, 10}}) sketch.Click(p);
    // A return of 0 means the file was written.
    ASSERT_EQ(SaveCommonFile(w.Workspace().MailDir() + "/mail.skt", sketch.Finish().get()), 0);
  }
  const std::string name = w.Layout().CurrentLayer()->Name();
  const int before = w.Layout().CurrentLayer()->MemberCount();
  w.WindowMessage(app::kMsgSketchReady, 0, 0);
  // The sketch's three points give two members, added to the layer that was already active.
  EXPECT_EQ(w.Layout().CurrentLayer()->MemberCount(), before + 2);
  EXPECT_EQ(w.Layout().CurrentLayer()->Name(), name);
  EXPECT_EQ(w.Action(C::Undo)->text().toStdString(), "&Undo (Sketcher)");
  EXPECT_FALSE(std::filesystem::exists(w.Workspace().MailDir() + "/mail.skt"));
}

}  // namespace
}  // namespace qm::test
