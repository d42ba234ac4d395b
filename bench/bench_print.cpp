// Printing at true size on A3 at 1200 dpi, into memory. Targets, as ratios
// of CPU times within one run:
//   BM_PrintMixed ≤ 1.3 × BM_RawPdfMixed (a bare QPainter on a QPdfWriter
//     drawing the same chords, one drawLines per pen);
//   BM_PrintMixed ≤ 4 × BM_RenderPng300 (the same page rendered at 300 dpi
//     and encoded as PNG): it guards the flat-cap pens;
//   the PDF ("bytes") ≤ 1.2 × the bare painter's, and for 100,000 lines
//     (BM_PrintLines) ≤ 32 bytes per entity.
// BM_PrintFilledCharacters reports the size of 1,000 filled characters.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/arc.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "view/forms/offscreen_app.h"
#include "view/forms/print_page.h"
#include "view/forms/raster_image.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"
#include "view/printing.h"

namespace {

using namespace qm;

constexpr int kDpi = 1200;
constexpr double kPageW = 297, kPageH = 420;  // A3, no margins
constexpr int kLayers = 8;

void NeedApp() { static const view::TOffscreenApp app; }

const QPageLayout& A3() {
  static const QPageLayout page(QPageSize(QPageSize::A3), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                QPageLayout::Millimeter);
  return page;
}

// n entities over the page on eight layers: 60 % lines 1–10 mm long, 30 %
// arcs and 10 % circles of radii 1–5 mm (about ten chords per millimetre of
// curve at 1200 dpi). Only lines when `linesOnly`.
std::unique_ptr<TCadLayout> MakeDrawing(int n, bool linesOnly) {
  auto layout = std::make_unique<TCadLayout>();
  for (int l = 0; l < kLayers; ++l) layout->AddLayer("", static_cast<std::int16_t>(l + 1));
  std::mt19937 rng(28);
  std::uniform_real_distribution<double> x(6, kPageW - 6), y(6, kPageH - 6), len(1, 10), r(1, 5), a(0, 6.283),
      sweep(0.3, 5.5), kind(0, 1);
  for (int i = 0; i < n; ++i) {
    TCadGroup* layer = layout->LayerAt(i * kLayers / n);
    const TPointD c{x(rng), y(rng)};
    const double k = linesOnly ? 0 : kind(rng);
    if (k < 0.6) {
      const double l = len(rng), t = a(rng);
      layer->InsertMember(std::make_unique<TCadLine>(c, TPointD{c.x + l * std::cos(t), c.y + l * std::sin(t)}));
    } else if (k < 0.9) {
      TArcRec rec;
      rec.Center = c;
      rec.Radius = r(rng);
      rec.StartAngle = a(rng);
      rec.EndAngle = rec.StartAngle + sweep(rng);
      layer->InsertMember(std::make_unique<TCadArc>(0, nullptr, ofVisible, rec));
    } else {
      layer->InsertMember(std::make_unique<TCadCirc>(c, r(rng)));
    }
  }
  layout->UpdateExtents();
  return layout;
}

TCadLayout& Mixed() {
  static const auto layout = MakeDrawing(100000, false);
  return *layout;
}

TCadLayout& Lines() {
  static const auto layout = MakeDrawing(100000, true);
  return *layout;
}

// 1,000 characters 10 mm high of Liberation Sans, 25 on each of 40 lines.
TCadLayout* Characters() {
  static test::TFakeFonts fonts;
  static const std::unique_ptr<TCadLayout> layout = []() -> std::unique_ptr<TCadLayout> {
    auto font = test::MakeLiberationSans();
    if (!font) return nullptr;
    fonts.Install(std::move(font));
    auto l = std::make_unique<TCadLayout>();
    l->AddLayer("", 1);
    auto text = std::make_unique<text::TTextLayout>(&fonts);
    text->Params.font = test::LiberationSans();
    text->Params.height = 10;
    const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::mt19937 rng(10);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    for (int row = 0; row < 40; ++row) {
      text->CurrentParagraph = -1;
      text->StartLine(0, 1, 10, kPageH - 20 - row * 10.0);
      for (int i = 0; i < 25; ++i) text->Key(letters[pick(rng)]);
    }
    text->Unmark();
    l->SetText(std::move(text));
    l->SetFillMode(1);
    return l;
  }();
  return layout.get();
}

struct PdfResult {
  std::size_t bytes = 0;
  view::TPrintReport report;
};

// What "Print" does, into memory.
PdfResult PrintToMemory(TCadLayout& layout) {
  PdfResult r;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    writer.setPageLayout(A3());
    QPainter painter(&writer);
    view::TPainterPage page(painter);
    const QRectF mm = A3().paintRect(QPageLayout::Millimeter);
    view::TPrinterCanvas canvas(page, {mm.width(), mm.height(), kDpi}, platform::ColorTable::FromDefaultPalette(), 0);
    view::PrintLayout(layout, canvas, 1, r.report);
    painter.end();
  }
  r.bytes = static_cast<std::size_t>(bytes.size());
  return r;
}

// The chords the printer canvas sends, one list per pen.
struct CapturePage : view::TPrintPage {
  std::vector<std::pair<view::TPagePen, QVector<QLineF>>> byPen;
  void DrawLines(const std::vector<view::TPageLine>& lines, const view::TPagePen& pen) override {
    auto it = std::find_if(byPen.begin(), byPen.end(), [&](const auto& p) { return p.first == pen; });
    if (it == byPen.end()) it = byPen.insert(byPen.end(), {pen, {}});
    for (const view::TPageLine& l : lines) it->second.push_back(QLineF(l.x1, l.y1, l.x2, l.y2));
  }
  void FillSpans(const std::vector<view::TPageSpan>&, platform::Rgb) override {}
};

const CapturePage& Captured(TCadLayout& layout) {
  static std::vector<std::pair<TCadLayout*, std::unique_ptr<CapturePage>>> cache;
  for (const auto& [l, page] : cache)
    if (l == &layout) return *page;
  auto page = std::make_unique<CapturePage>();
  const QRectF mm = A3().paintRect(QPageLayout::Millimeter);
  view::TPrinterCanvas canvas(*page, {mm.width(), mm.height(), kDpi}, platform::ColorTable::FromDefaultPalette(), 0);
  view::TPrintReport report;
  view::PrintLayout(layout, canvas, 1, report);
  return *cache.emplace_back(&layout, std::move(page)).second;
}

// The baseline: one QPainter on a QPdfWriter, one drawLines per pen of
// lines already in device pixels.
std::size_t RawPdf(const CapturePage& captured) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    writer.setPageLayout(A3());
    QPainter painter(&writer);
    for (const auto& [pen, lines] : captured.byPen) {
      painter.setPen(QPen(QColor(pen.color.r, pen.color.g, pen.color.b), pen.width, Qt::SolidLine, Qt::FlatCap,
                          Qt::MiterJoin));
      painter.drawLines(lines);
    }
    painter.end();
  }
  return static_cast<std::size_t>(bytes.size());
}

void Counters(benchmark::State& state, std::size_t bytes, std::size_t entities, std::size_t chords) {
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["bytes/entity"] = static_cast<double>(bytes) / static_cast<double>(entities);
  state.counters["chords"] = static_cast<double>(chords);
}

void PrintBench(benchmark::State& state, TCadLayout& layout) {
  NeedApp();
  PdfResult r;
  for (auto _ : state) r = PrintToMemory(layout);
  Counters(state, r.bytes, 100000, r.report.lines);
}

void RawBench(benchmark::State& state, TCadLayout& layout) {
  NeedApp();
  const CapturePage& captured = Captured(layout);
  std::size_t bytes = 0, chords = 0;
  for (const auto& p : captured.byPen) chords += static_cast<std::size_t>(p.second.size());
  for (auto _ : state) bytes = RawPdf(captured);
  Counters(state, bytes, 100000, chords);
}

// 100,000 mixed entities, about a million chords.
void BM_PrintMixed(benchmark::State& state) { PrintBench(state, Mixed()); }
BENCHMARK(BM_PrintMixed)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_RawPdfMixed(benchmark::State& state) { RawBench(state, Mixed()); }
BENCHMARK(BM_RawPdfMixed)->Unit(benchmark::kMillisecond)->Iterations(2);

// 100,000 lines: the size per entity of a plain stroke.
void BM_PrintLines(benchmark::State& state) { PrintBench(state, Lines()); }
BENCHMARK(BM_PrintLines)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_RawPdfLines(benchmark::State& state) { RawBench(state, Lines()); }
BENCHMARK(BM_RawPdfLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// "render" of the same page: the printable area in 300-dpi pixels (3508 ×
// 4961), the layout drawn into the view's buffer and encoded as PNG.
void BM_RenderPng300(benchmark::State& state) {
  NeedApp();
  TCadLayout& layout = Mixed();
  TBox box;
  view::PrintExtents(layout, box);
  view::TOpenCanvas canvas;
  view::TLayoutContent content(layout);
  canvas.SetContent(&content);
  const int w = static_cast<int>(kPageW * 300 / 25.4), h = static_cast<int>(kPageH * 300 / 25.4);
  canvas.SetViewBounds(0, 0, h, w);
  const double x1 = box.Min.x - 0.1, y1 = box.Min.y - 0.1;
  canvas.SetContentExtents({x1, y1}, {x1 + kPageW, y1 + kPageH});
  canvas.FitToExtents(1);
  std::size_t bytes = 0;
  for (auto _ : state) {
    canvas.RebuildView();
    const QImage image = view::WrapRaster(canvas.BufferImage());
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    bytes = static_cast<std::size_t>(png.size());
  }
  canvas.SetContent(nullptr);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["pixels"] = static_cast<double>(w) * h;
}
BENCHMARK(BM_RenderPng300)->Unit(benchmark::kMillisecond)->Iterations(2);

// 1,000 filled characters 10 mm high: the PDF size with the fills, and
// ("outlineBytes") without.
void BM_PrintFilledCharacters(benchmark::State& state) {
  NeedApp();
  TCadLayout* layout = Characters();
  if (!layout) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  layout->SetFillMode(0);
  const std::size_t outline = PrintToMemory(*layout).bytes;
  layout->SetFillMode(1);
  PdfResult r;
  for (auto _ : state) r = PrintToMemory(*layout);
  state.counters["bytes"] = static_cast<double>(r.bytes);
  state.counters["outlineBytes"] = static_cast<double>(outline);
  state.counters["bytes/char"] = static_cast<double>(r.bytes) / 1000;
  state.counters["bytes/chord"] = static_cast<double>(r.bytes) / static_cast<double>(r.report.lines);
  state.counters["fills"] = static_cast<double>(r.report.fills);
}
BENCHMARK(BM_PrintFilledCharacters)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
