#include "text/tools/arrange.h"

#include <gtest/gtest.h>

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
    SCOPED_TRACE(static_cast<int>(c.kind) * 1000 + c.angle);
    text.Clear();
    Build(c.angle);
    EXPECT_EQ(Align(text, c.kind), 2);
    const auto a = Span(0), b = Span(1);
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

}  // namespace
}  // namespace qm::text
