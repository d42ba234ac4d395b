// TrueType and OpenType letters and the catalogue's rescan. Each benchmark
// times its own baseline in the same run and reports the ratio next to its
// target, so the figures hold on any machine:
//   outline to contours ≤ 4 × FT_Load_Glyph + FT_Outline_Decompose with
//   counting callbacks (Liberation Sans "O", "g"), ≤ 12 × for Nimbus Sans
//   "O" (cubics); a whole letter with its kerning outline over the printable
//   ASCII codes of Liberation Sans < 100 µs; a cached letter with 6,000
//   letters cached ≤ 2 × with 10; a rescan of 500 faces with the face cache
//   < 200 ms and ≤ 10 % of the same with an empty cache.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <unistd.h>

#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fonts/catalogue.h"
#include "fonts/ttf_font.h"

using namespace qm;
using namespace qm::fonts;

namespace {

const std::string kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const std::string kNimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";

std::unique_ptr<TttfFont> OpenFont(const std::string& file) {
  platform::TFaceInfo info;
  platform::ReadFaceInfo(file, 0, info);
  TLogFont lf;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  lf.lfFaceName = info.family;
  std::string error;
  return TttfFont::Create(info.family, static_cast<std::int16_t>(info.unitsPerEm), lf, {info}, error);
}

// FreeType alone: load the glyph unscaled and walk its outline, counting.
struct Baseline {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Baseline(const std::string& file) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, file.c_str(), 0, &face);
  }
  ~Baseline() {
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  int Run(FT_UInt glyph) {
    static const FT_Outline_Funcs funcs = {
        [](const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; },
        [](const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; },
        [](const FT_Vector*, const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; },
        [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* u) { return ++*static_cast<int*>(u), 0; },
        0, 0};
    int count = 0;
    FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP);
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &count);
    return count;
  }
};

// Processor time of this process: the machines that run the benchmarks are
// shared, and a ratio of wall times would measure the neighbours.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class F>
double SecondsPer(int reps, F&& f) {
  const double t0 = CpuSeconds();
  for (int i = 0; i < reps; ++i) f();
  return (CpuSeconds() - t0) / reps;
}

void BM_OutlineToContours(benchmark::State& state) {
  static const struct {
    const std::string* file;
    char code;
    double target;
  } kCases[] = {{&kLiberation, 'O', 4}, {&kLiberation, 'g', 4}, {&kNimbus, 'O', 12}};
  const auto& c = kCases[state.range(0)];
  auto font = OpenFont(*c.file);
  Baseline base(*c.file);
  const FT_UInt glyph = FT_Get_Char_Index(base.face, static_cast<FT_ULong>(c.code));
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    ours += SecondsPer(200, [&] { benchmark::DoNotOptimize(font->BuildLetter(static_cast<std::uint16_t>(c.code), 4, false, false)); });
    theirs += SecondsPer(200, [&] { benchmark::DoNotOptimize(base.Run(glyph)); });
  }
  state.SetLabel(std::string(c.file == &kNimbus ? "Nimbus Sans " : "Liberation Sans ") + c.code);
  state.counters["us_letter"] = ours / static_cast<double>(state.iterations()) * 1e6;
  state.counters["us_freetype"] = theirs / static_cast<double>(state.iterations()) * 1e6;
  state.counters["ratio"] = ours / theirs;
  state.counters["target"] = c.target;
}
BENCHMARK(BM_OutlineToContours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_WholeLetterPrintableAscii(benchmark::State& state) {
  auto font = OpenFont(kLiberation);
  for (auto _ : state)
    for (std::uint16_t code = 32; code < 127; ++code)
      benchmark::DoNotOptimize(font->BuildLetter(code, 4, false, true));
  state.counters["us_per_letter"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 95, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["target_us"] = 100;
}
BENCHMARK(BM_WholeLetterPrintableAscii)->Unit(benchmark::kMillisecond);

void BM_CachedLetter(benchmark::State& state) {
  auto few = OpenFont(kLiberation);
  auto many = OpenFont(kLiberation);
  Baseline base(kLiberation);
  // Codes the face has, under several weights, until 6,000 letters are kept.
  std::vector<std::uint16_t> codes;
  FT_UInt gi;
  for (FT_ULong ch = FT_Get_First_Char(base.face, &gi); gi; ch = FT_Get_Next_Char(base.face, ch, &gi))
    if (ch < 0xFFFF && ch != 13 && ch != 32) codes.push_back(static_cast<std::uint16_t>(ch));
  for (int weight = 1; many->LetterCount() < 6000 && weight <= 9; ++weight)
    for (std::uint16_t code : codes) {
      if (many->LetterCount() >= 6000) break;
      many->GetLetter(code, weight, false);
    }
  for (std::uint16_t code : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}) few->GetLetter(code, 4, false);
  double tFew = 0, tMany = 0;
  for (auto _ : state) {
    tFew += SecondsPer(100000, [&] { benchmark::DoNotOptimize(few->GetLetter('E', 4, false)); });
    tMany += SecondsPer(100000, [&] { benchmark::DoNotOptimize(many->GetLetter('E', 4, false)); });
  }
  state.counters["cached_many"] = static_cast<double>(many->LetterCount());
  state.counters["ns_10"] = tFew / static_cast<double>(state.iterations()) * 1e9;
  state.counters["ns_6000"] = tMany / static_cast<double>(state.iterations()) * 1e9;
  state.counters["ratio"] = tMany / tFew;
  state.counters["target"] = 2;
}
BENCHMARK(BM_CachedLetter)->Unit(benchmark::kMillisecond);

void BM_Rescan500Faces(benchmark::State& state) {
  namespace fs = std::filesystem;
  char tmpl[] = "/tmp/qm-bench-faces-XXXXXX";
  const fs::path root = ::mkdtemp(tmpl);
  const fs::path links = root / "faces";
  fs::create_directories(links);
  std::vector<fs::path> files;
  for (const char* dir : {"/usr/share/fonts/truetype", "/usr/share/fonts/opentype"})
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && (e.path().extension() == ".ttf" || e.path().extension() == ".otf"))
        files.push_back(e.path());
  for (int i = 0; i < 500 && !files.empty(); ++i) {
    const fs::path& target = files[static_cast<std::size_t>(i) % files.size()];
    fs::create_symlink(target, links / ("face-" + std::to_string(i) + target.extension().string()));
  }
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("QUILLMAR_FACE_DIRS", links.c_str(), 1);
  TCatalogueOptions warm, cold;
  warm.faces.cacheDir = (root / "cache" / "quillmar").string();
  cold.faces.useCache = false;
  TFontList list;
  list.Rescan(warm);  // fontconfig's and our caches
  double tWarm = 0, tCold = 0;
  for (auto _ : state) {
    tWarm += SecondsPer(3, [&] { list.Rescan(warm); });
    tCold += SecondsPer(1, [&] { list.Rescan(cold); });
  }
  unsetenv("QUILLMAR_FACE_DIRS");
  fs::remove_all(root);
  state.counters["entries"] = static_cast<double>(list.Items.size());
  state.counters["ms_cached"] = tWarm / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ms_uncached"] = tCold / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = tWarm / tCold;
  state.counters["target_ms"] = 200;
  state.counters["target_ratio"] = 0.1;
}
BENCHMARK(BM_Rescan500Faces)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
