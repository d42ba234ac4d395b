/*
 * Tests for the text arrangement tools Align, FitInFrame, PutAlongCurve and SetStraight on a
 * TTextLayout, and for the TCurvePath that text is placed along. The AlignTest fixture types a
 * marked paragraph in the vector test font. Results are read from the characters' corner points,
 * either projected along the first line or gathered into one bounding box. Cases that share the
 * fixture clear the text and rebuild it before each tool call, so no case sees another's changes.
 * The curve-path tests compare point lookups, and a batch walk, with coordinates worked out by
 * hand.
 */
#include "text/tools/arrange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "text/text_fixtures.h"

namespace qm::text {
namespace {

// Two lines of one paragraph, "HH" (current) above "HHHH", all marked.
class AlignTest : public ::testing::Test {
 protected:
  void Build(double angleDeg) {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.Params.direction = angleDeg;
    text.StartLine(0, 0, 10, 20);
    for (char c : {'H', 'H'}) text.Key(static_cast<std::uint16_t>(c));
    text.Key(kKeyEnter);
    for (char c : {'H', 'H', 'H', 'H'}) text.Key(static_cast<std::uint16_t>(c));
    // The second line starts 3 further along.
    text.CurrentLine()->Move(3 * std::cos(angleDeg * RadPerDeg), 3 * std::sin(angleDeg * RadPerDeg));
    text.Current()->CurrentLine = 0;
    text.Mark();
  }
  // The marked span of line i measured along the first line from its origin.
  std::pair<double, double> Span(int i) {
    const TBaseLine& ref = *text.Current()->Lines[0];
    const TBaseLine& l = *text.Current()->Lines[static_cast<std::size_t>(i)];
    // The sentinels are replaced by the first corner; a line with no characters would return (1e9,
    // -1e9).
    double lo = 1e9, hi = -1e9;
    for (const auto& c : l.Chars)
      for (int k : {0, 1}) {
        const double d = ref.OffsetAlong(c->Character().Corners[static_cast<std::size_t>(k)]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
      }
    return {lo, hi};
  }

  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
};

TEST_F(AlignTest, LinesFollowTheCurrentLinesSpan) {
  struct Case {
    TAlignKind kind;
    double angle;
    bool left, right;  // which ends line 1 shares with line 0
  };
  const Case cases[] = {
      {TAlignKind::Left, 0, true, false},
      {TAlignKind::Right, 0, false, true},
      {TAlignKind::Box, 0, true, true},
      {TAlignKind::Left, 180, false, true},  // upside down: left and right exchanged
      {TAlignKind::Right, 180, true, false},
  };
  for (const Case& c : cases) {
    // Kind and angle are packed into one number: kind k at 180° shows as k·1000 + 180.
    SCOPED_TRACE(static_cast<int>(c.kind) * 1000 + c.angle);
    text.Clear();
    Build(c.angle);
    // Align must report 2 with both lines marked; the same call returns 0 when nothing is marked
    // (see NothingMarkedMovesNothing).
    EXPECT_EQ(Align(text, c.kind), 2);
    const auto a = Span(0), b = Span(1);
    // Ends count as shared within 1e-9. Each expectation comes from the table, so ends that
    // coincide when they shouldn't also fail.
    EXPECT_EQ(std::fabs(a.first - b.first) < 1e-9, c.left) << a.first << " " << b.first;
    EXPECT_EQ(std::fabs(a.second - b.second) < 1e-9, c.right) << a.second << " " << b.second;
  }
}

TEST_F(AlignTest, CentreAlignsMidpoints) {
  Build(0);
  Align(text, TAlignKind::Center);
  const auto a = Span(0), b = Span(1);
  EXPECT_NEAR((a.first + a.second) / 2, (b.first + b.second) / 2, 1e-9);
  EXPECT_GT(b.second - b.first, a.second - a.first);  // the lengths stay
}

TEST_F(AlignTest, NothingMarkedMovesNothing) {
  Build(0);
  text.Unmark();
  EXPECT_EQ(Align(text, TAlignKind::Left), 0);
}

// Axis-aligned box around every corner of every character in all paragraphs. It starts inverted,
// so an empty text gives Min greater than Max.
TBox CornerBox(const TTextLayout& text) {
  TBox b{{1e9, 1e9}, {-1e9, -1e9}};
  for (const auto& p : text.Paragraphs)
    for (const auto& l : p->Lines)
      for (const auto& c : l->Chars)
        for (const TPointD& q : c->Character().Corners) {
          b.Min = {std::min(b.Min.x, q.x), std::min(b.Min.y, q.y)};
          b.Max = {std::max(b.Max.x, q.x), std::max(b.Max.y, q.y)};
        }
  return b;
}

TEST_F(AlignTest, EveryFrameKindOnTwoLines) {
  // The frame (0, 0)–(40, 20); what the text's corner box becomes
  // (NAN: that value is not checked).
  struct Case {
    TFrameKind kind;
    double xmin, xmax, ymin, ymax;
  };
  // A NAN skips that bound. For example, ScaleHeight fixes only y to 0..20, and its x is checked
  // in the switch below instead.
  const Case cases[] = {
      {TFrameKind::ScaleHeight, NAN, NAN, 0, 20},  {TFrameKind::ScaleWidth, 0, 40, NAN, NAN},
      {TFrameKind::Center, NAN, NAN, NAN, NAN},    {TFrameKind::StretchHeight, NAN, NAN, 0, 20},
      {TFrameKind::StretchWidth, 0, 40, NAN, NAN}, {TFrameKind::StretchBoth, 0, 40, 0, 20},
      {TFrameKind::SpaceHeight, NAN, NAN, 0, 20},  {TFrameKind::SpaceWidth, 0, 40, NAN, NAN},
      {TFrameKind::SpaceBoth, 0, 40, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    text.Clear();
    Build(0);
    const TBox before = CornerBox(text);
    // The two points are opposite corners of the frame. Here the maximum comes first; the later
    // calls give the minimum first.
    ASSERT_TRUE(FitInFrame(text, c.kind, {40, 20}, {0, 0}));
    const TBox b = CornerBox(text);
    const double w = before.Max.x - before.Min.x, h = before.Max.y - before.Min.y;
    // Any value passes against a NAN expectation; otherwise the value must be within 1e-9.
    const auto near = [](double got, double want) { return std::isnan(want) || std::fabs(got - want) < 1e-9; };
    EXPECT_TRUE(near(b.Min.x, c.xmin)) << b.Min.x;
    EXPECT_TRUE(near(b.Max.x, c.xmax)) << b.Max.x;
    EXPECT_TRUE(near(b.Min.y, c.ymin)) << b.Min.y;
    EXPECT_TRUE(near(b.Max.y, c.ymax)) << b.Max.y;
    switch (c.kind) {
      // The height fills 20, so the width scales by the same factor, 20 / h, and is centred on x =
      // 20.
      case TFrameKind::ScaleHeight:  // centred across, in proportion
        EXPECT_NEAR((b.Min.x + b.Max.x) / 2, 20, 1e-9);
        EXPECT_NEAR((b.Max.x - b.Min.x) / w, 20 / h, 1e-9);
        break;
      // Center moves the text without resizing it: its midpoint lands on (20, 10) and its width is
      // unchanged.
      case TFrameKind::Center:
        EXPECT_NEAR((b.Min.x + b.Max.x) / 2, 20, 1e-9);
        EXPECT_NEAR((b.Min.y + b.Max.y) / 2, 10, 1e-9);
        EXPECT_NEAR(b.Max.x - b.Min.x, w, 1e-9);
        break;
      case TFrameKind::StretchHeight:
      case TFrameKind::SpaceHeight:  // the characters keep their width
        EXPECT_NEAR(b.Max.x - b.Min.x, w, 1e-9);
        break;
      default: break;
    }
  }
}

TEST_F(AlignTest, DegenerateFramesAndOneLine) {
  // A zero-width frame stretches the height only, centred on the frame.
  Build(0);
  const TBox before = CornerBox(text);
  // The frame runs from x 5 to x 5, so StretchBoth can only act vertically. The text keeps its
  // width, centred at x = 5, and spans y 0..20.
  ASSERT_TRUE(FitInFrame(text, TFrameKind::StretchBoth, {5, 0}, {5, 20}));
  TBox b = CornerBox(text);
  EXPECT_NEAR(b.Max.x - b.Min.x, before.Max.x - before.Min.x, 1e-9);
  EXPECT_NEAR((b.Min.x + b.Max.x) / 2, 5, 1e-9);
  EXPECT_NEAR(b.Max.y, 20, 1e-9);
  EXPECT_NEAR(b.Min.y, 0, 1e-9);
  // One line spaced to the height: its top on the frame's top.
  text.Clear();
  // Params set by Build survive Clear, so this single "H" uses the same font and height.
  text.StartLine(0, 0, 10, 20);
  text.Key('H');
  text.Mark();
  ASSERT_TRUE(FitInFrame(text, TFrameKind::SpaceHeight, {0, 0}, {40, 30}));
  b = CornerBox(text);
  EXPECT_NEAR(b.Max.y, 30, 1e-9);
  EXPECT_TRUE(std::isfinite(b.Min.y));
}

// A 10-long segment on the x axis, then a half circle about (10, 5) of radius 5 from −π/2 sweeping
// π, which ends at (10, 10).
TEST(CurvePath, PointsAlongLinesAndArcs) {
  TCurvePath p;
  p.AddLine({0, 0}, {10, 0});
  p.AddArc({10, 5}, 5, -HalfPi, Pi);  // a half turn up to (10, 10)
  EXPECT_NEAR(p.Length(), 10 + 5 * Pi, 1e-12);
  const struct {
    double d;
    TPointD want;
  } cases[] = {{-2, {-2, 0}}, {4, {4, 0}}, {10 + 2.5 * Pi, {15, 5}}, {10 + 5 * Pi + 3, {7, 10}}};
  for (const auto& c : cases) {
    const TPointD q = p.At(c.d);
    EXPECT_NEAR(q.x, c.want.x, 1e-9) << c.d;
    EXPECT_NEAR(q.y, c.want.y, 1e-9) << c.d;
  }
}

// Pieces of very different lengths in a row along the x axis: the point at
// length d is (d, 0) whichever piece holds it, at the pieces' ends too, and
// the walk agrees with the lookups.
TEST(CurvePath, LookupsFindThePieceOnUnevenPieces) {
  TCurvePath p;
  std::vector<double> ends;
  double x = 0;
  // Each piece starts where the last ended, and its end length is recorded so that the piece
  // boundaries can be probed.
  const auto add = [&](double len) {
    p.AddLine({x, 0}, {x + len, 0});
    x += len;
    ends.push_back(x);
  };
  add(1000);
  // 1000, then 300 pieces of 0.001, powers of two from 1 to 2^20, 500 halves, 1e7 and three
  // quarters: lengths that span ten orders of magnitude.
  for (int i = 0; i < 300; ++i) add(0.001);
  for (int i = 0; i <= 20; ++i) add(std::ldexp(1.0, i));
  for (int i = 0; i < 500; ++i) add(0.5);
  add(1e7);
  for (int i = 0; i < 3; ++i) add(0.25);
  std::vector<double> ds;
  // Each boundary is probed just below, at, and just above itself (a relative step of 1e-15),
  // besides 4999 evenly spaced lengths.
  for (double e : ends) ds.insert(ds.end(), {e * (1 - 1e-15), e, e * (1 + 1e-15)});
  for (int i = 1; i < 5000; ++i) ds.push_back(x * i / 5000);
  // Walk is given the lengths in ascending order.
  std::sort(ds.begin(), ds.end());
  std::vector<TPointD> walked;
  p.Walk(ds, walked);
  ASSERT_EQ(walked.size(), ds.size());
  for (std::size_t i = 0; i < ds.size(); ++i) {
    const TPointD q = p.At(ds[i]);
    // The tolerance is relative, 1e-9 times d but at least 1e-9, since d reaches about 1.1e7.
    ASSERT_NEAR(q.x, ds[i], 1e-9 * std::max(1.0, ds[i])) << ds[i];
    ASSERT_EQ(q.y, 0) << ds[i];
    ASSERT_NEAR(walked[i].x, q.x, 1e-9 * std::max(1.0, ds[i])) << ds[i];
  }
}

TEST_F(AlignTest, TextTurnsTheCornerAndRunsOnStraight) {
  text.Params.font = test::Vector("Box7");
  text.Params.height = 2;
  text.StartLine(0, 0, 0, 0);
  // Twenty characters of height 2 are longer than the 10-long first leg, so the text must turn the
  // corner.
  for (int i = 0; i < 20; ++i) text.Key('H');
  text.Mark();
  TCurvePath p;
  p.AddLine({0, 0}, {10, 0});
  p.AddLine({10, 0}, {10, 10});
  EXPECT_EQ(PutAlongCurve(text, p), 1);
  const TBaseLine& l = *text.Paragraphs[0]->Lines[0];
  // Mode becomes 2 on the curve; SetStraight below returns it to 0.
  EXPECT_EQ(l.Mode, 2);
  int up = 0;
  for (const auto& c : l.Chars) {
    const TPointD a = c->Character().Corners[0], b = c->Character().Corners[1];
    // A character whose first corner lies short of x = 10 belongs to the first leg. Every other
    // character must have both baseline corners at x = 10.
    if (a.x < 10 - 1e-9) {
      EXPECT_NEAR(a.y, 0, 1e-9);  // along the first leg
    } else {
      EXPECT_NEAR(a.x, 10, 1e-9);  // up the second leg and on past its end
      EXPECT_NEAR(b.x, 10, 1e-9);
      ++up;
    }
  }
  EXPECT_GT(up, 0);
  // The last character lies above y = 10, so text beyond the path's end runs on straight.
  EXPECT_GT(l.Chars.back()->Character().Corners[1].y, 10);
  EXPECT_EQ(SetStraight(text), 1);
  EXPECT_EQ(l.Mode, 0);
  // Straightening puts the last character back on the original baseline, y = 0.
  EXPECT_NEAR(l.Chars.back()->Character().Corners[1].y, 0, 1e-9);
}

TEST_F(AlignTest, PartlyMarkedLineSplitsOffOnItsLayer) {
  text.Params.font = test::Vector("Box7");
  text.Params.height = 2;
  text.StartLine(3, 0, 0, 0);
  for (int i = 0; i < 6; ++i) text.Key('H');
  TBaseLine& l = *text.Paragraphs[0]->Lines[0];
  // Only characters 2 and 3 of the six are marked.
  for (std::size_t i = 2; i < 4; ++i) l.Chars[i]->Mark();
  TCurvePath p;
  p.AddLine({0, 10}, {50, 10});
  EXPECT_EQ(PutAlongCurve(text, p), 1);
  const auto& lines = text.Paragraphs[0]->Lines;
  // The marked pair is split into a new line placed first in the paragraph. It keeps layer 3 and
  // sits on the curve at y = 10, while the other four stay straight.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->Chars.size(), 2u);  // the marked two, on the curve
  EXPECT_EQ(lines[0]->Layer, 3);
  EXPECT_EQ(lines[0]->Mode, 2);
  EXPECT_NEAR(lines[0]->Chars[0]->Character().Corners[0].y, 10, 1e-9);
  EXPECT_EQ(lines[1]->Chars.size(), 4u);  // the rest stays straight
  EXPECT_EQ(lines[1]->Mode, 0);
}

}  // namespace
}  // namespace qm::text
