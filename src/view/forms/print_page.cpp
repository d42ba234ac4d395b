/*
 * Puts the printed page on a QPainter and runs two jobs through it. PrintOn opens a painter on a
 * device, prints the layout through a TPrinterCanvas and closes the painter. The PDF job wraps
 * this with a temporary file and a rename, and the printer job uses the printer's own page and
 * resolution.
 */
#include "view/forms/print_page.h"

#include <QFile>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QPrinter>
#include <QVector>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "view/fill_outline.h"

namespace qm::view {

namespace {
// How far across (device pixels) a strip's side may pass from the ends of
// its spans: a fortieth of a printer pixel.
constexpr double kOutlineTolerance = 0.025;
}  // namespace

void TPainterPage::DrawLines(const std::vector<TPageLine>& lines, const TPagePen& pen) {
  // Flat caps end each line at its points; with no brush, the whole run goes out in one drawLines
  // call.
  QPen p(QColor(pen.color.r, pen.color.g, pen.color.b), pen.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter_.setPen(p);
  painter_.setBrush(Qt::NoBrush);
  QVector<QLineF> q;
  q.reserve(static_cast<qsizetype>(lines.size()));
  for (const TPageLine& l : lines) q.push_back(QLineF(l.x1, l.y1, l.x2, l.y2));
  painter_.drawLines(q);
}

void TPainterPage::FillSpans(const std::vector<TPageSpan>& spans, platform::Rgb color) {
  // One path for the whole fill: a PDF viewer shows no seams between rows.
  // The rows' spans join into strips, a few points each instead of a
  // rectangle per row.
  QPainterPath path;
  // The strips never overlap, so a winding fill covers exactly their union.
  path.setFillRule(Qt::WindingFill);
  QPolygonF polygon;
  for (const TFillOutline& outline : SpanOutlines(spans, kOutlineTolerance)) {
    polygon.clear();
    for (const TPointD& p : outline) polygon.append(QPointF(p.x, p.y));
    path.addPolygon(polygon);
    path.closeSubpath();
  }
  painter_.fillPath(path, QColor(color.r, color.g, color.b));
}

namespace {

TPrintJobResult PrintOn(TCadLayout& layout, QPaintDevice& device, const QRectF& printableMm, int dpi,
                        double unitFactor, const TPrintColors& colors) {
  TPrintJobResult r;
  r.printableMm = printableMm;
  r.area = {printableMm.width(), printableMm.height(), static_cast<double>(dpi)};
  QPainter painter;
  if (!painter.begin(&device)) {
    r.error = "the page could not be opened for drawing";
    return r;
  }
  TPainterPage page(painter);
  TPrinterCanvas canvas(page, r.area, colors.table, colors.backgroundIndex);
  r.result = PrintLayout(layout, canvas, unitFactor, r.report);
  // A failed end sets the error but keeps the print result and the report.
  if (!painter.end()) r.error = "the page could not be finished";
  return r;
}

}  // namespace

TPrintJobResult PrintToPdf(TCadLayout& layout, const QPageLayout& pageLayout, int dpi, double unitFactor,
                           const TPrintColors& colors, const std::string& path) {
  TPrintJobResult r;
  TBox box;
  // An empty drawing returns the default result, Empty and without an error, and creates no file.
  if (!PrintExtents(layout, box)) return r;
  const std::string temp = path + ".part";
  {
    // The writer lives only in this scope, so it has closed the file before the file is removed or
    // renamed below.
    QPdfWriter writer(QString::fromStdString(temp));
    writer.setResolution(dpi);
    writer.setCreator(QStringLiteral("Quillmar"));
    // The whole layout: a fresh writer has margins of its own.
    if (!writer.setPageLayout(pageLayout)) {
      r.error = "the page layout was refused";
      return r;
    }
    r = PrintOn(layout, writer, pageLayout.paintRect(QPageLayout::Millimeter), dpi, unitFactor, colors);
  }
  // Any error, or any result but Printed, removes the temporary file. Only BadExtents becomes an
  // error, so any other result comes back without one.
  if (r.Failed() || r.result != TPrintResult::Printed) {
    std::remove(temp.c_str());
    if (!r.Failed() && r.result == TPrintResult::BadExtents) r.error = "the drawing's extents are not finite";
    return r;
  }
  std::error_code ec;
  // Renaming only after everything succeeded leaves a file already at path untouched on failure.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::remove(temp.c_str());
    r.error = "cannot write " + path + ": " + ec.message();
  }
  return r;
}

TPrintJobResult PrintToPrinter(TCadLayout& layout, QPrinter& printer, double unitFactor, const TPrintColors& colors) {
  const QRectF mm = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  // The printer's resolution is the dpi, and its paint rectangle is the printable area.
  TPrintJobResult r = PrintOn(layout, printer, mm, printer.resolution(), unitFactor, colors);
  if (!r.Failed() && r.result == TPrintResult::BadExtents) r.error = "the drawing's extents are not finite";
  return r;
}

}  // namespace qm::view
