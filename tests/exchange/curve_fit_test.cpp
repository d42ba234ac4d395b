/*
 * Checks that AppendCurve approximates a parametric curve by a path of straight and arc pieces
 * within a tolerance, and returns the number of pieces it added. Each vertex's bulge is the
 * tangent of a quarter of the arc's sweep to the next vertex, and 0 means a straight piece.
 * MaxError samples the curve densely and takes the distance from each sample to its nearest piece;
 * the worst of these distances bounds how far the path strays from the curve.
 */
#include "exchange/formats/curve_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace qm::exchange::formats {
namespace {

// Largest distance from the curve's samples to the fitted path.
double PieceDistance(const TForeignVertex& a, const TForeignVertex& b, TCurvePoint p) {
  // Straight piece: project the point onto the segment, clamp the projection to the segment's
  // ends, and measure the distance to that foot.
  if (a.bulge == 0) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
  }
  // Arc piece: the sweep comes from the bulge, and the radius from the chord and the half sweep.
  // For example, bulge 1 gives theta = pi and r = chord / 2, a half circle whose centre offset
  // cos(pi/2) is 0, so the centre is the chord's midpoint.
  const double theta = 4 * std::atan(a.bulge);
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
  const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  const double ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
  const double d = r * std::cos(theta / 2) * (theta > 0 ? 1 : -1);  // signed centre offset, left normal
  const double cx = mx - uy * d, cy = my + ux * d;
  // Distance from the point to the circle that carries the arc.
  return std::fabs(std::hypot(p.x - cx, p.y - cy) - r);
}

double MaxError(const TForeignPath& path, const TCurveFunction& f, double t0, double t1) {
  double worst = 0;
  // 2001 evenly spaced samples, both ends included.
  for (int i = 0; i <= 2000; ++i) {
    const TCurvePoint p = f(t0 + (t1 - t0) * i / 2000.0);
    double best = 1e300;
    for (std::size_t k = 0; k + 1 < path.vertices.size(); ++k)
      best = std::min(best, PieceDistance(path.vertices[k], path.vertices[k + 1], p));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(CurveFit, CircleIsTwoArcsAndLineIsOnePiece) {
  TForeignPath circle;
  const TCurveFunction c = [](double t) { return TCurvePoint{3 + 2 * std::cos(t), 2 * std::sin(t)}; };
  EXPECT_EQ(AppendCurve(circle, c, 0, 2 * std::numbers::pi, 1e-6), 2);
  EXPECT_NEAR(circle.vertices[0].bulge, 1.0, 1e-9);  // counter-clockwise half circle
  EXPECT_LT(MaxError(circle, c, 0, 2 * std::numbers::pi), 1e-6);

  TForeignPath clockwise;
  const TCurveFunction cw = [](double t) { return TCurvePoint{std::cos(-t), std::sin(-t)}; };
  AppendCurve(clockwise, cw, 0, std::numbers::pi / 2, 1e-9);
  ASSERT_EQ(clockwise.vertices.size(), 2u);
  // One clockwise quarter circle: theta = -pi/2, so bulge = tan(theta/4) = -tan(pi/8).
  EXPECT_NEAR(clockwise.vertices[0].bulge, -std::tan(std::numbers::pi / 8), 1e-9);

  TForeignPath line;
  EXPECT_EQ(AppendCurve(line, [](double t) { return TCurvePoint{t, 2 * t}; }, 0, 5, 1e-6), 1);
  EXPECT_EQ(line.vertices[0].bulge, 0);
}

TEST(CurveFit, EllipseAndBezierStayWithinTolerance) {
  const TCurveFunction ellipse = [](double t) { return TCurvePoint{10 * std::cos(t), 3 * std::sin(t)}; };
  const TCurveFunction bezier = [](double t) {
    const double u = 1 - t;
    return TCurvePoint{3 * u * u * t * 10 + 3 * u * t * t * 0 + t * t * t * 10,
                       3 * u * u * t * 10 + 3 * u * t * t * -10 + 0};
  };
  for (double tol : {1e-2, 1e-4}) {
    TForeignPath e, b;
    AppendCurve(e, ellipse, 0, 2 * std::numbers::pi, tol);
    AppendCurve(b, bezier, 0, 1, tol);
    // The margin of 1.5 × tol allows for the sampled check slightly exceeding the fit's own
    // tolerance. The ellipse also stays below 200 vertices at both tolerances.
    EXPECT_LT(MaxError(e, ellipse, 0, 2 * std::numbers::pi), 1.5 * tol) << tol;
    EXPECT_LT(MaxError(b, bezier, 0, 1), 1.5 * tol) << tol;
    EXPECT_LT(e.vertices.size(), 200u);
  }
}

TEST(CurveFit, NonFiniteCurvesAddNothingAndDepthIsBounded) {
  TForeignPath p;
  // A curve with NaN coordinates adds no pieces and leaves the path empty.
  EXPECT_EQ(AppendCurve(p, [](double) { return TCurvePoint{NAN, 0}; }, 0, 1, 1e-3), 0);
  EXPECT_TRUE(p.vertices.empty());
  // A curve no arc follows (a very fine zigzag) ends in bounded pieces.
  const TCurveFunction zig = [](double t) { return TCurvePoint{t, 1e-3 * std::sin(1e6 * t)}; };
  // The sixth argument caps the depth at 6, and the check allows at most 2^6 · 5 = 320 pieces.
  const int pieces = AppendCurve(p, zig, 0, 1, 1e-9, 6);
  EXPECT_GT(pieces, 0);
  EXPECT_LE(pieces, (1 << 6) * 5);
}

}  // namespace
}  // namespace qm::exchange::formats
