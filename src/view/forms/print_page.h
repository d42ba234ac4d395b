#pragma once
// The printed page on a QPainter: runs of lines with flat-cap pens (the PDF
// engine strokes those natively; square caps it fills as outlines, four
// times the size and the time), fills as one path each. And the two jobs
// that use it: a PDF file through QPdfWriter, a printer through QPrinter.
#include <QPageLayout>
#include <QPainter>
#include <string>

#include "platform/palette.h"
#include "view/printing.h"

class QPrinter;

namespace qm {
class TCadLayout;
}

namespace qm::view {

class TPainterPage final : public TPrintPage {
 public:
  explicit TPainterPage(QPainter& painter) : painter_(painter) {}
  void DrawLines(const std::vector<TPageLine>& lines, const TPagePen& pen) override;
  void FillSpans(const std::vector<TPageSpan>& spans, platform::Rgb color) override;

 private:
  QPainter& painter_;
};

// What a print job needs besides the page: the drawing's unit and the
// screen's colours (layers keep the colours they have on screen).
struct TPrintColors {
  platform::ColorTable table = platform::ColorTable::FromDefaultPalette();
  int backgroundIndex = 0;
};

struct TPrintJobResult {
  TPrintResult result = TPrintResult::Empty;
  TPrintReport report;
  TPageArea area;        // the printable area used
  QRectF printableMm;    // from the page's top-left corner
  std::string error;     // when the job failed
  bool Failed() const { return !error.empty(); }
};

// Prints the layout on a page of that layout into a PDF file (written to a
// temporary file and renamed, so a failure leaves `path` alone). An empty
// drawing writes nothing.
TPrintJobResult PrintToPdf(TCadLayout& layout, const QPageLayout& page, int dpi, double unitFactor,
                           const TPrintColors& colors, const std::string& path);

// Prints the layout on the printer as it is set up (its page layout and
// resolution). The caller has checked that the drawing is not empty.
TPrintJobResult PrintToPrinter(TCadLayout& layout, QPrinter& printer, double unitFactor, const TPrintColors& colors);

}  // namespace qm::view
