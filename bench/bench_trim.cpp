// The editing tools on a large drawing: trim between on a line crossed by
// two others, trim (151) from the first pick to the committed piece, the
// blend and chamfer prototypes on a planted corner, the region redrawn after
// a change against a full redraw, and the line dialog's SetLen on many
// listed lines against setting the same points directly. Compare within one
// run: BM_Pick1MZoomedIn is the pick the walk is measured against,
// BM_MarkClick1M the click trim is, BM_RebuildView1M the redraw the region
// is, BM_RenumberLayer250k the pass a click's layer edits may cost.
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
#include "model/canvas.h"
#include "model/spatial_index.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"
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

// Which part of trim between a benchmark times.
enum class TStage { Whole, Walk, Apply };

void TrimBreakBench(benchmark::State& state, int n, TStage stage) {
  TCadLayout& l = Drawing(n);
  const double x0 = n >= 1000000 ? 5000 : 500;
  l.FindNearest(nullptr, 1, {x0, 100});  // the index is built outside the timing
  Clear(l, x0);
  for (auto _ : state) {
    state.PauseTiming();
    TCadObj* line = Plant(l, x0);
    // Each click starts from a drawing in use: the index and the member
    // positions up to date, as after the pick that found the line.
    l.FindNearest(nullptr, 1, {x0, 100});
    benchmark::DoNotOptimize(l.LayerAt(0)->Members().IndexOf(l.LayerAt(0)->Members().Last()));
    if (stage != TStage::Apply) state.ResumeTiming();
    {
      TTrimBreak run(l);
      benchmark::DoNotOptimize(run.Walk(*line, {x0 + 15, 100}));
      if (stage == TStage::Walk) state.PauseTiming();
      if (stage == TStage::Apply) state.ResumeTiming();
      run.Apply();
      if (stage != TStage::Walk) state.PauseTiming();
    }
    // What the walk left (the two outer pieces and the crossers) goes.
    Clear(l, x0);
    state.ResumeTiming();
  }
}
void BM_TrimBreak1M(benchmark::State& state) { TrimBreakBench(state, 1000000, TStage::Whole); }
BENCHMARK(BM_TrimBreak1M)->Unit(benchmark::kMicrosecond)->Iterations(100);
void BM_TrimBreakWalk1M(benchmark::State& state) { TrimBreakBench(state, 1000000, TStage::Walk); }
BENCHMARK(BM_TrimBreakWalk1M)->Unit(benchmark::kMicrosecond)->Iterations(100);
void BM_TrimBreakApply1M(benchmark::State& state) { TrimBreakBench(state, 1000000, TStage::Apply); }
BENCHMARK(BM_TrimBreakApply1M)->Unit(benchmark::kMicrosecond)->Iterations(100);
void BM_TrimBreakWalk10k(benchmark::State& state) { TrimBreakBench(state, 10000, TStage::Walk); }
BENCHMARK(BM_TrimBreakWalk10k)->Unit(benchmark::kMicrosecond)->Iterations(1000);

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

// One piece's cut-point search: the visible layers' candidates near the
// planted line and its intersections with them.
void BM_CutSearch1M(benchmark::State& state) {
  TCadLayout& l = Drawing(1000000);
  const double x0 = 5000;
  Clear(l, x0);
  TCadObj* line = Plant(l, x0);
  std::vector<TLayerIndex::Hit> hits;
  for (auto _ : state) {
    int found = 0;
    for (int i = 0; i < l.LayerCount(); ++i) {
      hits.clear();
      l.QueryLayer(i, line->GetExtents(), hits);
      for (const TLayerIndex::Hit& h : hits) {
        if (h.entity == line) continue;
        TMOptions markers;
        TPointD first;
        found += line->Intersect(*h.entity, markers, first);
      }
    }
    benchmark::DoNotOptimize(found);
  }
  Clear(l, x0);
}
BENCHMARK(BM_CutSearch1M)->Unit(benchmark::kMicrosecond);

// The pass a click's layer edits may cost: one renumbering of a layer of
// 250,000 members after a change at its front.
void BM_RenumberLayer250k(benchmark::State& state) {
  TCadLayout& l = Drawing(1000000);
  TCadGroup& layer = *l.LayerAt(3);
  for (auto _ : state) {
    state.PauseTiming();
    // The first member goes to the end: every position after it is stale.
    layer.InsertMember(layer.ExtractMember(layer.Members().At(0)), nullptr);
    state.ResumeTiming();
    benchmark::DoNotOptimize(layer.Members().IndexOf(layer.Members().At(layer.MemberCount() - 2)));
  }
}
BENCHMARK(BM_RenumberLayer250k)->Unit(benchmark::kMillisecond)->Iterations(10);

// Trim (151) as a click makes it: the two picks, the prototype's
// candidates, the entity taken out of its layer and the chosen piece put in.
void BM_Trim1M(benchmark::State& state) {
  TCadLayout& l = Drawing(1000000);
  const double x0 = 5000, tolerance = 5 * (12000.0 / 16) / 1920;
  Clear(l, x0);
  TCadTrim trim(0, ofVisible);
  for (auto _ : state) {
    state.PauseTiming();
    TCadGroup* layer = l.LayerAt(0);
    layer->InsertMember(std::make_unique<TCadLine>(TPointD{x0, 100}, TPointD{x0 + 30, 100}));
    layer->InsertMember(std::make_unique<TCadLine>(TPointD{x0 + 10, 90}, TPointD{x0 + 10, 110}));
    l.FindNearest(nullptr, 1, {x0, 100});
    benchmark::DoNotOptimize(layer->Members().IndexOf(layer->Members().Last()));
    state.ResumeTiming();
    TCadObj* first = l.FindNearest(nullptr, tolerance, {x0 + 20, 100});
    TCadObj* second = l.FindNearest(nullptr, tolerance, {x0 + 10, 105});
    const TClick clicks[2] = {{{x0 + 20, 100}, first, 1}, {{x0 + 10, 105}, second, 2}};
    TExList<TCadObj> out;
    if (!first || !second || trim.Construct(clicks, {}, out, {x0 + 20, 100}, {}, TConstructInput{}).code < 1) {
      state.SkipWithError("no trim candidates");
      break;
    }
    std::unique_ptr<TCadObj> taken = l.RemoveEntity(first);
    std::unique_ptr<TCadObj> chosen = out.Extract(0);
    chosen->SetLayer(taken->Layer());
    benchmark::DoNotOptimize(l.InsertIntoLayer(std::move(chosen)));
    state.PauseTiming();
    Clear(l, x0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Trim1M)->Unit(benchmark::kMicrosecond)->Iterations(100);

// The click trim is measured against: the mark tool's 7 × 7 band on all
// layers, as bench_layout times it.
void BM_MarkClick1M(benchmark::State& state) {
  TCadLayout& l = Drawing(1000000);
  RecordingCanvas canvas;
  canvas.pixelSize = 0.4;
  TMarkGroup marks;
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> x(0, 10000), y(0, 5625);
  for (auto _ : state) {
    const double cx = x(rng), cy = y(rng);
    canvas.band[0] = cx - 1.2, canvas.band[1] = cy - 1.2, canvas.band[2] = cx + 1.2, canvas.band[3] = cy + 1.2;
    benchmark::DoNotOptimize(l.MarkInWindow(canvas, false, {cx, cy}, TCadLayout::kLayerAll, 1, marks));
  }
  marks.ClearMarked();
  for (int i = 0; i < l.LayerCount(); ++i) l.LayerAt(i)->Unmark();
}
BENCHMARK(BM_MarkClick1M)->Unit(benchmark::kMillisecond);

// The redraw after a commit or a dialog's force at Zoom All: only the
// changed region (a planted line's box) against the whole view.
view::TOpenCanvas& ZoomedAll(view::TLayoutContent& content) {
  static view::TOpenCanvas* v = [] {
    auto* c = new view::TOpenCanvas();
    c->SetViewBounds(0, 0, 1080, 1920);
    return c;
  }();
  v->SetContent(&content);
  view::ZoomAll(*v, Drawing(1000000));
  v->RebuildView();  // indexes built outside the timing
  return *v;
}
void BM_RebuildView1M(benchmark::State& state) {
  view::TLayoutContent content(Drawing(1000000));
  view::TOpenCanvas& v = ZoomedAll(content);
  for (auto _ : state) v.RebuildView();
  v.SetContent(nullptr);
}
BENCHMARK(BM_RebuildView1M)->Unit(benchmark::kMillisecond);
void BM_RebuildRegion1M(benchmark::State& state) {
  view::TLayoutContent content(Drawing(1000000));
  view::TOpenCanvas& v = ZoomedAll(content);
  const TBox changed{{5000, 90}, {5030, 110}};
  for (auto _ : state) benchmark::DoNotOptimize(v.RebuildRegion(changed));
  v.SetContent(nullptr);
}
BENCHMARK(BM_RebuildRegion1M)->Unit(benchmark::kMillisecond);

// SetLen on 10,000 listed lines of a drawing whose index is current (forces
// and reloading), against a loop of SetPoints with the same points.
TCadLayout& TenThousandLines() {
  static std::unique_ptr<TCadLayout> l = [] {
    auto layout = std::make_unique<TCadLayout>();
    TCadGroup* layer = layout->AddLayer("", 1);
    for (int i = 0; i < 10000; ++i)
      layer->InsertMember(std::make_unique<TCadLine>(TPointD{0, double(i)}, TPointD{1, double(i)}));
    layout->UpdateExtents();
    layout->FindNearest(nullptr, 1, {0, 0});  // the index is built
    return layout;
  }();
  return *l;
}

void BM_SetLen10k(benchmark::State& state) {
  TCadLayout& l = TenThousandLines();
  TEditGroup group;
  for (TCadObj* e : l.LayerAt(0)->MemberList()) group.AddEdited(e);
  TAlterLine d;
  d.SetSourceGroup(&group);
  d.Show();
  double len = 2;
  for (auto _ : state) {
    d.FieldNamed("Length")->SetValue(len);
    d.Press("SetLen");
    len = len == 2 ? 3 : 2;
  }
  d.Hide();
}
BENCHMARK(BM_SetLen10k)->Unit(benchmark::kMillisecond);

void BM_SetPoints10k(benchmark::State& state) {
  TCadLayout& l = TenThousandLines();
  const std::vector<TCadObj*> lines = l.LayerAt(0)->MemberList();
  double len = 2;
  for (auto _ : state) {
    for (TCadObj* e : lines) e->SetPoints(e->P1(), {e->P1().x + len, e->P1().y});
    len = len == 2 ? 3 : 2;
  }
}
BENCHMARK(BM_SetPoints10k)->Unit(benchmark::kMillisecond);

}  // namespace
