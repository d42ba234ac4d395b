/*
 * Tests for the glyph geometry: they check the conic weight rule against an angle-based version,
 * how curves and lines are evaluated, snapped, dumped and broken into lines, and how a chain
 * decides it is closed. They also check how a letter builds its kerning outline from its contours'
 * points and draws its elements through a point map. Last come the font's letter lookup, code
 * range and direction rule. Letters are filled by adding chains to them, and the kerning outline
 * is read only after BuildKernOutline has run.
 */
#include "fonts/glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "fonts/font.h"
#include "geom/geometry.h"
#include "model/canvas.h"

namespace qm::fonts {
namespace {

// One rule case with start s, control c, end e and the expected weight; a negative weight marks a
// case that is only compared between the two implementations.
struct WeightCase {
  TPointD s, c, e;
  double weight;
};

TEST(WeightRule, MatchesTheAngleDefinitionAndKnownValues) {
  // The listed values fit weight = cos(half the turn between the two legs): no turn gives cos 0 =
  // 1, a quarter turn gives cos 45° = h, a full reversal gives cos 90° = 0, and the 45° first leg
  // against a +x second leg gives cos 22.5°.
  const double h = std::sqrt(0.5);
  const WeightCase cases[] = {
      {{0, 0}, {1, 0}, {2, 0}, 1},      // straight polygon
      {{0, 0}, {1, 0}, {0, 0}, 0},      // control point behind: along the chord
      {{0, 0}, {1, 0}, {1, 1}, h},      // left quarter turn
      {{0, 0}, {1, 0}, {1, -1}, h},     // right quarter turn
      {{0, 0}, {0, 0}, {0, 1}, h},      // zero first leg counts as +x
      {{0, 0}, {0, 0}, {-1, 0}, 0},     // zero first leg, reversed second
      {{0, 0}, {1, 1}, {1, 1}, std::cos(3.14159265358979 / 8)},  // zero second leg counts as +x
      {{1, 0}, {1, 1}, {0, 1}, h},      // quarter circle from (1,0) to (0,1)
      {{0, 0}, {2, 1}, {4, -3}, -1},    // general: only compared
  };
  for (const auto& k : cases) {
    const double fast = WeightRule(k.s, k.c, k.e);
    // The fast rule and the angle-based one must agree to 1e-12 on every case, including the
    // degenerate zero-leg ones.
    EXPECT_NEAR(fast, WeightRuleByAngles(k.s, k.c, k.e), 1e-12);
    if (k.weight >= 0) {
      EXPECT_NEAR(fast, k.weight, 1e-12);
    }
  }
}

// With s=(1,0), c=(1,1), e=(0,1) the rule gives h, and a rational quadratic with that weight
// traces the unit circle exactly, so each sampled point must lie at radius 1.
TEST(Curve, QuarterCircleWithTheRuleWeightIsCircular) {
  const TPointD s{1, 0}, c{1, 1}, e{0, 1};
  TBSpline q(s, c, e, WeightRule(s, c, e));
  for (double t : {0.1, 0.3, 0.5, 0.8}) {
    const TPointD p = q.At(t);
    EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-6);
  }
  // The arc length is checked only to 1e-3 against π/2 ≈ 1.5708.
  EXPECT_NEAR(q.Length(), 3.14159265 / 2, 1e-3);
}

// Arc lengths outside 0..Length are clamped: three lengths lands on the end (2,0) and a negative
// one on the start; the curve is symmetric about x = 1, so half its length falls near x = 1.
TEST(Elements, PointAtArcLengthEndsAtTheEnds) {
  TBSpline q({0, 0}, {1, 1}, {2, 0}, WeightRule({0, 0}, {1, 1}, {2, 0}));
  const TPointD e = q.PointAtArcLength(q.Length() * 3);
  EXPECT_FLOAT_EQ(e.x, 2);
  EXPECT_FLOAT_EQ(e.y, 0);
  const TPointD s = q.PointAtArcLength(-1);
  EXPECT_FLOAT_EQ(s.x, 0);
  const TPointD m = q.PointAtArcLength(q.Length() / 2);
  EXPECT_NEAR(m.x, 1, 1e-3);
}

TEST(Elements, SnapAndDistance) {
  TLine l({0, 0}, {2, 0});
  TPointD r;
  // With mode 1, the query (1,0.1) is equally far from both ends, and the end point (2,0) is
  // expected.
  l.Snap(1, {1.0, 0.1}, r, 0.5);  // tie between the ends: the end
  EXPECT_EQ(r, (TPointD{2, 0}));
  l.Snap(4, {0.5, 0.2}, r, 0.5);
  EXPECT_EQ(r, (TPointD{0.5, 0}));
  // The query (0.5,2) lies 2 units off the line, and no snap gives kFarPoint in r.
  l.Snap(2, {0.5, 2}, r, 0.5);
  EXPECT_EQ(r, kFarPoint);
  // The distance is to the segment and not the infinite line: (3,0) lies on the line's extension,
  // yet its distance is 1, to the end (2,0).
  EXPECT_DOUBLE_EQ(l.DistanceTo({3, 0}), 1);
}

TEST(Elements, DumpTextAndExplode) {
  TBSpline q({0, 0}, {1, 1}, {2, 0}, 0.5);
  std::ostringstream out;
  q.DumpText(out);
  TLine({0.5, 0.25}, {1, 2}).DumpText(out);
  // Each element writes one line: S or L, a dash, then its points as comma-separated coordinates
  // with three decimals; a curve gives its start, control and end but not its weight.
  EXPECT_EQ(out.str(), "S-0.000,0.000,1.000,1.000,2.000,0.000\nL-0.500,0.250,1.000,2.000\n");
  std::vector<TLine> lines;
  q.ExplodeToLines(lines);
  // A curve always explodes into 64 lines here, and the last one must end exactly on the curve's
  // end point.
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines.back().GetEndPoint(), (TPointD{2, 0}));
}

// Kind 1 adds a line and kind 3 adds a curve with arguments start, control, end and weight; other
// kinds add nothing. Closed is recomputed after each add.
TEST(Chain, AddSegmentRecomputesClosed) {
  TChain c;
  c.AddSegment(1, {0, 0}, {1, 0}, kFarPoint, FarValue);
  EXPECT_FALSE(c.Closed);
  c.AddSegment(2, {1, 0}, {0, 0}, kFarPoint, FarValue);  // unknown kind: nothing
  EXPECT_EQ(c.Elements.size(), 1u);
  // The curve ends at (0.0005,0.0009), about a thousandth from the chain's first point (0,0), and
  // that is close enough to count as closed.
  c.AddSegment(3, {1, 0}, {1, 1}, {0.0005, 0.0009}, 0.7);
  EXPECT_TRUE(c.Closed);
  EXPECT_FLOAT_EQ(static_cast<TBSpline&>(*c.Elements[1]).Weight, 0.7f);
}

// A closed unit square of four lines, anticlockwise from and back to (0,0).
std::unique_ptr<TChain> Square() {
  auto c = std::make_unique<TChain>();
  const TPointD p[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) c->AddSegment(1, p[i], p[i + 1], kFarPoint, FarValue);
  return c;
}

TEST(KernOutline, SquareGivesItsFourSidesAndNoZeroLengthLine) {
  TLetter l(72, nullptr);
  l.AddContour(Square());
  auto inner = std::make_unique<TChain>();  // inner points do not count
  inner->AddSegment(1, {0.5, 0.5}, {0.6, 0.5}, kFarPoint, FarValue);
  l.AddContour(std::move(inner));
  // The inner chain's points lie inside the square's hull, so the outline holds only the square's
  // four sides, starting at (0,0).
  l.BuildKernOutline();
  ASSERT_EQ(l.KernOutline.size(), 4u);
  EXPECT_EQ(l.KernOutline[0].GetStartPoint(), (TPointD{0, 0}));
  EXPECT_EQ(l.KernOutline[0].GetEndPoint(), (TPointD{1, 0}));
  EXPECT_EQ(l.KernOutline[3].GetEndPoint(), (TPointD{0, 0}));
}

TEST(KernOutline, LowMarksReachUpAndSpaceGetsOnlyExtensions) {
  TLetter dot(46, nullptr);
  auto c = std::make_unique<TChain>();
  c->AddSegment(1, {0, 0}, {1, 0}, kFarPoint, FarValue);
  c->AddSegment(1, {1, 0}, {1, 0.05}, kFarPoint, FarValue);
  dot.AddContour(std::move(c));
  dot.BuildKernOutline();
  // Hull: three lines; maxY 0.05 < 0.1 and < 0.6: two extensions upwards.
  ASSERT_EQ(dot.KernOutline.size(), 5u);
  // Both upward extensions stand at x = 0.5, the middle of the dot's 0..1 span.
  EXPECT_EQ(dot.KernOutline[3].GetEndPoint(), (TPointD{0.5, 1.01f}));
  EXPECT_EQ(dot.KernOutline[4].GetEndPoint(), (TPointD{0.5, 0.6f}));

  TLetter space(32, nullptr);
  space.BuildKernOutline();
  // A letter with no contours still gets four lines, starting from points at x = -50, such as
  // (-50,0) and (-50,100).
  ASSERT_EQ(space.KernOutline.size(), 4u);
  EXPECT_EQ(space.KernOutline[0].GetStartPoint(), (TPointD{-50, 0}));
  EXPECT_EQ(space.KernOutline[2].GetStartPoint(), (TPointD{-50, 100}));
}

TEST(KernOutline, CurvesAreSampledFinelyOnlyInSmallLetters) {
  // A curve bulging to y = 1 with its control point at y = 2: fine sampling
  // stays on the control polygon's subdivision (top 1); in a letter of 40
  // contours its control point itself is sampled (top 2).
  struct Case {
    int contours;
    double top;
  };
  // The switch from fine sampling to control-point sampling lies somewhere between 1 and 40
  // contours; these two cases do not fix where.
  for (const Case k : {Case{1, 1.0}, Case{40, 2.0}}) {
    TLetter l(79, nullptr);
    for (int i = 0; i < k.contours; ++i) {
      auto c = std::make_unique<TChain>();
      c->AddSegment(3, {0, 0}, {0.5, 2}, {1, 0}, 0.5);
      l.AddContour(std::move(c));
    }
    l.BuildKernOutline();
    double top = 0;
    for (const auto& line : l.KernOutline) top = std::max({top, line.GetStartPoint().y, line.GetEndPoint().y});
    EXPECT_DOUBLE_EQ(top, k.top) << k.contours;
  }
}

TEST(KernOutline, TwoPointsGiveALineThereAndBack) {
  TLetter l(45, nullptr);
  auto c = std::make_unique<TChain>();
  c->AddSegment(1, {0, 0.5}, {1, 0.5}, kFarPoint, FarValue);
  l.AddContour(std::move(c));
  l.BuildKernOutline();
  ASSERT_GE(l.KernOutline.size(), 2u);
  // With only two distinct points the outline is the segment and its reverse, so the second line
  // runs from (1,0.5) back to (0,0.5).
  EXPECT_EQ(l.KernOutline[1].GetStartPoint(), (TPointD{1, 0.5}));
  EXPECT_EQ(l.KernOutline[1].GetEndPoint(), (TPointD{0, 0.5}));
}

TEST(KernOutline, DuplicatePointsAndCollinearRunsEnd) {
  // Many coincident copies of the start and points on the hull's edges: the
  // walk must end and keep only the corners.
  TLetter l(1, nullptr);
  auto c = std::make_unique<TChain>();
  for (int k = 0; k < 20; ++k) c->AddSegment(1, {0, 0}, {0, 0}, kFarPoint, FarValue);
  c->AddSegment(1, {0, 0}, {0.5, 0}, kFarPoint, FarValue);
  c->AddSegment(1, {0.5, 0}, {1, 0}, kFarPoint, FarValue);
  c->AddSegment(1, {1, 0}, {1, 1}, kFarPoint, FarValue);
  c->AddSegment(1, {1, 1}, {0, 0}, kFarPoint, FarValue);
  l.AddContour(std::move(c));
  l.BuildKernOutline();
  // The twenty copies of the origin collapse to one point and (0.5,0) lies on an edge, so only the
  // three corners (0,0), (1,0), (1,1) remain.
  EXPECT_EQ(l.KernOutline.size(), 3u);
}

TEST(Letter, DrawsEveryElementThroughTheMap) {
  TLetter l(72, nullptr);
  l.AddContour(Square());
  auto c = std::make_unique<TChain>();
  c->AddSegment(3, {0, 0}, {1, 1}, {2, 0}, 0.5);
  l.AddContour(std::move(c));
  RecordingCanvas canvas;
  l.DrawOnCanvas(canvas, [](const TPointD& p) { return TPointD{10 * p.x + 5, 10 * p.y}; });
  // Four square sides plus the curve's 64 exploded lines make 68 records; the map x→10x+5, y→10y
  // sends (0,0) to (5,0) and the curve's end (2,0) to (25,0).
  ASSERT_EQ(canvas.records.size(), 4u + 64u);
  EXPECT_EQ(canvas.records[0].p1, (TPointD{5, 0}));
  EXPECT_EQ(canvas.records.back().p2, (TPointD{25, 0}));
}

TEST(Font, LookupGivesTheFirstMatchThroughTheIndex) {
  TvekFont f(kLeftToRight, "F");
  auto empty = std::make_unique<TLetter>(65, nullptr);
  auto a1 = std::make_unique<TLetter>(65, nullptr);
  a1->AddContour(Square());
  auto a2 = std::make_unique<TLetter>(65, nullptr);
  a2->AddContour(Square());
  a2->Weight = 7;
  const TLetter* first = a1.get();
  const TLetter* bold = a2.get();
  f.AddLetter(std::make_unique<TLetter>(32, nullptr));
  f.AddLetter(std::move(empty));
  f.AddLetter(std::move(a1));
  f.AddLetter(std::move(a2));
  // The contourless letter 65 at position 1 is passed over, and a1 is returned before a2 even
  // though a2's Weight is the requested 7.
  EXPECT_EQ(f.GetLetter(65, 7, true), first);
  EXPECT_NE(f.GetLetter(32, 4, false), nullptr);
  EXPECT_EQ(f.GetLetter(0, 4, false), nullptr);
  EXPECT_EQ(f.GetLetter(66, 4, false), nullptr);
  // FindFirst with weight 7 returns a2, the letter whose Weight is 7.
  EXPECT_EQ(f.FindFirst(65, 7, 0), bold);
  EXPECT_EQ(f.Letters()[2]->Font, &f);
  // Removing a1 must update the lookup index, so code 65 then resolves to a2.
  auto removed = f.RemoveLetter(2);
  EXPECT_EQ(f.GetLetter(65, 4, false), bold);
  std::uint16_t lo, hi;
  f.GetCodeRange(lo, hi);
  EXPECT_EQ(lo, 32);
  EXPECT_EQ(hi, 65);
  TvekFont none(kLeftToRight, "");
  none.GetCodeRange(lo, hi);
  // An empty font reports 0 for both ends of its code range.
  EXPECT_EQ(lo + hi, 0);
}

// A left-to-right font answers true forward and false backward for every code; a right-to-left
// font treats digits, Latin letters and '|' as forward, and Hebrew and '}' as backward.
TEST(Font, DirectionRule) {
  TvekFont ltr(kLeftToRight, "L"), rtl(kRightToLeft, "R");
  struct Case {
    std::uint16_t code;
    bool rtlForward, rtlBackward;
  };
  const Case cases[] = {{'7', true, false}, {'A', true, false}, {'|', true, false}, {0x5D0, false, true}, {'}', false, true}};
  for (const auto& k : cases) {
    EXPECT_EQ(rtl.IsDirectional(k.code, true), k.rtlForward) << k.code;
    EXPECT_EQ(rtl.IsDirectional(k.code, false), k.rtlBackward) << k.code;
    EXPECT_TRUE(ltr.IsDirectional(k.code, true));
    EXPECT_FALSE(ltr.IsDirectional(k.code, false));
  }
}

}  // namespace
}  // namespace qm::fonts
