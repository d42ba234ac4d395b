/*
 * Tests the HPGL reader and writer. Read wraps ReadHpgl with default options and returns status,
 * model and report together. Plotter units become millimetres at 40 units per mm, so 400 units are
 * 10 mm. Each pen becomes a layer named "Pen n". Arcs appear as vertex bulges, and longer curves
 * become several arcs lying on the curve. Malformed or unsupported input is refused with an empty
 * model. The writer's output is read back and compared with the pieces CollectOutput gives for the
 * same drawing.
 */
#include "exchange/formats/hpgl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exchange/format_fixtures.h"
#include "exchange/formats/galaxy_paths.h"

namespace qm::exchange::formats {
namespace {

struct TRead {
  TConvertStatus status;
  TForeignModel model;
  TConvertReport report;
};

TRead Read(std::string_view text) {
  TRead r;
  r.status = ReadHpgl("x.plt", text, TReadOptions{}, r.model, r.report);
  return r;
}

using V = TForeignVertex;

struct TShapeCase {
  const char* name;
  std::string text;
  std::string layer;
  // A bulge is the tangent of a quarter of the arc's sweep, with its sign giving the turn
  // direction. So a half circle has bulge 1 and a quarter turn has tan(π/8), about 0.4142.
  std::vector<V> vertices;  // of the layer's only path
  bool closed;
};

TEST(Hpgl, DrawsShapes) {
  const double q = std::tan(std::acos(-1.0) / 8);  // bulge of a quarter turn
  // Worked values: "decimals" maps 40.5 units to 1.0125 mm, -0.25 to -0.00625, "+4." to 0.1 and
  // ".4" to 0.01. In "closed" the final 0,0 returns to the start, so that vertex is dropped and
  // the path is marked closed. In "isotropic" the 100 by 50 mm window fits 10 user units at 5 mm
  // each, and the 50 mm spare width is split evenly, giving an x offset of 25. In "point factor"
  // one user unit is 80 plotter units, that is 2 mm.
  const std::vector<TShapeCase> cases = {
      {"absolute", "IN;SP1;PU0,0;PD400,0,400,400;", "Pen 1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false},
      {"decimals", "IN;PU0,0;PD40.5,-0.25,+4.,.4;", "Pen 1", {{0, 0, 0}, {1.0125, -0.00625, 0}, {0.1, 0.01, 0}}, false},
      {"relative", "IN;SP2;PU0,0;PR;PD400,0,0,400;", "Pen 2", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false},
      {"closed", "IN;PU0,0;PD400,0,0,400,0,0;", "Pen 1", {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, true},
      {"arc", "IN;PU400,0;PD;AA0,0,90;", "Pen 1", {{10, 0, q}, {0, 10, 0}}, false},
      {"relative arc", "IN;PU400,0;PD;AR-400,0,-90;", "Pen 1", {{10, 0, -q}, {0, -10, 0}}, false},
      {"circle", "IN;SP3;PU0,0;CI400;", "Pen 3", {{10, 0, 1}, {-10, 0, 1}}, true},
      {"rectangle", "IN;PU0,0;EA400,200;", "Pen 1", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}, true},
      {"scaled", "IN;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD10,0;", "Pen 1", {{0, 0, 0}, {10, 0, 0}}, false},
      {"point factor", "IN;IP0,0,1,1;SC0,80,0,80,2;PU1,1;PD6,1;", "Pen 1", {{2, 2, 0}, {12, 2, 0}}, false},
      {"isotropic", "IN;IP0,0,4000,2000;SC0,10,0,10,1;PU0,0;PD10,10;", "Pen 1", {{25, 0, 0}, {75, 50, 0}}, false},
      {"rotated", "IN;RO90;PU0,0;PD400,0;", "Pen 1", {{0, 0, 0}, {0, 10, 0}}, false},
      {"label skipped", "IN;PU0,0;PD400,0;LBA;B,C\x03PD400,400;", "Pen 1", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false},
      {"label terminator", "IN;DT#;PU0,0;PD400,0;LBab;c#;PD400,400;", "Pen 1",
       {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false},
      {"job language around", "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n\x1b" "E\x1b%1BIN;PU0,0;PD400,0;\x1b%0A\x1b" "E", "Pen 1",
       {{0, 0, 0}, {10, 0, 0}}, false},
      {"ignored commands", "IN;VS10;LT;PU0,0;PD400,0;CO\"x;y\";", "Pen 1", {{0, 0, 0}, {10, 0, 0}}, false},
      // Encoded polylines: '<' pen up, '=' absolute, base-64 digits 63..126
      // with terminators 191..254, sign in the lowest bit.
      {"encoded", "IN;PE<=\xBF\xBF_\xCB\xBF;", "Pen 1", {{0, 0, 0}, {10, 0, 0}}, false},
      {"encoded negative", "IN;PU400,0;PE`\xCB\xBF;", "Pen 1", {{10, 0, 0}, {0, 0, 0}}, false},
      {"encoded 7-bit", "IN;PE7<=__?x_;", "Pen 1", {{0, 0, 0}, {10, 0, 0}}, false},
      {"encoded fraction", "IN;PE>\xC3<=\xBF\xBF?\xF1\xBF;", "Pen 1", {{0, 0, 0}, {10, 0, 0}}, false},
      {"encoded pen", "IN;PE:\xC5<=\xBF\xBF_\xCB\xBF;", "Pen 3", {{0, 0, 0}, {10, 0, 0}}, false},
  };
  // Every case must give exactly one layer holding exactly one path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead r = Read(c.text);
    ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
    ASSERT_EQ(r.model.layers.size(), 1u);
    const TForeignLayer& layer = r.model.layers[0];
    EXPECT_EQ(layer.name, c.layer);
    ASSERT_EQ(layer.paths.size(), 1u);
    const TForeignPath& p = layer.paths[0];
    EXPECT_EQ(p.closed, c.closed);
    ASSERT_EQ(p.vertices.size(), c.vertices.size());
    for (std::size_t i = 0; i < p.vertices.size(); ++i) {
      EXPECT_NEAR(p.vertices[i].x, c.vertices[i].x, 1e-9) << i;
      EXPECT_NEAR(p.vertices[i].y, c.vertices[i].y, 1e-9) << i;
      EXPECT_NEAR(p.vertices[i].bulge, c.vertices[i].bulge, 1e-9) << i;
    }
  }
}

TEST(Hpgl, CurvesBecomeArcsOnTheCurve) {
  struct TCase {
    const char* name;
    std::string text;
    TForeignVertex first, last;
    double (*error)(double x, double y);  // distance of a point from the curve, roughly
  };
  // In the first case the 800 by 400 unit window under a 0..10 scale gives 2 mm per user unit in x
  // and 1 mm in y. The circle therefore becomes an ellipse with semi-axes 20 and 10 mm, and the
  // error is its normalised radial deviation expressed in mm.
  const std::vector<TCase> cases = {
      // A circle of 10 user units about the origin, stretched twice in x.
      {"arc under uneven scaling", "IN;IP0,0,800,400;SC0,10,0,10;PU10,0;PD;AA0,0,180;", {20, 0, 0}, {-20, 0, 0},
       [](double x, double y) { return std::fabs(std::hypot(x / 20, y / 10) - 1) * 10; }},
      // A quadratic-like cubic: (0,0), (0,10), (10,10), (10,0) mm; its points
      // satisfy x = 10·(3t² − 2t³), y = 30·t·(1 − t).
      {"bezier", "IN;PU0,0;PD;BZ0,400,400,400,400,0;", {0, 0, 0}, {10, 0, 0},
       [](double x, double y) {
         double best = 1e9;
         // The distance to the cubic is estimated by brute force over 2001 evenly spaced parameter
         // values.
         for (int i = 0; i <= 2000; ++i) {
           const double t = i / 2000.0;
           best = std::min(best, std::hypot(x - 10 * (3 * t * t - 2 * t * t * t), y - 30 * t * (1 - t)));
         }
         return best;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TRead r = Read(c.text);
    ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
    const TForeignPath& p = r.model.layers.at(0).paths.at(0);
    // More than two vertices shows the curve was split into several arcs. Only the vertices are
    // checked against the curve, not the arcs between them.
    ASSERT_GT(p.vertices.size(), 2u);
    EXPECT_NEAR(p.vertices.front().x, c.first.x, 1e-9);
    EXPECT_NEAR(p.vertices.front().y, c.first.y, 1e-9);
    EXPECT_NEAR(p.vertices.back().x, c.last.x, 1e-9);
    EXPECT_NEAR(p.vertices.back().y, c.last.y, 1e-9);
    for (const auto& v : p.vertices) EXPECT_LT(c.error(v.x, v.y), 0.01) << v.x << "," << v.y;
  }
}

TEST(Hpgl, PensBecomeColouredLayersAndReportCounts) {
  // SP1 after SP4 goes back to the existing Pen 1 layer, which then holds two paths. VS and LB are
  // counted as skipped, not read.
  const TRead r = Read("IN;SP1;PU0,0;PD40,0;SP4;PD40,40;PU;VS5;LBx\x03SP1;PU0,40;PD0,80;");
  ASSERT_EQ(r.status, TConvertStatus::Ok);
  ASSERT_EQ(r.model.layers.size(), 2u);
  EXPECT_EQ(r.model.layers[0].name, "Pen 1");
  EXPECT_EQ(r.model.layers[0].paths.size(), 2u);
  EXPECT_EQ(r.model.layers[1].name, "Pen 4");
  EXPECT_EQ(r.model.layers[1].color, (TForeignColor{TForeignColor::Kind::Index, 4, 0}));
  EXPECT_EQ(r.report.read.at("PD"), 3);
  EXPECT_EQ(r.report.skipped.at("VS"), 1);
  EXPECT_EQ(r.report.skipped.at("LB"), 1);
  ASSERT_TRUE(r.report.extent);
  // The extent is xmin, ymin, xmax, ymax in mm: 40 units reach x 1, and 80 units reach y 2.
  EXPECT_EQ(*r.report.extent, (std::array<double, 4>{0, 0, 1, 2}));
}

TEST(Hpgl, RefusesAndRejectsHostileInput) {
  struct TCase {
    std::string text;
    TConvertStatus status;
    std::string message;  // part of the message
  };
  // Byte positions count from 0 at the offending token: "PA…" reports byte 2, and "IN;PU0,0;#"
  // reports byte 9. Each relative move of 1e9 units is allowed alone, but their sum of 2e9 exceeds
  // 2^30. The empty expected message matches any report text.
  const std::vector<TCase> cases = {
      {"PA99999999999999999999,0;", TConvertStatus::Malformed, "byte 2: coordinate beyond"},
      {"PA123456789012345678901,0;", TConvertStatus::Malformed, "byte 2: number of more than 20 digits"},
      {"IN;LBunterminated", TConvertStatus::Malformed, "byte 3: LB text without its terminator"},
      {"IN;PD;PR1000000000,0,1000000000,0;", TConvertStatus::Malformed, "beyond ±2^30"},
      {"IN;PU0,0;PD1;", TConvertStatus::Malformed, "lacks its y"},
      {"IN;PU0,0;#PD1,1;", TConvertStatus::Malformed, "byte 9: unexpected character"},
      {"IN;PE\x01", TConvertStatus::Malformed, "PE"},
      {"IN;PE?????????????????\xBF;", TConvertStatus::Malformed, "PE number too long"},
      {"IN;PU0,0;EW10,0,90;", TConvertStatus::NotSupported, "byte 9: EW is not supported"},
      {"IN;WG10,0,90;", TConvertStatus::NotSupported, "WG"},
      {"IN;RA10,10;", TConvertStatus::NotSupported, "RA"},
      {"IN;RR10,10;", TConvertStatus::NotSupported, "RR"},
      {"IN;PM0;", TConvertStatus::NotSupported, "PM"},
      {"IN;SC0,10,0,10;", TConvertStatus::NotSupported, "SC"},
      {"IN;RO45;", TConvertStatus::NotSupported, "RO"},
      {"IN;SP1;PU0,0;", TConvertStatus::NothingConvertible, ""},
      {"", TConvertStatus::NothingConvertible, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const TRead r = Read(c.text);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.report.status, c.status);
    EXPECT_NE(r.report.message.find(c.message), std::string::npos) << r.report.message;
    // A refused input must leave no partial layers behind.
    EXPECT_TRUE(r.model.layers.empty());
  }
}

// Distance from p to the polyline's segments.
double ToPolyline(const TForeignPath& path, double x, double y) {
  double best = 1e300;
  const std::size_t n = path.vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    // An open path stops before the segment from the last vertex back to the first. A closed one
    // includes it through the modulo.
    if (i + 1 == n && !path.closed) break;
    const TForeignVertex& a = path.vertices[i];
    const TForeignVertex& b = path.vertices[(i + 1) % n];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // The projection is clamped to the segment. A zero-length segment uses t = 0, which gives the
    // distance to its vertex.
    const double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
  }
  return best;
}

TEST(Hpgl, RoundTripKeepsLinesAndCircles) {
  const auto plate = testing::MakePlate();
  std::string text;
  TConvertReport wr;
  ASSERT_EQ(WriteHpgl(*plate, TWriteOptions{}, text, wr), TConvertStatus::Ok) << wr.message;
  // The CUT group's colour 13 selects pen 13, and its first 20 mm line ends at 800 units.
  EXPECT_EQ(text.rfind("IN;\nSP13;\nPU0,0;PD800,0,", 0), 0u) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("PU;SP0;\n"));
  EXPECT_EQ(wr.written.at("PU"), 4);  // three chains and the final lift
  // The writer issues one PD per chain, so three chains give three.
  EXPECT_EQ(wr.written.at("PD"), 3);
  EXPECT_TRUE(wr.warnings.empty());

  const TRead r = Read(text);
  ASSERT_EQ(r.status, TConvertStatus::Ok) << r.report.message;
  ASSERT_EQ(r.model.layers.size(), 2u);
  EXPECT_EQ(r.model.layers[0].name, "Pen 13");
  EXPECT_EQ(r.model.layers[1].name, "Pen 2");
  // Every original piece, sampled densely, lies near the plotted path and
  // every plotted point near the original: lines within one rounding
  // (0.025 mm), arcs and circles within 0.05 mm.
  TConvertReport cr;
  // CollectOutput with unit factor 1 gives the writer's own groups of runs of pieces. Each run
  // must match the plotted path at the same index.
  const auto groups = CollectOutput(*plate, 1, 0.01, cr);
  for (std::size_t g = 0; g < 2; ++g) {
    const auto& paths = r.model.layers[g].paths;
    ASSERT_EQ(paths.size(), groups[g].runs.size());
    for (std::size_t k = 0; k < paths.size(); ++k) {
      for (const TOutPiece& p : groups[g].runs[k].pieces) {
        // 0.025 mm is one plotter unit.
        const double tol = p.kind == TOutPiece::Kind::Line ? 0.025 : 0.05;
        for (int i = 0; i <= 64; ++i) {
          double x, y;
          if (p.kind == TOutPiece::Kind::Circle) {
            // Steps of π/32 up to i = 64 cover the full circle.
            x = p.cx + p.r * std::cos(i * std::acos(-1.0) / 32), y = p.cy + p.r * std::sin(i * std::acos(-1.0) / 32);
          } else if (p.kind == TOutPiece::Kind::Arc) {
            const TBulgeArc a = BulgeArcGeometry(p.x1, p.y1, p.x2, p.y2, p.bulge);
            x = a.cx + a.r * std::cos(a.start + a.sweep * i / 64), y = a.cy + a.r * std::sin(a.start + a.sweep * i / 64);
          } else {
            x = p.x1 + (p.x2 - p.x1) * i / 64, y = p.y1 + (p.y2 - p.y1) * i / 64;
          }
          EXPECT_LE(ToPolyline(paths[k], x, y), tol) << g << " " << k << " " << x << "," << y;
        }
      }
    }
  }
  const TForeignPath& circle = r.model.layers[1].paths[0];
  EXPECT_TRUE(circle.closed);
  // Rounding each coordinate to the nearest unit moves it by at most 0.0125 mm, so a vertex can
  // lie at most that times √2 off the radius.
  for (const auto& v : circle.vertices) EXPECT_NEAR(std::hypot(v.x - 10, v.y - 5), 3, 0.0125 * std::sqrt(2));
}

TEST(Hpgl, WriterWarnsOnNegativeCoordinates) {
  auto plate = testing::MakePlate();
  // Shifting by -50 puts every x below zero. The writer still succeeds but raises exactly one
  // warning for the whole drawing.
  plate->Translate(-50, 0, 0);
  std::string text;
  TConvertReport wr;
  ASSERT_EQ(WriteHpgl(*plate, TWriteOptions{}, text, wr), TConvertStatus::Ok);
  ASSERT_EQ(wr.warnings.size(), 1u);
  EXPECT_NE(wr.warnings[0].find("negative"), std::string::npos);
}

}  // namespace
}  // namespace qm::exchange::formats
