/*
 * Drives the drafting tool box form, the input box forms and the calculator edit widget with real
 * Qt events, and checks that each widget and its model stay in step. The fixture builds a model
 * tool box over a set of input boxes. It wraps the tool box in a form that keeps its place in a
 * registry under a temporary directory, and shows it at a known screen point so the geometry
 * checks can use fixed numbers. Clicks go through QTest or through mouse events built by hand and
 * sent to a button. Each test then reads back the model (tool code, snap mode, mark mode,
 * visibility) alongside the widget state. The free helpers build those events, turn icons into
 * images that can be compared, and find menu actions by object name.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <string>

#include "drafting/draft_toolbox.h"
#include "drafting/forms/calc_edit_widget.h"
#include "drafting/forms/draft_icons.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "drafting/forms/input_box_form.h"
#include "drafting/input_boxes.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "test_support.h"

namespace qm {
namespace {


// Sends a press event straight to the widget without a release, so a right press can open a pop-up
// menu on its own. The pressed button is also reported as the only button held. Coordinates are
// local to the widget and mapped to global for the event.
void Press(QWidget& w, int x, int y, Qt::MouseButton button) {
  const QPointF local(x, y);
  QMouseEvent e(QEvent::MouseButtonPress, local, w.mapToGlobal(local), button, button, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Counterpart to Press. The button that changed is still reported, but the held-buttons argument
// is NoButton because nothing is held after the release.
void Release(QWidget& w, int x, int y, Qt::MouseButton button) {
  const QPointF local(x, y);
  QMouseEvent e(QEvent::MouseButtonRelease, local, w.mapToGlobal(local), button, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &e);
}

// Renders the icon at a square size and converts it to one fixed format, so that two icons compare
// pixel for pixel with QImage equality whatever format their pixmaps had.
QImage Image(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32); }

// Linear search of a menu's actions by object name. It returns nullptr when the name is absent, so
// callers that dereference the result rely on the name existing.
QAction* Action(QMenu* menu, const char* name) {
  for (QAction* a : menu->actions())
    if (a->objectName() == QLatin1String(name)) return a;
  return nullptr;
}

// A tool box without host or window, on the screen at (300, 400).
class ToolBoxFormTest : public ::testing::Test {
 protected:
  // The form is placed at (300, 400) before it is shown, and the geometry tests derive their
  // expected numbers from this corner. processEvents lets the move and show reach the form, so the
  // model's bounds are up to date before any test starts.
  void SetUp() override {
    form.move(300, 400);
    form.show();
    QApplication::processEvents();
  }
  // Hides both pop-up menus so that a menu a test opened does not stay on screen after the test.
  void TearDown() override {
    form.MarkMenu()->hide();
    form.AnchorMenu()->hide();
  }
  // Dereferences without a check; the forwarding test first asserts that every listed button
  // exists.
  QToolButton& Btn(TDraftButton b) { return *form.Button(b); }
  // QTest::mouseClick sends a press and a release at the button's centre.
  void ClickOn(TDraftButton b) { QTest::mouseClick(&Btn(b), Qt::LeftButton); }

  // Declaration order matters, because members are built in this order and destroyed in reverse.
  // The registry needs the directory's path, the tool box needs the input boxes, and the form
  // needs both the tool box and the registry.
  test::TempDir dir;
  platform::FormRegistry registry{dir.path()};
  InputBoxes boxes;
  TDraftToolBox box{boxes};
  TDraftToolBoxForm form{box, registry};
};

TEST_F(ToolBoxFormTest, ShowsTheToolBoxAndForwardsClicks) {
  // The fixed form size; the later tests use 128 and 327 as the tool box's width and height.
  EXPECT_EQ(form.size(), QSize(128, 327));
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(box.Bounds(), (TFormRect{300, 400, 128, 327}));
  EXPECT_EQ(box.CompactHeight(), Btn(TDraftButton::LineDiag).geometry().top());
  // Every button listed by DraftButtons must exist, carry its hint as its tooltip, and lie wholly
  // inside the form's rectangle.
  for (const TDraftButtonInfo& info : DraftButtons()) {
    ASSERT_NE(form.Button(info.id), nullptr) << info.name;
    EXPECT_EQ(Btn(info.id).toolTip().toStdString(), info.hint);
    EXPECT_TRUE(form.rect().contains(Btn(info.id).geometry())) << info.name;
  }
  // Marking at start.
  EXPECT_TRUE(Btn(TDraftButton::btnMark).isChecked());
  EXPECT_TRUE(Btn(TDraftButton::SBFree).isChecked());
  EXPECT_FALSE(Btn(TDraftButton::btnAnchor).isEnabled());

  ClickOn(TDraftButton::LineDiag);
  EXPECT_EQ(box.ToolCode(), 101);
  EXPECT_TRUE(Btn(TDraftButton::LineDiag).isChecked());
  EXPECT_FALSE(Btn(TDraftButton::btnMark).isChecked());

  // The trim tool disables the snaps it cannot use and presses End; a
  // line tool afterwards enables them again and keeps End.
  ClickOn(TDraftButton::Trim1);
  EXPECT_EQ(box.ToolCode(), 151);
  EXPECT_FALSE(Btn(TDraftButton::LineDiag).isChecked());
  EXPECT_FALSE(Btn(TDraftButton::SBFree).isEnabled());
  EXPECT_FALSE(Btn(TDraftButton::SBdeltaXY).isEnabled());
  EXPECT_TRUE(Btn(TDraftButton::SBEnd).isEnabled());
  EXPECT_TRUE(Btn(TDraftButton::SBEnd).isChecked());
  ClickOn(TDraftButton::SBFree);  // a disabled button does nothing
  // The click on the disabled button leaves the model's snap mode at 2, the value it had before
  // the click.
  EXPECT_EQ(box.SnapMode(), 2);
  EXPECT_FALSE(Btn(TDraftButton::SBFree).isChecked());
  ClickOn(TDraftButton::LineHorz);
  EXPECT_TRUE(Btn(TDraftButton::SBFree).isEnabled());
  EXPECT_TRUE(Btn(TDraftButton::SBEnd).isChecked());

  // A click on a button that is down shows the tool box's state, not the
  // button's own toggle.
  ClickOn(TDraftButton::LineHorz);
  // A plain checkable QToolButton would toggle off on this click. The form syncs the button again
  // from the model, which still holds tool 102, so the button stays checked.
  EXPECT_TRUE(Btn(TDraftButton::LineHorz).isChecked());
  EXPECT_EQ(box.ToolCode(), 102);
}

TEST_F(ToolBoxFormTest, TheMarkButtonOpensTheMarkingMenuAndShowsTheGlyph) {
  QToolButton& mark = Btn(TDraftButton::btnMark);
  const int size = mark.iconSize().width();
  // At start the icon equals the glyph named MARKCHAINALL, drawn at the button's own icon size.
  EXPECT_EQ(Image(mark.icon(), size), MarkGlyphPixmap("MARKCHAINALL", size).toImage().convertToFormat(QImage::Format_ARGB32));

  ClickOn(TDraftButton::LineDiag);
  // A right press on the mark button opens the marking menu and sets the model's pop-up choice to
  // Mark, while the current tool stays LineDiag.
  Press(mark, 5, 5, Qt::RightButton);
  ASSERT_TRUE(form.MarkMenu()->isVisible());
  EXPECT_EQ(box.PopupMenu(), TToolBoxMenu::Mark);
  EXPECT_TRUE(Action(form.MarkMenu(), "MarkChain")->isChecked());
  EXPECT_TRUE(Action(form.MarkMenu(), "AllLayers")->isChecked());
  EXPECT_EQ(Action(form.MarkMenu(), "MarkAllIn")->text(), QStringLiteral("&All-In Window"));
  // Triggering one action in each exclusive group changes the mark mode and the layer choice in
  // the model.
  Action(form.MarkMenu(), "MarkAllIn")->trigger();
  Action(form.MarkMenu(), "ActiveLayer")->trigger();
  form.MarkMenu()->hide();
  EXPECT_EQ(box.MarkMode(), kMarkAllIn);
  EXPECT_EQ(box.MarkLayers(), kMarkActiveLayer);
  EXPECT_EQ(box.ToolCode(), 101);  // the menu only sets the mode
  // The groups are exclusive.
  EXPECT_TRUE(Action(form.MarkMenu(), "MarkAllIn")->isChecked());
  EXPECT_FALSE(Action(form.MarkMenu(), "MarkChain")->isChecked());
  EXPECT_FALSE(Action(form.MarkMenu(), "AllLayers")->isChecked());
  // The icon is rebuilt from both choices. The not-equal check against MARKALLALL shows that the
  // layer choice, and not only the mode, picks the glyph.
  EXPECT_EQ(Image(mark.icon(), size), MarkGlyphPixmap("MARKALLACTIVE", size).toImage().convertToFormat(QImage::Format_ARGB32));
  EXPECT_NE(Image(mark.icon(), size), MarkGlyphPixmap("MARKALLALL", size).toImage().convertToFormat(QImage::Format_ARGB32));

  // Back to marking; a left click in the lower-right corner of the pressed
  // button steps the mode, one near its top-left corner does not.
  ClickOn(TDraftButton::btnMark);
  EXPECT_TRUE(mark.isChecked());
  EXPECT_EQ(box.ToolCode(), 0);
  // (30, 30) lies in the lower-right part of the button. A press and release there steps the mark
  // mode from all-in to part-in, and the button stays checked.
  Press(mark, 30, 30, Qt::LeftButton);
  Release(mark, 30, 30, Qt::LeftButton);
  EXPECT_EQ(box.MarkMode(), kMarkPartIn);
  EXPECT_TRUE(mark.isChecked());
  // (4, 4) is near the top-left corner, so the same click leaves the mode unchanged.
  Press(mark, 4, 4, Qt::LeftButton);
  Release(mark, 4, 4, Qt::LeftButton);
  EXPECT_EQ(box.MarkMode(), kMarkPartIn);
  EXPECT_EQ(Image(mark.icon(), size), MarkGlyphPixmap("MARKPARTACTIVE", size).toImage().convertToFormat(QImage::Format_ARGB32));

  // The delete button's right mouse sets the marking mode too.
  Press(Btn(TDraftButton::btnTrash), 3, 3, Qt::RightButton);
  EXPECT_TRUE(form.MarkMenu()->isVisible());
  // The right press on the trash button opens the menu but does not toggle the trash button.
  EXPECT_FALSE(Btn(TDraftButton::btnTrash).isChecked());
}

TEST_F(ToolBoxFormTest, TheAnchorButtonOpensTheAnchorMenuWhileEnabled) {
  QToolButton& anchor = Btn(TDraftButton::btnAnchor);
  // The anchor button starts disabled, so a right press shows no menu and the model's pop-up
  // choice stays Mark.
  Press(anchor, 3, 3, Qt::RightButton);
  EXPECT_FALSE(form.AnchorMenu()->isVisible());  // no marking frame
  EXPECT_EQ(box.PopupMenu(), TToolBoxMenu::Mark);

  // Enabling anchors in the model also enables the button.
  box.SetAnchorEnabled(true);
  EXPECT_TRUE(anchor.isEnabled());
  Press(anchor, 3, 3, Qt::RightButton);
  ASSERT_TRUE(form.AnchorMenu()->isVisible());
  EXPECT_EQ(box.PopupMenu(), TToolBoxMenu::Anchor);
  EXPECT_TRUE(Action(form.AnchorMenu(), "BottomLeftItem")->isChecked());
  // Unlike the marking menu, choosing SetManuallyItem also selects the set-anchor tool. It also
  // unchecks the default BottomLeftItem in its exclusive group.
  Action(form.AnchorMenu(), "SetManuallyItem")->trigger();
  form.AnchorMenu()->hide();
  EXPECT_EQ(box.ToolCode(), kToolSetAnchor);
  EXPECT_EQ(box.CheckedAnchorItem(), TAnchorItem::SetManuallyItem);
  EXPECT_FALSE(Action(form.AnchorMenu(), "BottomLeftItem")->isChecked());

  ClickOn(TDraftButton::btnAnchor);
  EXPECT_TRUE(anchor.isChecked());
  // The form's own pop-up menu follows the last button used.
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(64, 10), form.mapToGlobal(QPoint(64, 10)));
  QApplication::sendEvent(&form, &e);
  EXPECT_TRUE(form.AnchorMenu()->isVisible());
  EXPECT_FALSE(form.MarkMenu()->isVisible());
}

TEST_F(ToolBoxFormTest, ClosingKeepsThePlaceAndAShowReadsIt) {
  // After events are processed, the model's bounds follow the moved form.
  form.move(250, 350);
  QApplication::processEvents();
  EXPECT_EQ(box.Bounds().left, 250);
  // BitBtn1 closes the form. Closing hides both the window and the model, and stores the left and
  // top under DraftToolBox.Left and DraftToolBox.Top.
  ClickOn(TDraftButton::BitBtn1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(box.Visible());
  EXPECT_EQ(registry.ReadInt("DraftToolBox.Left", 0), 250);
  EXPECT_EQ(registry.ReadInt("DraftToolBox.Top", 0), 350);

  // Values written while the form is hidden are read on the next show, so the form reappears at
  // (40, 60) instead of its last place, and the model's bounds follow.
  registry.WriteInt("DraftToolBox.Left", 40);
  registry.WriteInt("DraftToolBox.Top", 60);
  form.show();
  QApplication::processEvents();
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(form.pos(), QPoint(40, 60));
  EXPECT_EQ(box.Bounds().left, 40);
  EXPECT_EQ(box.Bounds().top, 60);
}

TEST_F(ToolBoxFormTest, InputBoxFormsFollowTheirBoxesAndTheirPlaces) {
  // The tool box form holds one input box form for each input box, looked up by the box itself.
  TInputBoxForm* la = form.BoxForm(boxes.LALineDlg);
  TInputBoxForm* xy = form.BoxForm(boxes.XYAbsoluteDlg);
  TInputBoxForm* delta = form.BoxForm(boxes.XYDeltaDlg);
  TInputBoxForm* polar = form.BoxForm(boxes.RTDeltaDlg);
  ASSERT_TRUE(la && xy && delta && polar);
  for (TInputBox* b : boxes.All()) EXPECT_FALSE(form.BoxForm(*b)->isVisible());

  // LineAngL opens the length-and-angle box; LineDiag, clicked next, hides it again.
  ClickOn(TDraftButton::LineAngL);
  ASSERT_TRUE(la->isVisible());
  EXPECT_EQ(la->windowTitle(), QStringLiteral("Line Length & Angle"));
  const QRect r = la->frameGeometry();
  EXPECT_EQ(r.bottom() + 1, 400);        // directly above the tool box
  EXPECT_EQ(r.right() + 1, 300 + 128);  // right-aligned with it
  ClickOn(TDraftButton::LineDiag);
  EXPECT_FALSE(la->isVisible());

  // The absolute XY box sits left of the tool box with its top level with it: the frame top is at
  // 400 and the frame's right edge ends at x 300.
  ClickOn(TDraftButton::SBXY);
  ASSERT_TRUE(xy->isVisible());
  EXPECT_EQ(xy->frameGeometry().top(), 400);
  EXPECT_EQ(xy->frameGeometry().right() + 1, 300);

  // Delta XY below the tool box with its width; polar replaces it.
  ClickOn(TDraftButton::SBdeltaXY);
  ASSERT_TRUE(delta->isVisible());
  // The delta box starts at the tool box's bottom-left corner, y 400 + 327 = 727, and takes the
  // tool box's width of 128.
  EXPECT_EQ(delta->frameGeometry().topLeft(), QPoint(300, 400 + 327));
  EXPECT_EQ(delta->frameGeometry().width(), 128);
  ClickOn(TDraftButton::SBpolar);
  EXPECT_FALSE(delta->isVisible());
  EXPECT_TRUE(polar->isVisible());

  // Back to marking hides the tool's box; the coordinate boxes stay.
  ClickOn(TDraftButton::btnMark);
  EXPECT_FALSE(la->isVisible());
  EXPECT_TRUE(polar->isVisible());

  // Closing a box's window hides the box.
  polar->close();
  // Closing the window also hides the model's box, not only the widget.
  EXPECT_FALSE(boxes.RTDeltaDlg.Visible());
  EXPECT_FALSE(polar->isVisible());
}

TEST(InputBoxForm, MirrorsFieldsCheckBoxesAndApply) {
  InputBoxes boxes;
  {
    // Each form lives in its own block, so it is destroyed before the checks at the end of the
    // test.
    TInputBoxForm form(boxes.LALineDlg);
    // FieldWidget finds an edit by the model field's name. The widget's object name, text and
    // tooltip come from that field.
    TCalcEditWidget* len = form.FieldWidget("length");
    ASSERT_NE(len, nullptr);
    EXPECT_EQ(len->objectName(), QStringLiteral("LenCalc"));
    EXPECT_EQ(len->text(), QStringLiteral("1"));
    EXPECT_EQ(len->toolTip(), QStringLiteral("Length (units)"));
    auto* force = form.findChild<QCheckBox*>(QStringLiteral("ForceLen"));
    ASSERT_NE(force, nullptr);
    EXPECT_EQ(force->text(), QStringLiteral("Force &Length to:"));
    EXPECT_EQ(force->toolTip(), QStringLiteral("If set, next line will be this length"));
    EXPECT_TRUE(force->isChecked());
    EXPECT_TRUE(len->isEnabled());

    // State flows both ways. A user click writes ForceLen to the model and disables the length
    // edit; setting the model back checks the box again and re-enables the edit.
    force->click();
    EXPECT_FALSE(boxes.LALineDlg.ForceLen());
    EXPECT_FALSE(len->isEnabled());
    boxes.LALineDlg.SetForceLen(true);
    EXPECT_TRUE(force->isChecked());
    EXPECT_TRUE(len->isEnabled());

    // Show and Hide on the model box drive the form's visibility.
    boxes.LALineDlg.Show();
    EXPECT_TRUE(form.isVisible());
    boxes.LALineDlg.Hide();
    EXPECT_FALSE(form.isVisible());
  }
  {
    TInputBoxForm form(boxes.BlenDlg);
    auto* trim = form.findChild<QCheckBox*>(QStringLiteral("DoTrim"));
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->text(), QStringLiteral("&Automatic Trimming"));
    trim->click();
    EXPECT_FALSE(boxes.BlenDlg.DoTrim());
  }
  {
    TInputBoxForm form(boxes.XYAbsoluteDlg);
    int clicks = 0;
    // The handler counts Apply clicks. It is cleared again before the block ends, so the box does
    // not keep a reference to the local counter.
    boxes.XYAbsoluteDlg.SetOnApply([&] { ++clicks; });
    auto* apply = form.findChild<QPushButton*>(QStringLiteral("Apply"));
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(apply->toolTip(), QStringLiteral("Force Specified Start Point"));
    boxes.XYAbsoluteDlg.Show();
    TCalcEditWidget* x = form.FieldWidget("x");
    x->selectAll();
    QTest::keyClicks(x, "2*4");  // typed, not confirmed
    // Typing alone leaves X at its old value of 0.
    EXPECT_EQ(boxes.XYAbsoluteDlg.X(), 0);
    // After Apply, the typed 2*4 has been evaluated: X is 8, the edit shows 8, and the handler ran
    // once.
    apply->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(boxes.XYAbsoluteDlg.X(), 8);
    EXPECT_EQ(x->text(), QStringLiteral("8"));
    // The window losing the activation evaluates what was typed.
    QTest::keyClicks(x, "+1");
    // The typed +1 makes the text 8+1. A WindowDeactivate sent to the form evaluates it to 9
    // without any Apply.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&form, &deactivate);
    EXPECT_EQ(boxes.XYAbsoluteDlg.X(), 9);
    boxes.XYAbsoluteDlg.SetOnApply(nullptr);
  }
  // The forms gave the handlers back.
  EXPECT_NO_FATAL_FAILURE(boxes.LALineDlg.Show());
  EXPECT_NO_FATAL_FAILURE(boxes.XYAbsoluteDlg.XCalc.SetValue(3));
}

TEST(CalcEditWidget, TypingEvaluatesAndBackspaceBringsTheExpressionBack) {
  TCalcEdit field("Field", 4, -99999, 99999, 0);
  TCalcEditWidget w(field);
  // The widget shows the field's starting value 0; clearing the field's text empties the widget.
  EXPECT_EQ(w.text(), QStringLiteral("0"));
  field.ClearText();
  EXPECT_EQ(w.text(), QString());

  // Typed characters go into the field's text without being evaluated, so the value stays 0 until
  // = is typed.
  QTest::keyClicks(&w, "2+3*4");
  EXPECT_EQ(field.Text(), "2+3*4");
  EXPECT_EQ(field.Value(), 0);
  // = evaluates with normal precedence, 2+3*4 = 2+12 = 14. The text is replaced by the result and
  // the caret moves to its end, position 2.
  QTest::keyClicks(&w, "=");
  EXPECT_EQ(field.Value(), 14);
  EXPECT_EQ(w.text(), QStringLiteral("14"));
  EXPECT_EQ(w.cursorPosition(), 2);

  // The first Backspace straight after an evaluation brings back the expression minus its last
  // character, 2+3*, with the caret at 4.
  QTest::keyClick(&w, Qt::Key_Backspace);
  EXPECT_EQ(w.text(), QStringLiteral("2+3*"));
  EXPECT_EQ(w.cursorPosition(), 4);
  QTest::keyClick(&w, Qt::Key_Backspace);  // an ordinary Backspace now
  EXPECT_EQ(w.text(), QStringLiteral("2+3"));
  QTest::keyClick(&w, Qt::Key_Left);
  // Left moves the caret to 2 in 2+3, and Backspace then removes the + before it, giving 23 with
  // the caret at 1.
  QTest::keyClick(&w, Qt::Key_Backspace);  // at the caret
  EXPECT_EQ(w.text(), QStringLiteral("23"));
  EXPECT_EQ(field.Caret(), 1u);
  // Typed at caret 1 this gives 2/3. Its result is shown as 0.6667, while the value keeps the full
  // quotient, as the later check against 2.0 / 3.0 shows.
  QTest::keyClicks(&w, "/");  // typed at the caret
  EXPECT_EQ(field.Text(), "2/3");
  QTest::keyClicks(&w, "=");
  EXPECT_EQ(w.text(), QStringLiteral("0.6667"));

  // A text that does not evaluate stays as typed.
  w.selectAll();
  QTest::keyClicks(&w, "1/0=");
  EXPECT_EQ(w.text(), QStringLiteral("1/0"));
  // LastError names the cause, and the value keeps the last good result, 2/3.
  EXPECT_EQ(field.LastError(), CalcError::DivisionByZero);
  EXPECT_NEAR(field.Value(), 2.0 / 3.0, 1e-12);

  // Values set by the program, the enabled state and the maximum length.
  field.SetValue(12.5);
  EXPECT_EQ(w.text(), QStringLiteral("12.5"));
  field.SetEnabled(false);
  EXPECT_FALSE(w.isEnabled());
  field.SetEnabled(true);
  EXPECT_TRUE(w.isEnabled());
  field.SetMaxLength(4);
  // Refresh is called after SetMaxLength so the widget takes the new limit; typing six characters
  // then stops at four.
  w.Refresh();
  EXPECT_EQ(w.maxLength(), 4);
  w.selectAll();
  QTest::keyClicks(&w, "123456");
  EXPECT_EQ(field.Text(), "1234");
}

TEST(CalcEditWidget, LeavingKeepsTheFocusWhileTheTextDoesNotEvaluate) {
  // Two fields with range 0 to 10, holding 1 and 2 at the start.
  TCalcEdit a("A", 5, 0, 10, 1), b("B", 5, 0, 10, 2);
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* wa = new TCalcEditWidget(a);
  auto* wb = new TCalcEditWidget(b);
  layout->addWidget(wa);
  layout->addWidget(wb);
  window.show();
  window.activateWindow();
  // Focus changes need an active window, so the test waits until the window is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  int refused = 0;
  QObject::connect(wa, &TCalcEditWidget::fieldRefused, [&] { ++refused; });

  wa->setFocus(Qt::OtherFocusReason);
  wa->selectAll();
  QTest::keyClicks(wa, "3*5");  // out of range
  // 3*5 = 15 is outside 0 to 10, so leaving is refused. Focus comes back to wa, possibly only
  // after event processing (hence QTRY_VERIFY), and the text and the value 1 stay as they were.
  wb->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(wa->hasFocus());
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(wa->text(), QStringLiteral("3*5"));
  EXPECT_EQ(a.Value(), 1);

  // This Backspace does not follow an evaluation, so it only removes the 5. Typing 2 then makes
  // 3*2 = 6, which is in range, so leaving succeeds and the text becomes the result.
  QTest::keyClick(wa, Qt::Key_Backspace);
  QTest::keyClicks(wa, "2");
  wb->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_TRUE(wb->hasFocus());
  EXPECT_EQ(a.Value(), 6);
  EXPECT_EQ(wa->text(), QStringLiteral("6"));
  EXPECT_EQ(refused, 1);
}

}  // namespace
}  // namespace qm
