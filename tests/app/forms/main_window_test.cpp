// The main window: its start, menus and keys, undo and redo with their
// captions, the zooms, the messages of the program family, recovery, help,
// and the settings sources of the commands with settings.
#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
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
  for (C id : {C::FilePrint, C::Cut, C::Copy, C::Translate, C::Parallel,
               C::FileSaveAs, C::UnmarkAll})
    EXPECT_FALSE(w.Action(id)->isEnabled()) << Text(w.Action(id)->objectName());
  for (C id : {C::FileNew, C::FileOpen, C::FileSave, C::ZoomAll, C::AddLayer, C::EmptyLayer, C::ShowAllLayers,
               C::HelpContents, C::CustomizeToolbars, C::Delete, C::ViewDraftToolBox, C::ViewGrid, C::Paste,
               C::ViewTextToolBox, C::Measure})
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
