// Fonts: loading vector fonts.
//
// Targets: a 20,000-letter vector font (about 7 MB, our writer's output)
// loads in at most 2 × the time of building the same letters, contours and
// elements (weights included) from their decoded points in memory
// ("load/build"); "load/read" relates it to one sequential read of the
// file's bytes. A shipped Hershey font loads in under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "fonts/vek_file.h"
#include "platform/atomic_file.h"

namespace {

namespace qf = qm::fonts;
using Clock = std::chrono::steady_clock;

// One letter's decoded geometry: per contour the start point and the
// elements (a curve has a control point).
struct DecodedElement {
  bool curve;
  qm::TPointD ctrl, end;
};
struct DecodedContour {
  qm::TPointD start;
  std::vector<DecodedElement> elements;
};
struct DecodedLetter {
  std::uint16_t code;
  float width;
  std::vector<DecodedContour> contours;
  std::vector<qm::TPointD> hull;  // closed polygon of the kerning outline
};

// Points on the format's grid, so building and loading give the same values.
double Grid(double v) { return std::round(v * 20000) / 20000; }

std::vector<DecodedLetter> MakeLetters(int n) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.05, 0.95);
  std::vector<DecodedLetter> out(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    DecodedLetter& l = out[static_cast<std::size_t>(i)];
    l.code = static_cast<std::uint16_t>(i + 1);
    l.width = 0.8f;
    for (int c = 0; c < 2; ++c) {
      DecodedContour dc;
      dc.start = {Grid(u(rng)), Grid(u(rng))};
      for (int k = 0; k < 16; ++k) {
        const bool last = k == 15;
        DecodedElement e{k % 2 == 1, {Grid(u(rng)), Grid(u(rng))}, last ? dc.start : qm::TPointD{Grid(u(rng)), Grid(u(rng))}};
        dc.elements.push_back(e);
      }
      l.contours.push_back(std::move(dc));
    }
    l.hull = {{0, 0}, {0.5, -0.05}, {1, 0}, {1.02, 0.5}, {1, 1}, {0.5, 1.05}, {0, 1}, {-0.02, 0.5}, {0, 0}};
  }
  return out;
}

std::unique_ptr<qf::TvekFont> Build(const std::vector<DecodedLetter>& letters) {
  auto font = std::make_unique<qf::TvekFont>(qf::kLeftToRight, "Bench");
  font->ReserveLetters(letters.size());
  for (const auto& d : letters) {
    auto l = std::make_unique<qf::TLetter>(d.code, font.get());
    l->Width = d.width;
    for (std::size_t k = 0; k + 1 < d.hull.size(); ++k) l->KernOutline.emplace_back(d.hull[k], d.hull[k + 1]);
    for (const auto& dc : d.contours) {
      auto c = std::make_unique<qf::TChain>();
      c->Elements.reserve(dc.elements.size());
      qm::TPointD cur = dc.start;
      for (const auto& e : dc.elements) {
        if (e.curve)
          c->Elements.push_back(std::make_unique<qf::TBSpline>(cur, e.ctrl, e.end, qf::WeightRule(cur, e.ctrl, e.end)));
        else
          c->Elements.push_back(std::make_unique<qf::TLine>(cur, e.end));
        cur = e.end;
      }
      c->UpdateClosed();
      l->AddContour(std::move(c));
    }
    font->AddLetter(std::move(l));
  }
  return font;
}

struct BigFont {
  std::vector<DecodedLetter> letters = MakeLetters(20000);
  std::string path;
  std::size_t bytes = 0;
  BigFont() {
    path = (std::filesystem::temp_directory_path() / ("qm-bench-font-" + std::to_string(::getpid()) + ".vek")).string();
    auto font = Build(letters);
    std::string data;
    if (!qf::WriteVekFont(*font, data).ok() || qm::platform::WriteFileAtomically(path, data) != 0) std::abort();
    bytes = data.size();
  }
  ~BigFont() { std::filesystem::remove(path); }
};

BigFont& Big() {
  static BigFont f;
  return f;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_VekLoad20k(benchmark::State& state) {
  BigFont& big = Big();
  double load = 0, build = 0, read = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    std::unique_ptr<qf::TvekFont> font;
    if (!qf::LoadVekFont(big.path, font).ok()) state.SkipWithError("load failed");
    auto t1 = Clock::now();
    auto built = Build(big.letters);
    auto t2 = Clock::now();
    std::string raw;
    qm::platform::ReadWholeFile(big.path, raw);
    auto t3 = Clock::now();
    benchmark::DoNotOptimize(font);
    benchmark::DoNotOptimize(built);
    benchmark::DoNotOptimize(raw);
    load += Seconds(t1 - t0);
    build += Seconds(t2 - t1);
    read += Seconds(t3 - t2);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["MB"] = static_cast<double>(big.bytes) / 1e6;
  state.counters["load_ms"] = 1e3 * load / n;
  state.counters["build_ms"] = 1e3 * build / n;
  state.counters["load/build"] = load / build;  // target ≤ 2
  state.counters["load/read"] = load / read;
}
BENCHMARK(BM_VekLoad20k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HersheyLoad(benchmark::State& state) {
  const std::string path = std::string(QM_SHIPPED_FONTS_DIR) + "/hershey-sans.vek";
  for (auto _ : state) {
    std::unique_ptr<qf::TvekFont> font;
    if (!qf::LoadVekFont(path, font).ok()) state.SkipWithError("no shipped font");
    benchmark::DoNotOptimize(font);
  }  // target < 1 ms
}
BENCHMARK(BM_HersheyLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
