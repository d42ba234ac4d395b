/*
 * Validates hole settings and turns them into drawing pieces. CheckHole range-checks the common
 * fields, then the fields of the chosen page. MakeHole reruns that check and then picks a shape: a
 * D hole, a plain circle, a slot or a rounded trapeze. It builds the shape around the origin in a
 * TOutline, then turns it and moves it to the centre. Finally it adds drill circles spaced evenly
 * on a ring that turns with the hole. A non-finite value anywhere refuses the whole hole.
 */
#include "generators/holes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qm::gen {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180;
// A computed length this far below the hole's size counts as none.
constexpr double kZeroShare = 1e-9;

// NaN and infinities fail as well as values outside the inclusive range lo..hi.
bool In(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }
bool Length(double v) { return In(v, 0.001, 9999); }

TPointD Polar(TPointD c, double r, double angle) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// The outline around the origin, then turned about it and moved to the centre.
class TOutline {
 public:
  void Line(TPointD p1, TPointD p2) { pieces_.push_back({TPieceKind::Line, p1, p2, 0, {}, 0}); }
  // An arc of centre c and radius r, counter-clockwise from p1 (at angle
  // a1) through `sweep` to p2.
  void Arc(TPointD c, double r, TPointD p1, TPointD p2, double sweep) {
    // The bulge is tan(sweep/4): a half circle (sweep π) gives 1, and a quarter circle gives about
    // 0.414.
    pieces_.push_back({TPieceKind::Arc, p1, p2, std::tan(sweep / 4), c, r});
  }
  void PlaceInto(double rho, TPointD at, std::vector<TPiece>& out) const {
    const double cr = std::cos(rho), sr = std::sin(rho);
    // Each point is rotated by rho about the origin, then moved by at.
    const auto place = [&](TPointD p) { return TPointD{at.x + p.x * cr - p.y * sr, at.y + p.x * sr + p.y * cr}; };
    for (TPiece p : pieces_) {
      p.p1 = place(p.p1);
      p.p2 = place(p.p2);
      // Arcs and circles carry a centre that has to move with them; a line's centre is left as it
      // is.
      if (p.kind != TPieceKind::Line) p.center = place(p.center);
      out.push_back(p);
    }
  }

 private:
  std::vector<TPiece> pieces_;
};

// Case 2: a slot of end radius o and straight half-length t along y.
void Slot(double o, double t, bool straight, TOutline& out) {
  // a and b are the top ends and c and d the bottom ends of the straight sides; for example, o=0.5
  // and t=1 give a=(0.5,1) and c=(-0.5,-1).
  const TPointD a{o, t}, b{-o, t}, c{-o, -t}, d{o, -t};
  out.Arc({0, t}, o, a, b, kPi);
  if (straight) out.Line(b, c);
  // Without straight sides, the lower semicircle runs from b back to a, closing the outline.
  out.Arc({0, -t}, o, straight ? c : b, straight ? d : a, kPi);
  if (straight) out.Line(d, a);
}

// Case 3: the rounded trapeze, its left side shorter by 2s.
void Trapeze(double w, double h, double r, double tilt, TOutline& out) {
  // s is how far the tilt shortens the left side at each end; w=1, r=0.2 and a tilt of 30° give
  // s=0.6·0.5=0.3.
  const double s = (w - 2 * r) * std::sin(tilt);
  const double size = std::max(w, h);
  // The left side is drawn only when its length h-2r-2s is more than a negligible share; h=3,
  // r=0.2 and s=0.3 give 2.0.
  const bool leftSide = h - 2 * r - 2 * s > kZeroShare * size;
  // up and down are the unit normals of the top and bottom edges, tilted by tilt.
  const TPointD up{-std::sin(tilt), std::cos(tilt)}, down{-std::sin(tilt), -std::cos(tilt)};
  const TPointD c1{w / 2 - r, h / 2 - r}, c2{r - w / 2, h / 2 - r - s};
  const TPointD c3{r - w / 2, r - h / 2 + s}, c4{w / 2 - r, r - h / 2};
  const TPointD start{w / 2, r - h / 2}, rightTop{w / 2, h / 2 - r};
  const TPointD e1{c1.x + r * up.x, c1.y + r * up.y}, e2{c2.x + r * up.x, c2.y + r * up.y};
  const TPointD leftTop{-w / 2, c2.y};
  const TPointD leftBottom = leftSide ? TPointD{-w / 2, c3.y} : leftTop;
  const TPointD e3{c3.x + r * down.x, c3.y + r * down.y}, e4{c4.x + r * down.x, c4.y + r * down.y};
  out.Line(start, rightTop);
  out.Arc(c1, r, rightTop, e1, kPi / 2 + tilt);
  out.Line(e1, e2);
  out.Arc(c2, r, e2, leftTop, kPi / 2 - tilt);
  if (leftSide) out.Line(leftTop, leftBottom);
  out.Arc(c3, r, leftBottom, e3, kPi / 2 - tilt);
  out.Line(e3, e4);
  out.Arc(c4, r, e4, start, kPi / 2 + tilt);
}

void DHole(double r, double d1, double d2, TOutline& out) {
  // f is half the key width and h is the x distance to where the circle meets y=±f; r=2 and d2=1.2
  // give f=0.6 and h≈1.908.
  const double f = d2 / 2, h = std::sqrt(r * r - f * f);
  const TPointD low{-h, -f}, high{-h, f}, innerHigh{d1 - h, f}, innerLow{d1 - h, -f};
  // The arc runs counter-clockwise the long way from low to high, sweeping the full circle minus
  // the angle 2·atan2(f,h) cut off by the key.
  out.Arc({0, 0}, r, low, high, 2 * kPi - 2 * std::atan2(f, h));
  out.Line(high, innerHigh);
  out.Line(innerHigh, innerLow);
  out.Line(innerLow, low);
}

bool FinitePiece(const TPiece& p) {
  return std::isfinite(p.p1.x) && std::isfinite(p.p1.y) && std::isfinite(p.p2.x) && std::isfinite(p.p2.y) &&
         std::isfinite(p.bulge) && std::isfinite(p.center.x) && std::isfinite(p.center.y) &&
         std::isfinite(p.radius);
}

}  // namespace

THoleSettings DefaultHoleSettings(double unitFactor) {
  THoleSettings s;
  // A non-positive or non-finite factor counts as 1; a factor of 2 halves every default.
  const double f = unitFactor > 0 && std::isfinite(unitFactor) ? unitFactor : 1;
  s.drillRadius = 6 / f;
  s.drillSize = 1 / f;
  s.w = 1 / f;
  s.h = 3 / f;
  s.r = 0.2 / f;
  s.dr = 2 / f;
  s.d1 = 0.8 / f;
  s.d2 = 1.2 / f;
  return s;
}

// Every page other than DHole is named "obround".
const char* HolePageName(THolePage page) { return page == THolePage::DHole ? "dhole" : "obround"; }

std::string CheckHole(const THoleSettings& s) {
  if (!In(s.x, -99999, 99999) || !In(s.y, -99999, 99999) || !In(s.rotation, -360, 360) ||
      !In(s.drillStart, 0, 360) || !Length(s.drillRadius) || s.drillCount < 0 || s.drillCount > 999 ||
      !Length(s.drillSize))
    return kValueOutOfRange;
  if (s.page == THolePage::Obround) {
    if (!Length(s.w) || !Length(s.h) || !Length(s.r) || !In(s.b, -89.9, 89.9)) return kValueOutOfRange;
    // Only the trapeze case, where 2r is below both w and h, can be too steep; left is the same
    // h-2r-2s length that Trapeze uses.
    if (2 * s.r < s.w && 2 * s.r < s.h) {
      const double left = s.h - 2 * s.r - 2 * (s.w - 2 * s.r) * std::sin(std::fabs(s.b) * kDegree);
      if (left < -kZeroShare * std::max(s.w, s.h)) return kTrapezeTooSteep;
    }
    return {};
  }
  if (!Length(s.dr) || !Length(s.d1) || !Length(s.d2)) return kValueOutOfRange;
  // The key must be narrower than the diameter, or the square root below would have no real value.
  if (s.d2 >= 2 * s.dr) return kKeyTooWide;
  const double f = s.d2 / 2;
  // d1 ≥ 2h would put the key's inner side at x=d1-h on or beyond the circle at y=±f.
  if (s.d1 >= 2 * std::sqrt(s.dr * s.dr - f * f)) return kKeyTooDeep;
  return {};
}

TPieces MakeHole(const THoleSettings& s, TPointD c) {
  TPieces r;
  r.refusal = CheckHole(s);
  if (r.Refused()) return r;
  // The centre is checked separately from the settings; a refusal here returns no pieces.
  if (!In(c.x, -1e9, 1e9) || !In(c.y, -1e9, 1e9)) return {kValueOutOfRange, {}};
  const double rho = s.rotation * kDegree;
  TOutline outline;
  // turn starts at the hole's rotation; a wide slot adds 90° to it, because Slot always builds
  // along y.
  double turn = rho;
  if (s.page == THolePage::DHole) {
    DHole(s.dr, s.d1, s.d2, outline);
  } else if (2 * s.r >= s.w && 2 * s.r >= s.h) {
    // Round: the corner radius, whatever the width and height.
    r.pieces.push_back({TPieceKind::Circle, c, c, 0, c, s.r});
  } else if (2 * s.r >= s.w || 2 * s.r >= s.h) {
    // The slot is upright when the rounded ends span the width; w=1, h=3 and r=0.5 give o=0.5 and
    // t=1.
    const bool upright = 2 * s.r >= s.w;
    const double o = upright ? s.w / 2 : s.h / 2;
    const double t = upright ? (s.h - s.w) / 2 : (s.w - s.h) / 2;
    if (!upright) turn += kPi / 2;
    Slot(o, t, t > kZeroShare * std::max(s.w, s.h), outline);
  } else {
    // The absolute tilt is used, so b and -b give the same shape.
    Trapeze(s.w, s.h, s.r, std::fabs(s.b) * kDegree, outline);
  }
  outline.PlaceInto(turn, c, r.pieces);
  // The drills turn with the hole; their angles count from its x axis.
  const double cr = std::cos(rho), sr = std::sin(rho);
  for (int i = 0; i < s.drillCount; ++i) {
    // Drills sit at equal steps of 360°/drillCount; 4 drills starting at 0 sit at 0°, 90°, 180°
    // and 270°. A count of 0 skips the loop, so there is no division by zero.
    const double phi = s.drillStart * kDegree + (static_cast<double>(i) / s.drillCount) * 2 * kPi;
    const TPointD local = Polar({0, 0}, s.drillRadius, phi);
    const TPointD at{c.x + local.x * cr - local.y * sr, c.y + local.x * sr + local.y * cr};
    // drillSize is a diameter, so the circle's radius is half of it.
    r.pieces.push_back({TPieceKind::Circle, at, at, 0, at, s.drillSize / 2});
  }
  // One non-finite piece discards everything already built and refuses the hole.
  for (const TPiece& p : r.pieces)
    if (!FinitePiece(p)) return {kValueOutOfRange, {}};
  return r;
}

}  // namespace qm::gen
