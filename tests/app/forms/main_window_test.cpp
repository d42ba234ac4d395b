// The main window: its start, menus and keys, undo and redo with their
// captions, the zooms, the messages of the program family, recovery, help,
// and the settings sources of the commands with settings.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdio>
#include <QtTest/QTest>
#include <thread>

#include "app/converter_setup.h"
#include "app/forms/artwork.h"
#include "app/forms/help.h"
#include "app/startup.h"
#include "app/forms/layer_tabs.h"
#include "model/line.h"
#include "platform/family.h"
#include "platform/paths.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "text/text_fixtures.h"
#include "view/forms/open_canvas_widget.h"
#include "view/screen_scale.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using app::TAnswer;
using app::TCommandId;
using C = app::TCommandId;

TEST_F(WindowTest, StartsWithANewDrawingTheMenusAndTheRecentKeys) {
  app::TCADChild& w = Start();
  EXPECT_EQ(Text(w.windowTitle()), "Quillmar-[?.qmd]");
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1"}));
  EXPECT_FALSE(w.Actions().Modified());
  EXPECT_FALSE(w.Action(C::Undo)->isEnabled());
  EXPECT_EQ(Text(w.StatusPanelText(0)), "mm");
  EXPECT_EQ(Text(w.StatusPanelText(3)), "");
  // Every row of the command table is an action with its caption and key;
  // a tool button is the action of its menu item.
  for (const app::TCommand& c : app::CommandTable()) {
    QAction* a = w.Action(c.id);
    ASSERT_NE(a, nullptr) << c.item;
    EXPECT_EQ(Text(a->objectName()), c.item);
    if (!c.caption.empty() && c.id != C::Undo && c.id != C::Redo) {
      EXPECT_EQ(Text(a->text()), c.caption) << c.item;
    }
    if (c.buttonTag) {
      EXPECT_EQ(w.ButtonAction(c.buttonTag), a) << c.item;
    }
  }
  EXPECT_EQ(Text(w.Action(C::FileNew)->shortcut().toString(QKeySequence::PortableText)), "Ctrl+N");
  EXPECT_EQ(Text(w.Action(C::Redo)->shortcut().toString(QKeySequence::PortableText)), "Alt+Shift+Backspace");
  EXPECT_EQ(Text(w.Action(C::ZoomAll)->toolTip()), "Zoom All");
  EXPECT_EQ(Text(w.Action(C::ResetActivity)->toolTip()), "Reset Activity");
  // "Delete" selects the delete tool; it does not empty the layer.
  EXPECT_EQ(w.ButtonAction(34), w.Action(C::Delete));
  EXPECT_EQ(w.ButtonAction(45), w.Action(C::EmptyLayer));
  // Commands without an implementation are shown, and disabled; so is Save As
  // of an empty drawing and everything that needs marks.
  for (C id : {C::Cut, C::Copy, C::Translate, C::Parallel,
               C::FileSaveAs, C::UnmarkAll})
    EXPECT_FALSE(w.Action(id)->isEnabled()) << Text(w.Action(id)->objectName());
  for (C id : {C::FileNew, C::FileOpen, C::FileSave, C::ZoomAll, C::AddLayer, C::EmptyLayer, C::ShowAllLayers,
               C::HelpContents, C::CustomizeToolbars, C::Delete, C::ViewDraftToolBox, C::ViewGrid, C::Paste,
               C::ViewTextToolBox, C::FilePrint, C::FilePrinterSetup, C::Measure})
    EXPECT_TRUE(w.Action(id)->isEnabled()) << Text(w.Action(id)->objectName());
  EXPECT_EQ(w.menuBar()->actions().size(), 7);

  const std::string ini = Ini();
  for (int k = 1; k <= 5; ++k) {
    EXPECT_NE(ini.find("LastFile" + std::to_string(k) + "=\n"), std::string::npos) << ini;
    EXPECT_FALSE(w.Action(static_cast<C>(static_cast<int>(C::RecentFile1) + k - 1))->isVisible());
  }
}

// The commands with settings run their cores in the workspace; the window
// answers their settings with its dialogs, one registered for each.
TEST_F(WindowTest, EveryCommandWithSettingsHasItsDialogAsSettingsSource) {
  app::TCADChild& w = Start();
  for (const app::TCommand& c : app::CommandTable())
    EXPECT_EQ(w.Workspace().HasSettingsSource(c.id), app::HasSettings(c)) << c.item;
}

TEST_F(WindowTest, AddLayerUndoAndRedoWithTheirCaptions) {
  app::TCADChild& w = Start();
  w.RunCommand(C::AddLayer);
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1", "Layer 2"}));
  EXPECT_EQ(w.LayerTabs().currentIndex(), 1);
  EXPECT_EQ(w.Layout().ActiveLayer(), 1);
  // One step, after the layer exists.
  ASSERT_NE(w.UndoList(), nullptr);
  EXPECT_EQ(w.UndoList()->Count(), 2);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Add Layer)");
  EXPECT_EQ(Text(w.Action(C::Undo)->toolTip()), "Undo (Add Layer)");
  EXPECT_TRUE(w.Action(C::Undo)->isEnabled());

  w.RunCommand(C::Undo);
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1"}));
  EXPECT_EQ(w.LayerTabs().currentIndex(), 0);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo");
  EXPECT_FALSE(w.Action(C::Undo)->isEnabled());
  EXPECT_EQ(Text(w.Action(C::Redo)->text()), "&Redo (Add Layer)");
  EXPECT_TRUE(w.Action(C::Redo)->isEnabled());
  EXPECT_TRUE(w.Actions().Modified());
  // Escape after Undo records nothing, so the redo step stays.
  w.RunCommand(C::ResetActivity);
  EXPECT_TRUE(w.Action(C::Redo)->isEnabled());

  w.RunCommand(C::Redo);
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1", "Layer 2"}));
  EXPECT_FALSE(w.Action(C::Redo)->isEnabled());

  // A change still pending is recorded under its own name before the layer.
  w.NoteChange("Diagonal Straight Line");
  w.RunCommand(C::AddLayer);
  ASSERT_EQ(w.UndoList()->Count(), 4);
  EXPECT_EQ(w.UndoList()->Item(2).Name, "Diagonal Straight Line");
  EXPECT_EQ(w.UndoList()->Item(3).Name, "Add Layer");
}

// Ctrl+Z and its like work beside the program's own keys, which the menus
// go on showing.
TEST_F(WindowTest, TheUsualDesktopKeysWorkBesideTheOwnOnes) {
  app::TCADChild& w = Start();
  QApplication::setActiveWindow(&w);
  auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
    QTest::keyClick(&w, key, mods);
    QCoreApplication::processEvents();
  };
  w.RunCommand(C::AddLayer);
  press(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1"}));
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(TabNames(w).size(), 2u);
  press(Qt::Key_Z, Qt::ControlModifier);
  press(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(TabNames(w).size(), 2u);
  EXPECT_EQ(Text(w.Action(C::Undo)->shortcut().toString(QKeySequence::PortableText)), "Alt+Backspace");

  DrawLine({0, 0}, {3, 4});  // (an empty drawing is not saved)
  const std::string target = tmp / "Keyed.qmd";
  prompts.saveFiles.push_back(target);
  press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(platform::FileExists(target));

  // Exit goes through the close query.
  DrawLine({1, 0}, {3, 4});
  prompts.answers.push_back(TAnswer::Cancel);
  press(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, ZoomCommandsDriveTheView) {
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {100, 50});
  view::TOpenCanvas& v = w.Canvas().View();
  w.RunCommand(C::ZoomAll);
  const view::TWindowRect all = v.Window();
  EXPECT_LE(all.x1, 0);
  EXPECT_GE(all.x2, 100);
  w.RunCommand(C::ZoomDouble);
  EXPECT_NEAR(v.Window().Width(), all.Width() / 2, 1e-9);
  w.RunCommand(C::ZoomHalf);
  EXPECT_NEAR(v.Window().Width(), all.Width(), 1e-9);
  w.RunCommand(C::ZoomPrevious);
  EXPECT_NEAR(v.Window().Width(), all.Width() / 2, 1e-9);
  w.RunCommand(C::ZoomWindow);
  EXPECT_EQ(v.ZoomPending(), 3);
  w.RunCommand(C::ResetActivity);  // Escape cancels it
  EXPECT_EQ(v.ZoomPending(), 0);
}

TEST_F(WindowTest, MessagesFromTheFontEditorAndTheFamily) {
  app::TCADChild& w = Start();
  const int steps = w.UndoList()->Count();
  w.WindowMessage(app::kMsgFontEditorChar, 0, 0);  // code 0 changes nothing
  EXPECT_FALSE(w.Actions().Modified());
  EXPECT_EQ(w.UndoList()->Count(), steps);
  w.WindowMessage(app::kMsgFontEditorShown, 1, 0);
  EXPECT_TRUE(w.Action(C::ViewFontEditor)->isChecked());
  w.WindowMessage(app::kMsgFontEditorShown, 0, 0);
  EXPECT_FALSE(w.Action(C::ViewFontEditor)->isChecked());

  // The settings notice arrives through the family endpoint; the new chain
  // tolerance decides at once which ends meet.
  w.Layout().CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 0}));
  w.Layout().CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{10.1, 0}, TPointD{20, 0}));
  auto openEnds = [&] {
    TMarkerList ends;
    w.Layout().FindOpenEnds(ends);
    return ends.Count();
  };
  EXPECT_EQ(openEnds(), 4);
  config->Profile().WriteString("System", "Units", "Inch");
  config->Profile().WriteString("System", "Chain_Tol", "0.25");
  platform::FamilyWindow self;
  self.endpoint = w.Family().Endpoint().Path();
  int sent = -1;
  std::thread sender([&] { sent = platform::SendFamilyMessage(self, app::kMsgSettingsChanged, 0, 0); });
  EXPECT_TRUE(WaitFor([&] { return w.StatusPanelText(0) == "Inch"; }));
  sender.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(openEnds(), 2);
  EXPECT_DOUBLE_EQ(w.Workspace().Settings().unitFactor, 25.4);
}

TEST_F(WindowTest, RecoversTheDrawingOfARunThatDidNotEnd) {
  const std::string mail = configDir + "/mail-box";
  ::mkdir(mail.c_str(), 0755);
  // A snapshot of an instance that is gone (no process has this id).
  MakeDrawing(mail + "/$C999999999.3", {{{0, 0}, {4, 2}}, {{1, 1}, {2, 2}}});
  app::TCADChild& w = Start();
  EXPECT_EQ(w.Layout().EntityCount(), 2);
  EXPECT_EQ(w.CurrentFileName(), "?.qmd");
  EXPECT_EQ(Text(w.windowTitle()), "Quillmar-[?.qmd]");
  EXPECT_TRUE(w.Actions().Modified());
  EXPECT_FALSE(w.Action(C::Undo)->isEnabled());
  Stop();
  // The window's end tidies the mail box.
  EXPECT_FALSE(platform::FileExists(mail + "/$C999999999.3"));
}

TEST_F(WindowTest, HelpCommandsOpenTheirPages) {
  std::vector<std::string> opened;
  app::SetHelpOpener([&](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  });
  app::TCADChild& w = Start();
  const std::string dir = QUrl::fromLocalFile(QString::fromStdString(app::HelpDirectory())).toString().toStdString();
  w.RunCommand(C::HelpContents);
  prompts.keyword = "zoom w";
  w.RunCommand(C::HelpSearch);
  prompts.keyword = "no such thing";
  w.RunCommand(C::HelpSearch);
  w.RunCommand(C::HelpHowToUse);
  w.ShowHelpTopic("recent files");
  app::SetHelpOpener({});
  EXPECT_EQ(opened, (std::vector<std::string>{dir + "/index.html", dir + "/commands.html#zoom", dir + "/keywords.html",
                                              dir + "/using-help.html", dir + "/commands.html#recent"}));
  EXPECT_EQ(config->Record().HelpFilePath, app::HelpDirectory() + "/index.html");
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

// The PDF's drawn box in points (Ghostscript's bbox device); false without
// Ghostscript.
bool PdfBox(const std::string& pdf, double box[4]) {
  const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox '" + pdf + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool found = false;
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4)
      found = true;
  return pclose(p) == 0 && found;
}

TEST_F(WindowTest, PrintRunsItsDialogsOnTheWindowsPrinter) {
  app::TCADChild& w = Start();
  // An empty drawing shows no dialog.
  w.RunCommand(C::FilePrint);
  EXPECT_EQ(prompts.printDialogs, 0);
  DrawLine({10, 20}, {110, 20});
  const std::string pdf = tmp / "print.pdf";
  // Cancel prints nothing.
  w.RunCommand(C::FilePrint);
  EXPECT_EQ(prompts.printDialogs, 1);
  EXPECT_FALSE(platform::FileExists(pdf));
  // The setup's page reaches the next print.
  prompts.setupAnswer = [](QPrinter& p) {
    return p.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
  };
  w.RunCommand(C::FilePrinterSetup);
  QSizeF paper;
  prompts.printAnswer = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
    paper = p.pageLayout().fullRect(QPageLayout::Millimeter).size();
    return true;
  };
  w.RunCommand(C::FilePrint);
  EXPECT_NEAR(paper.width(), 210, 0.5);
  EXPECT_NEAR(paper.height(), 148, 0.5);
  ASSERT_TRUE(platform::FileExists(pdf));
  double box[4];
  if (!PdfBox(pdf, box)) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  // The bbox device rounds outwards to its own pixels (0.018 pt).
  EXPECT_NEAR(box[2] - box[0], 283.465, 0.04);
}

// The desktop's prompts, the window's printer aimed at a PDF before its
// print dialog shows.
struct PdfAimedPrompts : app::TQtPrompts {
  using app::TQtPrompts::TQtPrompts;
  std::string pdf;
  bool PrintDialog(QPrinter& printer) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return app::TQtPrompts::PrintDialog(printer);
  }
};

TEST_F(WindowTest, TheRealPrintDialogRejectedPrintsNothing) {
  app::TCADChild& w = Start();
  DrawLine({10, 20}, {110, 20});
  PdfAimedPrompts real(&w);
  real.pdf = tmp / "rejected.pdf";
  w.SetPrompts(&real);
  bool shown = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    shown = d != nullptr;
    if (d) d->reject();
  });
  // Should the dialog not be found at once, it still goes (and the test fails).
  QTimer::singleShot(5000, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  w.RunCommand(C::FilePrint);
  w.SetPrompts(&prompts);
  EXPECT_TRUE(shown);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(platform::FileExists(real.pdf));
  EXPECT_TRUE(prompts.told.empty());
}

TEST_F(WindowTest, ScalesFrameTheViewAndFollowIt) {
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {100, 50});
  w.RunCommand(C::ZoomAll);
  QCoreApplication::processEvents();
  view::TOpenCanvas& v = w.Canvas().View();
  const view::TScreenScale bottom = w.ScaleWidget(3).Scale();
  EXPECT_EQ(bottom.RangeMin(), v.Window().x1);
  EXPECT_EQ(bottom.RangeMax(), v.Window().x2);
  const int offset = w.Canvas().mapTo(&w, QPoint(0, 0)).x() - w.ScaleWidget(3).mapTo(&w, QPoint(0, 0)).x();
  int decades = 0;
  for (const view::TScaleTick& t : bottom.Ticks()) {
    if (t.kind != view::TTickKind::Decade) continue;
    ++decades;
    EXPECT_EQ(t.pos, offset + v.WorldToPixel(t.value, 0).x) << t.value;
  }
  EXPECT_GT(decades, 0);
  // Hiding the left scale widens the view by its thickness.
  const int width = w.Canvas().width();
  w.SetScaleVisible(0, false);
  EXPECT_TRUE(WaitFor([&] { return w.Canvas().width() == width + view::TScreenScale::kThickness; }, 2000))
      << w.Canvas().width() << " after " << width;
}

}  // namespace
}  // namespace qm::test
