/*
 * Drives the info, render and find verbs on three kinds of drawing: ones saved through the model,
 * raw byte images from the persistence fixtures, and ones built by scripts. The tests read the
 * JSON or text the verbs produce and inspect rendered PNGs pixel by pixel. Raw files exercise how
 * the reader handles versions, old extensions, name encodings and refused bytes. The configuration
 * directory option is shown to change both the background colour and the chain tolerance used for
 * open ends. Every verb is also run on bad input to check its failure and usage statuses.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "app/cli/verbs.h"
#include "common/settings.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"
#include "persist/drawing_file.h"
#include "persist/drawing_fixtures.h"
#include "persist/text_fixtures.h"
#include "platform/paths.h"
#include "test_support.h"

using namespace qm;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {
// Saves two layers. The visible layer, colour 13, holds one line from (0, 0) to (10, 5); the
// hidden layer, colour 14, holds an arc and a circle. The 10 by 5 line is what the proportion
// checks measure.
std::string MakeDrawing(const std::string& path) {
  TCadGroup a(nullptr, 13, "Outline"), b(nullptr, 14, "Holes");
  a.InsertMember(std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{10, 5}));
  b.InsertMember(std::make_unique<TCadArc>(TPointD{0, 0}, TPointD{2, 0}, 1.0));
  b.InsertMember(std::make_unique<TCadCirc>(TPointD{5, 2.5}, 1.5));
  b.Hide();
  TDrawingToSave d;
  d.layers = {&a, &b};
  d.activeLayer = 0;
  std::vector<std::uint32_t> px(16 * 12, 0xFF000000u);
  EXPECT_EQ(SaveDrawingFile(path, d, {16, 12, 16, px.data()}).result, kSaveOk);
  return path;
}
}  // namespace

TEST(CliInfo, ListsLayersAndEntitiesAsJson) {
  TempDir dir;
  // The drawing is saved into the temporary directory and read back by the verb, so this covers
  // the save and read round trip.
  std::string path = MakeDrawing(dir / "plan.qmd");
  cli::Options opts;
  opts.positional = {path};
  opts.flags = {"json"};
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunInfo(opts, out, err), cli::kExitOk) << err.str();
  std::string j = out.str();
  // Reading back gives each layer's name, colour, visibility and entity count; the hidden layer
  // still lists its two entities.
  EXPECT_NE(j.find("\"version\": 5.09"), std::string::npos) << j;
  EXPECT_NE(j.find("\"name\": \"Outline\", \"colorIndex\": 13, \"visible\": true, \"entityCount\": 1"),
            std::string::npos)
      << j;
  EXPECT_NE(j.find("\"visible\": false, \"entityCount\": 2"), std::string::npos);
  EXPECT_NE(j.find("{\"kind\": \"line\""), std::string::npos);
  EXPECT_NE(j.find("\"p2\": [10, 5]"), std::string::npos);
  EXPECT_NE(j.find("\"bulge\": 1, \"center\": ["), std::string::npos);
  EXPECT_NE(j.find("\"radius\": 1.5}"), std::string::npos);

  // Bytes that are not a drawing at all must be refused with a failure status and the reader's
  // result code in the message.
  WriteFile(dir / "broken.qmd", "not a drawing at all");
  cli::Options bad;
  bad.positional = {dir / "broken.qmd"};
  std::ostringstream out2, err2;
  EXPECT_EQ(cli::RunInfo(bad, out2, err2), cli::kExitFailure);
  EXPECT_NE(err2.str().find("(result -2"), std::string::npos) << err2.str();
}

// Foreign files are the converter's: info names them as files it cannot
// read yet, whichever of a format's extensions they carry.
TEST(CliInfo, ForeignFilesCannotBeReadYet) {
  TempDir dir;
  for (const char* name : {"x.svg", "x.hpgl", "x.plt", "x.DXF"}) {
    SCOPED_TRACE(name);
    // The content is the same for every name, so the extension alone decides the refusal; DXF in
    // capitals counts too, and stdout must stay empty.
    WriteFile(dir / name, "IN;PU0,0;PD100,100;\n");
    cli::Options opts;
    opts.positional = {dir / name};
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunInfo(opts, out, err), cli::kExitFailure);
    EXPECT_EQ(err.str(), "quillmar-cli info: " + dir / name + ": this kind of file cannot be read yet (result -4)\n");
    EXPECT_EQ(out.str(), "");
  }
}

TEST(CliRender, DrawsTheVisibleLayersZoomedToAll) {
  TempDir dir;
  std::string path = MakeDrawing(dir / "plan.qmd");
  cli::Options opts;
  opts.positional = {path};
  opts.values = {{"png", dir / "out.png"}, {"size", "200x100"}};
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunRender(opts, out, err), cli::kExitOk) << err.str();
  // No view is given, so the whole drawing is zoomed to fit 200 by 100.
  QImage img(QString::fromStdString(dir / "out.png"));
  ASSERT_EQ(img.size(), QSize(200, 100));
  int red = 0, green = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb c = img.pixel(x, y);
      red += c == qRgb(255, 0, 0);
      green += c == qRgb(0, 255, 0);
    }
  EXPECT_GT(red, 100);   // the line of the visible layer, across the picture
  EXPECT_EQ(green, 0);   // the hidden layer draws nothing

  // A zero width is refused as usage.
  opts.values["size"] = "0x5";
  std::ostringstream out2, err2;
  EXPECT_EQ(cli::RunRender(opts, out2, err2), cli::kExitUsage);
}

// What thumbnails need: the drawing's proportions in a square picture, a
// chosen background (a layer of its colour steps to the next one), and
// refusals of values that make no sense.
TEST(CliRender, KeepsProportionsOnTheBackgroundAsked) {
  TempDir dir;
  cli::Options opts;
  opts.positional = {MakeDrawing(dir / "plan.qmd")};
  struct Case {
    const char* background;
    QRgb paper, ink;  // the line's layer is red (13)
  } cases[] = {{"white", qRgb(255, 255, 255), qRgb(255, 0, 0)},
               {"black", qRgb(0, 0, 0), qRgb(255, 0, 0)},
               {"13", qRgb(255, 0, 0), qRgb(0, 255, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    // A timeout of 30 is accepted alongside the size and background.
    opts.values = {{"png", dir / "thumb.png"}, {"size", "256x256"}, {"background", c.background}, {"timeout", "30"}};
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunRender(opts, out, err), cli::kExitOk) << err.str();
    QImage img(QString::fromStdString(dir / "thumb.png"));
    ASSERT_EQ(img.size(), QSize(256, 256));
    EXPECT_EQ(img.pixel(0, 0), c.paper);
    // The ink bounding box starts inverted, so the first ink pixel sets all four sides.
    int left = 256, right = -1, top = 256, bottom = -1;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        if (img.pixel(x, y) == c.ink) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GT(right, left);
    // The line rises 5 over 10: twice as wide as high, not stretched square.
    EXPECT_NEAR(double(right - left + 1) / (bottom - top + 1), 2.0, 0.15);
  }
  // Each pair is one refused value, from words and fractions to out-of-range numbers. The error
  // must name the option with its two dashes, and no picture may be left behind.
  for (auto bad : std::vector<std::pair<std::string, std::string>>{
           {"background", "grey"}, {"background", "20"}, {"background", "-1"}, {"background", "1.5"},
           {"timeout", "0"}, {"timeout", "-3"}, {"timeout", "soon"}, {"timeout", "1e9"}}) {
    SCOPED_TRACE(bad.first + " " + bad.second);
    opts.values = {{"png", dir / "refused.png"}, {bad.first, bad.second}};
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunRender(opts, out, err), cli::kExitUsage);
    EXPECT_NE(err.str().find("--" + bad.first), std::string::npos) << err.str();
    EXPECT_FALSE(platform::FileExists(dir / "refused.png"));
  }
}

namespace {
// Counts the pixels of a rendered picture that are not the background.
int DrawnPixels(const std::string& png) {
  QImage img(QString::fromStdString(png));
  if (img.isNull()) return -1;
  // The top-left pixel is taken as background. A picture that cannot be read returns -1, which
  // fails the callers' greater-than checks.
  const QRgb background = img.pixel(0, 0);
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) != background;
  return n;
}
}  // namespace

TEST(CliInfo, ReadsDrawingsBuiltByHand) {
  // kActiveLayerAt is the active-layer position in the fixture's bytes; 7 names a layer the file
  // does not have.
  std::string activeOutOfRange = qm::test::File508();
  activeOutOfRange[qm::test::kActiveLayerAt] = 7;  // one layer only: clamped to the last, as the window does
  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> expected;  // in the JSON
  } cases[] = {
      {"walls.qmd", qm::test::File508(),
       {"\"version\": 5.08", "\"activeLayer\": 0", "\"name\": \"Walls\", \"colorIndex\": 3",
        "{\"kind\": \"line\", \"id\": 500, \"flags\": 1", "\"bulge\": 1, \"center\": [", "\"radius\": 2}"}},
      // A native drawing saved under the old extension is still native.
      {"walls.cad", qm::test::File508(), {"\"version\": 5.08", "\"entityCount\": 3"}},
      {"old.qmd", qm::test::File507(), {"\"version\": 5.07", "\"name\": \"Old\", \"colorIndex\": 1"}},
      {"old.cad", qm::test::CadV4(),
       {"\"version\": 4.00", "\"activeLayer\": 1", "\"name\": \"Cuts\"", "{\"kind\": \"arc\"",
        "{\"kind\": \"circle\"", "\"radius\": 3}"}},
      {"active.qmd", activeOutOfRange, {"\"activeLayer\": 0"}},
      // Names are Windows-1252: shown as the characters they are.
      {"names.qmd", qm::test::File508("Caf\xE9 \x80 \x84quoted\x93"),
       {"\"name\": \"Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Equoted\xE2\x80\x9C\""}},
      // The program writes names in UTF-8: they pass unchanged.
      {"utf8.qmd", qm::test::File508("Stra\xC3\x9F" "e \xE2\x82\xAC"), {"\"name\": \"Stra\xC3\x9F" "e \xE2\x82\xAC\""}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case writes its bytes under its own name, and the extension decides which reader is
    // chosen.
    WriteFile(dir / c.file, c.bytes);
    cli::Options opts;
    opts.positional = {dir / c.file};
    opts.flags = {"json"};
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunInfo(opts, out, err), cli::kExitOk) << err.str();
    // Each expected piece must appear verbatim somewhere in the JSON; their order is not checked.
    for (const std::string& e : c.expected) EXPECT_NE(out.str().find(e), std::string::npos) << e << "\n" << out.str();
  }
  // The text form shows the same names and the clamped layer.
  cli::Options text;
  // Without the json flag, info prints text, which must decode the names the same way and report
  // the clamped layer.
  text.positional = {dir / "names.qmd"};
  std::ostringstream out, err;
  ASSERT_EQ(cli::RunInfo(text, out, err), cli::kExitOk) << err.str();
  EXPECT_NE(out.str().find("layer 0 \"Caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos) << out.str();
  text.positional = {dir / "active.qmd"};
  std::ostringstream out2;
  ASSERT_EQ(cli::RunInfo(text, out2, err), cli::kExitOk) << err.str();
  // The active layer and the count of open ends share one line of the text form.
  EXPECT_NE(out2.str().find("active layer 0, 2 open ends\n"), std::string::npos) << out2.str();
}

// The kerning byte is stored as it came: whatever it is, the JSON stays valid
// and gives it back.
TEST(CliInfo, AnyKerningByteGivesValidJson) {
  struct Case {
    char kern;
    const char* escaped;
  } cases[] = {{'"', "\"kernMode\": \"\\\"\""}, {'\\', "\"kernMode\": \"\\\\\""}, {'\x01', "\"kernMode\": \"\\u0001\""}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    TTextRecords text = qm::test::SampleText();
    // Only the first character of the first line is altered, so the second line's first character
    // keeps the fixture's kerning.
    text.paragraphs[0].lines[0].chars[0].kernMode = static_cast<std::uint8_t>(c.kern);
    // Two empty layers carry the text, so the kerning byte is the only thing under test.
    TCadGroup a(nullptr, 1, "A"), b(nullptr, 2, "B");
    TDrawingToSave d;
    d.layers = {&a, &b};
    d.text = &text;
    std::uint32_t px = 0xFFFFFFFF;
    const std::string path = dir / "kern.qmd";
    ASSERT_EQ(SaveDrawingFile(path, d, {1, 1, 1, &px}).result, kSaveOk);
    cli::Options opts;
    opts.positional = {path};
    opts.flags = {"json"};
    opts.values = {{"fonts-dir", dir.path()}};
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunInfo(opts, out, err), cli::kExitOk) << err.str();
    const std::string j = out.str();
    EXPECT_NE(j.find(c.escaped), std::string::npos) << j;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(j), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << j;
    // The parsed value must equal the original single byte, showing the escaping loses nothing.
    const QJsonValue kern = doc["text"]["paragraphs"][0]["lines"][0]["chars"][0]["kernMode"];
    EXPECT_EQ(kern.toString().toStdString(), std::string(1, c.kern));
    // The other characters keep theirs.
    EXPECT_EQ(doc["text"]["paragraphs"][0]["lines"][1]["chars"][0]["kernMode"].toString(), "W");
  }
}

TEST(CliInfo, RefusedDrawingsFailWithTheirResultCodes) {
  std::string layoutTag = qm::test::File508();
  // kLayoutAt and byte 4 are each changed in an otherwise valid file, so that one byte alone
  // causes the refusal. The version 3.9 header is refused under either extension.
  layoutTag[qm::test::kLayoutAt] = 0x11;
  std::string kind2 = qm::test::File508();
  kind2[4] = 2;
  struct Case {
    const char* file;
    std::string bytes;
    const char* code;
  } cases[] = {
      {"v39.qmd", qm::test::Header(qm::test::VersionBytes(3.9f)).s, "(result -2"},
      {"kind2.qmd", kind2, "(result -2"},
      {"layout.qmd", layoutTag, "(result -1"},
      {"v39.cad", qm::test::Header(qm::test::VersionBytes(3.9f)).s, "(result -2"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteFile(dir / c.file, c.bytes);
    // Info and render share the reader, so each bad file must fail the same way in both, with
    // nothing on stdout.
    for (bool render : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (render ? " render" : " info"));
      cli::Options opts;
      opts.positional = {dir / c.file};
      if (render) opts.values = {{"png", dir / "refused.png"}};
      std::ostringstream out, err;
      EXPECT_EQ(render ? cli::RunRender(opts, out, err) : cli::RunInfo(opts, out, err), cli::kExitFailure);
      EXPECT_NE(err.str().find(c.code), std::string::npos) << err.str();
      EXPECT_TRUE(out.str().empty());
    }
  }
  // No render of a refused file may have written its picture.
  EXPECT_FALSE(qm::platform::FileExists(dir / "refused.png"));
}

TEST(CliRender, DrawsDrawingsBuiltByHand) {
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"walls.qmd", qm::test::File508()},
      {"old.qmd", qm::test::File507()},
      {"old.cad", qm::test::CadV4()},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(dir / c.file, c.bytes);
    const std::string png = dir / (std::string(c.file) + ".png");
    cli::Options opts;
    opts.positional = {dir / c.file};
    opts.values = {{"png", png}, {"size", "120x90"}};
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunRender(opts, out, err), cli::kExitOk) << err.str();
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(120, 90));
    // More than 50 pixels off the background shows that each format actually drew something, not
    // just a blank picture of the right size.
    EXPECT_GT(DrawnPixels(png), 50);
  }
}

// Layers of every colour stay visible on the configured background: the one
// of the background's own colour (and 20, the same modulo the palette) steps
// to the next colour.
TEST(CliRender, EveryLayerColourShowsOnTheBackground) {
  TempDir dir, black, white;
  // ScreenColorIndex 19 in this directory's ini gives a white background. The black directory has
  // no ini and keeps the default black.
  WriteFile(white / "quillery5.ini", "[System]\nScreenColorIndex=19\n");
  std::vector<std::unique_ptr<TCadGroup>> layers;
  TDrawingToSave d;
  for (int colour = 0; colour <= 20; ++colour) {
    layers.push_back(std::make_unique<TCadGroup>(nullptr, static_cast<std::int16_t>(colour), "L"));
    layers.back()->InsertMember(std::make_unique<TCadLine>(TPointD{0, 10.0 * colour}, TPointD{200, 10.0 * colour}));
    d.layers.push_back(layers.back().get());
  }
  std::uint32_t px = 0;
  // The 1 by 1 picture only satisfies the save call's required preview.
  ASSERT_EQ(SaveDrawingFile(dir / "colours.qmd", d, {1, 1, 1, &px}).result, kSaveOk);
  struct Case {
    const TempDir& config;
    QRgb background;
  } cases[] = {{black, qRgb(0, 0, 0)}, {white, qRgb(255, 255, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config.path());
    cli::Options opts;
    opts.positional = {dir / "colours.qmd"};
    // Each run reads its configuration from its own directory.
    opts.values = {{"png", dir / "colours.png"}, {"config-dir", c.config.path()}};
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunRender(opts, out, err), cli::kExitOk) << err.str();
    const QImage img(QString::fromStdString(dir / "colours.png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), c.background);
    // The horizontal lines as runs of rows with anything drawn.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < img.height(); ++y) {
      bool drawn = false;
      for (int x = 0; x < img.width() && !drawn; ++x) drawn = img.pixel(x, y) != c.background;
      lines += drawn && !inLine;
      inLine = drawn;
    }
    EXPECT_EQ(lines, 21);
  }
}

// The configuration's chain tolerance decides which ends meet: in the info
// verb and in a script, read from --config-dir.
TEST(CliConfigDir, ChainToleranceOfTheConfigurationDecidesWhichEndsMeet) {
  TempDir dir, loose, strict;
  WriteFile(loose / "quillery5.ini", "[System]\nChain_Tol=0.1\n");
  WriteFile(strict / "quillery5.ini", "[System]\nChain_Tol=0.001\n");
  // Two lines whose ends lie 0.01 apart.
  WriteFile(dir / "s.qms",
            "tool \"Diagonal Straight Line\"\nsnap xy\ninput x 10\ninput y 10\napply\ninput x 50\napply\nescape\n"
            "tool \"Diagonal Straight Line\"\ninput x 50.01\ninput y 10\napply\ninput y 30\napply\nescape\n"
            "openends\nsave " + dir / "gap.qmd\n");
  struct Case {
    const TempDir& config;
    const char* scriptSays;
    const char* infoSays;
  } cases[] = {{strict, "4 open ends", "\"openEnds\": 4"}, {loose, "2 open ends", "\"openEnds\": 2"}};
  for (const Case& c : cases) {
    cli::Options script;
    script.positional = {dir / "s.qms"};
    script.values = {{"config-dir", c.config.path()}};
    std::ostringstream o, e;
    ASSERT_EQ(cli::RunScript(script, o, e), cli::kExitOk) << e.str();
    EXPECT_EQ(o.str(), std::string(c.scriptSays) + "\n");
    cli::Options info;
    info.positional = {dir / "gap.qmd"};
    info.flags = {"json"};
    info.values = {{"config-dir", c.config.path()}};
    std::ostringstream o2, e2;
    ASSERT_EQ(cli::RunInfo(info, o2, e2), cli::kExitOk) << e2.str();
    EXPECT_NE(o2.str().find(c.infoSays), std::string::npos) << o2.str();
  }
}

// quillmar-cli find: the tree, and the checks asked for, which agree with
// the script's openends.
TEST(CliFind, TheTreeAndTheChecksAskedFor) {
  TempDir dir;
  const std::string line =
      "tool \"Diagonal Straight Line\"\nsnap xy\ninput x 0\ninput y 0\napply\ninput x 100\napply\nescape\n";
  // The line from (0, 0) to (100, 0) is drawn twice, plus a separate vertical line at x = 150. The
  // duplicates' ends meet each other, so only the third line's 2 ends are open.
  WriteFile(dir / "s.qms", line + line +
                               "tool \"Diagonal Straight Line\"\ninput x 150\ninput y 0\napply\ninput y 50\napply\n"
                               "escape\nopenends\nsave " + dir / "d.qmd\n");
  cli::Options script;
  script.positional = {dir / "s.qms"};
  std::ostringstream so, se;
  ASSERT_EQ(cli::RunScript(script, so, se), cli::kExitOk) << se.str();
  EXPECT_EQ(so.str(), "2 open ends\n");
  cli::Options find;
  find.positional = {dir / "d.qmd"};
  std::ostringstream o, e;
  ASSERT_EQ(cli::RunFind(find, o, e), cli::kExitOk) << e.str();
  // Without flags, find prints the layer tree and totals, counting all three lines.
  EXPECT_EQ(o.str(), "Layer 1\n  3  Entities\n    3 Line(s)\nTotal\n  1 Layer(s)\n  3  Entities\n    3 Line(s)\n");
  find.flags = {"json", "open-ends"};
  std::ostringstream j, je;
  ASSERT_EQ(cli::RunFind(find, j, je), cli::kExitOk) << je.str();
  // Only open ends were asked for, so overlaps is null; the points are the vertical line's two
  // ends.
  EXPECT_NE(j.str().find("\"overlaps\": null, \"openEnds\": {\"count\": 2, \"points\": [[150, 0], [150, 50]]}"),
            std::string::npos)
      << j.str();
  find.flags = {"overlaps"};
  std::ostringstream t, te;
  ASSERT_EQ(cli::RunFind(find, t, te), cli::kExitOk) << te.str();
  // The duplicated line yields one overlapping part.
  EXPECT_NE(t.str().find("1 overlapping parts, 1 entities covered\n"), std::string::npos) << t.str();
  find.positional = {dir / "missing.qmd"};
  std::ostringstream m, me;
  // A missing file is a failure, while no positional argument at all is a usage error.
  EXPECT_EQ(cli::RunFind(find, m, me), cli::kExitFailure);
  find.positional = {};
  EXPECT_EQ(cli::RunFind(find, m, me), cli::kExitUsage);
}
