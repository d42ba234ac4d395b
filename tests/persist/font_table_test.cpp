/*
 * Tests the font table's on-disk layout by writing records with WriteFontTable, checking bytes at
 * fixed offsets, and reading them back with ReadFontTable. A table is a 10-byte list header, then
 * per record a kind byte and a tagged name. TrueType records add a sized 60-byte log font and a
 * 16-bit height. Damaged tables must fail with a specific StreamError and leave the caller's
 * vector untouched.
 */
#include <gtest/gtest.h>

#include "persist/font_table.h"

using namespace qm;

namespace {

// Sets fields away from their defaults so each can be found at its own offset in the log font.
TLogFont ArialBold() {
  TLogFont lf;
  lf.lfHeight = -2048;
  lf.lfWeight = 700;
  lf.lfItalic = 1;
  lf.lfCharSet = 1;
  lf.lfOutPrecision = 7;
  lf.lfClipPrecision = 2;
  lf.lfPitchAndFamily = 2;
  lf.lfFaceName = "Arial";
  return lf;
}

std::string Bytes(const std::vector<TFontRecord>& recs) {
  std::string out;
  TDrawingWriter w(out);
  WriteFontTable(w, recs);
  return out;
}

}  // namespace

TEST(FontTable, LayoutFieldByField) {
  std::vector<TFontRecord> recs = {{FontKind::TrueType, "Arial", ArialBold(), 2048},
                                   {FontKind::Vector, "Caf\xC3\xA9", {}, 0}};
  std::string b = Bytes(recs);
  // header 10; TrueType: kind 1 + name 2+5 + 4 + 60 + 2; vector: 1 + 2+4.
  ASSERT_EQ(b.size(), 10u + 74u + 7u);
  EXPECT_EQ(b.substr(0, 2), std::string("\x32\x00", 2));
  EXPECT_EQ(b[10], 0);                                 // kind TrueType
  EXPECT_EQ(b.substr(11, 7), std::string("\x06\x05" "Arial"));
  // 60 is the byte size of the log font that follows; the reader refuses any other value, as the
  // 61 case below shows.
  EXPECT_EQ(b.substr(18, 4), std::string("\x3C\0\0\0", 4));
  EXPECT_EQ(b.substr(22, 4), std::string("\x00\xF8\xFF\xFF", 4));  // lfHeight −2048
  EXPECT_EQ(b.substr(38, 4), std::string("\xBC\x02\0\0", 4));      // lfWeight 700
  EXPECT_EQ(b[42], 1);                                 // lfItalic
  EXPECT_EQ(b[45], 1);                                 // lfCharSet
  EXPECT_EQ(b.substr(50, 6), std::string("Arial\0", 6));
  // Offset 82 is 22 plus the 60-byte log font; 2048 is 0x0800 in little-endian order.
  EXPECT_EQ(b.substr(82, 2), std::string("\x00\x08", 2));  // height 2048
  EXPECT_EQ(b[84], 1);                                 // kind vector
  // UTF-8 "é" (C3 A9) becomes the single byte E9, so the length is 4; the round trip below
  // restores UTF-8.
  EXPECT_EQ(b.substr(85, 6), std::string("\x06\x04" "Caf\xE9"));  // Windows-1252 in the file

  TDrawingReader r(b);
  std::vector<TFontRecord> back;
  ASSERT_TRUE(ReadFontTable(r, back));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(back, recs);
}

TEST(FontTable, FaceNameIsCutAt31Bytes) {
  TLogFont lf = ArialBold();
  lf.lfFaceName = std::string(40, 'x');
  std::string out;
  TDrawingWriter w(out);
  WriteLogFont(w, lf);
  // The face field is the last 32 bytes and always ends in NUL, so 40 characters keep 31.
  ASSERT_EQ(out.size(), 60u);
  EXPECT_EQ(out[59], '\0');
  TDrawingReader r(out);
  EXPECT_EQ(ReadLogFont(r).lfFaceName, std::string(31, 'x'));
  // Non-Latin text has no Windows-1252 byte: it is replaced, never spills.
  EXPECT_EQ(FaceNameBytes("\xE6\x98\x8E\xE6\x9C\x9D"), "??");
}

TEST(FontTable, HostileTablesAreRefusedWithoutChange) {
  std::string good = Bytes({{FontKind::TrueType, "Arial", ArialBold(), 2048}});
  std::string badKind = good;
  badKind[10] = 7;
  std::string badSize = good;
  badSize[18] = 61;
  std::string hugeCount = good;
  // The count field at bytes 2–5 becomes 0x7F0000FF.
  hugeCount[2] = '\xFF';
  hugeCount[5] = '\x7F';
  struct Case {
    std::string bytes;
    StreamError error;
  } cases[] = {
      {good.substr(0, good.size() - 1), StreamError::Truncated},
      {badKind, StreamError::BadValue},
      {badSize, StreamError::BadValue},
      {hugeCount, StreamError::BadCount},
  };
  for (const Case& c : cases) {
    // Prefilled so each case can check that a failed read leaves the output unchanged.
    std::vector<TFontRecord> out = {{FontKind::Vector, "kept", {}, 0}};
    TDrawingReader r(c.bytes);
    EXPECT_FALSE(ReadFontTable(r, out));
    EXPECT_EQ(r.error(), c.error);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "kept");
  }
}
