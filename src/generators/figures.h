#pragma once
// Frames and polygons: a rectangle, a regular polygon, an obround rectangle
// (rounded or notched corners) and an ellipse, each turned by its page's
// angle, placed by a reference point of its box or by two clicked points.
//
// The makers are pure: they check the settings first and answer either a
// refusal (the message the dialog shows) or the pieces of the closed
// outline in drawing order, lines and arcs, each starting where the one
// before ended; the last ends on the first one's start point itself.
// Nothing here touches a drawing (app/generator_commands.h inserts).
#include <cstdint>
#include <string>
#include <vector>

#include "geom/geometry.h"

namespace qm::gen {

// ---- the pieces an outline is made of (also the holes') -----------------------------------------

enum class TPieceKind : std::uint8_t { Line, Arc, Circle };

struct TPiece {
  TPieceKind kind = TPieceKind::Line;
  // Line and arc: from p1 to p2; an arc bulges by `bulge` (positive
  // counter-clockwise, tan of a quarter of its sweep).
  TPointD p1, p2;
  double bulge = 0;
  // Arc and circle: the centre and radius.
  TPointD center;
  double radius = 0;
};

struct TPieces {
  std::string refusal;  // why nothing is made; empty when made
  std::vector<TPiece> pieces;
  bool Refused() const { return !refusal.empty(); }
};

// ---- the dialog's settings ----------------------------------------------------------------------

enum class TFigurePage : std::uint8_t { Rectangle, NGon, Obround, Ellipse };

struct TPolygonSettings {
  TFigurePage page = TFigurePage::Rectangle;
  int anchor = 9;  // B1..B9: lower left, bottom, lower right, right, upper right, top, upper left, left, centre
  double x = 0, y = 0;
  double rectWidth = 20, rectHeight = 20, rectAngle = 0;
  int vertices = 6;
  double ngonRadius = 20, ngonAngle = 0;
  bool radiusToEdge = false;  // "Radius to &Edge"; off: to the corner
  double obWidth = 20, obHeight = 20, obRadius = 5, obAngle = 0;
  bool insideCorners = false;  // "&Inside Corners"; off: outside
  double ellipseWidth = 20, ellipseHeight = 20, ellipseAngle = 0;
};
// The settings a workspace starts with: lengths of 20 mm and 5 mm in
// drawing units (divided by the unit factor).
TPolygonSettings DefaultPolygonSettings(double unitFactor);

// The page's names in scripts and JSON: rectangle, ngon, obround, ellipse.
const char* FigurePageName(TFigurePage page);

// ---- refusals -----------------------------------------------------------------------------------

inline constexpr const char* kRadiusTooLarge = "The corner radius is larger than half the width or height";
inline constexpr const char* kNoWidthOrHeight = "The two corners give no width or height";
inline constexpr const char* kValueOutOfRange = "A value lies outside its field's range";

// The check OK and "&Point At" run before anything changes: every value of
// the active page in its field's range (and finite), the corner radius
// fitting the obround. Empty when sound.
std::string CheckFigure(const TPolygonSettings& s);

// ---- making -------------------------------------------------------------------------------------

// The active page's figure with its reference point (the anchor's point of
// the turned box; the polygon's centre) at `a`.
TPieces MakeFigure(const TPolygonSettings& s, TPointD a);

// The active page's figure by two clicked points. The polygon: p1 is the
// centre and p2 its first corner (the page's angle turns it further). The
// other figures: p1 and p2 are opposite corners of the box turned by the
// page's angle, in either order. Refused when the points give no width or
// height (or put the corner on the centre).
TPieces MakeFigureByCorners(const TPolygonSettings& s, TPointD p1, TPointD p2);

// The smallest size a figure's field takes; clicks closer along the box's
// sides give no figure.
inline constexpr double kSmallestSize = 0.0001;
// The bulge of a quarter circle, counter-clockwise.
inline constexpr double kQuarterBulge = 0.41421356237309503;

}  // namespace qm::gen
