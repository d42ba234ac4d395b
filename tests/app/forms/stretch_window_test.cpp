// "Stret&ch ..." in the window: the dialog, the envelope's edit in the view
// and its one undo step.
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QTimer>

#include "app/stretch_command.h"
#include "app/workspace.h"
#include "exchange/engines/stretch_engine.h"
#include "view/forms/open_canvas_widget.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

// Sends one mouse event synchronously. The held buttons are empty on a release and otherwise equal
// the given button, so a move given NoButton reports nothing held.
void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button) {
  const QPointF local(at);
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, local, w.mapToGlobal(local), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

class StretchWindowTest : public WindowTest {
 protected:
  QPoint At(TPointD p) {
    const view::TPixelPoint q = window->Canvas().View().WorldToPixel(p);
    return {q.x, q.y};
  }
  // Moves to a, presses, moves to b and releases. The middle move reports no button held, so the
  // canvas must track the drag from the press rather than from the move's buttons.
  void Drag(TPointD a, TPointD b) {
    QWidget& c = window->Canvas();
    Mouse(c, QEvent::MouseMove, At(a), Qt::NoButton);
    Mouse(c, QEvent::MouseButtonPress, At(a), Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, At(b), Qt::NoButton);
    Mouse(c, QEvent::MouseButtonRelease, At(b), Qt::LeftButton);
  }
};

TEST_F(StretchWindowTest, TheDialogOpensTheEnvelopeAndItsHandlesStretchAgain) {
  app::TCADChild& w = Start();
  view::TOpenCanvas& v = w.Canvas().View();
  v.SetWindow({0, 0, 64, 64.0 * v.ViewHeight() / v.ViewWidth()});
  // The window's workspace has the stretch engine, over its mail box.
  app::TWorkspace& ws = w.Workspace();
  ASSERT_FALSE(ws.MailDir().empty());
  // A 20 × 10 rectangle from (10, 10) to (30, 20). It is inserted directly and recorded as its own
  // "Line" step, so the stretch gets a separate step, and every side is then marked for the
  // command.
  const TPointD corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  for (int k = 0; k < 4; ++k)
    w.Layout().CurrentLayer()->InsertMember(std::make_unique<TCadLine>(corners[k], corners[(k + 1) % 4]));
  w.Layout().UpdateExtents();
  w.RecordAction("Line");
  w.Layout().Mark();
  for (TCadObj* e : w.Layout().CurrentLayer()->MemberList()) w.Document().MarkGroup().AddMarked(e);
  w.RedrawAll();

  // The dialog: the box twice as wide.
  bool shown = false;
  // Runs once the dialog's modal loop starts: it widens the box to 40 and accepts. If no modal
  // dialog is found, shown stays false and the test stops.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    shown = d->windowTitle() == "Stretch Parameters";
    if (auto* f = d->findChild<QDoubleSpinBox*>("BoxW")) f->setValue(40);
    d->accept();
  });
  w.RunCommand(C::Stretch);
  ASSERT_TRUE(shown);
  const exchange::TStretcher* env = ws.Stretch().Envelope();
  ASSERT_NE(env, nullptr);
  // Handles 1 and 3 at x 0 and 40 match the stretched extents checked below, which run from 0 to
  // 40.
  EXPECT_DOUBLE_EQ(env->Handle(1).x, 0);
  EXPECT_DOUBLE_EQ(env->Handle(3).x, 40);
  TBox e = w.Layout().LayerExtents(0);
  EXPECT_NEAR(e.Min.x, 0, 1e-4);
  EXPECT_NEAR(e.Max.x, 40, 1e-4);

  // The right middle handle dragged out by 4: the stretch runs again.
  Drag({40, 15}, {44, 15});
  // The drag runs the stretch again: the right edge passes 40.5 while the count stays at four
  // lines, so the lines are moved and none are added.
  EXPECT_GT(w.Layout().LayerExtents(0).Max.x, 40.5);
  EXPECT_EQ(w.Layout().EntityCount(), 4);

  // Escape ends the edit: one step "Stretch".
  w.Drafting().Escape();
  EXPECT_EQ(ws.Stretch().Envelope(), nullptr);
  EXPECT_EQ(w.Action(C::Undo)->text().toStdString(), "&Undo (Stretch)");
  // One Undo returns the right edge to 30, so the dialog's stretch and the drag were recorded
  // together as one step.
  w.RunCommand(C::Undo);
  e = w.Layout().LayerExtents(0);
  EXPECT_NEAR(e.Max.x, 30, 1e-4);
}

}  // namespace
}  // namespace qm::test
