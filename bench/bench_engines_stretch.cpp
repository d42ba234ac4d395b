// The envelope stretch: 10,000 closed chains of 100 segments (50 lines, 50
// arcs of 15°) on a 100 × 100 grid, stretched into an envelope with bent
// edges (arcs in both directions), against mapping every vertex of the same
// chains flattened within the same chord error through the same patch.
// Target: the engine core within 3× the mapping. Two references: the
// mapping alone over vertices flattened beforehand into one array
// (BM_MapFlattenedVertices, the strict one), and the walk, flattening and
// mapping together (BM_FlattenAndMapVertices); BM_WalkEntities shows what
// merely reading the galaxy's objects costs.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/engines/stretch_engine.h"

namespace {

using namespace qm;

constexpr int kGrid = 100;
constexpr int kSegments = 100;
constexpr double kArcSweep = 15 * Pi / 180;
constexpr double kTolerance = 0.001;

std::unique_ptr<TCommonGalaxy> Chains() {
  auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  auto group = std::make_unique<TCommonGroup>("Layer 1", 0, 1);
  const auto bulge = static_cast<float>(std::tan(kArcSweep / 4));
  for (int c = 0; c < kGrid * kGrid; ++c) {
    const double cx = c % kGrid + 0.5, cy = c / kGrid + 0.5, r = 0.4;
    auto chain = std::make_unique<TCommonChain>(group->ChainTotal(), 0, 1, nullptr);
    auto at = [&](int k) {
      const double a = TwoPi * (k % kSegments) / kSegments;
      return Vec3f{static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)), 0};
    };
    for (int k = 0; k < kSegments; ++k) {
      if (k % 2) chain->AppendEntity(std::make_unique<TCommonArc>(at(k), 0, bulge, at(k + 1)));
      else chain->AppendEntity(std::make_unique<TCommonLine>(at(k), 0, at(k + 1)));
    }
    chain->JoinAndStoreEnds(0.001f);
    group->AddChain(std::move(chain), false);
  }
  galaxy->AddGroup(std::move(group));
  galaxy->RecalcExtent(false, false);
  return galaxy;
}

// Handles 1–8 of a 100 × 100 box around the grid with its middles pushed out.
std::array<std::unique_ptr<TCommonSpline>, 4> Envelope() {
  const std::array<TPointD, 8> h{TPointD{0, 0}, {50, -15}, {100, 0}, {115, 50},
                                 {100, 100}, {50, 115}, {0, 100}, {-15, 50}};
  std::array<std::unique_ptr<TCommonSpline>, 4> edges;
  for (int k = 0; k < 4; ++k) {
    const TPointD s = h[static_cast<std::size_t>(2 * k)], m = h[static_cast<std::size_t>(2 * k + 1)],
                  e = h[static_cast<std::size_t>((2 * k + 2) % 8)];
    double d = std::atan2(e.y - m.y, e.x - m.x) - std::atan2(m.y - s.y, m.x - s.x);
    if (d > Pi) d -= TwoPi;
    if (d <= -Pi) d += TwoPi;
    edges[static_cast<std::size_t>(k)] =
        std::make_unique<TCommonSpline>(ToF(s), 0, static_cast<float>(std::cos(d / 2)), ToF(e), ToF(m));
  }
  return edges;
}

void BM_StretchEngine(benchmark::State& state) {
  const auto galaxy = Chains();
  const auto edges = Envelope();
  const std::array<const TCommonSpline*, 4> e{edges[0].get(), edges[1].get(), edges[2].get(), edges[3].get()};
  std::int64_t vertices = 0;
  for (auto _ : state) {
    exchange::TStretchResult r = exchange::StretchGalaxy(*galaxy, e, kTolerance, 1);
    if (r.status != exchange::kEngineOk) state.SkipWithError("the stretch failed");
    vertices = r.vertices;
    benchmark::DoNotOptimize(r.galaxy);
    // Freeing the result is its reader's part, not the engine's.
    state.PauseTiming();
    r.galaxy.reset();
    state.ResumeTiming();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_StretchEngine)->Unit(benchmark::kMillisecond);

// The reference: the chains flattened in their own plane within the same
// chord error (e = T/2 here) outside the timing, every vertex mapped once:
// the stricter reference.
void BM_MapFlattenedVertices(benchmark::State& state) {
  const auto galaxy = Chains();
  const auto edges = Envelope();
  std::array<exchange::TPatchEdge, 4> pe;
  for (std::size_t k = 0; k < 4; ++k)
    pe[k] = {edges[k]->P1.XY(), edges[k]->Control.XY(), edges[k]->P2.XY(), edges[k]->Weight};
  Vec3f mn, mx;
  galaxy->GetExtent(mn, mx);
  const exchange::TCoonsPatch patch(pe, mn.XY(), mx.XY());
  const double e = kTolerance / 2;
  // Flattened once, outside the timing: the reference is the mapping.
  std::vector<TPointD> points;
  for (const auto& chain : galaxy->Groups()[0]->Root().Children()) {
    for (const auto& ent : chain->Entities()) {
      points.push_back(ent->P1.XY());
      if (ent->ClassKind() == kCommonArc) {
        const auto& a = static_cast<const TCommonArc&>(*ent);
        TArcRec rec;
        if (a.Geometry(rec)) {
          const double r = std::fabs(rec.Radius);
          const double step = 2 * std::acos(std::max(-1.0, 1 - e / r));
          const int n = std::max(1, static_cast<int>(std::ceil(a.Sweep() / step)));
          for (int i = 1; i < n; ++i) {
            const Vec3d p = a.PointAtFraction(static_cast<double>(i) / n);
            points.push_back({p.x, p.y});
          }
        }
      }
    }
  }
  for (auto _ : state) {
    double sum = 0;
    for (const TPointD& p : points) {
      const TPointD q = patch.Map(p);
      sum += q.x + q.y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["vertices"] = static_cast<double>(points.size());
}
BENCHMARK(BM_MapFlattenedVertices)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// What reading every entity of the galaxy once costs (the objects lie
// scattered in memory): the floor under any engine over common geometry.
void BM_WalkEntities(benchmark::State& state) {
  const auto galaxy = Chains();
  for (auto _ : state) {
    double sum = 0;
    for (const auto& chain : galaxy->Groups()[0]->Root().Children())
      for (const auto& ent : chain->Entities()) sum += ent->P2.x + ent->P2.y;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_WalkEntities)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The same reference with the flattening inside the timing: every entity
// of the galaxy walked, arcs cut into chords within the chord error, every
// vertex mapped.
void BM_FlattenAndMapVertices(benchmark::State& state) {
  const auto galaxy = Chains();
  const auto edges = Envelope();
  std::array<exchange::TPatchEdge, 4> pe;
  for (std::size_t k = 0; k < 4; ++k)
    pe[k] = {edges[k]->P1.XY(), edges[k]->Control.XY(), edges[k]->P2.XY(), edges[k]->Weight};
  Vec3f mn, mx;
  galaxy->GetExtent(mn, mx);
  const exchange::TCoonsPatch patch(pe, mn.XY(), mx.XY());
  const double e = kTolerance / 2;
  std::int64_t count = 0;
  for (auto _ : state) {
    double sum = 0;
    count = 0;
    for (const auto& chain : galaxy->Groups()[0]->Root().Children()) {
      for (const auto& ent : chain->Entities()) {
        const TPointD q = patch.Map(ent->P1.XY());
        sum += q.x + q.y;
        ++count;
        if (ent->ClassKind() != kCommonArc) continue;
        const auto& a = static_cast<const TCommonArc&>(*ent);
        TArcRec rec;
        if (!a.Geometry(rec)) continue;
        const double r = std::fabs(rec.Radius);
        const double step = 2 * std::acos(std::max(-1.0, 1 - e / r));
        const int n = std::max(1, static_cast<int>(std::ceil(a.Sweep() / step)));
        for (int i = 1; i < n; ++i) {
          const Vec3d p = a.PointAtFraction(static_cast<double>(i) / n);
          const TPointD m = patch.Map({p.x, p.y});
          sum += m.x + m.y;
          ++count;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["vertices"] = static_cast<double>(count);
}
BENCHMARK(BM_FlattenAndMapVertices)->Unit(benchmark::kMillisecond);

}  // namespace
