// Replacing members in bulk, as unequal scaling, the marking frame's stretch
// and the trims do: 10,000 members of a 1,000,000-entity layer each
// replaced by 2 pieces, the layer's index told of every change.
//
// The baseline is the least any owning list can do: a vector of owning
// pointers to the same entities, made the same way, rebuilt in one pass with
// each chosen entity replaced by its 2 pieces. The target is at most 3x it.
// The positions behind the first replaced member are renumbered at the next
// lookup that needs them, once; that pass is measured on its own.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "model/layout.h"
#include "model/line.h"

namespace {

using namespace qm;

constexpr int kEntities = 1000000, kReplaced = 10000;

std::unique_ptr<TCadObj> RandomLine(std::mt19937& rng) {
  std::uniform_real_distribution<double> x(0, 10000), y(0, 5625), len(-25, 25);
  const TPointD a{x(rng), y(rng)};
  return std::make_unique<TCadLine>(a, TPointD{a.x + len(rng), a.y + len(rng)});
}

// The two halves of a line.
void Halves(const TCadObj& e, std::unique_ptr<TCadObj>& first, std::unique_ptr<TCadObj>& second) {
  const TPointD m{(e.P1().x + e.P2().x) / 2, (e.P1().y + e.P2().y) / 2};
  first = std::make_unique<TCadLine>(e.P1(), m);
  second = std::make_unique<TCadLine>(m, e.P2());
}

// The allocator serves a list of a million pointers from fresh pages until
// such a block has been freed once; both benchmarks start past that.
void WarmAllocator() {
  std::vector<std::unique_ptr<TCadObj>> block(kEntities + 20 * kReplaced);
  benchmark::DoNotOptimize(block.data());
}

// The positions replaced: spread evenly over the list.
std::size_t Chosen(std::size_t k, std::size_t count) { return k * (count / kReplaced); }

void BM_ReplaceMembers1M(benchmark::State& state) {
  TCadLayout layout;
  TCadGroup* layer = layout.AddLayer("", 1);
  std::mt19937 rng(42);
  for (int i = 0; i < kEntities; ++i) layer->InsertMember(RandomLine(rng));
  WarmAllocator();
  std::vector<TMemberReplacement> batch;
  for (auto _ : state) {
    state.PauseTiming();
    // Each round starts from a drawing in use: the index and the member
    // positions up to date, as after a pick and any lookup. What the round
    // before left stale is renumbered here, once (BM_RenumberMembers1M).
    benchmark::DoNotOptimize(layout.FindNearest(nullptr, 1, {5000, 2800}));
    benchmark::DoNotOptimize(layer->Members().IndexOf(layer->Members().Last()));
    const std::size_t count = static_cast<std::size_t>(layer->MemberCount());
    std::vector<TCadObj*> targets(kReplaced);
    for (std::size_t k = 0; k < kReplaced; ++k) targets[k] = layer->Members().At(static_cast<int>(Chosen(k, count)));
    state.ResumeTiming();
    batch.clear();
    batch.resize(kReplaced);
    for (std::size_t k = 0; k < kReplaced; ++k) {
      batch[k].item = targets[k];
      batch[k].pieces.resize(2);
      Halves(*targets[k], batch[k].pieces[0], batch[k].pieces[1]);
    }
    if (layer->ReplaceMembers(batch) != kReplaced) state.SkipWithError("not every member was replaced");
  }
  state.counters["members"] = layer->MemberCount();
}
BENCHMARK(BM_ReplaceMembers1M)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

// The lookup after a change at the front of the list: every position is
// renumbered, once.
void BM_RenumberMembers1M(benchmark::State& state) {
  TCadGroup layer(nullptr, 1, "");
  std::mt19937 rng(42);
  for (int i = 0; i < kEntities; ++i) layer.InsertMember(RandomLine(rng));
  for (auto _ : state) {
    state.PauseTiming();
    layer.InsertMember(RandomLine(rng), layer.Members().At(0));
    state.ResumeTiming();
    benchmark::DoNotOptimize(layer.Members().IndexOf(layer.Members().Last()));
  }
}
BENCHMARK(BM_RenumberMembers1M)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReplaceBaselineVector1M(benchmark::State& state) {
  std::vector<std::unique_ptr<TCadObj>> list;
  std::mt19937 rng(42);
  for (int i = 0; i < kEntities; ++i) list.push_back(RandomLine(rng));
  WarmAllocator();
  std::vector<char> chosen;
  for (auto _ : state) {
    state.PauseTiming();
    chosen.assign(list.size(), 0);
    for (std::size_t k = 0; k < kReplaced; ++k) chosen[Chosen(k, list.size())] = 1;
    state.ResumeTiming();
    std::vector<std::unique_ptr<TCadObj>> result;
    result.reserve(list.size() + kReplaced);
    std::vector<std::unique_ptr<TCadObj>> old;
    old.reserve(kReplaced);
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (!chosen[i]) {
        result.push_back(std::move(list[i]));
        continue;
      }
      std::unique_ptr<TCadObj> a, b;
      Halves(*list[i], a, b);
      result.push_back(std::move(a));
      result.push_back(std::move(b));
      old.push_back(std::move(list[i]));
    }
    list.swap(result);
    old.clear();
  }
  state.counters["members"] = static_cast<double>(list.size());
}
BENCHMARK(BM_ReplaceBaselineVector1M)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
