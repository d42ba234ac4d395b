// The text tool box in the window: the font chooser, F6 and where the tool
// box first opens.
#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "app/forms/artwork.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "fonts/vek_file.h"
#include "text/forms/text_toolbox_form.h"
#include "text/text_fixtures.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using C = app::TCommandId;

// The text tool box's font button: the chooser opens on the current font;
// OK makes the chosen one current, Cancel leaves it.
TEST_F(WindowTest, TheFontChooserSetsTheTextFont) {
  const std::string fontsDir = tmp / "fonts";
  ::mkdir(fontsDir.c_str(), 0700);
  auto box7 = MakeBox7();
  ASSERT_TRUE(fonts::SaveVekFont(fontsDir + "/box7.vek", box7.get()).ok());
  app::TCADChild& w = Start();
  config->Record().FontsDir = fontsDir;  // the window read its configuration when it was made
  std::vector<std::string> shown;
  auto chooser = [&](bool ok) {
    WhenDialogShown([&shown, ok](QWidget& d) {
      shown.push_back(d.windowTitle().toStdString() + ": " +
                      d.findChild<QLineEdit*>("FontEdit")->text().toStdString());
      auto* names = d.findChild<QListWidget*>("FontListBox1");
      const auto found = names->findItems("Box7", Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      names->setCurrentItem(found[0]);
      ClickIn(d, ok ? "OKBtn" : "CancelBtn");
    });
    return w.ChooseTextFont();
  };
  w.Document().Text().Params.font = text::FontRec{0, "Liberation Sans", 4, 0, 2048};
  EXPECT_TRUE(chooser(true));
  EXPECT_EQ(w.Document().Text().Params.font, (text::FontRec{1, "Box7", 0, 0, 1}));
  w.Document().Text().Params.font = text::FontRec{0, "Liberation Sans", 4, 0, 2048};
  EXPECT_FALSE(chooser(false));
  EXPECT_EQ(w.Document().Text().Params.font.Name, "Liberation Sans");
  EXPECT_EQ(shown, (std::vector<std::string>{"Fonts: Liberation Sans", "Fonts: Liberation Sans"}));
}

// F6 shows the text tool box with the text open, the menu item checked and
// marking by part-in window; closing it (its close box) puts the marking
// mode back.
TEST_F(TransformWindowTest, TheTextToolBoxComesAndGoesWithF6) {
  app::TCADChild& w = Start();
  ASSERT_NE(w.TextToolBoxForm(), nullptr);
  EXPECT_FALSE(w.TextToolBoxForm()->isVisible());
  w.DraftToolBox().ChooseMarkItem(TMarkMenuItem::MarkChain);
  ASSERT_TRUE(w.Action(C::ViewTextToolBox)->isEnabled());
  w.RunCommand(C::ViewTextToolBox);
  EXPECT_TRUE(w.TextToolBoxForm()->isVisible());
  EXPECT_TRUE(w.Document().TextOpen());
  EXPECT_TRUE(w.Action(C::ViewTextToolBox)->isChecked());
  EXPECT_TRUE(w.DraftToolBox().IsDown(TDraftButton::btnText));
  EXPECT_EQ(w.DraftToolBox().MarkMode(), kMarkPartIn);
  EXPECT_TRUE(w.Action(C::Delete)->shortcut().isEmpty());  // Delete edits the text
  // Without a font a typed key inserts nothing and says why.
  w.Document().Text().Params.font = text::FontRec{};
  w.TextToolBoxForm()->Refresh();
  EXPECT_EQ(Text(w.TextToolBoxForm()->findChild<QAbstractButton*>("SBFont")->text()), "(no font)");
  {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&w.Canvas(), &key);
  }
  EXPECT_NE(Text(w.StatusPanelText(2)).find("No font"), std::string::npos) << Text(w.StatusPanelText(2));
  EXPECT_TRUE(w.Document().Text().Paragraphs.empty() || w.Document().Text().CurrentLine() == nullptr ||
              w.Document().Text().CurrentLine()->Chars.empty());
  w.TextToolBoxForm()->close();
  EXPECT_EQ(Text(w.Action(C::Delete)->shortcut().toString(QKeySequence::PortableText)), "Del");
  EXPECT_FALSE(w.TextToolBoxForm()->isVisible());
  EXPECT_FALSE(w.Document().TextOpen());
  EXPECT_FALSE(w.Action(C::ViewTextToolBox)->isChecked());
  EXPECT_FALSE(w.DraftToolBox().IsDown(TDraftButton::btnText));
  EXPECT_EQ(w.DraftToolBox().MarkMode(), kMarkChained);

  // "Set Text on Ellipse" opens "Position On Ellipse"; Cancel keeps the
  // values of the run, OK keeps what was entered.
  std::vector<std::string> titles;
  for (bool ok : {false, true}) {
    WhenDialogShown([&, ok](QWidget& d) {
      titles.push_back(Text(d.windowTitle()));
      TypeIn(d, "CEWidth", "30");
      d.findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    emit w.TextToolBoxForm()->ellipseRequested();
    EXPECT_EQ(w.Workspace().EllipseSettings().width, ok ? 30 : 10);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Position On Ellipse", "Position On Ellipse"}));
  // Nothing is marked: OK says so.
  ASSERT_FALSE(prompts.told.empty());
  EXPECT_NE(prompts.told.back().find("no text is marked"), std::string::npos) << prompts.told.back();
}


// Without a kept place the text tool box opens in the view, over no tool
// bar and clear of the drafting tool box; a kept place wins.
TEST_F(TransformWindowTest, TheTextToolBoxOpensInTheViewClearOfEveryControl) {
  app::TCADChild& w = Start();
  ASSERT_TRUE(WaitFor([&] { return w.DraftToolBoxForm()->isVisible(); }));
  w.ShowTextToolBox(true);
  ASSERT_TRUE(w.TextToolBoxForm()->isVisible());
  const QRect box = w.TextToolBoxForm()->frameGeometry();
  const QRect view(w.Canvas().mapToGlobal(QPoint(0, 0)), w.Canvas().size());
  EXPECT_TRUE(view.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
  EXPECT_FALSE(box.intersects(w.DraftToolBoxForm()->frameGeometry()));
  int bars = 0;
  for (const QToolBar* t : w.findChildren<QToolBar*>()) {
    if (!t->isVisible()) continue;
    ++bars;
    const QRect r(t->mapToGlobal(QPoint(0, 0)), t->size());
    EXPECT_FALSE(r.intersects(box)) << t->objectName().toStdString();
  }
  EXPECT_GT(bars, 0);

  w.ShowTextToolBox(false);
  const QPoint kept = view.topLeft() + QPoint(40, 30);
  config->Registry().WriteInt("TextToolBox.Left", kept.x());
  config->Registry().WriteInt("TextToolBox.Top", kept.y());
  w.ShowTextToolBox(true);
  EXPECT_EQ(w.TextToolBoxForm()->pos(), kept);
}
}  // namespace
}  // namespace qm::test
