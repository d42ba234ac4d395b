#include "text/tools/ellipse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "text/text_fixtures.h"

namespace qm::text {
namespace {

double Polar(TPointD p) { return std::atan2(p.y, p.x); }

TEST(EllipseMeasure, LengthsAgreeWithThePerimeter) {
  for (auto [a, b] : {std::pair{10.0, 10.0}, {15.0, 8.0}, {3.0, 40.0}}) {
    const TEllipseMeasure e(a, b);
    if (a == b) {
      EXPECT_NEAR(e.Perimeter(), TwoPi * a, 1e-9);
    }
    EXPECT_NEAR(e.LengthTo(Pi), e.Perimeter() / 2, 1e-9);
    EXPECT_NEAR(e.LengthTo(-HalfPi), -e.Perimeter() / 4, 1e-9);
    for (double s : {0.0, 1.0, 17.5, e.Perimeter() * 0.99, -5.0}) {
      const double t = e.ParameterAt(s);
      EXPECT_NEAR(e.LengthTo(t), s, 1e-9) << a << " " << b << " " << s;
    }
    // The cut lies exactly on the ray.
    for (double deg : {260.0, 262.0, 30.0, 90.0}) {
      const TPointD p = e.Point(e.ParameterOfPolar(deg * RadPerDeg));
      EXPECT_NEAR(std::remainder(Polar(p) - deg * RadPerDeg, TwoPi), 0, 1e-12) << deg;
    }
  }
}

// The parameter at a length and the length to it agree all round, on round
// and slender ellipses alike (whose flat ends are the hard part).
TEST(EllipseMeasure, ParameterAtInvertsLengthTo) {
  for (auto [a, b] : {std::pair{4000.0, 2500.0}, {15.0, 8.0}, {100.0, 1.0}, {5.0, 0.25}, {0.0005, 499.5}}) {
    const TEllipseMeasure e(a, b);
    const double P = e.Perimeter();
    const double tol = std::max(1e-9, 1e-12 * P);
    for (int i = -3; i <= 2003; ++i) {
      const double s = P * i / 1999.0;
      EXPECT_NEAR(e.LengthTo(e.ParameterAt(s)), s, tol) << a << " x " << b << " at " << s;
    }
  }
}

class EllipseText : public ::testing::Test {
 protected:
  void Type(const char* s, int lines = 1) {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.Params.lineSpace = 4;
    text.StartLine(0, 0, 0, 0);
    for (int l = 0; l < lines; ++l) {
      if (l) text.Key(kKeyEnter);
      for (const char* c = s; *c; ++c) text.Key(static_cast<std::uint16_t>(*c));
    }
    text.Mark();
  }
  const TBaseLine& Line(int i) { return *text.Paragraphs[0]->Lines[static_cast<std::size_t>(i)]; }

  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
};

TEST_F(EllipseText, CentredOnTheTopOfACircle) {
  Type("HHH");
  TEllipseSettings s;
  s.width = s.height = 20;
  s.anchor = 2;  // bottom: the characters stand on the ellipse
  s.angleDeg = 90;
  const TEllipseReport r = PutOnEllipse(text, s, {0, 0});
  EXPECT_EQ(r.arranged, 1);
  EXPECT_EQ(Line(0).Mode, 1);
  double left = 0, right = 0;
  for (const auto& c : Line(0).Chars) {
    for (std::size_t k : {0u, 1u}) {
      EXPECT_NEAR(std::hypot(c->Character().Corners[k].x, c->Character().Corners[k].y), 10, 1e-9);
    }
    EXPECT_GT(std::hypot(c->Character().Corners[3].x, c->Character().Corners[3].y), 10);  // outside
  }
  left = Line(0).Chars.front()->Character().Corners[0].x;
  right = Line(0).Chars.back()->Character().Corners[1].x;
  EXPECT_NEAR(left, -right, 1e-9);  // centred on the top
  EXPECT_LT(left, right);           // reading left to right
}

TEST_F(EllipseText, MiddleAtTheAnchorAngle) {
  Type("HHHH");
  TEllipseSettings s;
  s.width = 30;
  s.height = 16;
  s.anchor = 2;
  s.angleDeg = 60;
  PutOnEllipse(text, s, {5, 5});
  // Four characters of equal width: the anchor lies half-way along the
  // ellipse between the second and the third.
  const TEllipseMeasure e(15, 8);
  const auto along = [&](TPointD p) { return e.LengthTo(e.ParameterOfPolar(std::atan2(p.y - 5, p.x - 5))); };
  const double a = along(Line(0).Chars[1]->Character().Corners[1]);
  const double b = along(Line(0).Chars[2]->Character().Corners[0]);
  const double m = e.LengthTo(e.ParameterOfPolar(60 * RadPerDeg));
  EXPECT_NEAR(a - m, m - b, 1e-6);  // glyph widths are single precision
  EXPECT_GT(a, b);  // clockwise over the top
}

TEST_F(EllipseText, LongTextIsCompressedToThePerimeter) {
  Type("HHHHHHHHHHHHHHHHHHHHHHHHHHHHHH");  // far longer than 2π·2
  TEllipseSettings s;
  s.width = s.height = 4;
  s.anchor = 2;
  s.forceLength = true;
  s.length = 1000;  // a forced length beyond the perimeter fits too
  PutOnEllipse(text, s, {0, 0});
  const TEllipseMeasure e(2, 2);
  double sum = 0;
  const auto& chars = Line(0).Chars;
  const TPointD first = chars.front()->Character().Corners[0];
  const TPointD last = chars.back()->Character().Corners[1];
  EXPECT_NEAR(first.x, last.x, 1e-6);  // the text closes the circle exactly
  EXPECT_NEAR(first.y, last.y, 1e-6);
  for (const auto& c : chars) sum += std::hypot(c->Character().Corners[1].x - c->Character().Corners[0].x,
                                                c->Character().Corners[1].y - c->Character().Corners[0].y);
  EXPECT_LT(sum, e.Perimeter());
}

TEST_F(EllipseText, ALineWhoseEllipseVanishesStaysStraight) {
  Type("HH", 3);
  TEllipseSettings s;
  s.width = s.height = 10;
  s.anchor = 2;
  const TEllipseReport r = PutOnEllipse(text, s, {0, 0});
  EXPECT_EQ(r.arranged, 2);
  EXPECT_EQ(r.leftStraight, 1);
  EXPECT_EQ(Line(1).Mode, 1);
  EXPECT_EQ(Line(2).Mode, 0);
  // The second line stands on the circle of radius 5 − 4.
  const TPointD c0 = Line(1).Chars[0]->Character().Corners[0];
  EXPECT_NEAR(std::hypot(c0.x, c0.y), 1, 1e-9);
}

// The free anchor: the text sits on the anchor angle as the reference point
// sits in the marked text; without one, as its centre.
struct FreeCase {
  const char* name;
  double fx, fy;  // the reference point's place in the marked box, 0..1; < 0: none
  int startsAt;   // −1 the text ends at the top, 0 centred on it, 1 starts there
  int onCircle;   // the corners at radius 10: 0 the bottoms, 3 the tops, −1 the middles
};
class EllipseFreeAnchor : public EllipseText, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(EllipseFreeAnchor, FollowsTheReferencePoint) {
  const FreeCase& k = GetParam();
  Type("HHH");
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (const auto& c : Line(0).Chars)
    for (const TPointD& q : c->Character().Corners) {
      x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
  std::optional<TPointD> ref;
  if (k.fx >= 0) ref = TPointD{x0 + k.fx * (x1 - x0), y0 + k.fy * (y1 - y0)};
  TEllipseSettings s;
  s.width = s.height = 20;
  s.anchor = 0;
  s.angleDeg = 90;
  PutOnEllipse(text, s, {0, 0}, ref);
  const auto& chars = Line(0).Chars;
  // The text's ends on its chords: the bottom corners, or the top ones when the tops are on the circle.
  const bool tops = k.onCircle == 3;
  const double left = chars.front()->Character().Corners[tops ? 3 : 0].x;
  const double right = chars.back()->Character().Corners[tops ? 2 : 1].x;
  // Where the text meets the anchor angle (x 0 on the circle's top).
  const double atAnchor = k.startsAt == 0 ? (left + right) / 2 : k.startsAt == 1 ? left : right;
  EXPECT_NEAR(atAnchor, 0, 1e-9);
  EXPECT_LT(left, right);
  for (const auto& c : chars) {
    const auto& q = c->Character().Corners;
    const TPointD p = k.onCircle == 0   ? q[0]
                      : k.onCircle == 3 ? q[3]
                                        : TPointD{(q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2};
    EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EllipseFreeAnchor,
                         ::testing::Values(FreeCase{"NoFrame", -1, -1, 0, -1}, FreeCase{"FrameCentre", 0.5, 0.5, 0, -1},
                                           FreeCase{"BottomLeft", 0, 0, 1, 0}, FreeCase{"TopRight", 1, 1, -1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm::text
