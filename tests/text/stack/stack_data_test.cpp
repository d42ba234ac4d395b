/*
 * Checks the readers behind stacked data. ReadCsv splits delimited text into records of cells and
 * reports the line of an unclosed quote, and GuessDelimiter picks the separator. DecodeDataBytes
 * turns file bytes into UTF-8, and ReadTextLines makes one item per non-empty line.
 * ReadDataForFields matches columns to field names, by header when there is one and by position
 * otherwise.
 */
#include "text/stack/stack_data.h"

#include <gtest/gtest.h>

namespace qm::text {
namespace {

using Records = std::vector<std::vector<std::string>>;

TEST(StackData, CsvCells) {
  struct Case {
    const char* what;
    std::string text;
    Records expected;
  };
  // A line break inside quotes becomes a single space in the cell, and a lone CR ends a record
  // just as LF and CRLF do.
  const Case cases[] = {
      {"plain", "a,b\r\nc,d\n", {{"a", "b"}, {"c", "d"}}},
      {"quoted with doubled quotes", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
      {"a line break in a cell", "\"two\r\nlines\",y\n", {{"two lines", "y"}}},
      {"blanks kept", " a , b ", {{" a ", " b "}}},
      {"a quote in an unquoted cell", "12\" plate,z", {{"12\" plate", "z"}}},
      {"text after a closing quote", "\"ab\"cd,e", {{"abcd", "e"}}},
      {"empty cells", "a,,\n", {{"a", "", ""}}},
      {"CR lines", "a\rb", {{"a"}, {"b"}}},
  };
  for (const Case& c : cases) {
    Records r;
    std::string message;
    EXPECT_TRUE(ReadCsv(c.text, ',', r, message)) << c.what;
    EXPECT_EQ(r, c.expected) << c.what;
  }
  Records r;
  std::string message;
  EXPECT_FALSE(ReadCsv("a,b\nc,\"open\nd\n", ',', r, message));
  EXPECT_NE(message.find("line 2"), std::string::npos) << message;
}

TEST(StackData, DelimitersAndEncodings) {
  // The expected ';' shows that the five commas of the second line do not outweigh the three
  // semicolons of the first.
  EXPECT_EQ(GuessDelimiter("a;b;c,d\n1,2,3,4,5"), ';');
  EXPECT_EQ(GuessDelimiter("a\tb"), '\t');
  EXPECT_EQ(GuessDelimiter("a;b,c"), ',');  // a tie
  EXPECT_EQ(GuessDelimiter("\"x;y;z\",b"), ',');  // quoted ones do not count
  struct Case {
    const char* what;
    std::string bytes;
    TDataEncoding encoding;
    std::string utf8;
  };
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA9", TDataEncoding::Auto, "\xC3\xA9"},
      {"UTF-16LE mark", std::string("\xFF\xFE\xE9\x00", 4), TDataEncoding::Auto, "\xC3\xA9"},
      {"UTF-16BE mark", std::string("\xFE\xFF\x00\xE9", 4), TDataEncoding::Auto, "\xC3\xA9"},
      {"valid UTF-8", "\xC3\xA9", TDataEncoding::Auto, "\xC3\xA9"},
      {"Windows-1252", "\xE9\x80", TDataEncoding::Auto, "\xC3\xA9\xE2\x82\xAC"},
      {"asked for Windows-1252", "\xC3\xA9", TDataEncoding::Cp1252, "\xC3\x83\xC2\xA9"},
  };
  for (const Case& c : cases) {
    std::string out, message;
    EXPECT_TRUE(DecodeDataBytes(c.bytes, c.encoding, out, message)) << c.what;
    EXPECT_EQ(out, c.utf8) << c.what;
  }
  std::string out, message;
  // A UTF-16LE mark followed by a lone high surrogate, 0xD800, cannot be decoded, so the call
  // fails.
  EXPECT_FALSE(DecodeDataBytes(std::string("\xFF\xFE\x00\xD8", 4), TDataEncoding::Auto, out, message));
}

TEST(StackData, TextLinesAndFields) {
  std::vector<std::string> items;
  std::int64_t cuts = 0;
  std::string message;
  const std::string longLine(300, 'x');
  // Four lines go in. The empty one is dropped, the tab becomes a space and the byte 0x01
  // vanishes, giving " two". The 300-character line is cut to 255, and that cut is counted once in
  // cuts.
  ASSERT_TRUE(ReadTextLines("one\r\n\n\tt\x01wo\r" + longLine, items, cuts, message));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], " two");
  EXPECT_EQ(items[2].size(), 255u);
  EXPECT_EQ(cuts, 1);

  const std::vector<std::string> names{"Name", "Serial"};
  TDataOptions o;
  // Only Serial has a column here, so given marks it alone and its values fill items[1]. The
  // unmatched Extra column is reported as skipped.
  TDataForFields d = ReadDataForFields("Serial;Extra\n1;a\n2;b\n", true, o, names, 0);
  ASSERT_TRUE(d.ok) << d.message;
  EXPECT_EQ(d.given, (std::vector<bool>{false, true}));
  EXPECT_EQ(d.items[1], (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(d.skippedColumns, std::vector<std::string>{"Extra"});
  // No header: by position; a short row keeps its plate.
  d = ReadDataForFields("x,1\ny\n", true, o, names, 0);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.items[0], (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(d.items[1], (std::vector<std::string>{"1", ""}));
}

}  // namespace
}  // namespace qm::text
