// Text: typing at the end of a long line against placing one character on
// an empty line, loading and saving many characters against their outline
// entities as plain layer members, and finding a character among many.
//
// Loading and saving run in Liberation Sans (argument 0, the file of
// text_fixtures.h) and in the small vector font "Box7" (argument 1, one to five
// strokes a letter: the characters' own records weigh most there).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "model/arc.h"
#include "model/canvas.h"
#include "model/circle.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace {

using namespace qm;

struct Setup {
  test::TFakeFonts fonts;
  text::TTextLayout text{&fonts};
  Setup() {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.Params.kernMode = 'K';
  }
};

const char16_t kMix[] = u"HAVWi0123 ";

void Fill(text::TTextLayout& t, int count, double y) {
  t.StartLine(0, 0, 0, y);
  for (int i = 0; i < count; ++i) t.Key(kMix[i % 10]);
}

// One character typed at the end of a line of `state.range(0)` characters:
// the key (placing it, its members, the line's box) and drawing it.
void BM_TypeAtEnd(benchmark::State& state) {
  Setup s;
  Fill(s.text, static_cast<int>(state.range(0)), 0);
  text::TBaseLine& line = *s.text.CurrentLine();
  RecordingCanvas canvas;
  for (auto _ : state) {
    s.text.Key('A');
    line.Chars.back()->Draw(canvas, 1, 0);
    state.PauseTiming();
    line.Chars.pop_back();  // keep the line's length
    line.CurrentChar = static_cast<int>(line.Chars.size()) - 1;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeAtEnd)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Typing in the middle places everything after the cursor again.
void BM_TypeMidLine(benchmark::State& state) {
  Setup s;
  Fill(s.text, 10000, 0);
  text::TBaseLine& line = *s.text.CurrentLine();
  for (auto _ : state) {
    line.CurrentChar = 4999;
    s.text.Key('A');
    state.PauseTiming();
    line.Chars.erase(line.Chars.begin() + 5000);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeMidLine)->Unit(benchmark::kMillisecond);

// The test fonts and Liberation Sans.
struct TBenchFonts : test::TFakeFonts {
  TBenchFonts() {
    if (auto f = test::MakeLiberationSans()) Install(std::move(f));
  }
};

text::FontRec BenchFont(std::int64_t which) { return which == 1 ? test::Vector("Box7") : test::LiberationSans(); }

// 100,000 characters in lines of 100.
TTextRecords ManyCharacters(std::int64_t font = 1) {
  Setup s;
  TBenchFonts fonts;
  s.text.SetFonts(&fonts);
  s.text.Params.font = BenchFont(font);
  for (int l = 0; l < 1000; ++l) {
    s.text.CurrentParagraph = -1;
    Fill(s.text, 100, -3.0 * l);
  }
  return s.text.ToRecords();
}

// The same outline entities as plain members of one layer.
std::unique_ptr<TCadGroup> OutlinesAsMembers(const TTextRecords& r) {
  auto g = std::make_unique<TCadGroup>(nullptr, 1, "Outlines");
  for (const auto& p : r.paragraphs)
    for (const auto& l : p.lines)
      for (const auto& c : l.chars)
        for (const auto& o : c.outline) {
          if (o.tag == 1002)
            g->InsertMember(std::make_unique<TCadArc>(0, nullptr, ofVisible, o.p1, o.p2, o.bulge));
          else
            g->InsertMember(std::make_unique<TCadLine>(0, nullptr, ofVisible, o.p1, o.p2));
        }
  return g;
}

std::string Serialized(const std::vector<const TCadGroup*>& layers, const TTextRecords* text) {
  TDrawingToSave d;
  d.layers = layers;
  d.text = text;
  std::uint32_t px = 0;
  std::string bytes;
  SerializeDrawing(d, TPreviewSource{1, 1, 1, &px}, bytes);
  return bytes;
}

void BM_LoadCharacters100k(benchmark::State& state) {
  const TTextRecords r = ManyCharacters(state.range(0));
  TCadGroup empty(nullptr, 1, "Layer 1");
  const std::string bytes = Serialized({&empty}, &r);
  TBenchFonts fonts;
  for (auto _ : state) {
    TLoadedDrawing d;
    ParseDrawing(bytes, d);
    text::TTextLayout t(&fonts);
    t.LoadRecords(d.text, 1);
    benchmark::DoNotOptimize(t.CharacterCount());
  }
  state.counters["characters"] = static_cast<double>(r.CharacterCount());
}
BENCHMARK(BM_LoadCharacters100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadOutlinesAsMembers(benchmark::State& state) {
  const TTextRecords r = ManyCharacters(state.range(0));
  const auto g = OutlinesAsMembers(r);
  const std::string bytes = Serialized({g.get()}, nullptr);
  for (auto _ : state) {
    TLoadedDrawing d;
    ParseDrawing(bytes, d);
    benchmark::DoNotOptimize(d.layers.size());
  }
  state.counters["entities"] = g->MemberCount();
}
BENCHMARK(BM_LoadOutlinesAsMembers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveCharacters100k(benchmark::State& state) {
  const TTextRecords r = ManyCharacters(state.range(0));
  TBenchFonts fonts;
  text::TTextLayout t(&fonts);
  t.LoadRecords(r, 1);
  TCadGroup empty(nullptr, 1, "Layer 1");
  for (auto _ : state) {
    // As a document saves: the text writes itself into the file image.
    TDrawingToSave d;
    d.layers = {&empty};
    d.textSource = &t;
    std::uint32_t px = 0;
    std::string bytes;
    SerializeDrawing(d, TPreviewSource{1, 1, 1, &px}, bytes);
    benchmark::DoNotOptimize(bytes.size());
  }
}
BENCHMARK(BM_SaveCharacters100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveOutlinesAsMembers(benchmark::State& state) {
  const TTextRecords r = ManyCharacters(state.range(0));
  const auto g = OutlinesAsMembers(r);
  for (auto _ : state) benchmark::DoNotOptimize(Serialized({g.get()}, nullptr).size());
}
BENCHMARK(BM_SaveOutlinesAsMembers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindAmong100k(benchmark::State& state) {
  const TTextRecords r = ManyCharacters();
  test::TFakeFonts fonts;
  text::TTextLayout t(&fonts);
  t.LoadRecords(r, 1);
  int i = 0;
  for (auto _ : state) {
    const TPointD p{(i * 37) % 250 * 1.0, -((i * 53) % 3000) * 1.0};
    benchmark::DoNotOptimize(t.FindNearest(nullptr, 0.5, p));
    ++i;
  }
}
BENCHMARK(BM_FindAmong100k)->Unit(benchmark::kMicrosecond);

}  // namespace
