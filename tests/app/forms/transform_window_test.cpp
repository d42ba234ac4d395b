// The transformation and engine dialogs in the window: Mirror's points
// picked in the view, Parallel through its dialog, "&Point At" of each
// dialog, the kept settings and the dialogs' help.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "app/forms/artwork.h"
#include "app/forms/help.h"
#include "exchange/engines/builtin_engines.h"
#include "generators/transform.h"
#include "view/forms/open_canvas_widget.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

// Mirror through "&Point At": the dialog closes, two clicks in the view give
// the mirror line, the copy is made at once and is one step.
TEST_F(TransformWindowTest, MirrorPointsPickedInTheView) {
  app::TCADChild& w = Start();
  SquareView();
  DrawLine({10, 10}, {20, 10});
  Click({15, 10});  // marks it: the frame is shown
  ASSERT_TRUE(w.Action(C::Mirror)->isEnabled());
  bool pointAt = false;
  QTimer::singleShot(0, [&] {
    QWidget* d = QApplication::activeModalWidget();
    if (!d) return;
    if (auto* b = d->findChild<QPushButton*>("AbsoluteClick")) {
      pointAt = true;
      b->click();
    }
  });
  w.RunCommand(C::Mirror);
  ASSERT_TRUE(pointAt);
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickMirror1);
  Click({32, 0});
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickMirror2);
  Click({32, 20});
  ASSERT_EQ(w.Layout().EntityCount(), 2);
  const TCadObj* copy = w.Layout().LayerAt(0)->MemberList()[1];
  const double px = w.Canvas().View().PixelSize();
  // (The chained click may have turned the line round; the mirror image
  // spans the same points either way.)
  EXPECT_NEAR(std::min(copy->P1().x, copy->P2().x), 44, 2 * px);
  EXPECT_NEAR(std::max(copy->P1().x, copy->P2().x), 54, 2 * px);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Mirror)");
  w.RunCommand(C::Undo);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
}

// Parallel through its dialog: the distance and side typed, OK, the engine
// runs on the marked outline and the result is one step.
TEST_F(DraftingWindowTest, ParallelRunsThroughItsDialog) {
  app::TCADChild& w = Start();
  SquareView();
  TCadGroup& layer = *w.Layout().CurrentLayer();
  const TPointD corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  for (int k = 0; k < 4; ++k) layer.InsertMember(std::make_unique<TCadLine>(corners[k], corners[(k + 1) % 4]));
  w.RedrawAll();
  Click({20, 10});
  // The window's workspace has the built-in engines, over its mail box.
  ASSERT_EQ(w.Workspace().EngineContext().mailDir, configDir + "/mail-box");
  ASSERT_TRUE(w.Action(C::Parallel)->isEnabled());
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    shown = d->windowTitle() == "Parallel Parameters";
    if (auto* spin = d->findChild<QDoubleSpinBox*>()) spin->setValue(2);
    for (auto* r : d->findChildren<QRadioButton*>())
      if (r->text() == "&Right") r->setChecked(true);
    d->accept();
  });
  w.RunCommand(C::Parallel);
  EXPECT_TRUE(shown);
  // The outline and its offset: four lines and four quarter circles.
  EXPECT_EQ(w.Layout().EntityCount(), 12);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Parallel)");
}

// The ends of a line, the one with the smaller x first.
std::pair<TPointD, TPointD> Ends(const TCadObj& o) {
  return o.P1().x <= o.P2().x ? std::pair{o.P1(), o.P2()} : std::pair{o.P2(), o.P1()};
}

struct PickCase {
  const char* name;
  C command;
  TToolState state;
  const char* undo;
  std::function<void(QWidget&)> fill;  // before "&Point At"
  TPointD pick;
  TPointD from, to;  // the copy of the line (10, 10)–(20, 10)
};

class PointAtTest : public TransformWindowTest, public ::testing::WithParamInterface<PickCase> {};

// "&Point At": the dialog closes, the window waits in the command's state,
// the next click supplies the point, and the copy is made at once as one
// undo step.
TEST_P(PointAtTest, TheNextClickSuppliesThePointAndApplies) {
  const PickCase& c = GetParam();
  app::TCADChild& w = Start();
  SquareView();
  DrawLine({10, 10}, {20, 10});
  Click({15, 10});  // marks it: the frame is shown
  const int steps = w.UndoList()->Count();
  const std::string undoBefore = Text(w.Action(C::Undo)->text());
  bool pointAt = false;
  WhenDialogShown([&](QWidget& d) {
    if (c.fill) c.fill(d);
    pointAt = true;
    ClickIn(d, "AbsoluteClick");
  });
  w.RunCommand(c.command);
  ASSERT_TRUE(pointAt);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  for (QWidget* top : QApplication::topLevelWidgets()) EXPECT_FALSE(top->inherits("QDialog") && top->isVisible());
  EXPECT_EQ(w.Drafting().ToolState(), c.state);
  EXPECT_EQ(w.Layout().EntityCount(), 1);  // nothing applied before the click

  Click(c.pick);
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::Normal);
  ASSERT_EQ(w.Layout().EntityCount(), 2);
  const auto [from, to] = Ends(*w.Layout().LayerAt(0)->MemberList()[1]);
  const double px = w.Canvas().View().PixelSize();
  EXPECT_NEAR(from.x, c.from.x, 2 * px);
  EXPECT_NEAR(from.y, c.from.y, 2 * px);
  EXPECT_NEAR(to.x, c.to.x, 2 * px);
  EXPECT_NEAR(to.y, c.to.y, 2 * px);
  EXPECT_EQ(w.UndoList()->Count(), steps + 1);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), c.undo);
  w.RunCommand(C::Undo);
  ASSERT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_EQ(Ends(*w.Layout().LayerAt(0)->MemberList()[0]), (std::pair{TPointD{10, 10}, TPointD{20, 10}}));
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), undoBefore);
}

const double kHalfRoot = 10 * std::sqrt(0.5);
INSTANTIATE_TEST_SUITE_P(
    Dialogs, PointAtTest,
    ::testing::Values(
        // Absolute with the lower left as reference: it goes to the click.
        PickCase{"Translate", C::Translate, TToolState::PickTranslate, "&Undo (Translate)", {}, {30, 30}, {30, 30}, {40, 30}},
        // 45° about the click, one copy.
        PickCase{"Rotate", C::Rotate, TToolState::PickRotate, "&Undo (Rotate)", {}, {10, 10}, {10, 10}, {10 + kHalfRoot, 10 + kHalfRoot}},
        // Final width 20 of a line 10 wide, fixed at the click.
        PickCase{"Scale", C::Scale, TToolState::PickScale, "&Undo (Scale)",
                 [](QWidget& d) {
                   ClickIn(d, "SingleByWidth");
                   TypeIn(d, "SScaleCalc", "20");
                 },
                 {15, 20}, {5, 0}, {25, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a dialog shows comes from the last opening that was not cancelled.
TEST_F(TransformWindowTest, TheTranslateDialogKeepsItsSettingsAcrossOpenings) {
  app::TCADChild& w = Start();
  SquareView();
  DrawLine({10, 10}, {20, 10});
  Click({15, 10});
  struct Shown {
    int page = -1, copies = -1;
    std::string rx;
    bool b9 = false, current = false;
  };
  auto read = [](QWidget& d) {
    Shown s;
    s.page = d.findChild<QTabWidget*>()->currentIndex();
    s.rx = Text(d.findChild<QLineEdit*>("RXCalc")->text());
    s.copies = d.findChild<QSpinBox*>("RNreps")->value();
    s.b9 = d.findChild<QAbstractButton*>("B9")->isChecked();
    s.current = d.findChild<QAbstractButton*>("TargetLayerCurrent")->isChecked();
    return s;
  };
  // Set and applied: two copies 5 apart.
  WhenDialogShown([&](QWidget& d) {
    d.findChild<QTabWidget*>()->setCurrentIndex(1);
    TypeIn(d, "RXCalc", "5");
    d.findChild<QSpinBox*>("RNreps")->setValue(2);
    ClickIn(d, "B9");
    ClickIn(d, "TargetLayerCurrent");
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  w.RunCommand(C::Translate);
  EXPECT_EQ(w.Layout().EntityCount(), 3);
  // Shown again, changed and cancelled: the change is not kept.
  std::vector<Shown> shown;
  for (const char* rx : std::initializer_list<const char*>{"9", nullptr}) {
    WhenDialogShown([&, rx](QWidget& d) {
      shown.push_back(read(d));
      if (rx) TypeIn(d, "RXCalc", rx);
      d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    w.RunCommand(C::Translate);
  }
  ASSERT_EQ(shown.size(), 2u);
  for (const Shown& s : shown) {
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.rx, "5");
    EXPECT_EQ(s.copies, 2);
    EXPECT_TRUE(s.b9);
    EXPECT_TRUE(s.current);
  }
  EXPECT_EQ(w.Layout().EntityCount(), 3);
}

// Each dialog's Help button opens its own topic of the program's help.
TEST_F(TransformWindowTest, HelpButtonsOpenTheDialogsTopics) {
  std::vector<std::string> opened;
  app::SetHelpOpener([&](const QUrl& url) {
    opened.push_back((url.fileName() + "#" + url.fragment()).toStdString());
    return true;
  });
  app::TCADChild& w = Start();
  SquareView();
  DrawLine({10, 10}, {20, 10});
  Click({15, 10});
  for (C command : {C::Translate, C::Rotate, C::Scale, C::Mirror}) {
    WhenDialogShown([](QWidget& d) {
      ClickIn(d, "HelpButton");
      d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    w.RunCommand(command);
  }
  app::SetHelpOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{"transform.html#translate", "transform.html#rotate", "transform.html#scale",
                                              "transform.html#mirror"}));
  EXPECT_EQ(w.Layout().EntityCount(), 1);
}

}  // namespace
}  // namespace qm::test
