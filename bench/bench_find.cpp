// The "Find" window's statistics of 1,000,000 entities on 100 layers and
// 100,000 characters (one paragraph of 1,000 on each layer) against a plain
// loop that reads each entity's class tag and layer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench_drawing.h"
#include "generators/find.h"
#include "model/group.h"
#include "model/layout.h"
#include "text/text_counts.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace {

using namespace qm;

constexpr int kLayers = 100, kEntities = 1'000'000, kCharsPerLayer = 1'000;

// fonts is declared before layout, so it is built first and destroyed last, and it outlives the
// text layout that holds its address once SetText hands that text to layout.
struct Drawing {
  test::TFakeFonts fonts;
  std::unique_ptr<TCadLayout> layout = bench::MakeDrawing(kEntities, 10000, 5625, kLayers);
  Drawing() {
    auto text = std::make_unique<text::TTextLayout>(&fonts);
    text->Params.font = test::Vector("Box7");
    text->Params.height = 2;
    for (int l = 0; l < kLayers; ++l) {
      text->StartLine(static_cast<std::int16_t>(l), 1, 0, 10.0 * l);
      // The index i % 10 cycles through the ten characters of the string, space included, so each
      // layer gets 100 copies of the same mix.
      for (int i = 0; i < kCharsPerLayer; ++i) text->Key(u"HAVWi0123 "[i % 10]);
    }
    layout->SetText(std::move(text));
  }
};

// Built once on first use and shared by both benchmarks, so building the million-entity drawing
// stays out of every timing.
Drawing& Shared() {
  static Drawing d;
  return d;
}

void BM_FindStatistics(benchmark::State& state) {
  const TCadLayout& l = *Shared().layout;
  for (auto _ : state) {
    // Both the per-layer text count and the entity statistics run inside the timed loop.
    const gen::TFindStatistics stats = gen::CountFindStatistics(l, text::CountTextByLayer(l.Text(), l.LayerCount()));
    benchmark::DoNotOptimize(stats.total.characters);
  }
  // Counted once more after the loop, untimed, only to report the totals as counters.
  const gen::TFindStatistics stats = gen::CountFindStatistics(l, text::CountTextByLayer(l.Text(), l.LayerCount()));
  state.counters["entities"] = static_cast<double>(stats.total.Entities());
  state.counters["characters"] = static_cast<double>(stats.total.characters);
}
BENCHMARK(BM_FindStatistics)->Unit(benchmark::kMillisecond);

// The baseline: every entity's class tag and layer read once.
void BM_ReadClassAndLayer(benchmark::State& state) {
  const TCadLayout& l = *Shared().layout;
  for (auto _ : state) {
    std::int64_t sum = 0;
    // Summing the tag and layer makes every read feed a result that DoNotOptimize keeps.
    for (int i = 0; i < l.LayerCount(); ++i)
      l.LayerAt(i)->ForEachMember([&](const TCadObj& m) { sum += static_cast<int>(m.ClassTag()) + m.Layer(); });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadClassAndLayer)->Unit(benchmark::kMillisecond);

}  // namespace
