#pragma once
// Text bent onto an ellipse ("Position On Ellipse"): each fully marked line
// is laid out straight and its characters are put on chords of the
// ellipse, the text centred on, starting at or ending at the anchor angle.
// Lengths along the ellipse are measured exactly (elliptic integrals), so
// the anchor lies at exactly half the perimeter from the start.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/text_layout.h"

namespace qm::text {

// The dialog's values, remembered between uses.
struct TEllipseSettings {
  int anchor = 2;  // 1..9 as the anchor buttons, 0 the free anchor position
  double x = 0, y = 0;
  double width = 10, height = 10;  // 0.001..999
  double angleDeg = 90;            // −360..360
  double length = 10;              // 0.001..9999
  double includedDeg = 180;        // 0.001..9999
  bool forceLength = false, forceAngle = false;
  bool inward = false;  // "&In"; "&Out" by default
  bool stretch = false;
};

// The ellipse with semi-axes a (x) and b (y) about the origin, measured
// along its parameter t (the point (a cos t, b sin t)).
class TEllipseMeasure {
 public:
  TEllipseMeasure(double a, double b);
  double Perimeter() const { return 4 * quarter_; }
  // Arc length from t = 0 to t (any real t, negative too).
  double LengthTo(double t) const;
  // The parameter at arc length s from t = 0 (any real s).
  double ParameterAt(double s) const;
  // The parameter of the point whose polar angle is `angle`.
  double ParameterOfPolar(double angle) const;
  TPointD Point(double t) const;

 private:
  double InQuarter(double t) const;  // 0 ≤ t ≤ π/2
  // The t in [0, π/2] where InQuarter(t) = x: the table's node below it,
  // then Newton steps on the integral from that node.
  double InvertQuarter(double x) const;
  // InvertQuarter by a quintic Hermite interpolant of the inverse on even
  // steps of arc length where it was checked to agree; elsewhere (the flat
  // ends of a slender ellipse) InvertQuarter itself.
  double InverseOfQuarter(double x) const;
  double Speed(double t) const;
  double a_, b_, k_, quarter_;
  bool bMajor_;
  std::vector<double> table_;  // InQuarter at kNodes + 1 even steps
  // At kSteps + 1 even steps of arc length h: t, h·dt/ds and h²·d²t/ds²;
  // and per step whether the interpolant holds.
  struct TInverseNode {
    double t, d1, d2;
  };
  std::vector<TInverseNode> inverse_;
  std::vector<std::uint8_t> interpolated_;
  double step_ = 0;
};

struct TEllipseReport {
  int arranged = 0;
  int leftStraight = 0;  // lines whose ellipse shrank to nothing
};

// What a line on an ellipse keeps of its arrangement (the baseline's Arc
// bytes, in this order): the centre, the semi-axes, the alignments, the
// forced length (−1 none), the start angle (radians) and the stretch flag.
struct TArcBlock {
  TPointD center;
  double semiX = 0, semiY = 0;
  std::int32_t hAlign = 2, vAlign = 1;
  double forcedLength = -1;
  double startAngle = 0;
  std::int32_t stretch = 0;
};

// The block as the line's Arc bytes hold it.
TArcBlock LoadArcBlock(const TBaseLine& line);

// A copy of a line on an ellipse (its Arc bytes taken along), moved by
// `offset`: arranged again on its ellipse with the centre moved by the
// offset, which its block then holds (Mode 1). False, the line straight
// (Mode 0), when the block holds no ellipse or the line no character.
bool RearrangeOnEllipse(TBaseLine& line, TPointD offset);

// Arranges every fully marked line of the shown paragraphs on the ellipse
// centred at `centre` (the dialog's X, Y or a clicked point); the lines
// after the first of a paragraph go on concentric ellipses one line space
// smaller. With the free anchor (anchor 0) the text sits on the anchor
// angle as `reference` (the marking frame's anchor) sits in the marked
// text: its place across gives where along the ellipse, its height how
// deep the characters sink. Without a reference point the marked text's
// centre serves: centred, each character's middle on the ellipse.
TEllipseReport PutOnEllipse(TTextLayout& text, const TEllipseSettings& s, TPointD centre,
                            std::optional<TPointD> reference = std::nullopt);

}  // namespace qm::text
