// Frames, polygons and holes: the ellipse against its four conic fits
// alone, and figures made into a drawing against inserting the same
// entities ready-made (in an empty drawing and in one of 1,000,000).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/conics.h"
#include "generators/figures.h"
#include "generators/holes.h"
#include "generators/insert_pieces.h"
#include "model/layout.h"
#include "model/line.h"

namespace {

using namespace qm;
using namespace qm::gen;

TPolygonSettings Ellipse(double ratio) {
  TPolygonSettings s;
  s.page = TFigurePage::Ellipse;
  s.ellipseWidth = 10 * ratio;
  s.ellipseHeight = 10;
  return s;
}

void BM_Ellipse(benchmark::State& state) {
  const TPolygonSettings s = Ellipse(static_cast<double>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(MakeFigure(s, {0, 0}).pieces.data());
}
BENCHMARK(BM_Ellipse)->Arg(2)->Arg(10);

// The same four quarter conics fitted, nothing else.
void BM_EllipseConicsAlone(benchmark::State& state) {
  const double p = 5.0 * static_cast<double>(state.range(0)), q = 5;
  const Vec3d m[4] = {{0, -q, 0}, {p, 0, 0}, {0, q, 0}, {-p, 0, 0}};
  const Vec3d c[4] = {{p, -q, 0}, {p, q, 0}, {-p, q, 0}, {-p, -q, 0}};
  for (auto _ : state)
    for (int i = 0; i < 4; ++i)
      benchmark::DoNotOptimize(ConicToArcs(m[i], c[i], m[(i + 1) % 4], 0.707, TConicPrecision::Fine).data());
}
BENCHMARK(BM_EllipseConicsAlone)->Arg(2)->Arg(10);

TPieces NGon9999() {
  TPolygonSettings s;
  s.page = TFigurePage::NGon;
  s.vertices = 9999;
  return MakeFigure(s, {0, 0});
}

THoleSettings Ring999() {
  THoleSettings s;
  s.drillCount = 999;
  s.b = 0;
  return s;
}

// A drawing of `n` lines on one layer, made outside the timing.
std::unique_ptr<TCadLayout> Drawing(int n) {
  auto layout = std::make_unique<TCadLayout>();
  layout->AddLayer("a", 1);
  for (int i = 0; i < n; ++i)
    layout->InsertIntoLayer(std::make_unique<TCadLine>(TPointD{i * 1.0, 0}, TPointD{i * 1.0, 1}));
  layout->UpdateExtents();
  return layout;
}

// Made, inserted and the extents current, against the same pieces made
// beforehand as entities and inserted.
template <class TMake>
void IntoDrawing(benchmark::State& state, TMake make, bool readyMade, int existing) {
  const TPieces pieces = make();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TCadLayout> layout = Drawing(existing);
    std::vector<std::unique_ptr<TCadObj>> ready;
    if (readyMade)
      for (const TPiece& p : pieces.pieces) ready.push_back(std::make_unique<TCadLine>(p.p1, p.p2));
    state.ResumeTiming();
    if (readyMade) {
      for (auto& e : ready) layout->InsertIntoLayer(std::move(e));
    } else {
      InsertPieces(*layout, make(), 1);
    }
    layout->UpdateExtents();
    state.PauseTiming();
    layout.reset();
    state.ResumeTiming();
  }
}

void BM_NGon9999IntoDrawing(benchmark::State& s) { IntoDrawing(s, NGon9999, false, 0); }
void BM_Insert9999ReadyMadeLines(benchmark::State& s) { IntoDrawing(s, NGon9999, true, 0); }
BENCHMARK(BM_NGon9999IntoDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert9999ReadyMadeLines)->Unit(benchmark::kMillisecond);

void BM_Hole999DrillsIntoDrawing(benchmark::State& s) {
  IntoDrawing(s, [] { return MakeHole(Ring999(), {0, 0}); }, false, 0);
}
void BM_Insert1007ReadyMade(benchmark::State& s) {
  IntoDrawing(s, [] { return MakeHole(Ring999(), {0, 0}); }, true, 0);
}
BENCHMARK(BM_Hole999DrillsIntoDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert1007ReadyMade)->Unit(benchmark::kMillisecond);

// An obround into an empty drawing and into one of 1,000,000 entities:
// nothing walks the entities already there.
TPieces Obround() {
  TPolygonSettings s;
  s.page = TFigurePage::Obround;
  return MakeFigure(s, {0, 0});
}
void BM_ObroundIntoEmpty(benchmark::State& s) { IntoDrawing(s, Obround, false, 0); }
void BM_ObroundIntoMillion(benchmark::State& s) { IntoDrawing(s, Obround, false, 1000000); }
BENCHMARK(BM_ObroundIntoEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObroundIntoMillion)->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
