/*
 * Checks the measuring box: FormatReadout's text, then TMeasureCube's start as the middle half of
 * a view, its alternating clicks, its angle range, its handle drags and its hit test through a
 * pixel mapping. Each test builds its own cube, so no state carries from one test to the next.
 */
#include "generators/measure.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::gen {
namespace {

// Four significant digits: 12.3456 rounds to 12.35 and prints with six decimals. 12345.6 needs
// five digits before the point, so it takes the exponent form. 9999.6 rounds up to 10000 and so
// switches to the exponent form, while 9999.4 stays fixed.
TEST(MeasureReadoutTest, FourSignificantDigitsFixedOrExponent) {
  struct Case {
    double value;
    const char* text;
  } const cases[] = {
      {12.3456, "12.350000"},  {12345.6, "1.235E+04"}, {0, "0.000000"},       {55.90169943749474, "55.900000"},
      {-3.14159, "-3.142000"}, {9999.6, "1.000E+04"},  {9999.4, "9999.000000"}, {0.00012, "0.000120"},
      {-12345.6, "-1.235E+04"}, {360, "360.000000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatReadout(c.value), c.text) << c.value;
}

// Readouts().texts is indexed by the field's enum value.
std::string Text(const TMeasureCube& cube, TMeasureField f) {
  return cube.Readouts().texts[static_cast<std::size_t>(f)];
}

// For a 100 × 50 view the middle half runs 25..75 by 12.5..37.5. The diagonal is hypot(50, 25) =
// 55.9017, shown as 55.90, and the angle is atan(25 / 50) = 26.565°, shown as 26.57.
TEST(MeasureCubeTest, StartsAsTheMiddleHalfOfTheView) {
  TMeasureCube cube;
  cube.SetMiddleHalf(0, 0, 100, 50);
  EXPECT_EQ(cube.Corners()[0], (Vec3f{25, 12.5f, 0}));
  EXPECT_EQ(cube.Corners()[2], (Vec3f{75, 37.5f, 0}));
  EXPECT_EQ(Text(cube, TMeasureField::Diagonal), "55.900000");
  EXPECT_EQ(Text(cube, TMeasureField::Angle), "26.570000");
  EXPECT_EQ(Text(cube, TMeasureField::XSize), "50.000000");
}

// From (0, 0) to (30, 40) the diagonal is 50 and the angle is atan2(40, 30) = 53.13°; ClickCount
// returns to 0 after every second click.
TEST(MeasureCubeTest, ClicksAlternateBetweenCornerOneAndThree) {
  TMeasureCube cube;
  cube.Click(0, 0);
  EXPECT_EQ(cube.ClickCount, 1);
  cube.Click(30, 40);
  EXPECT_EQ(cube.ClickCount, 0);
  EXPECT_EQ(Text(cube, TMeasureField::Diagonal), "50.000000");
  EXPECT_EQ(Text(cube, TMeasureField::Angle), "53.130000");
  cube.Click(10, 0);  // the third click moves corner 1 again
  EXPECT_EQ(cube.Corners()[0], (Vec3f{10, 0, 0}));
  EXPECT_EQ(cube.Corners()[2], (Vec3f{30, 40, 0}));
}

// A box pointing straight along +x reads 360, not 0. Only coincident corners read 0.
TEST(MeasureCubeTest, AngleIsInZeroTo360) {
  TMeasureCube cube;
  cube.SetBox(1, 1, 0, 5, 1, 0);  // straight right
  EXPECT_EQ(Text(cube, TMeasureField::Angle), "360.000000");
  cube.SetBox(1, 1, 0, 1, 1, 0);  // coincident corners
  EXPECT_EQ(Text(cube, TMeasureField::Angle), "0.000000");
  EXPECT_EQ(Text(cube, TMeasureField::Diagonal), "0.000000");
}

// The box is 0..10 by 0..20 and each handle is dragged to (7, 8). Handles 1–4 and 9–12 move one
// edge: bottom, right, top and left. Handles 5–8 move a corner: bottom-left, bottom-right,
// top-right and top-left. The out-of-range codes 101 and 0 leave the box as it was.
TEST(MeasureCubeTest, HandlesMoveTheirEdgesOrCorners) {
  struct Case {
    int handle;
    Vec3f c1, c3;  // corners 1 and 3 after moving the handle to (7, 8)
  } const cases[] = {
      {1, {0, 8, 0}, {10, 20, 0}}, {9, {0, 8, 0}, {10, 20, 0}},  {2, {0, 0, 0}, {7, 20, 0}},
      {10, {0, 0, 0}, {7, 20, 0}}, {3, {0, 0, 0}, {10, 8, 0}},   {11, {0, 0, 0}, {10, 8, 0}},
      {4, {7, 0, 0}, {10, 20, 0}}, {12, {7, 0, 0}, {10, 20, 0}}, {5, {7, 8, 0}, {10, 20, 0}},
      {6, {0, 8, 0}, {7, 20, 0}},  {7, {0, 0, 0}, {7, 8, 0}},    {8, {7, 0, 0}, {10, 8, 0}},
      {101, {0, 0, 0}, {10, 20, 0}}, {0, {0, 0, 0}, {10, 20, 0}},
  };
  for (const Case& c : cases) {
    TMeasureCube cube;
    cube.SetBox(0, 0, 0, 10, 20, 0);
    // SetByHandle returns true only for codes 1 to 12.
    EXPECT_EQ(cube.SetByHandle(c.handle, 7, 8), c.handle >= 1 && c.handle <= 12) << c.handle;
    EXPECT_EQ(cube.Corners()[0], c.c1) << c.handle;
    EXPECT_EQ(cube.Corners()[2], c.c3) << c.handle;
  }
}

// The box is not re-sorted after the drag, so XMin takes the dragged 15 and XSize becomes 10 − 15
// = −5.
TEST(MeasureCubeTest, DraggingTheLeftEdgePastTheRightGivesANegativeWidth) {
  TMeasureCube cube;
  cube.SetBox(0, 0, 0, 10, 10, 0);
  cube.SetByHandle(4, 15, 3);
  EXPECT_EQ(Text(cube, TMeasureField::XSize), "-5.000000");
  EXPECT_EQ(Text(cube, TMeasureField::XMin), "15.000000");
}

// Under this map world (0, 0) lands on pixel (100, 100) and world (10, 10) on pixel (120, 80).
TEST(MeasureCubeTest, HitHandleUsesTheMappingItIsGiven) {
  TMeasureCube cube;
  cube.SetBox(0, 0, 0, 10, 10, 0);
  // Two pixels per unit, y down, the world origin at pixel (100, 100).
  const TMeasureCube::TPixelOf map = [](double x, double y) { return TPointD{100 + 2 * x, 100 - 2 * y}; };
  // The bottom edge's middle, world (5, 0), maps to pixel (110, 100).
  EXPECT_EQ(cube.HitHandle(map, 110, 100), 1);   // bottom edge middle
  // World (10, 5) maps to pixel (120, 90).
  EXPECT_EQ(cube.HitHandle(map, 120, 92), 2);    // right edge middle, 2 px off
  EXPECT_EQ(cube.HitHandle(map, 100, 100), 5);   // a corner grabs its corner handle
  EXPECT_EQ(cube.HitHandle(map, 122.9, 80), 7);  // within 4 px of (120, 80)
  // The nearest handle, the right edge's middle at (120, 90), is 5 px away, which is beyond the 4
  // px the case above stays within.
  EXPECT_EQ(cube.HitHandle(map, 115, 90), 0);
  // After a zoom the same pixel hits something else.
  const TMeasureCube::TPixelOf zoomed = [](double x, double y) { return TPointD{100 + 4 * x, 100 - 4 * y}; };
  // At four pixels per unit the bottom edge's middle, world (5, 0), lands on (120, 100). Pixel
  // (110, 100) now lies 10 px from both (100, 100) and (120, 100).
  EXPECT_EQ(cube.HitHandle(zoomed, 120, 100), 1);
  EXPECT_EQ(cube.HitHandle(zoomed, 110, 100), 0);
}

}  // namespace
}  // namespace qm::gen
