/*
 * Checks reading and writing of drawing images: the native format in versions 5.08 and 5.07,
 * version-4 CAD drawings, routing by name and header, and saving to disk. Fixtures build byte
 * images, and the tests patch single bytes at fixed offsets to break them. They then check the
 * result code, the report's counts, and that a refused image changes no state such as the id
 * counter or the layers. SerializeDrawing produces the image and SaveDrawingFile puts it on disk.
 * ToSave turns a loaded drawing back into a save request, so save, load and save again can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "fake_entity.h"
#include "persist/drawing_fixtures.h"
#include "test_support.h"

using namespace qm;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

using qm::test::Bytes;
using qm::test::CadV4;
using qm::test::File507;
using qm::test::File508;
using qm::test::Header;

// A 40 × 30 preview filled with one colour value; every TPreviewSource below pairs these pixels
// with the matching 40, 30, 40.
std::vector<std::uint32_t> Preview(std::uint32_t rgb = 0xFF000000u) { return std::vector<std::uint32_t>(40 * 30, rgb); }

// The file image of a drawing the writer must be able to store.
std::string Serialized(const TDrawingToSave& d, const TPreviewSource& preview) {
  std::string bytes;
  // A failing save is recorded as a test failure; the returned image is then whatever the call
  // left, which is empty in the refusal shown below.
  const TSaveReport rep = SerializeDrawing(d, preview, bytes);
  EXPECT_EQ(rep.result, kSaveOk) << rep.message;
  return bytes;
}

TDrawingToSave ToSave(const TLoadedDrawing& d) {
  TDrawingToSave s;
  s.activeLayer = d.activeLayer;
  // A loaded drawing has a current layer exactly when it has any layer.
  s.hasCurrentLayer = !d.layers.empty();
  for (const auto& l : d.layers) s.layers.push_back(l.get());
  // The request points into d's stack, so d must outlive the returned value.
  s.stack = &d.stack;
  return s;
}

}  // namespace

TEST(DrawingFile, EmptyDrawingHasTheFixedLayout) {
  TCadGroup layer(nullptr, 1, "Layer 1");
  TDrawingToSave d;
  d.activeLayer = 0;
  d.hasCurrentLayer = true;
  d.layers = {&layer};
  auto px = Preview();
  std::string bytes = Serialized(d, {40, 30, 40, px.data()});
  // The empty drawing's size is fixed, so any change to the header, the preview or the trailing
  // records shows up here first.
  ASSERT_EQ(bytes.size(), 20675u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("\x4A\xE1\xA2\x40\x01\x00", 6));
  // The preview's bitmap header: size 40, 160 × 120, 1 plane, 8 bits, image size 19200.
  Bytes hdr;
  hdr.i32(40).i32(160).i32(120).i16(1).i16(8).i32(0).i32(19200).zeros(16);
  EXPECT_EQ(bytes.substr(6, 40), hdr.s);
  // It ends with the empty font table, text layout and stack.
  Bytes tail;
  tail.list(0).i16(500).list(0).i16(1030).i32(-1).i32(0).i32(0);
  EXPECT_EQ(bytes.substr(bytes.size() - tail.s.size()), tail.s);

  TLoadedDrawing back;
  ASSERT_EQ(ParseDrawing(bytes, back).result, kLoadOk);
  ASSERT_EQ(back.layers.size(), 1u);
  EXPECT_EQ(back.layers[0]->Name(), "Layer 1");
  EXPECT_EQ(back.layers[0]->ColorIndex(), 1);
  // Loading and saving again must give the same bytes, so no field is lost or rewritten on the
  // way.
  EXPECT_TRUE(Serialized(ToSave(back), {40, 30, 40, px.data()}) == bytes);
}

// A member whose class the file has no record for is never dropped: the save
// fails, says what it met, and the file on disk stays as it was.
TEST(DrawingFile, AMemberTheFileCannotStoreFailsTheSave) {
  TempDir dir;
  const std::string path = dir / "plan.qmd";
  WriteFile(path, "old contents");
  TCadGroup first(nullptr, 1, "Layer 1"), second(nullptr, 2, "Cuts");
  first.InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 5}));
  second.InsertMember(std::make_unique<TCadCirc>(TPointD{1, 1}, 2.0));
  // The fake class has no record in the file; placing it between storable members shows that the
  // writer refuses rather than skipping it.
  const TCadObj* stranger = second.InsertMember(std::make_unique<qm::test::FakeEntity>());
  second.InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{1, 0}));
  TDrawingToSave d;
  d.layers = {&first, &second};
  auto px = Preview();
  const TPreviewSource preview{40, 30, 40, px.data()};

  // Preset so that the test sees a refused save empty the output.
  std::string bytes = "stale";
  TSaveReport rep = SerializeDrawing(d, preview, bytes);
  EXPECT_EQ(rep.result, kSaveUnwritableMember);
  EXPECT_TRUE(bytes.empty());

  rep = SaveDrawingFile(path, d, preview);
  EXPECT_EQ(rep.result, kSaveUnwritableMember);
  // No system error is reported, since the refusal comes before any write.
  EXPECT_EQ(rep.error, 0);
  // The message must name the second layer by its index and quoted name, the class, and the
  // member's id.
  for (const std::string& part : {std::string("layer 1"), std::string("\"Cuts\""), std::string("class 4242"),
                                  "id " + std::to_string(stranger->Id())})
    EXPECT_NE(rep.message.find(part), std::string::npos) << part << " in: " << rep.message;
  EXPECT_EQ(ReadFile(path), "old contents");
  // No temporary file is left behind either.
  int files = 0;
  // Only the original file may remain: the save left no temporary copy in the directory.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(DrawingFile, Reads508WithIdsAndMasksWorkingBits) {
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(File508(), d).result, kLoadOk);
  ASSERT_EQ(d.layers.size(), 1u);
  const TCadGroup& g = *d.layers[0];
  EXPECT_EQ(g.Name(), "Walls");
  EXPECT_EQ(g.ColorIndex(), 3);
  ASSERT_EQ(g.MemberCount(), 3);
  const TCadObj* line = g.Members().At(0);
  EXPECT_NE(dynamic_cast<const TCadLine*>(line), nullptr);
  EXPECT_EQ(line->Id(), 500);
  EXPECT_EQ(line->Flags(), ofVisible);  // chain, preview and Kind are gone
  EXPECT_EQ(line->Owner(), &g);
  const auto* arc = dynamic_cast<const TCadArc*>(g.Members().At(1));
  ASSERT_NE(arc, nullptr);
  // A bulge of 1 is tan(π/4), a half turn.
  EXPECT_EQ(arc->Bulge(), 1.0);
  const auto* circle = dynamic_cast<const TCadCirc*>(g.Members().At(2));
  ASSERT_NE(circle, nullptr);
  EXPECT_EQ(circle->Radius(), 2);
  EXPECT_EQ(circle->Flags(), ofVisible | ofMarked);
  // The id counter was raised to the largest stored id.
  EXPECT_GE(TCadObj::IdCounter(), 500);
  TCadLine fresh(TPointD{0, 0}, TPointD{1, 1});
  // A new entity must get an id above every stored one.
  EXPECT_GT(fresh.Id(), 500);
  EXPECT_EQ(StackBlockBytes(d.stack), std::string("\x06\x04\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 14));
}

TEST(DrawingFile, Reads507WithShortBasesAndNoStack) {
  TLoadedDrawing d;
  TLoadReport rep = ParseDrawing(File507(), d);
  ASSERT_EQ(rep.result, kLoadOk) << rep.message;
  ASSERT_EQ(d.layers.size(), 1u);
  EXPECT_EQ(d.layers[0]->Name(), "Old");
  EXPECT_EQ(d.layers[0]->MemberCount(), 1);
  // A 5.07 image has no stack block, so the stack stays at its default.
  EXPECT_EQ(d.stack, TStackRecords{});
}

TEST(DrawingFile, ReadsVersion4CadDrawings) {
  TLoadedDrawing d;
  TLoadReport rep = ParseCadV4(CadV4(), d);
  ASSERT_EQ(rep.result, kLoadOk) << rep.message;
  ASSERT_EQ(d.layers.size(), 2u);
  EXPECT_EQ(d.layers[0]->Name(), "Base");
  EXPECT_EQ(d.layers[0]->ColorIndex(), 2);  // stored value minus 1
  EXPECT_EQ(d.activeLayer, 1);
  ASSERT_EQ(d.layers[0]->MemberCount(), 1);
  ASSERT_EQ(d.layers[1]->MemberCount(), 2);
  const auto* arc = dynamic_cast<const TCadArc*>(d.layers[1]->Members().At(0));
  ASSERT_NE(arc, nullptr);
  // tan(π/8), about 0.4142, the bulge of a quarter turn.
  EXPECT_NEAR(arc->Bulge(), std::tan(M_PI / 8), 1e-6);
  EXPECT_NEAR(arc->P2().y, 2, 1e-6);
  const auto* circle = dynamic_cast<const TCadCirc*>(d.layers[1]->Members().At(1));
  ASSERT_NE(circle, nullptr);  // the full turn became a circle, not a zero-length arc
  EXPECT_EQ(circle->Radius(), 3);
}

TEST(DrawingFile, RefusesWhatItCannotRead) {
  const std::string b39 = qm::test::VersionBytes(3.9f);
  std::string layoutTag = File508();
  layoutTag[kHeaderSize] = 0x11;  // layout tag ≠ 1020
  std::string kind2 = File508();
  kind2[4] = 2;
  std::string withText = File508();
  // The font table's count: after the one layer record.
  std::size_t fontTable = withText.size() - (10 + 2 + 10 + 14);
  // Setting the count to 1 claims a font the data does not contain.
  withText[fontTable + 2] = 1;
  std::string unknownEntity = File508();
  std::size_t firstEntity = kHeaderSize + 2 + 40 + 1 + 2 + 4 + 10 + 2 + 40 + 2 + 256 + 10;
  unknownEntity[firstEntity] = 0x7F;
  std::string badLayerTag = File508();
  badLayerTag[kHeaderSize + 2 + 40 + 1 + 2 + 4 + 10] = 0;
  std::string negativeCount = File508();
  // Four 0xFF bytes read as an Int32 give a layer count of −1.
  std::memset(&negativeCount[kHeaderSize + 2 + 40 + 1 + 2 + 4 + 2], 0xFF, 4);
  // One byte past the stack must be refused, not ignored.
  std::string trailing = File508() + "x";
  struct Case {
    std::string bytes;
    int result;
    const char* what;
  } cases[] = {
      {Header(b39).s, kLoadOldVersion, "version 3.9"},
      {kind2, kLoadOldVersion, "header kind 2"},
      {layoutTag, kLoadBadStructure, "layout tag"},
      {withText, kLoadBadStructure, "font table count beyond the data"},
      {unknownEntity, kLoadBadStructure, "unknown entity tag"},
      {badLayerTag, kLoadBadStructure, "unknown layer tag"},
      {negativeCount, kLoadBadStructure, "negative layer count"},
      {trailing, kLoadBadStructure, "data after the stack"},
  };
  for (const auto& c : cases) {
    TLoadedDrawing d;
    EXPECT_EQ(ParseDrawing(c.bytes, d).result, c.result) << c.what;
  }
}

TEST(DrawingFile, EveryTruncationFailsButTheMissingStack) {
  for (const std::string& file : {File508(), File507()}) {
    // For 5.08 the stack is the last 14 bytes, so the cut at size − 14 is a whole image without
    // its stack and must load. A 5.07 image has no stack; its stackAt equals its size, which the
    // loop never reaches, so every cut must fail.
    const std::size_t stackAt = file == File508() ? file.size() - 14 : file.size();
    for (std::size_t n = 0; n < file.size(); ++n) {
      // Inside the header most lengths are skipped: only 0, the multiples of 997 and the lengths
      // from kHeaderSize − 1 on are parsed.
      if (n > 0 && n < kHeaderSize - 1 && n % 997 != 0) continue;  // the preview is all alike
      TLoadedDrawing d;
      int result = ParseDrawing(file.substr(0, n), d).result;
      if (n == stackAt) EXPECT_EQ(result, kLoadOk) << n;
      else EXPECT_NE(result, kLoadOk) << n;
    }
  }
  std::string cad = CadV4();
  for (std::size_t n = 0; n < cad.size(); ++n) {
    TLoadedDrawing d;
    // No truncation of a version-4 drawing may load.
    EXPECT_NE(ParseCadV4(cad.substr(0, n), d).result, kLoadOk) << n;
  }
}

TEST(DrawingFile, NonFiniteEntitiesAreDroppedAndCounted) {
  std::string f = File508();
  std::size_t firstEntity = kHeaderSize + 2 + 40 + 1 + 2 + 4 + 10 + 2 + 40 + 2 + 256 + 10;
  double nan = std::nan("");
  std::memcpy(&f[firstEntity + 2], &nan, 8);
  double inf = INFINITY;
  std::memcpy(&f[kHeaderSize + 2], &inf, 8);  // the layout's extents
  TLoadedDrawing d;
  // The load still succeeds. The NaN entity is dropped and counted, leaving two of three members,
  // and the infinite extents fall back to EmptyBox.
  ASSERT_EQ(ParseDrawing(f, d).result, kLoadOk);
  EXPECT_EQ(d.droppedEntities, 1);
  EXPECT_EQ(d.layers[0]->MemberCount(), 2);
  EXPECT_EQ(d.extents.Min.x, EmptyBox.Min.x);
}

TEST(DrawingFile, OrphanOutlinesAreHiddenFrom508) {
  std::string f = File508();
  std::size_t firstEntity = kHeaderSize + 2 + 40 + 1 + 2 + 4 + 10 + 2 + 40 + 2 + 256 + 10;
  f[firstEntity + 2 + 32 + 2] = static_cast<char>(0x81);  // ofInChar on the line
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(f, d).result, kLoadOk);
  EXPECT_EQ(d.hiddenOrphans, 1);
  // No character owns the line, so loading clears its flags, which hides it, and counts it; it
  // stays in the layer as its member.
  EXPECT_EQ(d.layers[0]->Members().At(0)->Flags(), 0);
  EXPECT_EQ(d.layers[0]->Members().At(0)->Owner(), d.layers[0].get());
}

TEST(DrawingFile, SavingIsAtomicAndKeepsTheOldFileOnFailure) {
  TempDir dir;
  std::string path = dir / "plan.qmd";
  WriteFile(path, "old contents");
  TCadGroup layer(nullptr, 1, "Layer 1");
  layer.InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 5}));
  TDrawingToSave d;
  d.layers = {&layer};
  d.activeLayer = 0;
  d.hasCurrentLayer = true;
  // A view of zero size: refused before anything is touched.
  EXPECT_EQ(SaveDrawingFile(path, d, {0, 0, 0, nullptr}).result, kSaveNoView);
  EXPECT_EQ(ReadFile(path), "old contents");
  auto px = Preview(0xFFFFFFFFu);
  TPreviewSource preview{40, 30, 40, px.data()};
  // A read-only target is refused, also for root (who passes every access check).
  ::chmod(path.c_str(), 0444);
  TSaveReport rep = SaveDrawingFile(path, d, preview);
  EXPECT_EQ(rep.result, kSaveWriteFailed);
  // The report carries EACCES, and the old contents stay untouched.
  EXPECT_EQ(rep.error, EACCES);
  EXPECT_EQ(ReadFile(path), "old contents");
  ::chmod(path.c_str(), 0644);
  // A target in a directory that does not exist fails as a write.
  EXPECT_EQ(SaveDrawingFile(dir / "missing/plan.qmd", d, preview).result, kSaveWriteFailed);
  ASSERT_EQ(SaveDrawingFile(path, d, preview).result, kSaveOk);
  TLoadedDrawing back;
  ASSERT_EQ(LoadDrawingFile(path, false, back).result, kLoadOk);
  ASSERT_EQ(back.layers[0]->MemberCount(), 1);
  EXPECT_EQ(back.layers[0]->Members().At(0)->P2().x, 10);
  // Save → load → save is byte-identical.
  std::string again = Serialized(ToSave(back), preview), saved = ReadFile(path);
  ASSERT_EQ(again.size(), saved.size());
  auto diff = std::mismatch(again.begin(), again.end(), saved.begin());
  // The first mismatch lying at the end means that all bytes agree.
  EXPECT_EQ(diff.first - again.begin(), static_cast<long>(again.size()));
}

TEST(DrawingFile, RoutingKeepsCaseAndRecognisesHeaders) {
  // Extensions are matched without regard to case.
  EXPECT_EQ(RouteByName("/a/B.QMD", false), FileKind::Native);
  EXPECT_EQ(RouteByName("/a/old.Cad", false), FileKind::CadV4);
  EXPECT_EQ(RouteByName("/a/pic.JPG", false), FileKind::Picture);
  EXPECT_EQ(RouteByName("/a/x.dxf", false), FileKind::Dxf);
  EXPECT_EQ(RouteByName("/a/plan.v2", false), FileKind::Unknown);
  // With the snapshot flag set, a $C name routes as native whatever its ending.
  EXPECT_EQ(RouteByName("/mail/$C12.3", true), FileKind::Native);
  EXPECT_EQ(RouteByHeader(File508()), FileKind::Native);
  EXPECT_EQ(RouteByHeader(CadV4()), FileKind::CadV4);
  EXPECT_EQ(RouteByHeader("hello world"), FileKind::Unknown);
  // A dot in a directory name is no extension: .qmd is added only when the last name has none.
  EXPECT_EQ(WithDefaultExtension("/home/u/my.dir/plan"), "/home/u/my.dir/plan.qmd");
  EXPECT_EQ(WithDefaultExtension("/home/u/plan.v2"), "/home/u/plan.v2");

  TempDir dir;
  WriteFile(dir / "plan.v2", File508());
  WriteFile(dir / "notes.v2", "just text, no drawing");
  TLoadedDrawing d;
  // Under an unknown extension the header decides, so a native image loads and plain text is
  // refused.
  EXPECT_EQ(LoadDrawingFile(dir / "plan.v2", false, d).result, kLoadOk);
  EXPECT_EQ(LoadDrawingFile(dir / "notes.v2", false, d).result, kLoadBadStructure);
  EXPECT_EQ(LoadDrawingFile(dir / "none.qmd", false, d).result, kLoadMissing);
  // The name is taken literally, with no pattern matching.
  EXPECT_EQ(LoadDrawingFile(dir / "*.qmd", false, d).result, kLoadMissing);
}

namespace {

// A 5.08 drawing with `layers` empty layers.
std::string WithLayers(std::int32_t layers) {
  Bytes b = Header(qm::test::VersionBytes(5.08f));
  // The layout record with tag 1020 and a layer count comes first, then one empty layer record
  // with tag 1010 per layer. The same font table, text layout and empty stack as in the empty
  // drawing's tail close the image.
  b.i16(1020).base(0, 0, 1, 1, 0, 1, 0, true).u8(0).i16(0).i32(0).list(layers);
  for (std::int32_t i = 0; i < layers; ++i) b.i16(1010).base(0, 0, 0, 0, 0, 1, 0, true).i16(1).name256("L").list(0);
  b.list(0).i16(500).list(0);
  b.s += qm::test::EmptyStack();
  return b.s;
}

// Writes v in host byte order over four bytes starting at at; s must already hold them.
void PutInt32(std::string& s, std::size_t at, std::int32_t v) { std::memcpy(&s[at], &v, 4); }

}  // namespace

TEST(DrawingFile, NativeDrawingsLoadUnderEveryDrawingExtension) {
  // Saving writes the native format under any name but .dxf/.plt, so the
  // header decides; the extension only matters for version-4 files.
  const std::string v508 = File508(), v4 = CadV4(), v39 = Header(qm::test::VersionBytes(3.9f)).s;
  struct Case {
    const char* name;
    const std::string& bytes;
    int result;
  } cases[] = {
      {"plan.qmd", v508, kLoadOk},         {"plan.cad", v508, kLoadOk},
      {"plan.TXT", v508, kLoadOk},         {"plan.v2", v508, kLoadOk},
      {"old.cad", v4, kLoadOk},            {"old.qmd", v4, kLoadBadStructure},
      {"old.txt", v4, kLoadBadStructure},  {"old.v2", v4, kLoadOk},
      {"ancient.cad", v39, kLoadOldVersion}, {"ancient.txt", v39, kLoadOldVersion},
      {"ancient.qmd", v39, kLoadOldVersion},
  };
  TempDir dir;
  // Per the table, a version-4 image loads only under .cad and .v2, and a 3.9 header is reported
  // too old whatever the name.
  for (const auto& c : cases) {
    WriteFile(dir / c.name, c.bytes);
    TLoadedDrawing d;
    TLoadReport rep = LoadDrawingFile(dir / c.name, false, d);
    EXPECT_EQ(rep.result, c.result) << c.name << ": " << rep.message;
    if (c.result == kLoadOk) {
      EXPECT_FALSE(d.layers.empty()) << c.name;
    }
  }
  // An undo snapshot is a native drawing whatever its name ends in.
  WriteFile(dir / "$C12.3", v4);
  TLoadedDrawing d;
  // With the snapshot flag a version-4 image is refused and a native one loads.
  EXPECT_EQ(LoadDrawingFile(dir / "$C12.3", true, d).result, kLoadBadStructure);
  WriteFile(dir / "$C12.4", v508);
  EXPECT_EQ(LoadDrawingFile(dir / "$C12.4", true, d).result, kLoadOk);
}

TEST(DrawingFile, MoreLayersThanALayoutHoldsIsABadCount) {
  // Layer indexes are Int16: a layout holds at most 32767 layers.
  TLoadedDrawing d;
  // 32768 layers exceed Int16, so the count is refused as BadCount before any layer is kept.
  TLoadReport rep = ParseDrawing(WithLayers(32768), d);
  EXPECT_EQ(rep.result, kLoadBadStructure);
  EXPECT_EQ(rep.error, StreamError::BadCount);
  EXPECT_TRUE(d.layers.empty());
  rep = ParseDrawing(WithLayers(32767), d);
  ASSERT_EQ(rep.result, kLoadOk) << rep.message;
  EXPECT_EQ(d.layers.size(), 32767u);
  // Layers are numbered from 0, so the last of 32767 is 32766.
  EXPECT_EQ(d.layers.back()->Layer(), 32766);
}

TEST(DrawingFile, ARefusedFileLeavesTheIdCounterAlone) {
  constexpr std::int32_t kHuge = 2000000000;
  std::string withHugeId = File508();
  // The flags sit 34 bytes after the 2-byte tag and the id follows at 36. The first entity and the
  // first layer both get the huge id.
  PutInt32(withHugeId, qm::test::kFirstEntityAt + 2 + 36, kHuge);  // the line's id
  PutInt32(withHugeId, qm::test::kFirstLayerAt + 2 + 36, kHuge);   // the layer's id
  // Cutting 30 bytes off the end loses the tail after the ids were read.
  std::string truncated = withHugeId.substr(0, withHugeId.size() - 30);
  std::string badTag = withHugeId;
  // The arc's tag follows the 40-byte line record, so the line with its huge id has been read
  // before the refusal.
  badTag[qm::test::kFirstEntityAt + 2 + 40] = 0x7F;  // the arc's tag, after the line was read
  std::string withText = withHugeId;
  // The font count's byte, found as in RefusesWhatItCannotRead by counting back past the 14-byte
  // stack: size − 34 either way.
  withText[withText.size() - 14 - 22 + 2] = 1;  // a font in the font table
  std::string cad = CadV4();
  struct Case {
    const char* what;
    std::string bytes;
    bool v4;
  } cases[] = {
      {"truncated", truncated, false},
      {"unknown entity tag", badTag, false},
      {"holds text", withText, false},
      {"version-4 drawing cut short", cad.substr(0, cad.size() - 3), true},
  };
  TCadObj::ResetIdCounter();
  TCadLine before(TPointD{0, 0}, TPointD{1, 1});
  const std::int32_t counter = TCadObj::IdCounter();
  // Each refusal must leave the counter where it was and no layers behind, so stored ids take
  // effect only once a whole image is accepted.
  for (const auto& c : cases) {
    TLoadedDrawing d;
    int result = c.v4 ? ParseCadV4(c.bytes, d).result : ParseDrawing(c.bytes, d).result;
    EXPECT_NE(result, kLoadOk) << c.what;
    EXPECT_EQ(TCadObj::IdCounter(), counter) << c.what;
    EXPECT_TRUE(d.layers.empty()) << c.what;
  }
  // The whole file read: the counter is raised to the largest stored id,
  // wherever in the file it was (here the first entity of three).
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(withHugeId, d).result, kLoadOk);
  EXPECT_EQ(TCadObj::IdCounter(), kHuge);
  TCadObj::ResetIdCounter();
  ASSERT_EQ(ParseDrawing(File508(), d).result, kLoadOk);
  TCadLine next(TPointD{0, 0}, TPointD{1, 1});
  // File508's largest stored id is 500, so the next new entity gets 501.
  EXPECT_EQ(next.Id(), 501);
  // A drawing without stored ids keeps those its entities drew.
  TCadObj::ResetIdCounter();
  ASSERT_EQ(ParseCadV4(CadV4(), d).result, kLoadOk);
  // A version-4 drawing stores no ids, so its entities drew fresh ones; the last one made, the
  // second member of the second layer, holds the counter's value.
  EXPECT_EQ(TCadObj::IdCounter(), d.layers[1]->Members().At(1)->Id());
  // Reset again so that later tests do not start from this drawing's ids.
  TCadObj::ResetIdCounter();
}

TEST(DrawingFile, Version4OnlyAFullTurnBecomesACircle) {
  const float twoPi = static_cast<float>(2 * M_PI);
  enum Expect { Arc, Circle, Dropped };
  struct Case {
    const char* what;
    qm::test::V4Arc arc;
    Expect expect;
  } cases[] = {
      {"quarter", {0, 0, 2, 0, static_cast<float>(M_PI / 2), 1}, Arc},
      {"full turn, counter-clockwise", {1, 1, 3, 0, twoPi, 1}, Circle},
      {"full turn, clockwise", {1, 1, -3, 0, twoPi, 1}, Circle},
      {"full turn from 1", {1, 1, 3, 1, 1 + twoPi, 1}, Circle},
      {"equal angles", {1, 1, 3, 1, 1, 1}, Circle},
      {"two turns", {1, 1, 3, 0, 2 * twoPi, 1}, Circle},
      {"all but a hair (the bulge would overflow)", {1, 1, 3, 1, 1 - 6e-7f, 1}, Circle},
      {"a tiny sweep", {1, 1, 3, 0.5f, 0.5f + 6e-7f, 1}, Arc},
      {"a tiny clockwise sweep", {1, 1, -3, 0.5f, 0.5f - 6e-7f, 1}, Arc},
      {"radius 0", {1, 1, 0, 0, 1, 1}, Dropped},
      {"radius NaN", {1, 1, std::nanf(""), 0, 1, 1}, Dropped},
  };
  // A full turn, two turns or equal angles become a circle of radius 3. With a positive radius, an
  // end just below the start sweeps almost a full turn, whose bulge nears tan(π/2), so it becomes
  // a circle too. A tiny sweep in either direction stays an arc, and a radius of 0 or NaN drops
  // the entity.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLoadedDrawing d;
    TLoadReport rep = ParseCadV4(qm::test::CadV4With({c.arc}), d);
    ASSERT_EQ(rep.result, kLoadOk) << rep.message;
    ASSERT_EQ(d.layers.size(), 2u);
    const int members = d.layers[1]->MemberCount();
    // Dropped arcs are counted both in the drawing and in the report.
    EXPECT_EQ(d.droppedEntities, c.expect == Dropped ? 1 : 0);
    EXPECT_EQ(rep.droppedEntities, d.droppedEntities);
    if (c.expect == Dropped) {
      EXPECT_EQ(members, 0);
      continue;
    }
    ASSERT_EQ(members, 1);
    const TCadObj* e = d.layers[1]->Members().At(0);
    if (c.expect == Circle) {
      const auto* circle = dynamic_cast<const TCadCirc*>(e);
      ASSERT_NE(circle, nullptr);
      EXPECT_EQ(circle->Radius(), 3);
    } else {
      const auto* arc = dynamic_cast<const TCadArc*>(e);
      ASSERT_NE(arc, nullptr);
      // Computed in double from the float angles; the bulge is tan(sweep/4), so the quarter case
      // gives tan(π/8) ≈ 0.4142.
      const double sweep = static_cast<double>(c.arc.end) - static_cast<double>(c.arc.start);
      EXPECT_NEAR(arc->Bulge(), std::tan(sweep / 4), 1e-9);
    }
  }
}

TEST(DrawingFile, WorkingFlagBitsAreNeverWritten) {
  TCadGroup layer(nullptr, 1, "Layer 1");
  TCadObj* line = layer.InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 5}));
  TCadObj* circle = layer.InsertMember(std::make_unique<TCadCirc>(TPointD{3, 3}, 1.0));
  // Every working bit is set, plus a Kind of 7; only ofVisible and ofMarked may reach the image.
  line->SetFlags(ofVisible | ofMarked | ofChainFwd | ofChainBack | ofVisited | ofPreview | ofShowDir);
  line->SetKind(7);
  circle->SetFlags(ofVisible | ofPreview);
  TDrawingToSave d;
  d.layers = {&layer};
  d.activeLayer = 0;
  d.hasCurrentLayer = true;
  auto px = Preview();
  const std::string bytes = Serialized(d, {40, 30, 40, px.data()});
  std::uint16_t stored = 0;
  // The flags word lies 34 bytes after the first entity's 2-byte tag.
  std::memcpy(&stored, &bytes[qm::test::kFirstEntityAt + 2 + 34], 2);
  EXPECT_EQ(stored, ofVisible | ofMarked);
  // Save → load → save gives the same bytes, working bits or not.
  TLoadedDrawing back;
  ASSERT_EQ(ParseDrawing(bytes, back).result, kLoadOk);
  const std::string again = Serialized(ToSave(back), {40, 30, 40, px.data()});
  ASSERT_EQ(again.size(), bytes.size());
  EXPECT_EQ(std::mismatch(again.begin(), again.end(), bytes.begin()).first - again.begin(),
            static_cast<long>(again.size()));
}

TEST(DrawingFile, AStackBlockIsKeptAndWrittenBackUnchanged) {
  const std::string stack = qm::test::TwoFieldStack();
  const std::string file = File508("Walls", stack);
  TLoadedDrawing d;
  TLoadReport rep = ParseDrawing(file, d);
  ASSERT_EQ(rep.result, kLoadOk) << rep.message;
  // The stack block is kept byte for byte.
  EXPECT_EQ(StackBlockBytes(d.stack), stack);
  auto px = Preview();
  const std::string saved = Serialized(ToSave(d), {40, 30, 40, px.data()});
  // It is also written back as the image's last bytes.
  EXPECT_TRUE(saved.substr(saved.size() - stack.size()) == stack);
  TLoadedDrawing back;
  ASSERT_EQ(ParseDrawing(saved, back).result, kLoadOk);
  EXPECT_EQ(StackBlockBytes(back.stack), stack);
  EXPECT_TRUE(Serialized(ToSave(back), {40, 30, 40, px.data()}) == saved);
  // A damaged stack block refuses the file.
  for (std::size_t cut : {std::size_t(1), std::size_t(150), stack.size() - 1}) {
    TLoadedDrawing broken;
    // Each cut, from one byte up to all but the last, must be refused.
    EXPECT_EQ(ParseDrawing(File508("Walls", stack.substr(0, cut)), broken).result, kLoadBadStructure) << cut;
  }
  std::string badString = stack;
  badString[14 + 268] = 7;  // the first line's tag: neither 6 nor 12
  TLoadedDrawing broken;
  TLoadReport bad = ParseDrawing(File508("Walls", badString), broken);
  EXPECT_EQ(bad.result, kLoadBadStructure);
  // The report names the kind of fault as BadString.
  EXPECT_EQ(bad.error, StreamError::BadString);
}

TEST(DrawingFile, TheReportCountsDroppedEntities) {
  std::string f = File508();
  double nan = std::nan("");
  std::memcpy(&f[qm::test::kFirstEntityAt + 2], &nan, 8);
  // The arc record starts after the 40-byte line and its own 2-byte tag; P2.x lies 16 bytes into
  // it.
  std::memcpy(&f[qm::test::kFirstEntityAt + 2 + 40 + 2 + 16], &nan, 8);  // the arc's P2.x
  TLoadedDrawing d;
  TLoadReport rep = ParseDrawing(f, d);
  ASSERT_EQ(rep.result, kLoadOk);
  EXPECT_EQ(rep.droppedEntities, 2);
  // With both entities dropped, one of the three members is left.
  EXPECT_EQ(d.layers[0]->MemberCount(), 1);
}
