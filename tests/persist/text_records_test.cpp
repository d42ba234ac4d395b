// The text records of the drawing file: round trip, hostile input, old
// index outlines, orphan outlines and the version-4 text file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawing_fixtures.h"
#include "text_fixtures.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "persist/text_records.h"

namespace qm {
namespace {

using test::Bytes;
using test::SampleText;
using test::TextV4;

// Two layers, "A" on layer 0 and "B" on layer 1, each holding one visible line from (0,0) to
// (1,1).
std::vector<std::unique_ptr<TCadGroup>> TwoLayers() {
  std::vector<std::unique_ptr<TCadGroup>> layers;
  for (int i = 0; i < 2; ++i) {
    layers.push_back(std::make_unique<TCadGroup>(nullptr, static_cast<std::int16_t>(i), i ? "B" : "A"));
    layers.back()->SetLayer(static_cast<std::int16_t>(i));
    layers.back()->InsertMember(std::make_unique<TCadLine>(static_cast<std::int16_t>(i), nullptr, ofVisible,
                                                           TPointD{0, 0}, TPointD{1, 1}));
  }
  return layers;
}

// Serializes the borrowed layers, the text and a stack block built from the given bytes, along
// with a one-pixel preview; a failed save shows up as a test failure, and the function still
// returns whatever bytes were written.
std::string Save(const std::vector<std::unique_ptr<TCadGroup>>& layers, const TTextRecords* text,
                 std::string_view stack = {}) {
  TDrawingToSave d;
  for (const auto& l : layers) d.layers.push_back(l.get());
  d.text = text;
  const TStackRecords records = test::StackRecords(stack);
  d.stack = &records;
  std::uint32_t px = 0xFFFFFFFF;
  TPreviewSource preview{1, 1, 1, &px};
  std::string bytes;
  EXPECT_EQ(SerializeDrawing(d, preview, bytes).result, kSaveOk);
  return bytes;
}

// Where the text part begins in a file made by Save(TwoLayers(), ...).
std::size_t TextAt(const std::string& bytes, const TTextRecords& t, std::string_view stack) {
  std::string tail;
  TDrawingWriter w(tail);
  WriteFontTable(w, t.fonts);
  WriteTextLayout(w, t.paragraphs);
  // The text part ends right where the stack block begins. Its start is therefore the file size
  // minus the size of the text written again on its own and minus the stack bytes; when no stack
  // is given, the 14 bytes of an empty stack block are subtracted instead.
  return bytes.size() - tail.size() - (stack.empty() ? 14 : stack.size());
}

TEST(TextRecords, TextRoundTripsByteForByte) {
  const TTextRecords text = SampleText();
  const std::string stack = test::TwoFieldStack();
  const auto layers = TwoLayers();
  const std::string first = Save(layers, &text, stack);
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(first, d).result, kLoadOk);
  EXPECT_EQ(d.text, text);
  EXPECT_EQ(StackBlockBytes(d.stack), stack);
  const std::string second = Save(d.layers, &d.text, StackBlockBytes(d.stack));
  // The header part is left out of the comparison; everything after it must come back byte for
  // byte.
  EXPECT_EQ(second.substr(kHeaderSize), first.substr(kHeaderSize));
}

TEST(TextRecords, DamagedTextIsRefusedWithoutATrace) {
  const TTextRecords text = SampleText();
  const auto layers = TwoLayers();
  const std::string good = Save(layers, &text);
  const std::size_t at = TextAt(good, text, {});
  // Offsets inside the text part: the font table's first record (kind 0).
  const std::size_t fontTable = at;
  // The font table opens with a 10-byte list header before its first record.
  const std::size_t firstFont = fontTable + 10;
  const std::size_t descLength = firstFont + 1 + 2 + 15;  // kind, tag, length, "Liberation Sans"
  // The four-byte description length is followed by the 28 bytes of LOGFONT numbers and then the
  // 32-byte face name; filling all 32 bytes leaves the name without a terminating zero.
  const std::size_t faceName = descLength + 4 + 28;
  std::size_t textLayout = firstFont;
  {
    std::string tmp;
    TDrawingWriter w(tmp);
    WriteFontTable(w, text.fonts);
    // The layout starts where the font table ends, found by writing the table alone to a scratch
    // string.
    textLayout = at + tmp.size();
  }
  // Each offset adds the parent's tag, its fixed fields and a 10-byte list header. Each tag case
  // writes the little-endian tag of a different record kind; for example "\xF5\x01" is 0x01F5,
  // which is 501.
  const std::size_t paragraph = textLayout + 2 + 10;
  const std::size_t baseline = paragraph + 2 + 2 + 8 + 8 + 48 + 2 + 2 + 4 + 10;
  const std::size_t character = baseline + 2 + 4 + 48 + 8 + 8 + 60 + 2 + 10;
  const std::size_t outline = character + 2 + 40 + 10;
  // The count cases overwrite the Int32 that starts 2 bytes into the list header before a record,
  // with the values 2147483647, 65536 and 268435456.
  struct Case {
    std::size_t offset;
    std::string bytes;
    StreamError error;
    const char* what;
  } cases[] = {
      {descLength, std::string("\x3D", 1), StreamError::BadValue, "font description of 61 bytes"},
      {faceName, std::string(32, 'x'), StreamError::BadString, "face name without its zero"},
      {textLayout, std::string("\xF5\x01", 2), StreamError::BadTag, "text layout tag 501"},
      {paragraph, std::string("\xF4\x01", 2), StreamError::BadTag, "paragraph tag 500"},
      {baseline, std::string("\xF7\x01", 2), StreamError::BadTag, "baseline tag 503"},
      {character, std::string("\xF6\x01", 2), StreamError::BadTag, "character tag 502"},
      {outline, std::string("\x0A\x04", 2), StreamError::BadTag, "outline tag 1034"},
      {paragraph - 8, std::string("\xFF\xFF\xFF\x7F", 4), StreamError::BadCount, "paragraph count"},
      {character - 8, std::string("\x00\x00\x01\x00", 4), StreamError::BadCount, "character count"},
      {outline - 8, std::string("\x00\x00\x00\x10", 4), StreamError::BadCount, "outline count"},
  };
  for (const Case& c : cases) {
    std::string bad = good;
    bad.replace(c.offset, c.bytes.size(), c.bytes);
    if (bad == good) continue;  // a tag that is already right
    TLoadedDrawing d;
    // A refused file must leave no layers or text behind and must not use up any object ids.
    const std::int32_t counter = TCadObj::IdCounter();
    TLoadReport rep = ParseDrawing(bad, d);
    EXPECT_EQ(rep.result, kLoadBadStructure) << c.what;
    EXPECT_EQ(rep.error, c.error) << c.what;
    EXPECT_TRUE(d.layers.empty() && d.text.empty()) << c.what;
    EXPECT_EQ(TCadObj::IdCounter(), counter) << c.what;
  }
  // Every cut inside the text fails; a cut right after it is a file without
  // its stack block.
  for (std::size_t n = at; n < good.size(); ++n) {
    TLoadedDrawing d;
    const int result = ParseDrawing(std::string_view(good).substr(0, n), d).result;
    // good.size() - 14 is exactly where the text ends and the empty stack block begins.
    if (n == good.size() - 14)
      EXPECT_EQ(result, kLoadOk) << n;
    else
      EXPECT_NE(result, kLoadOk) << n;
  }
}

// Each case spoils one value of the first character. The load still succeeds, counts that
// character as dropped, and keeps only the second character, unchanged.
TEST(TextRecords, NonFiniteCharactersAreDroppedAndCounted) {
  TTextRecords text = SampleText();
  auto& chars = text.paragraphs[0].lines[0].chars;
  struct Case {
    void (*spoil)(TCharacterRecord&);
    const char* what;
  } cases[] = {
      {[](TCharacterRecord& c) { c.corners[2].y = INFINITY; }, "corner"},
      {[](TCharacterRecord& c) { c.height = NAN; }, "height"},
      {[](TCharacterRecord& c) { c.aspect = -INFINITY; }, "aspect"},
      {[](TCharacterRecord& c) { c.angle = NAN; }, "angle"},
      {[](TCharacterRecord& c) { c.width = NAN; }, "width"},
  };
  for (const Case& c : cases) {
    TTextRecords t = text;
    c.spoil(t.paragraphs[0].lines[0].chars[0]);
    TLoadedDrawing d;
    TLoadReport rep = ParseDrawing(Save(TwoLayers(), &t), d);
    ASSERT_EQ(rep.result, kLoadOk) << c.what;
    EXPECT_EQ(rep.droppedCharacters, 1) << c.what;
    ASSERT_EQ(d.text.paragraphs[0].lines[0].chars.size(), 1u) << c.what;
    EXPECT_EQ(d.text.paragraphs[0].lines[0].chars[0], chars[1]) << c.what;
  }
}

TEST(TextRecords, StaleOutlineMembersAreDroppedAndUnclaimedOnesHidden) {
  const TTextRecords text = SampleText();
  auto layers = TwoLayers();
  // Two outline members on layer A: one duplicates the first character's
  // arc (id 102), the other matches nothing.
  for (std::int32_t id : {102, 9999}) {
    // Id 102 is the first character's second outline (character id 100 plus 2, the tag-1002 arc),
    // while 9999 belongs to no character.
    auto e = std::make_unique<TCadLine>(0, nullptr, ofVisible, TPointD{0, 0}, TPointD{3, 3});
    e->AdoptStoredId(id);
    layers[0]->InsertMember(std::move(e));
  }
  std::string bytes = Save(layers, &text);
  // Line records are 42 bytes here. The byte after the tag, the four coordinates and the layer is
  // the flag byte; it is set to 1|0x80 for the two added lines (members 1 and 2), the value
  // outline members carry.
  for (int member : {1, 2}) bytes[test::kFirstEntityAt + member * 42 + 2 + 32 + 2] = static_cast<char>(0x81);
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(bytes, d).result, kLoadOk);
  EXPECT_EQ(d.staleOutlines, 1);
  EXPECT_EQ(d.hiddenOrphans, 1);
  // The stale duplicate is removed, leaving the original line and the hidden orphan, whose flags
  // are all cleared.
  ASSERT_EQ(d.layers[0]->MemberCount(), 2);
  const TCadObj* hidden = d.layers[0]->Members().Last();
  EXPECT_EQ(hidden->Id(), 9999);
  EXPECT_EQ(hidden->Flags(), 0);
}

TEST(TextRecords, OldIndexOutlinesAreCopiedAndLeaveTheLayer) {
  const std::string file = test::File507WithIndexOutlines();
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(file, d).result, kLoadOk);
  // Of the indexes {0, 2, 3, 7, −1}, only 0 (a line) and 2 (the arc with bulge 0.5) become outline
  // records, and they keep that order.
  const auto& outline = d.text.paragraphs[0].lines[0].chars[0].outline;
  ASSERT_EQ(outline.size(), 2u);
  EXPECT_EQ(outline[0].tag, 1001);
  EXPECT_EQ(outline[1].tag, 1002);
  EXPECT_EQ(outline[1].bulge, 0.5);
  EXPECT_EQ(outline[0].flags, ofVisible | ofInChar);
  // Each copy gets an id of its own.
  EXPECT_NE(outline[0].id, outline[1].id);
  EXPECT_EQ(d.badOutlineIndexes, 3);  // the dropped member and two outside the layer
  // Copied members leave the layer, and so does member 3 although it was dropped, so only the
  // plain line starting at (5,5) remains.
  ASSERT_EQ(d.layers[0]->MemberCount(), 1);
  EXPECT_EQ(d.layers[0]->Members().First()->P1().x, 5);
}

TEST(TextRecords, TextWithoutLayersGetsALayer) {
  const TTextRecords text = SampleText();
  TLoadedDrawing d;
  ASSERT_EQ(ParseDrawing(Save({}, &text), d).result, kLoadOk);
  ASSERT_EQ(d.layers.size(), 1u);
  EXPECT_TRUE(d.addedTextLayer);
  EXPECT_EQ(d.layers[0]->Name(), "Layer 1");
  EXPECT_EQ(d.layers[0]->ColorIndex(), 0);
}

TEST(TextRecords, Version4TextFilesAreRead) {
  TLoadedDrawing d;
  const std::string file = TextV4();
  ASSERT_EQ(ParseTextV4(file, d).result, kLoadOk);
  // The version-4 file yields three layers: a "Text" layer, the stored "Cuts" layer with the
  // colour index 4 written after its name, and a "Frames" layer whose one rectangle (0,0)–(4,3)
  // comes back as four members.
  ASSERT_EQ(d.layers.size(), 3u);
  EXPECT_EQ(d.layers[0]->Name(), "Text");
  EXPECT_EQ(d.layers[1]->Name(), "Cuts");
  EXPECT_EQ(d.layers[1]->ColorIndex(), 4);
  EXPECT_GE(d.layers[1]->MemberCount(), 3);
  EXPECT_EQ(d.layers[2]->Name(), "Frames");
  EXPECT_EQ(d.layers[2]->ColorIndex(), 2);
  EXPECT_EQ(d.layers[2]->MemberCount(), 4);
  ASSERT_EQ(d.textV4.size(), 1u);
  EXPECT_FLOAT_EQ(d.textV4[0].lineSpace, 4);
  ASSERT_EQ(d.textV4[0].lines.size(), 1u);
  const TTextV4Line& line = d.textV4[0].lines[0];
  EXPECT_EQ(line.origin.x, 10);
  EXPECT_FLOAT_EQ(line.third, 50);
  EXPECT_FLOAT_EQ(line.wordSpace, 0.8);
  ASSERT_EQ(line.chars.size(), 2u);
  EXPECT_EQ(line.chars[0].code, 'H');
  EXPECT_EQ(line.chars[0].fontName, "Box7");
  EXPECT_EQ(line.chars[0].insertAt, 0);  // negative becomes 0
  // Corner 1 of the second character is 10 + k + 1 with k = 1, which gives 12.
  EXPECT_EQ(line.chars[1].corners[1].x, 12);
  EXPECT_EQ(line.chars[0].kernMode, 'W');
  // Every cut fails, and a record of an unknown type is damage.
  for (std::size_t n = 0; n < file.size(); ++n) {
    TLoadedDrawing cut;
    EXPECT_NE(ParseTextV4(std::string_view(file).substr(0, n), cut).result, kLoadOk) << n;
  }
  std::string unknown = file;
  // 0x07DB is 2011, the line record's tag; lowering its first byte to 0x10 turns it into 0x0710, a
  // type the reader does not know.
  const std::size_t lineRecord = unknown.find(std::string("\xDB\x07", 2));
  ASSERT_NE(lineRecord, std::string::npos);
  unknown[lineRecord] = 0x10;
  EXPECT_EQ(ParseTextV4(unknown, d).result, kLoadBadStructure);
}

}  // namespace
}  // namespace qm
