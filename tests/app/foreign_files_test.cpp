// Foreign files through the window's file commands: Open replaces the
// drawing only when the import worked, Save never writes over the source,
// Save As to a foreign format leaves the drawing's name and state alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/config.h"
#include "app/converter_setup.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/script.h"
#include "app/workspace.h"
#include "app_fakes.h"
#include "model/line.h"
#include "test_support.h"

using namespace qm;
using namespace qm::app;
using qm::test::ReadFile;
using qm::test::TempDir;

namespace {

// 32 × 24 opaque black pixels at namespace scope. The preview lambda hands out a pointer into this
// vector, so it must outlive every Session.
std::vector<std::uint32_t> gPixels(32 * 24, 0xFF000000u);
const std::string kFixtures = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/";

// Wires the document, converter, recent-files list, action log and fake dialogs into TFileCommands
// the way the window does. Members are built in declaration order, so `dir` comes before `ini` and
// the converter's lambda, and `files` comes last because it holds references to the rest.
struct Session {
  Session() : ini(dir / "quillery5.ini"), recent(ini) {
    recent.Load();
    doc.SetPreviewSource([] { return TPreviewSource{32, 24, 32, gPixels.data()}; });
    doc.SetMailDir(dir.path());
    doc.New();
    // The converter is registered into `engines` before both are handed to the document, so Open
    // and Save As can route foreign formats.
    exchange::formats::RegisterConverter(engines, converter);
    doc.SetEngines(&engines, &converter);
  }

  // Copies a fixture into the temp directory so the test can compare the source file before and
  // after without touching the fixture. `copy_file` with default options throws if `as` already
  // exists.
  std::string Copy(const std::string& fixture, const std::string& as) {
    const std::string path = dir / as;
    std::filesystem::copy_file(kFixtures + fixture, path);
    return path;
  }
  std::vector<std::string> LayerNames() {
    std::vector<std::string> names;
    for (int i = 0; i < doc.Layout().LayerCount(); ++i) names.push_back(doc.Layout().LayerAt(i)->Name());
    return names;
  }
  // Marks the line both on the entity and in the mark group, and records an action so the log has
  // a step.
  TCadObj* AddMarkedLine() {
    TCadObj* e = doc.Layout().InsertIntoLayer(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 5}));
    e->Mark();
    doc.MarkGroup().AddMarked(e);
    log.RecordAction("Line");
    return e;
  }

  TempDir dir;
  exchange::formats::TConverter converter{
      [this] { return ConverterSettings(TConfig{}, platform::ColorTable::FromDefaultPalette(), dir.path()); }};
  exchange::EngineRegistry engines;
  platform::ProfileFile ini;
  TRecentFiles recent;
  test::FakeUndo undo;
  TActionLog log{undo};
  TDrawingDocument doc;
  test::FakeMessages messages;
  test::FakeDialogs dialogs;
  TFileCommands files{doc, log, recent, messages, dialogs};
};

}  // namespace

TEST(ForeignFiles, OpenImportsNamedLayersAndSaveAsksForAName) {
  Session s;
  const std::string dxf = s.Copy("held.dxf", "held.dxf");
  const std::string before = ReadFile(dxf);
  s.dialogs.openChoice = dxf;
  ASSERT_EQ(s.files.OpenDrawing().result, TFileResult::Done) << s.doc.LastLoadReport().message;
  EXPECT_EQ(s.LayerNames(), (std::vector<std::string>{"CUT", "ENGRAVE", "ENGRAVE colour 3"}));
  EXPECT_EQ(s.doc.Layout().LayerAt(0)->ColorIndex(), 13);  // colour 1, red, is the table's bright red
  // "?.qmd" means the imported drawing stays untitled, while the recent list still records the DXF
  // itself.
  EXPECT_EQ(s.files.CurrentFileName(), "?.qmd");
  EXPECT_EQ(s.recent.Name(1), dxf);
  ASSERT_EQ(s.messages.notes.size(), 1u);
  // The text is typed, not skipped.
  EXPECT_EQ(s.messages.notes[0].find("TEXT"), std::string::npos);
  EXPECT_NE(s.messages.notes[0].find("HATCH: 1"), std::string::npos);
  // Import leaves no mail.cnv behind in the mail directory.
  EXPECT_FALSE(std::filesystem::exists(s.dir / "mail.cnv"));

  // Save must not export over the source: it asks for a name.
  s.dialogs.saveChoice.reset();
  // With no save choice, the offered dialog counts as cancelled. One offer and an unchanged source
  // show Save did not export over held.dxf.
  EXPECT_EQ(s.files.Save().result, TFileResult::Cancelled);
  EXPECT_EQ(s.dialogs.saveOffers.size(), 1u);
  EXPECT_EQ(ReadFile(dxf), before);

  // A file of one layer keeps its name.
  s.dialogs.openChoice = s.Copy("plate_r12.dxf", "plate.dxf");
  // Queues No as the answer to any question this second Open asks.
  s.messages.answers = {TAnswer::No};
  ASSERT_EQ(s.files.OpenDrawing().result, TFileResult::Done);
  EXPECT_EQ(s.LayerNames(), (std::vector<std::string>{"PLATE"}));
}

// Exports to x.dxf, which must contain AC1009. The caption, the modified flag and the exit
// question all show the drawing is still untitled and unsaved.
TEST(ForeignFiles, SaveAsForeignLeavesNameAndModifiedAlone) {
  Session s;
  s.AddMarkedLine();
  s.log.SetModified(true);
  const std::string target = s.dir / "x.dxf";
  s.dialogs.saveChoice = target;
  const TFileOutcome out = s.files.SaveAs();
  ASSERT_EQ(out.result, TFileResult::Done) << s.doc.LastSaveMessage();
  EXPECT_EQ(out.kind, TFileKind::Export);
  EXPECT_NE(ReadFile(target).find("AC1009"), std::string::npos);
  EXPECT_EQ(s.files.Caption(), "Quillmar");
  EXPECT_TRUE(s.log.Modified());
  EXPECT_FALSE(std::filesystem::exists(s.dir / "mail.cnv"));
  // Exit still asks about the unsaved drawing.
  EXPECT_FALSE(s.files.QueryExit());
  EXPECT_EQ(s.messages.asked, 1);
}

TEST(ForeignFiles, FailedImportsLeaveTheDrawingAndSayWhy) {
  // Each case gives the file, its content, the expected error code and message id, and a substring
  // of the load report's reason.
  struct TCase {
    std::string file, content;
    int code, message;
    std::string reason;
  } cases[] = {
      {"bad.dxf", "0\nSECTION\n99999999999\n", 2, 110, "group code 99999999999 out of range"},
      {"part.rlf", "x", 6, 0, "RLF files are not supported"},
      {"part.cnc", "x", 5, 113, "CNC files are not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Session s;
    TCadObj* line = s.AddMarkedLine();
    const std::string path = s.dir / c.file;
    qm::test::WriteFile(path, c.content);
    s.dialogs.openChoice = path;
    s.messages.answers = {TAnswer::No};
    // A fresh Session per case. After the failed Open, the line, its marking and the modified flag
    // must all be as AddMarkedLine left them.
    EXPECT_EQ(s.files.OpenDrawing().result, TFileResult::Failed);
    ASSERT_EQ(s.messages.errors.size(), 1u);
    EXPECT_EQ(s.messages.errors[0].code, c.code);
    EXPECT_EQ(s.messages.errors[0].message, c.message);
    EXPECT_NE(s.doc.LastLoadReport().message.find(c.reason), std::string::npos) << s.doc.LastLoadReport().message;
    EXPECT_EQ(s.doc.Layout().EntityCount(), 1);
    EXPECT_TRUE(s.doc.MarkGroup().Contains(line));
    EXPECT_TRUE(s.log.Modified());
  }
}

TEST(ForeignFiles, ScriptsOpenForeignFilesAndExportTheMarking) {
  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner(out, err, dir.path());
  const std::string dxf = kFixtures + "held.dxf";
  // This runner is built without a config.
  ASSERT_EQ(runner.RunLine("open \"" + dxf + "\"", 1), kScriptOk) << err.str();
  TCadLayout& layout = runner.Layout();
  ASSERT_EQ(layout.LayerCount(), 3);
  EXPECT_EQ(layout.LayerAt(0)->Name(), "CUT");

  const std::string target = dir / "out.dxf";
  // A foreign save exports only what is marked, so with nothing marked it fails and writes no
  // file.
  EXPECT_EQ(runner.RunLine("save \"" + target + "\"", 2), kScriptFailed);
  EXPECT_NE(err.str().find("nothing is marked"), std::string::npos) << err.str();
  EXPECT_FALSE(std::filesystem::exists(target));

  TDrawingDocument& doc = runner.Workspace().Document();
  for (TCadObj* e : layout.LayerAt(0)->Members()) {
    e->Mark();
    doc.MarkGroup().AddMarked(e);
  }
  ASSERT_EQ(runner.RunLine("save \"" + target + "\"", 3), kScriptOk) << err.str();
  const std::string written = ReadFile(target);
  // In DXF, group code 8 carries the layer name, so these checks show only layer 0 (CUT) was
  // exported.
  EXPECT_NE(written.find("8\nCUT\n"), std::string::npos);
  EXPECT_EQ(written.find("8\nENGRAVE\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(runner.MailDir() + "/mail.cnv"));

  qm::test::WriteFile(dir / "part.rlf", "x");
  // The failed RLF open leaves the three imported layers in place.
  EXPECT_EQ(runner.RunLine("open \"" + (dir / "part.rlf") + "\"", 4), kScriptFailed);
  EXPECT_NE(err.str().find("RLF files are not supported"), std::string::npos) << err.str();
  EXPECT_EQ(layout.LayerCount(), 3);
}
