// Differential check: on the valid fixtures our reader meets every record
// dxflib reports, kind by kind.
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "exchange/formats/dxf_reader.h"

namespace qm::exchange::formats {
namespace {

// Counts each dxflib callback under the kind name used as the key in our reader's report maps.
struct TCounter : DL_CreationAdapter {
  std::map<std::string, long long> n;
  void addLine(const DL_LineData&) override { ++n["LINE"]; }
  void addArc(const DL_ArcData&) override { ++n["ARC"]; }
  void addCircle(const DL_CircleData&) override { ++n["CIRCLE"]; }
  void addEllipse(const DL_EllipseData&) override { ++n["ELLIPSE"]; }
  void addPolyline(const DL_PolylineData&) override { ++n["POLYLINE"]; }
  void addSpline(const DL_SplineData&) override { ++n["SPLINE"]; }
  void addInsert(const DL_InsertData&) override { ++n["INSERT"]; }
  void addText(const DL_TextData&) override { ++n["TEXT"]; }
  void addHatch(const DL_HatchData&) override { ++n["HATCH"]; }
};

// For each valid fixture, dxflib's count of every kind must equal our read count plus our skipped
// count for that kind. A record we skip still counts as met.
TEST(DxflibDifferential, SameRecordsPerKind) {
  for (const char* name : {"held.dxf", "curves.dxf", "plate_r12.dxf"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/" + name;
    TCounter theirs;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(path, &theirs));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    TForeignModel model;
    TConvertReport report;
    ASSERT_EQ(ReadDxf({}, bytes.str(), {}, model, report), TConvertStatus::Ok) << report.message;
    std::map<std::string, long long> ours;
    // Merges the read and skipped maps into one tally per kind.
    for (const auto* m : {&report.read, &report.skipped})
      for (const auto& [kind, count] : *m) ours[kind] += count;
    // dxflib reports both polyline kinds as polylines.
    ours["POLYLINE"] += ours["LWPOLYLINE"];
    // Only kinds dxflib reports are compared; kinds counted only by our reader are not checked.
    for (const auto& [kind, count] : theirs.n) EXPECT_EQ(ours[kind], count) << kind;
    // Keeps the test from passing with nothing compared if dxflib reports no records.
    EXPECT_FALSE(theirs.n.empty());
  }
}

}  // namespace
}  // namespace qm::exchange::formats
