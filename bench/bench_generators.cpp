// Frames, polygons and holes: the ellipse against its four conic fits
// alone, and figures made into a drawing against inserting the same
// entities ready-made (in an empty drawing and in one of 1,000,000); and an
// obround with its undo step in that drawing against recording one step of
// the drawing alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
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
// beforehand as entities and inserted. `cold`: the caches are swept before
// each insertion, so that a small drawing is measured as cold as one of a
// million entities just made.
template <class TMake>
void IntoDrawing(benchmark::State& state, TMake make, bool readyMade, int existing, bool cold = false) {
  const TPieces pieces = make();
  std::vector<char> sweep(cold ? 64u << 20 : 0, 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<TCadLayout> layout = Drawing(existing);
    std::vector<std::unique_ptr<TCadObj>> ready;
    if (readyMade)
      for (const TPiece& p : pieces.pieces) ready.push_back(std::make_unique<TCadLine>(p.p1, p.p2));
    for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::DoNotOptimize(sweep.data());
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

// The 9999-gon's making alone (the figure's pieces, no entity).
void BM_MakeNGon9999(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(NGon9999().pieces.data());
}
BENCHMARK(BM_MakeNGon9999)->Unit(benchmark::kMillisecond);

// An obround into an empty drawing and into one of 1,000,000 entities:
// nothing walks the entities already there. One insertion into a drawing
// just made finds its structures out of the caches (building a million
// entities sweeps them); the empty drawing's are swept as well, else a
// loop into warm caches is compared with cold single insertions. The warm
// loop stays for reference.
TPieces Obround() {
  TPolygonSettings s;
  s.page = TFigurePage::Obround;
  return MakeFigure(s, {0, 0});
}
void BM_ObroundIntoEmptyWarm(benchmark::State& s) { IntoDrawing(s, Obround, false, 0); }
void BM_ObroundIntoEmpty(benchmark::State& s) { IntoDrawing(s, Obround, false, 0, true); }
void BM_ObroundIntoMillion(benchmark::State& s) { IntoDrawing(s, Obround, false, 1000000, true); }
BENCHMARK(BM_ObroundIntoEmptyWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObroundIntoEmpty)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_ObroundIntoMillion)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The undo step: the drawing of 1,000,000 lines in a document whose undo
// list writes its snapshots to a mail box of its own; each iteration
// records one step, after an obround (made, inserted, extents current)
// when asked.
void StepInMillion(benchmark::State& state, bool obround) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("qm-bench-gen-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  {
    std::vector<std::uint32_t> pixels(320 * 240, 0xFF000000u);
    app::TDrawingDocument doc;
    doc.SetPreviewSource([&pixels] { return TPreviewSource{320, 240, 320, pixels.data()}; });
    doc.New();
    TCadLayout& layout = doc.Layout();
    for (int i = 0; i < 1000000; ++i)
      layout.InsertIntoLayer(std::make_unique<TCadLine>(TPointD{i * 1.0, 0}, TPointD{i * 1.0, 1}));
    layout.UpdateExtents();
    TUndoList undo(dir, std::to_string(::getpid()), doc, nullptr);
    for (auto _ : state) {
      if (obround) {
        InsertPieces(layout, Obround(), 1);
        layout.UpdateExtents();
      }
      if (!undo.Record(obround ? "Frames and Polygons" : "Line")) state.SkipWithError("no snapshot written");
    }
  }
  std::filesystem::remove_all(dir);
}
void BM_ObroundWithUndoStepInMillion(benchmark::State& s) { StepInMillion(s, true); }
void BM_RecordStepOfMillion(benchmark::State& s) { StepInMillion(s, false); }
// Real time: the snapshot's writing counts.
BENCHMARK(BM_ObroundWithUndoStepInMillion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_RecordStepOfMillion)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
