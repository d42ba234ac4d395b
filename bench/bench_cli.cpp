// quillmar-cli verbs on large drawings, run in process.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "app/cli/options.h"
#include "app/cli/verbs.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "persist/drawing_file.h"

namespace {

namespace fs = std::filesystem;

// A drawing of `n` entities on one layer, a third each of lines, arcs and
// circles, saved into a scratch directory that also serves as the
// configuration and fonts directory (empty: the defaults, no fonts).
struct ScratchDrawing {
  fs::path dir, file;
  explicit ScratchDrawing(int n) {
    dir = fs::temp_directory_path() / ("qm-bench-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "fonts");
    file = dir / "big.qmd";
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
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF000000u);
    qm::TDrawingToSave d;
    d.layers = {g.get()};
    d.activeLayer = 0;
    qm::SaveDrawingFile(file.string(), d, qm::TPreviewSource{16, 16, 16, pixels.data()});
  }
  ~ScratchDrawing() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// `info --json` of a million entities: loading, the open ends, and the JSON
// of every entity with its extent, written into memory.
void BM_InfoJson1M(benchmark::State& state) {
  ScratchDrawing drawing(static_cast<int>(state.range(0)));
  qm::cli::Options opts;
  opts.positional = {drawing.file.string()};
  opts.flags = {"json"};
  opts.values["config-dir"] = (drawing.dir / "config").string();
  opts.values["fonts-dir"] = (drawing.dir / "fonts").string();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = qm::cli::RunInfo(opts, out, err);
    if (status != qm::cli::kExitOk) state.SkipWithError(err.str().c_str());
    bytes = out.str().size();
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_InfoJson1M)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 256-pixel picture of 100,000 entities: as `render` draws it (0) and as
// the thumbnailer asks for it, on white with a time limit (1).
void BM_Render256(benchmark::State& state) {
  ScratchDrawing drawing(100000);
  qm::cli::Options opts;
  opts.positional = {drawing.file.string()};
  opts.values["png"] = (drawing.dir / "thumb.png").string();
  opts.values["size"] = "256x256";
  opts.values["config-dir"] = (drawing.dir / "config").string();
  opts.values["fonts-dir"] = (drawing.dir / "fonts").string();
  if (state.range(0)) {
    opts.values["background"] = "white";
    opts.values["timeout"] = "10";
  }
  for (auto _ : state) {
    std::ostringstream out, err;
    if (qm::cli::RunRender(opts, out, err) != qm::cli::kExitOk) state.SkipWithError(err.str().c_str());
  }
}
BENCHMARK(BM_Render256)->ArgName("thumbnail")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
