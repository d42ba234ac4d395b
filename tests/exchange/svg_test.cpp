/*
 * These tests drive the SVG reader through Read, a wrapper that collects the status, model and
 * report of one ReadSvg call. Mm builds a document 100 mm wide whose user unit is the millimetre,
 * so the coordinates in the cases can be read directly. The tables check the vertices and bulges
 * produced for each element kind, the flipped y axis and unit scaling, the arc fitting of
 * ellipses, the mapping of groups to layers and colours, and the skip counts. Other cases check
 * the limits on hostile input. The round trip writes a plate with WriteSvg, reads it back, and
 * compares the result with the runs from CollectOutput.
 */
#include "exchange/formats/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exchange/format_fixtures.h"
#include "exchange/formats/galaxy_paths.h"

namespace qm::exchange::formats {
namespace {

// Holds all three outputs of one read, so that each case can check any of them afterwards.
struct TRead {
  TConvertStatus status;
  TForeignModel model;
  TConvertReport report;
};

// Every read uses the file name "drawing.svg". The layers test shows that "drawing" then names the
// layer for shapes outside any layer group.
TRead Read(std::string_view text, const TReadOptions& options = {}) {
  TRead r;
  r.status = ReadSvg("drawing.svg", text, options, r.model, r.report);
  return r;
}

// A drawing 100 mm square whose user unit is the millimetre.
std::string Mm(const std::string& body) {
  // Width 100mm over a viewBox 100 wide makes one user unit one millimetre.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">" +
         body + "</svg>";
}

using V = TForeignVertex;

TEST(Svg, ReadsElementsTransformsAndUnits) {
  struct TCase {
    const char* name;
    std::string text;
    std::vector<V> vertices;  // of the only path
    bool closed;
  };
  // A vertex is (x, y, bulge), and the bulge describes the segment to the next vertex. A quarter
  // turn gives tan(π/8) and a half turn gives ±1, so the bulge is the tangent of a quarter of the
  // swept angle. Its sign flips because y is flipped.
  const double q = std::tan(std::acos(-1.0) / 8);
  // For "numbers", the data ".5-1e1-.25.5E1" splits into 0.5, −10, −0.25 and 5, which read back
  // flipped as (0.5, 10) and (−0.25, −5). For "matrix", (1, 0) maps to (0·1 − 1·0 + 5, 1·1 + 0·0 +
  // 5) = (5, 6), which flips to (5, −6). For "compact arc flags", "1010 0" reads as the flags 1
  // and 0 followed by 10 and 0.
  const std::vector<TCase> cases = {
      {"line", Mm("<line x1='0' y1='0' x2='10' y2='0'/>"), {{0, 0, 0}, {10, 0, 0}}, false},
      {"polyline", Mm("<polyline points='0,0 10,0 10,10'/>"), {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}}, false},
      {"polygon", Mm("<polygon points='0 0 10 0 10 10'/>"), {{0, 0, 0}, {10, 0, 0}, {10, -10, 0}}, true},
      {"rect", Mm("<rect x='1' y='2' width='10' height='5'/>"), {{1, -2, 0}, {11, -2, 0}, {11, -7, 0}, {1, -7, 0}}, true},
      {"rounded rect", Mm("<rect width='10' height='4' rx='2'/>"),
       {{2, 0, 0}, {8, 0, -q}, {10, -2, -q}, {8, -4, 0}, {2, -4, -q}, {0, -2, -q}}, true},
      // y is flipped, so a circle drawn with rising angles runs clockwise.
      {"circle", Mm("<circle cx='5' cy='5' r='2'/>"), {{7, -5, -1}, {3, -5, -1}}, true},
      {"ellipse as circle", Mm("<ellipse cx='5' cy='5' rx='2' ry='2'/>"), {{7, -5, -1}, {3, -5, -1}}, true},
      {"path lines", Mm("<path d='M0,0 10,0 l0-10 H0z'/>"), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true},
      {"numbers", Mm("<path d='M.5-1e1-.25.5E1'/>"), {{0.5, 10, 0}, {-0.25, -5, 0}}, false},
      {"path arc", Mm("<path d='M0 0 L10 0 A5 5 0 0 1 10 10'/>"), {{0, 0, 0}, {10, 0, -1}, {10, -10, 0}}, false},
      {"compact arc flags", Mm("<path d='M10 0a5 5 0 1010 0'/>"), {{10, 0, 1}, {20, 0, 0}}, false},
      {"quarter arc", Mm("<path d='M10 0 A10 10 0 0 0 0 10'/>"), {{10, 0, q}, {0, -10, 0}}, false},
      {"translate and scale", Mm("<g transform='translate(10,0) scale(2)'><line x2='1'/></g>"),
       {{10, 0, 0}, {12, 0, 0}}, false},
      {"rotate", Mm("<line x2='1' transform='rotate(90)'/>"), {{0, 0, 0}, {0, -1, 0}}, false},
      {"matrix", Mm("<line x2='1' transform='matrix(0 1 -1 0 5 5)'/>"), {{5, -5, 0}, {5, -6, 0}}, false},
      {"mirrored circle", Mm("<circle r='2' transform='scale(-1,1)'/>"), {{-2, 0, 1}, {2, 0, 1}}, true},
      {"link", Mm("<a href='https://example.org/'><line x2='1'/></a>"), {{0, 0, 0}, {1, 0, 0}}, false},
      {"use", Mm("<defs><path id='p' d='M0 0 L1 0'/></defs><use xlink:href='#p' x='5'/>"), {{5, 0, 0}, {6, 0, 0}}, false},
      {"symbol via use", Mm("<symbol id='s'><line x2='1'/></symbol><use href='#s' y='3'/>"), {{0, -3, 0}, {1, -3, 0}}, false},
      {"nested svg", Mm("<svg x='10' y='10' width='20' height='20' viewBox='0 0 2 2'><line x2='1'/></svg>"),
       {{10, -10, 0}, {20, -10, 0}}, false},
      {"hidden parts", Mm("<line x2='9' style='display:none'/><g visibility='hidden'><line x2='8'/>"
                          "<line x2='3' visibility='visible'/></g>"),
       {{0, 0, 0}, {3, 0, 0}}, false},
      {"inches", "<svg xmlns='http://www.w3.org/2000/svg' width='2in' height='2in'><line x2='96'/></svg>",
       {{0, 0, 0}, {25.4, 0, 0}}, false},
      {"points and viewBox", "<svg xmlns='http://www.w3.org/2000/svg' width='144pt' height='72pt' viewBox='0 0 2 1'>"
                             "<line x2='1'/></svg>",
       {{0, 0, 0}, {25.4, 0, 0}}, false},
      {"pixels", "<svg xmlns='http://www.w3.org/2000/svg'><line x2='96px'/></svg>", {{0, 0, 0}, {25.4, 0, 0}}, false},
      {"error keeps the part before", Mm("<path d='M0 0 L10 0 L5'/>"), {{0, 0, 0}, {10, 0, 0}}, false},
  };
  // Each case must read without error into exactly one layer holding one path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead r = Read(c.text);
    ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
    ASSERT_EQ(r.model.layers.size(), 1u);
    ASSERT_EQ(r.model.layers[0].paths.size(), 1u);
    const TForeignPath& p = r.model.layers[0].paths[0];
    EXPECT_EQ(p.closed, c.closed);
    ASSERT_EQ(p.vertices.size(), c.vertices.size());
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
      EXPECT_NEAR(p.vertices[i].x, c.vertices[i].x, 1e-9) << i;
      EXPECT_NEAR(p.vertices[i].y, c.vertices[i].y, 1e-9) << i;
      EXPECT_NEAR(p.vertices[i].bulge, c.vertices[i].bulge, 1e-9) << i;
    }
  }
}

TEST(Svg, CurvesStayWithinTheTolerance) {
  // An ellipse, a circle scaled unevenly and a cubic: the fitted arcs'
  // vertices lie on the curve, and there are more than two of them.
  struct TCase {
    const char* name;
    std::string text;
    // Returns roughly how far (x, y) lies from the ellipse with half axes 20 and 5. All three
    // cases trace that same ellipse.
    double (*error)(double x, double y);
  };
  const std::vector<TCase> cases = {
      {"ellipse", Mm("<ellipse cx='0' cy='0' rx='20' ry='5'/>"),
       [](double x, double y) { return std::fabs(std::hypot(x / 20, y / 5) - 1) * 5; }},
      {"stretched circle", Mm("<circle r='5' transform='scale(4,1)'/>"),
       [](double x, double y) { return std::fabs(std::hypot(x / 20, y / 5) - 1) * 5; }},
      {"elliptical arc", Mm("<path d='M20 0 A20 5 0 0 1 -20 0'/>"),
       [](double x, double y) { return std::fabs(std::hypot(x / 20, y / 5) - 1) * 5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead r = Read(c.text);
    ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
    const TForeignPath& p = r.model.layers.at(0).paths.at(0);
    // More than two vertices shows that the ellipse was split into several fitted arcs, not
    // treated as a single circle.
    EXPECT_GT(p.vertices.size(), 2u);
    for (const auto& v : p.vertices) EXPECT_LT(c.error(v.x, v.y), 1e-6);
  }
}

TEST(Svg, LayersColoursAndSkippedKinds) {
  // The layer groups use different namespace prefixes, but each is recognised by the namespace
  // itself. The colour of the Cut layer comes from the group's stroke and also covers the nested
  // group. In Engrave, the filled line without a stroke goes to a separate layer named after the
  // label plus its fill colour.
  const TRead r = Read(Mm(
      "<style>.a{stroke:red}</style>"
      "<g xmlns:inkscape='http://www.inkscape.org/namespaces/inkscape' inkscape:groupmode='layer' inkscape:label='Cut'"
      " stroke='#ff0000'><line x2='1'/><g><line x2='2'/></g></g>"
      "<g xmlns:ink='http://www.inkscape.org/namespaces/inkscape' ink:groupmode='layer' ink:label='Engrave'>"
      "<line x2='3' style='stroke:rgb(0,0,255)'/><line x2='4' stroke='none' fill='#0f0'/></g>"
      "<line x2='5'/><text>hello</text><image/><clipPath><rect width='1' height='1'/></clipPath><mask/>"));
  ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
  ASSERT_EQ(r.model.layers.size(), 4u);
  const auto rgb = [](std::uint32_t c) { return TForeignColor{TForeignColor::Kind::Rgb, 0, c}; };
  EXPECT_EQ(r.model.layers[0].name, "Cut");
  EXPECT_EQ(r.model.layers[0].color, rgb(0xff0000));
  EXPECT_EQ(r.model.layers[0].paths.size(), 2u);
  EXPECT_EQ(r.model.layers[1].name, "Engrave");
  EXPECT_EQ(r.model.layers[1].color, rgb(0x0000ff));
  EXPECT_EQ(r.model.layers[2].name, "Engrave #00ff00");
  EXPECT_EQ(r.model.layers[2].color, rgb(0x00ff00));
  EXPECT_EQ(r.model.layers[3].name, "drawing");  // outside layers: the file's name, default fill black
  EXPECT_EQ(r.model.layers[3].color, rgb(0));
  // Each unsupported kind is counted once in the skip report. Among them is <style>, even though
  // it holds a rule.
  for (const char* kind : {"style", "text", "image", "clipPath", "mask"}) EXPECT_EQ(r.report.skipped.at(kind), 1) << kind;
  // Five lines were read in total, including the one in the separate layer and the one outside any
  // layer.
  EXPECT_EQ(r.report.read.at("line"), 5);
}

TEST(Svg, HostileInput) {
  std::string deep = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (int i = 0; i < 300; ++i) deep += "<g>";
  // Ten levels of ten uses each: 10^10 lines if expanded.
  std::string bomb = "<defs><line id='u0' x2='1'/>";
  for (int level = 1; level <= 10; ++level) {
    bomb += "<g id='u" + std::to_string(level) + "'>";
    for (int k = 0; k < 10; ++k) bomb += "<use href='#u" + std::to_string(level - 1) + "'/>";
    bomb += "</g>";
  }
  bomb += "</defs><use href='#u10'/>";
  struct TCase {
    const char* name;
    std::string text;
    TConvertStatus status;
    std::string message;
  };
  // Each entity l1 to l9 expands to ten copies of the one before it.
  std::string lol = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY l0 'lollollollollollollollollollol'>";
  for (int k = 1; k <= 9; ++k) {
    lol += "<!ENTITY l" + std::to_string(k) + " '";
    for (int j = 0; j < 10; ++j) lol += "&l" + std::to_string(k - 1) + ";";
    lol += "'>";
  }
  lol += "]><svg xmlns='http://www.w3.org/2000/svg'><desc>&l9;</desc><line x2='1'/></svg>";
  const std::vector<TCase> cases = {
      {"malformed", "<svg xmlns='http://www.w3.org/2000/svg'><line x2='1'></svg>", TConvertStatus::Malformed,
       "line 1, column"},
      {"empty", "", TConvertStatus::Malformed, "line 1"},
      {"not svg", "<html/>", TConvertStatus::Malformed, "not an SVG"},
      {"deep", deep, TConvertStatus::LimitExceeded, "deeper than 256"},
      {"use bomb", Mm(bomb), TConvertStatus::LimitExceeded, "10 million"},
      {"billion laughs", lol, TConvertStatus::Malformed, "line 1"},
      {"external entity",
       "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
       "<svg xmlns='http://www.w3.org/2000/svg'><desc>&x;</desc></svg>",
       TConvertStatus::NothingConvertible, ""},
      {"nothing drawable", Mm("<text>x</text>"), TConvertStatus::NothingConvertible, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead r = Read(c.text);
    EXPECT_EQ(r.status, c.status) << r.report.message;
    EXPECT_NE(r.report.message.find(c.message), std::string::npos) << r.report.message;
    // A read that fails leaves the model without any layers.
    EXPECT_TRUE(r.model.layers.empty());
  }
  // A use cycle is skipped with a warning; the rest is read.
  const TRead cyc = Read(Mm("<g id='a'><line x2='1'/><use href='#a'/></g>"));
  ASSERT_EQ(cyc.status, TConvertStatus::Ok);
  EXPECT_EQ(cyc.model.layers.at(0).paths.size(), 1u);
  EXPECT_EQ(cyc.report.skipped.at("use cycle"), 1);
  // A path error is reported.
  const TRead bad = Read(Mm("<path id='p' d='M0 0 L10 0 L5'/>"));
  ASSERT_EQ(bad.report.warnings.size(), 1u);
  // The warning names the element by its id and gives the character position of the error within
  // d.
  EXPECT_NE(bad.report.warnings[0].find("<path id=\"p\">: path data error at character 13"), std::string::npos)
      << bad.report.warnings[0];
}

TEST(Svg, RoundTripKeepsLinesArcsAndLayerNames) {
  const auto plate = testing::MakePlate();
  std::string text;
  TConvertReport wr;
  // The plate fixture is written with default write options.
  ASSERT_EQ(WriteSvg(*plate, TWriteOptions{}, text, wr), TConvertStatus::Ok) << wr.message;
  EXPECT_NE(text.find("width=\"40mm\" height=\"10"), std::string::npos) << text;
  EXPECT_NE(text.find("<circle cx=\"10\" cy=\"-5\" r=\"3\"/>"), std::string::npos) << text;
  EXPECT_EQ(wr.written.at("path"), 2);
  EXPECT_EQ(wr.written.at("circle"), 1);

  const TRead r = Read(text);
  ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
  // The layers are compared one to one with CollectOutput's groups below, by position.
  ASSERT_EQ(r.model.layers.size(), 2u);
  EXPECT_EQ(r.model.layers[0].name, "CUT");
  EXPECT_EQ(r.model.layers[1].name, "ENGRAVE");
  EXPECT_EQ(r.model.layers[0].color.kind, TForeignColor::Kind::Rgb);
  TConvertReport cr;
  // The same plate is collected with the arguments 1 and 0.01, so that the paths read back can be
  // matched run by run.
  const auto groups = CollectOutput(*plate, 1, 0.01, cr);
  for (std::size_t g = 0; g < 2; ++g) {
    const auto& paths = r.model.layers[g].paths;
    ASSERT_EQ(paths.size(), groups[g].runs.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
      SCOPED_TRACE(::testing::Message() << g << " " << k);
      const TOutRun& run = groups[g].runs[k];
      const TForeignPath& p = paths[k];
      EXPECT_EQ(p.closed, run.closed);
      // A run that starts with a circle piece comes back as two vertices at cx + r and cx − r,
      // each with bulge ±1.
      if (run.pieces[0].kind == TOutPiece::Kind::Circle) {
        const TOutPiece& c = run.pieces[0];
        ASSERT_EQ(p.vertices.size(), 2u);
        EXPECT_NEAR(p.vertices[0].x, c.cx + c.r, 1e-4);
        EXPECT_NEAR(p.vertices[1].x, c.cx - c.r, 1e-4);
        EXPECT_NEAR(p.vertices[0].y, c.cy, 1e-4);
        EXPECT_NEAR(std::fabs(p.vertices[0].bulge), 1, 1e-6);
        continue;
      }
      // An open run needs one extra vertex for its end point. A closed run returns to its first
      // vertex.
      ASSERT_EQ(p.vertices.size(), run.closed ? run.pieces.size() : run.pieces.size() + 1);
      for (std::size_t i = 0; i < run.pieces.size(); ++i) {
        // The tolerance is 1e-4, looser than the reader's own cases, because the coordinates pass
        // through the written text.
        EXPECT_NEAR(p.vertices[i].x, run.pieces[i].x1, 1e-4);
        EXPECT_NEAR(p.vertices[i].y, run.pieces[i].y1, 1e-4);
        EXPECT_NEAR(p.vertices[i].bulge, run.pieces[i].bulge, 1e-6);
      }
    }
  }
}

}  // namespace
}  // namespace qm::exchange::formats
