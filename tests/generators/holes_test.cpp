#include "generators/holes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <numbers>
#include <vector>

#include "generators/generator_dialogs.h"
#include "pieces_check.h"

namespace qm::gen {
namespace {

using test::ClosesExactly;
using test::Near;
using test::SignedArea;

constexpr double kPi = std::numbers::pi;

THoleSettings Obround(double w, double h, double r, double b = 15) {
  THoleSettings s;
  s.w = w;
  s.h = h;
  s.r = r;
  s.b = b;
  s.drillCount = 0;
  return s;
}

std::vector<TPiece> Outline(const TPieces& r) {
  std::vector<TPiece> out;
  for (const TPiece& p : r.pieces)
    if (p.kind != TPieceKind::Circle) out.push_back(p);
  return out;
}

TEST(Holes, SlotsAndCircles) {
  // W 1, H 3, R 0.5: a slot along y; W 3, H 1: the same along x.
  const TPieces up = MakeHole(Obround(1, 3, 0.5), {0, 0});
  ASSERT_EQ(up.pieces.size(), 4u);
  EXPECT_TRUE(Near(up.pieces[0].center, {0, 1}) && Near(up.pieces[2].center, {0, -1}));
  EXPECT_EQ(up.pieces[0].radius, 0.5);
  EXPECT_TRUE(Near(up.pieces[1].p1, {-0.5, 1}) && Near(up.pieces[1].p2, {-0.5, -1}));
  EXPECT_TRUE(Near(up.pieces[3].p1, {0.5, -1}) && Near(up.pieces[3].p2, {0.5, 1}));
  EXPECT_TRUE(ClosesExactly(up.pieces));
  EXPECT_NEAR(SignedArea(up.pieces), 2 + kPi * 0.25, 1e-12);

  const TPieces along = MakeHole(Obround(3, 1, 0.5), {0, 0});
  ASSERT_EQ(along.pieces.size(), 4u);
  EXPECT_TRUE(Near(along.pieces[0].center, {-1, 0}) && Near(along.pieces[2].center, {1, 0}));
  EXPECT_TRUE(ClosesExactly(along.pieces));

  // Both sides within 2R: one circle of the corner radius, whatever W and H.
  for (const auto& [w, h, r] : {std::array{1.0, 1.0, 0.5}, std::array{1.0, 1.2, 0.7}, std::array{0.3, 0.2, 2.0}}) {
    const TPieces c = MakeHole(Obround(w, h, r), {2, 3});
    ASSERT_EQ(c.pieces.size(), 1u);
    EXPECT_EQ(c.pieces[0].kind, TPieceKind::Circle);
    EXPECT_EQ(c.pieces[0].radius, r);
    EXPECT_TRUE(c.pieces[0].center == (TPointD{2, 3}));
  }
}

TEST(Holes, RoundedRectangleAndTrapeze) {
  // B 0: the 10 × 6 rectangle with corner radius 1.
  const TPieces rect = MakeHole(Obround(10, 6, 1, 0), {0, 0});
  ASSERT_EQ(rect.pieces.size(), 8u);
  EXPECT_TRUE(Near(rect.pieces[0].p1, {5, -2}) && Near(rect.pieces[0].p2, {5, 2}));
  EXPECT_TRUE(ClosesExactly(rect.pieces));
  EXPECT_NEAR(SignedArea(rect.pieces), 60 - (4 - kPi), 1e-12);

  // The sine rule: the left corners move by s = (W − 2R)·sin h, so the top
  // edge meets the first arc with a kink of h − atan(sin h).
  for (const double b : {15.0, -15.0, 40.0}) {
    const TPieces t = MakeHole(Obround(10, 30, 1, b), {0, 0});
    ASSERT_EQ(t.pieces.size(), 8u);
    const double h = std::fabs(b) * kPi / 180, s = 8 * std::sin(h);
    EXPECT_NEAR(std::hypot(t.pieces[4].p2.x - t.pieces[4].p1.x, t.pieces[4].p2.y - t.pieces[4].p1.y), 28 - 2 * s,
                1e-12);
    const TPiece& top = t.pieces[2];
    const double edge = std::atan2(top.p2.y - top.p1.y, top.p2.x - top.p1.x);
    const double tangent = kPi / 2 + h + kPi / 2;  // the arc's direction at its end angle
    EXPECT_NEAR(std::remainder(edge - tangent, 2 * kPi), std::atan(std::sin(h)) - h, 1e-12) << b;
    EXPECT_TRUE(ClosesExactly(t.pieces));
  }
}

// A trapeze whose left side comes out negative is refused; one of 0 leaves
// the side out and still closes.
TEST(Holes, TrapezeLeftSide) {
  EXPECT_EQ(MakeHole(Obround(10, 6, 1, 15), {0, 0}).refusal, kTrapezeTooSteep);
  const TPieces zero = MakeHole(Obround(10, 10, 1, 30), {0, 0});
  ASSERT_FALSE(zero.Refused());
  EXPECT_EQ(zero.pieces.size(), 7u);
  EXPECT_TRUE(ClosesExactly(zero.pieces));
  for (const TPiece& p : zero.pieces) EXPECT_GT(std::hypot(p.p2.x - p.p1.x, p.p2.y - p.p1.y), 1e-6);
}

TEST(Holes, DHoleAndItsKey) {
  THoleSettings s;
  s.page = THolePage::DHole;
  s.drillCount = 0;
  const TPieces d = MakeHole(s, {0, 0});
  ASSERT_EQ(d.pieces.size(), 4u);
  const double h = std::sqrt(3.64);
  EXPECT_TRUE(Near(d.pieces[0].p1, {-h, -0.6}) && Near(d.pieces[0].p2, {-h, 0.6}));
  EXPECT_GT(d.pieces[0].bulge, 1);  // counter-clockwise, the long way
  EXPECT_NEAR(d.pieces[2].p1.x, -1.108, 1e-3);
  EXPECT_TRUE(ClosesExactly(d.pieces));
  // The circle less the segment beyond the key's ends and the key.
  const double theta = 2 * std::atan2(0.6, h);
  EXPECT_NEAR(SignedArea(d.pieces), kPi * 4 - 2 * (theta - std::sin(theta)) - 0.8 * 1.2, 1e-9);
  // Keys that do not fit.
  const struct {
    double d1, d2;
    const char* refusal;
  } cases[] = {{0.8, 4, kKeyTooWide}, {0.8, 5, kKeyTooWide}, {3.82, 1.2, kKeyTooDeep}, {3.8, 1.2, ""},
               {0.05, 3.999, ""}, {0.1, 3.999, kKeyTooDeep}};
  for (const auto& c : cases) {
    s.d1 = c.d1;
    s.d2 = c.d2;
    EXPECT_EQ(MakeHole(s, {0, 0}).refusal, c.refusal) << c.d1 << " " << c.d2;
  }
}

TEST(Holes, DrillRingTurnsWithTheHole) {
  THoleSettings s;
  s.w = 1;
  s.h = 3;
  s.r = 0.2;
  s.b = 0;
  const struct {
    double rotation;
    TPointD centre;
    TPointD drills[4];
  } cases[] = {{0, {0, 0}, {{0, 6}, {-6, 0}, {0, -6}, {6, 0}}},
               {90, {100, 50}, {{94, 50}, {100, 44}, {106, 50}, {100, 56}}}};
  for (const auto& c : cases) {
    s.rotation = c.rotation;
    const TPieces r = MakeHole(s, c.centre);
    ASSERT_EQ(r.pieces.size(), 12u);
    for (int i = 0; i < 4; ++i) {
      const TPiece& d = r.pieces[8 + i];
      EXPECT_EQ(d.kind, TPieceKind::Circle);
      EXPECT_EQ(d.radius, 0.5);
      EXPECT_TRUE(Near(d.center, c.drills[i], 1e-12)) << c.rotation << " " << i;
    }
    // The right side: at rotation 90 it is the top side, centred on the centre.
    const TPiece& side = r.pieces[0];
    const TPointD mid{(side.p1.x + side.p2.x) / 2, (side.p1.y + side.p2.y) / 2};
    EXPECT_TRUE(Near(mid, c.rotation == 0 ? TPointD{0.5, 0} : TPointD{100, 50.5}, 1e-12));
    EXPECT_TRUE(ClosesExactly(Outline(r)));
  }
  // The ring's angles step by i/n of a turn; a count of 0 draws none.
  s.rotation = 0;
  s.drillStart = 0;
  s.drillCount = 3;
  const TPieces three = MakeHole(s, {0, 0});
  EXPECT_TRUE(Near(three.pieces[9].center, {6 * std::cos(2 * kPi / 3), 6 * std::sin(2 * kPi / 3)}, 1e-12));
  s.drillCount = 0;
  EXPECT_EQ(MakeHole(s, {0, 0}).pieces.size(), 8u);
}

TEST(Holes, ExtremeValuesGiveFinitePointsOrARefusal) {
  std::vector<THoleSettings> cases;
  for (const double b : {89.9, -89.9, 0.0})
    for (const double w : {0.001, 9999.0})
      for (const double h : {0.001, 9999.0})
        for (const double r : {0.001, 9999.0}) cases.push_back(Obround(w, h, r, b));
  THoleSettings d;
  d.page = THolePage::DHole;
  d.dr = 9999;
  d.d2 = 2 * 9999 - 1e-9;
  d.d1 = 0.001;
  cases.push_back(d);
  d.dr = 0.001;
  d.d2 = 0.00199999;
  cases.push_back(d);
  d.d2 = NAN;
  cases.push_back(d);
  THoleSettings ring;
  ring.drillCount = 999;
  ring.drillRadius = 9999;
  ring.rotation = -360;
  ring.drillStart = 360;
  cases.push_back(ring);
  for (THoleSettings s : cases) {
    for (const TPointD c : {TPointD{99999, -99999}, TPointD{-99999, 99999}}) {
      const TPieces r = MakeHole(s, c);
      EXPECT_TRUE(r.Refused() || !r.pieces.empty());
      for (const TPiece& p : r.pieces)
        EXPECT_TRUE(std::isfinite(p.p1.x + p.p1.y + p.p2.x + p.p2.y + p.bulge + p.center.x + p.center.y + p.radius));
    }
  }
  EXPECT_EQ(MakeHole(ring, {0, 0}).pieces.size(), 8u + 999u);
}

TEST(HoleDialog, CentreFromTheFieldsOrThePick) {
  const THoleSettings kept = DefaultHoleSettings(25.4);
  EXPECT_EQ(kept.drillRadius, 6 / 25.4);
  EXPECT_EQ(kept.b, 15);
  THoleDialog dlg(kept);
  dlg.fields.x = 7;
  dlg.SetPickedPoint({1, 2});
  EXPECT_TRUE(dlg.Make().pieces.back().center.x < 2);
  EXPECT_EQ(dlg.fields.x, 7);  // the fields stay
  dlg.TakeCentreFields();
  EXPECT_TRUE(dlg.centre == (TPointD{7, 0}));
  dlg.SetPage(THolePage::DHole);
  dlg.fields.d2 = 1;
  EXPECT_EQ(dlg.Check(), kKeyTooWide);
}

}  // namespace
}  // namespace qm::gen
