// quillmar-cli print: "&Print ..." into a PDF file (or onto a named
// printer), the drawing at true size on one page.
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "app/cli/drawing_summary.h"
#include "view/page_options.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "app/json.h"
#include "model/layout.h"
#include "view/forms/offscreen_app.h"
#include "view/forms/print_page.h"

namespace qm::cli {

using view::TMarginsMm;
using view::TPagePick;

namespace {

// Five names map to Qt's standard sizes by exact match, so "A4" gives QPageSize::A4. Any other
// page becomes a custom size of widthMm by heightMm. ExactMatch makes Qt keep those millimetres
// rather than snap to a nearby standard size.
QPageSize PageSizeOf(const TPagePick& p) {
  static constexpr struct {
    const char* name;
    QPageSize::PageSizeId id;
  } kIds[] = {{"A4", QPageSize::A4}, {"A3", QPageSize::A3}, {"A5", QPageSize::A5},
              {"Letter", QPageSize::Letter}, {"Legal", QPageSize::Legal}};
  for (const auto& k : kIds)
    if (p.name == k.name) return QPageSize(k.id);
  return QPageSize(QSizeF(p.widthMm, p.heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// Orientation comes from the request. The margins are in millimetres, in the order left, top,
// right, bottom.
QPageLayout PageLayoutOf(const app::TScriptPrintRequest& r) {
  const TMarginsMm& m = r.margins;
  return QPageLayout(PageSizeOf(r.page), r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(m.left, m.top, m.right, m.bottom), QPageLayout::Millimeter);
}

// Reads the options; false with the message on `err` (a usage error).
bool ReadPrintArgs(const Options& opts, app::TScriptPrintRequest& a, int& dpi, std::ostream& err) {
  std::string error;
  auto fail = [&] {
    err << "quillmar-cli print: " << error << "\n";
    return false;
  };
  // The page and the orientation are read before the margins are checked, because MarginsFit needs
  // the page as it lies.
  if (opts.Has("page") && !view::ParsePage(opts.Value("page"), a.page, error)) return fail();
  if (opts.Has("orientation")) {
    const std::string o = opts.Value("orientation");
    if (o != "portrait" && o != "landscape") {
      error = "--orientation wants portrait or landscape";
      return fail();
    }
    a.landscape = o == "landscape";
  }
  if (opts.Has("margins") && !view::ParseMargins(opts.Value("margins"), a.margins, error)) return fail();
  // Landscape swaps the page's sides, so A4 at 210 by 297 mm is checked as 297 wide and 210 high.
  // The check runs even without --margins, on the margins the request already holds.
  const double w = a.landscape ? a.page.heightMm : a.page.widthMm, h = a.landscape ? a.page.widthMm : a.page.heightMm;
  if (!view::MarginsFit(a.margins, w, h, error)) return fail();
  if (opts.Has("resolution") && !view::ParseResolution(opts.Value("resolution"), dpi, error)) return fail();
  if (opts.Has("units")) {
    const std::string u = opts.Value("units");
    if (u != "mm" && u != "in") {
      error = "--units wants mm or in";
      return fail();
    }
    // One inch is 25.4 mm. Without --units, the factor stays as the caller set it.
    a.unitFactor = u == "in" ? 25.4 : 1.0;
  }
  return true;
}

// The print's JSON line: millimetres, the printable area from the page's
// lower-left corner.
std::string PrintJson(const std::string& output, const QPageLayout& layout, bool landscape, int dpi,
                      double unitFactor, const view::TPrintJobResult& r) {
  std::string text;
  // Qt's millimetres come from points: to the micrometre.
  auto mm = [](double v) { return std::round(v * 1e6) / 1e6; };
  const QRectF page = layout.fullRect(QPageLayout::Millimeter);
  const QRectF paint = r.printableMm;
  app::TJsonWriter j(text, app::TJsonSpacing::Compact);
  j.BeginObject().Key("output").String(output);
  j.Key("page").BeginObject().Key("width").Number(mm(page.width())).Key("height").Number(mm(page.height()));
  j.Key("orientation").String(landscape ? "landscape" : "portrait").End();
  j.Key("printable").BeginObject().Key("left").Number(mm(paint.left()));
  // Qt measures from the top edge. The distance from the page's bottom is the page height less the
  // printable rectangle's bottom: a page 297 mm high with the area ending at 287 gives 10.
  j.Key("bottom").Number(mm(page.height() - paint.bottom()));
  j.Key("width").Number(mm(paint.width())).Key("height").Number(mm(paint.height())).End();
  j.Key("resolution").Integer(dpi).Key("unitFactor").Number(unitFactor);
  const TBox& e = r.report.extent;
  j.Key("extent").BeginObject().Key("min").BeginArray().Number(e.Min.x).Number(e.Min.y).End();
  j.Key("max").BeginArray().Number(e.Max.x).Number(e.Max.y).End().End();
  j.Key("window").BeginArray();
  for (double v : r.report.window) j.Number(v);
  // The line and fill counts are written as 64-bit integers.
  j.End().Key("lines").Integer(static_cast<std::int64_t>(r.report.lines));
  j.Key("fills").Integer(static_cast<std::int64_t>(r.report.fills)).End();
  return text + "\n";
}

app::TScriptPrintOutcome Outcome(const view::TPrintJobResult& r, const std::string& output, const QPageLayout& layout,
                                 const app::TScriptPrintRequest& req, int dpi) {
  app::TScriptPrintOutcome o;
  // There are three cases. A failed result sets only the message, an empty drawing is Kind::Empty,
  // and anything else is Kind::Printed with its JSON line.
  if (r.Failed()) {
    o.message = r.error;
  } else if (r.result == view::TPrintResult::Empty) {
    o.kind = app::TScriptPrintOutcome::Kind::Empty;
    o.message = "the drawing is empty, nothing printed";
  } else {
    o.kind = app::TScriptPrintOutcome::Kind::Printed;
    o.json = PrintJson(output, layout, req.landscape, dpi, req.unitFactor, r);
  }
  return o;
}

app::TScriptPrintOutcome PrintPdf(TCadLayout& layout, const app::TScriptPrintRequest& r, int dpi) {
  view::TPrintColors colors;
  // The background colour index comes from the request. PrintToPdf writes r.path at the given dpi.
  colors.backgroundIndex = r.screenColorIndex;
  const QPageLayout page = PageLayoutOf(r);
  return Outcome(view::PrintToPdf(layout, page, dpi, r.unitFactor, colors, r.path), r.path, page, r, dpi);
}

}  // namespace

app::TScriptPdfPrinter PdfPrinter() {
  // This is a print function for scripts. Each call sets up its own offscreen Qt application and
  // prints to PDF at a fixed 1200 dpi, whatever --resolution says.
  return [](TCadLayout& layout, const app::TScriptPrintRequest& r) {
    const view::TOffscreenApp app;
    return PrintPdf(layout, r, 1200);
  };
}

int RunPrint(const Options& opts, std::ostream& out, std::ostream& err) {
  const bool toPrinter = opts.Has("printer");
  // Exactly one of --printer and --pdf is wanted. toPrinter equal to Has("pdf") means both were
  // given or neither was.
  if (opts.positional.size() != 1 || toPrinter == opts.Has("pdf")) {
    err << "quillmar-cli print: expected a drawing file and --pdf OUT (or --printer NAME)\n";
    return kExitUsage;
  }
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  app::TScriptPrintRequest req;
  // The configuration's unit factor and screen colour go in first, so the options read next
  // override them.
  req.unitFactor = config.Record().UnitFactor;
  req.screenColorIndex = config.Record().ScreenColorIndex;
  int dpi = 1200;
  if (!ReadPrintArgs(opts, req, dpi, err)) return kExitUsage;
  // The offscreen application is made before the printer lookup and lives until RunPrint returns.
  const view::TOffscreenApp app;
  const std::string output = toPrinter ? opts.Value("printer") : opts.Value("pdf");
  // An unknown printer name is a usage error, found before the drawing is loaded.
  if (toPrinter && QPrinterInfo::printerInfo(QString::fromStdString(output)).isNull()) {
    err << "quillmar-cli print: no printer named \"" << output << "\"\n";
    return kExitUsage;
  }
  TLoadedDrawing d;
  if (!LoadForVerb("print", opts.positional[0], d, err)) return kExitFailure;
  TVerbText text = LoadVerbText("print", opts.positional[0], opts, config.Record(), config.model, d, err);
  TCadLayout layout;
  layout.SetSettings(&config.model);
  for (auto& layer : d.layers) layout.AdoptLayer(std::move(layer));
  layout.SetText(std::move(text.text));
  // --fill selects fill mode 1; without it the mode is 0.
  layout.SetFillMode(opts.Has("fill") ? 1 : 0);
  req.path = output;
  app::TScriptPrintOutcome o;
  if (toPrinter) {
    // The printer is set to HighResolution, then to the requested dpi. The JSON reports
    // printer.resolution(), the value the printer holds after that call.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString::fromStdString(output));
    printer.setResolution(dpi);
    const QPageLayout page = PageLayoutOf(req);
    printer.setPageLayout(page);
    view::TPrintColors colors;
    colors.backgroundIndex = req.screenColorIndex;
    TBox box;
    view::TPrintJobResult r;
    // PrintToPrinter runs only when PrintExtents finds an extent; otherwise the
    // default-constructed result goes to Outcome.
    if (view::PrintExtents(layout, box)) r = view::PrintToPrinter(layout, printer, req.unitFactor, colors);
    o = Outcome(r, output, page, req, printer.resolution());
  } else {
    o = PrintPdf(layout, req, dpi);
  }
  // An empty drawing is also an exit failure, with its message on err.
  if (o.kind != app::TScriptPrintOutcome::Kind::Printed) {
    err << "quillmar-cli print: " << o.message << "\n";
    return kExitFailure;
  }
  // Without --json, the line ends with the JSON from its "lines" key onward, such as
  // "lines":12,"fills":0}.
  if (opts.Has("json"))
    out << o.json;
  else
    out << output << ": printed, " << o.json.substr(o.json.find("\"lines\""));
  return kExitOk;
}

}  // namespace qm::cli
