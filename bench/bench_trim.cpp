// The editing tools on a large drawing: trim between on a line crossed by
// two others, the blend and chamfer prototypes on a planted corner, and the
// line dialog's SetLen on many listed lines against setting the same
// points directly. Compare within one run: BM_Pick1MZoomedIn is the pick the
// walk is measured against.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "drafting/alter_dialogs.h"
#include "drafting/editing_tools.h"
#include "drafting/trim_break.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "model/spatial_index.h"
#include "bench_drawing.h"

namespace {

using qm::bench::MakeDrawing;

using namespace qm;

TCadLayout& Drawing(int n) {
  static std::unique_ptr<TCadLayout> million = MakeDrawing(1000000, 10000, 5625, 4);
  static std::unique_ptr<TCadLayout> small = MakeDrawing(10000, 1000, 562.5, 4);
  return n >= 1000000 ? *million : *small;
}

// Everything whose box meets the planting ground goes, so the planted
// lines meet only each other.
void Clear(TCadLayout& l, double x0) {
  const TBox ground{{x0 - 5, 85}, {x0 + 35, 115}};
  std::vector<TLayerIndex::Hit> hits;
  for (int i = 0; i < l.LayerCount(); ++i) {
    hits.clear();
    l.QueryLayer(i, ground, hits);
    for (const TLayerIndex::Hit& h : hits) std::unique_ptr<TCadObj> gone = l.RemoveEntity(h.entity);
  }
}

// A line crossed by two others, planted inside the sheet.
TCadObj* Plant(TCadLayout& l, double x0) {
  TCadGroup* layer = l.LayerAt(0);
  TCadObj* line = layer->InsertMember(std::make_unique<TCadLine>(TPointD{x0, 100}, TPointD{x0 + 30, 100}));
  layer->InsertMember(std::make_unique<TCadLine>(TPointD{x0 + 10, 90}, TPointD{x0 + 10, 110}));
  layer->InsertMember(std::make_unique<TCadLine>(TPointD{x0 + 20, 90}, TPointD{x0 + 20, 110}));
  return line;
}

void TrimBreakBench(benchmark::State& state, int n) {
  TCadLayout& l = Drawing(n);
  const double x0 = n >= 1000000 ? 5000 : 500;
  l.FindNearest(nullptr, 1, {x0, 100});  // the index is built outside the timing
  Clear(l, x0);
  for (auto _ : state) {
    state.PauseTiming();
    TCadObj* line = Plant(l, x0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(TrimBreak(l, *line, {x0 + 15, 100}));
    state.PauseTiming();
    // What the walk left (the two outer pieces and the crossers) goes.
    Clear(l, x0);
    state.ResumeTiming();
  }
}
void BM_TrimBreak1M(benchmark::State& state) { TrimBreakBench(state, 1000000); }
BENCHMARK(BM_TrimBreak1M)->Unit(benchmark::kMicrosecond);
void BM_TrimBreak10k(benchmark::State& state) { TrimBreakBench(state, 10000); }
BENCHMARK(BM_TrimBreak10k)->Unit(benchmark::kMicrosecond);

// The pick the walk is compared with: a 5-pixel aperture at 1/16 of the
// drawing's width over 1920 pixels.
void BM_Pick1MZoomedIn(benchmark::State& state) {
  TCadLayout& l = Drawing(1000000);
  const double tolerance = 5 * (12000.0 / 16) / 1920;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(4625, 5375), y(2589, 3011);
  std::vector<TPointD> points(4096);
  for (TPointD& p : points) p = {x(rng), y(rng)};
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(l.FindNearest(nullptr, tolerance, points[i++ & 4095]));
}
BENCHMARK(BM_Pick1MZoomedIn)->Unit(benchmark::kMicrosecond);

// Blend and chamfer candidates of a corner.
void BM_BlendAndChamfer(benchmark::State& state) {
  TCadLine a({0, 0}, {10, 0}), b({0, 0}, {5, 8.66});
  TCadBlend blend(0, ofVisible, 2);
  TCadChamfer chamfer(0, ofVisible, 1);
  const TClick clicks[2] = {{a.P1(), &a, 1}, {b.P2(), &b, 2}};
  for (auto _ : state) {
    TExList<TCadObj> out;
    benchmark::DoNotOptimize(blend.Construct(clicks, {}, out, b.P2(), {}, TConstructInput{}));
    benchmark::DoNotOptimize(chamfer.Construct(clicks, {}, out, b.P2(), {}, TConstructInput{}));
  }
}
BENCHMARK(BM_BlendAndChamfer)->Unit(benchmark::kMicrosecond);

// SetLen on 10,000 listed lines (forces and reloading), against a loop of
// SetPoints with the same points.
std::vector<std::unique_ptr<TCadLine>> Lines() {
  std::vector<std::unique_ptr<TCadLine>> v;
  for (int i = 0; i < 10000; ++i) v.push_back(std::make_unique<TCadLine>(TPointD{0, double(i)}, TPointD{1, double(i)}));
  return v;
}

void BM_SetLen10k(benchmark::State& state) {
  auto lines = Lines();
  TEditGroup group;
  for (auto& l : lines) group.AddEdited(l.get());
  TAlterLine d;
  d.SetSourceGroup(&group);
  d.Show();
  double len = 2;
  for (auto _ : state) {
    d.FieldNamed("Length")->SetValue(len);
    d.Press("SetLen");
    len = len == 2 ? 3 : 2;
  }
}
BENCHMARK(BM_SetLen10k)->Unit(benchmark::kMillisecond);

void BM_SetPoints10k(benchmark::State& state) {
  auto lines = Lines();
  double len = 2;
  for (auto _ : state) {
    for (auto& l : lines) l->SetPoints(l->P1(), {l->P1().x + len, l->P1().y});
    len = len == 2 ? 3 : 2;
  }
}
BENCHMARK(BM_SetPoints10k)->Unit(benchmark::kMillisecond);

}  // namespace
