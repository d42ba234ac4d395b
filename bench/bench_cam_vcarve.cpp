// V-carving the word "Engravings" in Liberation Sans (height 10, the ridge
// benchmark's fixture) against the ridge alone on the same galaxy, read as
// ratios within one run: unclamped (≤ 1.5 × the ridge), and with a maximum
// depth that clamps a third of the axis length, clearing included (≤ 4 ×).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cam/vcarve.h"
#include "exchange/engines/engine_cores.h"
#include "exchange/engines/medial_axis.h"
#include "exchange/ttf_word.h"

namespace {

using namespace qm;

constexpr double kTolerance = 0.01;

cam::TToolpathSettings VBit90() {
  cam::TToolpathSettings s;
  s.op = cam::TCamOp::VCarve;
  s.tool = {cam::TToolKind::VBit, 0, 90, 0};
  s.feed = 600;
  s.plunge = 200;
  s.spindle = 12000;
  s.safeZ = 5;
  s.tolerance = kTolerance;
  return s;
}

// The radius above which a third of the axis length lies.
double ThirdClampedRadius(const TCommonGalaxy& word) {
  const exchange::TMedialAxis axis = exchange::MedialAxisCore(word, kTolerance);
  std::vector<std::pair<double, double>> pieces;  // mid radius, length
  double total = 0;
  for (const auto& region : axis.regions)
    for (const auto& chain : region.chains)
      for (std::size_t i = 1; i < chain.size(); ++i) {
        const double l = std::hypot(chain[i].p.x - chain[i - 1].p.x, chain[i].p.y - chain[i - 1].p.y);
        pieces.push_back({(chain[i].r + chain[i - 1].r) / 2, l});
        total += l;
      }
  std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  double above = 0;
  for (const auto& [r, l] : pieces) {
    above += l;
    if (above >= total / 3) return r;
  }
  return 0;
}

void BM_RidgeOfEngravings(benchmark::State& state) {
  const auto word = test::TrueTypeWord("Engravings");
  if (!word) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  for (auto _ : state) {
    // The same flattening as the V-carve's: chord error t/4.
    exchange::TEngineOutput r = exchange::RidgeCore(*word, kTolerance / 2);
    if (r.status != exchange::kEngineOk) state.SkipWithError("the ridge failed");
    benchmark::DoNotOptimize(r.galaxy);
  }
}
BENCHMARK(BM_RidgeOfEngravings)->Unit(benchmark::kMillisecond);

void VCarve(benchmark::State& state, bool clamped) {
  const auto word = test::TrueTypeWord("Engravings");
  if (!word) {
    state.SkipWithError("Liberation Sans is not installed");
    return;
  }
  cam::TToolpathSettings s = VBit90();
  if (clamped) s.maxDepth = ThirdClampedRadius(*word);  // tan 45° = 1: the depth is the radius
  cam::TToolpath path;
  for (auto _ : state) {
    if (!cam::MakeVCarve(*word, s, path).ok()) state.SkipWithError("the V-carve failed");
    benchmark::DoNotOptimize(path.moves.data());
  }
  state.counters["moves"] = static_cast<double>(path.moves.size());
  state.counters["clamped"] = path.stats.clampedLength;
}

void BM_VCarveOfEngravings(benchmark::State& state) { VCarve(state, false); }
BENCHMARK(BM_VCarveOfEngravings)->Unit(benchmark::kMillisecond);

void BM_VCarveOfEngravingsClampedThird(benchmark::State& state) { VCarve(state, true); }
BENCHMARK(BM_VCarveOfEngravingsClampedThird)->Unit(benchmark::kMillisecond);

}  // namespace
