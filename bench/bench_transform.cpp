// The marking frame and the transformations on large drawings:
//   ScaleMarkedToFrame of 1,000,000 marked entities (60 % lines, 30 % arcs,
//   10 % circles), timed until extents and index are current, against a
//   plain loop applying the same map to the same entity objects with nobody
//   told (and, for scale, to copies of their points and radii);
//   StretchMarkedToFrame of 1,000,000 lines against the same loop;
//   a 100 × 100 matrix of 100 entities (999,900 copies) against cloning as
//   many into a vector; "&Move" of 1,000,000 marked entities;
//   one drag step of the frame (feedback and refresh, 1920 × 1080) against a
//   bare refresh, with 1,000 and 1,000,000 entities in the drawing.
// Compare the times within one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "drafting/drafting_host.h"
#include "drafting/marking_frame.h"
#include "generators/transform.h"
#include "common/conics.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "model/marker_rect.h"
#include "view/open_canvas.h"

namespace {

using namespace qm;

// n marked entities on a 10000 × 5625 sheet: 60 % lines, 30 % arcs, 10 %
// circles (or lines only).
struct Drawing {
  TCadLayout layout;
  TMarkGroup marks;
  explicit Drawing(int n, bool linesOnly = false, bool marked = true) {
    layout.AddLayer("", 1);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, 10000), y(0, 5625), len(-25, 25), r(0.5, 20), a(0, 6.283);
    TCadGroup* layer = layout.LayerAt(0);
    const std::uint16_t flags = marked ? (ofVisible | ofMarked) : ofVisible;
    for (int i = 0; i < n; ++i) {
      const TPointD c{x(rng), y(rng)};
      const int kind = linesOnly ? 0 : i % 10;
      TCadObj* e = nullptr;
      if (kind < 6) {
        e = layer->InsertMember(std::make_unique<TCadLine>(0, nullptr, flags, c, TPointD{c.x + len(rng), c.y + len(rng)}));
      } else if (kind < 9) {
        TArcRec rec;
        rec.Center = c;
        rec.Radius = r(rng);
        rec.StartAngle = a(rng);
        rec.EndAngle = rec.StartAngle + 0.3 + a(rng) * 0.8;
        e = layer->InsertMember(std::make_unique<TCadArc>(0, nullptr, flags, rec));
      } else {
        auto circle = std::make_unique<TCadCirc>(c, r(rng));
        circle->SetFlags(flags);
        e = layer->InsertMember(std::move(circle));
      }
      if (marked) marks.AddMarked(e);
    }
    layout.UpdateExtents();
  }
  TMarkerRect FrameAround() {
    TMarkerRect f;
    TBox box;
    layout.RecalcExtentsWithText(true, box);
    f.SetRect(box.Min, box.Max);
    f.SetVisible(true);
    return f;
  }
};

// The frame's corner 5 dragged out by 1 % and back, so the drawing stays put.
void BM_ScaleMarkedToFrame(benchmark::State& state) {
  Drawing d(1000000);
  TMarkerRect f = d.FrameAround();
  bool out = true;
  for (auto _ : state) {
    const TPointD p5 = f.PointD(5), p1 = f.PointD(1);
    const double w = p5.x - p1.x, h = p5.y - p1.y;
    const double k = out ? 1.01 : 1 / 1.01;
    f.MoveHandle(5, p5, {p1.x + w * k, p1.y + h * k}, false);
    benchmark::DoNotOptimize(f.ScaleMarkedToFrame(d.layout, false));
    // Extents and index current: a pick costs what it did.
    benchmark::DoNotOptimize(d.layout.FindNearest(nullptr, 1, {5000, 2800}));
    out = !out;
  }
}
BENCHMARK(BM_ScaleMarkedToFrame)->Unit(benchmark::kMillisecond);

// The yardstick: the same map applied to the same entity objects in a plain
// loop, with nobody told (the entities sit in a group outside any layout).
void PlainMapLoop(benchmark::State& state, bool linesOnly) {
  Drawing d(1000000, linesOnly);
  TCadGroup loose(nullptr, 0, "");
  std::vector<TCadObj*> entities;
  while (TCadObj* last = d.layout.LayerAt(0)->Members().Last())
    entities.push_back(loose.InsertMember(d.layout.LayerAt(0)->ExtractMember(last)));
  std::reverse(entities.begin(), entities.end());
  double f = 1.01;
  for (auto _ : state) {
    for (TCadObj* e : entities) e->Transform(1, 1, f);
    benchmark::DoNotOptimize(entities.data());
    f = 1 / f;
  }
}
void BM_PlainMapLoop(benchmark::State& state) { PlainMapLoop(state, false); }
BENCHMARK(BM_PlainMapLoop)->Unit(benchmark::kMillisecond);
void BM_PlainMapLoopLines(benchmark::State& state) { PlainMapLoop(state, true); }
BENCHMARK(BM_PlainMapLoopLines)->Unit(benchmark::kMillisecond);

// The same map over plain copies of the points and radii (memory speed).
void BM_PlainCopiesMapLoop(benchmark::State& state) {
  Drawing d(1000000);
  struct Geometry {
    TPointD p1, p2;
    double radius;
  };
  std::vector<Geometry> g;
  g.reserve(1000000);
  for (const TCadObj* e : d.layout.LayerAt(0)->Members()) {
    TArcRec rec;
    g.push_back({e->P1(), e->P2(), e->GetArcData(rec) ? rec.Radius : 0});
  }
  double f = 1.01;
  for (auto _ : state) {
    for (Geometry& e : g) {
      e.p1 = {e.p1.x * f + 1, e.p1.y * f + 1};
      e.p2 = {e.p2.x * f + 1, e.p2.y * f + 1};
      e.radius *= f;
    }
    benchmark::DoNotOptimize(g.data());
    f = 1 / f;
  }
}
BENCHMARK(BM_PlainCopiesMapLoop)->Unit(benchmark::kMillisecond);

void BM_StretchMarkedToFrame(benchmark::State& state) {
  Drawing d(1000000, true);
  TMarkerRect f = d.FrameAround();
  bool out = true;
  for (auto _ : state) {
    const TPointD p4 = f.PointD(4), p1 = f.PointD(1);
    const double w = p4.x - p1.x;
    f.MoveHandle(4, p4, {p1.x + w * (out ? 1.01 : 1 / 1.01), p4.y}, false);
    benchmark::DoNotOptimize(f.StretchMarkedToFrame(d.layout, &d.marks, 4));
    benchmark::DoNotOptimize(d.layout.FindNearest(nullptr, 1, {5000, 2800}));
    out = !out;
  }
}
BENCHMARK(BM_StretchMarkedToFrame)->Unit(benchmark::kMillisecond);

// translate matrix 100 × 100 of 100 entities: 999,900 new, index current.
void BM_MatrixCopy(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>(100);
    const TMarkerRect f = d->FrameAround();
    const gen::TTransformRequest r{
        .op = gen::TTranslateRequest{.page = gen::TTranslateRequest::Page::MatrixXY, .mx = 50, .my = 50,
                                     .columns = 100, .rows = 100}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(gen::ApplyTransform(r, d->layout, d->marks, f, nullptr).copies);
    benchmark::DoNotOptimize(d->layout.FindNearest(nullptr, 1, {5000, 2800}));
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MatrixCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same number of clones into a vector.
void BM_CloneIntoVector(benchmark::State& state) {
  Drawing d(100);
  for (auto _ : state) {
    std::vector<std::unique_ptr<TCadObj>> v;
    v.reserve(999900);
    for (int k = 0; k < 9999; ++k)
      for (const TCadObj* e : d.layout.LayerAt(0)->Members()) v.push_back(e->Clone());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_CloneIntoVector)->Unit(benchmark::kMillisecond)->Iterations(2);

// translate by … move of 1,000,000 marked entities.
void BM_MoveMillion(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>(1000000);
    const TMarkerRect f = d->FrameAround();
    const gen::TTransformRequest r{
        .op = gen::TTranslateRequest{.page = gen::TTranslateRequest::Page::RelativeXY, .dx = 5, .dy = 5},
        .mode = gen::TTransformMode::Move};
    state.ResumeTiming();
    gen::ApplyTransform(r, d->layout, d->marks, f, nullptr);
    gen::FinishMove(d->layout, d->marks);
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveMillion)->Unit(benchmark::kMillisecond)->Iterations(2);

// One drag step of corner 5: feedback and refresh of a 1920 × 1080 view.
void BM_DragStep(benchmark::State& state) {
  Drawing d(static_cast<int>(state.range(0)), false, false);
  // A 100 × 60 marked area in the middle.
  TCadObj* e = d.layout.LayerAt(0)->InsertMember(
      std::make_unique<TCadLine>(0, nullptr, ofVisible | ofMarked, TPointD{4950, 2780}, TPointD{5050, 2840}));
  d.marks.AddMarked(e);
  view::TOpenCanvas v;
  v.SetViewBounds(0, 0, 1080, 1920);
  v.SetContentExtents({0, 0}, {10000, 5625});
  v.FitToExtents(1.0);
  struct Window : TDraftingWindow {} window;
  TMarkingFrame frame(d.layout, d.marks, v, window);
  frame.ShowAround({{4950, 2780}, {5050, 2840}});
  v.RebuildView();
  frame.BeginDrag(5, {5050, 2840});
  double t = 0;
  for (auto _ : state) {
    t += 0.01;
    frame.DragHandle(5, {5050 + 40 * t - static_cast<int>(t) * 40, 2850}, false);
  }
}
BENCHMARK(BM_DragStep)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BareRefresh(benchmark::State& state) {
  view::TOpenCanvas v;
  v.SetViewBounds(0, 0, 1080, 1920);
  v.RebuildView();
  for (auto _ : state) v.Refresh();
}
BENCHMARK(BM_BareRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Stretching 100,000 marked circles by (2, 1): each becomes an ellipse of
// arcs. The baseline computes the same approximations and constructs the
// replacement arcs, without putting them into the drawing. Target: ≤ 2×.
constexpr int kCircles = 100000;

std::vector<std::unique_ptr<TCadCirc>> Circles() {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> x(0, 10000), r(0.5, 20);
  std::vector<std::unique_ptr<TCadCirc>> out;
  for (int i = 0; i < kCircles; ++i) {
    auto c = std::make_unique<TCadCirc>(TPointD{x(rng), x(rng)}, r(rng));
    c->SetFlags(ofVisible | ofMarked);
    out.push_back(std::move(c));
  }
  return out;
}

void BM_StretchCircles100k(benchmark::State& state) {
  std::size_t pieces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto marks = std::make_unique<TMarkGroup>();
    auto layer = std::make_unique<TCadGroup>(nullptr, 1, "L");
    for (auto& c : Circles()) marks->AddMarked(layer->InsertMember(std::move(c)));
    state.ResumeTiming();
    layer->ScaleXYMarked(marks.get(), 0, 0, 2, 1);
    state.PauseTiming();  // freeing is not stretching
    pieces = static_cast<std::size_t>(layer->MemberCount());
    marks->ClearMarked();
    layer.reset();
    marks.reset();
    state.ResumeTiming();
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_StretchCircles100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CircleApproximationsOnly100k(benchmark::State& state) {
  const std::vector<std::unique_ptr<TCadCirc>> circles = Circles();
  for (auto _ : state) {
    std::vector<std::unique_ptr<TCadObj>> made;
    made.reserve(16 * kCircles);
    for (const auto& c : circles) {
      const TPointD o = c->Center();
      for (const TConicSpan& s : ArcToConics(o, c->Radius(), 0, 2 * M_PI)) {
        auto map = [](const Vec3d& p) { return Vec3d{2 * p.x, p.y, p.z}; };
        for (const TFittedSpan& f : ConicToArcs(map(s.p1), map(s.control), map(s.p2), s.weight, TConicPrecision::Fine))
          made.push_back(std::make_unique<TCadArc>(0, nullptr, ofVisible | ofMarked, f.p1, f.p2, f.bulge));
      }
    }
    benchmark::DoNotOptimize(made.data());
  }
}
BENCHMARK(BM_CircleApproximationsOnly100k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
