// Arranging a 10,000-character line ("W" spacing): along a curve of 1,000
// lines and arcs, and on an ellipse, against laying the same line out
// straight; and the curve's 20,000 point lookups against one plain walk.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "text/tools/arrange.h"
#include "text/tools/ellipse.h"

namespace {

using namespace qm;

struct Setup {
  test::TFakeFonts fonts;
  text::TTextLayout text{&fonts};
  Setup() {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.Params.kernMode = 'W';
    text.StartLine(0, 0, 0, 0);
    for (int i = 0; i < 10000; ++i) text.Key('H');
    text.Mark();
  }
  text::TBaseLine& Line() { return *text.Paragraphs[0]->Lines[0]; }
};

// 500 lines and 500 quarter arcs in a zigzag.
text::TCurvePath Curve() {
  text::TCurvePath p;
  TPointD at{0, 0};
  for (int i = 0; i < 500; ++i) {
    const TPointD next{at.x + 10, at.y};
    p.AddLine(at, next);
    const double s = i % 2 ? -1 : 1;
    p.AddArc({next.x, next.y + 5 * s}, 5, s > 0 ? -HalfPi : HalfPi, s * HalfPi);
    at = {next.x + 5, next.y + 5 * s};
  }
  return p;
}

void BM_RelayoutStraight(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    s.Line().Relayout();
    for (auto& c : s.Line().Chars) c->RebuildMembers();
  }
}
BENCHMARK(BM_RelayoutStraight)->Unit(benchmark::kMillisecond);

void BM_PutAlongCurve(benchmark::State& state) {
  Setup s;
  const text::TCurvePath path = Curve();
  for (auto _ : state) text::PutAlongCurve(s.text, path);
}
BENCHMARK(BM_PutAlongCurve)->Unit(benchmark::kMillisecond);

void BM_PutOnEllipse(benchmark::State& state) {
  Setup s;
  text::TEllipseSettings e;
  e.width = 8000;
  e.height = 5000;
  for (auto _ : state) text::PutOnEllipse(s.text, e, {0, 0});
}
BENCHMARK(BM_PutOnEllipse)->Unit(benchmark::kMillisecond);

std::vector<double> Distances(const text::TCurvePath& path) {
  std::vector<double> d;
  for (int i = 0; i < 20000; ++i) d.push_back(path.Length() * i / 20000.0);
  return d;
}

// 20,000 independent lookups (each through the curve's index of steps)...
void BM_CurveLookups(benchmark::State& state) {
  const text::TCurvePath path = Curve();
  const std::vector<double> d = Distances(path);
  for (auto _ : state) {
    double sum = 0;
    for (double x : d) sum += path.At(x).x;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CurveLookups)->Unit(benchmark::kMicrosecond);

// ... against one plain walk over the pieces.
void BM_CurvePlainWalk(benchmark::State& state) {
  const text::TCurvePath path = Curve();
  const std::vector<double> d = Distances(path);
  std::vector<TPointD> out;
  for (auto _ : state) {
    path.Walk(d, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CurvePlainWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
