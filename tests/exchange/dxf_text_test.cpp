// DXF texts: control codes into lines, frames through INSERTs against
// ezdxf's own expansion, and hostile values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "exchange/formats/dxf_reader.h"
#include "exchange/formats/dxf_text.h"

namespace qm::exchange::formats {
namespace {

// The fixture directory comes from the QM_TEST_SOURCE_DIR define. Every fixture path below appends
// a file name to it.
const std::string kFixtures = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/";

// Reads in binary mode, so any carriage returns in the fixture stay in the string as bytes.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Reads with default options and an empty name. ReadDxf fills model and report, and the returned
// status says whether the file was accepted.
TConvertStatus Read(const std::string& bytes, TForeignModel& model, TConvertReport& report) {
  TReadOptions options;
  return ReadDxf("", bytes, options, model, report);
}

// A file of ENTITIES only, from group/value pairs.
std::string Entities(const std::vector<std::pair<int, std::string>>& pairs) {
  // Each pair becomes two lines, the code and then the value. For example {8, "T"} appends
  // "8\nT\n". A section header before the pairs and an ENDSEC/EOF trailer after them make a
  // complete file.
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  for (const auto& [code, value] : pairs) s += std::to_string(code) + "\n" + value + "\n";
  return s + "0\nENDSEC\n0\nEOF\n";
}

// Builds a TEXT at (1, 2) on layer T. The height is a string, so tests can pass unparsable or
// extreme values.
std::vector<std::pair<int, std::string>> Text(const std::string& value, const std::string& height = "2") {
  return {{0, "TEXT"}, {8, "T"}, {10, "1"}, {20, "2"}, {40, height}, {1, value}};
}

// Each case pairs a raw value with its expected lines. TEXT values go through DxfTextLine and
// always give one line; MTEXT values go through DxfMTextLines, which may split into several lines.
TEST(DxfTextCodes, TextAndMTextLines) {
  struct Case {
    const char* value;
    bool mtext;
    std::vector<std::string> lines;
  };
  // The cases cover %% codes (degree, plus-minus, diameter, literal percent, a numeric character
  // code), dropped underline, overline and strike toggles, caret controls, MTEXT paragraph breaks
  // and escapes, formatting groups, stacked fractions, and codes cut off at the end of the value.
  const Case cases[] = {
      {"90%%d %%p0.1 %%c5 100%%%", false, {"90\u00B0 \u00B10.1 \u00D85 100%"}},
      {"%%uUnder%%u %%oover %%kx", false, {"Under over x"}},
      {"%%065%%1", false, {"A%%1"}},
      {"a^Ib", false, {"a b"}},
      {"a\\Pb", false, {"a\\Pb"}},  // TEXT has no MTEXT codes
      {"one\\Ptwo^Jthree", true, {"one", "two", "three"}},
      {"a\\~b \\\\ \\{x\\}", true, {"a b \\ {x}"}},
      {"{\\fArial|b1;bold} \\H2.5x;big \\H3tall", true, {"bold big tall"}},
      {"\\S1^2; \\S3/4; \\S5#6;", true, {"1/2 3/4 5/6"}},
      {"\\A1;\\C2;\\c255;\\Q15;\\T2;\\W0.8;\\pxi1;x", true, {"x"}},
      {"\\Lu\\l \\Oo\\o \\Kk\\k", true, {"u o k"}},
      {"\\Xy %%d", true, {"Xy \u00B0"}},
      {"end\\", true, {"end"}},
      {"cut \\fArial", true, {"cut "}},
      {"\\S1^", true, {"1/"}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE labels any failure with the raw value, so the failing case in the table can be
    // found.
    SCOPED_TRACE(c.value);
    if (c.mtext)
      EXPECT_EQ(DxfMTextLines(c.value), c.lines);
    else
      EXPECT_EQ(std::vector<std::string>{DxfTextLine(c.value)}, c.lines);
  }
}

// Reads the fixture and checks each text read, in order, against one line of the expected file.
// Each line holds kind, x, y, rotation, height, width factor and oblique angle.
TEST(DxfTextFrames, AsEzdxfExpandsInserts) {
  TForeignModel model;
  TConvertReport report;
  ASSERT_EQ(Read(ReadAll(kFixtures + "texts.dxf"), model, report), TConvertStatus::Ok) << report.message;
  std::ifstream expected(kFixtures + "texts.expected.txt");
  std::string line;
  std::size_t i = 0;
  while (std::getline(expected, line)) {
    std::istringstream f(line);
    std::string kind;
    double x, y, rot, h, w, obl;
    f >> kind >> x >> y >> rot >> h >> w >> obl;
    SCOPED_TRACE(line);
    // An ASSERT rather than an EXPECT, so the loop stops before indexing past the end if the
    // expected file lists more texts than were read.
    ASSERT_LT(i, model.texts.size());
    const TForeignText& t = model.texts[i++];
    EXPECT_EQ(t.mtext, kind == "MTEXT");
    EXPECT_NEAR(t.x, x, 1e-6);
    EXPECT_NEAR(t.y, y, 1e-6);
    EXPECT_NEAR(ReduceDegrees(t.angle - rot), 0, 1e-6);
    EXPECT_NEAR(t.height, h, 1e-6);
    EXPECT_NEAR(t.aspect, w, 1e-6);
    EXPECT_NEAR(ReduceDegrees(t.oblique - obl), 0, 1e-6);
    EXPECT_FALSE(t.mirrored);
  }
  // Together with the loop's bound check, the counts must match both ways: no text was read beyond
  // the expected list.
  EXPECT_EQ(i, model.texts.size());
  EXPECT_EQ(report.read["TEXT"], 2 + 1);
  EXPECT_EQ(report.read["MTEXT"], 1);
  EXPECT_EQ(report.skipped.count("TEXT"), 0u);
  // The fourth text read must split into exactly the two lines "M" and "TWO".
  EXPECT_EQ(model.texts[3].lines, (std::vector<std::string>{"M", "TWO"}));
}

// In these cases the first four arguments act as a 2×2 map. Negating x mirrors the text and turns
// it to 180° while height and aspect stay. Stretching x by 2 under a 90° text doubles the height
// (2 → 4) and halves the aspect (1 → 0.5). A map with two equal columns is refused.
TEST(DxfTextFrames, MirrorTurnsTheLettersOver) {
  TDxfTextFrame f;
  ASSERT_TRUE(MapDxfTextFrame(-1, 0, 0, 1, 0, 2, 0.5, 0, f));
  EXPECT_TRUE(f.mirrored);
  EXPECT_NEAR(f.angle, 180, 1e-12);
  EXPECT_NEAR(f.height, 2, 1e-12);
  EXPECT_NEAR(f.aspect, 0.5, 1e-12);
  ASSERT_TRUE(MapDxfTextFrame(2, 0, 0, 1, 90, 2, 1, 0, f));  // up along x: twice as tall
  EXPECT_NEAR(f.angle, 90, 1e-12);
  EXPECT_NEAR(f.height, 4, 1e-12);
  EXPECT_NEAR(f.aspect, 0.5, 1e-12);
  EXPECT_FALSE(MapDxfTextFrame(1, 1, 1, 1, 0, 2, 1, 0, f));  // flattened
}

// A text keeps its 11/21 point only when 72 or 73 sets a justification. The left-aligned text also
// carries 11/21, but must come back without a second point.
TEST(DxfTextReading, SecondPointOnlyWhenJustified) {
  auto left = Text("L");
  left.insert(left.end(), {{11, "0"}, {21, "0"}});
  auto centred = Text("C");
  centred.insert(centred.end(), {{72, "1"}, {11, "5"}, {21, "6"}});
  auto middle = Text("V");
  middle.insert(middle.end(), {{73, "2"}, {11, "7"}, {21, "8"}});
  // All three texts go into one ENTITIES section and come back in the order written.
  std::vector<std::pair<int, std::string>> all = left;
  all.insert(all.end(), centred.begin(), centred.end());
  all.insert(all.end(), middle.begin(), middle.end());
  TForeignModel model;
  TConvertReport report;
  ASSERT_EQ(Read(Entities(all), model, report), TConvertStatus::Ok) << report.message;
  ASSERT_EQ(model.texts.size(), 3u);
  EXPECT_FALSE(model.texts[0].second);
  EXPECT_TRUE(model.texts[1].second);
  EXPECT_EQ(model.texts[1].halign, 1);
  EXPECT_DOUBLE_EQ(model.texts[1].x2, 5);
  EXPECT_TRUE(model.texts[2].second);
  EXPECT_EQ(model.texts[2].valign, 2);
}

// The NaN height, zero height and 1e13 height are tallied together under "bad value". ATTDEF, an
// ATTRIB with 70 = 1 and an MTEXT with 67 = 1 each get their own reason. Only "ok" reaches the
// model.
TEST(DxfTextReading, LeftOutAndCounted) {
  std::vector<std::pair<int, std::string>> all;
  for (const auto& part : {Text("nan", "nan"), Text("zero", "0"), Text("huge", "1e13"), Text("ok")})
    all.insert(all.end(), part.begin(), part.end());
  all.insert(all.end(), {{0, "ATTDEF"}, {8, "T"}, {1, "x"}, {40, "1"}});
  all.insert(all.end(), {{0, "ATTRIB"}, {8, "T"}, {1, "hidden"}, {40, "1"}, {70, "1"}});
  all.insert(all.end(), {{0, "MTEXT"}, {8, "T"}, {67, "1"}, {1, "paper"}, {40, "1"}});
  TForeignModel model;
  TConvertReport report;
  ASSERT_EQ(Read(Entities(all), model, report), TConvertStatus::Ok) << report.message;
  ASSERT_EQ(model.texts.size(), 1u);
  EXPECT_EQ(model.texts[0].lines.front(), "ok");
  EXPECT_EQ(model.textSkipped["bad value"], 3);
  EXPECT_EQ(model.textSkipped["ATTDEF"], 1);
  EXPECT_EQ(model.textSkipped["invisible ATTRIB"], 1);
  EXPECT_EQ(model.textSkipped["paper space"], 1);

  // An unparsable value refuses the file as for geometry.
  EXPECT_EQ(Read(Entities(Text("x", "abc")), model, report), TConvertStatus::Malformed);
}

// Turning every LF into CRLF must give the same text lines. A file whose text passes the character
// cap must be refused as a whole.
TEST(DxfTextReading, LineEndsAgreeAndTextIsBounded) {
  const std::string lf = ReadAll(kFixtures + "texts.dxf");
  std::string crlf;
  // Inserts '\r' before each '\n', and only there.
  for (char c : lf) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  TForeignModel a, b;
  TConvertReport ra, rb;
  ASSERT_EQ(Read(lf, a, ra), TConvertStatus::Ok);
  ASSERT_EQ(Read(crlf, b, rb), TConvertStatus::Ok);
  ASSERT_EQ(a.texts.size(), b.texts.size());
  for (std::size_t i = 0; i < a.texts.size(); ++i) EXPECT_EQ(a.texts[i].lines, b.texts[i].lines);

  // More than 2,000,000 characters refuse the file.
  std::vector<std::pair<int, std::string>> big;
  // Nine MTEXTs, each with 1000 continuation chunks (code 3) of 250 characters, so 9 × 1000 × 250
  // = 2,250,000 in all. Each text alone holds about 250,000, well under 2,000,000, so only the sum
  // across texts passes the cap.
  const std::string chunk(250, 'x');
  for (int i = 0; i < 9; ++i) {
    big.insert(big.end(), {{0, "MTEXT"}, {8, "T"}, {40, "1"}});
    for (int k = 0; k < 1000; ++k) big.push_back({3, chunk});
    big.push_back({1, "end"});
  }
  TForeignModel m;
  TConvertReport r;
  EXPECT_EQ(Read(Entities(big), m, r), TConvertStatus::LimitExceeded);
  // A refused file leaves no texts in the model.
  EXPECT_TRUE(m.texts.empty());
}

}  // namespace
}  // namespace qm::exchange::formats
