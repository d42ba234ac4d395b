// DXF texts: 100,000 TEXT entities of 8 characters (every justification,
// turned every way, a tenth of them in turned INSERTs of a block) beside
// 100,000 LINEs, typed in Hershey Sans.
//   reading the file with its texts: at most 1.5 × dxflib reading it with
//   its text callbacks;
//   the text part of opening the file (full − without texts) with kerning
//   "W": at most 1.5 × TTextLayout::LoadRecords of the same characters (each
//   line laid out once); with kerning "K" reported only.
#include <benchmark/benchmark.h>
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/config.h"
#include "app/converter_setup.h"
#include "app/document.h"
#include "exchange/engines.h"
#include "exchange/formats/converter.h"
#include "exchange/formats/dxf_reader.h"
#include "text/font_dir_source.h"
#include "text/text_layout.h"

namespace {

using namespace qm;
using namespace qm::exchange::formats;

constexpr int kTexts = 100000, kInsertTexts = 10, kInserts = kTexts / 10 / kInsertTexts;

std::string Dir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qm-bench-dxftext-" + std::to_string(::getpid()));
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

void Pair(std::string& s, int code, std::string_view v) {
  s += std::to_string(code);
  s += '\n';
  s += v;
  s += '\n';
}

void Num(std::string& s, int code, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  Pair(s, code, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

// A TEXT of 8 characters; justification and angle vary with `i`.
void Text(std::string& s, int i, double x, double y, const char* layer) {
  static const int kH[] = {0, 1, 2, 4, 0, 1, 2};
  const int h = kH[i % 7], v = (i / 7) % 4;
  char str[16];
  std::snprintf(str, sizeof str, "Qm%06d", i % 1000000);
  Pair(s, 0, "TEXT");
  Pair(s, 8, layer);
  Num(s, 10, x);
  Num(s, 20, y);
  Num(s, 30, 0);
  Num(s, 40, 2.5);
  Pair(s, 1, str);
  Num(s, 50, (i * 37) % 360);
  if (h != 0 || v != 0) {
    Pair(s, 72, std::to_string(h));
    Num(s, 11, x);
    Num(s, 21, y);
    Num(s, 31, 0);
    Pair(s, 73, std::to_string(v));
  }
}

const std::string& TextFile() {
  static const std::string path = [] {
    std::string s;
    Pair(s, 0, "SECTION");
    Pair(s, 2, "BLOCKS");
    Pair(s, 0, "BLOCK");
    Pair(s, 8, "0");
    Pair(s, 2, "LABELS");
    Pair(s, 70, "0");
    Num(s, 10, 0);
    Num(s, 20, 0);
    Num(s, 30, 0);
    for (int k = 0; k < kInsertTexts; ++k) Text(s, k, 0, k * 4.0, "0");
    Pair(s, 0, "ENDBLK");
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "SECTION");
    Pair(s, 2, "ENTITIES");
    for (int i = 0; i < kTexts - kInserts * kInsertTexts; ++i)
      Text(s, i, (i % 300) * 30.0, (i / 300) * 5.0, "TEXTS");
    for (int i = 0; i < kInserts; ++i) {
      Pair(s, 0, "INSERT");
      Pair(s, 8, "TEXTS");
      Pair(s, 2, "LABELS");
      Num(s, 10, (i % 40) * 100.0);
      Num(s, 20, -100.0 - (i / 40) * 60.0);
      Num(s, 30, 0);
      Num(s, 50, (i * 23) % 360);
    }
    for (int i = 0; i < 100000; ++i) {
      Pair(s, 0, "LINE");
      Pair(s, 8, "LINES");
      Num(s, 10, (i % 500) * 2.0);
      Num(s, 20, (i / 500) * 2.0);
      Num(s, 30, 0);
      Num(s, 11, (i % 500) * 2.0 + 1.5);
      Num(s, 21, (i / 500) * 2.0 + 1.0);
      Num(s, 31, 0);
    }
    Pair(s, 0, "ENDSEC");
    Pair(s, 0, "EOF");
    const std::string p = Dir() + "/texts.dxf";
    std::ofstream(p, std::ios::binary) << s;
    return p;
  }();
  return path;
}

// dxflib with its text callbacks: the strings and the placements kept.
struct TTextCallbacks : DL_CreationAdapter {
  std::size_t characters = 0, lines = 0, inserts = 0;
  double sum = 0;
  void addText(const DL_TextData& d) override {
    characters += d.text.size();
    sum += d.ipx + d.ipy + d.height + d.angle;
  }
  void addLine(const DL_LineData& d) override {
    ++lines;
    sum += d.x1;
  }
  void addInsert(const DL_InsertData& d) override {
    ++inserts;
    sum += d.angle;
  }
};

void BM_DxflibReadWithTexts(benchmark::State& state) {
  const std::string& path = TextFile();
  for (auto _ : state) {
    TTextCallbacks cb;
    DL_Dxf dxf;
    benchmark::DoNotOptimize(dxf.in(path, &cb));
    state.counters["characters"] = static_cast<double>(cb.characters);
  }
  state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_DxflibReadWithTexts)->Unit(benchmark::kMillisecond);

void BM_ReadWithTexts(benchmark::State& state) {
  const std::string& path = TextFile();
  for (auto _ : state) {
    const std::string bytes = ReadAll(path);
    TForeignModel model;
    TConvertReport report;
    if (ReadDxf({}, bytes, {}, model, report) != TConvertStatus::Ok) state.SkipWithError(report.message.c_str());
    state.counters["texts"] = static_cast<double>(model.texts.size());
  }
}
BENCHMARK(BM_ReadWithTexts)->Unit(benchmark::kMillisecond);

text::FontRec HersheySans() { return text::FontRec{1, "Hershey Sans", 0, 0, 1}; }

// A document that opens DXF files through the converter, with or without
// their texts, typed with the kerning mode asked for.
struct TOpener {
  bool texts;
  TConverter converter{[this] {
    TConvertSettings s = app::ConverterSettings(app::TConfig{}, platform::ColorTable::FromDefaultPalette(), Dir());
    s.texts = texts;
    return s;
  }};
  exchange::EngineRegistry engines;
  app::TDrawingDocument doc;
  std::uint8_t kern;
  TOpener(bool withTexts, std::uint8_t kernMode) : texts(withTexts), kern(kernMode) {
    RegisterConverter(engines, converter);
    doc.SetEngines(&engines, &converter);
    doc.SetMailDir(Dir());
    doc.SetFontSource(std::make_unique<text::TDirFontSource>(std::vector<std::string>{QM_SHIPPED_FONTS_DIR}));
  }
  int Open() {
    doc.New();
    doc.Text().Params.font = HersheySans();
    doc.Text().Params.kernMode = kern;
    return doc.Load(TextFile(), app::TFileKind::Converter);
  }
};

// Opening the file: geometry, and the texts typed (range(0) 1) or not;
// range(1) the kerning mode.
void BM_Open(benchmark::State& state) {
  TOpener o(state.range(0) != 0, static_cast<std::uint8_t>(state.range(1)));
  for (auto _ : state)
    if (o.Open() != 0) state.SkipWithError("open failed");
  state.counters["characters"] = static_cast<double>(o.doc.Text().CharacterCount());
  state.counters["baselines"] = static_cast<double>(o.doc.LastDxfTextReport().baselines);
}
BENCHMARK(BM_Open)->Args({0, 'W'})->Args({1, 'W'})->Args({1, 'K'})->Unit(benchmark::kMillisecond);

// The yardstick: the same characters (as the opened file's text saves
// them) loaded from their records, each line laid out once.
void BM_LoadRecords(benchmark::State& state) {
  TOpener o(true, static_cast<std::uint8_t>(state.range(0)));
  if (o.Open() != 0) state.SkipWithError("open failed");
  const TTextRecords records = o.doc.Text().ToRecords();
  text::TDirFontSource fonts({QM_SHIPPED_FONTS_DIR});
  for (auto _ : state) {
    text::TTextLayout t(&fonts);
    t.LoadRecords(records, 1);
    benchmark::DoNotOptimize(t.CharacterCount());
  }
  state.counters["characters"] = static_cast<double>(records.CharacterCount());
}
BENCHMARK(BM_LoadRecords)->Arg('W')->Arg('K')->Unit(benchmark::kMillisecond);

}  // namespace
