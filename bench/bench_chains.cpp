// Chaining the marking, as Copy and the processing commands do before they
// export it: the marked entities are shuffled in the mark group and half of
// them reversed. "Chain" is BuildChainsOfMarked followed by ClearChains.
//
// The baseline (BM_Baseline*) is the least a chainer can do over plain
// segments: a hash multimap of quantised end points, a walk from each
// unused segment that flips what it meets, and used ends erased. The
// targets are at most 3x the baseline of the same input, and for the
// chained click at most 3x a part-in click at the same place.
//
// The exchange: importing a file of 1M lines takes at most 2x reading it and
// inserting its lines straight into a layer; a nested export of 100,000
// squares (outlines with holes) at most 5x the same export without nesting.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/mailbox_exchange.h"
#include "model/canvas.h"
#include "model/chains.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"

namespace {

using namespace qm;

struct Seg {
  TPointD a, b;
};

// The inputs, as segments in the order the marking holds them.
std::vector<Seg> Polygons(int count, int sides, bool closed) {
  std::vector<Seg> out;
  out.reserve(static_cast<std::size_t>(count) * static_cast<std::size_t>(sides));
  for (int p = 0; p < count; ++p) {
    const double cx = (p % 40) * 30.0, cy = (p / 40) * 30.0;
    const int n = closed ? sides : sides + 1;
    auto at = [&](int k) {
      const double a = 2 * M_PI * k / n;
      return TPointD{cx + 10 * std::cos(a), cy + 10 * std::sin(a)};
    };
    for (int k = 0; k < sides; ++k) out.push_back({at(k), at(closed ? (k + 1) % sides : k + 1)});
  }
  return out;
}

std::vector<Seg> Unconnected(int count) {
  std::vector<Seg> out;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(0, 100000), len(1, 2);
  for (int i = 0; i < count; ++i) {
    const TPointD a{x(rng), x(rng)};
    out.push_back({a, {a.x + len(rng), a.y}});
  }
  return out;
}

std::vector<Seg> Star(int count) {
  std::vector<Seg> out;
  for (int i = 0; i < count; ++i) {
    const double a = 2 * M_PI * i / count;
    out.push_back({{0, 0}, {100 * std::cos(a), 100 * std::sin(a)}});
  }
  return out;
}

void ShuffleAndReverse(std::vector<Seg>& s) {
  std::mt19937 rng(11);
  std::shuffle(s.begin(), s.end(), rng);
  for (std::size_t i = 0; i < s.size(); i += 2) std::swap(s[i].a, s[i].b);
}

// ---- the baseline ------------------------------------------------------------------------------

struct Key {
  std::int64_t x, y;
  bool operator==(const Key&) const = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    return std::hash<std::int64_t>()(k.x) * 31 + std::hash<std::int64_t>()(k.y);
  }
};

int BaselineChain(std::vector<Seg> segs, double tol) {
  auto key = [&](TPointD p) { return Key{std::llround(p.x / tol), std::llround(p.y / tol)}; };
  std::unordered_multimap<Key, std::uint32_t, KeyHash> ends;
  ends.reserve(2 * segs.size());
  for (std::uint32_t i = 0; i < segs.size(); ++i) {
    ends.emplace(key(segs[i].a), i);
    ends.emplace(key(segs[i].b), i);
  }
  std::vector<char> used(segs.size(), 0);
  auto erase = [&](TPointD p, std::uint32_t i) {
    auto range = ends.equal_range(key(p));
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == i) {
        ends.erase(it);
        return;
      }
  };
  int chains = 0;
  for (std::uint32_t i = 0; i < segs.size(); ++i) {
    if (used[i]) continue;
    ++chains;
    used[i] = 1;
    erase(segs[i].a, i);
    erase(segs[i].b, i);
    TPointD at = segs[i].b;
    for (;;) {
      auto it = ends.find(key(at));
      if (it == ends.end()) break;
      const std::uint32_t j = it->second;
      if (key(segs[j].b) == key(at)) std::swap(segs[j].a, segs[j].b);  // flip
      used[j] = 1;
      erase(segs[j].a, j);
      erase(segs[j].b, j);
      at = segs[j].b;
    }
  }
  return chains;
}

// ---- the drawing -------------------------------------------------------------------------------

struct Marked {
  explicit Marked(const std::vector<Seg>& segs) {
    TCadGroup* layer = layout.AddLayer("", 1);
    for (const Seg& s : segs) {
      TCadObj* e = layer->InsertMember(std::make_unique<TCadLine>(s.a, s.b));
      e->Mark();
      marks.AddMarked(e);
    }
  }
  TCadLayout layout;
  TMarkGroup marks;
};

void Chain(benchmark::State& state, std::vector<Seg> segs) {
  ShuffleAndReverse(segs);
  Marked m(segs);
  TCadChainGroup group;
  for (auto _ : state) {
    group.BuildChainsOfMarked(m.marks, true);
    benchmark::DoNotOptimize(group.Count());
    group.ClearChains();
  }
  state.counters["entities"] = static_cast<double>(segs.size());
}

void Baseline(benchmark::State& state, std::vector<Seg> segs) {
  ShuffleAndReverse(segs);
  for (auto _ : state) benchmark::DoNotOptimize(BaselineChain(segs, 0.001));
}

void BM_ChainClosedPolygons1M(benchmark::State& s) { Chain(s, Polygons(1000, 1000, true)); }
void BM_BaselineClosedPolygons1M(benchmark::State& s) { Baseline(s, Polygons(1000, 1000, true)); }
void BM_ChainOpenPolylines1M(benchmark::State& s) { Chain(s, Polygons(1000, 1000, false)); }
void BM_BaselineOpenPolylines1M(benchmark::State& s) { Baseline(s, Polygons(1000, 1000, false)); }
void BM_ChainUnconnected1M(benchmark::State& s) { Chain(s, Unconnected(1000000)); }
void BM_BaselineUnconnected1M(benchmark::State& s) { Baseline(s, Unconnected(1000000)); }
void BM_ChainStar100k(benchmark::State& s) { Chain(s, Star(100000)); }
void BM_BaselineStar100k(benchmark::State& s) { Baseline(s, Star(100000)); }

BENCHMARK(BM_ChainClosedPolygons1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineClosedPolygons1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChainOpenPolylines1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineOpenPolylines1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChainUnconnected1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineUnconnected1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ChainStar100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BaselineStar100k)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a click on an outline in a large drawing ---------------------------------------------------

void Click(benchmark::State& state, int markMode) {
  // One closed outline of 1,000 segments among 999,000 unconnected ones.
  std::vector<Seg> segs = Unconnected(999000);
  for (Seg& s : segs) s.a.x += 200, s.b.x += 200;  // clear of the outline
  const std::vector<Seg> outline = Polygons(1, 1000, true);
  segs.insert(segs.begin() + 500000, outline.begin(), outline.end());
  TCadLayout layout;
  TCadGroup* layer = layout.AddLayer("", 1);
  for (const Seg& s : segs) layer->InsertMember(std::make_unique<TCadLine>(s.a, s.b));
  TMarkGroup marks;
  const TPointD at = outline[0].a;
  // The band of a click: the 7 × 7-pixel square around it.
  RecordingCanvas canvas;
  const TPointD mid{(outline[0].a.x + outline[0].b.x) / 2, (outline[0].a.y + outline[0].b.y) / 2};
  const double half = 3.5 * canvas.pixelSize;
  canvas.band[0] = mid.x - half, canvas.band[1] = mid.y - half, canvas.band[2] = mid.x + half,
  canvas.band[3] = mid.y + half;
  layout.MarkInWindow(canvas, false, at, 2, markMode, marks);  // the index is built outside the timing
  for (auto _ : state) {
    // Only what the click marked is unmarked again.
    marks.ForEachMember([](TCadObj& e) { e.Unmark(); });
    marks.ClearMarked();
    benchmark::DoNotOptimize(layout.MarkInWindow(canvas, false, at, 2, markMode, marks));
  }
  state.counters["marked"] = marks.MemberCount();
}

void BM_ChainedClickOnOutlineIn1M(benchmark::State& s) { Click(s, 2); }
void BM_PartInClickOnOutlineIn1M(benchmark::State& s) { Click(s, 1); }
BENCHMARK(BM_ChainedClickOnOutlineIn1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartInClickOnOutlineIn1M)->Unit(benchmark::kMicrosecond);

// ---- the exchange -------------------------------------------------------------------------------

// A file of 1M lines as 1,000 chains of 1,000 in one group, written once.
const std::string& MillionLineFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() /
                           ("qm-bench-import-" + std::to_string(::getpid()) + ".dat"))
                              .string();
    TCommonGalaxy galaxy(0, kCommonVersionExport);
    auto group = std::make_unique<TCommonGroup>("L", 0, 1);
    const std::vector<Seg> segs = Polygons(1000, 1000, false);
    for (int c = 0; c < 1000; ++c) {
      auto chain = std::make_unique<TCommonChain>(c, 0, 1, nullptr);
      for (int k = 0; k < 1000; ++k) {
        const Seg& s = segs[static_cast<std::size_t>(c) * 1000 + static_cast<std::size_t>(k)];
        chain->AppendEntity(std::make_unique<TCommonLine>(ToF(s.a), 0, ToF(s.b)));
      }
      chain->JoinAndStoreEnds(0.001f);
      group->AddChain(std::move(chain), false);
    }
    galaxy.AddGroup(std::move(group));
    if (SaveCommonFile(p, &galaxy) != 0) std::abort();
    std::atexit([] { std::filesystem::remove(MillionLineFile()); });
    return p;
  }();
  return path;
}

// Each run imports into a fresh drawing; making and freeing the drawing is
// outside the timing.
template <class F>
void IntoFreshDrawing(benchmark::State& state, F&& import) {
  const std::string& path = MillionLineFile();
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto layout = std::make_unique<TCadLayout>();
      layout->AddLayer("", 1);
      TMarkGroup marks;
      state.ResumeTiming();
      import(path, *layout, marks);
      state.PauseTiming();
      marks.ClearMarked();
    }
    state.ResumeTiming();
  }
}

void BM_ImportCommonFile1M(benchmark::State& state) {
  IntoFreshDrawing(state, [](const std::string& path, TCadLayout& layout, TMarkGroup& marks) {
    const exchange::TImportReport r = exchange::ImportCommonFile(layout, path, marks);
    if (r.created != 1000000) std::abort();
  });
}

// The least an import can do: read the file and put its lines, marked,
// straight into the current layer.
void BM_ReadAndInsert1M(benchmark::State& state) {
  IntoFreshDrawing(state, [](const std::string& path, TCadLayout& layout, TMarkGroup& marks) {
    TCommonReadResult r = LoadCommonFile(path, true);
    if (r.result != 0) std::abort();
    for (const auto& chain : r.galaxy->Groups()[0]->Root().Children())
      for (const auto& e : chain->Entities())
        layout.InsertIntoLayer(std::make_unique<TCadLine>(0, nullptr, ofVisible | ofMarked, e->P1.XY(), e->P2.XY()),
                               &marks);
  });
}

BENCHMARK(BM_ImportCommonFile1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadAndInsert1M)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 square outlines with 9 square holes each: 100,000 squares of four
// lines, shuffled and half reversed in the marking.
std::vector<Seg> SquaresWithHoles() {
  std::vector<Seg> out;
  auto square = [&](double x, double y, double size) {
    const TPointD a{x, y}, b{x + size, y}, c{x + size, y + size}, d{x, y + size};
    out.push_back({a, b});
    out.push_back({b, c});
    out.push_back({c, d});
    out.push_back({d, a});
  };
  for (int i = 0; i < 10000; ++i) {
    const double x = (i % 100) * 40.0, y = (i / 100) * 40.0;
    square(x, y, 30);
    for (int h = 0; h < 9; ++h) square(x + 2 + (h % 3) * 10, y + 2 + (h / 3) * 10, 6);
  }
  ShuffleAndReverse(out);
  return out;
}

void Export(benchmark::State& state, bool nest) {
  Marked m(SquaresWithHoles());
  TCadChainGroup chains;
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("qm-bench-export-" + std::to_string(::getpid()) + ".dat"))
                               .string();
  for (auto _ : state) {
    const exchange::TExportReport r = exchange::ExportMarked(m.layout, m.marks, chains, path, nest,
                                                              kDefaultModelSettings.chainTolerance);
    if (r.result != 0 || r.chains != 100000) std::abort();
  }
  std::filesystem::remove(path);
}

void BM_ExportNested100kSquares(benchmark::State& s) { Export(s, true); }
void BM_ExportFlat100kSquares(benchmark::State& s) { Export(s, false); }
BENCHMARK(BM_ExportNested100kSquares)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportFlat100kSquares)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
