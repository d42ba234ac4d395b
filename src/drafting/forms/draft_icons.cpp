/*
 * Draws each tool-box button's pictogram into a transparent square pixmap of the asked size.
 * Canvas holds a QPainter active on its own pixmap, scaled so every drawing works on the same
 * 24-unit grid whatever the pixel size. Its pen helpers (Ink, Dashed, Removed) set state that
 * later Line, Circle and Arc calls inherit until another helper is called. Dot and Marker save and
 * restore that state. DraftButtonPixmap picks one of three drawing functions from the button's
 * place in the TDraftButton enumeration, and sends the mark button to MarkGlyphPixmap. Done ends
 * painting and must come before the pixmap is used.
 */
#include "drafting/forms/draft_icons.h"

#include <algorithm>
#include <cmath>

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

namespace qm {

namespace {

using B = TDraftButton;

// Every pictogram is drawn on a 24 × 24 grid and scaled to the button.
constexpr double kGrid = 24;
const QColor kInk(20, 20, 20);
const QColor kAccent(200, 0, 0);  // snap points, picked points

// A painter that lives and dies with its pixmap: constructed ready to draw, finished by Done.
class Canvas {
 public:
  // The fill comes before begin, since the painter then draws over a transparent ground.
  explicit Canvas(int size) : pixmap_(size, size) {
    pixmap_.fill(Qt::transparent);
    p_.begin(&pixmap_);
    p_.setRenderHint(QPainter::Antialiasing);
    // For example, size 30 gives 1.25 pixels per grid unit, so the grid point (24, 24) lands on
    // the pixmap's corner (30, 30).
    p_.scale(size / kGrid, size / kGrid);
    Ink();
  }
  // Painting ends here; anything drawn after Done does not reach the returned pixmap.
  QPixmap Done() {
    p_.end();
    return pixmap_;
  }
  QPainter& P() { return p_; }

  // Widths are in grid units, so they scale with the pixmap. Clearing the brush makes the polygons
  // and rectangles drawn after it outlines only.
  void Ink(double width = 1.6) {
    p_.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p_.setBrush(Qt::NoBrush);
  }
  // Callers switch back to Ink after the dashed part, as the snap, anchor and mark glyphs do.
  void Dashed() {
    QPen pen(kInk, 1.2, Qt::DashLine);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
  }
  // What a tool takes away: a dotted line in the accent colour.
  void Removed() {
    p_.setPen(QPen(kAccent, 1.6, Qt::DotLine, Qt::RoundCap));
    p_.setBrush(Qt::NoBrush);
  }
  void Line(double x1, double y1, double x2, double y2) { p_.drawLine(QPointF(x1, y1), QPointF(x2, y2)); }
  void Circle(double cx, double cy, double r) { p_.drawEllipse(QPointF(cx, cy), r, r); }
  // An arc of the circle (cx, cy, r) from `start` degrees over `span`
  // degrees, counter-clockwise on the screen.
  void Arc(double cx, double cy, double r, double start, double span) {
    // QPainter takes angles in sixteenths of a degree: start 0 and span 180 become 0 and 2880. The
    // cast drops any fraction of a sixteenth.
    p_.drawArc(QRectF(cx - r, cy - r, 2 * r, 2 * r), static_cast<int>(start * 16), static_cast<int>(span * 16));
  }
  // A picked or snapped point.
  void Dot(double x, double y, double r = 1.8) {
    // Saving and restoring keeps the caller's pen, so a dot can sit between two lines drawn with
    // the same pen.
    p_.save();
    p_.setPen(Qt::NoPen);
    p_.setBrush(kAccent);
    p_.drawEllipse(QPointF(x, y), r, r);
    p_.restore();
  }
  // A snap marker: a small open square.
  void Marker(double x, double y) {
    p_.save();
    p_.setPen(QPen(kAccent, 1.4));
    p_.setBrush(Qt::NoBrush);
    // A 5-unit square centred on (x, y).
    p_.drawRect(QRectF(x - 2.5, y - 2.5, 5, 5));
    p_.restore();
  }
  // The bold font at pointSize stays on the painter afterwards. Text is drawn under the canvas
  // scale, so it grows with the pixmap.
  void Text(const QString& text, double pointSize, const QRectF& r = QRectF(0, 0, kGrid, kGrid)) {
    QFont f = p_.font();
    f.setPointSizeF(pointSize);
    f.setBold(true);
    p_.setFont(f);
    p_.drawText(r, Qt::AlignCenter, text);
  }

 private:
  QPixmap pixmap_;
  QPainter p_;
};

// The initials of a component name ("SmartSearch" → "SS"), for a button
// without a pictogram of its own.
QString Initials(std::string_view name) {
  // Keeps at most the first two ASCII capitals in order. A name without capitals falls back to its
  // first two bytes, or fewer if it is shorter; an empty name gives an empty string.
  QString s;
  for (char c : name)
    if (c >= 'A' && c <= 'Z' && s.size() < 2) s += QLatin1Char(c);
  return s.isEmpty() ? QString::fromLatin1(name.data(), static_cast<qsizetype>(std::min<std::size_t>(name.size(), 2)))
                     : s;
}

// A snap-range button without a case here draws nothing.
void DrawSnap(Canvas& c, TDraftButton b) {
  switch (b) {
    case B::SBFree:  // a cross-hair
      c.Line(12, 3, 12, 21);
      c.Line(3, 12, 21, 12);
      c.Dot(12, 12);
      break;
    case B::SBEnd:
      c.Line(4, 19, 18, 6);
      c.Marker(18, 6);
      break;
    case B::SBMid:
      c.Line(3, 19, 21, 5);
      c.Marker(12, 12);
      break;
    case B::SBInter:
      c.Line(3, 5, 21, 19);
      c.Line(3, 19, 21, 5);
      c.Marker(12, 12);
      break;
    case B::SBCtr:
      c.Circle(12, 12, 8);
      c.Marker(12, 12);
      break;
    case B::SBTangent:
      c.Circle(10, 14, 6.5);
      // The line at y 7.5 touches the circle at its top (14 − 6.5 = 7.5), where the marker sits.
      c.Line(2, 7.5, 22, 7.5);
      c.Marker(10, 7.5);
      break;
    case B::SBNormal:
      c.Line(3, 18, 21, 18);
      c.Line(12, 4, 12, 18);
      c.Marker(12, 18);
      break;
    case B::SBXY:
      c.Text(QStringLiteral("XY"), 8);
      break;
    case B::SBGrid:
      // A 3 × 3 grid of dots at 5, 12 and 19 on each axis.
      for (int y = 5; y <= 19; y += 7)
        for (int x = 5; x <= 19; x += 7) c.Dot(x, y, 1.2);
      c.Marker(12, 12);
      break;
    case B::SBdeltaXY:  // dx then dy from a point
      c.Dot(5, 19);
      c.Line(5, 19, 18, 19);
      c.Line(18, 19, 18, 6);
      // The two short strokes make the arrow head at (18, 6).
      c.Line(15, 9, 18, 6);
      c.Line(21, 9, 18, 6);
      break;
    case B::SBpolar:  // a distance at an angle
      c.Dot(5, 19);
      c.Line(5, 19, 19, 6);
      c.Line(5, 19, 21, 19);
      // The line climbs 13 over 14 units, about 43 degrees, so the arc spans the angle between it
      // and the base line.
      c.Arc(5, 19, 9, 0, 43);
      break;
    case B::SBMidDist:  // the middle between two opposite corners
      c.Dashed();
      c.P().drawRect(QRectF(4, 6, 16, 12));
      c.Ink();
      c.Dot(4, 18);
      c.Dot(20, 6);
      c.Marker(12, 12);
      break;
    default:
      break;
  }
}

void DrawTool(Canvas& c, TDraftButton b) {
  switch (b) {
    case B::LineDiag:
      c.Line(4, 20, 20, 4);
      break;
    case B::LineHorz:
      c.Line(3, 12, 21, 12);
      break;
    case B::LineVert:
      c.Line(12, 3, 12, 21);
      break;
    case B::LineAngL:
      c.Line(4, 19, 20, 5);
      c.Ink(1);
      c.Line(4, 19, 21, 19);
      // The line rises 14 over 16 units, about 41 degrees, matching the arc's span.
      c.Arc(4, 19, 10, 0, 41);
      break;
    case B::Arc3Pnts:
      // Counter-clockwise from 0 over 180 degrees is the upper half: ends at (3, 16) and (21, 16),
      // top at (12, 7), where the arc tools put their dots.
      c.Arc(12, 16, 9, 0, 180);
      c.Dot(3, 16);
      c.Dot(12, 7);
      c.Dot(21, 16);
      break;
    case B::Arc2PntR:
      c.Arc(12, 16, 9, 0, 180);
      c.Dot(3, 16);
      c.Dot(21, 16);
      c.Ink(1);
      // The offsets of 6.4 in x and y give a length of about 9.05, so the radius line just reaches
      // the arc at 45 degrees.
      c.Line(12, 16, 18.4, 9.6);
      break;
    case B::ArcC2Pnt:
      c.Arc(12, 16, 9, 0, 180);
      c.Dot(12, 16);
      c.Dot(3, 16);
      c.Dot(21, 16);
      break;
    case B::ArcC2PtR:
      c.Arc(12, 16, 9, 0, 180);
      c.Dot(12, 16);
      c.Ink(1);
      c.Line(12, 16, 12, 7);
      break;
    case B::Circ3Pnts:
      c.Circle(12, 12, 8.5);
      c.Dot(3.5, 12);
      c.Dot(12, 3.5);
      c.Dot(18, 18);
      break;
    case B::Circ2PntR:
      c.Circle(12, 12, 8.5);
      c.Dot(3.5, 12);
      c.Dot(20.5, 12);
      c.Ink(1);
      c.Line(12, 12, 12, 3.5);
      break;
    case B::CircCtrRad:
      c.Circle(12, 12, 8.5);
      c.Dot(12, 12);
      c.Ink(1);
      c.Line(12, 12, 18, 6);
      break;
    case B::CircCtrEdge:
      c.Circle(12, 12, 8.5);
      c.Dot(12, 12);
      c.Dot(20.5, 12);
      break;
    case B::Trim1:  // the first line cut back to the second
      c.Line(14, 3, 14, 21);
      c.Line(3, 12, 14, 12);
      // Every line after Removed is drawn dotted in the accent colour.
      c.Removed();
      c.Line(14, 12, 21, 12);
      break;
    case B::Trim2:  // two lines trimmed to their corner
      c.Line(4, 19, 16, 19);
      c.Line(16, 19, 16, 5);
      c.Removed();
      c.Line(16, 19, 21, 19);
      c.Line(16, 19, 16, 22);
      break;
    case B::Blend:
      c.Line(4, 19, 10, 19);
      c.Line(19, 10, 19, 4);
      // From 270 degrees (straight down, at (10, 19)) over 90 to 0 degrees (at (19, 10)), the arc
      // joins the ends of the two lines.
      c.Arc(10, 10, 9, 270, 90);
      break;
    case B::Chamfer:
      c.Line(4, 19, 12, 19);
      c.Line(12, 19, 19, 12);
      c.Line(19, 12, 19, 4);
      break;
    case B::TrimBreak:  // everything between two crossing lines goes
      c.Line(6, 3, 6, 21);
      c.Line(18, 3, 18, 21);
      c.Line(2, 12, 6, 12);
      c.Line(18, 12, 22, 12);
      c.Removed();
      c.Line(6, 12, 18, 12);
      break;
    default:
      break;
  }
}

void DrawOther(Canvas& c, TDraftButton b) {
  switch (b) {
    case B::btnTrash: {  // a bin
      c.Line(5, 7, 19, 7);
      c.Line(10, 7, 10, 4.5);
      c.Line(10, 4.5, 14, 4.5);
      c.Line(14, 4.5, 14, 7);
      // The brush is still none from Ink, so the bin is an outline.
      c.P().drawPolygon(QPolygonF({QPointF(7, 7), QPointF(8, 21), QPointF(16, 21), QPointF(17, 7)}));
      c.Ink(1);
      c.Line(10.5, 10, 10.5, 18);
      c.Line(13.5, 10, 13.5, 18);
      break;
    }
    case B::btnEdit: {  // a pencil
      c.P().drawPolygon(QPolygonF({QPointF(4, 20), QPointF(5.5, 15), QPointF(16, 4.5), QPointF(19.5, 8),
                                   QPointF(9, 18.5)}));
      c.Line(14, 6.5, 17.5, 10);
      break;
    }
    case B::btnAnchor:  // a frame with its anchor in the bottom-left corner
      c.Dashed();
      c.P().drawRect(QRectF(5, 5, 14, 14));
      c.Ink();
      c.Circle(5, 19, 3);
      // The anchor's cross reaches the grid's edges at 0 and 24.
      c.Line(5, 14, 5, 24);
      c.Line(0, 19, 10, 19);
      break;
    case B::btnText:
      c.Text(QStringLiteral("A"), 13);
      break;
    case B::Polygons: {
      QPolygonF hex;
      for (int i = 0; i < 6; ++i) {
        // Six vertices every 60 degrees at radius 9 around (12, 12), the first at (21, 12).
        const double a = (60.0 * i) * 3.14159265358979323846 / 180.0;
        hex << QPointF(12 + 9 * std::cos(a), 12 + 9 * std::sin(a));
      }
      c.P().drawPolygon(hex);
      break;
    }
    case B::Holes: {  // an obround hole
      QPainterPath path;
      path.addRoundedRect(QRectF(3, 8, 18, 8), 4, 4);
      c.P().drawPath(path);
      break;
    }
    case B::SmartSearch:  // a magnifier
      c.Circle(10, 10, 6);
      // Only the handle is thickened; the circle is already drawn.
      c.Ink(2.6);
      c.Line(14.5, 14.5, 20, 20);
      break;
    case B::SBSketcher: {  // a freehand stroke
      QPainterPath path(QPointF(3, 17));
      path.cubicTo(QPointF(7, 3), QPointF(11, 22), QPointF(15, 10));
      path.cubicTo(QPointF(17, 5), QPointF(20, 7), QPointF(21, 10));
      c.P().drawPath(path);
      break;
    }
    case B::BitBtn1:  // close
      // Sets the pen directly, keeping the constructor's empty brush.
      c.P().setPen(QPen(kAccent, 2.4, Qt::SolidLine, Qt::RoundCap));
      c.Line(6, 6, 18, 18);
      c.Line(18, 6, 6, 18);
      break;
    default:
      // Every button no case above draws gets its initials.
      c.Text(Initials(DraftButton(b).name), 8);
      break;
  }
}

}  // namespace

QPixmap DraftButtonPixmap(TDraftButton b, int size) {
  // The mark button always starts from the chained, all-layers glyph.
  if (b == B::btnMark) return MarkGlyphPixmap("MARKCHAINALL", size);
  Canvas c(size);
  // This depends on the enumeration's order: everything up to SBMidDist is a snap button and
  // LineDiag to TrimBreak the drawing tools. All other buttons, including ones that neither switch
  // lists, end in DrawOther.
  if (b <= B::SBMidDist) DrawSnap(c, b);
  else if (b >= B::LineDiag && b <= B::TrimBreak) DrawTool(c, b);
  else DrawOther(c, b);
  return c.Done();
}

QPixmap MarkGlyphPixmap(std::string_view glyph, int size) {
  // "ACTIVE" anywhere in the name picks the single sheet.
  const bool activeOnly = glyph.find("ACTIVE") != std::string_view::npos;
  // find(...) == 0 tests the prefix: "MARKALL…" gives 0 and "MARKPART…" gives 1. Any other name,
  // unknown ones included, gives the chain.
  const int mode = glyph.find("MARKALL") == 0 ? 0 : glyph.find("MARKPART") == 0 ? 1 : 2;
  Canvas c(size);
  // An arrow cursor in the top-left corner: marking.
  c.P().save();
  c.P().setPen(QPen(kInk, 0.8));
  c.P().setBrush(Qt::white);
  // The arrow is filled white; saving and restoring keeps that fill from reaching the shapes drawn
  // after it.
  c.P().drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 9), QPointF(3, 7), QPointF(5, 10.5), QPointF(6.5, 9.5),
                               QPointF(4.5, 6.5), QPointF(7, 6.5)}));
  c.P().restore();
  switch (mode) {
    case 0:  // the window holds the shape entirely
      c.Ink(1.4);
      c.Circle(11, 12, 3.5);
      c.Dashed();
      c.P().drawRect(QRectF(5.5, 6.5, 11, 11));
      break;
    case 1:  // the shape only touches the window
      c.Ink(1.4);
      c.Line(8, 18, 20, 6);
      c.Dashed();
      c.P().drawRect(QRectF(6, 10, 8, 8));
      break;
    default:  // a chain of connected segments
      c.Ink(1.4);
      c.P().drawPolyline(QPolygonF({QPointF(4, 19), QPointF(8, 12), QPointF(13, 15), QPointF(18, 7)}));
      c.Dot(8, 12, 1.2);
      c.Dot(13, 15, 1.2);
      break;
  }
  // The layer choice: one sheet or a stack of them.
  c.P().save();
  c.P().setPen(QPen(kInk, 0.8));
  c.P().setBrush(QColor(255, 230, 120));
  const int sheets = activeOnly ? 1 : 3;
  // Sheets are drawn from the back, so the first is on top. With three sheets, i = 2 lands at (16,
  // 16) and i = 0 at (13, 13), each 6 × 4.5 units, stepping up-left by 1.5.
  for (int i = sheets - 1; i >= 0; --i) c.P().drawRect(QRectF(16 + i * 1.5, 16 + i * 1.5, 6, 4.5).translated(-3, -3));
  c.P().restore();
  return c.Done();
}

}  // namespace qm
