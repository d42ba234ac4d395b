// The font editor: Liberation Sans stored as a vector font, ten of its
// letters replaced by drawn ones. The fsync of saving is left out on both
// sides of each comparison (Flush::No):
//   Save + LoadVekFont: at most 1.5 × (writing the same bytes atomically +
//   ReadVekFont); the catalogue's rescan that follows a store is reported
//   apart;
//   one Insert of a 1,000-element letter: at most 3 × (ExportMarked of the
//   same entities + LoadCommonFile).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "app/document.h"
#include "common/mailbox_file.h"
#include "exchange/mailbox_exchange.h"
#include "fonts/catalogue.h"
#include "fonts/font_editor.h"
#include "fonts/letters_file.h"
#include "fonts/ttf_font.h"
#include "fonts/vek_file.h"
#include "model/layout.h"
#include "model/line.h"
#include "platform/atomic_file.h"
#include "platform/faces.h"

namespace {

using namespace qm;
using namespace qm::fonts;

const std::string kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

std::string Dir() {
  static const std::string dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("qm-bench-fontedit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "fonts");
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

// A drawing whose marked entities the editor takes: `sides` lines round a
// closed polygon inside x 20..80, y 0..100.
class TBenchDrawing : public TFontEditorHost {
 public:
  explicit TBenchDrawing(int sides) {
    doc.SetMailDir(Dir());
    doc.New();
    for (int i = 0; i < sides; ++i) {
      const double a = 2 * std::numbers::pi * i / sides, b = 2 * std::numbers::pi * (i + 1) / sides;
      const TPointD p{50 + 30 * std::cos(a), 50 + 50 * std::sin(a)}, q{50 + 30 * std::cos(b), 50 + 50 * std::sin(b)};
      TCadObj* e = doc.Layout().InsertIntoLayer(std::make_unique<TCadLine>(p, q));
      e->Mark();
      doc.MarkGroup().AddMarked(e);
    }
  }
  void ImportLetter(const std::string&) override {}
  void TypeCode(std::uint16_t) override {}
  void WriteMarked(const std::string& mailFile) override { Export(mailFile); }
  exchange::TExportReport Export(const std::string& mailFile) {
    return exchange::ExportMarked(doc.Layout(), doc.MarkGroup(), doc.ChainGroup(), mailFile, false, 0.001,
                                  platform::Flush::No);
  }
  app::TDrawingDocument doc;
};

// Liberation Sans in the editor as a stored vector font with the letters
// of ten codes replaced by drawn ones.
struct TStoredFace {
  TBenchDrawing drawing{12};
  TFontEditor editor{drawing, Dir()};
  std::string file = Dir() + "/fonts/liberation.vek";
  bool ok = false;
  TStoredFace() {
    platform::TFaceInfo info;
    if (!platform::ReadFaceInfo(kLiberation, 0, info).empty()) return;
    TLogFont lf;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    lf.lfFaceName = info.family;
    std::string error;
    auto face = TttfFont::Create(info.family, -2048, lf, {info}, error);
    if (!face) return;
    editor.SetFont(std::move(face), false, "");
    if (!editor.Save("Liberation Vector", file, platform::Flush::No).ok()) return;
    for (std::uint32_t code = 'A'; code < 'A' + 10; ++code) {
      editor.Select(code);
      if (!editor.Insert().ok()) return;
    }
    ok = true;
  }
};

void BM_SaveAndLoad(benchmark::State& state) {
  TStoredFace s;
  if (!s.ok) state.SkipWithError("Liberation Sans is not installed");
  for (auto _ : state) {
    if (!s.editor.Save("Liberation Vector", s.file, platform::Flush::No).ok()) state.SkipWithError("save failed");
    std::unique_ptr<TvekFont> loaded;
    if (!LoadVekFont(s.file, loaded).ok()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded->LetterCount());
  }
  state.counters["letters"] = static_cast<double>(s.editor.Font() ? s.editor.Font()->LetterCount() : 0);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.file));
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes written atomically and parsed.
void BM_WriteAndReadSameBytes(benchmark::State& state) {
  TStoredFace s;
  if (!s.ok) state.SkipWithError("Liberation Sans is not installed");
  s.editor.Save("Liberation Vector", s.file, platform::Flush::No);
  const std::string bytes = ReadAll(s.file);
  const std::string target = Dir() + "/copy.vek";
  for (auto _ : state) {
    platform::WriteFileAtomically(target, bytes, platform::Flush::No);
    TVekStatus st;
    auto font = ReadVekFont(bytes, st);
    if (!font) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(font->LetterCount());
  }
}
BENCHMARK(BM_WriteAndReadSameBytes)->Unit(benchmark::kMillisecond);

// What follows a store: the catalogue read again (the stored font among
// the shipped ones and the installed faces).
void BM_RescanAfterStore(benchmark::State& state) {
  TStoredFace s;
  if (!s.ok) state.SkipWithError("Liberation Sans is not installed");
  TCatalogueOptions o;
  o.fontsDir = Dir() + "/fonts";
  o.shippedDir = ShippedFontsDir();
  for (auto _ : state) {
    TFontList list;
    list.Rescan(o);
    benchmark::DoNotOptimize(list.Items.size());
  }
}
BENCHMARK(BM_RescanAfterStore)->Unit(benchmark::kMillisecond);

// One Insert of the marked 1,000-element letter: exported, read back,
// normalised, its kerning outline built, into the font.
void BM_InsertLetter1000(benchmark::State& state) {
  TBenchDrawing drawing(1000);
  TFontEditor editor(drawing, Dir());
  editor.New();
  editor.Select('A');
  for (auto _ : state)
    if (!editor.Insert().ok()) state.SkipWithError("insert failed");
  state.counters["elements"] = 1000;
}
BENCHMARK(BM_InsertLetter1000)->Unit(benchmark::kMicrosecond);

// The yardstick: the same entities exported and the file read back.
void BM_ExportAndLoadCommon1000(benchmark::State& state) {
  TBenchDrawing drawing(1000);
  const std::string mail = MailLetPath(Dir());
  for (auto _ : state) {
    if (drawing.Export(mail).result != 0) state.SkipWithError("export failed");
    TCommonReadResult r = LoadCommonFile(mail, true);
    benchmark::DoNotOptimize(r.galaxy);
  }
}
BENCHMARK(BM_ExportAndLoadCommon1000)->Unit(benchmark::kMicrosecond);

}  // namespace
