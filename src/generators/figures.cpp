#include "generators/figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "common/conics.h"

namespace qm::gen {

namespace {

constexpr double kDegree = std::numbers::pi / 180;
// The ellipse's conics: a quarter each, with this weight (not cos 45°).
constexpr double kEllipseWeight = 0.707;
// A computed length this far below the figure's size counts as none.
constexpr double kZeroShare = 1e-9;

bool In(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }
bool Size(double v) { return In(v, kSmallestSize, 9999); }
bool Turn(double v) { return In(v, -360, 360); }

TPointD Add(TPointD p, TPointD d, double k) { return {p.x + k * d.x, p.y + k * d.y}; }
TPointD Mid(TPointD p, TPointD q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }

TPiece Line(TPointD p1, TPointD p2) { return {TPieceKind::Line, p1, p2, 0, {}, 0}; }
TPiece Arc(TPointD p1, TPointD p2, double bulge) { return {TPieceKind::Arc, p1, p2, bulge, {}, 0}; }

// The figure's width and height directions for an angle in degrees.
struct TAxes {
  TPointD u, v;
};
TAxes AxesOf(double angleDeg) {
  const double a = angleDeg * kDegree;
  const double c = std::cos(a), s = std::sin(a);
  return {{c, s}, {-s, c}};
}

// The turned box: P1 its corner of least u and v, then counter-clockwise
// Q1 (+u), P2 (opposite), Q2 (+v).
using TBoxCorners = std::array<TPointD, 4>;

TBoxCorners BoxFrom(TPointD p0, const TAxes& ax, double w, double h) {
  const TPointD q1 = Add(p0, ax.u, w);
  return {p0, q1, Add(q1, ax.v, h), Add(p0, ax.v, h)};
}

// ---- outlines on a turned box --------------------------------------------------------------------

void AddRectangle(const TBoxCorners& c, std::vector<TPiece>& out) {
  for (int i = 0; i < 4; ++i) out.push_back(Line(c[i], c[(i + 1) % 4]));
}

// Eight pieces from P1 + r·u, each starting where the one before ended;
// straight sides of no length and corners of no radius are left out.
void AddObround(const TBoxCorners& c, const TAxes& ax, double w, double h, double r, bool inside,
                std::vector<TPiece>& out) {
  const double size = std::max(w, h);
  const bool corners = r > kZeroShare * size;
  if (!corners) r = 0;
  const bool across = w - 2 * r > kZeroShare * size, up = h - 2 * r > kZeroShare * size;
  const double bulge = inside ? -kQuarterBulge : kQuarterBulge;
  const TPointD start = Add(c[0], ax.u, r);
  TPointD at = start;
  // Each side: the straight part to the corner's start, then the corner.
  const std::array<TPointD, 4> sideEnd = {Add(c[1], ax.u, -r), Add(c[2], ax.v, -r), Add(c[3], ax.u, r),
                                          Add(c[0], ax.v, r)};
  const std::array<TPointD, 4> cornerEnd = {Add(c[1], ax.v, r), Add(c[2], ax.u, -r), Add(c[3], ax.v, -r), start};
  for (int i = 0; i < 4; ++i) {
    const bool straight = i % 2 == 0 ? across : up;
    const bool last = i == 3;
    if (straight) {
      const TPointD to = last && !corners ? start : sideEnd[i];
      out.push_back(Line(at, to));
      at = to;
    }
    if (corners) {
      const TPointD to = last ? start : cornerEnd[i];
      out.push_back(Arc(at, to, bulge));
      at = to;
    }
  }
}

// One quarter conic as arcs and lines, its first piece starting at `from`
// and its last ending at `to` exactly.
void AddConic(TPointD from, TPointD control, TPointD to, std::vector<TPiece>& out) {
  const std::vector<TFittedSpan> spans =
      ConicToArcs({from.x, from.y, 0}, {control.x, control.y, 0}, {to.x, to.y, 0}, kEllipseWeight,
                  TConicPrecision::Fine);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TFittedSpan& s = spans[i];
    const TPointD p1 = i == 0 ? from : out.back().p2;
    const TPointD p2 = i + 1 == spans.size() ? to : s.p2;
    if (s.line) out.push_back(Line(p1, p2));
    else out.push_back({TPieceKind::Arc, p1, p2, s.bulge, s.centre, std::fabs(s.radius)});
  }
}

void AddEllipse(const TBoxCorners& c, std::vector<TPiece>& out) {
  out.reserve(32);  // at most eight spans a conic
  const TPointD m1 = Mid(c[0], c[1]), m2 = Mid(c[1], c[2]), m3 = Mid(c[2], c[3]), m4 = Mid(c[3], c[0]);
  AddConic(m1, c[1], m2, out);
  AddConic(m2, c[2], m3, out);
  AddConic(m3, c[3], m4, out);
  AddConic(m4, c[0], m1, out);
}

// The regular polygon around `centre` with corner radius rho, its first
// corner in direction theta0 (radians); vertex n is vertex 0.
void AddPolygon(TPointD centre, double rho, double theta0, int n, std::vector<TPiece>& out) {
  const double alpha = 2 * std::numbers::pi / n;
  const TPointD first = {centre.x + rho * std::cos(theta0), centre.y + rho * std::sin(theta0)};
  TPointD at = first;
  out.reserve(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    const double t = theta0 + k * alpha;
    const TPointD to = k == n ? first : TPointD{centre.x + rho * std::cos(t), centre.y + rho * std::sin(t)};
    out.push_back(Line(at, to));
    at = to;
  }
}

// The page's width, height and angle (the polygon has none of the first two).
struct TBoxValues {
  double w = 0, h = 0, angle = 0;
};
TBoxValues BoxValues(const TPolygonSettings& s) {
  switch (s.page) {
    case TFigurePage::Rectangle: return {s.rectWidth, s.rectHeight, s.rectAngle};
    case TFigurePage::Obround: return {s.obWidth, s.obHeight, s.obAngle};
    case TFigurePage::Ellipse: return {s.ellipseWidth, s.ellipseHeight, s.ellipseAngle};
    case TFigurePage::NGon: break;
  }
  return {0, 0, s.ngonAngle};
}

// The lower-left corner of the turned box whose anchor point lies at a.
TPointD CornerOf(int anchor, TPointD a, const TAxes& ax, double w, double h) {
  // Fractions of W and H from the lower-left corner to each anchor B1..B9.
  static constexpr double kU[] = {0, 0.5, 1, 1, 1, 0.5, 0, 0, 0.5};
  static constexpr double kV[] = {0, 0, 0, 0.5, 1, 1, 1, 0.5, 0.5};
  const int k = std::clamp(anchor, 1, 9) - 1;
  return Add(Add(a, ax.u, -kU[k] * w), ax.v, -kV[k] * h);
}

void AddBoxFigure(const TPolygonSettings& s, const TBoxCorners& c, const TAxes& ax, double w, double h,
                  std::vector<TPiece>& out) {
  switch (s.page) {
    case TFigurePage::Rectangle: AddRectangle(c, out); break;
    case TFigurePage::Obround: AddObround(c, ax, w, h, s.obRadius, s.insideCorners, out); break;
    case TFigurePage::Ellipse: AddEllipse(c, out); break;
    case TFigurePage::NGon: break;
  }
}

bool FinitePoint(TPointD p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The last guard: a piece with a point that is not finite refuses the lot.
TPieces Checked(TPieces r) {
  for (const TPiece& p : r.pieces)
    if (!FinitePoint(p.p1) || !FinitePoint(p.p2) || !std::isfinite(p.bulge)) return {kValueOutOfRange, {}};
  return r;
}

}  // namespace

TPolygonSettings DefaultPolygonSettings(double unitFactor) {
  TPolygonSettings s;
  const double f = unitFactor > 0 && std::isfinite(unitFactor) ? unitFactor : 1;
  s.rectWidth = s.rectHeight = s.ngonRadius = s.obWidth = s.obHeight = s.ellipseWidth = s.ellipseHeight = 20 / f;
  s.obRadius = 5 / f;
  return s;
}

const char* FigurePageName(TFigurePage page) {
  switch (page) {
    case TFigurePage::Rectangle: return "rectangle";
    case TFigurePage::NGon: return "ngon";
    case TFigurePage::Obround: return "obround";
    case TFigurePage::Ellipse: return "ellipse";
  }
  return "rectangle";
}

namespace {

// The values in their fields' ranges and, with `fit`, the corner radius
// within the obround's own width and height.
std::string CheckSettings(const TPolygonSettings& s, bool fit) {
  if (!In(s.x, -9999, 9999) || !In(s.y, -9999, 9999) || s.anchor < 1 || s.anchor > 9) return kValueOutOfRange;
  switch (s.page) {
    case TFigurePage::Rectangle:
      if (!Size(s.rectWidth) || !Size(s.rectHeight) || !Turn(s.rectAngle)) return kValueOutOfRange;
      break;
    case TFigurePage::NGon:
      if (s.vertices < 3 || s.vertices > 9999 || !Size(s.ngonRadius) || !Turn(s.ngonAngle)) return kValueOutOfRange;
      break;
    case TFigurePage::Obround:
      if (!Size(s.obWidth) || !Size(s.obHeight) || !In(s.obRadius, 0, 9999) || !Turn(s.obAngle))
        return kValueOutOfRange;
      if (fit && (2 * s.obRadius > s.obWidth || 2 * s.obRadius > s.obHeight)) return kRadiusTooLarge;
      break;
    case TFigurePage::Ellipse:
      if (!Size(s.ellipseWidth) || !Size(s.ellipseHeight) || !Turn(s.ellipseAngle)) return kValueOutOfRange;
      break;
  }
  return {};
}

}  // namespace

std::string CheckFigure(const TPolygonSettings& s) { return CheckSettings(s, true); }

TPieces MakeFigure(const TPolygonSettings& s, TPointD a) {
  TPieces r;
  r.refusal = CheckFigure(s);
  if (r.Refused()) return r;
  if (!In(a.x, -1e9, 1e9) || !In(a.y, -1e9, 1e9)) return {kValueOutOfRange, {}};
  if (s.page == TFigurePage::NGon) {
    const double alpha = 2 * std::numbers::pi / s.vertices;
    const double rho = s.radiusToEdge ? s.ngonRadius / std::cos(alpha / 2) : s.ngonRadius;
    AddPolygon(a, rho, s.ngonAngle * kDegree, s.vertices, r.pieces);
    return Checked(std::move(r));
  }
  const TBoxValues b = BoxValues(s);
  const TAxes ax = AxesOf(b.angle);
  const TBoxCorners c = BoxFrom(CornerOf(s.anchor, a, ax, b.w, b.h), ax, b.w, b.h);
  AddBoxFigure(s, c, ax, b.w, b.h, r.pieces);
  return Checked(std::move(r));
}

TPieces MakeFigureByCorners(const TPolygonSettings& s, TPointD p1, TPointD p2) {
  TPolygonSettings checked = s;
  checked.x = checked.y = 0;  // the clicks place the figure
  TPieces r;
  r.refusal = CheckSettings(checked, false);
  if (r.Refused()) return r;
  if (!In(p1.x, -1e9, 1e9) || !In(p1.y, -1e9, 1e9) || !In(p2.x, -1e9, 1e9) || !In(p2.y, -1e9, 1e9))
    return {kValueOutOfRange, {}};
  if (s.page == TFigurePage::NGon) {
    const double rho = Distance(p1, p2);
    if (!(rho >= kSmallestSize)) return {kNoWidthOrHeight, {}};
    AddPolygon(p1, rho, std::atan2(p2.y - p1.y, p2.x - p1.x) + s.ngonAngle * kDegree, s.vertices, r.pieces);
    return Checked(std::move(r));
  }
  const TAxes ax = AxesOf(BoxValues(s).angle);
  const TPointD d{p2.x - p1.x, p2.y - p1.y};
  const double du = d.x * ax.u.x + d.y * ax.u.y, dv = d.x * ax.v.x + d.y * ax.v.y;
  if (!(std::fabs(du) >= kSmallestSize) || !(std::fabs(dv) >= kSmallestSize)) return {kNoWidthOrHeight, {}};
  const double w = std::fabs(du), h = std::fabs(dv);
  TBoxCorners c;
  if (ax.u.y == 0 && ax.u.x > 0) {
    // Unturned: the corners of the clicks' box, taken from the clicks themselves.
    const double x1 = std::min(p1.x, p2.x), x2 = std::max(p1.x, p2.x);
    const double y1 = std::min(p1.y, p2.y), y2 = std::max(p1.y, p2.y);
    c = {TPointD{x1, y1}, TPointD{x2, y1}, TPointD{x2, y2}, TPointD{x1, y2}};
  } else {
    // Each click is the corner its side of the box says; the other two
    // corners are found from them.
    const TPointD low = du >= 0 ? p1 : p2;  // the click of least u
    const TPointD high = du >= 0 ? p2 : p1;
    if ((du >= 0) == (dv >= 0)) {
      c = {low, Add(low, ax.u, w), high, Add(low, ax.v, h)};
    } else {
      // The click of least u is the upper-left corner Q2, the other Q1.
      c = {Add(low, ax.v, -h), high, Add(high, ax.v, h), low};
    }
  }
  if (s.page == TFigurePage::Obround && (2 * s.obRadius > w || 2 * s.obRadius > h)) return {kRadiusTooLarge, {}};
  AddBoxFigure(s, c, ax, w, h, r.pieces);
  return Checked(std::move(r));
}

}  // namespace qm::gen
