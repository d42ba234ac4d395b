/*
 * Tests the figure generator and its dialog model. MakeFigure builds a rectangle, regular polygon,
 * obround or ellipse around a point from TPolygonSettings, and MakeFigureByCorners builds the same
 * figure from two clicked points. Both return TPieces, which holds either line and bulged-arc
 * pieces or a refusal message. The checks use the pieces_check helpers to test corner positions,
 * exact closure, counter-clockwise orientation through a positive signed area, and area. The last
 * test drives TPolygonDialog, whose page, anchor, picked points and Check results connect the
 * settings to the generator.
 */
#include "generators/figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "generators/generator_dialogs.h"
#include "pieces_check.h"

namespace qm::gen {
namespace {

using test::ClosesExactly;
using test::Near;
using test::SignedArea;

constexpr double kPi = std::numbers::pi;

// Sets one width, height and angle on every page's fields at once, so a case only picks the page;
// the n-gon's radius and vertex count keep their defaults.
TPolygonSettings Page(TFigurePage page, double w, double h, double angle = 0) {
  TPolygonSettings s;
  s.page = page;
  s.rectWidth = s.obWidth = s.ellipseWidth = w;
  s.rectHeight = s.obHeight = s.ellipseHeight = h;
  s.rectAngle = s.obAngle = s.ellipseAngle = s.ngonAngle = angle;
  return s;
}

// This is the chord between the ends, so for an arc it is not the arc's length.
double Length(const TPiece& p) { return std::hypot(p.p2.x - p.p1.x, p.p2.y - p.p1.y); }

TEST(Figures, TheEdgeCasesOfThePages) {
  // A 12 × 6 rectangle by its centre.
  const TPieces rect = MakeFigure(Page(TFigurePage::Rectangle, 12, 6), {0, 0});
  ASSERT_EQ(rect.pieces.size(), 4u);
  // The half sizes are 6 and 3, so the corners run counter-clockwise from the lower-left.
  const TPointD corners[] = {{-6, -3}, {6, -3}, {6, 3}, {-6, 3}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(rect.pieces[i].p1, corners[i])) << i;
  EXPECT_TRUE(ClosesExactly(rect.pieces));

  // A hexagon with "Radius to &Edge" 1.
  TPolygonSettings hex;
  hex.page = TFigurePage::NGon;
  hex.vertices = 6;
  hex.ngonRadius = 1;
  hex.radiusToEdge = true;
  const TPieces h = MakeFigure(hex, {0, 0});
  ASSERT_EQ(h.pieces.size(), 6u);
  // With radiusToEdge the radius is measured to the middle of an edge, so the first vertex lies at
  // 1/cos(30°) ≈ 1.1547 on the x axis.
  EXPECT_TRUE(Near(h.pieces[0].p1, {1 / std::cos(kPi / 6), 0}));
  EXPECT_TRUE(ClosesExactly(h.pieces));
  EXPECT_GT(SignedArea(h.pieces), 0);

  // Obround 20 × 20, radius 5: four lines of 10, four quarter arcs.
  for (bool inside : {false, true}) {
    // The straight parts are 20 − 2·5 = 10. An outer corner cuts (4 − π)·25/4 from the square and
    // an inside corner cuts a quarter disc, which gives areas of about 394.63 and 321.46.
    TPolygonSettings ob = Page(TFigurePage::Obround, 20, 20);
    ob.obRadius = 5;
    ob.insideCorners = inside;
    const TPieces o = MakeFigure(ob, {0, 0});
    ASSERT_EQ(o.pieces.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      if (i % 2 == 0) {
        EXPECT_EQ(o.pieces[i].kind, TPieceKind::Line);
        EXPECT_NEAR(Length(o.pieces[i]), 10, 1e-12);
      } else {
        EXPECT_EQ(o.pieces[i].kind, TPieceKind::Arc);
        EXPECT_EQ(o.pieces[i].bulge, inside ? -kQuarterBulge : kQuarterBulge);
      }
    }
    EXPECT_TRUE(ClosesExactly(o.pieces));
    EXPECT_NEAR(SignedArea(o.pieces), inside ? 400 - kPi * 25 : 400 - (4 - kPi) * 25, 1e-9);
  }

  // An ellipse of equal sides is a circle of arcs.
  const TPieces c = MakeFigure(Page(TFigurePage::Ellipse, 20, 20), {5, 5});
  EXPECT_EQ(c.pieces.size(), 16u);
  for (const TPointD p : test::Samples(c.pieces)) EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 10, 3e-4);
  EXPECT_TRUE(ClosesExactly(c.pieces));
}

TEST(Figures, AnchorsPlaceTheTurnedBox) {
  // The anchors' points of a 4 × 2 box turned by 90°, each put at (1, 1):
  // the lower-left corner then lies at (1, 1) minus the turned offset.
  const struct {
    int anchor;
    TPointD lowerLeft;
  } cases[] = {{1, {1, 1}}, {2, {1, -1}}, {3, {1, -3}}, {4, {2, -3}}, {5, {3, -3}},
               {6, {3, -1}}, {7, {3, 1}}, {8, {2, 1}}, {9, {2, -1}}};
  for (const auto& c : cases) {
    TPolygonSettings s = Page(TFigurePage::Rectangle, 4, 2, 90);
    s.anchor = c.anchor;
    const TPieces r = MakeFigure(s, {1, 1});
    ASSERT_FALSE(r.Refused());
    EXPECT_TRUE(Near(r.pieces[0].p1, c.lowerLeft, 1e-12)) << c.anchor;
    // The first edge runs along the turned width, which here means straight up by 4.
    EXPECT_TRUE(Near(r.pieces[0].p2, {c.lowerLeft.x, c.lowerLeft.y + 4}, 1e-12)) << c.anchor;
  }
}

TEST(Figures, TwoClicks) {
  // Either order gives the box of the clicks at angle 0, exactly.
  const TPolygonSettings s = Page(TFigurePage::Rectangle, 1, 1);
  // The same box clicked from opposite corners must give bit-identical pieces that start at its
  // lower-left.
  const TPieces a = MakeFigureByCorners(s, {10, 0}, {0, 5});
  const TPieces b = MakeFigureByCorners(s, {0, 0}, {10, 5});
  ASSERT_EQ(a.pieces.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(a.pieces[i].p1 == b.pieces[i].p1 && a.pieces[i].p2 == b.pieces[i].p2);
  EXPECT_TRUE(a.pieces[0].p1 == (TPointD{0, 0}) && a.pieces[1].p1 == (TPointD{10, 0}));

  // The polygon: centre, then corner; "Radius to &Edge" does not apply.
  TPolygonSettings p;
  p.page = TFigurePage::NGon;
  p.vertices = 4;
  p.radiusToEdge = true;
  // The first click is the centre and the second is the first vertex, so the radius is 5 and the
  // second vertex also lies 5 from the origin.
  const TPieces q = MakeFigureByCorners(p, {0, 0}, {3, 4});
  ASSERT_EQ(q.pieces.size(), 4u);
  EXPECT_TRUE(Near(q.pieces[0].p1, {3, 4}, 1e-12));
  EXPECT_NEAR(std::hypot(q.pieces[1].p1.x, q.pieces[1].p1.y), 5, 1e-12);
}

// A corner radius that does not fit is refused; one that just fits makes a
// slot or a circle of four arcs.
TEST(Figures, CornerRadiusMustFit) {
  TPolygonSettings s = Page(TFigurePage::Obround, 20, 20);
  // Eleven exceeds half of the 20 sides. By corners the clicked box replaces the width and height:
  // 30 × 30 fits, but 30 × 21 only allows 10.5.
  s.obRadius = 11;
  EXPECT_EQ(MakeFigure(s, {0, 0}).refusal, kRadiusTooLarge);
  EXPECT_EQ(MakeFigureByCorners(s, {0, 0}, {30, 30}).refusal, "");
  EXPECT_EQ(MakeFigureByCorners(s, {0, 0}, {30, 21}).refusal, kRadiusTooLarge);
  const struct {
    double w, h, r;
    int lines, arcs;
  } cases[] = {{20, 20, 10, 0, 4}, {20, 30, 10, 2, 4}, {30, 20, 10, 2, 4}, {20, 10, 0, 4, 0}, {20, 10, 2, 4, 4}};
  for (const auto& c : cases) {
    for (bool inside : {false, true}) {
      // The 30° turn and the centre at (3, 4) check that turning and moving the figure change
      // neither the counts nor the area.
      s = Page(TFigurePage::Obround, c.w, c.h, 30);
      s.obRadius = c.r;
      s.insideCorners = inside;
      const TPieces o = MakeFigure(s, {3, 4});
      ASSERT_FALSE(o.Refused());
      int lines = 0, arcs = 0;
      for (const TPiece& p : o.pieces) {
        EXPECT_GT(Length(p), 1e-6) << c.w << " " << c.h << " " << c.r;  // nothing of zero length
        (p.kind == TPieceKind::Line ? lines : arcs)++;
      }
      EXPECT_EQ(lines, c.lines);
      EXPECT_EQ(arcs, c.arcs);
      EXPECT_TRUE(ClosesExactly(o.pieces));
      const double corners = inside ? kPi * c.r * c.r : (4 - kPi) * c.r * c.r;
      EXPECT_NEAR(SignedArea(o.pieces), c.w * c.h - corners, 1e-9 * c.w * c.h);
    }
  }
}

TEST(Figures, ClicksThatGiveNoFigureAreRefused) {
  const struct {
    TFigurePage page;
    TPointD p1, p2;
  } cases[] = {
      {TFigurePage::Rectangle, {0, 0}, {0, 5}},    {TFigurePage::Rectangle, {1, 1}, {1, 1}},
      {TFigurePage::Ellipse, {0, 0}, {5, 0.00005}}, {TFigurePage::Obround, {2, 2}, {2.00009, 7}},
      {TFigurePage::NGon, {3, 3}, {3, 3}},
  };
  for (const auto& c : cases) {
    TPolygonSettings s = Page(c.page, 20, 20);
    // A radius of 0 makes the obround's refusal come from the clicks and not from its corners.
    s.obRadius = 0;
    EXPECT_EQ(MakeFigureByCorners(s, c.p1, c.p2).refusal, kNoWidthOrHeight);
  }
  // A turned box: clicks along the turned width give no height.
  const TPolygonSettings turned = Page(TFigurePage::Rectangle, 1, 1, 45);
  // At 45° the clicks (0, 0) and (3, 3) lie along the width axis, so the height comes out as zero.
  EXPECT_EQ(MakeFigureByCorners(turned, {0, 0}, {3, 3}).refusal, kNoWidthOrHeight);
}

// Turned figures by two corners fill the turned box of the clicks,
// counter-clockwise, with the area of their kind.
TEST(Figures, TurnedFiguresByTwoCornersStayInTheirBox) {
  // Each box is clicked in both orders, once in each quadrant and once across the axes.
  const TPointD clicks[][2] = {{{0, 0}, {10, 5}}, {{10, 5}, {0, 0}}, {{-3, 8}, {4, -2}}, {{4, -2}, {-3, 8}}};
  for (const double angle : {0.0, 30.0, 90.0, 180.0, -90.0, 300.0}) {
    const double a = angle * kPi / 180;
    // u is the turned width axis and v is the height axis.
    const TPointD u{std::cos(a), std::sin(a)}, v{-std::sin(a), std::cos(a)};
    for (const auto& c : clicks) {
      const TPointD d{c[1].x - c[0].x, c[1].y - c[0].y};
      // The clicks' difference is projected on u and v; at 0°, (0, 0) and (10, 5) give w = 10 and
      // h = 5.
      const double w = std::fabs(d.x * u.x + d.y * u.y), h = std::fabs(d.x * v.x + d.y * v.y);
      // Boxes thinner than 0.5 across either turned side are skipped.
      if (w < 0.5 || h < 0.5) continue;
      // A quarter of the shorter side always fits the obround's corners.
      const double r = std::min(w, h) / 4;
      // The box's ranges along u and v.
      const double u0 = std::min(c[0].x * u.x + c[0].y * u.y, c[1].x * u.x + c[1].y * u.y);
      const double v0 = std::min(c[0].x * v.x + c[0].y * v.y, c[1].x * v.x + c[1].y * v.y);
      const double tol = 1e-5 * std::max(w, h);
      for (const TFigurePage page : {TFigurePage::Rectangle, TFigurePage::Obround, TFigurePage::Ellipse}) {
        TPolygonSettings s = Page(page, 1, 1, angle);
        s.obRadius = r;
        const TPieces f = MakeFigureByCorners(s, c[0], c[1]);
        ASSERT_FALSE(f.Refused());
        for (const TPointD p : test::Samples(f.pieces)) {
          // Each sample's position in the box's own frame must stay within [0, w] × [0, h], up to
          // the tolerance.
          const double pu = p.x * u.x + p.y * u.y - u0, pv = p.x * v.x + p.y * v.y - v0;
          EXPECT_TRUE(pu >= -tol && pu <= w + tol && pv >= -tol && pv <= h + tol)
              << angle << " " << static_cast<int>(page) << " (" << p.x << ", " << p.y << ")";
        }
        EXPECT_TRUE(ClosesExactly(f.pieces));
        const double area = SignedArea(f.pieces);
        // The ellipse is inscribed in the box, so its area is π·w·h/4.
        const double expected = page == TFigurePage::Rectangle ? w * h
                                : page == TFigurePage::Obround ? w * h - (4 - kPi) * r * r
                                                               : kPi * w * h / 4;
        // The ellipse's fitted arcs: 0.1 % up to an aspect of 3, 0.7 % beyond.
        const double share = page != TFigurePage::Ellipse ? 1e-9 : std::max(w / h, h / w) <= 3 ? 0.001 : 0.007;
        EXPECT_NEAR(area, expected, share * expected);
      }
    }
  }
}

// The ellipse follows the true one for ratios 1 to 10: its samples within
// 0.2 % of the semi-major axis, its pieces' ends within 3e-5 of it.
TEST(Figures, EllipseStaysOnTheTrueEllipse) {
  // Ratios either side of 3 test the switch from 16 to 32 pieces; between 3 and 3.01 either count
  // is accepted.
  for (const double ratio : {1.0, 1.5, 2.0, 2.9, 3.1, 5.0, 10.0}) {
    for (const double angle : {0.0, 37.0}) {
      // p is the semi-axis along the width and q = 5 is the other semi-axis.
      const double p = 10 * ratio / 2, q = 10.0 / 2;
      const TPieces e = MakeFigure(Page(TFigurePage::Ellipse, 2 * p, 2 * q, angle), {100, -50});
      ASSERT_FALSE(e.Refused());
      EXPECT_EQ(e.pieces.size(), ratio < 3 ? 16u : ratio > 3.01 ? 32u : e.pieces.size());
      const double a = angle * kPi / 180;
      // Turns the point into the ellipse's frame about (100, −50). It then takes |f| / |∇f|, a
      // first-order estimate of the distance to the true ellipse.
      const auto off = [&](TPointD pt) {
        const double x = (pt.x - 100) * std::cos(a) + (pt.y + 50) * std::sin(a);
        const double y = -(pt.x - 100) * std::sin(a) + (pt.y + 50) * std::cos(a);
        const double f = x * x / (p * p) + y * y / (q * q) - 1;
        return std::fabs(f) / std::hypot(2 * x / (p * p), 2 * y / (q * q));
      };
      for (const TPiece& piece : e.pieces) EXPECT_LE(off(piece.p1), 3e-5 * p) << ratio;
      for (const TPointD pt : test::Samples(e.pieces)) EXPECT_LE(off(pt), 0.002 * p) << ratio;
      EXPECT_TRUE(ClosesExactly(e.pieces));
      EXPECT_GT(SignedArea(e.pieces), 0);
    }
  }
}

TEST(Figures, ExtremeValuesGiveFinitePointsOrARefusal) {
  std::vector<TPolygonSettings> cases;
  for (const double w : {0.0001, 9999.0})
    for (const double h : {0.0001, 9999.0})
      for (const TFigurePage page : {TFigurePage::Rectangle, TFigurePage::Obround, TFigurePage::Ellipse}) {
        // A −360° angle and a radius of half the shorter side, the largest that fits, are pushed
        // to the extremes together.
        TPolygonSettings s = Page(page, w, h, -360);
        s.obRadius = std::min(w, h) / 2;
        cases.push_back(s);
      }
  TPolygonSettings n;
  n.page = TFigurePage::NGon;
  n.vertices = 9999;
  n.ngonRadius = 9999;
  n.radiusToEdge = true;
  cases.push_back(n);
  n.vertices = 3;
  cases.push_back(n);
  // A NaN width and a 1e10 to 1 ellipse must be refused or stay finite.
  TPolygonSettings bad = Page(TFigurePage::Rectangle, NAN, 1);
  cases.push_back(bad);
  bad = Page(TFigurePage::Ellipse, 1e10, 1);
  cases.push_back(bad);
  for (TPolygonSettings s : cases) {
    for (const TPointD at : {TPointD{9999, -9999}, TPointD{-9999, 9999}}) {
      s.x = at.x;
      s.y = at.y;
      // By corners, the second click is the first mirrored through the origin, giving a box about
      // 20000 across.
      for (const TPieces& r : {MakeFigure(s, at), MakeFigureByCorners(s, at, {-at.x, -at.y})}) {
        for (const TPiece& p : r.pieces)
          EXPECT_TRUE(std::isfinite(p.p1.x + p.p1.y + p.p2.x + p.p2.y + p.bulge));
        EXPECT_TRUE(r.Refused() || !r.pieces.empty());
      }
    }
  }
  EXPECT_TRUE(MakeFigure(Page(TFigurePage::Rectangle, NAN, 1), {0, 0}).Refused());
  EXPECT_TRUE(MakeFigure(Page(TFigurePage::Rectangle, 1, 1), {INFINITY, 0}).Refused());
  // At a 9999 : 0.0001 aspect the ellipse uses 32 pieces.
  EXPECT_EQ(MakeFigure(Page(TFigurePage::Ellipse, 9999, 0.0001), {0, 0}).pieces.size(), 32u);
}

TEST(PolygonDialog, PagesPicksAndKeptValues) {
  const TPolygonSettings kept = DefaultPolygonSettings(25.4);
  // The kept values scale with the argument: this width is 20/25.4 and the radius is 5/25.4.
  EXPECT_EQ(kept.rectWidth, 0.7874015748031497);
  EXPECT_EQ(kept.obRadius, 5 / 25.4);
  TPolygonDialog d(kept);
  d.fields.anchor = 3;
  // The n-gon page disables the anchors and forces anchor 9, the centre, which stays after leaving
  // the page.
  d.SetPage(TFigurePage::NGon);
  EXPECT_FALSE(d.AnchorsEnabled());
  EXPECT_EQ(d.fields.anchor, 9);
  d.SetPage(TFigurePage::Rectangle);
  EXPECT_TRUE(d.AnchorsEnabled());
  EXPECT_EQ(d.fields.anchor, 9);

  // A single pick sets the centre fields and leaves the two-corner mode.
  d.SetPickedPoint(TToolState::PickPolygon, {4, 5});
  EXPECT_EQ(d.fields.x, 4);
  EXPECT_FALSE(d.byCorners);
  d.SetPickedPoint(TToolState::PickPolygonCorner1, {0, 0});
  // Corners (0, 0) and (0, 3) give no width.
  d.SetPickedPoint(TToolState::PickPolygonCorner2, {0, 3});
  EXPECT_TRUE(d.CornersGiveNoFigure());
  d.SetPickedPoint(TToolState::PickPolygonCorner2, {2, 3});
  EXPECT_FALSE(d.CornersGiveNoFigure());
  // The third piece starts at the far corner of the clicked box.
  EXPECT_TRUE(d.Make().pieces[2].p1 == (TPointD{2, 3}));

  d.SetPage(TFigurePage::Obround);
  d.fields.obRadius = 1;  // larger than half the 0.787 sides
  EXPECT_EQ(d.Check(), kRadiusTooLarge);
  d.fields.x = 1e6;
  // With the flag false, the x of 1e6 is no longer reported as out of range, while a radius too
  // large still is.
  EXPECT_EQ(d.Check(false), kRadiusTooLarge);
  d.fields.obRadius = 0.1;
  EXPECT_EQ(d.Check(), kValueOutOfRange);
  EXPECT_EQ(d.Check(false), "");
}

}  // namespace
}  // namespace qm::gen
