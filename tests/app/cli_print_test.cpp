// quillmar-cli print and the grid and scales of render: PDFs measured with
// Ghostscript's bbox device, pictures read back.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <sstream>

#include "app/cli/verbs.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "platform/paths.h"
#include "test_support.h"

using namespace qm;
using qm::test::TempDir;

namespace {

// A drawing of lines on one layer of colour 13 (and, when asked, a hidden
// layer far away).
std::string SaveLines(const std::string& path, const std::vector<TSegment>& lines, bool hiddenFarAway = false) {
  // Layer b holds one line far away at -9000 and is hidden. It is added only on request, so the
  // extent and empty-drawing checks can prove that hidden layers are left out.
  TCadGroup a(nullptr, 13, "Lines"), b(nullptr, 14, "Far");
  for (const TSegment& s : lines) a.InsertMember(std::make_unique<TCadLine>(s.P1, s.P2));
  b.InsertMember(std::make_unique<TCadLine>(TPointD{-9000, -9000}, TPointD{-8000, -8000}));
  b.Hide();
  TDrawingToSave d;
  d.layers = {&a};
  if (hiddenFarAway) d.layers.push_back(&b);
  d.activeLayer = 0;
  // A 16 by 12 block of identical pixels serves as the picture the save call requires; its content
  // plays no part in these tests.
  std::vector<std::uint32_t> px(16 * 12, 0xFF000000u);
  EXPECT_EQ(SaveDrawingFile(path, d, {16, 12, 16, px.data()}).result, kSaveOk);
  return path;
}

// The corners are visited in order and the last line ends where the first begins, so the four
// lines form one closed outline that fill can use.
std::vector<TSegment> Rectangle(double x1, double y1, double x2, double y2) {
  return {{{x1, y1}, {x2, y1}}, {{x2, y1}, {x2, y2}}, {{x2, y2}, {x1, y2}}, {{x1, y2}, {x1, y1}}};
}

struct PrintRun {
  int status;
  std::string out, err;
};

// Runs the print verb on one file with the given values and flags, and returns the exit status and
// both captured streams in one value.
PrintRun Print(const std::string& file, std::map<std::string, std::string> values, std::set<std::string> flags = {}) {
  cli::Options opts;
  opts.positional = {file};
  opts.values = std::move(values);
  opts.flags = std::move(flags);
  std::ostringstream out, err;
  const int status = cli::RunPrint(opts, out, err);
  return {status, out.str(), err.str()};
}

// The PDF's drawn box in points, as Ghostscript's bbox device finds it;
// false when Ghostscript is not there.
bool BoundingBox(const std::string& pdf, double box[4]) {
  // The path is put inside single quotes for the shell, and stderr is merged into the pipe so
  // every line gs prints passes through the scan below.
  const std::string command = "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox '" + pdf + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool found = false;
  // The doubled percent signs in the format match the literal %% that starts the bbox device's
  // line. When several lines match, the numbers from the last one stay in box.
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4)
      found = true;
  // True only when gs exits cleanly and at least one line matched, so an absent gs gives false and
  // the caller skips.
  return pclose(p) == 0 && found;
}

}  // namespace

TEST(CliPrint, WritesThePageAtTrueSizeAndReportsIt) {
  TempDir dir;
  const std::string file = SaveLines(dir / "r.qmd", Rectangle(10, 20, 110, 70), true);
  const PrintRun r = Print(file, {{"pdf", dir / "out.pdf"}}, {"json"});
  ASSERT_EQ(r.status, cli::kExitOk) << r.err;
  // The page is 210 by 297 with no margins. The window is the page size placed 0.1 below and left
  // of the extent minimum: 219.9 - 9.9 = 210 and 316.9 - 19.9 = 297. The extent stops at (10, 20),
  // so the hidden far layer added here is not counted.
  EXPECT_EQ(r.out, "{\"output\":\"" + dir / "out.pdf" +
                       "\",\"page\":{\"width\":210,\"height\":297,\"orientation\":\"portrait\"},\"printable\":{\"left\":"
                       "0,\"bottom\":0,\"width\":210,\"height\":297},\"resolution\":1200,\"unitFactor\":1,\"extent\":{"
                       "\"min\":[10,20],\"max\":[110,70]},\"window\":[9.9,19.9,219.9,316.9],\"lines\":4,\"fills\":0}\n");
  EXPECT_TRUE(platform::FileExists(dir / "out.pdf"));
}

TEST(CliPrint, GhostscriptMeasuresTrueSize) {
  TempDir dir;
  // One 100 mm line, in millimetres and in inches.
  const std::string mm = SaveLines(dir / "mm.qmd", {{{10, 20}, {110, 20}}});
  // This is the same line scaled by 1/25.4, so printed with inch units it must come out the same
  // 100 mm as the millimetre drawing.
  const std::string in = SaveLines(dir / "in.qmd", {{{10 / 25.4, 20 / 25.4}, {110 / 25.4, 20 / 25.4}}});
  const struct {
    const std::string* file;
    const char* units;
  } cases[] = {{&mm, "mm"}, {&in, "in"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    const std::string pdf = dir / (std::string(c.units) + ".pdf");
    const PrintRun r = Print(*c.file, {{"pdf", pdf}, {"page", "254x254"}, {"margins", "25.4"}, {"units", c.units}});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    double box[4];
    if (!BoundingBox(pdf, box)) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // The bbox device rounds outwards to its own pixels (4000 dpi, 0.018 pt).
    EXPECT_NEAR(box[2] - box[0], 283.465, 0.04);
    EXPECT_NEAR(box[0], 72.283, 0.02);
    EXPECT_NEAR((box[1] + box[3]) / 2, 72.283, 0.02);
  }
}

TEST(CliPrint, RefusesBadArgumentsAndEmptyDrawings) {
  TempDir dir;
  const std::string file = SaveLines(dir / "r.qmd", Rectangle(0, 0, 10, 10));
  // Each map leaves out or spoils one argument, and every one must give the usage status with a
  // message. The last, empty map names neither a pdf nor a printer.
  const std::map<std::string, std::string> bad[] = {
      {{"pdf", dir / "x.pdf"}, {"page", "0x300"}},
      {{"pdf", dir / "x.pdf"}, {"page", "B7"}},
      {{"pdf", dir / "x.pdf"}, {"margins", "105"}},
      {{"pdf", dir / "x.pdf"}, {"margins", "1,2,3"}},
      {{"pdf", dir / "x.pdf"}, {"resolution", "50"}},
      {{"pdf", dir / "x.pdf"}, {"orientation", "sideways"}},
      {{"pdf", dir / "x.pdf"}, {"units", "cm"}},
      {{"printer", "no-such-printer-here"}},
      {},
  };
  for (const auto& values : bad) {
    const PrintRun r = Print(file, values);
    EXPECT_EQ(r.status, cli::kExitUsage) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // None of the refused runs may have created the output file.
  EXPECT_FALSE(platform::FileExists(dir / "x.pdf"));
  // Nothing visible: nothing printed, the output left alone.
  const std::string empty = SaveLines(dir / "e.qmd", {}, true);
  const PrintRun r = Print(empty, {{"pdf", dir / "e.pdf"}});
  EXPECT_EQ(r.status, cli::kExitFailure);
  EXPECT_NE(r.err.find("the drawing is empty, nothing printed"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::FileExists(dir / "e.pdf"));
  // An unwritable output fails.
  EXPECT_EQ(Print(file, {{"pdf", dir / "no/such/dir/x.pdf"}}).status, cli::kExitFailure);
}

TEST(CliPrint, FillPrintsTheClosedOutlines) {
  TempDir dir;
  const std::string file = SaveLines(dir / "r.qmd", Rectangle(0, 0, 10, 10));
  // With the fill flag, the one closed rectangle becomes a single fill and is reported in the
  // fills count.
  const PrintRun r = Print(file, {{"pdf", dir / "f.pdf"}}, {"json", "fill"});
  ASSERT_EQ(r.status, cli::kExitOk) << r.err;
  EXPECT_NE(r.out.find("\"fills\":1}"), std::string::npos) << r.out;
}

TEST(CliRender, ScalesAndGridAsTheWindowShowsThem) {
  TempDir dir;
  const std::string file = SaveLines(dir / "r.qmd", Rectangle(10, 10, 90, 90));
  cli::Options opts;
  opts.positional = {file};
  // A 448 px square shows 0 to 100 both ways, with every scale and a grid of 10; the grid-iso flag
  // is expected to add a second lattice.
  opts.values = {{"png", dir / "s.png"}, {"size", "448x448"}, {"scales", "all"}, {"view", "0,0,100,100"},
                 {"grid", "10"}};
  opts.flags = {"json", "grid-iso"};
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunRender(opts, out, err), cli::kExitOk) << err.str();
  const QJsonObject j = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).object();
  ASSERT_FALSE(j.isEmpty()) << out.str();
  // The view leaves a 24 px band on each side for the scales: 448 - 2 * 24 = 400 px, which over
  // 100 units is 4 px per unit.
  EXPECT_EQ(j["view"].toObject()["left"].toInt(), 24);
  EXPECT_EQ(j["view"].toObject()["width"].toInt(), 400);
  EXPECT_EQ(j["grid"].toObject()["lattices"].toArray().size(), 2);
  EXPECT_TRUE(j["grid"].toObject()["drawn"].toBool());
  const QJsonArray scales = j["scales"].toArray();
  ASSERT_EQ(scales.size(), 4);
  const QJsonObject bottom = scales[0].toObject();
  EXPECT_EQ(bottom["side"].toString(), "bottom");
  EXPECT_EQ(bottom["step"].toDouble(), 1);
  QStringList labels;
  const QImage img(QString::fromStdString(dir / "s.png"));
  ASSERT_EQ(img.size(), QSize(448, 448));
  for (const auto& v : bottom["ticks"].toArray()) {
    const QJsonObject t = v.toObject();
    if (t.contains("label")) labels << t["label"].toString();
    // Below the base line, in red.
    EXPECT_EQ(img.pixel(t["x"].toInt(), 448 - 24 + 4), qRgb(255, 0, 0)) << t["value"].toDouble();
  }
  // Ticks come every unit at step 1, but only the tens from 10 to 90 carry labels.
  EXPECT_EQ(labels.join(","), "10,20,30,40,50,60,70,80,90");
  // At 4 px per unit, 24 + 40 lies ten units right of the view's left edge.
  EXPECT_EQ(bottom["ticks"].toArray()[9].toObject()["x"].toInt(), 24 + 40);
  // Bad words are refused.
  const std::pair<std::string, std::string> bad[] = {
      {"scales", "middle"}, {"view", "1,2,3"}, {"view", "0,0,0,5"}, {"grid", "0"}, {"grid-color", "900"}};
  for (const auto& [key, value] : bad) {
    // Each refusal starts from the working options and spoils one value, so only that value can
    // cause the usage status.
    cli::Options b = opts;
    b.values[key] = value;
    std::ostringstream o, e;
    EXPECT_EQ(cli::RunRender(b, o, e), cli::kExitUsage) << key << " " << value;
  }
}

TEST(CliPrint, ScriptsPrintWithTheSameWriter) {
  TempDir dir;
  qm::test::WriteFile(dir / "p.qms", "print " + dir / "empty.pdf\n"
                                     "tool \"Diagonal Straight Line\"\nsnap xy\ninput x 10\ninput y 20\napply\n"
                                     "input x 110\ninput y 20\napply\nescape\n"
                                     "print " + dir / "out.pdf page A5 orientation landscape margins 5\n"
                                     "print bad.pdf page huge\n");
  cli::Options opts;
  opts.positional = {dir / "p.qms"};
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunScript(opts, out, err), cli::kExitUsage);  // the last line's page
  EXPECT_NE(err.str().find("p.qms:1: the drawing is empty, nothing printed"), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("p.qms:12: page wants"), std::string::npos) << err.str();
  EXPECT_FALSE(platform::FileExists(dir / "empty.pdf"));
  EXPECT_TRUE(platform::FileExists(dir / "out.pdf"));
  // A5 landscape is 210 by 148, and 5 mm margins on every side leave 200 by 138 starting at (5,
  // 5).
  EXPECT_NE(out.str().find("\"page\":{\"width\":210,\"height\":148,\"orientation\":\"landscape\"},\"printable\":{"
                           "\"left\":5,\"bottom\":5,\"width\":200,\"height\":138}"),
            std::string::npos)
      << out.str();
}

namespace {

// The page rasterised by Ghostscript at 72 dpi (one pixel per point):
// whether the pixel (x, y) points from the lower-left corner is dark.
// Empty without Ghostscript.
std::optional<std::function<bool(int, int)>> DarkAt(const std::string& pdf, const std::string& pgm) {
  // At 72 dpi one pixel is one point, so the callers' coordinates are points from the page corner.
  // A nonzero exit from gs gives an empty result.
  const std::string command =
      "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pgmraw -r72 -sOutputFile='" + pgm + "' '" + pdf + "' 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  QImage image(QString::fromStdString(pgm));
  if (image.isNull()) return std::nullopt;
  // The image is copied into the lambda so it outlives this call. Rows are flipped because image
  // row 0 is the top of the page, and a gray value below 128 counts as dark.
  return [image](int x, int y) { return qGray(image.pixel(x, image.height() - 1 - y)) < 128; };
}

}  // namespace

TEST(CliPrint, FilledTextPrintsItsRingAndLeavesItsCounter) {
  TempDir dir;
  // The script sets a 20 unit high O in Arial and saves it. Without that font the script fails and
  // the test is skipped.
  qm::test::WriteFile(dir / "o.qms", "font \"Arial\"\ntextparam height 20\ntext 10 10\ntype \"O\"\nescape\nsave " +
                                         dir / "o.qmd\n");
  cli::Options script;
  script.positional = {dir / "o.qms"};
  std::ostringstream so, se;
  if (cli::RunScript(script, so, se) != cli::kExitOk) GTEST_SKIP() << "no Arial here: " << se.str();
  // The same drawing is printed twice, first as outline only and then filled. Only the filled
  // print may darken the ring at the sample point, and neither print may darken the counter.
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill);
    const std::string pdf = dir / (fill ? "filled.pdf" : "outline.pdf");
    std::set<std::string> flags = {"json"};
    if (fill) flags.insert("fill");
    const PrintRun r = Print(dir / "o.qmd", {{"pdf", pdf}}, flags);
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_NE(r.out.find(fill ? "\"fills\":1}" : "\"fills\":0}"), std::string::npos) << r.out;
    const auto dark = DarkAt(pdf, pdf + ".pgm");
    if (!dark) GTEST_SKIP() << "Ghostscript (gs) is not installed";
    // The "O" is about 56 points wide from the corner: its ring on the
    // left at 4 points, its counter in the middle.
    EXPECT_EQ((*dark)(4, 30), fill);
    EXPECT_FALSE((*dark)(28, 30));
  }
  // The fill is a few strips, not a rectangle per printer row (which was
  // six times the outline's size).
  EXPECT_LT(std::filesystem::file_size(dir / "filled.pdf"), 2 * std::filesystem::file_size(dir / "outline.pdf"));
}
