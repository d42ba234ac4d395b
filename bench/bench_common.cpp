// The common geometry file: writing and reading a million lines (1,000
// chains of 1,000), against one sequential write and one sequential read of
// the same bytes. Targets: writing within 8×, reading within 12×.
#include <benchmark/benchmark.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>
#include <string>

#include "common/common_objects.h"
#include "common/mailbox_file.h"

namespace {

constexpr int kChains = 1000;
constexpr int kLinesPerChain = 1000;

// Closed polygons of 1,000 lines each, as an export builds them.
std::unique_ptr<qm::TCommonGalaxy> MillionLines() {
  auto galaxy = std::make_unique<qm::TCommonGalaxy>(0, qm::kCommonVersionExport);
  auto group = std::make_unique<qm::TCommonGroup>("Layer 1", 0, 1);
  for (int c = 0; c < kChains; ++c) {
    auto chain = std::make_unique<qm::TCommonChain>(group->ChainTotal(), 0, 1, nullptr);
    const float x0 = static_cast<float>((c % 40) * 30), y0 = static_cast<float>((c / 40) * 30);
    qm::Vec3f prev{x0, y0, 0};
    for (int i = 1; i <= kLinesPerChain; ++i) {
      const double a = qm::TwoPi * i / kLinesPerChain;
      const qm::Vec3f p = i == kLinesPerChain ? qm::Vec3f{x0, y0, 0}
                                               : qm::Vec3f{static_cast<float>(x0 + 10 - 10 * std::cos(a)),
                                                           static_cast<float>(y0 + 10 * std::sin(a)), 0};
      chain->AppendEntity(std::make_unique<qm::TCommonLine>(prev, 0, p));
      prev = p;
    }
    chain->JoinAndStoreEnds(0.001f);
    group->AddChain(std::move(chain), false);
  }
  galaxy->AddGroup(std::move(group));
  return galaxy;
}

const qm::TCommonGalaxy& Galaxy() {
  static const auto g = MillionLines();
  return *g;
}

const std::string& Bytes() {
  static const std::string b = qm::WriteCommonGeometry(Galaxy());
  return b;
}

void Sizes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(Bytes().size()));
  state.counters["MB"] = static_cast<double>(Bytes().size()) / 1e6;
}

// The baseline of writing: the same bytes appended to a fresh buffer in
// 4096-byte pieces.
void BM_SequentialWrite(benchmark::State& state) {
  const std::string& src = Bytes();
  for (auto _ : state) {
    std::string out;
    out.reserve(src.size());
    for (std::size_t at = 0; at < src.size(); at += 4096) out.append(src, at, 4096);
    benchmark::DoNotOptimize(out.data());
  }
  Sizes(state);
}

// The baseline of reading: the same bytes copied out of the buffer into a
// fresh one in 4096-byte pieces.
void BM_SequentialRead(benchmark::State& state) {
  const std::string& src = Bytes();
  for (auto _ : state) {
    std::unique_ptr<char[]> out(new char[src.size()]);
    for (std::size_t at = 0; at < src.size(); at += 4096) {
      std::memcpy(out.get() + at, src.data() + at, std::min<std::size_t>(4096, src.size() - at));
    }
    benchmark::DoNotOptimize(out.get());
  }
  Sizes(state);
}

void BM_WriteCommonGeometry(benchmark::State& state) {
  const qm::TCommonGalaxy& g = Galaxy();
  for (auto _ : state) {
    std::string out = qm::WriteCommonGeometry(g);
    benchmark::DoNotOptimize(out.data());
  }
  Sizes(state);
}

// Reading builds the million objects; freeing them is timed apart.
void BM_ReadCommonGeometry(benchmark::State& state) {
  const std::string& src = Bytes();
  for (auto _ : state) {
    qm::TCommonReadResult r = qm::ReadCommonGeometry(src, true);
    if (r.result != 0) state.SkipWithError("read failed");
    state.PauseTiming();
    r.galaxy.reset();
    state.ResumeTiming();
  }
  Sizes(state);
}

void BM_FreeReadGalaxy(benchmark::State& state) {
  const std::string& src = Bytes();
  for (auto _ : state) {
    state.PauseTiming();
    qm::TCommonReadResult r = qm::ReadCommonGeometry(src, true);
    state.ResumeTiming();
    r.galaxy.reset();
  }
}

// 10,000 outlines with 9 holes each (100,000 squares of four lines),
// shuffled, added to a group with and without nesting. The nested tree costs
// the containment tests; the per-parent index keeps each insertion to the
// children that can match.
std::vector<std::unique_ptr<qm::TCommonChain>> ShuffledSquares() {
  std::vector<std::unique_ptr<qm::TCommonChain>> v;
  auto square = [&](float x0, float y0, float size) {
    auto c = std::make_unique<qm::TCommonChain>(0, 0, 1, nullptr);
    const qm::Vec3f a{x0, y0, 0}, b{x0 + size, y0, 0}, d{x0 + size, y0 + size, 0}, e{x0, y0 + size, 0};
    c->AppendEntity(std::make_unique<qm::TCommonLine>(a, 0, b));
    c->AppendEntity(std::make_unique<qm::TCommonLine>(b, 0, d));
    c->AppendEntity(std::make_unique<qm::TCommonLine>(d, 0, e));
    c->AppendEntity(std::make_unique<qm::TCommonLine>(e, 0, a));
    v.push_back(std::move(c));
  };
  for (int i = 0; i < 10000; ++i) {
    const float x0 = static_cast<float>((i % 100) * 40), y0 = static_cast<float>((i / 100) * 40);
    square(x0, y0, 30);
    for (int h = 0; h < 9; ++h) square(x0 + 1 + (h % 3) * 10, y0 + 1 + (h / 3) * 10, 8);
  }
  std::mt19937 rng(11);
  std::shuffle(v.begin(), v.end(), rng);
  return v;
}

void BM_AddSquares(benchmark::State& state) {
  const bool nest = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto squares = ShuffledSquares();
    auto group = std::make_unique<qm::TCommonGroup>("Layer 1", 0, 1);
    state.ResumeTiming();
    for (auto& c : squares) group->AddChain(std::move(c), nest);
    state.PauseTiming();
    if (nest && group->ChainTotal() != 10000) state.SkipWithError("wrong tree");
    group.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_AddSquares)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteCommonGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCommonGeometry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FreeReadGalaxy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
