// The HPGL and SVG readers against their yardsticks: 1,000,000 PD points
// against std::from_chars on the same numbers (target: within 3×), and
// 100,000 SVG paths against expat parsing them with no handlers (target:
// within 3×).
#include <benchmark/benchmark.h>
#include <expat.h>

#include <charconv>
#include <string>

#include "exchange/formats/hpgl.h"
#include "exchange/formats/svg.h"

namespace {

using namespace qm::exchange::formats;

// Builds an HPGL text and an SVG text once each, in function statics, and times each reader beside
// a baseline that does only the parsing core over the same bytes. Each benchmark fetches its text
// before its timed loop, so generating it is never timed. After each loop, Bytes() reports
// throughput and the input's size.
constexpr int kPoints = 1'000'000;
constexpr int kPaths = 100'000;

const std::string& Hpgl() {
  static const std::string text = [] {
    std::string s = "IN;SP1;PU0,0;PD";
    unsigned x = 12345;
    for (int i = 0; i < kPoints; ++i) {
      // Unsigned arithmetic wraps, and the seed is fixed, so every run produces the same points.
      x = x * 1103515245u + 12345u;
      s += std::to_string((x >> 8) % 400000) + ',' + std::to_string((x >> 4) % 300000);
      // The commas join all the pairs, and a semicolon after the last pair closes the PD command,
      // so PD carries exactly kPoints points.
      s += i + 1 < kPoints ? ',' : ';';
    }
    return s + "PU;SP0;\n";
  }();
  return text;
}

const std::string& Svg() {
  static const std::string text = [] {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"1000mm\" height=\"1000mm\" "
        "viewBox=\"0 0 1000 1000\">\n";
    for (int layer = 0; layer < 2; ++layer) {
      s += "<g inkscape:groupmode=\"layer\" inkscape:label=\"L" + std::to_string(layer) + "\" stroke=\"" +
           (layer ? "#ff0000" : "#0000ff") + "\" fill=\"none\">\n";
      // Layer 0 takes the even i and layer 1 the odd ones, so each layer holds half of kPaths.
      for (int i = layer; i < kPaths; i += 2) {
        // Places the paths on a grid 300 wide with a pitch of 3; for example, i = 301 gives x = 3,
        // y = 3.
        const int x = i % 300 * 3, y = i / 300 * 3;
        const std::string X = std::to_string(x), Y = std::to_string(y);
        // Within each layer, i % 4 alternates between the two kinds: i = 0 is an absolute path
        // with an arc, and i = 2 is a relative path moved by a transform.
        if (i % 4 < 2) {
          s += "<path d=\"M" + X + ' ' + Y + "L" + std::to_string(x + 2) + ' ' + Y + " " + std::to_string(x + 2) +
               ' ' + std::to_string(y + 1) + "A1 1 0 0 1 " + X + ' ' + std::to_string(y + 1) + "Z\"/>\n";
        } else {
          s += "<path transform=\"translate(" + X + ',' + Y + ")\" d=\"M0.5 0.25l1.25 0c0.5 0 0.75 0.5 0.75 1v0.5h-2z\"/>\n";
        }
      }
      s += "</g>\n";
    }
    return s + "</svg>\n";
  }();
  return text;
}

void Bytes(benchmark::State& state, const std::string& s) {
  // Multiplying by the iteration count lets the library report bytes per second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(s.size()));
  state.counters["MB"] = static_cast<double>(s.size()) / 1e6;
}

// The yardstick: every number of the file through std::from_chars.
void BM_HpglFromChars(benchmark::State& state) {
  const std::string& s = Hpgl();
  for (auto _ : state) {
    double sum = 0;
    // Parsing starts after the first "PD", and each number's trailing comma or semicolon is
    // skipped by r.ptr + 1.
    const char* p = s.data() + s.find("PD") + 2;
    const char* end = s.data() + s.size();
    while (p < end) {
      double v;
      const auto r = std::from_chars(p, end, v);
      // After the last ';', from_chars meets "PU" and fails, which ends the scan.
      if (r.ec != std::errc()) break;
      sum += v;
      p = r.ptr + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
  Bytes(state, s);
}
BENCHMARK(BM_HpglFromChars)->Unit(benchmark::kMillisecond);

void BM_ReadHpgl(benchmark::State& state) {
  const std::string& s = Hpgl();
  for (auto _ : state) {
    TForeignModel model;
    TConvertReport report;
    if (ReadHpgl("bench.plt", s, {}, model, report) != TConvertStatus::Ok) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(model.layers.data());
  }
  Bytes(state, s);
}
BENCHMARK(BM_ReadHpgl)->Unit(benchmark::kMillisecond);

// The yardstick: expat with no handlers over the same bytes.
void BM_SvgExpatOnly(benchmark::State& state) {
  const std::string& s = Svg();
  for (auto _ : state) {
    XML_Parser p = XML_ParserCreate(nullptr);
    // With no handlers registered, expat only tokenizes, and the final argument 1 marks this
    // buffer as the whole document.
    if (XML_Parse(p, s.data(), static_cast<int>(s.size()), 1) != XML_STATUS_OK) state.SkipWithError("parse failed");
    XML_ParserFree(p);
  }
  Bytes(state, s);
}
BENCHMARK(BM_SvgExpatOnly)->Unit(benchmark::kMillisecond);

void BM_ReadSvg(benchmark::State& state) {
  const std::string& s = Svg();
  for (auto _ : state) {
    TForeignModel model;
    TConvertReport report;
    if (ReadSvg("bench.svg", s, {}, model, report) != TConvertStatus::Ok) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(model.layers.data());
  }
  Bytes(state, s);
}
BENCHMARK(BM_ReadSvg)->Unit(benchmark::kMillisecond);

}  // namespace
