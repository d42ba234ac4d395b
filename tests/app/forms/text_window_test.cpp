// The dials and rulers wizard and "Frame Alignment" in the window: the
// pages run modally over the kept record, and the frame's corners are
// clicked in the view.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/config.h"
#include "app/script.h"
#include "app/workspace.h"
#include "drafting/forms/calc_edit_widget.h"
#include "fonts/vek_file.h"
#include "model/arc.h"
#include "model/layout.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "view/forms/open_canvas_widget.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

// Finds the button by object name anywhere under `d` and clicks it. If none is found, the
// assertion names the missing button and returns from this helper, and the caller carries on.
void Click(QWidget& d, const char* name) {
  auto* b = d.findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

// Finds the calculator field by object name and puts `text` into its field through `EditText`. A
// missing field fails the same way `Click` does.
void Type(QWidget& d, const char* name, const char* text) {
  auto* f = d.findChild<TCalcEditWidget*>(name);
  ASSERT_NE(f, nullptr) << name;
  f->Field().EditText(text);
}

// Adds helpers that turn world points into canvas pixels, so clicks can be aimed at drawing
// coordinates.
class TextWindowTest : public WindowTest {
 protected:
  // Maps the world point through the view's `WorldToPixel` into a canvas-local point.
  QPoint At(TPointD p) {
    const view::TPixelPoint q = window->Canvas().View().WorldToPixel(p);
    return {q.x, q.y};
  }
  // Sends move, press and release at the same pixel, in that order. The move carries no button,
  // the press holds the left button, and the release names the left button with none held
  // afterwards.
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
  // Sets the world window 64 units wide and scales the height by the view's height/width ratio, so
  // a unit covers as many pixels down as across. For example, a 640 × 480 view gets a window 64 ×
  // 48.
  void SquareView() {
    view::TOpenCanvas& v = window->Canvas().View();
    const double aspect = static_cast<double>(v.ViewHeight()) / v.ViewWidth();
    v.SetWindow({0, 0, 64, 64 * aspect});
  }
};

// A run through all pages — with a Back, a refused OK and its mending —
// draws the same scale as the script's `ruler` commands with those values.
TEST_F(TextWindowTest, TheWizardDrawsWhatTheScriptDraws) {
  app::TCADChild& w = Start();
  // `step` counts the pages answered. Each showing is new, so every handler calls `next` again to
  // catch the following page until five are done.
  int step = 0;
  std::function<void()> next = [&] {
    WhenShown([&](QWidget& d) {
      switch (step++) {
        // Trace: 0 leaves the first page, 1 backs out of the circular page, 2 picks linear, 3
        // fills the linear page and 4 is the tick page.
        case 0: Click(d, "BBNext"); break;  // the circular page comes next
        case 1: Click(d, "BBBack"); break;
        case 2: Click(d, "RBLinear"); Click(d, "BBNext"); break;
        case 3:
          Type(d, "CELength", "50");
          Type(d, "CEangle", "30");
          Type(d, "CEBThick", "1.5");
          Click(d, "RBright");
          Click(d, "BBNext");
          break;
        default:
          Type(d, "CETickLen1", "0.4");  // below half the thickness: refused
          Click(d, "BBNext");
          EXPECT_TRUE(d.isVisible());
          // A length above half of 1.5 is accepted, so the second Next goes on.
          Type(d, "CETickLen1", "5");
          d.findChild<QSpinBox*>("SETickReps2")->setValue(3);
          Click(d, "CBActiveLevel3");
          Click(d, "BBNext");
          break;
      }
      if (step < 5) next();
    });
  };
  next();
  w.RulerWizardCommand();
  // Five means every page, including the one answered twice, was reached.
  ASSERT_EQ(step, 5);
  // The only message is the refusal of the short tick length.
  ASSERT_EQ(prompts.told.size(), 1u);
  EXPECT_NE(prompts.told[0].find("Level 1 Length"), std::string::npos) << prompts.told[0];
  EXPECT_EQ(w.Action(app::TCommandId::Undo)->text().toStdString(), "&Undo (Dials and Rulers Wizard)");

  // A separate script runner with the same values builds the reference drawing.
  std::ostringstream out, err;
  app::TScriptRunner runner(out, err, tmp.path());
  std::istringstream script(
      "ruler type linear\nruler linear length 50 angle 30 thickness 1.5 ticks right\n"
      "ruler level 1 length 5\nruler level 2 reps 3\nruler level 3 active off\nruler make\n");
  ASSERT_EQ(runner.Run(script, "r.qms"), app::kScriptOk) << err.str();
  const auto& mine = w.Layout().CurrentLayer()->MemberList();
  const auto& theirs = runner.Layout().CurrentLayer()->MemberList();
  ASSERT_EQ(mine.size(), theirs.size());
  // A large count keeps the member-by-member comparison from passing on a nearly empty layer.
  ASSERT_GT(mine.size(), 100u);
  // Members are compared in order by class tag and both end points.
  for (std::size_t i = 0; i < mine.size(); ++i) {
    EXPECT_EQ(mine[i]->ClassTag(), theirs[i]->ClassTag()) << i;
    EXPECT_EQ(mine[i]->P1(), theirs[i]->P1()) << i;
    EXPECT_EQ(mine[i]->P2(), theirs[i]->P2()) << i;
  }
  // The pages keep their values for the next run, which Cancel ends
  // without a change.
  WhenShown([&](QWidget& d) {
    EXPECT_TRUE(d.findChild<QAbstractButton*>("RBLinear")->isChecked());
    Click(d, "BBCancel");
  });
  w.RulerWizardCommand();
  EXPECT_EQ(w.Layout().CurrentLayer()->MemberList().size(), mine.size());
}

// "Position Text in Frame": the dialog's choice, then two corners clicked;
// a second corner at the height of the first is ignored.
TEST_F(TextWindowTest, FrameAlignmentFitsTheMarkedTextBetweenTwoClicks) {
  const std::string fonts = tmp.path() + "/fonts", file = tmp.path() + "/two.qmd";
  std::filesystem::create_directories(fonts);
  ASSERT_TRUE(fonts::SaveVekFont(fonts + "/box7.vek", MakeBox7().get()).ok());
  {
    app::TConfig config;
    config.FontsDir = fonts;
    std::ostringstream out, err;
    app::TScriptRunner runner(out, err, tmp.path(), &config);
    std::istringstream script("font \"Box7\"\ntextparam height 2\ntext 10 20\ntype HH\nkey enter\ntype HHHH\n"
                              "escape\nsave " + file + "\n");
    ASSERT_EQ(runner.Run(script, "t.qms"), app::kScriptOk) << err.str();
  }
  app::TCADChild& w = Start();
  w.OpenCommandLine(file);
  SquareView();
  // All text is marked, so the frame command has something to fit.
  w.Document().Text().Mark();
  // Center is the default choice. The handler picks stretching and clicking in the view, so the
  // corners come from `ClickAt`.
  WhenShown([&](QWidget& d) {
    EXPECT_TRUE(d.findChild<QAbstractButton*>("Center")->isChecked());
    Click(d, "StrchB");
    Click(d, "AbsoluteClick");
  });
  w.FrameAlignCommand();
  ASSERT_EQ(w.Drafting().ToolState(), TToolState::PickFrameCorner1);
  ClickAt({20, 30});
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickFrameCorner2);
  ClickAt({50, 30});  // the same height: waits on
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickFrameCorner2);
  ClickAt({20, 50});  // no width: waits on as well
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::PickFrameCorner2);
  // This corner differs from the first in both x and y, which completes the frame and returns to
  // the normal state.
  ClickAt({50, 50});
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::Normal);
  TBox box;
  ASSERT_TRUE(w.Layout().RecalcExtentsWithText(true, box));
  // Clicks land on whole pixels, so two pixels of world size are allowed.
  const double px = 2 * w.Canvas().View().PixelSize();
  EXPECT_NEAR(box.Min.x, 20, px);
  EXPECT_NEAR(box.Min.y, 30, px);
  EXPECT_NEAR(box.Max.x, 50, px);
  EXPECT_NEAR(box.Max.y, 50, px);
  EXPECT_EQ(w.Action(app::TCommandId::Undo)->text().toStdString(), "&Undo (Position Text in Frame)");
  // The choice stays for the next showing.
  bool kept = false;
  WhenShown([&](QWidget& d) {
    kept = d.findChild<QAbstractButton*>("StrchB")->isChecked();
    Click(d, "BBCancel");
  });
  w.FrameAlignCommand();
  EXPECT_TRUE(kept);
  EXPECT_EQ(w.Drafting().ToolState(), TToolState::Normal);
}

// The stack wizard's pages: numerator 1…12 with "###", Next, 3 columns,
// OK give the drawing the same script words give; one Undo restores it.
TEST_F(TextWindowTest, TheStackWizardExplodesAsTheScriptDoes) {
  const std::string fonts = tmp.path() + "/fonts", file = tmp.path() + "/two.qmd";
  std::filesystem::create_directories(fonts);
  ASSERT_TRUE(fonts::SaveVekFont(fonts + "/box7.vek", MakeBox7().get()).ok());
  app::TConfig config;
  config.FontsDir = fonts;
  // Types "HH" and, on a new line, "000", the line the stack wizard later replaces.
  const std::string typed = "font \"Box7\"\ntextparam height 2\ntext 10 20\ntype HH\nkey enter\ntype 000\nescape\n";
  {
    std::ostringstream out, err;
    app::TScriptRunner runner(out, err, tmp.path(), &config);
    std::istringstream script(typed + "save " + file + "\n");
    ASSERT_EQ(runner.Run(script, "t.qms"), app::kScriptOk) << err.str();
  }
  // Flattens the text into one string per line, paragraph by paragraph, taking each character's
  // code as a char.
  auto codes = [](const text::TTextLayout& t) {
    std::vector<std::string> lines;
    for (const auto& p : t.Paragraphs)
      for (const auto& l : p->Lines) {
        std::string s;
        for (const auto& c : l->Chars) s += static_cast<char>(c->Character().Code);
        lines.push_back(s);
      }
    return lines;
  };
  // The window types the items in Box7 too (it reads its configuration
  // file as it starts).
  ASSERT_EQ(WindowTest::config->Profile().WriteString("Directories", "Fonts", fonts), 0);
  app::TCADChild& w = Start();
  w.OpenCommandLine(file);
  text::TTextLayout& t = w.Document().Text();
  const std::vector<std::string> before = codes(t);
  for (auto& c : t.Paragraphs[0]->Lines[1]->Chars) c->Mark();  // the second line
  // Each handler is installed before the click that shows its dialog. The numerator and explode
  // handlers are nested inside the stack page's handler.
  WhenShown([&](QWidget& stackPage) {
    WhenShown([&](QWidget& numerator) {
      numerator.findChild<QLineEdit*>("Picture")->setText("###");
      numerator.findChild<QDoubleSpinBox*>("CEFrom")->setValue(1);
      numerator.findChild<QDoubleSpinBox*>("CETo")->setValue(12);
      numerator.findChild<QDoubleSpinBox*>("CEStep")->setValue(1);
      Click(numerator, "SBGenerate");
      Click(numerator, "BBOk");
    });
    Click(stackPage, "BBNumerator");
    // With 1 to 12 in steps of 1, the numerator generates twelve items.
    EXPECT_EQ(stackPage.findChild<QListWidget*>("CBDataItems")->count(), 12);
    WhenShown([&](QWidget& explode) {
      auto* columns = explode.findChild<QSpinBox*>("CECol");
      columns->setValue(3);
      // `setValue` alone does not emit `editingFinished`, so it is emitted here for whatever
      // reacts to the end of editing.
      emit columns->editingFinished();
      Click(explode, "BBOk");
    });
    Click(stackPage, "BBNext");
  });
  // The command follows the marking, as the tool box's button does.
  w.UpdateCommands();
  ASSERT_TRUE(w.Action(app::TCommandId::StackWizard)->isEnabled());
  w.StackWizardCommand();
  EXPECT_EQ(w.Action(app::TCommandId::Undo)->text().toStdString(), "&Undo (Stack Wizard)");
  const std::string windows = tmp.path() + "/window.qmd", scripts = tmp.path() + "/script.qmd";
  // The queued file name answers the Save As prompt.
  prompts.saveFiles.push_back(windows);
  w.RunCommand(app::TCommandId::FileSaveAs);
  std::ostringstream out, err;
  app::TScriptRunner runner(out, err, tmp.path(), &config);
  // The script opens the same saved drawing, marks by dragging a text box and runs the same stack
  // steps, then saves.
  std::istringstream script("open " + file + "\ntextbox on\ndrag 5 0 40 10\nstack begin\n"
                            "stack numerator mask \"###\" from 1 to 12 step 1\nstack generate\nstack take\n"
                            "stack explode columns 3\nsave " + scripts + "\n");
  ASSERT_EQ(runner.Run(script, "s.qms"), app::kScriptOk) << err.str();
  // What info reports of the two drawings, entities, layers, text and
  // stack, is the same.
  const auto info = [&](const std::string& drawing) {
    cli::Options opts;
    opts.positional = {drawing};
    opts.flags = {"json"};
    opts.values["fonts-dir"] = fonts;
    std::ostringstream o, e;
    EXPECT_EQ(cli::RunInfo(opts, o, e), cli::kExitOk) << e.str();
    return o.str();
  };
  const std::string theirInfo = info(scripts);
  EXPECT_NE(theirInfo.find("\"text\""), std::string::npos) << theirInfo;
  EXPECT_EQ(info(windows), theirInfo);
  // The reference cast throws if the runner's text is not a `TTextLayout`.
  const auto& theirs = dynamic_cast<text::TTextLayout&>(runner.Layout().Text());
  EXPECT_EQ(codes(t), codes(theirs));
  EXPECT_EQ(codes(t).size(), 13u);  // "HH" and twelve plates
  EXPECT_EQ(w.Layout().LayerCount(), runner.Layout().LayerCount());
  // One Undo takes back the whole wizard run.
  w.RunCommand(app::TCommandId::Undo);
  EXPECT_EQ(codes(w.Document().Text()), before);
}

// The tool box's "Dials and Rulers Wizard..." button starts the wizard.
TEST_F(TextWindowTest, TheToolBoxButtonStartsTheWizard) {
  app::TCADChild& w = Start();
  w.RunCommand(app::TCommandId::ViewTextToolBox);
  // The tool box is its own top-level window, so every top-level widget is searched. The last
  // match wins.
  QAbstractButton* rulers = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* b = top->findChild<QAbstractButton*>("SBRulers")) rulers = b;
  ASSERT_NE(rulers, nullptr);
  std::string title;
  WhenShown([&](QWidget& d) {
    title = d.windowTitle().toStdString();
    Click(d, "BBCancel");
  });
  // Cancel on the first page must leave the drawing empty.
  rulers->click();
  EXPECT_EQ(title, "Ruler Type");
  EXPECT_EQ(w.Layout().EntityCount(), 0);
}

}  // namespace
}  // namespace qm::test
