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

std::string Text(const QString& s) { return s.toStdString(); }

std::vector<std::string> TabNames(app::TCADChild& w) {
  std::vector<std::string> names;
  for (int i = 0; i < w.LayerTabs().count(); ++i) names.push_back(Text(w.LayerTabs().tabText(i)));
  return names;
}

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
  // Commands of parts not built yet are there, and disabled; so is Save As
  // of an empty drawing and everything that needs marks.
  for (C id : {C::FilePrint, C::Cut, C::Copy, C::Translate, C::Measure, C::Parallel,
               C::FileSaveAs, C::UnmarkAll})
    EXPECT_FALSE(w.Action(id)->isEnabled()) << Text(w.Action(id)->objectName());
  for (C id : {C::FileNew, C::FileOpen, C::FileSave, C::ZoomAll, C::AddLayer, C::EmptyLayer, C::ShowAllLayers,
               C::HelpContents, C::CustomizeToolbars, C::Delete, C::ViewDraftToolBox, C::ViewGrid, C::Paste,
               C::ViewTextToolBox})
    EXPECT_TRUE(w.Action(id)->isEnabled()) << Text(w.Action(id)->objectName());
  EXPECT_EQ(w.menuBar()->actions().size(), 7);

  const std::string ini = Ini();
  for (int k = 1; k <= 5; ++k) {
    EXPECT_NE(ini.find("LastFile" + std::to_string(k) + "=\n"), std::string::npos) << ini;
    EXPECT_FALSE(w.Action(static_cast<C>(static_cast<int>(C::RecentFile1) + k - 1))->isVisible());
  }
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

TEST_F(WindowTest, SaveAsThenOpenKeepsThePathAsWritten) {
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {10, 5});
  EXPECT_EQ(Text(w.StatusPanelText(3)), "W: 10.0000 H: 5.0000");
  EXPECT_TRUE(w.Action(C::FileSaveAs)->isEnabled());
  // A dotted directory and a mixed-case name without an extension.
  ::mkdir((tmp / "Plans.v1").c_str(), 0755);
  const std::string chosen = tmp / "Plans.v1/Sign";
  const std::string saved = chosen + ".qmd";
  prompts.saveFiles.push_back(chosen);
  w.RunCommand(C::FileSaveAs);
  EXPECT_TRUE(platform::FileExists(saved));
  EXPECT_EQ(prompts.saveDrawingTypeOnly, std::vector<bool>{true});  // nothing marked: drawings only
  EXPECT_EQ(w.CurrentFileName(), saved);
  EXPECT_EQ(Text(w.windowTitle()), "Quillmar-[" + saved + "]");
  EXPECT_FALSE(w.Actions().Modified());
  EXPECT_NE(Ini().find("LastFile1=" + saved + "\n"), std::string::npos);
  EXPECT_EQ(Text(w.Action(C::RecentFile1)->text()), saved);
  EXPECT_TRUE(w.Action(C::RecentFile1)->isVisible());

  w.RunCommand(C::FileNew);  // unmodified: no question
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(Text(w.StatusPanelText(3)), "");

  prompts.openFiles.push_back(saved);
  w.RunCommand(C::FileOpen);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_EQ(w.CurrentFileName(), saved);
  EXPECT_FALSE(w.Actions().Modified());
  EXPECT_EQ(Text(w.StatusPanelText(3)), "W: 10.0000 H: 5.0000");
  // The drawing starts its history with Open: nothing to undo into, so no
  // older drawing can be saved over this file.
  EXPECT_EQ(w.UndoList()->Count(), 1);
  EXPECT_EQ(w.UndoList()->Item(0).Name, "Open");
  EXPECT_FALSE(w.Action(C::Undo)->isEnabled());
}

TEST_F(WindowTest, RecentFilesKeepTheirOrderAndOpenByItem) {
  app::TCADChild& w = Start();
  std::vector<std::string> files;
  for (char c = 'a'; c <= 'f'; ++c) {
    files.push_back(tmp / (std::string("Drawing-") + static_cast<char>(c - 'a' + 'A') + c + ".qmd"));
    MakeDrawing(files.back(), {{{0, 0}, {double(c - 'a' + 1), 1}}});
  }
  for (const auto& f : files) {
    prompts.openFiles.push_back(f);
    w.RunCommand(C::FileOpen);
    ASSERT_EQ(w.CurrentFileName(), f);
  }
  auto expectList = [&] {
    const std::string ini = Ini();
    for (int k = 1; k <= 5; ++k) {
      const std::string& name = files[static_cast<std::size_t>(6 - k)];  // f, e, d, c, b
      EXPECT_NE(ini.find("LastFile" + std::to_string(k) + "=" + name + "\n"), std::string::npos) << k << "\n" << ini;
      QAction* a = w.Action(static_cast<C>(static_cast<int>(C::RecentFile1) + k - 1));
      EXPECT_TRUE(a->isVisible());
      EXPECT_EQ(Text(a->text()), name);
      EXPECT_EQ(Text(a->shortcut().toString(QKeySequence::PortableText)), "Ctrl+" + std::to_string(k));
    }
  };
  expectList();
  // The third item shows d: opening it changes nothing in the list.
  w.RunCommand(C::RecentFile3);
  EXPECT_EQ(w.CurrentFileName(), files[3]);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_TRUE(prompts.asked.empty());
  expectList();
}

struct CloseCase {
  TAnswer answer;
  bool closes;
  bool saved;
};

class CloseQueryTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseQueryTest, AsksAboutAChangedDrawing) {
  const CloseCase c = GetParam();
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {3, 4});
  prompts.answers.push_back(c.answer);
  const std::string target = tmp / "Kept.qmd";
  if (c.answer == TAnswer::Yes) prompts.saveFiles.push_back(target);
  EXPECT_EQ(w.close(), c.closes);
  ASSERT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.askedWithCancel[0]);
  EXPECT_EQ(platform::FileExists(target), c.saved);
  EXPECT_EQ(w.isVisible(), !c.closes);
  if (c.answer == TAnswer::Yes) {
    // Saved: the user closes again, and now nothing is asked.
    EXPECT_FALSE(w.Actions().Modified());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompts.asked.size(), 1u);
  }
  if (c.answer == TAnswer::Cancel) {
    EXPECT_TRUE(w.Actions().Modified());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQueryTest,
                         ::testing::Values(CloseCase{TAnswer::Yes, false, true}, CloseCase{TAnswer::No, true, false},
                                           CloseCase{TAnswer::Cancel, false, false}));

TEST_F(WindowTest, NewAsksOnlyForAChangedDrawingThatHoldsSomething) {
  app::TCADChild& w = Start();
  w.RunCommand(C::AddLayer);  // modified, but empty: nothing to lose
  w.RunCommand(C::FileNew);
  EXPECT_TRUE(prompts.asked.empty());
  EXPECT_EQ(w.Layout().LayerCount(), 1);

  DrawLine({0, 0}, {1, 1});
  prompts.answers.push_back(TAnswer::Yes);
  prompts.saveFiles.push_back(tmp / "first.qmd");
  w.RunCommand(C::FileNew);  // Yes saves and leaves the drawing as it is
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_EQ(w.CurrentFileName(), tmp / "first.qmd");
  w.RunCommand(C::FileNew);  // saved now: no question
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(w.CurrentFileName(), "?.qmd");
  // An unnamed drawing always asks for a name.
  DrawLine({0, 0}, {1, 1});
  prompts.saveFiles.push_back(std::nullopt);
  w.RunCommand(C::FileSave);
  EXPECT_TRUE(prompts.saveFiles.empty());
  EXPECT_EQ(w.CurrentFileName(), "?.qmd");
}

TEST_F(WindowTest, OpensTheFileNamedOnTheCommandLine) {
  ::mkdir((tmp / "Work Dir").c_str(), 0755);
  const std::string path = tmp / "Work Dir/Plate.qmd";
  MakeDrawing(path, {{{0, 0}, {10, 5}}});
  app::TCADChild& w = Start();
  // Wildcards and missing files are not opened, and say nothing.
  w.OpenCommandLine("*.qmd", tmp / "Work Dir");
  w.OpenCommandLine("Missing.qmd", tmp / "Work Dir");
  EXPECT_EQ(w.CurrentFileName(), "?.qmd");
  EXPECT_TRUE(prompts.told.empty());
  w.OpenCommandLine("Plate", tmp / "Work Dir");  // ".qmd" is added
  EXPECT_EQ(w.CurrentFileName(), path);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_FALSE(w.Actions().Modified());
  EXPECT_EQ(Text(w.StatusPanelText(3)), "W: 10.0000 H: 5.0000");
  EXPECT_EQ(w.RecentFiles().Name(1), path);
}

TEST_F(WindowTest, LoadsThatDoNotReadADrawingKeepTheDrawingAndItsName) {
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {2, 2});
  prompts.saveFiles.push_back(tmp / "Base.qmd");
  w.RunCommand(C::FileSaveAs);
  w.RunCommand(C::AddLayer);
  ASSERT_TRUE(w.Actions().Modified());
  const std::string name = w.CurrentFileName();
  auto expectKept = [&](const char* what) {
    EXPECT_EQ(w.CurrentFileName(), name) << what;
    EXPECT_TRUE(w.Actions().Modified()) << what;
    EXPECT_EQ(w.Layout().LayerCount(), 2) << what;
    EXPECT_EQ(w.Layout().EntityCount(), 1) << what;
    EXPECT_EQ(w.RecentFiles().Name(1), name) << what;
  };

  // A background picture is not the drawing.
  QImage img(40, 20, QImage::Format_RGB32);
  img.fill(Qt::red);
  const std::string png = tmp / "Photo.PNG";
  ASSERT_TRUE(img.save(QString::fromStdString(png), "PNG"));
  prompts.answers.push_back(TAnswer::No);  // the close query before Open
  prompts.openFiles.push_back(png);
  w.RunCommand(C::FileOpen);
  expectKept("picture");
  EXPECT_TRUE(w.Action(C::ShowPicture)->isEnabled());
  EXPECT_TRUE(w.Action(C::ShowPicture)->isChecked());
  EXPECT_TRUE(prompts.told.empty());

  // A converter format whose converter is missing, and a file that is no
  // drawing.
  const std::string dxf = tmp / "Part.dxf";
  WriteFile(dxf, "0\nSECTION\n");
  const std::string junk = tmp / "junk.qmd";
  WriteFile(junk, std::string(300, 'x'));
  for (const std::string& f : {dxf, junk}) {
    prompts.answers.push_back(TAnswer::No);
    prompts.openFiles.push_back(f);
    w.RunCommand(C::FileOpen);
    expectKept(f.c_str());
  }
  EXPECT_EQ(prompts.told.size(), 1u);  // the converter says why; a non-drawing says nothing
  EXPECT_EQ(w.Layout().EntityCount(), 1);
}

// A foreign file the converter cannot read: the message of its kind, with
// the converter's reason below it, and the drawing kept.
TEST_F(WindowTest, AFailedForeignOpenShowsTheConvertersReasonBelowItsMessage) {
  struct Case {
    const char* file;
    const char* bytes;
    const char* message;
    const char* reason;
  } cases[] = {
      {"Bad.dxf", "0\nSECTION\n2\nENTITIES\n99999\nX\n", "The DXF file could not be converted.",
       "line 5: group code 99999 out of range"},
      {"Wedge.plt", "IN;SP1;PU0,0;EW100,0,90;", "The HPGL file could not be converted.", "EW is not supported"},
      {"Mill.cnc", "G0 X0 Y0\n", "The CNC file could not be converted.", "CNC files are not supported"},
  };
  app::TCADChild& w = Start();
  // The window's converter reads the configuration, as the program sets it.
  app::Configuration& cfg = *config;
  w.Workspace().Converter().SetSettings(
      [&cfg] { return app::ConverterSettings(cfg.Record(), cfg.Colors(), cfg.Record().MailDir); });
  DrawLine({0, 0}, {2, 2});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    prompts.told.clear();
    const std::string path = tmp / c.file;
    WriteFile(path, c.bytes);
    prompts.answers.push_back(TAnswer::No);  // the close query before Open
    prompts.openFiles.push_back(path);
    w.RunCommand(C::FileOpen);
    ASSERT_EQ(prompts.told.size(), 1u);
    const std::string& text = prompts.told[0];
    const std::size_t reason = text.find(c.reason);
    ASSERT_EQ(text.rfind(c.message, 0), 0u) << text;
    ASSERT_NE(reason, std::string::npos) << text;
    EXPECT_EQ(text.substr(std::string(c.message).size(), 2), "\n\n") << text;  // on its own lines below
    EXPECT_EQ(w.Layout().EntityCount(), 1);
  }
}

TEST_F(WindowTest, MissingRecentFileIsReportedAndStaysInTheList) {
  app::TCADChild& w = Start();
  const std::string path = tmp / "Gone.qmd";
  MakeDrawing(path, {{{0, 0}, {1, 1}}});
  prompts.openFiles.push_back(path);
  w.RunCommand(C::FileOpen);
  ASSERT_EQ(w.RecentFiles().Name(1), path);
  w.RunCommand(C::FileNew);
  std::remove(path.c_str());
  w.RunCommand(C::RecentFile1);
  ASSERT_EQ(prompts.told.size(), 1u);
  EXPECT_NE(prompts.told[0].find(path), std::string::npos) << prompts.told[0];
  EXPECT_EQ(w.RecentFiles().Name(1), path);
  EXPECT_EQ(w.CurrentFileName(), "?.qmd");
}

TEST_F(WindowTest, EmptyLayerAndRemoveAskAsTheyShould) {
  app::TCADChild& w = Start();
  DrawLine({0, 0}, {1, 1});
  prompts.answers.push_back(TAnswer::No);
  w.RunCommand(C::EmptyLayer);
  EXPECT_EQ(w.Layout().EntityCount(), 1);
  EXPECT_FALSE(prompts.askedWithCancel.back());
  prompts.answers.push_back(TAnswer::Yes);
  w.RunCommand(C::EmptyLayer);  // the only layer stays, empty
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(w.Layout().LayerCount(), 1);
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Empty Layer");

  // "Remove!" is for more than one layer; an empty layer goes without a question.
  EXPECT_FALSE(w.Action(C::LayerRemove)->isEnabled());
  w.RunCommand(C::AddLayer);
  EXPECT_TRUE(w.Action(C::LayerRemove)->isEnabled());
  const std::size_t asked = prompts.asked.size();
  w.RunCommand(C::LayerRemove);
  EXPECT_EQ(prompts.asked.size(), asked);
  EXPECT_EQ(TabNames(w), (std::vector<std::string>{"Layer 1"}));
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Remove!");
  // A layer holding something is removed only after Yes.
  w.RunCommand(C::AddLayer);
  DrawLine({0, 0}, {1, 1});
  prompts.answers.push_back(TAnswer::No);
  w.RunCommand(C::LayerRemove);
  EXPECT_EQ(w.Layout().LayerCount(), 2);
  prompts.answers.push_back(TAnswer::Yes);
  w.RunCommand(C::LayerRemove);
  EXPECT_EQ(w.Layout().LayerCount(), 1);
}

TEST_F(WindowTest, LayerTabsShowContentAndVisibility) {
  app::TCADChild& w = Start();
  app::TLayerTabBar& tabs = w.LayerTabs();
  EXPECT_FALSE(tabs.TabFont(0).bold());
  EXPECT_FALSE(tabs.TabFont(0).italic());
  DrawLine({0, 0}, {1, 1});
  EXPECT_TRUE(tabs.TabFont(0).bold());
  const int visibleWidth = tabs.tabRect(0).width();

  EXPECT_TRUE(w.Action(C::LayerVisible)->isChecked());
  w.RunCommand(C::LayerVisible);
  EXPECT_FALSE(w.Layout().CurrentLayer()->IsVisible());
  EXPECT_FALSE(w.Action(C::LayerVisible)->isChecked());
  EXPECT_TRUE(tabs.TabFont(0).italic());
  EXPECT_GT(tabs.tabRect(0).width(), visibleWidth);  // 1.3 × instead of 1.2 ×
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Visible");
  EXPECT_EQ(Text(w.StatusPanelText(3)), "");  // hidden layers have no extents

  w.RunCommand(C::ShowAllLayers);
  EXPECT_TRUE(w.Layout().CurrentLayer()->IsVisible());
  w.RunCommand(C::AddLayer);
  w.RunCommand(C::ShowActiveLayer);
  EXPECT_TRUE(w.ActiveLayerOnly());
  EXPECT_FALSE(w.Layout().LayerAt(0)->IsVisible());
  EXPECT_TRUE(w.Layout().LayerAt(1)->IsVisible());
  // Choosing a tab then shows that layer only.
  tabs.setCurrentIndex(0);
  EXPECT_EQ(w.Layout().ActiveLayer(), 0);
  EXPECT_TRUE(w.Layout().LayerAt(0)->IsVisible());
  EXPECT_FALSE(w.Layout().LayerAt(1)->IsVisible());

  // Colour and name from the layer menu.
  prompts.color = 14;
  w.RunCommand(C::LayerSetColor);
  EXPECT_EQ(w.Layout().LayerAt(0)->ColorIndex(), 14);
  EXPECT_EQ(w.CurrentColor(), 14);
  const platform::Rgb green = config->Colors().At(14);
  EXPECT_EQ(tabs.Look(0).color, QColor(green.r, green.g, green.b));
  w.RunCommand(C::LayerSetName);
  ASSERT_NE(tabs.NameEditor(), nullptr);
  emit tabs.nameEntered(0, "Border");
  EXPECT_EQ(w.Layout().LayerAt(0)->Name(), "Border");
  EXPECT_EQ(Text(tabs.tabText(0)), "Border");
  EXPECT_EQ(w.UndoList()->Item(w.UndoList()->Index()).Name, "Set Name");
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

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
  const QPointF local(at);
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, local, w.mapToGlobal(local), button, buttons, mods);
  QApplication::sendEvent(&w, &e);
}

class DraftingWindowTest : public WindowTest {
 protected:
  // The view pixel of a world point.
  QPoint At(TPointD p) {
    const view::TPixelPoint q = window->Canvas().View().WorldToPixel(p);
    return {q.x, q.y};
  }
  void Click(TPointD p, Qt::KeyboardModifiers mods = {}) {
    QWidget& c = window->Canvas();
    Mouse(c, QEvent::MouseMove, At(p), Qt::NoButton, mods);
    Mouse(c, QEvent::MouseButtonPress, At(p), Qt::LeftButton, mods);
    Mouse(c, QEvent::MouseButtonRelease, At(p), Qt::LeftButton, mods);
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window->Canvas(), &press);
  }
  // A view of (0, 0)–(64, 64) world units.
  void SquareView() {
    view::TOpenCanvas& v = window->Canvas().View();
    const double aspect = static_cast<double>(v.ViewHeight()) / v.ViewWidth();
    v.SetWindow({0, 0, 64, 64 * aspect});
  }
};

TEST_F(DraftingWindowTest, ALineDrawnWithTheToolBoxIsOneUndoStepNamedAfterTheTool) {
  app::TCADChild& w = Start();
  SquareView();
  ASSERT_NE(w.DraftToolBoxForm(), nullptr);
  // The window shows its tool box from the event loop, once it is shown itself.
  EXPECT_TRUE(WaitFor([&] { return w.DraftToolBoxForm()->isVisible(); }));
  QToolButton* lineButton = w.DraftToolBoxForm()->Button(TDraftButton::LineDiag);
  ASSERT_NE(lineButton, nullptr);
  lineButton->click();
  EXPECT_EQ(w.DraftToolBox().ToolCode(), 101);
  EXPECT_EQ(w.CursorShape(), app::kCursorFinger);

  Click({10, 10});
  Click({30, 20});
  Click({30, 20});
  Click({40, 5});
  ASSERT_EQ(w.Layout().EntityCount(), 2);
  const TCadObj* first = w.Layout().LayerAt(0)->MemberList()[0];
  EXPECT_NEAR(first->P1().x, 10, w.Canvas().View().PixelSize());
  EXPECT_NEAR(first->P2().y, 20, w.Canvas().View().PixelSize());
  EXPECT_NE(Text(w.StatusPanelText(3)), "");

  Key(Qt::Key_Escape);
  EXPECT_EQ(w.DraftToolBox().ToolCode(), 0);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Diagonal Straight Line)");
  w.RunCommand(C::Undo);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  w.RunCommand(C::Redo);
  EXPECT_EQ(w.Layout().EntityCount(), 2);

  // Add Layer while the tool is active: the tool draws into the new layer.
  lineButton->click();
  Click({5, 40});
  w.RunCommand(C::AddLayer);
  Click({5, 40});
  Click({25, 40});
  ASSERT_EQ(w.Layout().LayerCount(), 2);
  EXPECT_EQ(w.Layout().LayerAt(1)->MemberCount(), 1);
  EXPECT_EQ(w.Layout().LayerAt(0)->MemberCount(), 2);
  w.RunCommand(C::Undo);  // the line, recorded first
  w.RunCommand(C::Undo);  // the layer
  ASSERT_EQ(w.Layout().LayerCount(), 1);
  Key(Qt::Key_Escape);

  // Marking by a click and deleting with the Delete command: one step. The
  // marking starts chained, so the click takes both connected lines.
  Click({20, 15});
  EXPECT_TRUE(w.Action(C::UnmarkAll)->isEnabled());
  w.RunCommand(C::Delete);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Delete Entities. Use Right Mouse to Set.)");
}

TEST_F(DraftingWindowTest, TheCharacterTickRedrawsOnlyWhereTextChanged) {
  app::TCADChild& w = Start();
  SquareView();
  TFakeFonts fonts;
  text::TTextLayout& t = w.Document().Text();
  text::TFontSource* own = t.Fonts();
  t.SetFonts(&fonts);
  t.Params.font = Vector("Box7");
  t.Params.height = 6;
  t.Params.kernMode = 'W';
  w.Document().SetTextOpen(true);  // keys reach the text
  t.StartLine(0, 0, 8, 30);
  w.Workspace().Redraw();
  view::TRaster& buffer = w.Canvas().View().BufferImage();
  // A pixel far from the text, changed behind the view's back: only a full
  // redraw would paint it over.
  buffer.SetPixel(1, 1, 0xFF123456u);
  for (const char* c : {"H", "A", "H"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString::fromLatin1(c));
    QApplication::sendEvent(&w.Canvas(), &press);
  }
  ASSERT_EQ(t.CharacterCount(), 3);
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(&w.Canvas(), &back);
  ASSERT_EQ(t.CharacterCount(), 2);
  WaitFor([] { return false; }, 400);  // the tick
  EXPECT_EQ(buffer.Pixel(1, 1), 0xFF123456u);
  const view::TRaster ticked = buffer;
  w.Canvas().View().RebuildView();
  int differ = 0;
  for (int y = 0; y < buffer.Height(); ++y)
    for (int x = 0; x < buffer.Width(); ++x) differ += (x != 1 || y != 1) && ticked.Pixel(x, y) != buffer.Pixel(x, y);
  EXPECT_EQ(differ, 0);
  t.SetFonts(own);
}

TEST_F(DraftingWindowTest, TheToolBoxOpensOverTheViewClearOfEveryToolBar) {
  app::TCADChild& w = Start();
  ASSERT_NE(w.DraftToolBoxForm(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return w.DraftToolBoxForm()->isVisible(); }));
  const QRect box = w.DraftToolBoxForm()->frameGeometry();
  const QRect view(w.Canvas().mapToGlobal(QPoint(0, 0)), w.Canvas().size());
  EXPECT_TRUE(view.contains(box));
  int bars = 0;
  for (const QToolBar* t : w.findChildren<QToolBar*>()) {
    if (!t->isVisible()) continue;
    ++bars;
    const QRect r(t->mapToGlobal(QPoint(0, 0)), t->size());
    EXPECT_FALSE(r.intersects(box)) << t->objectName().toStdString();
  }
  EXPECT_GT(bars, 0);
}

TEST_F(DraftingWindowTest, UndoDuringAConstructionLeavesNothingDangling) {
  app::TCADChild& w = Start();
  SquareView();
  DrawLine({5, 5}, {50, 5});
  w.DraftToolBox().Click(TDraftButton::LineDiag);
  w.DraftToolBox().Click(TDraftButton::SBEnd);
  Click({5.5, 5});  // a click that refers to the line
  ASSERT_EQ(w.Drafting().Identifier().Counter(), 1);
  w.RunCommand(C::Undo);  // the line goes
  EXPECT_EQ(w.Drafting().Identifier().Counter(), 0);
  EXPECT_EQ(w.Layout().EntityCount(), 0);
  EXPECT_EQ(w.DraftToolBox().ToolCode(), 101);
  Mouse(w.Canvas(), QEvent::MouseButtonPress, At({10, 10}), Qt::LeftButton);
  EXPECT_EQ(w.CursorShape(), app::kCursorNoEntry);  // nothing to snap to now
  EXPECT_EQ(w.Drafting().Identifier().Counter(), 0);
  Mouse(w.Canvas(), QEvent::MouseButtonRelease, At({10, 10}), Qt::LeftButton);
  EXPECT_EQ(w.CursorShape(), app::kCursorFinger);
}

TEST_F(DraftingWindowTest, TheGridCommandEnablesTheGridSnap) {
  app::TCADChild& w = Start();
  EXPECT_FALSE(w.DraftToolBox().IsEnabled(TDraftButton::SBGrid));
  w.Grid().show = true;
  w.DraftToolBox().UpdateSnapButtons();
  EXPECT_TRUE(w.DraftToolBox().IsEnabled(TDraftButton::SBGrid));
  SquareView();
  w.Grid().xSpacing = w.Grid().ySpacing = 5;
  w.DraftToolBox().Click(TDraftButton::CircCtrEdge);
  w.DraftToolBox().Click(TDraftButton::SBGrid);
  Click({19.3, 21.2});
  Click({26, 19});
  ASSERT_EQ(w.Layout().EntityCount(), 1);
  const TCadObj* c = w.Layout().LayerAt(0)->MemberList()[0];
  EXPECT_EQ(c->P1(), (TPointD{20, 20}));
  EXPECT_DOUBLE_EQ(c->P2().x, 5);
}

TEST_F(DraftingWindowTest, AScreenshotShowsTheDrawing) {
  const std::string path = tmp / "plate.qmd";
  MakeDrawing(path, {{{0, 0}, {100, 0}}, {{100, 0}, {100, 50}}, {{100, 50}, {0, 50}}, {{0, 50}, {0, 0}}}, 12);
  prompts.openFiles.push_back(path);
  app::TCADChild& w = Start();
  w.RunCommand(C::FileOpen);
  ASSERT_EQ(w.Layout().EntityCount(), 4);
  EXPECT_EQ(Text(w.StatusPanelText(3)), "W: 100.0000 H: 50.0000");
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const std::string png = tmp / "window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png), "PNG"));
  const QImage back(QString::fromStdString(png));
  ASSERT_EQ(back.size(), shot.size());

  // The rectangle's edges in the layer's colour, where the view shows them.
  const platform::Rgb c = config->Colors().At(12);
  const QColor layerColor(c.r, c.g, c.b);
  const QPoint origin = w.Canvas().mapTo(&w, QPoint(0, 0));
  const view::TPixelPoint bottomMid = w.Canvas().View().WorldToPixel({50, 0});
  const view::TPixelPoint rightMid = w.Canvas().View().WorldToPixel({100, 25});
  auto near = [&](view::TPixelPoint p) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (back.pixelColor(origin.x() + p.x + dx, origin.y() + p.y + dy) == layerColor) return true;
    return false;
  };
  EXPECT_TRUE(near(bottomMid));
  EXPECT_TRUE(near(rightMid));
  int count = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) count += back.pixelColor(x, y) == layerColor;
  EXPECT_GT(count, 400);  // four edges across most of the view
}

}  // namespace
}  // namespace qm::test

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace qm::test {
namespace {

class TransformWindowTest : public DraftingWindowTest {};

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
  EXPECT_EQ(w.Drafting().ToolState(), 25);
  Click({32, 0});
  EXPECT_EQ(w.Drafting().ToolState(), 26);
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

// Copy, Paste and Cut through the mail box, as the menu runs them.
TEST_F(DraftingWindowTest, CopyPasteAndCutGoThroughTheMailBox) {
  app::TCADChild& w = Start();
  SquareView();
  TCadGroup& layer = *w.Layout().CurrentLayer();
  const TPointD corners[] = {{10, 10}, {30, 10}, {30, 20}, {10, 20}};
  for (int k = 0; k < 4; ++k) layer.InsertMember(std::make_unique<TCadLine>(corners[k], corners[(k + 1) % 4]));
  w.RedrawAll();
  Click({20, 10});  // chained marking: the whole outline
  ASSERT_EQ(w.Document().MarkGroup().MemberCount(), 4);
  ASSERT_TRUE(w.Action(C::Copy)->isEnabled());
  w.RunCommand(C::Copy);
  EXPECT_TRUE(platform::FileExists(configDir + "/mail-box/mail.dat"));
  w.RunCommand(C::UnmarkAll);
  w.RunCommand(C::Paste);
  EXPECT_EQ(w.Layout().EntityCount(), 8);
  EXPECT_EQ(w.Document().MarkGroup().MemberCount(), 4);
  EXPECT_EQ(Text(w.Action(C::Undo)->text()), "&Undo (Paste)");
  w.RunCommand(C::Cut);
  EXPECT_EQ(w.Layout().EntityCount(), 4);
  w.RunCommand(C::Undo);
  EXPECT_EQ(w.Layout().EntityCount(), 8);
  // F7 shows the chains in bold until the next redraw, and leaves no chain
  // behind.
  Click({20, 10});
  auto inked = [&] {
    const view::TRaster& b = std::as_const(w.Canvas().View()).BufferImage();
    const std::uint32_t background = b.Pixel(0, 0);
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) != background ? 1 : 0;
    return n;
  };
  w.RedrawAll();
  const int thin = inked();
  // The key of the hidden item: the window's action that carries F7.
  QAction* f7 = nullptr;
  for (QAction* a : w.actions())
    if (a->shortcut() == QKeySequence(Qt::Key_F7)) f7 = a;
  ASSERT_NE(f7, nullptr);
  ASSERT_TRUE(f7->isEnabled());
  f7->trigger();
  EXPECT_GT(inked(), 2 * thin);
  w.RedrawAll();
  EXPECT_EQ(inked(), thin);
  // (Undo replaced the layers: the layer is looked up again.)
  for (const TCadObj* e : w.Layout().CurrentLayer()->MemberList()) EXPECT_FALSE(e->IsChainFwd() || e->IsChainBack());
}

}  // namespace
}  // namespace qm::test

#include <QDialog>
#include <QDoubleSpinBox>
#include <QRadioButton>

#include "exchange/engines/builtin_engines.h"
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <functional>
#include <QTabWidget>
#include <QTest>

#include "generators/transform.h"

namespace qm::test {
namespace {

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

// Runs `act` on the modal dialog once the command has shown it.
void WhenDialogShown(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    if (QWidget* d = QApplication::activeModalWidget()) act(*d);
  });
}

void ClickIn(QWidget& d, const char* name) {
  auto* b = d.findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

void TypeIn(QWidget& d, const char* name, const char* text) {
  auto* e = d.findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  e->selectAll();
  QTest::keyClicks(e, text);
}

// The ends of a line, the one with the smaller x first.
std::pair<TPointD, TPointD> Ends(const TCadObj& o) {
  return o.P1().x <= o.P2().x ? std::pair{o.P1(), o.P2()} : std::pair{o.P2(), o.P1()};
}

struct PickCase {
  const char* name;
  C command;
  int state;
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
  EXPECT_EQ(w.Drafting().ToolState(), kToolStateNormal);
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
        PickCase{"Translate", C::Translate, 22, "&Undo (Translate)", {}, {30, 30}, {30, 30}, {40, 30}},
        // 45° about the click, one copy.
        PickCase{"Rotate", C::Rotate, 23, "&Undo (Rotate)", {}, {10, 10}, {10, 10}, {10 + kHalfRoot, 10 + kHalfRoot}},
        // Final width 20 of a line 10 wide, fixed at the click.
        PickCase{"Scale", C::Scale, 24, "&Undo (Scale)",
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

#include <QListWidget>

#include "fonts/vek_file.h"
#include "text/text_fixtures.h"
#include "text/forms/text_toolbox_form.h"

namespace qm::test {
namespace {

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

}  // namespace
}  // namespace qm::test
