// The entity edit dialogs in the window: an entity clicked in edit mode
// opens its dialog's window, a typed value and a button change every
// listed entity as one undo step, and the close box ends editing.
#include <QPushButton>
#include <QToolButton>
#include <cmath>

#include "drafting/forms/alter_forms.h"
#include "drafting/forms/calc_edit_widget.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "model/arc.h"
#include "model/circle.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

class AlterWindowTest : public DraftingWindowTest {
 protected:
  app::TCADChild& StartEditing() {
    app::TCADChild& w = Start();
    SquareView();
    EXPECT_TRUE(WaitFor([&] { return w.DraftToolBoxForm()->isVisible(); }));
    return w;
  }
  void EditMode() { window->DraftToolBoxForm()->Button(TDraftButton::btnEdit)->click(); }
  TAlterForm& Form(const char* name) {
    auto* f = window->findChild<TAlterForm*>(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
  }
  // Types into a field of the form and presses a button, as the user does.
  void Enter(TAlterForm& f, const char* field, const char* text) {
    TCalcEditWidget* e = f.FieldWidget(field);
    ASSERT_NE(e, nullptr) << field;
    e->selectAll();
    QTest::keyClicks(e, text);
  }
  void Press(TAlterForm& f, const char* button) {
    QPushButton* b = f.ButtonWidget(button);
    ASSERT_NE(b, nullptr) << button;
    ASSERT_TRUE(b->isEnabled()) << button;
    b->click();
  }
  TCadObj* Member(int k) { return window->Layout().LayerAt(0)->MemberList()[static_cast<std::size_t>(k)]; }
};

TEST_F(AlterWindowTest, ALineClickedInEditModeTakesAnAngleAsOneUndoStep) {
  app::TCADChild& w = StartEditing();
  DrawLine({10, 10}, {30, 10});
  EditMode();
  TAlterForm& form = Form("TAlterLine");
  EXPECT_FALSE(form.isVisible());
  Click({20, 10});
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(Text(form.windowTitle()), "Edit Line Data");
  EXPECT_EQ(Text(form.FieldWidget("Length")->text()), "20");
  EXPECT_TRUE(form.Timer().isActive());

  Enter(form, "Angle", "45*2");
  Press(form, "SetAng");
  EXPECT_EQ(Text(form.FieldWidget("Angle")->text()), "90");
  EXPECT_NEAR(Member(0)->P2().x, 10, 1e-9);
  EXPECT_NEAR(Member(0)->P2().y, 30, 1e-9);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Force Specified Line Angle)");

  // A press that changes nothing is no step.
  Press(form, "SetAng");
  w.RunCommand(C::Undo);
  EXPECT_NEAR(Member(0)->P2().x, 30, 1e-9);
  EXPECT_NEAR(Member(0)->P2().y, 10, 1e-9);
}

TEST_F(AlterWindowTest, ASecondLineByCtrlClickEmptiesWhatDisagreesAndLengthensWithTheFirst) {
  app::TCADChild& w = StartEditing();
  DrawLine({10, 10}, {30, 10});
  DrawLine({10, 40}, {20, 40});
  EditMode();
  Click({20, 10});
  Click({15, 40}, Qt::ControlModifier);
  TAlterForm& form = Form("TAlterLine");
  ASSERT_EQ(form.Dialog().Edited().Count(), 2);
  EXPECT_EQ(Text(form.FieldWidget("StartX")->text()), "10");
  EXPECT_EQ(Text(form.FieldWidget("StartY")->text()), "");
  EXPECT_EQ(Text(form.FieldWidget("Length")->text()), "");
  EXPECT_EQ(Text(form.FieldWidget("Angle")->text()), "360");

  Enter(form, "Length", "25");
  Press(form, "SetLen");
  EXPECT_NEAR(Member(0)->P2().x, 35, 1e-9);
  EXPECT_NEAR(Member(1)->P2().x, 35, 1e-9);
  w.RunCommand(C::Undo);
  EXPECT_NEAR(Member(0)->P2().x, 30, 1e-9);
  EXPECT_NEAR(Member(1)->P2().x, 20, 1e-9);
}

TEST_F(AlterWindowTest, ACircumferenceGivesTheRadiusAndTheCloseBoxReturnsToMarking) {
  app::TCADChild& w = StartEditing();
  auto circle = std::make_unique<TCadCirc>(TPointD{30, 30}, 5.0);
  circle->SetLayer(w.Layout().ActiveLayer());
  w.Layout().InsertIntoLayer(std::move(circle));
  w.Layout().UpdateExtents();
  w.RecordAction("Circle");
  w.RedrawAll();
  EditMode();
  Click({35, 30});
  TAlterForm& form = Form("TAlterCirc");
  ASSERT_TRUE(form.isVisible());
  Enter(form, "Length", "62.83185");
  Press(form, "SetLen");
  EXPECT_NEAR(static_cast<const TCadCirc*>(Member(0))->Radius(), 10, 1e-5);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Force Specified Circumfence)");

  // A value the field refuses keeps the focus there and presses nothing.
  Enter(form, "Radius", "1/0");
  form.ButtonWidget("SetRad")->click();
  EXPECT_NEAR(static_cast<const TCadCirc*>(Member(0))->Radius(), 10, 1e-5);

  EXPECT_TRUE(w.DraftToolBox().IsDown(TDraftButton::btnEdit));
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Dialog().Visible());
  EXPECT_FALSE(form.Timer().isActive());
  EXPECT_FALSE(w.DraftToolBox().IsDown(TDraftButton::btnEdit));
  EXPECT_TRUE(w.DraftToolBox().IsDown(TDraftButton::btnMark));
}

TEST_F(AlterWindowTest, AnArcTakesItsComplementAndAPickedStartPoint) {
  app::TCADChild& w = StartEditing();
  DrawLine({40, 40}, {50, 50});
  // A quarter circle about (20, 20) of radius 10, counter-clockwise.
  auto arc = std::make_unique<TCadArc>(w.Layout().ActiveLayer(), nullptr, ofVisible, TPointD{30, 20},
                                       TPointD{20, 30}, std::tan(Pi / 8));
  w.Layout().InsertIntoLayer(std::move(arc));
  w.Layout().UpdateExtents();
  w.RecordAction("Arc");
  w.RedrawAll();
  EditMode();
  const TPointD onArc{20 + 10 * std::cos(Pi / 4), 20 + 10 * std::sin(Pi / 4)};
  Click(onArc);
  TAlterForm& form = Form("TAlterArc");
  ASSERT_TRUE(form.isVisible());
  Press(form, "btnComp");
  const auto* a = static_cast<const TCadArc*>(Member(1));
  EXPECT_NEAR(a->Bulge(), 2.41421, 1e-5);
  w.RunCommand(C::Undo);
  a = static_cast<const TCadArc*>(Member(1));
  EXPECT_NEAR(a->Bulge(), std::tan(Pi / 8), 1e-9);

  // Undo replaced the drawing and ended editing with the dialog: the arc is
  // clicked again in edit mode, then its start point is picked at the
  // line's end.
  EXPECT_FALSE(form.isVisible());
  if (!w.DraftToolBox().IsDown(TDraftButton::btnEdit)) EditMode();
  Click(onArc);
  ASSERT_TRUE(form.isVisible());
  Press(form, "StartClick");
  EXPECT_EQ(form.Dialog().PendingPick(), 1);
  window->DraftToolBoxForm()->Button(TDraftButton::SBEnd)->click();
  Click({40.2, 40.1});
  a = static_cast<const TCadArc*>(Member(1));
  EXPECT_NEAR(a->P1().x, 40, w.Canvas().View().PixelSize());
  EXPECT_NEAR(a->P1().y, 40, w.Canvas().View().PixelSize());
  EXPECT_NEAR(a->Bulge(), std::tan(Pi / 8), 1e-9);  // the sweep is kept
  EXPECT_EQ(form.Dialog().PendingPick(), 0);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Click for Start Point)");
}

}  // namespace
}  // namespace qm::test
