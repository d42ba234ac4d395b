/*
 * Tests the drawing document: saving and loading native files, what a failed or refused load
 * leaves in place, undo snapshots, crash recovery, and the stack block carried at the end of a
 * file. Fixture gives each document a fixed 32 by 24 preview bitmap and counts calls to the
 * replaced handler, which tells whether a load swapped in a new drawing. TUndoList records
 * snapshots of the document into a directory and steps back and forth through them. RecoverLatest
 * loads the newest usable snapshot found there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <filesystem>

#include "app/document.h"
#include "model/circle.h"
#include "model/line.h"
#include "fake_entity.h"
#include "persist/drawing_fixtures.h"
#include "test_support.h"

using namespace qm;
using namespace qm::app;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

// Shared pixel buffer that every fixture's preview source points into. It lives for the whole test
// run.
std::vector<std::uint32_t> gPixels(32 * 24, 0xFF000000u);

struct Fixture {
  TDrawingDocument doc;
  int replaced = 0;
  Fixture() {
    // The preview source and the replaced handler are both set before New, so every later save and
    // load goes through them.
    doc.SetPreviewSource([] { return TPreviewSource{32, 24, 32, gPixels.data()}; });
    doc.SetReplacedHandler([this] { ++replaced; });
    doc.New();
  }
  TCadObj* AddLine(double x2, double y2) {
    // Inserts into the current layer. The layout keeps the entity and the caller gets back a plain
    // pointer.
    return doc.Layout().InsertIntoLayer(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{x2, y2}));
  }
};

}  // namespace

TEST(Document, NewSaveLoadRoundTrip) {
  TempDir dir;
  Fixture f;
  EXPECT_TRUE(f.doc.IsEmpty());
  ASSERT_EQ(f.doc.Layout().LayerCount(), 1);
  EXPECT_EQ(f.doc.Layout().LayerAt(0)->Name(), "Layer 1");
  f.AddLine(10, 5);
  // The circle lands in "Cuts", as the loaded member's Layer() of 1 shows, and the saved active
  // layer is 1 as well.
  f.doc.Layout().AddLayer("Cuts", 4);
  f.doc.Layout().InsertIntoLayer(std::make_unique<TCadCirc>(1, nullptr, ofVisible, TPointD{3, 3}, 1.0));
  EXPECT_FALSE(f.doc.IsEmpty());
  ASSERT_EQ(f.doc.Save(dir / "a.qmd", TFileKind::Native), kSaveOk);

  Fixture g;
  ASSERT_EQ(g.doc.Load(dir / "a.qmd", TFileKind::Native), kLoadOk);
  ASSERT_EQ(g.doc.Layout().LayerCount(), 2);
  EXPECT_EQ(g.doc.Layout().LayerAt(1)->Name(), "Cuts");
  EXPECT_EQ(g.doc.Layout().EntityCount(), 2);
  EXPECT_EQ(g.doc.Layout().ActiveLayer(), 1);
  EXPECT_EQ(g.doc.Layout().LayerAt(0)->Members().At(0)->Owner(), g.doc.Layout().LayerAt(0));
  EXPECT_EQ(g.doc.Layout().LayerAt(1)->Members().At(0)->Layer(), 1);
  TBox box;
  ASSERT_TRUE(g.doc.Layout().RecalcExtents(false, box));
  // The line reaches x 10 and the circle, centred at 3 with radius 1, reaches only 4, so the
  // maximum x is 10.
  EXPECT_EQ(box.Max.x, 10);
  // Saving what was loaded gives the same bytes.
  ASSERT_EQ(g.doc.Save(dir / "b.qmd", TFileKind::Native), kSaveOk);
  EXPECT_TRUE(ReadFile(dir / "a.qmd") == ReadFile(dir / "b.qmd"));
}

TEST(Document, AFailedLoadLeavesTheDrawingAndItsReferencesAlone) {
  TempDir dir;
  Fixture f;
  TCadObj* line = f.AddLine(4, 4);
  line->Mark();
  f.doc.MarkGroup().AddMarked(line);
  f.doc.EditGroup().AddEdited(line);
  ASSERT_EQ(f.doc.Save(dir / "good.qmd", TFileKind::Native), kSaveOk);
  std::string good = ReadFile(dir / "good.qmd");
  int before = f.replaced;
  // Every truncation of a valid file but the one before the stack block fails.
  for (std::size_t n : {std::size_t(0), std::size_t(10), kHeaderSize + 1, good.size() - 15, good.size() - 1}) {
    WriteFile(dir / "cut.qmd", good.substr(0, n));
    EXPECT_NE(f.doc.Load(dir / "cut.qmd", TFileKind::Native), kLoadOk) << n;
  }
  // No failed load called the replaced handler, changed the entities or emptied the mark group.
  EXPECT_EQ(f.replaced, before);
  EXPECT_EQ(f.doc.Layout().EntityCount(), 1);
  EXPECT_EQ(f.doc.MarkGroup().MemberCount(), 1);
  // A successful load frees the old entities; the groups that referred to
  // them are empty afterwards, not dangling (ASan checks the rest).
  ASSERT_EQ(f.doc.Load(dir / "good.qmd", TFileKind::Native), kLoadOk);
  EXPECT_EQ(f.doc.MarkGroup().MemberCount(), 0);
  EXPECT_EQ(f.doc.EditGroup().MemberCount(), 0);
  EXPECT_FALSE(f.doc.Layout().LayerAt(0)->Members().At(0)->IsMarked());
  // Without the converter a foreign file fails with its format's code and
  // leaves the drawing as it was.
  EXPECT_EQ(f.doc.Load(dir / "x.dxf", TFileKind::Converter), kLoadDxfFailed);
  // The converter path gives its reason in LastLoadReport.
  EXPECT_NE(f.doc.LastLoadReport().message.find("not installed"), std::string::npos);
  EXPECT_EQ(f.doc.Layout().EntityCount(), 1);
}

TEST(Document, UndoStepsThroughSnapshots) {
  TempDir dir;
  Fixture f;
  // The third argument tags this run's snapshots. The recovery list below uses another tag, so the
  // planted file counts as belonging to a different process.
  TUndoList undo(dir.path(), std::to_string(::getpid()), f.doc, nullptr);
  ASSERT_TRUE(undo.Record("New"));
  f.AddLine(1, 1);
  ASSERT_TRUE(undo.Record("Diagonal Straight Line"));
  f.AddLine(2, 2);
  ASSERT_TRUE(undo.Record("Diagonal Straight Line"));
  // Three steps are recorded: empty, one line, two lines. Two Undos return to empty and one Redo
  // returns to one line.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(f.doc.Layout().EntityCount(), 1);
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(f.doc.Layout().EntityCount(), 0);
  ASSERT_TRUE(undo.Redo());
  EXPECT_EQ(f.doc.Layout().EntityCount(), 1);

  // A planted snapshot of another (dead) process is recovered at start-up.
  TempDir box;
  // Item(2) is the two-line snapshot, so the recovered drawing must hold two entities.
  WriteFile(box / "$C999999.5", ReadFile(undo.Item(2).FileName));
  Fixture g;
  TUndoList recover(box.path(), "1", g.doc, nullptr);
  ASSERT_TRUE(recover.RecoverLatest());
  EXPECT_EQ(g.doc.Layout().EntityCount(), 2);
}

// A member the drawing file cannot store fails a save and an undo step alike,
// with the reason kept for the caller; nothing on disk changes.
TEST(Document, AMemberTheFileCannotStoreFailsSavesAndSnapshots) {
  TempDir dir, box;
  Fixture f;
  TUndoList undo(box.path(), std::to_string(::getpid()), f.doc, nullptr);
  ASSERT_TRUE(undo.Record("New"));
  f.AddLine(1, 1);
  ASSERT_TRUE(undo.Record("Diagonal Straight Line"));
  ASSERT_EQ(f.doc.Save(dir / "a.qmd", TFileKind::Native), kSaveOk);
  const std::string saved = ReadFile(dir / "a.qmd");

  f.doc.Layout().InsertIntoLayer(std::make_unique<qm::test::FakeEntity>());
  // FakeEntity cannot be stored, so the save fails with kSaveUnwritableMember and a.qmd keeps its
  // earlier bytes.
  EXPECT_EQ(f.doc.Save(dir / "a.qmd", TFileKind::Native), kSaveUnwritableMember);
  EXPECT_NE(f.doc.LastSaveMessage().find("class 4242"), std::string::npos) << f.doc.LastSaveMessage();
  EXPECT_TRUE(ReadFile(dir / "a.qmd") == saved);

  // Recording fails for the same reason and adds no step, so Count stays at 2.
  EXPECT_FALSE(undo.Record("Stranger"));
  EXPECT_EQ(undo.Count(), 2);
  EXPECT_NE(f.doc.LastSaveMessage().find("class 4242"), std::string::npos);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(box.path())) ++files;
  EXPECT_EQ(files, 2);  // the snapshots of the two steps recorded
  // The recorded steps are whole: stepping back and forth still works.
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(f.doc.Layout().EntityCount(), 0);
  ASSERT_TRUE(undo.Redo());
  EXPECT_EQ(f.doc.Layout().EntityCount(), 1);
  // The Redo restored the one-line snapshot without the fake entity, so saving works again and the
  // message is cleared.
  EXPECT_EQ(f.doc.Save(dir / "a.qmd", TFileKind::Native), kSaveOk);
  EXPECT_TRUE(f.doc.LastSaveMessage().empty());
}

// Snapshots are not flushed to disk, so after a power loss the newest may be
// empty or cut short: recovery then falls back to the one before it.
TEST(Document, RecoveryFallsBackPastACutSnapshot) {
  for (const bool empty : {false, true}) {
    TempDir box;
    Fixture crashed;  // a run that wrote two steps and never tidied up
    crashed.AddLine(1, 1);
    // SaveSnapshot is called directly, with no undo list, to leave two step files as a crashed run
    // would.
    ASSERT_TRUE(crashed.doc.SaveSnapshot(box / "$C999999.1"));
    crashed.AddLine(2, 2);
    ASSERT_TRUE(crashed.doc.SaveSnapshot(box / "$C999999.2"));
    const std::string newest = ReadFile(box / "$C999999.2");
    // The newest snapshot is either emptied or cut in half. Both must be passed over.
    WriteFile(box / "$C999999.2", empty ? std::string() : newest.substr(0, newest.size() / 2));
    namespace fs = std::filesystem;
    // The older snapshot is dated 10 seconds earlier, so the damaged one is unambiguously the
    // newest by modification time.
    fs::last_write_time(box / "$C999999.1", fs::last_write_time(box / "$C999999.2") - std::chrono::seconds(10));

    Fixture next;
    TUndoList recover(box.path(), "1", next.doc, nullptr);
    ASSERT_TRUE(recover.RecoverLatest()) << (empty ? "empty" : "cut");
    // Falling back yields the first snapshot, with its one line.
    EXPECT_EQ(next.doc.Layout().EntityCount(), 1) << (empty ? "empty" : "cut");
  }
}

TEST(Document, RefusedDrawingsLeaveTheDrawingUntouched) {
  std::string layoutTag = qm::test::File508();
  // Replaces the layout block's tag byte so the structure check fails.
  layoutTag[qm::test::kLayoutAt] = 0x11;
  std::string kind2 = qm::test::File508();
  // Sets the header byte that this case calls the kind to 2, which must be refused as an old
  // version.
  kind2[4] = 2;
  std::string hugeIdThenBroken = qm::test::File508();
  const std::int32_t hugeId = 2000000000;
  // Gives the first entity a large id and breaks the next record's tag. The IdCounter check below
  // then shows that a refused load leaves the id counter where it was.
  std::memcpy(&hugeIdThenBroken[qm::test::kFirstEntityAt + 2 + 36], &hugeId, 4);
  hugeIdThenBroken[qm::test::kFirstEntityAt + 2 + 40] = 0x7F;  // the next entity's tag
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;
    int result;
  } cases[] = {
      {"version 3.9", "v39.qmd", qm::test::Header(qm::test::VersionBytes(3.9f)).s, kLoadOldVersion},
      {"header kind 2", "kind2.qmd", kind2, kLoadOldVersion},
      {"layout tag not 1020", "tag.qmd", layoutTag, kLoadBadStructure},
      {"a version-4 drawing named .qmd", "v4.qmd", qm::test::CadV4(), kLoadBadStructure},
      {"a large id, then a broken record", "id.qmd", hugeIdThenBroken, kLoadBadStructure},
  };
  TempDir dir;
  Fixture f;
  f.doc.Layout().AddLayer("Cuts", 4);
  TCadObj* line = f.AddLine(4, 4);
  line->Mark();
  f.doc.MarkGroup().AddMarked(line);
  ASSERT_EQ(f.doc.Save(dir / "before.qmd", TFileKind::Native), kSaveOk);
  const std::string before = ReadFile(dir / "before.qmd");
  // Captures what every refused load must leave unchanged, including the bytes a later save
  // produces.
  const int replaced = f.replaced, active = f.doc.Layout().ActiveLayer();
  const std::int32_t counter = TCadObj::IdCounter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / c.file, c.bytes);
    EXPECT_EQ(f.doc.Load(dir / c.file, TFileKind::Native), c.result);
    EXPECT_EQ(f.doc.LastLoadReport().result, c.result);
    EXPECT_EQ(f.replaced, replaced);
    EXPECT_EQ(f.doc.MarkGroup().MemberCount(), 1);
    EXPECT_EQ(f.doc.Layout().ActiveLayer(), active);
    EXPECT_EQ(TCadObj::IdCounter(), counter);
    ASSERT_EQ(f.doc.Save(dir / "after.qmd", TFileKind::Native), kSaveOk);
    EXPECT_TRUE(ReadFile(dir / "after.qmd") == before);
  }
}

TEST(Document, ALoadReportsTheEntitiesItLeftOut) {
  std::string f508 = qm::test::File508();
  const double nan = std::nan("");
  // Writes a NaN at the start of the first entity's data. The load succeeds, drops that entity and
  // keeps the other two.
  std::memcpy(&f508[qm::test::kFirstEntityAt + 2], &nan, 8);
  TempDir dir;
  WriteFile(dir / "nan.qmd", f508);
  WriteFile(dir / "zero.cad", qm::test::CadV4With({{1, 1, 0, 0, 1, 1}, {1, 1, 2, 0, 1, 1}}));
  Fixture f;
  ASSERT_EQ(f.doc.Load(dir / "nan.qmd", TFileKind::Native), kLoadOk);
  EXPECT_EQ(f.doc.LastLoadReport().droppedEntities, 1);
  EXPECT_EQ(f.doc.Layout().EntityCount(), 2);
  ASSERT_EQ(f.doc.Load(dir / "zero.cad", TFileKind::Native), kLoadOk);
  EXPECT_EQ(f.doc.LastLoadReport().droppedEntities, 1);  // the arc of radius 0
  EXPECT_EQ(f.doc.Layout().EntityCount(), 2);
  f.doc.New();
  ASSERT_EQ(f.doc.Save(dir / "clean.qmd", TFileKind::Native), kSaveOk);
  ASSERT_EQ(f.doc.Load(dir / "clean.qmd", TFileKind::Native), kLoadOk);
  // After New and a clean save the count is 0 again, so droppedEntities describes only the latest
  // load.
  EXPECT_EQ(f.doc.LastLoadReport().droppedEntities, 0);
}

TEST(Document, AStackBlockSurvivesLoadSaveAndUndo) {
  TempDir dir;
  const std::string stack = qm::test::TwoFieldStack();
  WriteFile(dir / "stack.qmd", qm::test::File508("Walls", stack));
  Fixture f;
  ASSERT_EQ(f.doc.Load(dir / "stack.qmd", TFileKind::Native), kLoadOk);
  ASSERT_EQ(f.doc.Save(dir / "a.qmd", TFileKind::Native), kSaveOk);
  const std::string a = ReadFile(dir / "a.qmd");
  // The stack block comes back unchanged as the tail of the saved file.
  EXPECT_TRUE(a.substr(a.size() - stack.size()) == stack);
  // A snapshot keeps it too, and so the drawing restored by Undo.
  TUndoList undo(dir.path(), std::to_string(::getpid()), f.doc, nullptr);
  ASSERT_TRUE(undo.Record("Open"));
  f.AddLine(3, 3);
  ASSERT_TRUE(undo.Record("Line"));
  ASSERT_TRUE(undo.Undo());
  ASSERT_EQ(f.doc.Save(dir / "b.qmd", TFileKind::Native), kSaveOk);
  EXPECT_TRUE(ReadFile(dir / "b.qmd") == a);
  // New forgets it.
  f.doc.New();
  ASSERT_EQ(f.doc.Save(dir / "c.qmd", TFileKind::Native), kSaveOk);
  const std::string c = ReadFile(dir / "c.qmd");
  // After New the file ends with an empty stack block of 14 bytes.
  EXPECT_TRUE(c.substr(c.size() - 14) == qm::test::EmptyStack());
}

// A snapshot larger than one of the pieces it is written in comes back
// whole, and its bytes are those of an ordinary save.
TEST(Document, ASnapshotWrittenInPiecesComesBackWhole) {
  TempDir dir;
  Fixture f;
  TCadGroup& layer = *f.doc.Layout().CurrentLayer();
  // 120000 lines make the snapshot larger than 4 MiB, which is more than one write piece.
  for (int i = 0; i < 120000; ++i)
    layer.InsertMember(std::make_unique<TCadLine>(TPointD{i * 0.5, 1}, TPointD{i * 0.5 + 0.25, 2}));
  ASSERT_TRUE(f.doc.SaveSnapshot(dir / "$C1.1"));
  ASSERT_EQ(f.doc.Save(dir / "same.qmd", TFileKind::Native), kSaveOk);
  const std::string snapshot = ReadFile(dir / "$C1.1");
  EXPECT_GT(snapshot.size(), 4u << 20);
  EXPECT_TRUE(snapshot == ReadFile(dir / "same.qmd"));
  Fixture back;
  ASSERT_TRUE(back.doc.LoadSnapshot(dir / "$C1.1"));
  EXPECT_EQ(back.doc.Layout().EntityCount(), 120000);
}
