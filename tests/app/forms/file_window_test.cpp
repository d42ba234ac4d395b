// The File menu in the window: Save As, Open, the recent files, the close
// query, New, the command line and loads that fail.
#include <QAction>
#include <thread>

#include "app/converter_setup.h"
#include "app/startup.h"
#include "platform/paths.h"
#include "window_fixture.h"

namespace qm::test {
namespace {

using app::TAnswer;
using C = app::TCommandId;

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

}  // namespace
}  // namespace qm::test
