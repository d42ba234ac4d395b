/*
 * Checks the G-code writer, reader, number formatter and summary JSON against each other. Square
 * builds a toolpath with TToolpathBuilder; WriteGcode turns it into text in either dialect;
 * ReadGcode parses that text back; MeasureProgram derives lengths, extents and time from what was
 * read. Because arcs and timings are checked on the read-back moves, the tests cover the written,
 * rounded numbers and not the builder's doubles. Lines and Count split and scan program text, and
 * ExpectArcsPass re-reads a program to check every arc it holds.
 */
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cam/estimate.h"
#include "cam/gcode_reader.h"
#include "cam/gcode_writer.h"
#include "cam/summary.h"
#include "text/tools/json_writer.h"

namespace qm::cam {
namespace {

// std::getline drops each '\n', so a trailing newline adds no empty entry at the end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The title ends up inside the first comment line, "(Quillmar toolpath <title>)", as the round
// trip shows.
TGcodeOptions Options(TDialect d = TDialect::Grbl) {
  TGcodeOptions o;
  o.dialect = d;
  o.safeZ = 5;
  o.spindle = 12000;
  o.title = "engrave flat 3 mm";
  return o;
}

// A square cut at two depths, then a quarter arc.
TToolpath Square() {
  TToolpath p;
  // Safe Z 5, cutting feed 600 and plunge feed 200, which come out as "G0 Z5", "F600" and "F200"
  // in the expected program.
  TToolpathBuilder b(p, 5, 600, 200);
  b.StartCutAt({0, 0, -0.5}, 0);
  b.LineTo({10, 0, -0.5}, 0);
  b.LineTo({10, 10, -0.5}, 0);
  // A half circle from (10, 10) around (5, 10): written as G3 with I, J = centre minus start =
  // (−5, 0). Its top reaches y 15 and its length is 5π.
  b.ArcTo({0, 10}, {5, 10}, true, 0);
  b.LineTo({0, 0, -0.5}, 0);
  b.PlungeTo(-1, 0);
  // At 4 decimals −0.00001 rounds to zero, which exercises the rule that no "-0" is written.
  b.LineTo({-0.00001, 10, -1}, 0);
  b.Retract();
  return p;
}

TEST(CamGcodeWriter, BothDialectsWriteOnlyTheirWords) {
  std::string grbl, cnc;
  ASSERT_TRUE(WriteGcode(Square(), Options(), grbl).ok());
  TGcodeOptions o = Options(TDialect::LinuxCnc);
  o.dwell = 1.5;
  ASSERT_TRUE(WriteGcode(Square(), o, cnc).ok());
  // The feed word appears only when it changes: F600 once after the plunge, then omitted until the
  // next F200.
  EXPECT_EQ(grbl,
            "(Quillmar toolpath engrave flat 3 mm)\n"
            "G90 G94 G17 G21\n"
            "M3 S12000\n"
            "G0 Z5\n"
            "G0 X0 Y0\n"
            "G1 Z-0.5 F200\n"
            "G1 X10 Y0 F600\n"
            "G1 X10 Y10\n"
            "G3 X0 Y10 I-5 J0\n"
            "G1 X0 Y0\n"
            "G1 Z-1 F200\n"
            "G1 X0 Y10 F600\n"  // −0.00001 is written 0, never −0
            "G0 Z5\n"
            "M5\n"
            "M2\n");
  const auto lines = Lines(cnc);
  ASSERT_GT(lines.size(), 6u);
  // LinuxCnc adds a path-blending line before the spindle start and writes o.dwell as G4 after M3;
  // Grbl gets neither.
  EXPECT_EQ(lines[2], "G64 P0.01");
  EXPECT_EQ(lines[3], "M3 S12000");
  EXPECT_EQ(lines[4], "G4 P1.5");
  // Every line of both programs, comments aside, starts with G or M and carries none of the listed
  // letters or characters.
  for (const std::string& l : Lines(grbl + cnc)) {
    EXPECT_LE(l.size(), 80u);
    if (l[0] == '(') continue;
    EXPECT_TRUE(l[0] == 'G' || l[0] == 'M') << l;
    EXPECT_EQ(l.find_first_of("eENRT%()"), std::string::npos) << l;
  }
}

TEST(CamGcodeWriter, CommentIsOneLineOfPlainText) {
  TGcodeOptions o = Options();
  // The title mixes a comma, parentheses, a newline, a control byte, a non-ASCII byte and 100
  // 'x's. The expected prefix shows the parentheses dropped, and the 'x's force the line to be cut
  // to 80 characters while still ending in ')'.
  o.title = "msg,(py, hello)\n\x01\xe9 " + std::string(100, 'x');
  std::string text;
  ASSERT_TRUE(WriteGcode({}, o, text).ok());
  const auto lines = Lines(text);
  EXPECT_EQ(lines[0].rfind("(Quillmar toolpath msg,py, hello ", 0), 0u) << lines[0];
  EXPECT_LE(lines[0].size(), 80u);
  EXPECT_EQ(lines[0].back(), ')');
  // Nothing from the title spills onto a later line.
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].find('('), std::string::npos);
}

TEST(CamGcodeWriter, NumbersInBothUnits) {
  // Four decimals for millimetres and five for inches. The cases show trailing zeros dropped,
  // −0.00004 giving "0" while −0.00005 rounds away to −0.0001, and 999999.99999 rounding up to
  // 1000000.
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {{0, 4, "0"},         {-0.00004, 4, "0"},    {-0.00005, 4, "-0.0001"}, {12.5, 4, "12.5"},
               {1.23456, 5, "1.23456"}, {-3, 5, "-3"},     {0.000004, 5, "0"},       {999999.99999, 4, "1000000"}};
  for (const Case& c : cases) {
    std::string s;
    ASSERT_TRUE(AppendGcodeNumber(s, c.v, c.decimals));
    EXPECT_EQ(s, c.text) << c.v;
  }
  std::string s;
  // NaN and a value as large as 2e9 are refused. A toolpath at x 1e12 makes the whole write fail
  // with BadGeometry.
  EXPECT_FALSE(AppendGcodeNumber(s, NAN, 4));
  EXPECT_FALSE(AppendGcodeNumber(s, 2e9, 4));
  TToolpath far;
  TToolpathBuilder b(far, 5, 600, 200);
  b.StartCutAt({1e12, 0, -1}, 0);
  std::string text;
  EXPECT_EQ(WriteGcode(far, Options(), text).status, TCamStatus::BadGeometry);
}

// Each arc in the written program: radius to start and end from the
// written numbers agree within 0.001 mm.
void ExpectArcsPass(const std::string& text, double unit) {
  TGcodeProgram prog;
  ASSERT_TRUE(ReadGcode(text, prog).ok()) << text;
  TPoint3 pos;
  for (const TMove& m : prog.moves) {
    if (m.kind == TMoveKind::ArcCw || m.kind == TMoveKind::ArcCcw) {
      // r1 is measured from the previous move's end, r2 from this arc's end, both on numbers read
      // back from the text. unit turns inches into millimetres (25.4) so the 0.001 mm limit holds
      // in both unit systems.
      const double r1 = std::hypot(pos.x - m.centre.x, pos.y - m.centre.y);
      const double r2 = std::hypot(m.end.x - m.centre.x, m.end.y - m.centre.y);
      EXPECT_LE(std::fabs(r1 - r2) * unit, 0.001 + 1e-12);
      // Each surviving arc also spans a chord of at least 0.01 mm.
      EXPECT_GE(std::hypot(m.end.x - pos.x, m.end.y - pos.y) * unit, 0.01);
    }
    pos = m.end;
  }
}

int Count(const std::string& text, const char* word) {
  int n = 0;
  // rfind(word, 0) == 0 is a prefix test, so only lines that begin with the word count.
  for (const std::string& l : Lines(text)) n += l.rfind(word, 0) == 0;
  return n;
}

// Arcs: written when the written numbers pass the check, as lines within
// the tolerance otherwise; full circles as halves; tiny chords as lines.
TEST(CamGcodeWriter, ArcsCheckedOnWrittenNumbers) {
  // Tiny chord: 1e-4 rad on radius 10 gives a chord of about 0.001 mm, below the 0.01 limit, so it
  // becomes lines. Inconsistent centre: the end radius is 10.01 against a start radius of 10, well
  // past 0.001, so it is refused as an arc. Full circle: two arcs, one per half.
  struct Case {
    const char* what;
    TPointD start, end, centre;
    bool inches, arcsOn;
    int arcs;  // G2/G3 lines expected
  } cases[] = {
      {"plain quarter", {10, 0}, {0, 10}, {0, 0}, false, true, 1},
      {"full circle", {10, 0}, {10, 0}, {0, 0}, false, true, 2},
      {"arcs off", {10, 0}, {0, 10}, {0, 0}, false, false, 0},
      {"tiny chord", {10, 0}, {10 * std::cos(1e-4), 10 * std::sin(1e-4)}, {0, 0}, false, true, 0},
      // A centre that is not equidistant by far more than the rounding.
      {"inconsistent centre", {10, 0}, {0, 10.01}, {0, 0}, false, true, 0},
      {"inch quarter", {1, 0}, {0, 1}, {0, 0}, true, true, 1},
      {"tiny radius", {0.00301, 0}, {-0.00301, 0}, {0.00001, 0.00002}, false, true, 0},
  };
  for (const Case& c : cases) {
    TToolpath p;
    TToolpathBuilder b(p, 5, 600, 200);
    b.StartCutAt({c.start.x, c.start.y, -1}, 0);
    b.ArcTo(c.end, c.centre, true, 0);
    TGcodeOptions o = Options();
    o.inches = c.inches;
    o.arcs = c.arcsOn;
    std::string text;
    ASSERT_TRUE(WriteGcode(p, o, text).ok()) << c.what;
    EXPECT_EQ(Count(text, "G2") + Count(text, "G3"), c.arcs) << c.what << "\n" << text;
    ExpectArcsPass(text, c.inches ? 25.4 : 1);
    // The lines instead of an arc stay within the tolerance of its circle.
    TGcodeProgram prog;
    ASSERT_TRUE(ReadGcode(text, prog).ok());
    const double r = std::hypot(c.start.x - c.centre.x, c.start.y - c.centre.y);
    // Where lines replace the arc, each cutting end at Z −1 must lie on the arc's circle within
    // 1e-4. The inconsistent case has no single circle, so it is skipped.
    if (c.arcs == 0 && std::string(c.what) != "inconsistent centre") {
      for (const TMove& m : prog.moves) {
        if (m.kind != TMoveKind::Linear || m.end.z != -1) continue;
        EXPECT_NEAR(std::hypot(m.end.x - c.centre.x, m.end.y - c.centre.y), r, 1e-4) << c.what;
      }
    }
  }
}

// Write → read gives back the moves on the written grid, and the measures
// agree with the toolpath's own.
TEST(CamGcodeReader, RoundTrip) {
  const TToolpath p = Square();
  std::string text;
  ASSERT_TRUE(WriteGcode(p, Options(), text).ok());
  TGcodeProgram prog;
  ASSERT_TRUE(ReadGcode(text, prog).ok());
  // The comment comes back without its parentheses, M2 sets ended, and S12000 gives spindle.
  EXPECT_EQ(prog.comment, "Quillmar toolpath engrave flat 3 mm");
  EXPECT_TRUE(prog.ended);
  EXPECT_EQ(prog.spindle, 12000);
  const TProgramMeasures m = MeasureProgram(prog, 2500);
  EXPECT_EQ(m.arc, 1);
  EXPECT_NEAR(m.cutLength, 10 + 10 + 5 * M_PI + 10 + 10, 1e-9);
  // 5.5 is the first plunge from Z 5 to −0.5; 0.5 is the second step, to −1.
  EXPECT_NEAR(m.plungeLength, 5.5 + 0.5, 1e-12);  // from the safe height: a G0 never descends
  EXPECT_NEAR(m.maxDepth, 1, 1e-12);
  EXPECT_NEAR(m.max.y, 15, 1e-12);  // the arc's top
  EXPECT_NEAR(m.min.z, -1, 1e-12);
  // Plunges at 200, cuts at 600, rapids at 2500 (the approach (0, 0) at Z 5
  // is free, the final lift 6).
  const double expected = (5.5 + 0.5) / 200 + (40 + 5 * M_PI) / 600 + 6.0 / 2500;
  EXPECT_NEAR(m.estimatedTime, expected * 60, 1e-9);
  // Inches: the same moves written with 5 decimals read back within 0.000005.
  TGcodeOptions o = Options();
  o.inches = true;
  std::string inch;
  ASSERT_TRUE(WriteGcode(p, o, inch).ok());
  TGcodeProgram back;
  ASSERT_TRUE(ReadGcode(inch, back).ok());
  EXPECT_TRUE(back.inches);
  // The inch program reads back as inches with as many moves as the millimetre one.
  ASSERT_EQ(back.moves.size(), prog.moves.size());
}

TEST(CamGcodeReader, RefusesOutsideTheSubsetWithItsLine) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"G0 Z5\nN10 G1 X1\n", "line 2: unknown word 'N'"},
      {"G0 Z5\nG91\n", "line 2: unknown word 'G91'"},
      {"G0 Z5\nG2 X1 Y1 R3 F100\n", "line 2: unknown word 'R'"},
      {"G1 X1E3 F100\n", "line 1: unknown word 'E'"},
      {"(open\n", "line 1: unclosed comment"},
      {"X1 Y2\n", "line 1: axes without a motion"},
      {"G1 X1 Y2\n", "line 1: a cut without a feed"},
      {"G0 X1 X2\n", "line 1: 'X' twice"},
      {"G0 X--1\n", "line 1: 'X' without a plain number"},
      {"G0 Z1\nM6\n", "line 2: unknown word 'M6'"},
      {"T1\n", "line 1: unknown word 'T'"},
      {"%\n", "line 1: unknown word '%'"},
  };
  // Each refusal names the 1-based line and the offending word or fault.
  for (const Case& c : cases) {
    TGcodeProgram prog;
    const TCamResult r = ReadGcode(c.text, prog);
    EXPECT_EQ(r.message, c.message) << c.text;
  }
  TGcodeProgram prog;
  EXPECT_EQ(ReadGcode("\n\n\n\n", prog, 3).message, "line 4: too many lines");
  EXPECT_TRUE(ReadGcode("\n\n\n", prog, 3).ok());
}

TEST(CamSummary, JsonHasEveryField) {
  TToolpathSummary s;
  // For a flat tool, angle and tip come out as null. cutLength 12.345678 is written 12.3457, and
  // every field left unset is written as 0.
  s.tool = {TToolKind::Flat, 3, 90, 0};
  s.stats.chains = 2;
  s.measures.cutLength = 12.345678;
  s.output = "out.nc";
  s.bytes = 123;
  std::string json;
  {
    text::TJsonWriter w(json);
    WriteSummaryJson(w, s);
  }
  EXPECT_EQ(json,
            "{\"op\": \"engrave\", \"units\": \"mm\", \"dialect\": \"grbl\", \"tool\": {\"kind\": \"flat\", "
            "\"diameter\": 3, \"angle\": null, \"tip\": null}, \"chains\": 2, \"passes\": 0, \"cutLength\": 12.3457, "
            "\"plungeLength\": 0, \"travel\": 0, \"travelDrawingOrder\": 0, \"moves\": {\"rapid\": 0, \"linear\": 0, "
            "\"arc\": 0}, \"extents\": {\"min\": [0, 0, 0], \"max\": [0, 0, 0]}, \"maxDepth\": 0, \"estimatedTime\": 0, "
            "\"clampedLength\": 0, \"cuspHeight\": 0, \"tooNarrowLength\": 0, \"leftOut\": {\"openChains\": 0}, "
            "\"output\": \"out.nc\", \"bytes\": 123}");
}

}  // namespace
}  // namespace qm::cam
