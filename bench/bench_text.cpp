// Text: typing at the end of a long line against placing one character on
// an empty line, loading and saving many characters against their outline
// entities as plain layer members, and finding a character among many
// against picking among as many lines.
//
// Loading and saving run in Liberation Sans (argument 0, the file of
// text_fixtures.h) and in the small vector font "Box7" (argument 1, one to five
// strokes a letter: the characters' own records weigh most there).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "model/arc.h"
#include "model/canvas.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"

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

// A drawing whose text is `text`, shown by a 1920 × 1080 view zoomed to the
// end of the current line (a character about 40 pixels high).
struct ViewSetup {
  test::TFakeFonts fonts;
  TCadLayout layout;
  text::TTextLayout* text;
  view::TLayoutContent content{layout};
  view::TOpenCanvas canvas;
  explicit ViewSetup(int count) {
    auto owned = std::make_unique<text::TTextLayout>(&fonts);
    text = owned.get();
    layout.SetText(std::move(owned));
    layout.AddLayer("", 1);
    text->Params.font = test::Vector("Box7");
    text->Params.height = 2;
    text->Params.kernMode = 'K';
    Fill(*text, count, 0);
    canvas.SetViewBounds(0, 0, 1080, 1920);
    canvas.SetContent(&content);
    const text::TBaseLine& line = *text->CurrentLine();
    const TPointD end = line.Chars.empty() ? line.Origin : line.Chars.back()->Character().Corners[1];
    canvas.SetWindow({end.x - 80, end.y - 20, end.x + 16, end.y + 34});
    canvas.RebuildView();
    std::vector<TBox> boxes;
    text->TakeDirtyRegion(boxes);
  }
  ~ViewSetup() { canvas.SetContent(nullptr); }
};

// Placing and drawing one character on an empty line: PlaceChar (with its
// RebuildMembers) and drawing it into the view.
void BM_PlaceAndDrawOne(benchmark::State& state) {
  ViewSetup s(0);
  text::TBaseLine& line = *s.text->CurrentLine();
  for (auto _ : state) {
    state.PauseTiming();
    line.Chars.push_back(s.text->MakeChar(0, 'A'));
    line.Chars.back()->SetLine(&line);
    state.ResumeTiming();
    line.PlaceChar(0);
    s.text->DrawCharacter(s.canvas, *line.Chars.back(), 1, 0);
    state.PauseTiming();
    line.Chars.pop_back();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlaceAndDrawOne)->Unit(benchmark::kMicrosecond);

// Typing as the window does it at the end of a line of `state.range(0)`
// characters: the key, the drawing's extents, the character drawn at once,
// and the next tick's redraw of the dirty region.
void BM_TypeAtEndWithTick(benchmark::State& state) {
  ViewSetup s(static_cast<int>(state.range(0)));
  text::TBaseLine& line = *s.text->CurrentLine();
  std::vector<TBox> boxes;
  for (auto _ : state) {
    s.text->Key('A');
    s.layout.UpdateExtents();
    s.text->DrawCharacter(s.canvas, *line.Chars.back(), 1, 0);
    if (s.text->TakeDirtyRegion(boxes))
      for (const TBox& b : boxes) s.canvas.RebuildRegion(b);
    else
      s.canvas.RebuildView();
    state.PauseTiming();
    line.Chars.pop_back();  // keep the line's length
    line.CurrentChar = static_cast<int>(line.Chars.size()) - 1;
    s.text->TakeDirtyRegion(boxes);
    s.layout.UpdateExtents();  // the extents shrank back: measured again here
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TypeAtEndWithTick)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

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

// The targets side by side: each round loads (saves) the characters and
// their outline entities as layer members in turn and compares processor
// times of this process, so that the ratio holds on a shared machine.
// Targets: loading and saving each at most 2 × (Liberation Sans); loading
// is also compared with 100,000 lines.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double Seconds(F&& f) {
  const double t0 = CpuSeconds();
  f();
  return CpuSeconds() - t0;
}

void BM_LoadRatio(benchmark::State& state) {
  const TTextRecords r = ManyCharacters(state.range(0));
  TCadGroup empty(nullptr, 1, "Layer 1");
  const std::string text = Serialized({&empty}, &r);
  const auto g = OutlinesAsMembers(r);
  const std::string members = Serialized({g.get()}, nullptr);
  // And as many lines as there are characters.
  TCadGroup lines(nullptr, 1, "Lines");
  for (int i = 0; i < 100000; ++i)
    lines.InsertMember(std::make_unique<TCadLine>(0, nullptr, ofVisible, TPointD{i * 0.01, 0}, TPointD{i * 0.01, 1}));
  const std::string lineBytes = Serialized({&lines}, nullptr);
  TBenchFonts fonts;
  double ours = 0, plain = 0, plainLines = 0;
  for (auto _ : state) {
    ours += Seconds([&] {
      TLoadedDrawing d;
      ParseDrawing(text, d);
      text::TTextLayout t(&fonts);
      t.LoadRecords(d.text, 1);
      benchmark::DoNotOptimize(t.CharacterCount());
    });
    plain += Seconds([&] {
      TLoadedDrawing d;
      ParseDrawing(members, d);
      benchmark::DoNotOptimize(d.layers.size());
    });
    plainLines += Seconds([&] {
      TLoadedDrawing d;
      ParseDrawing(lineBytes, d);
      benchmark::DoNotOptimize(d.layers.size());
    });
  }
  state.SetLabel(state.range(0) == 0 ? "Liberation Sans" : "Box7");
  state.counters["ms_characters"] = ours / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ms_members"] = plain / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = ours / plain;
  state.counters["ratio_100k_lines"] = ours / plainLines;
}
BENCHMARK(BM_LoadRatio)->Arg(0)->Arg(1)->Iterations(6)->Unit(benchmark::kMillisecond);

void BM_SaveRatio(benchmark::State& state) {
  const TTextRecords r = ManyCharacters(state.range(0));
  TBenchFonts fonts;
  text::TTextLayout t(&fonts);
  t.LoadRecords(r, 1);
  TCadGroup empty(nullptr, 1, "Layer 1");
  const auto g = OutlinesAsMembers(r);
  std::uint32_t px = 0;
  double ours = 0, plain = 0;
  for (auto _ : state) {
    ours += Seconds([&] {
      TDrawingToSave d;
      d.layers = {&empty};
      d.textSource = &t;
      std::string bytes;
      SerializeDrawing(d, TPreviewSource{1, 1, 1, &px}, bytes);
      benchmark::DoNotOptimize(bytes.size());
    });
    plain += Seconds([&] { benchmark::DoNotOptimize(Serialized({g.get()}, nullptr).size()); });
  }
  state.SetLabel(state.range(0) == 0 ? "Liberation Sans" : "Box7");
  state.counters["ms_characters"] = ours / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ms_members"] = plain / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_SaveRatio)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// The points of the lookups: over the text's area and beyond it (x up to
// 250), or (set 1) only within the lines' length (about 93), where a point
// between characters projects onto the first line for FindAt. A point
// beyond every line's ends makes FindAt ask each line in turn.
TPointD LookupPoint(int i, int set) {
  return set == 0 ? TPointD{(i * 37) % 250 * 1.0, -((i * 53) % 3000) * 1.0}
                  : TPointD{(i * 37) % 90 * 1.0 + 1, -((i * 53) % 3000) * 1.0 + 0.5};
}

void BM_FindAmong100k(benchmark::State& state) {
  const TTextRecords r = ManyCharacters();
  test::TFakeFonts fonts;
  text::TTextLayout t(&fonts);
  t.LoadRecords(r, 1);
  t.FindNearest(nullptr, 0.5, {0, 0});  // the index is built outside the timing
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(t.FindNearest(nullptr, 0.5, LookupPoint(i++, static_cast<int>(state.range(0)))));
}
BENCHMARK(BM_FindAmong100k)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// FindAt on the points within the lines (on a character, or the nearest of
// the line they project onto).
void BM_FindAtAmong100k(benchmark::State& state) {
  const TTextRecords r = ManyCharacters();
  test::TFakeFonts fonts;
  text::TTextLayout t(&fonts);
  t.LoadRecords(r, 1);
  t.FindAt({0, 0});  // the index is built outside the timing
  int i = 0, found = 0;
  for (auto _ : state) {
    text::TCadChar* c = t.FindAt(LookupPoint(i, 1));
    found += c != nullptr;
    benchmark::DoNotOptimize(c);
    ++i;
  }
  state.counters["found%"] = 100.0 * found / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindAtAmong100k)->Unit(benchmark::kMicrosecond);

// The layout's pick among as many lines, one across each character's box,
// with the same points and tolerance.
void BM_PickAmong100kLines(benchmark::State& state) {
  const TTextRecords r = ManyCharacters();
  TCadLayout layout;
  TCadGroup* layer = layout.AddLayer("", 1);
  for (const auto& p : r.paragraphs)
    for (const auto& l : p.lines)
      for (const auto& c : l.chars) layer->InsertMember(std::make_unique<TCadLine>(c.corners[0], c.corners[2]));
  layout.UpdateExtents();
  layout.FindNearest(nullptr, 0.5, {0, 0});  // the index is built outside the timing
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(layout.FindNearest(nullptr, 0.5, LookupPoint(i++, static_cast<int>(state.range(0)))));
  state.counters["lines"] = layer->MemberCount();
}
BENCHMARK(BM_PickAmong100kLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
