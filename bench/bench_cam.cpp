// Toolpaths: the order of 100,000 chains (the nearest-neighbour pass alone,
// the whole ordering, and one nearest query per end on a bulk-loaded
// R-tree, the pass's floor), and the G-code writer against formatting the
// same numbers with std::to_chars. Travels are reported as counters.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include "cam/gcode_writer.h"
#include "cam/order.h"

namespace {

using namespace qm::cam;

// Random short strokes in 1000 × 1000, in shuffled order.
std::vector<TOrderItem> Strokes(int n) {
  // The fixed seed gives every run and every benchmark the same strokes, so travel counters can be
  // compared across benchmarks.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 1000), a(0, 6.283185307179586);
  std::vector<TOrderItem> items(static_cast<std::size_t>(n));
  for (TOrderItem& it : items) {
    const qm::TPointD p{u(rng), u(rng)};
    const double t = a(rng);
    // Each stroke is two vertices 2 apart at angle t; reversible lets the ordering cut it from
    // either end.
    it.vertices = {p, {p.x + 2 * std::cos(t), p.y + 2 * std::sin(t)}};
    it.reversible = true;
  }
  return items;
}

void BM_OrderNearestNeighbour(benchmark::State& state) {
  const auto items = Strokes(static_cast<int>(state.range(0)));
  TOrderResult r;
  // r is reassigned every iteration, so after the loop it holds the last ordering for the counter.
  for (auto _ : state) benchmark::DoNotOptimize(r = NearestNeighbourOrder(items, {0, 0}));
  // Travel is divided by sqrt(n × area), with the area 1000 × 1000 = 1e6; for n = 100,000 the
  // divisor is sqrt(1e11) ≈ 316,228.
  state.counters["travel/sqrt(nA)"] = r.travel / std::sqrt(static_cast<double>(items.size()) * 1e6);
}
BENCHMARK(BM_OrderNearestNeighbour)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OrderWhole(benchmark::State& state) {
  const auto items = Strokes(static_cast<int>(state.range(0)));
  TOrderResult r;
  for (auto _ : state) benchmark::DoNotOptimize(r = OrderChains(items, {0, 0}, true));
  // The nearest-neighbour order is computed once, outside the timing, only to give the ratio
  // below.
  const TOrderResult nn = NearestNeighbourOrder(items, {0, 0});
  state.counters["travel/sqrt(nA)"] = r.travel / std::sqrt(static_cast<double>(items.size()) * 1e6);
  // A value under 1 means the whole ordering travels less than the nearest-neighbour pass alone.
  state.counters["travel/NN"] = r.travel / nn.travel;
}
BENCHMARK(BM_OrderWhole)->Arg(100000)->Unit(benchmark::kMillisecond);

// One nearest query per end on a bulk-loaded tree: what the pass cannot beat.
void BM_OrderNearestQueriesOnly(benchmark::State& state) {
  namespace bg = boost::geometry;
  namespace bgi = boost::geometry::index;
  using P = bg::model::point<double, 2, bg::cs::cartesian>;
  const auto items = Strokes(static_cast<int>(state.range(0)));
  std::vector<std::pair<P, std::size_t>> entries;
  // Each stroke adds two entries, one per end, tagged with its index: 100,000 strokes give 200,000
  // entries.
  for (std::size_t i = 0; i < items.size(); ++i)
    for (const auto& v : items[i].vertices) entries.emplace_back(P(v.x, v.y), i);
  for (auto _ : state) {
    // Building from a range bulk-loads the tree; it sits inside the loop, so the build is timed
    // with the queries.
    bgi::rtree<std::pair<P, std::size_t>, bgi::rstar<16>> tree(entries);
    std::vector<std::pair<P, std::size_t>> found;
    for (const auto& e : entries) {
      // Clearing keeps one result at a time; only the last query's result reaches DoNotOptimize.
      found.clear();
      tree.query(bgi::nearest(e.first, 1), std::back_inserter(found));
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_OrderNearestQueriesOnly)->Arg(100000)->Unit(benchmark::kMillisecond);

TToolpath Moves(int n) {
  TToolpath p;
  TToolpathBuilder b(p, 5, 600, 200);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 500);
  b.StartCutAt({1, 1, -1}, 0);
  // All moves stay at Z −1, so every cut after the start is a plain XY line.
  for (int i = 0; i < n; ++i) b.LineTo({u(rng), u(rng), -1}, 0);
  return p;
}

void BM_WriterIntoMemory(benchmark::State& state) {
  const TToolpath p = Moves(static_cast<int>(state.range(0)));
  TGcodeOptions o;
  for (auto _ : state) {
    std::string text;
    // Reserving 40 bytes per move keeps most reallocation out of the timed writing.
    text.reserve(40 * p.moves.size());
    benchmark::DoNotOptimize(WriteGcode(p, o, text));
  }
}
BENCHMARK(BM_WriterIntoMemory)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same numbers, each formatted by std::to_chars with 4 decimals.
void BM_ToCharsSameNumbers(benchmark::State& state) {
  const TToolpath p = Moves(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string text;
    text.reserve(40 * p.moves.size());
    char buf[64];
    // Only X and Y are written per move, with no Z, feed or header.
    for (const TMove& m : p.moves) {
      text += "G1 X";
      // to_chars writes into buf and returns the end pointer, so the append takes exactly the
      // written characters.
      text.append(buf, std::to_chars(buf, buf + 64, m.end.x, std::chars_format::fixed, 4).ptr);
      text += " Y";
      text.append(buf, std::to_chars(buf, buf + 64, m.end.y, std::chars_format::fixed, 4).ptr);
      text += '\n';
    }
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ToCharsSameNumbers)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
