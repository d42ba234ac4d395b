// The DXF reader and writer against ezdxf's fixtures, hostile files and a
// round trip through the converter.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/formats/converter.h"
#include "exchange/formats/dxf_reader.h"
#include "exchange/formats/dxf_tokenizer.h"
#include "exchange/formats/dxf_writer.h"

namespace qm::exchange::formats {
namespace {

using namespace std::string_literals;

// Fixture paths are built from QM_TEST_SOURCE_DIR, so they do not depend on the working directory.
const std::string kFixtures = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/";

// Reads the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Starts inverted, with +inf as the minimum and -inf as the maximum, so the first Add sets both
// corners. A box that nothing was added to stays inverted.
struct TBox {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void Add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

// Extent of a path, arcs included (their axis extremes within the sweep).
void AddPath(TBox& box, const TForeignPath& path) {
  const std::size_t n = path.vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TForeignVertex& a = path.vertices[i];
    box.Add(a.x, a.y);
    // Straight pieces, and the last vertex of an open path, contribute only their vertex.
    if (a.bulge == 0 || (i + 1 == n && !path.closed)) continue;
    const TForeignVertex& b = path.vertices[(i + 1) % n];
    // Same centre construction as for a bulge arc: theta = 4 atan(bulge), with the centre offset
    // along the chord's left normal.
    const double theta = 4 * std::atan(a.bulge), chord = std::hypot(b.x - a.x, b.y - a.y);
    const double r = chord / (2 * std::sin(std::fabs(theta) / 2));
    const double d = r * std::cos(theta / 2) * (theta > 0 ? 1 : -1);
    const double cx = (a.x + b.x) / 2 - (b.y - a.y) / chord * d, cy = (a.y + b.y) / 2 + (b.x - a.x) / chord * d;
    const double s = std::atan2(a.y - cy, a.x - cx);
    // Tries each axis direction k·pi/2 for k from -8 to 8, which covers every axis several times.
    // An extreme point is added when its angle, measured from the start angle s in the arc's
    // direction and reduced into [0, 2pi), lies within the sweep.
    for (int k = -8; k <= 8; ++k) {
      const double ang = k * std::numbers::pi / 2;
      double rel = theta > 0 ? ang - s : s - ang;
      rel = std::fmod(rel, 2 * std::numbers::pi);
      if (rel < 0) rel += 2 * std::numbers::pi;
      if (rel <= std::fabs(theta)) box.Add(cx + r * std::cos(ang), cy + r * std::sin(ang));
    }
  }
}

// Reads DXF bytes with default options unless other options are given.
TConvertStatus Read(std::string_view bytes, TForeignModel& model, TConvertReport& report,
                    TReadOptions options = {}) {
  return ReadDxf({}, bytes, options, model, report);
}

const TForeignLayer* FindLayer(const TForeignModel& m, std::string_view name) {
  for (const auto& l : m.layers)
    if (l.name == name) return &l;
  return nullptr;
}

// Per layer and colour, the names, colours and extents ezdxf expands to.
TEST(DxfReader, FixturesMatchTheirOwnExpansion) {
  // held_binary is the binary form of held and is compared against held's expected file.
  for (std::string name : {"held", "held_binary", "curves"}) {
    SCOPED_TRACE(name);
    const std::string stem = name == "held_binary" ? "held" : name;
    TForeignModel model;
    TConvertReport report;
    ASSERT_EQ(Read(ReadAll(kFixtures + name + ".dxf"), model, report), TConvertStatus::Ok) << report.message;
    EXPECT_EQ(report.units, "mm");
    std::ifstream expected(kFixtures + stem + ".expected.txt");
    std::string line;
    std::size_t groups = 0;
    // Each expected line holds layer, ACI colour, x0, y0, x1 and y1, separated by tabs.
    while (std::getline(expected, line)) {
      std::istringstream fields(line);
      std::string layer, aci, v[4];
      std::getline(fields, layer, '\t');
      std::getline(fields, aci, '\t');
      for (auto& s : v) std::getline(fields, s, '\t');
      SCOPED_TRACE(layer);
      const TForeignLayer* l = FindLayer(model, layer);
      ASSERT_NE(l, nullptr);
      ++groups;
      // ACI 7 must read as the default colour kind; any other number is compared by its RGB from
      // DxfAciRgb.
      if (std::stoi(aci) == 7)
        EXPECT_EQ(l->color.kind, TForeignColor::Kind::Default);
      else
        EXPECT_EQ(l->color.rgb, DxfAciRgb(std::stoi(aci)));
      TBox box;
      for (const auto& p : l->paths) AddPath(box, p);
      const double tol = name == "curves" ? 0.02 : 1e-6;
      EXPECT_NEAR(box.x0, std::stod(v[0]), tol);
      EXPECT_NEAR(box.y0, std::stod(v[1]), tol);
      EXPECT_NEAR(box.x1, std::stod(v[2]), tol);
      EXPECT_NEAR(box.y1, std::stod(v[3]), tol);
    }
    // The layer count must equal the number of expected lines, so the model has no extra layers.
    EXPECT_EQ(model.layers.size(), groups);
    if (stem == "held") {
      // report.read and report.skipped count entities by type name.
      EXPECT_EQ(report.read["TEXT"], 1);
      EXPECT_EQ(report.skipped.count("TEXT"), 0u);
      EXPECT_EQ(report.skipped["HATCH"], 1);
      EXPECT_EQ(report.read["INSERT"], 3);
      EXPECT_EQ(report.version, "AC1024");
      // Groups follow the layer table.
      EXPECT_EQ(model.layers[0].name, "CUT");
    }
  }
}

TEST(DxfReader, UnitsScaleEverything) {
  TForeignModel mm, inch, forced;
  TConvertReport r1, r2, r3;
  ASSERT_EQ(Read(ReadAll(kFixtures + "held.dxf"), mm, r1), TConvertStatus::Ok);
  ASSERT_EQ(Read(ReadAll(kFixtures + "held_inch.dxf"), inch, r2), TConvertStatus::Ok);
  EXPECT_EQ(r2.units, "in");
  ASSERT_EQ(mm.layers.size(), inch.layers.size());
  // Second vertex of the first path: the inch file reads as 25.4 times the millimetre coordinates.
  const auto& a = mm.layers[0].paths[0].vertices[1];
  const auto& b = inch.layers[0].paths[0].vertices[1];
  EXPECT_NEAR(b.x, 25.4 * a.x, 1e-9);
  EXPECT_NEAR(b.y, 25.4 * a.y, 1e-9);

  // An R12 file gives no units: drawing units, overridable.
  TReadOptions options;
  // unitFactor scales a file without units, and a warning reports the missing units.
  options.unitFactor = 25.4;
  ASSERT_EQ(Read(ReadAll(kFixtures + "plate_r12.dxf"), forced, r3, options), TConvertStatus::Ok);
  EXPECT_EQ(r3.units, "unitless");
  EXPECT_FALSE(r3.warnings.empty());
  TBox box;
  for (const auto& p : forced.layers[0].paths) AddPath(box, p);
  EXPECT_NEAR(box.x1, 30 * 25.4, 1e-9);
  // With dxfUnits cm and the same unitFactor, x 30 reads as 300 and not 762, so the named unit
  // wins: 30 cm = 300 mm.
  options.dxfUnits = "cm";
  TForeignModel cm;
  TConvertReport r4;
  ASSERT_EQ(Read(ReadAll(kFixtures + "plate_r12.dxf"), cm, r4, options), TConvertStatus::Ok);
  TBox box2;
  for (const auto& p : cm.layers[0].paths) AddPath(box2, p);
  EXPECT_NEAR(box2.x1, 300, 1e-9);
  EXPECT_TRUE(cm.layers[0].paths[0].closed);
}

// Builds a minimal ASCII DXF: an optional BLOCKS section, then ENTITIES, then EOF. Each group is a
// code line followed by a value line.
std::string Dxf(std::string_view entities, std::string_view blocks = "") {
  std::string s;
  if (!blocks.empty()) s += "0\nSECTION\n2\nBLOCKS\n" + std::string(blocks) + "0\nENDSEC\n";
  s += "0\nSECTION\n2\nENTITIES\n" + std::string(entities) + "0\nENDSEC\n0\nEOF\n";
  return s;
}

// A LINE from (x0, 0) to (5, 5) on the given layer. x0 is text so that tests can pass malformed
// numbers.
std::string Line(std::string_view x0, std::string_view layer = "0") {
  return "0\nLINE\n8\n" + std::string(layer) + "\n10\n" + std::string(x0) + "\n20\n0\n11\n5\n21\n5\n";
}

// Nine nested blocks: B0 holds one line, and each Bk inserts Bk-1 as a 10 by 10 array (groups 70
// and 71 for counts, 44 and 45 for spacing). One INSERT of B8 therefore expands to 100^8 = 10^16
// lines.
std::string Bomb() {
  std::string blocks = "0\nBLOCK\n2\nB0\n10\n0\n20\n0\n" + Line("0") + "0\nENDBLK\n";
  for (int k = 1; k <= 8; ++k)
    blocks += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n10\n0\n20\n0\n0\nINSERT\n2\nB" + std::to_string(k - 1) +
              "\n10\n0\n20\n0\n70\n10\n71\n10\n44\n1\n45\n1\n0\nENDBLK\n";
  return Dxf("0\nINSERT\n2\nB8\n10\n0\n20\n0\n", blocks);
}

// 22 bytes: the sentinel text, CR LF, 0x1A and a NUL. The explicit length keeps the trailing NUL,
// which the C string alone would drop.
std::string BinaryHeader() { return std::string("AutoCAD Binary DXF\r\n\x1a\0", 22); }

TEST(DxfReader, HostileFilesFailWithTheirPlace) {
  const std::string held = ReadAll(kFixtures + "held.dxf");
  const std::string binary = ReadAll(kFixtures + "held_binary.dxf");
  struct TCase {
    std::string name, bytes;
    TConvertStatus status;
    std::string message;
  } cases[] = {
      {"truncated", held.substr(0, held.size() / 2), TConvertStatus::Malformed, "file ends"},
      {"garbage", "hello\nworld\n", TConvertStatus::Malformed, "line 1: group code expected"},
      {"empty", "", TConvertStatus::Malformed, "empty"},
      {"huge group code", "0\nSECTION\n2\nENTITIES\n99999999999\nx\n", TConvertStatus::Malformed,
       "line 5: group code 99999999999 out of range"},
      {"unknown group code", "0\nSECTION\n2\nENTITIES\n85\nx\n", TConvertStatus::Malformed, "unknown group code 85"},
      {"bad number", Dxf(Line("1.2.3")), TConvertStatus::Malformed, "line 9: \"1.2.3\" is not a number"},
      {"only NaN", Dxf(Line("nan")), TConvertStatus::NothingConvertible, "nothing"},
      {"beyond 1e12", Dxf(Line("2e12")), TConvertStatus::NothingConvertible, "nothing"},
      {"long line", Dxf(Line(std::string(70000, '1'))), TConvertStatus::Malformed, "longer than 64 KiB"},
      {"insert bomb", Bomb(), TConvertStatus::LimitExceeded, "20 million"},
      {"insert cycle", Dxf("0\nINSERT\n2\nA\n10\n0\n20\n0\n", "0\nBLOCK\n2\nA\n0\nINSERT\n2\nA\n0\nENDBLK\n"),
       TConvertStatus::Malformed, "inserts itself"},
      {"binary truncated", binary.substr(0, binary.size() / 2), TConvertStatus::Malformed, "byte "},
      {"binary bad length",
       BinaryHeader() + "\0\0SECTION\0\x02\0ENTITIES\0\x36\x01\xff"s, TConvertStatus::Malformed,
       "binary length 255 beyond the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TForeignModel model;
    model.layers.emplace_back();  // a failed read leaves the model as it was
    TConvertReport report;
    EXPECT_EQ(Read(c.bytes, model, report), c.status);
    // Each message must contain its fragment; for the text cases that fragment includes the line
    // number.
    EXPECT_NE(report.message.find(c.message), std::string::npos) << report.message;
    EXPECT_EQ(model.layers.size(), 1u);
  }
}

TEST(DxfReader, DoubtfulCountsAndBadEntitiesOnlyWarn) {
  // Group 90 announces two billion vertices but only two follow, and the layer name uses the
  // \U+XXXX escape.
  const std::string lw =
      "0\nLWPOLYLINE\n8\nL\\U+00E9\n90\n2000000000\n70\n0\n10\n0\n20\n0\n10\n10\n20\n0\n";
  TForeignModel model;
  TConvertReport report;
  // The NaN line is dropped with a warning and the good line is kept on layer 0; the read as a
  // whole succeeds.
  ASSERT_EQ(Read(Dxf(lw + Line("nan") + Line("1")), model, report), TConvertStatus::Ok);
  ASSERT_EQ(model.layers.size(), 2u);
  ASSERT_NE(FindLayer(model, "L\u00e9"), nullptr);  // \U+XXXX decoded
  EXPECT_EQ(FindLayer(model, "L\u00e9")->paths[0].vertices.size(), 2u);
  EXPECT_EQ(FindLayer(model, "0")->paths.size(), 1u);
  std::string warnings;
  for (const auto& w : report.warnings) warnings += w + "\n";
  EXPECT_NE(warnings.find("1 entities with coordinates"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("1 polylines announce"), std::string::npos) << warnings;
}

TEST(DxfReader, MirroredAndScaledArcsKeepTheirShape) {
  // An ARC seen from below runs clockwise in the world; under uneven scaling
  // it becomes a curve within the tolerance.
  const std::string arc = "0\nARC\n8\nA\n10\n10\n20\n0\n40\n5\n50\n0\n51\n90\n210\n0\n220\n0\n230\n-1\n";
  TForeignModel model;
  TConvertReport report;
  ASSERT_EQ(Read(Dxf(arc), model, report), TConvertStatus::Ok);
  const auto& v = model.layers[0].paths[0].vertices;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].x, -15, 1e-12);
  EXPECT_NEAR(v[0].y, 0, 1e-12);
  EXPECT_NEAR(v[1].x, -10, 1e-12);
  EXPECT_NEAR(v[1].y, 5, 1e-12);
  EXPECT_NEAR(v[0].bulge, -std::tan(std::numbers::pi / 8), 1e-12);

  // An INSERT with x scale 3 and y scale 1 (groups 41 and 42) turns the unit circle into the
  // ellipse x²/9 + y² = 1. It comes back as more than four vertices, each within 0.02 of that
  // ellipse.
  const std::string blocks = "0\nBLOCK\n2\nC\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n0\nENDBLK\n";
  TForeignModel ellipse;
  TConvertReport r2;
  ASSERT_EQ(Read(Dxf("0\nINSERT\n8\nE\n2\nC\n10\n0\n20\n0\n41\n3\n42\n1\n", blocks), ellipse, r2),
            TConvertStatus::Ok);
  const auto& path = ellipse.layers[0].paths[0];
  ASSERT_GT(path.vertices.size(), 4u);
  for (const auto& p : path.vertices) EXPECT_NEAR(p.x * p.x / 9 + p.y * p.y, 1, 0.02);
}

TEST(DxfWriter, LayerNamesFollowR12Rules) {
  // Forbidden characters become underscores, and an empty name becomes 0. Names are cut to 31
  // characters. A duplicate, compared without regard to case, gets _2 with its stem shortened so
  // the total stays at 31.
  EXPECT_EQ(DxfLayerNames({"a<b>c/d\\e\"f:g;h?i*j|k=l`m", "", std::string(40, 'x'), std::string(40, 'x'), "Cut", "CUT"}),
            (std::vector<std::string>{"a_b_c_d_e_f_g_h_i_j_k_l_m", "0", std::string(31, 'x'), std::string(29, 'x') + "_2",
                                      "Cut", "CUT_2"}));
  // Black and white both map to ACI 7, and 0x0000FE is nearest to pure blue, 5.
  EXPECT_EQ(NearestAci(0x000000), 7);
  EXPECT_EQ(NearestAci(0xFFFFFF), 7);
  EXPECT_EQ(NearestAci(0xFF0000), 1);
  EXPECT_EQ(NearestAci(0x0000FE), 5);
}

// A model through the converter's chaining, the writer and the reader again.
TEST(DxfWriter, RoundTripKeepsChainsNamesAndColours) {
  TForeignModel model;
  TForeignLayer plate{"Plate", {TForeignColor::Kind::Rgb, 0, 0xFF0000}, {}};
  // A rectangle in four loose, shuffled, partly reversed lines.
  plate.paths.push_back({{{0, 0, 0}, {40, 0, 0}}, false});
  plate.paths.push_back({{{40, 20, 0}, {0, 20, 0}}, false});
  plate.paths.push_back({{{40, 20, 0}, {40, 0, 0}}, false});
  plate.paths.push_back({{{0, 0, 0}, {0, 20, 0}}, false});
  // A circle as two half arcs, a lone arc drawn clockwise, a lone line.
  plate.paths.push_back({{{60, 10, 1}, {80, 10, 1}}, true});
  plate.paths.push_back({{{100, 0, -0.5}, {110, 0, 0}}, false});
  plate.paths.push_back({{{0, 30, 0}, {10, 35, 0}}, false});
  model.layers.push_back(plate);
  // A layer with a colon in its name and no colour of its own.
  model.layers.push_back({"Engrave: deep", {}, {{{{1, 1, 0}, {2, 2, 0}, {3, 1, 0.25}, {4, 1, 0}}, false}}});

  TConvertSettings settings;
  TCommonGalaxy galaxy(0, kCommonVersionExport);
  TConvertReport report;
  ASSERT_EQ(ModelToGalaxy(model, settings, 0.001, galaxy, report), TConvertStatus::Ok);
  ASSERT_EQ(galaxy.GroupTotal(), 2);
  EXPECT_EQ(galaxy.Groups()[0]->ChainTotal(), 4);  // rectangle, circle, arc, line
  EXPECT_EQ(galaxy.Groups()[0]->Colour, 13);       // the table's bright red
  EXPECT_EQ(galaxy.Groups()[1]->Colour, settings.newLayerColor);  // no colour of its own

  std::string dxf;
  TConvertReport written;
  ASSERT_EQ(WriteDxf(galaxy, {}, dxf, written), TConvertStatus::Ok);
  // Two polylines of four vertices each: the closed rectangle and the four-vertex engrave chain.
  // The circle becomes a CIRCLE, and the lone pieces an ARC and a LINE.
  EXPECT_EQ(written.written["POLYLINE"], 2);
  EXPECT_EQ(written.written["VERTEX"], 4 + 4);
  EXPECT_EQ(written.written["CIRCLE"], 1);
  EXPECT_EQ(written.written["ARC"], 1);
  EXPECT_EQ(written.written["LINE"], 1);
  // AC1009 is the R12 version string, and the layer entries show the colon replaced and red
  // written as ACI 1.
  EXPECT_NE(dxf.find("$ACADVER\n1\nAC1009\n"), std::string::npos);
  EXPECT_NE(dxf.find("2\nEngrave_ deep\n70\n0\n62\n"), std::string::npos);
  EXPECT_NE(dxf.find("2\nPlate\n70\n0\n62\n1\n"), std::string::npos);

  TForeignModel back;
  TConvertReport read;
  ASSERT_EQ(Read(dxf, back, read), TConvertStatus::Ok) << read.message;
  const TForeignLayer* p = FindLayer(back, "Plate");
  ASSERT_NE(p, nullptr);
  // Read back, Plate gives four paths in writing order: the closed rectangle first, then circle,
  // arc and line.
  ASSERT_EQ(p->paths.size(), 4u);
  EXPECT_TRUE(p->paths[0].closed);
  EXPECT_EQ(p->paths[0].vertices.size(), 4u);
  TBox box;
  for (const auto& path : p->paths) AddPath(box, path);
  EXPECT_NEAR(box.x0, 0, 1e-4);
  EXPECT_NEAR(box.y0, 0, 1e-4);
  EXPECT_NEAR(box.x1, 110, 1e-4);
  EXPECT_NEAR(box.y1, 35, 1e-4);
  // The clockwise arc comes back as the same arc.
  const TForeignPath& arc = p->paths[2];
  ASSERT_EQ(arc.vertices.size(), 2u);
  TBox arcBox;
  AddPath(arcBox, arc);
  // A box from 0 to 2.5 in height shows that the arc bulges to the same side it was written with.
  EXPECT_NEAR(arcBox.y0, 0, 1e-4);
  EXPECT_NEAR(arcBox.y1, 2.5, 1e-4);  // clockwise along +x: above, sagitta 0.5 · 10 / 2
}

TEST(Converter, RefusedAndFailedCallsLeaveNoMailFile) {
  // The directory name carries the process id, so parallel runs do not share mail.cnv.
  const auto dir = std::filesystem::temp_directory_path() / ("qm-conv-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  TConvertSettings settings;
  settings.mailDir = dir;
  const auto mail = dir / "mail.cnv";
  const auto bad = dir / "bad.dxf";
  std::ofstream(bad) << "garbage\n";
  const auto good = dir / "good.dxf";
  std::ofstream(good) << Dxf(Line("0", "A"));
  struct TCase {
    int ordinal;
    std::filesystem::path file;
    TConvertStatus status;
    std::string message;
  } cases[] = {
      {kRlfImport, good, TConvertStatus::NotSupported, "RLF files are not supported"},
      {kCncImport, good, TConvertStatus::NotSupported, "CNC files are not supported"},
      {kDxfImport, bad, TConvertStatus::Malformed, "line 1"},
      {kDxfImport, dir / "missing.dxf", TConvertStatus::CannotRead, "cannot read"},
      {kDxfExport, dir / "out.dxf", TConvertStatus::CannotRead, "mail.cnv"},
  };
  const TFormatTable table = DefaultFormatTable();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A stale mail.cnv is written before every case, and each refused or failed call must remove
    // it.
    std::ofstream(mail) << "stale";
    TConvertReport report;
    // Convert returns the status as an int; 0 means success, as the good import below shows.
    EXPECT_EQ(Convert(table, c.ordinal, {c.file.string(), 0.001}, settings, report), static_cast<int>(c.status));
    EXPECT_NE(report.message.find(c.message), std::string::npos) << report.message;
    EXPECT_FALSE(std::filesystem::exists(mail));
  }
  // A good import leaves mail.cnv for the caller, in drawing units.
  settings.unitFactor = 25.4;
  TConvertReport report;
  ASSERT_EQ(Convert(table, kDxfImport, {good.string(), 0.001}, settings, report), 0) << report.message;
  // The mail file holds the converted galaxy. unitFactor 25.4 does not scale the unitless line, so
  // its end x stays 5.
  TCommonReadResult r = LoadCommonFile(mail.string(), true);
  ASSERT_EQ(r.result, 0);
  ASSERT_EQ(r.galaxy->GroupTotal(), 1);
  Vec3f mn, mx;
  r.galaxy->GetExtent(mn, mx);
  EXPECT_NEAR(mx.x, 5, 1e-5);  // a unitless file counts in drawing units
  // ... and an export consumes it.
  TConvertReport out;
  // The export reads mail.cnv, writes the DXF and deletes the mail file.
  ASSERT_EQ(Convert(table, kDxfExport, {(dir / "out.dxf").string(), 0}, settings, out), 0) << out.message;
  EXPECT_FALSE(std::filesystem::exists(mail));
  EXPECT_TRUE(std::filesystem::exists(dir / "out.dxf"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qm::exchange::formats
