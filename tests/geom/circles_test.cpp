/*
 * Exercises the circle and arc geometry routines: intersections of lines, circles and arcs, arc
 * end points, sweeps, membership, distance and boxes, bulge conversions, circles built from points
 * or equations, and tangent constructions. Most tests are tables of named rows, each giving inputs
 * with the expected count, status and points; a loop calls the routine once per row, and
 * SCOPED_TRACE names the row that fails. Arc and Dir build the arc records and circle points the
 * rows need. Several checks read LastStatus right after a call, so they rely on that call having
 * just set it.
 */
#include "geom_fixture.h"

namespace qm::test {
namespace {

using Circles = GeomTest;

// Fills an arc record from a centre, a signed radius and start and end angles in the given unit,
// radians by default; the rows below pass a negative radius for a clockwise arc.
TArcRec Arc(TPointD c, double r, double start, double end, ArcAngleUnit unit = ArcAngleUnit::Radians) {
  TArcRec a;
  a.Center = c;
  a.Radius = r;
  a.AngleUnit = unit;
  a.StartAngle = start;
  a.EndAngle = end;
  return a;
}

// Point at angle theta (radians) on the circle of radius r around c; Dir(t, 1.5) lies 0.5 outside
// the unit circle at the same angle.
TPointD Dir(double theta, double r = 1, TPointD c = {0, 0}) {
  return {c.x + r * std::cos(theta), c.y + r * std::sin(theta)};
}

// kS3 is sin 60°, about 0.866, the height of the unit-circle points at ±60°; kS2 is cos 45°, about
// 0.7071.
const double kS3 = std::sqrt(3.0) / 2;
const double kS2 = std::sqrt(0.5);

TEST_F(Circles, LineCircleOrdersPointsAlongTheSegment) {
  // Each row cuts the unit circle at the origin. p1 is the hit nearer the segment's start, so the
  // reversed row swaps the points. For the segment (0,0)–(2,0) the carrier meets the circle at x =
  // −1 and x = 1, but only (1,0) lies on the segment, so it is reported as p1. The diagonal y = x
  // meets the circle at ±(kS2, kS2).
  const struct {
    const char* name;
    LineCircleMode mode;
    TSegment s;
    int count;
    TPointD p1, p2;
  } cases[] = {
      {"tangent carrier", LineCircleMode::Line, {{-2, 1}, {2, 1}}, 1, {0, 1}, {}},
      {"through the centre", LineCircleMode::Line, {{-2, 0}, {2, 0}}, 2, {-1, 0}, {1, 0}},
      {"reversed", LineCircleMode::Line, {{2, 0}, {-2, 0}}, 2, {1, 0}, {-1, 0}},
      {"missing", LineCircleMode::Line, {{-2, 1.5}, {2, 1.5}}, 0, {}, {}},
      {"segment keeps the second point as the first", LineCircleMode::Segment, {{0, 0}, {2, 0}}, 1, {1, 0}, {}},
      {"segment inside", LineCircleMode::Segment, {{-0.5, 0}, {0.5, 0}}, 0, {}, {}},
      {"segment through", LineCircleMode::Segment, {{-3, 0}, {3, 0}}, 2, {-1, 0}, {1, 0}},
      {"segment short of the tangent point", LineCircleMode::Segment, {{-2, 1}, {-1, 1}}, 0, {}, {}},
      {"diagonal", LineCircleMode::Line, {{-2, -2}, {3, 3}}, 2, {-kS2, -kS2}, {kS2, kS2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IntersectResult r = LineCircle(c.mode, {0, 0}, 1, c.s);
    EXPECT_EQ(r.status, 0);
    // ASSERT ends the row on a wrong count, so p1 and p2 are never read past the points actually
    // found.
    ASSERT_EQ(r.count, c.count);
    if (c.count >= 1) {
      EXPECT_TRUE(Near(r.p1, c.p1, 1e-12));
    }
    if (c.count >= 2) {
      EXPECT_TRUE(Near(r.p2, c.p2, 1e-12));
    }
  }
  // A clockwise arc's negative radius is a circle all the same.
  EXPECT_EQ(LineCircle(LineCircleMode::Line, {0, 0}, -1, {{-2, 0}, {2, 0}}).count, 2);

  // A segment with equal ends has no direction, so no carrier exists: no points, CoincidentPoints
  // in the result, and the same status in LastStatus.
  const IntersectResult point = LineCircle(LineCircleMode::Line, {0, 0}, 1, {{1, 0}, {1, 0}});
  EXPECT_EQ(point.count, 0);
  EXPECT_EQ(point.status, GeomStatus::CoincidentPoints);
  EXPECT_EQ(LastStatus, GeomStatus::CoincidentPoints);
}

TEST_F(Circles, CircleCircleTouchingCrossingAndApart) {
  // Rows are checked with the 1e-6 tolerance Tol6. The second row's centres are 2.000005 apart, a
  // gap of 5e-6, which is under ten times the tolerance, so it still counts as one touch at (1,0).
  // For the crossing row the common chord lies on x = 0.5, giving y = ±sqrt(1 − 0.25) = ±kS3, and
  // the +y point comes first. Internal touches land on the far side of the larger circle: (2,0)
  // when the first is larger, (−1,0) when the second is. Centres 5e-7 apart count as concentric.
  const struct {
    const char* name;
    TPointD c1;
    double r1;
    TPointD c2;
    double r2;
    int count;
    TPointD plus, minus;
    std::int32_t status;
  } cases[] = {
      {"externally touching", {0, 0}, 1, {2, 0}, 1, 1, {1, 0}, {}, 0},
      {"touching within 10·t", {0, 0}, 1, {2.000005, 0}, 1, 1, {1, 0}, {}, 0},
      {"crossing at ±60°", {0, 0}, 1, {1, 0}, 1, 2, {0.5, kS3}, {0.5, -kS3}, 0},
      {"internally touching, first larger", {0, 0}, 2, {1, 0}, 1, 1, {2, 0}, {}, 0},
      {"internally touching, second larger", {0, 0}, 1, {1, 0}, 2, 1, {-1, 0}, {}, 0},
      {"negative radii", {0, 0}, -1, {1, 0}, -1, 2, {0.5, kS3}, {0.5, -kS3}, 0},
      {"apart", {0, 0}, 1, {3, 0}, 1, 0, {}, {}, 0},
      {"one inside the other", {0, 0}, 3, {1, 0}, 1, 0, {}, {}, 0},
      {"concentric", {1, 1}, 1, {1, 1 + 5e-7}, 2, 0, {}, {}, GeomStatus::Concentric},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IntersectResult r = CircleCircle(c.c1, c.r1, c.c2, c.r2, Tol6);
    EXPECT_EQ(r.status, c.status);
    ASSERT_EQ(r.count, c.count);
    if (c.count >= 1) {
      // The single touching point is taken as approximate, hence the looser 1e-5 bound; crossing
      // points are exact.
      EXPECT_TRUE(Near(r.p1, c.plus, 1e-5));
    }
    if (c.count >= 2) {
      EXPECT_TRUE(Near(r.p2, c.minus, 1e-12));
    }
  }
}

TEST_F(Circles, NearlyCoincidentCirclesStillGiveTwoPoints) {
  // The sine of the half angle rounds above 1 here; taking the angle as 0
  // answered the same point twice.
  for (const double r : {1.0, 3.0}) {
    const TPointD c2{1.005e-5, 0};
    // Centres 1.005e-5 apart with equal radii: the two points lie near (d/2, ±r), almost straight
    // above and below.
    const IntersectResult x = CircleCircle({0, 0}, r, c2, r, Tol6);
    ASSERT_EQ(x.count, 2) << r;
    EXPECT_GT(x.p1.y, 0.99 * r);
    EXPECT_LT(x.p2.y, -0.99 * r);
    for (const TPointD p : {x.p1, x.p2}) {
      // Each point is checked against both circles, which a repeated point could still pass only
      // by also failing the y checks above.
      EXPECT_NEAR(Distance({0, 0}, p), r, 1e-9);
      EXPECT_NEAR(Distance(c2, p), r, 1e-9);
    }
  }
}

TEST_F(Circles, CircleCircleFromEquations) {
  // CircleEquation yields the coefficients D, E, F of x² + y² + Dx + Ey + F = 0; these two
  // equations describe the circles of the crossing row above.
  const IntersectResult r =
      CircleCircle(CircleEquation({0, 0}, 1).value, CircleEquation({1, 0}, 1).value, Tol6);
  ASSERT_EQ(r.count, 2);
  EXPECT_TRUE(Near(r.p1, {0.5, kS3}, 1e-12));
  TCircleEq none;
  none.F = 1;  // x² + y² + 1 = 0
  EXPECT_EQ(CircleCircle(none, CircleEquation({1, 0}, 1).value, Tol6).status, GeomStatus::NoRealCircle);
}

TEST_F(Circles, ArcArcKeepsPointsOnBothArcs) {
  // The upper half of the unit circle against the left half of the unit circle at (1,0). The
  // circles cross at (0.5, ±kS3). The +y point sits at 60° on the first and 120° on the second,
  // inside both ranges; the degrees row states the same arc as 90–270.
  const TArcRec upper = Arc({0, 0}, 1, 0, Pi);
  for (const TArcRec& left : {Arc({1, 0}, 1, HalfPi, ThreeHalfPi), Arc({1, 0}, 1, 90, 270, ArcAngleUnit::Degrees)}) {
    const IntersectResult r = ArcArc(upper, left);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.count, 1);
    EXPECT_TRUE(Near(r.p1, {0.5, kS3}, 1e-12));
  }
  // Only the second circle point is on both: it becomes the first answer.
  const IntersectResult lower = ArcArc(Arc({0, 0}, 1, Pi, TwoPi), Arc({1, 0}, 1, HalfPi, ThreeHalfPi));
  ASSERT_EQ(lower.count, 1);
  EXPECT_TRUE(Near(lower.p1, {0.5, -kS3}, 1e-12));
  EXPECT_EQ(ArcArc(upper, Arc({0, 0}, 2, 0, Pi)).status, GeomStatus::Concentric);
  // A unit value the routine rejects, as the expected status shows.
  EXPECT_EQ(ArcArc(upper, Arc({1, 0}, 1, 0, 1, static_cast<ArcAngleUnit>(3))).status, GeomStatus::UnknownAngleUnit);
}

TEST_F(Circles, ArcEndPointsReadTheArcsUnit) {
  // Centre (1,1), radius 2, a quarter from 0 to 90° in three units: start (3,1), end (1,3). The
  // clockwise row gives the same points, so the radius's size is used and the angles are not
  // swapped.
  const TArcRec arcs[] = {
      Arc({1, 1}, 2, 0, HalfPi),
      Arc({1, 1}, 2, 0, 90, ArcAngleUnit::Degrees),
      Arc({1, 1}, 2, 0, 1, ArcAngleUnit::QuarterTurns),
      Arc({1, 1}, -2, 0, HalfPi),  // clockwise: the same points
  };
  for (const TArcRec& a : arcs) {
    const ArcEnds e = ArcEndPoints(a);
    EXPECT_EQ(e.status, 0);
    EXPECT_TRUE(Near(e.start, {3, 1}, 1e-12));
    EXPECT_TRUE(Near(e.end, {1, 3}, 1e-12));
  }
  EXPECT_EQ(ArcEndPoints(Arc({0, 0}, 1, 0, 1, static_cast<ArcAngleUnit>(4))).status, GeomStatus::UnknownAngleUnit);
}

// The rows show angles are not normalised before measuring. Examples: 3π/2 to π/2
// counter-clockwise passes 0 and sweeps π; 3π/2 to 5π/2 also sweeps π; quarter turns 1 to 3 are
// two quarter turns, π. Start and end 0 and 2π give 2π, not 0, even with a clockwise radius, while
// equal angles give 0.
TEST_F(Circles, SweepIsTheExtentInRadians) {
  const struct {
    const char* name;
    TArcRec arc;
    double expected;
  } cases[] = {
      {"quarter", Arc({0, 0}, 1, 0, HalfPi), HalfPi},
      {"clockwise quarter", Arc({0, 0}, -1, HalfPi, 0), HalfPi},
      {"wrapping", Arc({0, 0}, 1, ThreeHalfPi, HalfPi), Pi},
      {"end above 2π", Arc({0, 0}, 1, ThreeHalfPi, 5 * HalfPi), Pi},
      {"negative start", Arc({0, 0}, 1, -HalfPi, HalfPi), Pi},
      {"full turn", Arc({0, 0}, 1, 0, TwoPi), TwoPi},
      {"full turn stored against the direction", Arc({0, 0}, -1, 0, TwoPi), TwoPi},
      {"0–360°", Arc({0, 0}, 1, 0, 360, ArcAngleUnit::Degrees), TwoPi},
      {"90–180°", Arc({0, 0}, 1, 90, 180, ArcAngleUnit::Degrees), HalfPi},
      {"quarter turns 1–3", Arc({0, 0}, 1, 1, 3, ArcAngleUnit::QuarterTurns), Pi},
      {"equal angles", Arc({0, 0}, 1, 1, 1), 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(Sweep(c.arc), c.expected, 1e-12) << c.name;
  // An unknown unit yields a sweep of 0 and records UnknownAngleUnit.
  EXPECT_EQ(Sweep(Arc({0, 0}, 1, 0, 1, static_cast<ArcAngleUnit>(5))), 0.0);
  EXPECT_EQ(LastStatus, GeomStatus::UnknownAngleUnit);
}

// Predicates on a sample angle telling whether a case's arc covers it. UpperQuarter keeps sin ≥
// kS2, the range π/4 to 3π/4, with 1e-12 slack so the end angles themselves count.
bool RightHalf(double t) { return std::cos(t) > 0; }
bool LeftHalf(double t) { return std::cos(t) < 0; }
bool UpperQuarter(double t) { return std::sin(t) >= kS2 - 1e-12; }
bool Everywhere(double) { return true; }

TEST_F(Circles, IsOnArcAndDistanceToArcAcceptAnyStartAndEndAngles) {
  // Clockwise rows run the other way round: from −π/2 clockwise to −3π/2 passes −π, so it covers
  // the left half. Equal angles, which Sweep gives as 0, count here as the whole circle.
  const struct {
    const char* name;
    TArcRec arc;
    bool (*inRange)(double);
  } cases[] = {
      {"end above 2π", Arc({0, 0}, 1, ThreeHalfPi, 5 * HalfPi), RightHalf},
      {"negative start", Arc({0, 0}, 1, -HalfPi, HalfPi), RightHalf},
      {"clockwise, start above 2π", Arc({0, 0}, -1, 5 * HalfPi, ThreeHalfPi), RightHalf},
      {"clockwise through 0", Arc({0, 0}, -1, HalfPi, -HalfPi), RightHalf},
      {"clockwise, both negative", Arc({0, 0}, -1, -HalfPi, -3 * HalfPi), LeftHalf},
      {"wrapping", Arc({0, 0}, 1, ThreeHalfPi, HalfPi), RightHalf},
      {"plain", Arc({0, 0}, 1, QuarterPi, ThreeQuarterPi), UpperQuarter},
      {"degrees", Arc({0, 0}, 1, 270, 450, ArcAngleUnit::Degrees), RightHalf},
      {"full turn", Arc({0, 0}, 1, 1, 1 + TwoPi), Everywhere},
      {"equal angles", Arc({0, 0}, -1, 2, 2), Everywhere},
  };
  // The samples stay 0.1 clear of π/2 and 3π/2, where most arcs end, so rounding at an end angle
  // cannot flip the expected answer.
  const double samples[] = {0,  0.3,        HalfPi - 0.1, HalfPi + 0.1, 2.5, Pi, 4.0, ThreeHalfPi - 0.1,
                            ThreeHalfPi + 0.1, 5.5, TwoPi};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ArcEnds ends = ArcEndPoints(c.arc);
    for (const double t : samples) {
      const TPointD p = Dir(t);
      const bool on = c.inRange(t);
      EXPECT_EQ(IsOnArc(c.arc, p, Tol6), on) << t;
      // Off the range, the distance from a point on the circle is to the nearer end point rather
      // than along the circle.
      const double nearestEnd = std::min(Distance(p, ends.start), Distance(p, ends.end));
      EXPECT_NEAR(DistanceToArc(c.arc, p), on ? 0.0 : nearestEnd, 1e-12) << t;
      // Off the circle: never on the arc; the radial gap when in range.
      EXPECT_FALSE(IsOnArc(c.arc, Dir(t, 1.5), Tol6));
      if (on) {
        EXPECT_NEAR(DistanceToArc(c.arc, Dir(t, 1.5)), 0.5, 1e-12) << t;
      }
    }
  }
  // From the centre, every point of the arc is the radius away, so the distance is 2.
  EXPECT_NEAR(DistanceToArc(Arc({0, 0}, 2, 0, HalfPi), {0, 0}), 2.0, 1e-12);
  // End points count within t even just past the range.
  EXPECT_TRUE(IsOnArc(Arc({0, 0}, 1, 0, HalfPi), Dir(-1e-7), 1e-6));
  const TArcRec bad = Arc({0, 0}, 1, 0, 1, static_cast<ArcAngleUnit>(6));
  EXPECT_FALSE(IsOnArc(bad, {1, 0}, Tol6));
  EXPECT_EQ(LastStatus, GeomStatus::UnknownAngleUnit);
  // An unknown unit makes the distance FarValue and sets UnknownAngleUnit again.
  EXPECT_EQ(DistanceToArc(bad, {1, 0}), FarValue);
  EXPECT_EQ(LastStatus, GeomStatus::UnknownAngleUnit);
}

TEST_F(Circles, ArcExtentsAreTheTightBox) {
  // Boxes for the unit circle, placed at centre c with radius 2.
  const TPointD c{1, -2};
  const double r = 2;
  // Each unit box is scaled by r and moved to c: the first quadrant (0,0)–(1,1) becomes
  // (1,−2)–(3,0). An extreme enters the box only when the arc crosses its axis angle: π/2 to 0
  // counter-clockwise passes π/2, π, 3π/2 and ends at 0, so it gives the whole box. An unknown
  // unit is expected to give the whole circle's box.
  const struct {
    const char* name;
    double start, end, radiusSign;
    ArcAngleUnit unit;
    TBox unitBox;
  } cases[] = {
      {"first quadrant", 0, HalfPi, 1, ArcAngleUnit::Radians, {{0, 0}, {1, 1}}},
      {"through 0", 7 * QuarterPi, QuarterPi, 1, ArcAngleUnit::Radians, {{kS2, -kS2}, {1, kS2}}},
      {"end above 2π", ThreeHalfPi, 5 * HalfPi, 1, ArcAngleUnit::Radians, {{0, -1}, {1, 1}}},
      {"clockwise through 0", HalfPi, -HalfPi, -1, ArcAngleUnit::Radians, {{0, -1}, {1, 1}}},
      {"top", QuarterPi, ThreeQuarterPi, 1, ArcAngleUnit::Radians, {{-kS2, kS2}, {kS2, 1}}},
      {"three quarters", HalfPi, 0, 1, ArcAngleUnit::Radians, {{-1, -1}, {1, 1}}},
      {"full turn", 0, TwoPi, 1, ArcAngleUnit::Radians, {{-1, -1}, {1, 1}}},
      {"nearly full", 0.5, 0.5 + TwoPi - 1e-7, 1, ArcAngleUnit::Radians, {{-1, -1}, {1, 1}}},
      {"degrees", 0, 90, 1, ArcAngleUnit::Degrees, {{0, 0}, {1, 1}}},
      {"unknown unit", 0, 1, 1, static_cast<ArcAngleUnit>(7), {{-1, -1}, {1, 1}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // radiusSign −1 turns the same angles into a clockwise arc: π/2 to −π/2 clockwise covers the
    // right half.
    const TBox b = ArcExtents(Arc(c, k.radiusSign * r, k.start, k.end, k.unit));
    EXPECT_TRUE(Near(b.Min, {c.x + r * k.unitBox.Min.x, c.y + r * k.unitBox.Min.y}, 1e-12));
    EXPECT_TRUE(Near(b.Max, {c.x + r * k.unitBox.Max.x, c.y + r * k.unitBox.Max.y}, 1e-12));
  }
}

TEST_F(Circles, ArcExtentsFromBulgeAgreeWithTheRecord) {
  // Arcs of every sense, sweep and placement: the trig-free box equals the
  // box of the record ArcFromBulge derives.
  const TPointD ends[][2] = {{{0, 0}, {2, 0}}, {{1, -2}, {-3, 5}}, {{10, 10}, {10, 11}}, {{-4, 7}, {-4.5, 6.1}}};
  // Bulges run from nearly flat through exact half circles (±1) to nearly full circles (40, −1e4),
  // in both senses, on chords of different lengths and slopes.
  for (const auto& e : ends)
    for (double bulge : {1e-3, 0.2, -0.2, 0.99, 1.0, -1.0, 1.7, -3.5, 40.0, -1e4}) {
      SCOPED_TRACE(bulge);
      const ArcFromBulgeResult r = ArcFromBulge(bulge, e[0], e[1], 1);
      ASSERT_TRUE(r.ok);
      const TBox want = ArcExtents(r.arc), got = ArcExtentsFromBulge(bulge, e[0], e[1], 1);
      EXPECT_TRUE(Near(got.Min, want.Min, 1e-9)) << got.Min.x << " " << got.Min.y;
      EXPECT_TRUE(Near(got.Max, want.Max, 1e-9)) << got.Max.x << " " << got.Max.y;
    }
  // No arc (flat, or too small for the unit): the chord's box.
  for (auto [bulge, factor] : {std::pair{1e-5, 1.0}, {0.5, 1e-6}}) {
    const TBox b = ArcExtentsFromBulge(bulge, {3, 1}, {1, 2}, factor);
    EXPECT_TRUE(Near(b.Min, {1, 1}) && Near(b.Max, {3, 2}));
  }
}

TEST_F(Circles, BulgeFromArc) {
  // The bulge is the tangent of a quarter of the sweep: a quarter arc gives tan 22.5°, about
  // 0.4142, a half circle tan 45° = 1; clockwise arcs give the negative.
  EXPECT_NEAR(BulgeFromArc(Arc({0, 0}, 1, 0, HalfPi)), Tan22_5, 1e-12);
  EXPECT_NEAR(BulgeFromArc(Arc({0, 0}, -1, HalfPi, 0)), -Tan22_5, 1e-12);
  EXPECT_NEAR(BulgeFromArc(Arc({0, 0}, 1, 0, Pi)), 1.0, 1e-12);
  EXPECT_NEAR(BulgeFromArc(Arc({0, 0}, 1, 0, 180, ArcAngleUnit::Degrees)), 1.0, 1e-12);
  EXPECT_EQ(BulgeFromArc(Arc({0, 0}, 1, 0, TwoPi)), 0.0);  // a full circle cannot be an arc
}

TEST_F(Circles, ArcFromBulge) {
  // Bulge 1 on the chord (0,0)–(2,0) is a half circle: centre (1,0), radius 1, from π to 2π
  // counter-clockwise, passing (1,−1) below the chord. Bulge −1 gives radius −1 and passes (1,1)
  // instead.
  const ArcFromBulgeResult half = ArcFromBulge(1, {0, 0}, {2, 0}, 1);
  ASSERT_TRUE(half.ok);
  EXPECT_TRUE(Near(half.arc.Center, {1, 0}));
  EXPECT_DOUBLE_EQ(half.arc.Radius, 1);
  EXPECT_EQ(half.arc.AngleUnit, ArcAngleUnit::Radians);
  EXPECT_DOUBLE_EQ(half.arc.StartAngle, Pi);
  EXPECT_DOUBLE_EQ(half.arc.EndAngle, TwoPi);
  const ArcFromBulgeResult other = ArcFromBulge(-1, {0, 0}, {2, 0}, 1);
  ASSERT_TRUE(other.ok);
  EXPECT_DOUBLE_EQ(other.arc.Radius, -1);
  EXPECT_TRUE(IsOnArc(other.arc, {1, 1}, Tol6));  // bulges the other way
  EXPECT_FALSE(IsOnArc(other.arc, {1, -1}, Tol6));

  // Round trip: the arc ends where it was asked to and has the same bulge.
  for (const double bulge : {0.3, -0.3, 1.0, -1.0, 2.5, -2.5, 0.01}) {
    const TPointD p1{1, 2}, p2{4, -1};
    const ArcFromBulgeResult a = ArcFromBulge(bulge, p1, p2, 1);
    ASSERT_TRUE(a.ok) << bulge;
    EXPECT_NEAR(BulgeFromArc(a.arc), bulge, 1e-9) << bulge;
    const ArcEnds e = ArcEndPoints(a.arc);
    EXPECT_TRUE(Near(e.start, p1, 1e-9));
    EXPECT_TRUE(Near(e.end, p2, 1e-9));
  }

  // Bulge 5e-5 on a chord of length 2 is rejected as straight, while 1e-3 on a chord of length 1
  // is accepted above.
  EXPECT_FALSE(ArcFromBulge(5e-5, {0, 0}, {2, 0}, 1).ok);  // straight
  // A radius of 2.5e-4 is too small in millimetres, not in inches.
  EXPECT_FALSE(ArcFromBulge(1, {0, 0}, {5e-4, 0}, 1).ok);
  EXPECT_TRUE(ArcFromBulge(1, {0, 0}, {5e-4, 0}, 25.4).ok);
  const ArcFromBulgeResult same = ArcFromBulge(1, {1, 1}, {1, 1}, 1);
  EXPECT_FALSE(same.ok);
  EXPECT_EQ(same.status, GeomStatus::CoincidentPoints);
}

TEST_F(Circles, CircleFromPoints) {
  // Failing rows still expect a zero centre and radius, since the value is compared even when
  // status is not 0. A right angle at the origin puts the circle's diameter on the hypotenuse:
  // centre (1,1), radius √2; the 1e-4 row gives the same shape scaled down. The 3-4-5 triangle has
  // area 6 and half-perimeter 6, so the inscribed radius is 1 with centre (1,1). InSquare takes
  // opposite corners: centre at their midpoint, radius half the side.
  const struct {
    const char* name;
    CircleFromMode mode;
    TPointD p1, p2, p3;
    std::int32_t status;
    TPointD centre;
    double radius;
  } cases[] = {
      {"diameter", CircleFromMode::Diameter, {0, 0}, {2, 0}, {}, 0, {1, 0}, 1},
      {"diameter of a point", CircleFromMode::Diameter, {1, 1}, {1, 1}, {}, GeomStatus::Collinear, {}, 0},
      {"three points", CircleFromMode::ThreePoints, {0, 0}, {2, 0}, {0, 2}, 0, {1, 1}, std::sqrt(2.0)},
      {"three points, small", CircleFromMode::ThreePoints, {0, 0}, {2e-4, 0}, {0, 2e-4}, 0, {1e-4, 1e-4},
       std::sqrt(2.0) * 1e-4},
      {"three collinear points", CircleFromMode::ThreePoints, {0, 0}, {1, 1}, {2, 2}, GeomStatus::Collinear, {}, 0},
      {"inscribed", CircleFromMode::Inscribed, {0, 0}, {4, 0}, {0, 3}, 0, {1, 1}, 1},
      {"inscribed, zero side", CircleFromMode::Inscribed, {0, 0}, {0, 0}, {1, 1}, GeomStatus::DegenerateTriangle, {},
       0},
      {"inscribed, flat", CircleFromMode::Inscribed, {0, 0}, {1, 0}, {3, 0}, GeomStatus::Collinear, {}, 0},
      {"square", CircleFromMode::InSquare, {0, 0}, {2, 2}, {}, 0, {1, 1}, 1},
      {"square, corners reversed", CircleFromMode::InSquare, {2, 2}, {0, 0}, {}, 0, {1, 1}, 1},
      {"square, other diagonal", CircleFromMode::InSquare, {0, 2}, {2, 0}, {}, 0, {1, 1}, 1},
      {"not a square", CircleFromMode::InSquare, {0, 0}, {2, 1}, {}, GeomStatus::NotASquare, {}, 0},
      {"square of a point", CircleFromMode::InSquare, {3, 3}, {3, 3}, {}, GeomStatus::Collinear, {}, 0},
      {"unknown mode", static_cast<CircleFromMode>(9), {0, 0}, {1, 0}, {0, 1}, GeomStatus::UnknownMode, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<TCircleEq> r = CircleFrom(c.mode, c.p1, c.p2, c.p3);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(LastStatus, c.status);
    EXPECT_TRUE(Near(r.value.Center, c.centre, 1e-12));
    EXPECT_NEAR(r.value.Radius, c.radius, 1e-12);
    if (c.status != 0) continue;
    // The equation form describes the same circle.
    const TPointD on = Dir(0.7, c.radius, c.centre);
    EXPECT_NEAR(on.x * on.x + on.y * on.y + r.value.D * on.x + r.value.E * on.y + r.value.F, 0, 1e-12);
  }
}

TEST_F(Circles, CircleEquationConversions) {
  // For centre (1,2) and radius 3: D = −2·1, E = −2·2, F = 1 + 4 − 9 = −4. Going back, r² = 1 + 4
  // − F; F = 5 makes r² = 0, a point circle, and (0,0,1) makes r² = −1, no real circle.
  const Result<TCircleEq> eq = CircleEquation({1, 2}, 3);
  EXPECT_TRUE(eq.ok());
  EXPECT_DOUBLE_EQ(eq.value.D, -2);
  EXPECT_DOUBLE_EQ(eq.value.E, -4);
  EXPECT_DOUBLE_EQ(eq.value.F, -4);
  const Result<TCircleEq> back = CircleFromEquation(-2, -4, -4);
  EXPECT_TRUE(back.ok());
  EXPECT_TRUE(Near(back.value.Center, {1, 2}));
  EXPECT_DOUBLE_EQ(back.value.Radius, 3);
  EXPECT_EQ(CircleEquation({1, 2}, 0).status, GeomStatus::PointCircle);
  EXPECT_EQ(CircleFromEquation(-2, -4, 5).status, GeomStatus::PointCircle);
  EXPECT_EQ(CircleFromEquation(0, 0, 1).status, GeomStatus::NoRealCircle);
}

TEST_F(Circles, TangentsFromPoint) {
  // From (2,0) the tangent points sit at ±60° on the unit circle, since cos θ = r/d = 1/2; P1 is
  // the outside point, P2 the tangent point.
  const TangentResult unit = TangentsFromPoint({0, 0}, 1, {2, 0});
  ASSERT_EQ(unit.count, 2);
  // Left of the direction toward the centre (−x) is −y.
  EXPECT_TRUE(Near(unit.seg[0].P2, {0.5, -kS3}, 1e-12));
  EXPECT_TRUE(Near(unit.seg[1].P2, {0.5, kS3}, 1e-12));

  const TPointD c{1, 2}, p{-3, 4};
  // A negative radius is taken by its size: every tangent point lies 1.5 from the centre.
  const TangentResult t = TangentsFromPoint(c, -1.5, p);
  ASSERT_EQ(t.count, 2);
  for (int i = 0; i < 2; ++i) {
    const TPointD q = t.seg[i].P2;
    EXPECT_EQ(t.seg[i].P1, p);
    EXPECT_NEAR(Distance(c, q), 1.5, 1e-12);
    EXPECT_NEAR((q.x - c.x) * (q.x - p.x) + (q.y - c.y) * (q.y - p.y), 0, 1e-12);  // radius ⟂ tangent
  }

  // A point on the circle gives one segment of zero length at that point.
  const TangentResult on = TangentsFromPoint({0, 0}, 1, {0, 1});
  ASSERT_EQ(on.count, 1);
  EXPECT_EQ(on.seg[0], (TSegment{{0, 1}, {0, 1}}));
  EXPECT_EQ(TangentsFromPoint({0, 0}, 1, {0.5, 0}).status, GeomStatus::InsideCircle);
  EXPECT_EQ(TangentsFromPoint({0, 0}, 1, {0.5, 0}).count, 0);
  EXPECT_EQ(TangentsFromPoint({0, 0}, 1, {0, 0}).status, GeomStatus::AtCentre);
}

// Every answer touches both circles: it runs from the first circle (smaller
// centre x) to the second, perpendicular to the radius at each end.
void ExpectTangentSegments(const TangentResult& r, TPointD c1, double r1, TPointD c2, double r2) {
  // Puts the circle with the smaller centre x first, matching the direction the segments run in.
  if (c2.x < c1.x) {
    std::swap(c1, c2);
    std::swap(r1, r2);
  }
  for (int i = 0; i < r.count; ++i) {
    SCOPED_TRACE(i);
    const TSegment s = r.seg[i];
    EXPECT_NEAR(Distance(c1, s.P1), r1, 1e-9);
    EXPECT_NEAR(Distance(c2, s.P2), r2, 1e-9);
    const double dx = s.P2.x - s.P1.x, dy = s.P2.y - s.P1.y;
    EXPECT_NEAR((s.P1.x - c1.x) * dx + (s.P1.y - c1.y) * dy, 0, 1e-9);
    EXPECT_NEAR((s.P2.x - c2.x) * dx + (s.P2.y - c2.y) * dy, 0, 1e-9);
    // Each pair is compared at both ends, so a tangent reported twice, such as a touching tangent,
    // fails here.
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(SamePoint(r.seg[j].P1, s.P1, 1e-6) && SamePoint(r.seg[j].P2, s.P2, 1e-6)) << "repeats " << j;
  }
}

TEST_F(Circles, CommonTangentsCountFollowsTheCirclesRelation) {
  // With d the distance between centres: 4 tangents when d > r1 + r2, 3 when equal, 2 when
  // crossing, 1 at internal touch (d = r1 − r2, 1 = 3 − 2), none inside (0.5 < 3 − 1). The second
  // row checks that the circles are reordered by centre x.
  const struct {
    const char* name;
    TPointD c1;
    double r1;
    TPointD c2;
    double r2;
    int count;
    std::int32_t status;
  } cases[] = {
      {"apart", {0, 0}, 1, {5, 0}, 2, 4, 0},
      {"apart, given right to left", {5, 1}, 2, {0, 0}, 1, 4, 0},
      {"externally touching", {0, 0}, 1, {3, 0}, 2, 3, 0},
      {"crossing", {0, 0}, 2, {3, 0}, 2, 2, 0},
      {"internally touching", {0, 0}, 3, {1, 0}, 2, 1, 0},
      {"one inside the other", {0, 0}, 3, {0.5, 0}, 1, 0, 0},
      {"concentric", {1, 1}, 3, {1, 1}, 1, 0, GeomStatus::Concentric},
      // Touching where d² − ρ² rounds just below 0: the touching tangent stays.
      {"externally touching, rounded", {0.7, 0}, 0.1, {1.0999999999999999, 0}, 0.3, 3, 0},
      {"internally touching, rounded", {0.7, 0}, 0.6, {1.0999999999999999, 0}, 0.2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TangentResult r = CommonTangents(c.c1, c.r1, c.c2, c.r2);
    EXPECT_EQ(r.status, c.status);
    ASSERT_EQ(r.count, c.count);
    ExpectTangentSegments(r, c.c1, c.r1, c.c2, c.r2);
  }
  // Order: outer right, outer left, inner leaving the first circle on the
  // right, inner leaving it on the left (seen from the first centre).
  const TangentResult apart = CommonTangents({0, 0}, 1, {5, 0}, 2);
  ASSERT_EQ(apart.count, 4);
  EXPECT_LT(apart.seg[0].P1.y, 0);
  EXPECT_GT(apart.seg[1].P1.y, 0);
  EXPECT_LT(apart.seg[2].P1.y, 0);
  EXPECT_GT(apart.seg[3].P1.y, 0);
  EXPECT_LT(apart.seg[0].P2.y, 0);  // outer: same side on both circles
  EXPECT_GT(apart.seg[2].P2.y, 0);  // inner: crosses over
  // The internally touching tangent is the line through the touching point.
  const TangentResult inner = CommonTangents({0, 0}, 3, {1, 0}, 2);
  ASSERT_EQ(inner.count, 1);
  EXPECT_TRUE(Near(inner.seg[0].P1, {3, 0}, 1e-12));
  EXPECT_TRUE(Near(inner.seg[0].P2, {3, 0}, 1e-12));
}

TEST_F(Circles, PerpendicularTangents) {
  // P1 is the tangent point on the circle, P2 its foot on the carrier of s. For the horizontal
  // segment at y = −3 the tangents touch at (±1,0), the +x one first.
  const TangentResult r = PerpendicularTangents({0, 0}, 1, {{-5, -3}, {5, -3}});
  ASSERT_EQ(r.count, 2);
  EXPECT_TRUE(Near(r.seg[0].P1, {1, 0}));
  EXPECT_TRUE(Near(r.seg[0].P2, {1, -3}));
  EXPECT_TRUE(Near(r.seg[1].P1, {-1, 0}));
  EXPECT_TRUE(Near(r.seg[1].P2, {-1, -3}));

  const TSegment diag{{0, 4}, {4, 0}};
  const TangentResult d = PerpendicularTangents({1, 1}, 2, diag);
  ASSERT_EQ(d.count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(Distance({1, 1}, d.seg[i].P1), 2, 1e-12);
    // The long segment lies on the same line x + y = 4 as diag, so it checks feet that can fall
    // beyond diag's own ends.
    EXPECT_TRUE(IsOnSegment({{-10, 14}, {14, -10}}, d.seg[i].P2, 1e-9));  // foot on the carrier
    const double tx = d.seg[i].P2.x - d.seg[i].P1.x, ty = d.seg[i].P2.y - d.seg[i].P1.y;
    EXPECT_NEAR(tx * 4 + ty * -4, 0, 1e-12);  // perpendicular to s
  }
  EXPECT_EQ(PerpendicularTangents({0, 0}, 1, {{2, 2}, {2, 2}}).status, GeomStatus::CoincidentPoints);
}

}  // namespace
}  // namespace qm::test
