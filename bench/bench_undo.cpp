// Undo as the user waits for it, on a drawing of 1,000,000 entities (a third
// each lines, arcs and circles, in 4 layers), through the real document and
// undo list:
//   recording a step (the snapshot written to the mail box), against
//   serialising the drawing in memory: target at most 1.5x;
//   undo and redo (the snapshot read, parsed and adopted, the layer indexes
//   rebuilt), against opening the same bytes from memory (parsed, adopted,
//   indexes built): target at most 2x.
// The same targets hold for a transformation of every entity (the frame's
// scale), whose step rewrites the whole drawing.
// Each reports its ratio to its baseline (best of three, measured after the
// timed loop).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/document.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "model/marker_rect.h"

namespace {

using namespace qm;
using app::TDrawingDocument;
using Clock = std::chrono::steady_clock;

constexpr int kEntities = 1000000, kLayers = 4;

std::vector<std::uint32_t> gPixels(320 * 240, 0xFF000000u);
TPreviewSource Preview() { return {320, 240, 320, gPixels.data()}; }

// The drawing's bytes as a save writes them (every member here is writable).
std::string Serialise(const TDrawingToSave& d) {
  std::string bytes;
  SerializeDrawing(d, Preview(), bytes);
  return bytes;
}

void Fill(TDrawingDocument& doc) {
  doc.SetPreviewSource(Preview);
  doc.New();
  TCadLayout& l = doc.Layout();
  for (int i = 1; i < kLayers; ++i) l.AddLayer("", static_cast<std::int16_t>(i + 1));
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> x(0, 10000), y(0, 5625), len(-25, 25), r(0.5, 20);
  for (int i = 0; i < kEntities; ++i) {
    TCadGroup* layer = l.LayerAt(i % kLayers);
    const TPointD c{x(rng), y(rng)};
    switch (i % 3) {
      case 0: layer->InsertMember(std::make_unique<TCadLine>(c, TPointD{c.x + len(rng), c.y + len(rng)})); break;
      case 1: layer->InsertMember(std::make_unique<TCadCirc>(c, r(rng))); break;
      default: layer->InsertMember(std::make_unique<TCadArc>(c, TPointD{c.x + len(rng), c.y + len(rng)}, 0.4)); break;
    }
  }
  l.UpdateExtents();
}

// The lookup that the first pick or redraw makes: it brings every layer's
// index up to date.
void Lookup(TDrawingDocument& doc) { benchmark::DoNotOptimize(doc.Layout().FindNearest(nullptr, 1, {5000, 2800})); }

struct MailBox {
  std::string dir = (std::filesystem::temp_directory_path() / ("qm-bench-undo-" + std::to_string(::getpid()))).string();
  MailBox() { std::filesystem::create_directories(dir); }
  ~MailBox() { std::filesystem::remove_all(dir); }
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class F>
double BestOfThree(F&& f) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  return best;
}

// Opening bytes from memory: parsed, adopted as the document adopts a file
// it read, and the indexes built.
void OpenFromMemory(const std::string& bytes, TDrawingDocument& into) {
  TLoadedDrawing d;
  if (ParseDrawing(bytes, d).result != kLoadOk) std::abort();
  TCadLayout& l = into.Layout();
  l.Clear();
  const int active = EffectiveActiveLayer(d);
  for (auto& layer : d.layers) l.AdoptLayer(std::move(layer));
  l.SetActiveLayer(active);
  l.Unmark();
  l.UpdateExtents();
  Lookup(into);
}

double OpenSeconds(TDrawingDocument& doc) {
  const std::string bytes = Serialise(doc.ToSave());
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    TDrawingDocument fresh;  // freed after the timing: freeing is not opening
    const auto t0 = Clock::now();
    OpenFromMemory(bytes, fresh);
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  return best;
}

void BM_SerializeDrawing1M(benchmark::State& state) {
  TDrawingDocument doc;
  Fill(doc);
  Lookup(doc);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Serialise(doc.ToSave()).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeDrawing1M)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecordStep1M(benchmark::State& state) {
  MailBox mail;
  TDrawingDocument doc;
  Fill(doc);
  Lookup(doc);
  TUndoList undo(mail.dir, std::to_string(::getpid()), doc, nullptr);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!undo.Record("Line")) state.SkipWithError("the snapshot was not written");
    total += Seconds(Clock::now() - t0);
  }
  const double serialise = BestOfThree([&] { benchmark::DoNotOptimize(Serialise(doc.ToSave())); });
  state.counters["serialise_ms"] = serialise * 1e3;
  state.counters["ratio_to_serialise"] = total / static_cast<double>(state.iterations()) / serialise;
}
BENCHMARK(BM_RecordStep1M)->Unit(benchmark::kMillisecond)->Iterations(5);

// One line more.
void AddLine(TDrawingDocument& doc) {
  doc.Layout().CurrentLayer()->InsertMember(std::make_unique<TCadLine>(TPointD{1, 1}, TPointD{2, 2}));
}

// Every entity marked and scaled by 1 % about the marked area's corner, as
// a drop of the frame's corner does.
void ScaleAll(TDrawingDocument& doc) {
  TCadLayout& l = doc.Layout();
  l.Mark();
  TBox box;
  l.RecalcExtentsWithText(true, box);
  TMarkerRect f;
  f.SetRect(box.Min, box.Max);
  f.SetVisible(true);
  const TPointD p5 = f.PointD(5), p1 = f.PointD(1);
  f.MoveHandle(5, p5, {p1.x + (p5.x - p1.x) * 1.01, p1.y + (p5.y - p1.y) * 1.01}, false);
  if (!f.ScaleMarkedToFrame(l, false)) std::abort();
}

// Two steps: the drawing, then the drawing after `change`. Undo goes back
// to the first, redo forward to the second.
void StepBench(benchmark::State& state, bool undoTimed, void (*change)(TDrawingDocument&) = AddLine) {
  MailBox mail;
  TDrawingDocument doc;
  Fill(doc);
  Lookup(doc);
  TUndoList undo(mail.dir, std::to_string(::getpid()), doc, nullptr);
  undo.Record("New");
  change(doc);
  Lookup(doc);
  undo.Record("Line");
  double total = 0;
  for (auto _ : state) {
    if (!undoTimed) {
      state.PauseTiming();
      if (!undo.Undo()) state.SkipWithError("undo failed");
      Lookup(doc);
      state.ResumeTiming();
    }
    const auto t0 = Clock::now();
    if (!(undoTimed ? undo.Undo() : undo.Redo())) state.SkipWithError("the step failed");
    Lookup(doc);
    total += Seconds(Clock::now() - t0);
    if (undoTimed) {
      state.PauseTiming();
      if (!undo.Redo()) state.SkipWithError("redo failed");
      Lookup(doc);
      state.ResumeTiming();
    }
  }
  const double open = OpenSeconds(doc);
  state.counters["open_ms"] = open * 1e3;
  state.counters["ratio_to_open"] = total / static_cast<double>(state.iterations()) / open;
}
void BM_Undo1M(benchmark::State& state) { StepBench(state, true); }
BENCHMARK(BM_Undo1M)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_Redo1M(benchmark::State& state) { StepBench(state, false); }
BENCHMARK(BM_Redo1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same for a transformation of all 1,000,000 entities (the frame's
// scale): recording it, against serialising; undoing and redoing it,
// against opening.
void BM_RecordTransform1M(benchmark::State& state) {
  MailBox mail;
  TDrawingDocument doc;
  Fill(doc);
  Lookup(doc);
  TUndoList undo(mail.dir, std::to_string(::getpid()), doc, nullptr);
  undo.Record("New");
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScaleAll(doc);
    Lookup(doc);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (!undo.Record("Scale")) state.SkipWithError("the snapshot was not written");
    total += Seconds(Clock::now() - t0);
  }
  const double serialise = BestOfThree([&] { benchmark::DoNotOptimize(Serialise(doc.ToSave())); });
  state.counters["serialise_ms"] = serialise * 1e3;
  state.counters["ratio_to_serialise"] = total / static_cast<double>(state.iterations()) / serialise;
}
BENCHMARK(BM_RecordTransform1M)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_UndoTransform1M(benchmark::State& state) { StepBench(state, true, ScaleAll); }
BENCHMARK(BM_UndoTransform1M)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_RedoTransform1M(benchmark::State& state) { StepBench(state, false, ScaleAll); }
BENCHMARK(BM_RedoTransform1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// The baseline on its own: bytes in memory opened into an empty document.
void BM_OpenFromMemory1M(benchmark::State& state) {
  TDrawingDocument doc;
  Fill(doc);
  const std::string bytes = Serialise(doc.ToSave());
  doc.Layout().Clear();
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<TDrawingDocument>();
    state.ResumeTiming();
    OpenFromMemory(bytes, *fresh);
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenFromMemory1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
