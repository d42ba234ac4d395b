// Writes a small seed corpus for the fuzzers into <dir>/<fuzzer>/.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/galaxy_fixtures.h"
#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "common/old_layout_encoder.h"
#include "fonts/vek_file.h"
#include "persist/text_fixtures.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "platform/faces.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

template <class T>
void Put(std::string& s, T v) {
  s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Drawings by our writer: empty, with parts, with text.
void DrawingSeeds(const fs::path& dir) {
  std::vector<std::uint32_t> px(16 * 12, 0xFFFFFFFFu);
  qm::TPreviewSource preview{16, 12, 16, px.data()};
  qm::TCadGroup empty(nullptr, 1, "Layer 1");
  qm::TCadGroup full(nullptr, 3, "Parts");
  full.InsertMember(std::make_unique<qm::TCadLine>(qm::TPointD{0, 0}, qm::TPointD{10, 5}));
  full.InsertMember(std::make_unique<qm::TCadArc>(qm::TPointD{0, 0}, qm::TPointD{2, 0}, 1.0));
  full.InsertMember(std::make_unique<qm::TCadCirc>(qm::TPointD{5, 5}, 2.0));
  qm::TDrawingToSave a;
  a.layers = {&empty};
  a.activeLayer = 0;
  std::string bytes;
  qm::SerializeDrawing(a, preview, bytes);
  Write(dir / "fuzz_drawing" / "empty.qmd", bytes);
  qm::TDrawingToSave b;
  b.layers = {&empty, &full};
  b.activeLayer = 1;
  std::string stack("\x06\x04\x05\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00", 14);
  stack += std::string("\x04Name") + std::string(251, '\0');
  stack += std::string("\x01\x00\x02\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06\x03" "abc", 17);
  qm::TStackRecords stackRecords;
  {
    qm::TDrawingReader r(stack);
    qm::ReadStackBlock(r, stackRecords);
  }
  b.stack = &stackRecords;
  qm::SerializeDrawing(b, preview, bytes);
  Write(dir / "fuzz_drawing" / "parts.qmd", bytes);

  // Text: two fonts, two lines; the same naming a font nobody has; a 5.07
  // drawing whose characters name their outlines by index; a ".txt".
  const qm::TTextRecords text = qm::test::SampleText();
  b.text = &text;
  qm::SerializeDrawing(b, preview, bytes);
  Write(dir / "fuzz_drawing" / "text.qmd", bytes);
  qm::TTextRecords missing = text;
  missing.fonts[1].name = "Gothic";
  for (auto& line : missing.paragraphs[0].lines)
    for (auto& c : line.chars) c.font.name = "Gothic";
  b.text = &missing;
  qm::SerializeDrawing(b, preview, bytes);
  Write(dir / "fuzz_drawing" / "missing_font.qmd", bytes);
  Write(dir / "fuzz_drawing" / "index_outlines.qmd", qm::test::File507WithIndexOutlines());
  Write(dir / "fuzz_text_v4" / "text.txt", qm::test::TextV4());
}

// A version-4 drawing: one layer, a line and an arc.
void CadSeed(const fs::path& dir) {
  std::string cad;
  Put(cad, 4.0f);
  Put<std::int16_t>(cad, 1);
  for (int v : {0, 0, 0, 1, 0, 0}) Put<std::int16_t>(cad, static_cast<std::int16_t>(v));
  for (int v : {0, 2, 0, 0}) Put<std::int16_t>(cad, static_cast<std::int16_t>(v));
  Put(cad, 0.0);
  Put(cad, 0.0);
  cad += "Base";
  cad.append(37, '\0');
  Put<std::int16_t>(cad, 0);
  Put<std::int32_t>(cad, 0);
  for (int v : {0, 0, 0, 1, 0, 0}) Put<std::int16_t>(cad, static_cast<std::int16_t>(v));
  for (int v : {0, 2, 0, 0}) Put<std::int16_t>(cad, static_cast<std::int16_t>(v));
  auto fixed = [&](int type) {
    Put<std::int16_t>(cad, 0);
    Put<std::int16_t>(cad, static_cast<std::int16_t>(type));
    cad.append(16, '\0');
    Put<std::int32_t>(cad, 0);
    cad.append(2, '\0');
    Put<std::int16_t>(cad, 0);
    Put<std::int16_t>(cad, 0);
  };
  fixed(1);
  for (float f : {0.f, 0.f, 4.f, 0.f}) Put(cad, f);
  fixed(2);
  Put(cad, 0.f);
  Put(cad, 0.f);
  Put(cad, 2.f);
  cad.push_back('\0');
  Put(cad, 0.f);
  Put(cad, 1.5f);
  cad.push_back('\0');
  Write(dir / "fuzz_cad" / "base.cad", cad);
}

// A 2 × 2, 8-bit PCX with its palette.
void PcxSeed(const fs::path& dir) {
  std::string pcx(128, '\0');
  pcx[0] = 0x0A;
  pcx[1] = 5;
  pcx[2] = 1;
  pcx[3] = 8;
  pcx[8] = 1;
  pcx[10] = 1;
  pcx[65] = 1;
  pcx[66] = 2;
  pcx += std::string("\x01\x02\xC2\x03", 4);
  pcx += '\x0C';
  for (int i = 0; i < 256; ++i) pcx += std::string{static_cast<char>(i), static_cast<char>(i), static_cast<char>(i)};
  Write(dir / "fuzz_pcx" / "small.pcx", pcx);
}

// Common geometry files: our writer's (the 1219-byte Copy of one line,
// a nested tree with every entity kind and lead lists, the letter
// version), and the older layout.
void MailboxSeeds(const fs::path& dir) {
  namespace fx = qm::fixtures;
  const fs::path mail = dir / "fuzz_mailbox";
  Write(mail / "one_line.dat", qm::WriteCommonGeometry(*fx::OneLineGalaxy()));
  Write(mail / "every_kind.dat", qm::WriteCommonGeometry(*fx::EveryKindGalaxy()));
  auto letters = fx::OneLineGalaxy();
  letters->Header.Version = qm::kCommonVersionLetters;  // 00 00 00 40 29 5C 14 40
  Write(mail / "letters.dat", qm::WriteCommonGeometry(*letters));
  Write(mail / "old_one_line.dat", fx::TOldLayoutEncoder::Encode(*fx::OneLineGalaxy(), 4.0));
  Write(mail / "old_every_kind.dat", fx::TOldLayoutEncoder::Encode(*fx::EveryKindGalaxy(), 4.5));
}

// A face cache with one face and one refused file.
void FaceCacheSeed(const fs::path& dir) {
  fs::create_directories(dir / "fuzz_face_cache");
  qm::platform::TFaceCacheContents c;
  qm::platform::TFaceInfo f;
  f.file = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
  f.format = "TrueType";
  f.family = "Liberation Sans";
  f.unitsPerEm = 2048;
  f.winAscent = f.ascender = 1854;
  f.winDescent = 434;
  c.faces.push_back(f);
  c.refused.push_back({"/x/broken.ttf", 0, 10, 20, "unknown file format"});
  Write(dir / "fuzz_face_cache" / "seed1", qm::platform::EncodeFaceCache(c));
}

// A vector font by our writer with lines, a curve, a reversed element, an
// empty contour and the space (the shipped fonts are added by the script).
void VekSeed(const fs::path& dir) {
  fs::create_directories(dir / "fuzz_vek");
  namespace qf = qm::fonts;
  qf::TvekFont font(qf::kRightToLeft, "Seed");
  auto letter = std::make_unique<qf::TLetter>(200, nullptr);
  letter->Width = 0.8f;
  auto contour = std::make_unique<qf::TChain>();
  contour->AddSegment(1, {0, 0}, {1, 0}, qf::kFarPoint, qm::FarValue);
  contour->AddSegment(3, {1, 0}, {1, 1}, {0, 1}, qf::WeightRule({1, 0}, {1, 1}, {0, 1}));
  contour->AddSegment(1, {0.5, 0.5}, {0, 1}, qf::kFarPoint, qm::FarValue);
  letter->AddContour(std::move(contour));
  letter->AddContour(std::make_unique<qf::TChain>());
  letter->BuildKernOutline();
  font.AddLetter(std::move(letter));
  font.AddLetter(std::make_unique<qf::TLetter>(32, nullptr));
  std::string vek;
  if (qf::WriteVekFont(font, vek).ok()) Write(dir / "fuzz_vek" / "seed.vek", vek);
}

// The engines: which engine, operation, flags, three values and the chain
// tolerance, then a file of a square and a circle in two groups.
void EngineSeeds(const fs::path& dir) {
  qm::TCommonGalaxy two(0, qm::kCommonVersionExport);
  {
    auto square = std::make_unique<qm::TCommonChain>(0, 0, 0, nullptr);
    const qm::Vec3f p[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) square->AddEntity(std::make_unique<qm::TCommonLine>(p[i], 0, p[(i + 1) % 4]));
    auto a = std::make_unique<qm::TCommonGroup>("A", 0, 1);
    a->AddChain(std::move(square), false);
    two.AddGroup(std::move(a));
    auto circle = std::make_unique<qm::TCommonChain>(0, 0, 0, nullptr);
    circle->AddEntity(std::make_unique<qm::TCommonArc>(qm::Vec3f{15, 5, 0}, 0, 1.0f, qm::Vec3f{5, 5, 0}));
    circle->AddEntity(std::make_unique<qm::TCommonArc>(qm::Vec3f{5, 5, 0}, 0, 1.0f, qm::Vec3f{15, 5, 0}));
    auto b = std::make_unique<qm::TCommonGroup>("B", 0, 2);
    b->AddChain(std::move(circle), false);
    two.AddGroup(std::move(b));
  }
  const std::string file = qm::WriteCommonGeometry(two);
  for (int engine = 0; engine < 5; ++engine) {
    std::string seed;
    seed += static_cast<char>(engine);
    seed += static_cast<char>(engine == 3 ? -1 : 1);
    seed += static_cast<char>(engine == 2 ? 1 : 0);
    for (float v : {2.0f, 10.0f, 5.0f, 0.001f}) seed.append(reinterpret_cast<const char*>(&v), sizeof v);
    Write(dir / "fuzz_engines" / ("engine" + std::to_string(engine)), seed + file);
  }
  // The wall shadow at a tolerance far below single precision: the circle
  // must not be flattened into a Minkowski sum that runs for seconds.
  std::string tiny("\x02\x01\x01", 3);
  for (float v : {2.0f, 10.0f, 5.0f, 4.7e-40f}) tiny.append(reinterpret_cast<const char*>(&v), sizeof v);
  Write(dir / "fuzz_engines" / "engine2_tiny_tolerance", tiny + file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  fs::path dir = argv[1];
  for (const char* sub : {"fuzz_drawing", "fuzz_cad", "fuzz_pcx", "fuzz_mailbox", "fuzz_engines", "fuzz_text_v4"}) fs::create_directories(dir / sub);
  DrawingSeeds(dir);
  CadSeed(dir);
  PcxSeed(dir);
  MailboxSeeds(dir);
  FaceCacheSeed(dir);
  VekSeed(dir);
  EngineSeeds(dir);
  return 0;
}
