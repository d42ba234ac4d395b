// The built-in engines against the library call they are built around, on
// the same flattened, scaled input: the engine's own share (checking,
// flattening, scaling, nesting the result, fitting arcs back) is the ratio.
//   offset: 10,000 rounded 50-gons (50 lines, 50 arcs of 7.2°) on a 100 × 100
//           grid grown by a fifth of their size, round joins  — goal ≤ 2× ClipperOffset
//   union:  two such grids, the second shifted by half a pitch — goal ≤ 2× Clipper union
//   ridge:  1,000 such contours                               — goal ≤ 2× construct_voronoi
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include "exchange/engines/engine_cores.h"

namespace {

using namespace qm;
using namespace qm::exchange;

constexpr double kPitch = 10, kRadius = 4, kFillet = 1, kTolerance = 0.001;
constexpr int kSides = 50;

// A regular 50-gon of circumradius kRadius about (cx, cy) with its corners
// rounded: a line and a 7.2° arc per side.
std::unique_ptr<TCommonChain> RoundedPolygon(double cx, double cy) {
  auto chain = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  const double half = Pi / kSides;
  const float bulge = static_cast<float>(std::tan(2 * half / 4));
  auto at = [&](int k, double offset) {
    const double phi = 2 * Pi * k / kSides;
    const double ccx = cx + (kRadius - kFillet) * std::cos(phi), ccy = cy + (kRadius - kFillet) * std::sin(phi);
    return Vec3f{static_cast<float>(ccx + kFillet * std::cos(phi + offset)),
                 static_cast<float>(ccy + kFillet * std::sin(phi + offset)), 0};
  };
  for (int k = 0; k < kSides; ++k) {
    chain->AddEntity(std::make_unique<TCommonArc>(at(k, -half), 0, bulge, at(k, half)));
    chain->AddEntity(std::make_unique<TCommonLine>(at(k, half), 0, at((k + 1) % kSides, -half)));
  }
  return chain;
}

std::unique_ptr<TCommonGroup> Grid(int n, double shift, const char* name) {
  auto g = std::make_unique<TCommonGroup>(name, 0, 1);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) g->AddChain(RoundedPolygon(i * kPitch + shift, j * kPitch + shift), false);
  return g;
}

const TCommonGalaxy& OneGrid(int n) {
  static std::unique_ptr<TCommonGalaxy> g100, g32;
  auto& g = n == 100 ? g100 : g32;
  if (!g) {
    g = std::make_unique<TCommonGalaxy>(0, 6.0f);
    g->AddGroup(Grid(n, 0, "A"));
  }
  return *g;
}

const TCommonGalaxy& TwoGrids() {
  static std::unique_ptr<TCommonGalaxy> g;
  if (!g) {
    g = std::make_unique<TCommonGalaxy>(0, 6.0f);
    g->AddGroup(Grid(100, 0, "A"));
    g->AddGroup(Grid(100, kPitch / 2, "B"));
  }
  return *g;
}

// The group's closed chains flattened and scaled as the engine does it.
ClipperLib::Paths Flat(const TCommonGalaxy& g, std::size_t group, double added, TBridge& bridge) {
  bridge.Prepare(g, kTolerance, added);
  TFlatGroup flat;
  bridge.Flatten(*g.Groups()[group], flat);
  return bridge.ToClipper(flat.closed);
}

constexpr double kGrow = 2 * kRadius / 5;

void BM_OffsetEngine(benchmark::State& state) {
  const TCommonGalaxy& g = OneGrid(100);
  for (auto _ : state) {
    TEngineOutput out = OffsetCore(g, {kGrow, true, false}, kTolerance);
    benchmark::DoNotOptimize(out.chains);
  }
}
BENCHMARK(BM_OffsetEngine)->Unit(benchmark::kMillisecond);

void BM_OffsetClipperAlone(benchmark::State& state) {
  TBridge bridge;
  const ClipperLib::Paths paths = Flat(OneGrid(100), 0, kGrow, bridge);
  for (auto _ : state) {
    ClipperLib::ClipperOffset co(10.0, bridge.ChordError() * bridge.Scale());
    co.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    co.Execute(tree, kGrow * bridge.Scale());
    benchmark::DoNotOptimize(tree.Total());
  }
}
BENCHMARK(BM_OffsetClipperAlone)->Unit(benchmark::kMillisecond);

void BM_UnionEngine(benchmark::State& state) {
  const TCommonGalaxy& g = TwoGrids();
  for (auto _ : state) {
    TEngineOutput out = BooleanCore(g, 1, kTolerance);
    benchmark::DoNotOptimize(out.chains);
  }
}
BENCHMARK(BM_UnionEngine)->Unit(benchmark::kMillisecond);

void BM_UnionClipperAlone(benchmark::State& state) {
  TBridge bridge;
  const ClipperLib::Paths a = Flat(TwoGrids(), 0, 0, bridge);
  TFlatGroup flat;
  bridge.Flatten(*TwoGrids().Groups()[1], flat);
  const ClipperLib::Paths b = bridge.ToClipper(flat.closed);
  for (auto _ : state) {
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    benchmark::DoNotOptimize(tree.Total());
  }
}
BENCHMARK(BM_UnionClipperAlone)->Unit(benchmark::kMillisecond);

void BM_RidgeEngine(benchmark::State& state) {
  const TCommonGalaxy& g = OneGrid(32);  // 1,024 contours
  for (auto _ : state) {
    TEngineOutput out = RidgeCore(g, kTolerance);
    benchmark::DoNotOptimize(out.chains);
  }
}
BENCHMARK(BM_RidgeEngine)->Unit(benchmark::kMillisecond);

void BM_RidgeVoronoiAlone(benchmark::State& state) {
  TBridge bridge;
  const ClipperLib::Paths paths = Flat(OneGrid(32), 0, 0, bridge);
  using Seg = boost::polygon::segment_data<std::int32_t>;
  using Pt = boost::polygon::point_data<std::int32_t>;
  std::vector<Seg> segs;
  for (const auto& p : paths)
    for (std::size_t k = 0; k < p.size(); ++k) {
      const auto& a = p[k];
      const auto& b = p[(k + 1) % p.size()];
      segs.emplace_back(Pt(static_cast<std::int32_t>(a.X), static_cast<std::int32_t>(a.Y)),
                        Pt(static_cast<std::int32_t>(b.X), static_cast<std::int32_t>(b.Y)));
    }
  for (auto _ : state) {
    boost::polygon::voronoi_diagram<double> vd;
    boost::polygon::construct_voronoi(segs.begin(), segs.end(), &vd);
    benchmark::DoNotOptimize(vd.num_edges());
  }
}
BENCHMARK(BM_RidgeVoronoiAlone)->Unit(benchmark::kMillisecond);

}  // namespace
