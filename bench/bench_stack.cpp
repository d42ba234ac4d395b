// The stack wizard's work against plain baselines, ratios within one run:
//   the explode of "SN 0000" (a right-aligned 4-character placeholder,
//   10,000 serials) into 100 × 100 plates on the current layer and on
//   10,000 new layers, against gen::ApplyTransform copying the same marked
//   line as a 100 × 100 matrix (target ≤ 3×; new layers ≤ 1.5× current),
//   in the in-memory test font and in "Hershey Sans";
//   1,000,000 serials "SN-######.##" against snprintf("%.5f") and
//   snprintf("%0*.*f") of the same values (≤ 3×);
//   a 20 MiB CSV (200,000 rows, three quoted columns) read into three
//   fields against libcsv with empty callbacks (≤ 2×), and 20 MiB of plain
//   lines against a memchr split copying each line (≤ 2×).
#include <benchmark/benchmark.h>
#include <csv.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fonts/vek_file.h"
#include "generators/transform.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/marker_rect.h"
#include "text/stack/explode.h"
#include "text/stack/numerator.h"
#include "text/stack/stack_data.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace {

using namespace qm;

// 100 columns × 100 rows make 10,000 copies, one for each serial 0000 … 9999.
constexpr int kGrid = 100;
// The explode and the matrix copy use the same steps, so both lay out the same grid.
constexpr double kDx = 30, kDy = -5;

// The test font with the letters of "SN".
std::unique_ptr<fonts::TvekFont> TestFont() {
  // The two letters are added to the Box7 test font so that every character of "SN 0000" has
  // strokes.
  auto f = test::MakeBox7();
  test::AddStrokeLetter(*f, 'S', 0.6f, {{{1, 1}, {0, 1}, {0, 0.5}, {1, 0.5}, {1, 0}, {0, 0}}});
  test::AddStrokeLetter(*f, 'N', 0.7f, {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}});
  return f;
}

// "SN 0000" in font 0 (the test font) or 1 ("Hershey Sans"), the whole
// line marked, "0000" the placeholder of a right-aligned field holding
// 0000 … 9999.
struct Plate {
  test::TFakeFonts fonts;
  TCadLayout layout;
  TMarkGroup marks;
  // This points into the TTextLayout owned by `layout`, so it is valid only while the Plate lives;
  // it stays null when `ok` is false.
  text::TTextLayout* text = nullptr;
  bool ok = true;

  explicit Plate(int font) {
    std::string name = "Box7";
    if (font == 0) {
      fonts.Install(TestFont());
    } else {
      std::unique_ptr<fonts::TvekFont> hershey;
      // If the shipped font cannot be loaded, the constructor returns here with `ok` false and no
      // text, so every caller checks `ok` before using the plate.
      ok = fonts::LoadVekFont(std::string(QM_SHIPPED_FONTS_DIR) + "/hershey-sans.vek", hershey).ok();
      if (!ok) return;
      // The font's own name is used so that Params.font selects the font just installed.
      name = hershey->Name;
      fonts.Install(std::move(hershey));
    }
    auto t = std::make_unique<text::TTextLayout>(&fonts);
    text = t.get();
    layout.SetText(std::move(t));
    layout.AddLayer("Base", 1);
    text->Params.font = test::Vector(name);
    text->Params.height = 2;
    text->Params.kernMode = 'W';
    text->CurrentParagraph = -1;
    text::TBaseLine& line = *text->StartLine(0, 1, 0, 0);
    for (char16_t c : std::u16string(u"SN 0000")) text->Key(c);
    // Indices 3 to 6 are the four '0' characters after "S", "N" and the space, so they become
    // field 1, the placeholder.
    for (std::size_t i = 3; i < 7; ++i) line.Chars[i]->Character().FieldNo = 1;
    text->Mark();
    // The field's items are filled below with zero-padded numbers: for example, i = 7 gives "0007"
    // and i = 9999 gives "9999", which fits in the 8-byte buffer.
    text->Stack.AddField("0000", text::kStackAlignRight);
    std::vector<std::string>& items = text->Stack.Fields().back().items;
    char buf[8];
    for (int i = 0; i < kGrid * kGrid; ++i) {
      std::snprintf(buf, sizeof buf, "%04d", i);
      items.emplace_back(buf);
    }
  }
};

// Args: font, target (0 current layer, 1 new layers).
void BM_ExplodeSerials(benchmark::State& state) {
  for (auto _ : state) {
    // Building the plate and the settings is paused, so only ExplodeStack is timed.
    state.PauseTiming();
    auto p = std::make_unique<Plate>(static_cast<int>(state.range(0)));
    if (!p->ok) {
      state.SkipWithError("no shipped font");
      // After the first failure to load the font, the loop is left, and the run is reported as
      // skipped.
      break;
    }
    text::TExplodeSettings s;
    s.dx = kDx;
    s.dy = kDy;
    // With 100 columns and 100 rows, a complete explode yields exactly as many copies as there are
    // items, which the check after the call relies on.
    s.columns = s.rows = kGrid;
    s.combine = false;
    s.targetNew = state.range(1) == 1;
    state.ResumeTiming();
    const text::TExplodeReport r = text::ExplodeStack(*p->text, p->layout, s);
    state.PauseTiming();
    // The check and the freeing of the plate run paused, so freeing 10,000 copies does not count
    // toward the explode's time.
    if (!r.done || r.copies != kGrid * kGrid) state.SkipWithError(("explode failed: " + r.message).c_str());
    p.reset();
    state.ResumeTiming();
  }
}
// The product gives four runs, font 0 or 1 by current or new layers, each with a fixed three
// iterations.
BENCHMARK(BM_ExplodeSerials)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"font", "new"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same marked line copied by the translation's matrix page.
void BM_MatrixCopyOfTheLine(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<Plate>(static_cast<int>(state.range(0)));
    if (!p->ok) {
      state.SkipWithError("no shipped font");
      break;
    }
    TMarkerRect frame;
    TBox box;
    // The frame is set to the drawing's extents, text included, so it covers the whole marked
    // line.
    p->layout.RecalcExtentsWithText(true, box);
    frame.SetRect(box.Min, box.Max);
    frame.SetVisible(true);
    const gen::TTransformRequest r{.op = gen::TTranslateRequest{.page = gen::TTranslateRequest::Page::MatrixXY,
                                                                .mx = kDx, .my = kDy, .columns = kGrid,
                                                                .rows = kGrid}};
    state.ResumeTiming();
    const gen::TApplyResult a = gen::ApplyTransform(r, p->layout, p->marks, frame, nullptr);
    state.PauseTiming();
    if (a.refused) state.SkipWithError(a.message.c_str());
    p.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MatrixCopyOfTheLine)->Arg(0)->Arg(1)->ArgName("font")->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- serial numbers -------------------------------------------------------------------------------

constexpr int kSerials = 1000000;

void BM_GenerateSerials(benchmark::State& state) {
  text::TNumeratorSetup s;
  // The mask is run from 1 to 1,000,000 in steps of 1, so exactly 1,000,000 lines are expected.
  s.mask = "SN-######.##";
  s.from = 1;
  s.to = kSerials;
  s.step = 1;
  for (auto _ : state) {
    const text::TGenerated g = text::GenerateSerials(s);
    if (g.lines.size() != static_cast<std::size_t>(kSerials)) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(g.lines.data());
  }
}
BENCHMARK(BM_GenerateSerials)->Unit(benchmark::kMillisecond);

// The C library's two formats of the same values, each line kept.
void BM_SnprintfSerials(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> lines;
    lines.reserve(kSerials);
    char value[64], line[64];
    for (int i = 0; i < kSerials; ++i) {
      const double v = 1 + i;
      // The "%.5f" string is formatted and discarded; DoNotOptimize keeps the call from being
      // removed.
      std::snprintf(value, sizeof value, "%.5f", v);
      benchmark::DoNotOptimize(value);
      // The width is 9 with 2 decimals and zero padding, so v = 1 gives "SN-000001.00"; the
      // returned length builds the string without a scan for the terminator.
      const int n = std::snprintf(line, sizeof line, "SN-%0*.*f", 9, 2, v);
      lines.emplace_back(line, static_cast<std::size_t>(n));
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_SnprintfSerials)->Unit(benchmark::kMillisecond);

// ---- data files ---------------------------------------------------------------------------------

constexpr int kRows = 200000;

// 200,000 rows of three quoted cells (≈ 105 bytes a row, 20 MiB), with a
// doubled quote now and then.
std::string Csv() {
  // The header row is followed by 200,000 data rows; 21u << 20 reserves 22,020,096 bytes, enough
  // for about 105 bytes a row.
  std::string s = "\"Name\",\"Serial\",\"Place\"\n";
  s.reserve(21u << 20);
  char buf[160];
  for (int i = 0; i < kRows; ++i) {
    // Each row with i % 10 == 0 ends its Serial cell with a space and ""x"", and the others end it
    // with a space and two doubled quotes; i = 0, for example, gives the cell "SN-000000000.00
    // ""x""".
    const int n = std::snprintf(buf, sizeof buf,
                                "\"Plate holder number %07d, row %06d\",\"SN-%09d.%02d%s\",\"Hall %03d, shelf %05d, "
                                "box %04d\"\n",
                                i, i % 997, i * 7, i % 100, i % 10 == 0 ? " \"\"x\"\"" : " \"\"\"\"", i % 500,
                                i % 30011, i % 7919);
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

// 200,000 plain lines of ≈ 105 bytes.
std::string Lines() {
  // These are the same fields without quotes, each line ending in ", end" and a newline, so both
  // inputs are about the same size.
  std::string s;
  s.reserve(21u << 20);
  char buf[160];
  for (int i = 0; i < kRows; ++i) {
    const int n = std::snprintf(buf, sizeof buf,
                                "Plate holder number %07d, row %06d; SN-%09d.%02d; Hall %03d, shelf %05d, box "
                                "%04d, end\n",
                                i, i % 997, i * 7, i % 100, i % 500, i % 30011, i % 7919);
    s.append(buf, static_cast<std::size_t>(n));
  }
  return s;
}

void BM_CsvIntoFields(benchmark::State& state) {
  const std::string csv = Csv();
  const std::vector<std::string> names{"Name", "Serial", "Place"};
  text::TDataOptions o;
  o.format = text::TDataFormat::Csv;
  for (auto _ : state) {
    text::TDataForFields d = text::ReadDataForFields(csv, true, o, names, 0);
    // Freeing the items is not reading them.
    state.PauseTiming();
    // Expecting 200,000 items in the third field means that the header row does not count as data.
    if (!d.ok || d.items[2].size() != static_cast<std::size_t>(kRows)) state.SkipWithError("wrong items");
    // Assigning an empty value frees the items while timing is paused.
    d = {};
    state.ResumeTiming();
  }
  // Bytes processed are the iterations times the input size, so the two CSV readers report
  // comparable throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(csv.size()));
}
BENCHMARK(BM_CsvIntoFields)->Unit(benchmark::kMillisecond);

void NoCell(void*, std::size_t, void*) {}
void NoRecord(int, void*) {}
// Returning 0 makes libcsv treat no character as a space, so no cell is trimmed.
int NoSpace(unsigned char) { return 0; }

void BM_LibcsvEmptyCallbacks(benchmark::State& state) {
  const std::string csv = Csv();
  for (auto _ : state) {
    csv_parser p;
    csv_init(&p, 0);
    csv_set_space_func(&p, NoSpace);
    // csv_parse returns the number of bytes it consumed, so anything short of the whole input
    // counts as a failure.
    if (csv_parse(&p, csv.data(), csv.size(), NoCell, NoRecord, nullptr) != csv.size())
      state.SkipWithError("libcsv failed");
    // csv_fini completes the last field and record, and csv_free releases the parser's buffer,
    // each round.
    csv_fini(&p, NoCell, NoRecord, nullptr);
    csv_free(&p);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(csv.size()));
}
BENCHMARK(BM_LibcsvEmptyCallbacks)->Unit(benchmark::kMillisecond);

void BM_TextLinesIntoItems(benchmark::State& state) {
  const std::string text = Lines();
  for (auto _ : state) {
    std::vector<std::string> items;
    std::int64_t cuts = 0;
    std::string message;
    // One item per line is expected, 200,000 in all.
    if (!text::ReadTextLines(text, items, cuts, message) || items.size() != static_cast<std::size_t>(kRows))
      state.SkipWithError("wrong items");
    benchmark::DoNotOptimize(items.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextLinesIntoItems)->Unit(benchmark::kMillisecond);

void BM_MemchrSplit(benchmark::State& state) {
  const std::string text = Lines();
  for (auto _ : state) {
    std::vector<std::string> lines;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
      const char* nl = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      // A last line without a newline ends at the end of the text; because Lines() ends every line
      // with a newline, the loop stops exactly at `end`.
      if (!nl) nl = end;
      lines.emplace_back(at, nl);
      at = nl + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MemchrSplit)->Unit(benchmark::kMillisecond);

}  // namespace
