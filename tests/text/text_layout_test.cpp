// Placing characters on baselines, editing keys, parameters, and the text
// as records, with the in-memory vector fonts of text_fixtures.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/common_objects.h"
#include "model/canvas.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "persist/drawing_fixtures.h"
#include "persist/text_fixtures.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace qm::text {
namespace {

// Converts degrees to radians, for the angles the tests write in degrees.
constexpr double kDeg = Pi / 180;

struct Fixture {
  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
  Fixture() {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.Params.charSpace = 30;
    text.Params.kernMode = 'W';
    text.Params.wordSpace = 80;
    text.Params.lineSpace = 4;
  }
  // Starts a line at (x, y) and returns it, so keys typed next go into that line.
  TBaseLine& Line(double x = 10, double y = 20) { return *text.StartLine(0, 0, x, y); }
  void Type(const std::u16string& s) {
    for (char16_t c : s) text.Key(static_cast<std::uint16_t>(c));
  }
  // Appends in the order given, whatever the direction rule would say.
  void Append(TBaseLine& line, const std::u16string& s) {
    for (char16_t c : s) {
      // Pointing the current character at the last one makes InsertChar add after it, so the
      // characters keep the order they were given in. Key would follow the font's direction
      // instead, as the right-to-left test shows.
      line.CurrentChar = static_cast<int>(line.Chars.size()) - 1;
      line.InsertChar(text.MakeChar(0, static_cast<std::uint16_t>(c)));
    }
  }
};

void ExpectNear(TPointD a, TPointD b, double tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
}

// At height 2 an H box is 1.4 wide. 'W' leaves 0.6 between boxes, which puts the second H at 10 +
// 1.4 + 0.6 = 12. 'C' sets centres 0.6 apart, so the second H starts at 10.6, and an i (0.4 wide)
// starts at 10.7 + 0.6 − 0.2 = 11.1.
TEST(PlaceChar, SpacingModesOnAHorizontalLine) {
  struct Case {
    std::uint8_t kern;
    std::u16string typed;
    TPointD secondCorner0;
    const char* what;
  } cases[] = {
      {'W', u"HH", {12, 20}, "boxes 0.6 apart"},
      {'C', u"HH", {10.6, 20}, "centres 0.6 apart"},
      {'W', u"H ", {12, 20}, "a space after an H"},
      {'C', u"Hi", {11.1, 20}, "fixed pitch whatever the widths"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.text.Params.kernMode = c.kern;
    TBaseLine& line = f.Line();
    f.Type(c.typed);
    const auto& first = line.Chars.front()->Character();
    ExpectNear(first.Corners[0], {10, 20}, 1e-6, c.what);
    ExpectNear(line.Chars.back()->Character().Corners[0], c.secondCorner0, 1e-6, c.what);
    if (c.typed == u"H ") {
      EXPECT_NEAR(line.Chars.back()->Character().Width, 1.6, 1e-6);  // word space 80 %
    }
  }
}

// The corner 0 of every character, relative to the line's origin and in
// units of the height.
std::vector<TPointD> Relative(const TBaseLine& line, double height) {
  std::vector<TPointD> out;
  for (const auto& c : line.Chars) {
    const TPointD p = c->Character().Corners[0];
    out.push_back({(p.x - line.Origin.x) / height, (p.y - line.Origin.y) / height});
  }
  return out;
}

TEST(PlaceChar, KerningBringsSlopedLettersTogetherAtEverySize) {
  std::vector<TPointD> reference;
  // Positions are divided by the height, so the kerned pair must land at the same relative places
  // at every height from 0.05 to 20000, within 1e-6.
  for (double h : {0.05, 2.0, 20000.0}) {
    Fixture f;
    f.text.Params.kernMode = 'K';
    f.text.Params.charSpace = 10;
    f.text.Params.height = h;
    TBaseLine& line = f.Line(0, 0);
    f.Type(u"AV");
    const auto rel = Relative(line, h);
    if (reference.empty()) {
      reference = rel;
      // Closer than the boxes would be.
      EXPECT_LT(rel[1].x, 0.8 + 0.1 - 0.05);
      continue;
    }
    for (std::size_t i = 0; i < rel.size(); ++i) ExpectNear(rel[i], reference[i], 1e-6, "height " + std::to_string(h));
  }
  // A space between letters suppresses kerning on both sides.
  Fixture f;
  f.text.Params.kernMode = 'K';
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"A V");
  // At height 2 the A is 1.6 wide, each gap is the 0.6 character space and the space is 1.6 wide.
  // So V starts at 1.6 + 0.6 + 1.6 + 0.6 = 4.4.
  const double spaceW = 2 * 0.8;
  EXPECT_NEAR(line.Chars[2]->Character().Corners[0].x, 1.6 + 0.6 + spaceW + 0.6, 1e-6);
}

TEST(PlaceChar, AnyOtherModeIsMeasuredAsKernAndBecomesK) {
  Fixture f;
  f.text.Params.kernMode = 'X';
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"AV");
  EXPECT_EQ(line.Chars[0]->Character().KernMode, 'K');
}

// A line at direction θ with characters at θ + r, turned back by −θ, lies
// exactly where the line at 0 with characters at r lies: spacing depends on
// the rotation on the line, not on the direction.
TEST(PlaceChar, LayoutIsTheSameInEveryDirection) {
  // Each spacing mode is tried at four directions and two rotations. Slant and a rise of 0.3 are
  // set so that both enter the placement.
  for (std::uint8_t kern : {'W', 'C', 'K'})
    for (double theta : {90.0, 45.0, 330.0, 180.0}) {
      for (double r : {0.0, 20.0}) {
        std::vector<TPointD> corners[2];
        for (int k = 0; k < 2; ++k) {
          Fixture f;
          f.text.Params.kernMode = kern;
          f.text.Params.slant = 15;
          f.text.Params.direction = k ? theta : 0;
          f.text.Params.rotation = (k ? theta : 0) + r;
          TBaseLine& line = f.Line(0, 0);
          f.Append(line, u"AVH");
          // Rise is set on the characters after typing, so Relayout is needed to place them with
          // it.
          for (auto& c : line.Chars) c->Character().Rise = 0.3;
          line.Relayout();
          // Turning the tilted line back by −θ about the origin makes it comparable with the run
          // at direction 0.
          if (k) line.Rotate(0, 0, -theta * kDeg);
          for (auto& c : line.Chars)
            for (const TPointD& p : c->Character().Corners) corners[k].push_back(p);
        }
        // Kerning outlines are Singles.
        const double tol = kern == 'K' ? 1e-6 : 1e-9;
        for (std::size_t i = 0; i < corners[0].size(); ++i)
          ExpectNear(corners[1][i], corners[0][i], tol,
                     std::string(1, static_cast<char>(kern)) + " θ " + std::to_string(theta) + " r " + std::to_string(r));
      }
    }
}

TEST(PlaceChar, UprightTextOnAnUpsideDownLineKeepsThePlacementOfTheFormula) {
  // Direction 180°, rotation 0, slant 15°, rise 0.3, 'W' spacing: the first
  // character's anchor lies |W|/2 behind the origin, the rise lifts it.
  Fixture f;
  f.text.Params.slant = 15;
  f.text.Params.direction = 180;
  TBaseLine& line = f.Line(0, 0);
  f.Append(line, u"HH");
  for (auto& c : line.Chars) c->Character().Rise = 0.3;
  line.Relayout();
  const double s = 15 * kDeg, h = 2, w = 1.4;
  // First: d = w/2 along 180°; rise (0, 0.3).
  ExpectNear(line.Chars[0]->Character().Corners[0], {-w / 2 - w / 2, 0.3}, 1e-6, "first");
  // Second: d = d1 + sin(s)·h/(2 cos s) − (−sin(s)·h/(2 cos s))... by the
  // formula with θ = π: OffsetAlong(centre) + sin(θ − s)·h/(2cos s) + w + 0.6.
  const TPointD c1 = line.Chars[0]->Character().Center;
  const double d2 = -c1.x + std::sin(Pi - s) * h / (2 * std::cos(s)) + w + 0.6;
  ExpectNear(line.Chars[1]->Character().Corners[0], {-d2 - w / 2, 0.3}, 1e-6, "second");
}

TEST(PlaceChar, NegativeAspectMirrorsTheQuad) {
  Fixture f;
  // An aspect of −1 keeps the 1.4 width but swaps the sides. Corners 0 and 3 stand at x 1.4, and
  // corners 1 and 2 stand at 0.
  f.text.Params.aspect = -1;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"H");
  const auto& c = line.Chars[0]->Character().Corners;
  EXPECT_NEAR(c[0].x, 1.4, 1e-6);  // the width is a Single
  EXPECT_NEAR(c[1].x, 0, 1e-6);
  EXPECT_NEAR(c[2].x, 0, 1e-6);
  EXPECT_NEAR(c[3].x, 1.4, 1e-6);
}

std::vector<TPointD> AllCorners(const TBaseLine& line) {
  std::vector<TPointD> out;
  for (const auto& c : line.Chars)
    for (const TPointD& p : c->Character().Corners) out.push_back(p);
  return out;
}

TEST(CharacterTransforms, PlacingAgainKeepsMirroredAndScaledText) {
  struct Case {
    void (*apply)(TBaseLine&);
    const char* what;
  } cases[] = {
      {[](TBaseLine& l) { l.Mirror(0, 0, 1, 0.3); }, "mirror across a sloped line"},
      {[](TBaseLine& l) { l.Mirror(5, 0, 5, 1); }, "mirror across a vertical"},
      {[](TBaseLine& l) { l.Scale(1, 1, 2); }, "scale by 2"},
      {[](TBaseLine& l) { l.Rotate(1, 1, 0.4); }, "rotate"},
  };
  // After each transform a second Relayout must leave every corner where it was. The characters
  // keep the mirroring, scale or turn the transform gave them instead of being placed again from
  // the parameters.
  for (std::uint8_t kern : {'W', 'C', 'K'})
    for (const Case& c : cases) {
      Fixture f;
      f.text.Params.kernMode = kern;
      f.text.Params.slant = 12;
      TBaseLine& line = f.Line(0, 0);
      f.Type(u"AVH");
      for (auto& ch : line.Chars) ch->Character().Rise = 0.25;
      line.Relayout();
      c.apply(line);
      const auto before = AllCorners(line);
      line.Relayout();
      const auto after = AllCorners(line);
      const double tol = kern == 'K' ? 1e-6 : 1e-9;
      for (std::size_t i = 0; i < before.size(); ++i)
        ExpectNear(after[i], before[i], tol, std::string(c.what) + " " + static_cast<char>(kern));
    }
}

TEST(CharacterTransforms, MovingMovesBoxCentreAndMembers) {
  Fixture f;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"H");
  TCadChar& c = *line.Chars[0];
  const TPointD centre = c.Character().Center, m0 = c.Members()[0]->P1();
  c.Move(3, -2);
  ExpectNear(c.Character().Center, {centre.x + 3, centre.y - 2}, 1e-12, "centre");
  ExpectNear(c.Members()[0]->P1(), {m0.x + 3, m0.y - 2}, 1e-6, "member");
  // The character's P1 is its box minimum, so the box moves with it.
  ExpectNear(c.P1(), c.Character().BoxMin, 0, "box");
  const auto corners = c.Character().Corners;
  const double angle = c.Character().Angle;
  c.Rotate(1, 1, Pi);
  c.Rotate(1, 1, Pi);
  for (int k = 0; k < 4; ++k) ExpectNear(c.Character().Corners[k], corners[k], 1e-12, "half turns");
  // Two half turns leave the corners where they were, but they add 2π to the angle instead of
  // wrapping it.
  EXPECT_NEAR(c.Character().Angle, angle + 2 * Pi, 1e-12);
}

TEST(CharacterDrawing, DataFieldsDrawWideAndTheBandTestsCorners) {
  Fixture f;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"H");
  TCadChar& c = *line.Chars[0];
  c.Character().FieldNo = 2;
  RecordingCanvas canvas;
  c.Draw(canvas, 1, 0);
  // With FieldNo set, each of the H's three strokes is drawn with a buffer pen 3 wide, and the
  // canvas pen is back at width 1 afterwards.
  ASSERT_EQ(canvas.LineCount(), 3);
  for (const auto& r : canvas.records) EXPECT_EQ(r.bufferPen.width, 3);
  EXPECT_EQ(canvas.PenOf(Surface::Buffer).width, 1);
  // Whole: every corner in the band; touching: a band inside the character.
  struct Case {
    double band[4];
    bool entirely, inside;
  } cases[] = {
      {{-1, -1, 3, 3}, true, true},
      {{-1, -1, 1, 3}, true, false},
      {{0.2, 0.2, 0.4, 0.4}, false, true},
      {{5, 5, 6, 6}, false, false},
  };
  // The H spans (0, 0) to (1.4, 2). The second band stops at x 1, so not every corner is in it.
  // The third band lies inside the character, which counts as touching.
  for (const Case& k : cases) {
    std::copy(std::begin(k.band), std::end(k.band), canvas.band);
    EXPECT_EQ(c.InFrame(canvas, k.entirely), k.inside) << k.band[0] << " " << k.band[2];
  }
}

TEST(Baseline, UpsideDownOnNormalisedDirections) {
  struct Case {
    double degrees;
    bool upsideDown;
  } cases[] = {{0, false}, {90, false}, {180, true}, {225, true}, {-135, true}, {-45, false}, {400, false}, {-200, true}};
  for (const Case& c : cases) {
    TBaseLine line(nullptr);
    line.Angle = c.degrees * kDeg;
    EXPECT_EQ(line.IsUpsideDown(), c.upsideDown) << c.degrees;
  }
}

TEST(Editing, KeysEditLinesAndParagraphs) {
  Fixture f;
  TBaseLine& first = f.Line(0, 0);
  f.Type(u"HHH");
  // Enter in the middle: the rest moves to a new line one line space down,
  // and the line after it moves on by the line space.
  f.text.Key(kKeyEnter);
  // The first Enter came at the end of the line, so "AA" is typed on a new, empty line below.
  f.Type(u"AA");
  TParagraph& p = *f.text.Current();
  p.CurrentLine = 0;
  first.CurrentChar = 0;
  // The caret stands after the first H. That H stays, the other two move to a new line at y −4,
  // and the "AA" line goes on to y −8.
  f.text.Key(kKeyEnter);
  ASSERT_EQ(p.Lines.size(), 3u);
  EXPECT_EQ(p.Lines[0]->Chars.size(), 1u);
  EXPECT_EQ(p.Lines[1]->Chars.size(), 2u);
  ExpectNear(p.Lines[1]->Origin, {0, -4}, 1e-12, "new line");
  ExpectNear(p.Lines[2]->Origin, {0, -8}, 1e-12, "later line");
  ExpectNear(p.Lines[1]->Chars[0]->Character().Corners[0], {0, -4}, 1e-9, "moved characters placed anew");
  // Delete at the end of a line joins the next one.
  p.CurrentLine = 0;
  p.Lines[0]->CurrentChar = 0;
  f.text.Key(kKeyDelete);
  ASSERT_EQ(p.Lines.size(), 2u);
  EXPECT_EQ(p.Lines[0]->Chars.size(), 3u);
  ExpectNear(p.Lines[1]->Origin, {0, -4}, 1e-12, "later line moved back");
  // Backspace at the start of a line after an empty line joins them.
  p.CurrentLine = 1;
  // A CurrentChar of −1 places the caret before the first character.
  p.Lines[1]->CurrentChar = -1;
  f.text.Key(kKeyEnter);  // an empty line 1, the "AA" line now 2
  ASSERT_EQ(p.Lines.size(), 3u);
  EXPECT_TRUE(p.Lines[1]->Chars.empty());
  p.CurrentLine = 2;
  p.Lines[2]->CurrentChar = -1;
  f.text.Key(kKeyBackspace);
  ASSERT_EQ(p.Lines.size(), 2u);
  EXPECT_EQ(p.Lines[1]->Chars.size(), 2u);
  ExpectNear(p.Lines[1]->Chars[0]->Character().Corners[0], {0, -4}, 1e-9, "joined");
  // Backspace deletes the current character and places the rest again.
  p.CurrentLine = 0;
  p.Lines[0]->CurrentChar = 0;
  // With the caret after the first H, Backspace removes that H, and the remaining two start again
  // at the origin.
  f.text.Key(kKeyBackspace);
  EXPECT_EQ(p.Lines[0]->Chars.size(), 2u);
  ExpectNear(p.Lines[0]->Chars[0]->Character().Corners[0], {0, 0}, 1e-9, "re-placed");
}

TEST(Editing, TheCaretStandsAfterTheCurrentCharacter) {
  Fixture f;
  TBaseLine& line = f.Line(10, 20);
  TPointD p;
  // Angle and height start at values that the call must overwrite.
  double angle = 1, height = 0;
  ASSERT_TRUE(f.text.CaretAt(p, angle, height));
  ExpectNear(p, {10, 20}, 1e-12, "before the first");
  f.Type(u"HH");
  line.CurrentChar = 0;
  ASSERT_TRUE(f.text.CaretAt(p, angle, height));
  // The caret stands at the end of the 1.4 box, before the 0.6 character space.
  ExpectNear(p, {11.4, 20}, 1e-6, "after the first");
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(height, 2);
}

TEST(Editing, DataFieldCharactersResistDeletion) {
  Fixture f;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"HH");
  for (auto& c : line.Chars) c->Character().FieldNo = 2;
  line.CurrentChar = 1;
  // The caret is after the second field character, so Backspace would delete it and is refused.
  EXPECT_FALSE(f.text.Key(kKeyBackspace));
  line.CurrentChar = 0;
  EXPECT_FALSE(f.text.Key('A'));  // between two characters of one field
  EXPECT_EQ(line.Chars.size(), 2u);
}

TEST(Editing, RightToLeftLettersAreEnteredLeftwards) {
  Fixture f;
  f.text.Params.font = test::Vector("Hebr");
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"\u00E0\u00E1 12");
  std::u16string order;
  for (auto& c : line.Chars) order += static_cast<char16_t>(c->Character().Code);
  // The expected order lists the space and "12" first, in typed order, then the two letters
  // reversed.
  EXPECT_EQ(order, u" 12\u00E1\u00E0");
}

TEST(Parameters, ApplyingOneBitKeepsTheOthers) {
  Fixture f;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"AH");
  line.Chars[0]->Character().Aspect = 0.5;
  line.Chars[0]->Character().Slant = 0.1;
  line.Relayout();
  f.text.Mark();
  f.text.Params.height = 5;
  f.text.Params.aspect = 3;
  f.text.Params.kernMode = 'C';
  // Only the height bit is applied. The character keeps its aspect 0.5, slant 0.1 and spacing 'W',
  // even though aspect 3 and 'C' were set.
  f.text.ApplyParameters(kParamHeight);
  const TCharacter& a = line.Chars[0]->Character();
  EXPECT_EQ(a.Height, 5);
  EXPECT_EQ(a.Aspect, 0.5);
  EXPECT_NEAR(a.Slant, 0.1, 1e-12);
  EXPECT_EQ(a.KernMode, 'W');
  EXPECT_EQ(a.Marked, 1);
  // The width follows the new height: 5 × aspect 0.5 × the A's width 0.8 = 2.
  EXPECT_NEAR(a.Width, 5 * 0.5 * 0.8, 1e-6);
  // Vertical alignment to the top of the tallest marked character.
  line.Chars[1]->Character().Height = 2;
  line.Relayout();
  // The H, now 2 high, is raised so that its top corner meets the top of the 5-high A at y 5.
  f.text.AlignVertically(0);
  EXPECT_NEAR(line.Chars[1]->Character().Corners[3].y, 5, 1e-9);
}

TEST(Clipboard, LinesAreSeparatedByOneBreakAndEveryBreakIsOneEnter) {
  Fixture f;
  f.Line(0, 0);
  // CRLF, LF and a lone CR each count as one break, so the four pieces become four lines.
  f.text.InsertText(u"HA\r\nV\nH\rA");
  TParagraph& p = *f.text.Current();
  ASSERT_EQ(p.Lines.size(), 4u);
  f.text.Mark();
  EXPECT_EQ(f.text.MarkedCodes(), u"HA\nV\nH\nA");
}

TEST(Records, TypedTextRoundTripsThroughRecords) {
  Fixture f;
  f.Line(10, 20);
  f.Type(u"HA V");
  f.text.Key(kKeyEnter);
  f.Type(u"0");
  const TTextRecords first = f.text.ToRecords();
  // The font table lists Box7 once, although every typed character uses it.
  ASSERT_EQ(first.fonts.size(), 1u);
  EXPECT_EQ(first.fonts[0].name, "Box7");
  TTextLayout again(&f.fonts);
  EXPECT_TRUE(again.LoadRecords(first, 1).missingFonts.empty());
  EXPECT_EQ(again.ToRecords(), first);
}

// The file image of layers with a line each, the text written by itself
// (as a document saves) or from its records.
std::string SaveDrawing(const std::vector<const TCadGroup*>& layers, const TTextLayout& text, std::string_view stack,
                        bool fromRecords) {
  TDrawingToSave d;
  d.layers = layers;
  const TStackRecords stackRecords = test::StackRecords(stack);
  d.stack = &stackRecords;
  const TTextRecords records = text.ToRecords();
  // Either the records made beforehand or the layout itself is handed to the serializer; the
  // round-trip test requires both to give the same bytes.
  if (fromRecords)
    d.text = &records;
  else
    d.textSource = &text;
  std::uint32_t px = 0xFF102030;
  std::string bytes;
  EXPECT_EQ(SerializeDrawing(d, TPreviewSource{1, 1, 1, &px}, bytes).result, kSaveOk);
  return bytes;
}

TEST(Records, SaveLoadSaveIsByteIdenticalAfterThePreview) {
  struct Line {
    std::int16_t layer;
    bool trueType;
    std::u16string typed;
  };
  struct Case {
    const char* what;
    int layers;
    std::vector<Line> lines;
    bool stack;
    bool fontsOnReload;  // false: read back without any font installed
  } cases[] = {
      {"vector text on one layer", 1, {{0, false, u"HA V"}}, false, true},
      {"TrueType and vector text on three layers and a stack block",
       3,
       {{0, true, u"HAVW i0123"}, {1, false, u"AV Hi"}, {2, true, u"Oog&"}, {2, false, u"W"}},
       true,
       true},
      {"the same without its fonts", 3, {{1, true, u"HOg"}, {2, false, u"HAV"}}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TFakeFonts fonts;
    auto liberation = test::MakeLiberationSans();
    // The Liberation Sans file must be present on the machine that runs the test.
    ASSERT_TRUE(liberation) << test::kLiberationSansFile;
    fonts.Install(std::move(liberation));
    TTextLayout text(&fonts);
    text.Params.height = 2;
    text.Params.kernMode = 'K';
    std::vector<std::unique_ptr<TCadGroup>> owned;
    std::vector<const TCadGroup*> layers;
    for (int i = 0; i < c.layers; ++i) {
      owned.push_back(std::make_unique<TCadGroup>(nullptr, static_cast<std::int16_t>(i), "L" + std::to_string(i)));
      owned.back()->SetLayer(static_cast<std::int16_t>(i));
      owned.back()->InsertMember(std::make_unique<TCadLine>(static_cast<std::int16_t>(i), nullptr, ofVisible,
                                                            TPointD{0, 0}, TPointD{i + 1.0, 1}));
      layers.push_back(owned.back().get());
    }
    double y = 0;
    for (const Line& l : c.lines) {
      text.Params.font = l.trueType ? test::LiberationSans() : test::Vector("Box7");
      text.CurrentParagraph = -1;
      // Each line starts 4 below the one before it.
      text.StartLine(l.layer, static_cast<std::int16_t>(l.layer + 1), 5, y -= 4);
      for (char16_t ch : l.typed) text.Key(static_cast<std::uint16_t>(ch));
    }
    text.Unmark();
    const std::string stack = c.stack ? test::TwoFieldStack() : std::string();
    const std::string first = SaveDrawing(layers, text, stack, false);
    // The text writes the bytes its records give.
    ASSERT_EQ(first, SaveDrawing(layers, text, stack, true));

    TLoadedDrawing d;
    ASSERT_EQ(ParseDrawing(first, d).result, kLoadOk);
    ASSERT_EQ(static_cast<int>(d.layers.size()), c.layers);
    for (const auto& p : d.text.paragraphs)  // every letter came with its outline
      for (const auto& l : p.lines)
        for (const auto& ch : l.chars) EXPECT_TRUE(ch.code == 32 || !ch.outline.empty()) << ch.code;
    test::TFakeFonts installed;
    installed.Install(test::MakeLiberationSans());
    // This source finds no font at all, so every character loads without its font.
    struct TNoFonts : TFontSource {
      fonts::TFont* Find(const FontRec&) override { return nullptr; }
    } none;
    TTextLayout back(c.fontsOnReload ? static_cast<TFontSource*>(&installed) : &none);
    const TTextLoadReport rep = back.LoadRecords(d.text, c.layers);
    EXPECT_EQ(rep.missingFonts.empty(), c.fontsOnReload);
    EXPECT_EQ(back.CharacterCount(), text.CharacterCount());
    std::vector<const TCadGroup*> loaded;
    for (const auto& l : d.layers) loaded.push_back(l.get());
    const std::string second = SaveDrawing(loaded, back, StackBlockBytes(d.stack), false);
    ASSERT_EQ(second.size(), first.size());
    // Only the sizes and the bytes from kHeaderSize on are compared.
    const auto diff = std::mismatch(first.begin() + kHeaderSize, first.end(), second.begin() + kHeaderSize);
    EXPECT_EQ(diff.first, first.end()) << "first difference at " << (diff.first - first.begin());
  }
}

TEST(Records, AMissingFontKeepsItsTextAndComesBackWhenInstalled) {
  Fixture f;
  f.Line(10, 20);
  f.Type(u"HAH");
  const TTextRecords stored = f.text.ToRecords();
  f.fonts.Remove("Box7");
  TTextLayout missing(&f.fonts);
  const TTextLoadReport rep = missing.LoadRecords(stored, 1);
  ASSERT_EQ(rep.missingFonts.size(), 1u);
  EXPECT_EQ(rep.missingFonts[0].first, "Box7");
  // The three characters of the stored text all use the missing Box7.
  EXPECT_EQ(rep.missingFonts[0].second, 3);
  const TCadChar& c = *missing.Paragraphs[0]->Lines[0]->Chars[1];
  EXPECT_TRUE(c.ShownFromStoredOutline());
  // The A's closed triangle of four points gives three segments.
  EXPECT_EQ(c.Members().size(), 3u);  // the stored outline is drawn
  EXPECT_EQ(missing.ToRecords(), stored);
  // Moved without its font, the outline follows.
  missing.Mark();
  // The expectation below is that the outline's first point has moved 1 along x with the marked
  // text.
  missing.TransformMarked(1, 0, 1);
  EXPECT_NEAR(c.Members()[0]->P1().x, stored.paragraphs[0].lines[0].chars[1].outline[0].p1.x + 1, 1e-9);
  // Laid out again from a line that moved, it keeps to its corners.
  auto fromCorner = [&c] {
    const TPointD p = c.Members()[0]->P1(), k = c.Character().Corners[0];
    return TPointD{p.x - k.x, p.y - k.y};
  };
  const TPointD before = fromCorner();
  TBaseLine& line = *missing.Paragraphs[0]->Lines[0];
  line.Origin.y += 2;
  line.Relayout();
  EXPECT_NEAR(fromCorner().x, before.x, 1e-6);
  EXPECT_NEAR(fromCorner().y, before.y, 1e-6);
  // Installed again, it is the font's own.
  f.fonts.Install(test::MakeBox7());
  TTextLayout back(&f.fonts);
  EXPECT_TRUE(back.LoadRecords(stored, 1).missingFonts.empty());
  EXPECT_FALSE(back.Paragraphs[0]->Lines[0]->Chars[1]->ShownFromStoredOutline());
}

TEST(Records, LayersAndColoursOutOfRangeAreMended) {
  Fixture f;
  f.Line(0, 0);
  f.Type(u"H");
  TTextRecords r = f.text.ToRecords();
  r.paragraphs[0].colorIndex = -3;
  r.paragraphs[0].layer = 7;
  r.paragraphs[0].lines[0].chars[0].layer = -2;
  TTextLayout t(&f.fonts);
  t.PaletteSize = 16;
  t.LoadRecords(r, 2);
  // The colour −3 wraps into the 16-entry palette as 13. The layers 7 and −2, outside the two
  // layers given, fall back to 0.
  EXPECT_EQ(t.Paragraphs[0]->ColorIndex, 13);
  EXPECT_EQ(t.Paragraphs[0]->Layer, 0);
  EXPECT_EQ(t.Paragraphs[0]->Lines[0]->Chars[0]->Layer(), 0);
}

TEST(Transfers, CopiesOfMarkedTextAreFreeAndUnmarked) {
  Fixture f;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"HAV");
  line.Chars[1]->Mark();
  EXPECT_EQ(f.text.MarkedCharacterCount(), 1);
  // The copy is made for layer 1, moved 10 up and appended as a new paragraph, unmarked.
  auto copy = f.text.CopyMarkedText(1);
  ASSERT_TRUE(copy);
  copy->Move(0, 10);
  f.text.AppendTextCopy(std::move(copy));
  ASSERT_EQ(f.text.Paragraphs.size(), 2u);
  const TCadChar& c = *f.text.Paragraphs[1]->Lines[0]->Chars[0];
  EXPECT_EQ(c.Character().Code, 'A');
  EXPECT_EQ(c.Character().Marked, 0);
  EXPECT_EQ(c.Layer(), 1);
  ExpectNear(c.Character().Corners[0], {line.Chars[1]->Character().Corners[0].x, 10}, 1e-9, "moved copy");
  // Only the original A is marked, so one character is deleted, and the copy brings the count back
  // to 3.
  EXPECT_EQ(f.text.DeleteMarked(), 1);
  EXPECT_EQ(f.text.CharacterCount(), 3);
}

TEST(Transfers, MarkedCharactersExportAsChainsOfTheirOutlines) {
  Fixture f;
  TBaseLine& line = f.Line(0, 0);
  f.Type(u"HAV");
  line.Chars[0]->Mark();  // three separate strokes
  line.Chars[1]->Mark();  // one closed triangle
  TCommonGroup group("Layer 1", 0, 0);
  // The H gives three open chains and the A one closed chain. A first argument of 1 exports
  // nothing.
  EXPECT_EQ(f.text.ExportMarkedText(0, group, 0.001), 4);
  EXPECT_EQ(f.text.ExportMarkedText(1, group, 0.001), 0);
  // Tagged: each character's chains carry its own number, counted on.
  TCommonGroup tagged("Layer 1", 0, 0);
  std::int32_t tag = 5;
  // The tag is raised before each character, so the H's chains take 6, the A's take 7, and 7 is
  // left in tag.
  EXPECT_EQ(f.text.ExportMarkedText(0, tagged, 0.001, &tag), 4);
  EXPECT_EQ(tag, 7);
  std::vector<std::int32_t> tags;
  for (const auto& c : tagged.Root().Children()) tags.push_back(c->Tag);
  EXPECT_EQ(tags, (std::vector<std::int32_t>{6, 6, 6, 7}));
  for (const auto& c : group.Root().Children()) EXPECT_EQ(c->Tag, 0);
}

TEST(Records, Version4TextIsMadeAnewWithItsCorners) {
  TLoadedDrawing d;
  ASSERT_EQ(ParseTextV4(test::TextV4(), d).result, kLoadOk);
  test::TFakeFonts fonts;
  TTextLayout t(&fonts);
  // Two characters are made from the version 4 text.
  EXPECT_EQ(t.LoadTextV4(d.textV4, 0), 2);
  ASSERT_EQ(t.Paragraphs.size(), 1u);
  const TBaseLine& line = *t.Paragraphs[0]->Lines[0];
  ASSERT_EQ(line.Chars.size(), 2u);
  const TCharacter& h = line.Chars[0]->Character();
  EXPECT_EQ(h.Code, 'H');
  EXPECT_EQ(h.Rec.Name, "Box7");
  EXPECT_TRUE(h.HasGlyph());
  // The corners stored in the file are kept as they are: x 11 and 12.
  EXPECT_EQ(h.Corners[1].x, 11);
  EXPECT_EQ(line.Chars[1]->Character().Corners[1].x, 12);
  EXPECT_EQ(h.KernMode, 'W');
  EXPECT_NEAR(line.Angle, 0, 1e-6);  // the feed direction −90° stored
  EXPECT_EQ(line.Chars[0]->Members().size(), 3u);
}

}  // namespace
}  // namespace qm::text
