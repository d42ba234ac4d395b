/*
 * Turns a scale's outline into drawing entities on one layer. Each line piece becomes a line, each
 * arc piece an arc given by its end points and a bulge, and each circle piece a circle. Only
 * pieces that the layout accepts are counted.
 */
#include "text/rulers/ruler_insert.h"

#include <cmath>
#include <memory>

#include "model/arc.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"

namespace qm::text {

namespace {

// The arc's sweep in its own direction, (0, 2π).
double PieceSweep(const TArcRec& a) {
  double s = std::fmod(a.Radius >= 0 ? a.EndAngle - a.StartAngle : a.StartAngle - a.EndAngle, TwoPi);
  if (s < 0) s += TwoPi;
  return s;
}

}  // namespace

int InsertOutline(TCadLayout& layout, std::int16_t layer, const TOutline& outline) {
  int n = 0;
  for (const TOutlinePiece& p : outline) {
    std::unique_ptr<TCadObj> e;
    switch (p.kind) {
      case TOutlinePiece::Kind::Line:
        e = std::make_unique<TCadLine>(layer, nullptr, ofVisible, p.p1, p.p2);
        break;
      case TOutlinePiece::Kind::Arc: {
        // The bulge is tan(sweep/4), taking its sign from the radius. A half circle (sweep π)
        // gives 1, or -1 when the radius is negative.
        const double bulge = std::tan(PieceSweep(p.arc) / 4) * (p.arc.Radius < 0 ? -1 : 1);
        e = std::make_unique<TCadArc>(layer, nullptr, ofVisible, p.p1, p.p2, bulge);
        break;
      }
      case TOutlinePiece::Kind::Circle:
        e = std::make_unique<TCadCirc>(layer, nullptr, ofVisible, p.arc.Center, p.arc.Radius);
        break;
    }
    if (layout.InsertIntoLayer(std::move(e))) ++n;
  }
  return n;
}

}  // namespace qm::text
