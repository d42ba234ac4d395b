// The ridge of a 10-letter word in Liberation Sans (height 10, found through
// the face catalogue and exported as the text module hands letters to the
// engines). Target: under 100 ms for the engine core.
#include <benchmark/benchmark.h>

#include "exchange/engines/engine_cores.h"
#include "exchange/ttf_word.h"

namespace {

using namespace qm;

void BM_RidgeOfTrueTypeWord(benchmark::State& state) {
  const auto word = test::TrueTypeWord("Engravings");
  if (!word) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  int chains = 0;
  for (auto _ : state) {
    exchange::TEngineOutput r = exchange::RidgeCore(*word, 0.001);
    if (r.status != exchange::kEngineOk) state.SkipWithError("the ridge failed");
    chains = r.chains;
    benchmark::DoNotOptimize(r.galaxy);
  }
  state.counters["chains"] = chains;
}
BENCHMARK(BM_RidgeOfTrueTypeWord)->Unit(benchmark::kMillisecond);

}  // namespace
