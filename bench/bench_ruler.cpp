// Rulers: a scale of 10,001 positions laid out and outlined, and made into
// a drawing, against inserting the same entities ready-made.
#include <benchmark/benchmark.h>

#include "model/layout.h"
#include "text/rulers/ruler.h"
#include "text/rulers/ruler_insert.h"

namespace {

using namespace qm;
using namespace qm::text;

// R = 100, 10, 10 over 5555.56: the default spacing of 100/180.
TRulerWizard Big() {
  // Three levels of 100, 10 and 10 repetitions give 100 × 10 × 10 = 10,000 intervals, which is
  // 10,001 positions over the linear length of 5555.56.
  TRulerWizard w;
  w.circular = false;
  w.linear.length = 5555.56;
  w.levels[0].reps = 100;
  w.levels[1].reps = 10;
  w.levels[2].reps = 10;
  return w;
}

// Each round times making the ruler, generating it and outlining it.
void BM_GenerateAndOutline(benchmark::State& state) {
  const TRulerWizard w = Big();
  std::size_t pieces = 0;
  for (auto _ : state) {
    auto ruler = MakeRuler(w);
    ruler->Generate(w);
    TOutline outline;
    ruler->MakeOutline(outline);
    // The count is kept outside the loop, so the counter after the loop reports the size of the
    // last round's outline.
    pieces = outline.size();
    benchmark::DoNotOptimize(outline.data());
  }
  state.counters["entities"] = static_cast<double>(pieces);
}
BENCHMARK(BM_GenerateAndOutline)->Unit(benchmark::kMillisecond);

void BM_MakeIntoDrawing(benchmark::State& state) {
  const TRulerWizard w = Big();
  for (auto _ : state) {
    // Building the empty layout and freeing the filled one are paused, so the timing covers
    // validation, generation, outlining, insertion and the extents.
    state.PauseTiming();
    auto layout = std::make_unique<TCadLayout>();
    layout->AddLayer("a", 1);
    state.ResumeTiming();
    if (!ValidateRuler(w).empty()) state.SkipWithError("refused");
    auto ruler = MakeRuler(w);
    ruler->Generate(w);
    TOutline outline;
    ruler->MakeOutline(outline);
    InsertOutline(*layout, 0, outline);
    layout->UpdateExtents();
    state.PauseTiming();
    layout.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MakeIntoDrawing)->Unit(benchmark::kMillisecond);

void BM_InsertReadyMade(benchmark::State& state) {
  const TRulerWizard w = Big();
  // The ruler is generated and outlined once before the loop, so each round times only inserting
  // the same outline into a fresh layout and updating its extents, for comparison with
  // BM_MakeIntoDrawing.
  auto ruler = MakeRuler(w);
  ruler->Generate(w);
  TOutline outline;
  ruler->MakeOutline(outline);
  for (auto _ : state) {
    state.PauseTiming();
    auto layout = std::make_unique<TCadLayout>();
    layout->AddLayer("a", 1);
    state.ResumeTiming();
    InsertOutline(*layout, 0, outline);
    layout->UpdateExtents();
    state.PauseTiming();
    layout.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertReadyMade)->Unit(benchmark::kMillisecond);

}  // namespace
