// DXF texts typed into the text: justification, spans, MTEXT attachment
// and wrapping, with the small in-memory font "Box7".
#include <gtest/gtest.h>

#include <cmath>

#include "text/dxf_text.h"
#include "text/text_fixtures.h"

namespace qm::text {
namespace {

using exchange::formats::TForeignText;

struct TSetup {
  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
  TSetup() {
    text.Params.font = test::Vector("Box7");
    text.Params.charSpace = 10;
    text.Params.kernMode = 'W';
  }
};

TForeignText Line(const std::string& s, double x, double y, double height = 2) {
  TForeignText t;
  t.layer = "T";
  t.lines = {s};
  t.x = x;
  t.y = y;
  t.height = height;
  return t;
}

// Start and end of a line's letters' bottom edges, as world points.
struct TEnds {
  TPointD first, last;
};
TEnds Ends(const TBaseLine& l) {
  const auto& a = l.Chars.front()->Character();
  const auto& b = l.Chars.back()->Character();
  return {a.Aspect < 0 ? a.Corners[1] : a.Corners[0], b.Aspect < 0 ? b.Corners[0] : b.Corners[1]};
}

TEST(DxfTextImport, TextJustifications) {
  struct Case {
    const char* name;
    int h, v;
    double x2, y2;
    TPointD first, last;  // expected ends of the bottom edges
    double tol = 1e-9;
  };
  // "HH" at height 2: each H 1.4 wide, a gap of 0.2: span 3.0.
  const Case cases[] = {
      {"left on the first point, 11/21 ignored", 0, 0, 0, 0, {10, 5}, {13, 5}},
      {"centre", 1, 0, 20, 0, {18.5, 0}, {21.5, 0}},
      {"right", 2, 0, 20, 0, {17, 0}, {20, 0}},
      {"aligned: scaled to the span", 3, 0, 16, 5, {10, 5}, {16, 5}},
      {"fit: stretched to the span", 5, 0, 19, 5, {10, 5}, {19, 5}},
      {"middle: centred both ways", 4, 0, 20, 0, {18.5, -1}, {21.5, -1}},
      {"top", 0, 3, 20, 0, {20, -2}, {23, -2}},
      {"aligned with equal points: left", 3, 0, 10, 5, {10, 5}, {13, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSetup s;
    TForeignText t = Line("HH", 10, 5);
    t.halign = c.h;
    t.valign = c.v;
    t.x2 = c.x2;
    t.y2 = c.y2;
    t.second = c.h != 0 || c.v != 0;
    const TDxfTextReport r = ImportDxfText(s.text, {t}, 0);
    ASSERT_EQ(r.baselines, 1);
    EXPECT_EQ(r.characters, 2);
    const TBaseLine& l = *s.text.Paragraphs.at(0)->Lines.at(0);
    const TEnds e = Ends(l);
    EXPECT_NEAR(e.first.x, c.first.x, 1e-5);
    EXPECT_NEAR(e.first.y, c.first.y, 1e-5);
    EXPECT_NEAR(e.last.x, c.last.x, 1e-5);
    EXPECT_NEAR(e.last.y, c.last.y, 1e-5);
  }
}

TEST(DxfTextImport, RotationObliqueMirrorAndRanges) {
  TSetup s;
  TForeignText up = Line("HH", 0, 0);
  up.angle = 90;
  TForeignText lean = Line("H", 0, 0);
  lean.oblique = 15;
  TForeignText mirrored = Line("H", 0, 0);
  mirrored.angle = 180;
  mirrored.mirrored = true;
  TForeignText tiny = Line("H", 0, 0, 1e-5);
  TForeignText wide = Line("H", 0, 0);
  wide.aspect = 2000;
  const TDxfTextReport r = ImportDxfText(s.text, {up, lean, mirrored, tiny, wide}, 0);
  EXPECT_EQ(r.baselines, 3);
  EXPECT_EQ(r.skipped.at("out of range"), 2);
  const auto& lines = s.text.Paragraphs.at(0)->Lines;
  // Rotated text runs along its rotation.
  const TEnds e = Ends(*lines[0]);
  EXPECT_NEAR(e.last.x, 0, 1e-5);
  EXPECT_NEAR(e.last.y, 3, 1e-5);
  EXPECT_NEAR(lines[0]->Chars[0]->Character().Angle, Pi / 2, 1e-12);
  // A positive oblique leans right.
  const TCharacter& l = lines[1]->Chars[0]->Character();
  EXPECT_NEAR(l.Slant, 15 * Pi / 180, 1e-12);
  EXPECT_GT(l.Corners[3].x, l.Corners[0].x);
  // Mirrored: the letter reads leftwards and still stands upright.
  const TCharacter& m = lines[2]->Chars[0]->Character();
  EXPECT_LT(m.Aspect, 0);
  EXPECT_GT(m.Corners[3].y, m.Corners[0].y);
  EXPECT_LT(std::min(m.Corners[0].x, m.Corners[1].x), -1);
  // The tool box shows the last text typed.
  EXPECT_NEAR(s.text.Params.direction, 180, 1e-12);
}

TEST(DxfTextImport, FitAspectAtItsLimit) {
  TSetup s;
  TForeignText t = Line("HHHH", 0, 0);
  t.halign = 5;
  t.second = true;
  t.x2 = 0.1;  // the gaps alone are longer
  const TDxfTextReport r = ImportDxfText(s.text, {t}, 0);
  EXPECT_EQ(r.baselines, 1);
  EXPECT_EQ(r.limited.at("fit aspect"), 1);
  EXPECT_NEAR(s.text.Paragraphs[0]->Lines[0]->Chars[0]->Character().Aspect, 0.001, 1e-12);
}

TEST(DxfTextImport, MTextAttachmentRows) {
  // Two lines "H" and "HH" at height 3, lines 5 apart; attachment by
  // column (start, middle, end of each line) and row (cap top, middle,
  // last baseline).
  struct Case {
    int attach;
    double firstBaseline;  // y of the first line's baseline
    double startOfSecond;  // x where the second line starts
  };
  const Case cases[] = {
      {1, -3, 0}, {2, -3, -2.25}, {3, -3, -4.5}, {4, 1, 0}, {6, 1, -4.5}, {7, 5, 0}, {8, 5, -2.25}, {9, 5, -4.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attach);
    TSetup s;
    TForeignText t = Line("", 0, 0, 3);
    t.mtext = true;
    t.lines = {"H", "HH"};
    t.attach = c.attach;
    const TDxfTextReport r = ImportDxfText(s.text, {t}, 0);
    ASSERT_EQ(r.baselines, 2);
    const auto& lines = s.text.Paragraphs[0]->Lines;
    EXPECT_NEAR(Ends(*lines[0]).first.y, c.firstBaseline, 1e-5);
    EXPECT_NEAR(Ends(*lines[1]).first.y, c.firstBaseline - 5, 1e-5);
    EXPECT_NEAR(Ends(*lines[1]).first.x, c.startOfSecond, 1e-5);
  }
}

TEST(DxfTextImport, MTextWrapsAtSpacesAndNeverStretches) {
  TSetup s;
  TForeignText t = Line("", 0, 0, 5);
  t.mtext = true;
  t.lines = {"HH HH HHHHHHHH", "", "H"};
  t.wrap = 20;  // "HH HH" is about 18.5 wide; the long word overflows alone
  const TDxfTextReport r = ImportDxfText(s.text, {t}, 0);
  const auto& lines = s.text.Paragraphs[0]->Lines;
  ASSERT_EQ(r.baselines, 3);
  EXPECT_EQ(lines[0]->Chars.size(), 5u);
  EXPECT_EQ(lines[1]->Chars.size(), 8u);
  EXPECT_NEAR(lines[1]->Chars[0]->Character().Aspect, 1, 1e-12);
  // The empty paragraph keeps its place: the third line is three steps down.
  EXPECT_NEAR(Ends(*lines[2]).first.y - Ends(*lines[0]).first.y, -3 * 5.0 / 3 * 5, 1e-5);
}

TEST(DxfTextImport, LeftOutNoFontAndNothing) {
  TSetup s;
  const TDxfTextReport r = ImportDxfText(s.text, {Line("H\xC2\x81H", 0, 0)}, 0);
  EXPECT_EQ(r.characters, 2);
  EXPECT_EQ(r.leftOut, 1);

  TSetup empty;
  const TDxfTextReport none = ImportDxfText(empty.text, {Line("", 0, 0), Line("\x01", 0, 0)}, 0);
  EXPECT_EQ(none.baselines, 0);
  EXPECT_TRUE(empty.text.Paragraphs.empty());

  TSetup missing;
  missing.text.Params.font = test::Vector("Nowhere");
  const TDxfTextReport r2 = ImportDxfText(missing.text, {Line("H", 0, 0)}, 0);
  EXPECT_TRUE(r2.noFont);
  EXPECT_TRUE(missing.text.Paragraphs.empty());
}

}  // namespace
}  // namespace qm::text
