// Foreign formats: DXF import and export against their yardsticks.
//
// The file is made here: 100,000 LINE, ARC, CIRCLE and bulged LWPOLYLINE
// entities on two layers, written as a current CAD program writes them
// (handles, subclass markers), about 20 MB.
//   B: dxflib reads it through an adapter that does nothing.
//   our reader alone: at most 1.0 × B;
//   the whole import (converter, mail.cnv, import into a drawing): at most
//   2.0 × B and under 1 s.
//   export of 100,000 entities: at most 3 × formatting the same numbers with
//   std::to_chars into one buffer written at once; the whole Save As DXF
//   (marking, chains, mail.cnv, converter) under 1 s.
//   one LWPOLYLINE of 1,000,000 vertices through reader and chaining: < 3 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/config.h"
#include "app/converter_setup.h"
#include "app/document.h"
#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/formats/converter.h"
#include "exchange/formats/dxf_reader.h"
#include "exchange/formats/dxf_writer.h"
#include "exchange/mailbox_exchange.h"
#include "model/group.h"
#include "model/layout.h"
#include "platform/atomic_file.h"

namespace {

using namespace qm::exchange::formats;

std::string Dir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qm-bench-formats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Num(std::string& s, int code, double v) {
  char buf[32];
  s += std::to_string(code);
  s += '\n';
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, r.ptr);
  s += '\n';
}

void Common(std::string& s, const char* kind, const char* sub, int handle, const char* layer) {
  char h[16];
  std::snprintf(h, sizeof h, "%X", handle);
  s += "  0\n";
  s += kind;
  s += "\n  5\n";
  s += h;
  s += "\n330\n1F\n100\nAcDbEntity\n  8\n";
  s += layer;
  s += "\n100\n";
  s += sub;
  s += '\n';
}

// The 100,000-entity file.
const std::string& BigFile() {
  static const std::string path = [] {
    std::string s = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1024\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n";
    s += "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n2\n";
    s += "  0\nLAYER\n  2\nCUT\n 70\n0\n 62\n1\n  6\nContinuous\n  0\nLAYER\n  2\nENGRAVE\n 70\n0\n 62\n5\n  6\nContinuous\n";
    s += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int i = 0; i < 100000; ++i) {
      const char* layer = i % 2 ? "CUT" : "ENGRAVE";
      switch (i % 4) {
        case 0:
          Common(s, "LINE", "AcDbLine", 0x100 + i, layer);
          Num(s, 10, u(rng)); Num(s, 20, u(rng)); Num(s, 30, 0);
          Num(s, 11, u(rng)); Num(s, 21, u(rng)); Num(s, 31, 0);
          break;
        case 1:
          Common(s, "ARC", "AcDbCircle", 0x100 + i, layer);
          Num(s, 10, u(rng)); Num(s, 20, u(rng)); Num(s, 30, 0); Num(s, 40, 1 + u(rng) / 100);
          s += "100\nAcDbArc\n";
          Num(s, 50, u(rng) / 3); Num(s, 51, u(rng) / 3);
          break;
        case 2:
          Common(s, "CIRCLE", "AcDbCircle", 0x100 + i, layer);
          Num(s, 10, u(rng)); Num(s, 20, u(rng)); Num(s, 30, 0); Num(s, 40, 1 + u(rng) / 100);
          break;
        default:
          Common(s, "LWPOLYLINE", "AcDbPolyline", 0x100 + i, layer);
          s += " 90\n4\n 70\n1\n 43\n0\n";
          for (int k = 0; k < 4; ++k) {
            Num(s, 10, u(rng)); Num(s, 20, u(rng));
            if (k % 2) Num(s, 42, 0.4);
          }
      }
    }
    s += "  0\nENDSEC\n  0\nEOF\n";
    const std::string p = Dir() + "/big.dxf";
    std::ofstream(p, std::ios::binary) << s;
    return p;
  }();
  return path;
}

struct TNoop : DL_CreationAdapter {};

void BM_DxflibRead(benchmark::State& state) {
  const std::string& path = BigFile();
  for (auto _ : state) {
    TNoop noop;
    DL_Dxf dxf;
    benchmark::DoNotOptimize(dxf.in(path, &noop));
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_DxflibRead)->Unit(benchmark::kMillisecond);

void BM_OurReader(benchmark::State& state) {
  const std::string& path = BigFile();
  for (auto _ : state) {
    const std::string bytes = ReadAll(path);
    TForeignModel model;
    TConvertReport report;
    if (ReadDxf({}, bytes, {}, model, report) != TConvertStatus::Ok) state.SkipWithError(report.message.c_str());
    benchmark::DoNotOptimize(model);
  }
}
BENCHMARK(BM_OurReader)->Unit(benchmark::kMillisecond);

// Converter, mail.cnv, and the import into a drawing.
void BM_FullImport(benchmark::State& state) {
  const std::string& path = BigFile();
  TConvertSettings settings;
  settings.mailDir = Dir();
  const TFormatTable table = DefaultFormatTable();
  for (auto _ : state) {
    TConvertReport report;
    if (Convert(table, kDxfImport, {path, 0.001}, settings, report) != 0) state.SkipWithError(report.message.c_str());
    qm::TCadLayout layout;
    layout.AddLayer("", 1);
    qm::TMarkGroup marked;
    const auto r = qm::exchange::ImportCommonFile(layout, Dir() + "/mail.cnv", marked);
    marked.ClearMarked();
    std::filesystem::remove(Dir() + "/mail.cnv");
    state.counters["entities"] = r.created;
  }
}
BENCHMARK(BM_FullImport)->Unit(benchmark::kMillisecond);

// The galaxy of the big file, as an export reads it from mail.cnv.
std::unique_ptr<qm::TCommonGalaxy> BigGalaxy() {
  const std::string bytes = ReadAll(BigFile());
  TForeignModel model;
  TConvertReport report;
  ReadDxf({}, bytes, {}, model, report);
  auto galaxy = std::make_unique<qm::TCommonGalaxy>(0, qm::kCommonVersionExport);
  ModelToGalaxy(model, {}, 0.001, *galaxy, report);
  return galaxy;
}

void BM_ExportDxf(benchmark::State& state) {
  const auto galaxy = BigGalaxy();
  const std::string target = Dir() + "/out.dxf";
  for (auto _ : state) {
    std::string out;
    TConvertReport report;
    WriteDxf(*galaxy, {}, out, report);
    qm::platform::WriteFileAtomically(target, out, qm::platform::Flush::No);
    state.counters["MB"] = static_cast<double>(out.size()) / 1e6;
  }
}
BENCHMARK(BM_ExportDxf)->Unit(benchmark::kMillisecond);

// The yardstick: the same coordinates through std::to_chars into one buffer,
// written at once.
void BM_ToCharsSameNumbers(benchmark::State& state) {
  const auto galaxy = BigGalaxy();
  std::vector<float> numbers;
  for (const auto& g : galaxy->Groups())
    for (const auto& c : g->Root().Children())
      for (const auto& e : c->Entities()) numbers.insert(numbers.end(), {e->P1.x, e->P1.y, e->P2.x, e->P2.y});
  const std::string target = Dir() + "/numbers.txt";
  for (auto _ : state) {
    std::string out;
    out.reserve(numbers.size() * 12);
    char buf[32];
    for (float v : numbers) {
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
      out.append(buf, r.ptr);
      out += '\n';
    }
    qm::platform::WriteFileAtomically(target, out, qm::platform::Flush::No);
  }
}
BENCHMARK(BM_ToCharsSameNumbers)->Unit(benchmark::kMillisecond);

// The whole Save As DXF of the program: the 100,000 entities marked,
// chained, written to mail.cnv, converted and written to the target.
void BM_SaveAsDxf(benchmark::State& state) {
  qm::exchange::formats::TConverter converter([] {
    return qm::app::ConverterSettings(qm::app::TConfig{}, qm::platform::ColorTable::FromDefaultPalette(), Dir());
  });
  qm::exchange::EngineRegistry engines;
  qm::exchange::formats::RegisterConverter(engines, converter);
  qm::app::TDrawingDocument doc;
  doc.SetEngines(&engines, &converter);
  doc.SetMailDir(Dir());
  doc.New();
  if (doc.Load(BigFile(), qm::app::TFileKind::Converter) != 0) state.SkipWithError("import failed");
  qm::TCadLayout& layout = doc.Layout();
  for (int i = 0; i < layout.LayerCount(); ++i)
    for (qm::TCadObj* e : layout.LayerAt(i)->Members()) {
      e->Mark();
      doc.MarkGroup().AddMarked(e);
    }
  const std::string target = Dir() + "/saved.dxf";
  for (auto _ : state)
    if (doc.Save(target, qm::app::TFileKind::Export) != 0) state.SkipWithError(doc.LastSaveMessage().c_str());
}
BENCHMARK(BM_SaveAsDxf)->Unit(benchmark::kMillisecond);

// One LWPOLYLINE of N vertices through the reader and the chaining.
void BM_LongPolyline(benchmark::State& state) {
  const auto n = state.range(0);
  std::string s = "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nL\n90\n" + std::to_string(n) + "\n70\n0\n";
  for (std::int64_t i = 0; i < n; ++i) {
    Num(s, 10, static_cast<double>(i) * 0.01);
    Num(s, 20, (i % 2) * 0.5);
    if (i % 3 == 0) Num(s, 42, 0.2);
  }
  s += "0\nENDSEC\n0\nEOF\n";
  for (auto _ : state) {
    TForeignModel model;
    TConvertReport report;
    ReadDxf({}, s, {}, model, report);
    qm::TCommonGalaxy galaxy(0, qm::kCommonVersionExport);
    ModelToGalaxy(model, {}, 0.001, galaxy, report);
    benchmark::DoNotOptimize(galaxy.CountEntities());
  }
}
BENCHMARK(BM_LongPolyline)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Ten times the vertices, only when asked for (`scripts/bench --long`): the
// file alone is about 300 MB. Target: at most 12 times the 1,000,000 case.
const bool kLongCase = [] {
  const char* v = std::getenv("QM_BENCH_LONG");
  if (v && std::string_view(v) == "1")
    benchmark::RegisterBenchmark("BM_LongPolyline", BM_LongPolyline)
        ->Arg(10'000'000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  return true;
}();

}  // namespace
