// Saving and loading large drawings, and recording an undo snapshot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "model/undo.h"
#include "persist/drawing_file.h"
#include "platform/atomic_file.h"

namespace {

// Builds one layer of n entities from a fixed seed (7), so every call with the same n yields the
// same drawing. Each point coordinate lies in [0, 1000). The kind cycles on i % 3 as line, arc,
// circle; at 1,000,000 that gives 333,334 lines and 333,333 each of arcs and circles.
std::unique_ptr<qm::TCadGroup> MakeLayer(int n) {
  auto g = std::make_unique<qm::TCadGroup>(nullptr, 1, "Layer 1");
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 1000);
  for (int i = 0; i < n; ++i) {
    qm::TPointD a{u(rng), u(rng)}, b{u(rng), u(rng)};
    switch (i % 3) {
      case 0: g->InsertMember(std::make_unique<qm::TCadLine>(a, b)); break;
      case 1: g->InsertMember(std::make_unique<qm::TCadArc>(a, b, 0.5)); break;
      default: g->InsertMember(std::make_unique<qm::TCadCirc>(a, 3.0)); break;
    }
  }
  return g;
}

// Each benchmark has its own file name, except the two sequential ones, which share one; each of
// those removes it when it ends.
std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

// 320 × 240 = 76,800 pixels, all 0xFF000000. The preview holds a pointer into this global buffer,
// so the buffer outlives every save that uses it.
std::vector<std::uint32_t> gPixels(320 * 240, 0xFF000000u);
qm::TPreviewSource Preview() { return {320, 240, 320, gPixels.data()}; }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The size of the file the save and load benchmarks work on (a third each
// of lines, arcs and circles), so the sequential runs move exactly as many
// bytes.
std::size_t DrawingBytes(int entities) {
  // Caches the size per entity count, so a count shared by both sequential benchmarks is
  // serialized only once. The drawing is serialized in memory and no file is written. The first
  // call for a count happens before any timed loop.
  static std::map<int, std::size_t> sizes;
  auto it = sizes.find(entities);
  if (it != sizes.end()) return it->second;
  auto layer = MakeLayer(entities);
  qm::TDrawingToSave d;
  d.layers = {layer.get()};
  std::string bytes;
  qm::SerializeDrawing(d, Preview(), bytes);
  return sizes[entities] = bytes.size();
}

// The best of three plain writes (or reads) of `bytes` bytes, for the ratio.
double SequentialWriteSeconds(std::size_t bytes) {
  // Only the length matters here: the content is 'x' repeated, not the drawing's bytes.
  const std::string data(bytes, 'x');
  const std::string path = TempPath("qm-bench-seq-ratio.bin");
  // Starts far above any real time, so the first run always replaces it; the best of three is
  // kept.
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    qm::platform::WriteFileAtomically(path, data);
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  std::filesystem::remove(path);
  return best;
}

double SequentialReadSeconds(const std::string& path) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    std::string out;
    const auto t0 = Clock::now();
    // The third argument is 1 << 30, that is 1,073,741,824 bytes.
    qm::platform::ReadWholeFile(path, out, std::size_t(1) << 30);
    best = std::min(best, Seconds(Clock::now() - t0));
  }
  return best;
}

// Save and load report, besides their time, the file's size and the ratio
// of their time to one plain sequential write (read) of the same bytes.
void BM_SaveDrawing(benchmark::State& state) {
  auto layer = MakeLayer(static_cast<int>(state.range(0)));
  qm::TDrawingToSave d;
  d.layers = {layer.get()};
  d.activeLayer = 0;
  std::string path = TempPath("qm-bench-save.qmd");
  double total = 0;
  for (auto _ : state) {
    // The saves are timed with the steady clock and summed, so the ratio below can use the mean
    // time of one save.
    const auto t0 = Clock::now();
    auto rep = qm::SaveDrawingFile(path, d, Preview());
    total += Seconds(Clock::now() - t0);
    benchmark::DoNotOptimize(rep);
  }
  // Read from the last iteration's save, before the file is removed.
  const auto bytes = static_cast<std::size_t>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
  const double sequential = SequentialWriteSeconds(bytes);  // the timed loop is over
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["sequential_ms"] = sequential * 1e3;
  // For example, three saves totalling 0.9 s against a best sequential write of 0.1 s give (0.9 /
  // 3) / 0.1 = 3.
  state.counters["ratio_to_sequential"] = total / static_cast<double>(state.iterations()) / sequential;
}
BENCHMARK(BM_SaveDrawing)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadDrawing(benchmark::State& state) {
  std::string path = TempPath("qm-bench-load.qmd");
  {
    auto layer = MakeLayer(static_cast<int>(state.range(0)));
    qm::TDrawingToSave d;
    d.layers = {layer.get()};
    qm::SaveDrawingFile(path, d, Preview());
  }
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The loaded drawing is made inside the timed span. Its destruction at the end of the
    // iteration falls after the second clock reading, so it is not in total.
    qm::TLoadedDrawing loaded;
    auto rep = qm::LoadDrawingFile(path, false, loaded);
    total += Seconds(Clock::now() - t0);
    // Any result other than kLoadOk marks the run as skipped, with the loader's message.
    if (rep.result != qm::kLoadOk) state.SkipWithError(rep.message.c_str());
    benchmark::DoNotOptimize(loaded.layers.size());
  }
  const double sequential = SequentialReadSeconds(path);  // the timed loop is over
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["sequential_ms"] = sequential * 1e3;
  state.counters["ratio_to_sequential"] = total / static_cast<double>(state.iterations()) / sequential;
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadDrawing)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One sequential write and read of exactly as many bytes as the drawing
// above (the argument is its entity count), for comparison.
void BM_SequentialWrite(benchmark::State& state) {
  const std::size_t bytes = DrawingBytes(static_cast<int>(state.range(0)));
  std::string data(bytes, 'x');
  std::string path = TempPath("qm-bench-seq.bin");
  for (auto _ : state) benchmark::DoNotOptimize(qm::platform::WriteFileAtomically(path, data));
  state.counters["bytes"] = static_cast<double>(bytes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SequentialWrite)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SequentialRead(benchmark::State& state) {
  const std::size_t bytes = DrawingBytes(static_cast<int>(state.range(0)));
  std::string path = TempPath("qm-bench-seq.bin");
  // The file is written once, outside the loop. Each read fills a fresh string.
  qm::platform::WriteFileAtomically(path, std::string(bytes, 'x'));
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(qm::platform::ReadWholeFile(path, out, std::size_t(1) << 30));
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SequentialRead)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A snapshot store whose SaveSnapshot saves d, with the same preview, to the given path. It
// reports success only on kSaveOk, and LoadSnapshot always returns false.
struct BenchStore : qm::TSnapshotStore {
  qm::TDrawingToSave d;
  bool SaveSnapshot(const std::string& path) override {
    return qm::SaveDrawingFile(path, d, Preview()).result == qm::kSaveOk;
  }
  bool LoadSnapshot(const std::string&) override { return false; }
};

void BM_RecordUndoStep(benchmark::State& state) {
  auto layer = MakeLayer(static_cast<int>(state.range(0)));
  BenchStore store;
  store.d.layers = {layer.get()};
  std::string dir = TempPath("qm-bench-mail");
  std::filesystem::create_directories(dir);
  // The process id is passed as a string. The directory already exists at this point, because it
  // was created on the line above.
  qm::TUndoList list(dir, std::to_string(::getpid()), store, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(list.Record("step"));
  // The list's recorded steps are cleared before their directory is removed.
  list.ClearAll();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordUndoStep)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
