// The tools drawn over the view (1920 × 1080) as the mouse drives them, on
// drawings of 1,000 and 1,000,000 entities, against a bare refresh (the
// buffer copied into the window):
//   a measuring drag step (the box moved by a handle, its read-outs, the
//   refresh);
//   a sketch mouse move with 100 and 1,000 sketch elements, against the
//   refresh that draws the finished elements once;
//   a refresh with the open-end check's markers shown (about 1,330,000 at
//   1,000,000 entities).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>

#include "app/find_command.h"
#include "app/measure_command.h"
#include "app/sketch_command.h"
#include "app/workspace.h"
#include "bench_drawing.h"
#include "model/group.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"

namespace {

using namespace qm;

constexpr int kWidth = 1920, kHeight = 1080;

struct Setup {
  view::TOpenCanvas view;
  app::TWorkspaceHost host;
  std::unique_ptr<app::TWorkspace> ws;
  explicit Setup(int entities) {
    view.SetViewBounds(0, 0, kHeight, kWidth);
    ws = std::make_unique<app::TWorkspace>(view, host);
    const std::filesystem::path mail = std::filesystem::temp_directory_path() / "qm_bench_view_tools";
    std::filesystem::create_directories(mail);
    ws->SetMailDir(mail.string());
    ws->Document().New();
    std::unique_ptr<TCadLayout> d = bench::MakeDrawing(entities, 10000, 5625, 1);
    TCadGroup& to = *ws->Layout().LayerAt(0);
    d->LayerAt(0)->ForEachMember([&](const TCadObj& m) { to.InsertMember(m.Clone()); });
    ws->Layout().UpdateExtents();
    view::ZoomAll(view, ws->Layout());
    view.RebuildView();
    view.Refresh();
  }
  // Leaves every tool as it found it.
  void Reset() {
    ws->Measure().SetActive(false);
    ws->ShowSketcher(false);
    ws->Find().Clear();
    view.RebuildView();
  }
};

Setup& Drawing(int entities) {
  static std::map<int, std::unique_ptr<Setup>> setups;
  std::unique_ptr<Setup>& s = setups[entities];
  if (!s) s = std::make_unique<Setup>(entities);
  s->Reset();
  return *s;
}

void BM_BareRefresh(benchmark::State& state) {
  Setup& s = Drawing(static_cast<int>(state.range(0)));
  for (auto _ : state) s.view.Refresh();
}
BENCHMARK(BM_BareRefresh)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The box's corner 3 dragged back and forth by its handle 7.
void BM_MeasureDragStep(benchmark::State& state) {
  Setup& s = Drawing(static_cast<int>(state.range(0)));
  app::TMeasureTool& m = s.ws->Measure();
  m.SetActive(true);
  gen::TMeasureReadouts readouts;
  m.SetOnChanged([&] { readouts = m.Cube().Readouts(); });
  const auto& c = m.Cube().Corners();
  const view::TPixelPoint at = s.view.WorldToPixelSingle(c[2].x, c[2].y);
  m.Press(at.x, at.y);
  const TPointD a = s.view.PixelToWorld(at.x, at.y), b = s.view.PixelToWorld(at.x + 40, at.y + 30);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const TPointD p = flip ? b : a;
    m.Move(0, 0, p);
    benchmark::DoNotOptimize(readouts.texts[0].data());
  }
  state.counters["handle"] = m.DraggedHandle();
  m.Release(false, a);
  m.SetOnChanged({});
}
BENCHMARK(BM_MeasureDragStep)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// A sketch of `elements` lines zigzagging across the view.
void Sketch(Setup& s, int elements) {
  s.ws->ShowSketcher(true);
  double x1, y1, x2, y2;
  s.view.WorldWindow(x1, y1, x2, y2);
  for (int i = 0; i <= elements; ++i) {
    const double t = static_cast<double>(i) / elements;
    s.ws->Sketcher().Click({x1 + (x2 - x1) * t, i % 2 ? y1 + (y2 - y1) * 0.25 : y1 + (y2 - y1) * 0.75});
  }
}

// args: entities, sketch elements.
void BM_SketchMove(benchmark::State& state) {
  Setup& s = Drawing(static_cast<int>(state.range(0)));
  Sketch(s, static_cast<int>(state.range(1)));
  const TPointD a = s.view.PixelToWorld(kWidth / 2, kHeight / 2), b = s.view.PixelToWorld(kWidth / 2 + 50, kHeight / 3);
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    s.ws->Sketcher().Move(flip ? b : a);
  }
  // Taken back element by element: nothing is handed over.
  for (int i = 0; i <= state.range(1) + 1; ++i) s.ws->Sketcher().Sketch()->Undo();
  s.Reset();
}
BENCHMARK(BM_SketchMove)->Args({1000, 100})->Args({1000, 1000})->Args({1000000, 100})->Args({1000000, 1000})
    ->Unit(benchmark::kMicrosecond);

// The refresh that draws the finished elements once (the baseline of a
// move with 1,000 of them).
void BM_SketchRefresh(benchmark::State& state) {
  Setup& s = Drawing(static_cast<int>(state.range(0)));
  Sketch(s, static_cast<int>(state.range(1)));
  for (auto _ : state) s.view.Refresh();
  for (int i = 0; i <= state.range(1) + 1; ++i) s.ws->Sketcher().Sketch()->Undo();
  s.Reset();
}
BENCHMARK(BM_SketchRefresh)->Args({1000, 1000})->Args({1000000, 1000})->Unit(benchmark::kMicrosecond);

void BM_RefreshWithGapMarkers(benchmark::State& state) {
  Setup& s = Drawing(static_cast<int>(state.range(0)));
  s.ws->Find().Process({false, true});
  for (auto _ : state) s.view.Refresh();
  state.counters["markers"] = s.ws->Find().Gaps().Count();
  s.Reset();
}
BENCHMARK(BM_RefreshWithGapMarkers)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
