// Parallel, Ridge, Shadow and Combine from scripts, with the session's own
// engines: the areas, extents and lengths a user would check.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/cli/options.h"
#include "app/cli/verbs.h"
#include "app/script.h"
#include "app/workspace.h"
#include "model/arc.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// A 100 × 50 rectangle at the origin, marked.
constexpr const char* kRectangle = R"(view -64 -64 192 192
tool "Diagonal Straight Line"
snap xy
input x 0
input y 0
apply
input x 100
apply
apply
input y 50
apply
apply
input x 0
apply
apply
input y 0
apply
escape
escape
drag -10 -10 110 60
)";

// The square [0, 10]² on layer A and a circle of radius 5 about (10, 5) on
// layer B, both marked.
constexpr const char* kSquareAndCircle = R"(view -32 -32 32 32
layer A
tool "Diagonal Straight Line"
snap xy
input x 0
input y 0
apply
input x 10
apply
apply
input y 10
apply
apply
input x 0
apply
apply
input y 0
apply
escape
escape
layer B
tool "Circle by Center and Radius"
input radius 5
input x 10
input y 5
apply
escape
escape
marklayers all
drag -2 -2 17 12
)";

// What the marked (imported) entities of a layer measure: area by Green's
// theorem over the lines and arcs in their own direction, extent, arcs.
struct TMeasured {
  double area = 0, length = 0;
  int arcs = 0, lines = 0;
  TBox box = EmptyBox;
};
TMeasured Measure(const TCadGroup& layer, bool onlyMarked) {
  TMeasured m;
  for (const TCadObj* e : layer.Members()) {
    if (onlyMarked && !e->IsMarked()) continue;
    const TPointD a = e->P1(), b = e->P2();
    m.area += (a.x * b.y - b.x * a.y) / 2;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    const auto* arc = TagCast<TCadArc>(e);
    if (arc && std::fabs(arc->Bulge()) > 1e-4) {
      const double bulge = arc->Bulge(), theta = 4 * std::atan(std::fabs(bulge));
      const double r = chord / (2 * std::sin(theta / 2));
      m.area += (bulge > 0 ? 1 : -1) * r * r / 2 * (theta - std::sin(theta));
      m.length += theta * r;
      ++m.arcs;
    } else {
      m.length += chord;
      ++m.lines;
    }
    const TBox eb = e->GetExtents();
    m.box.Min = {std::min(m.box.Min.x, eb.Min.x), std::min(m.box.Min.y, eb.Min.y)};
    m.box.Max = {std::max(m.box.Max.x, eb.Max.x), std::max(m.box.Max.y, eb.Max.y)};
  }
  return m;
}

class ProcessingScriptTest : public ::testing::Test {
 protected:
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms");
  }
  TCadLayout& Layout() { return runner.Layout(); }
  int Steps() { return runner.Workspace().UndoList()->Count(); }
  std::string LastStep() {
    const TUndoList& u = *runner.Workspace().UndoList();
    return u.Count() ? u.Item(u.Count() - 1).Name : std::string();
  }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(ProcessingScriptTest, ParallelOfARectangleBySide) {
  struct Case {
    const char* line;
    double area, w, h;
    int arcs;
  } cases[] = {
      {"parallel 5 right", 6578.54, 110, 60, 4},
      {"parallel 5 right sharp", 6600, 110, 60, 0},
      {"parallel 5 left", 3600, 90, 40, 0},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Run(std::string("new\n") + kRectangle), app::kScriptOk) << err.str();
    const int steps = Steps();
    ASSERT_EQ(Run(k.line), app::kScriptOk) << err.str();
    const TMeasured m = Measure(*Layout().CurrentLayer(), true);
    EXPECT_NEAR(m.area, k.area, 0.05) << k.line;
    EXPECT_NEAR(m.box.Max.x - m.box.Min.x, k.w, 0.01) << k.line;
    EXPECT_NEAR(m.box.Max.y - m.box.Min.y, k.h, 0.01) << k.line;
    EXPECT_EQ(m.arcs, k.arcs) << k.line;
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(LastStep(), "Parallel");
  }
  // Both: the two contours, grown and shrunk, in the current layer. Words
  // left out keep the last settings: sharp corners from above.
  ASSERT_EQ(Run(std::string("new\n") + kRectangle + "parallel 5 both\n"), app::kScriptOk) << err.str();
  EXPECT_NEAR(Measure(*Layout().CurrentLayer(), false).area, 5000 + 6600 + 3600, 0.1);
  ASSERT_EQ(Run(std::string("new\n") + kRectangle + "parallel 5 round\n"), app::kScriptOk) << err.str();
  EXPECT_NEAR(Measure(*Layout().CurrentLayer(), false).area, 5000 + 6578.54 + 3600, 0.1);
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ProcessingScriptTest, RidgeAndWallShadowGoToNewLayers) {
  ASSERT_EQ(Run(std::string(kRectangle) + "ridge\n"), app::kScriptOk) << err.str();
  ASSERT_EQ(Layout().CurrentLayer()->Name(), "Ridge");
  TMeasured m = Measure(*Layout().CurrentLayer(), false);
  EXPECT_NEAR(m.length, 191.42, 0.01);
  EXPECT_EQ(m.lines, 5);
  EXPECT_EQ(LastStep(), "Ridge");

  // A 10 × 10 square thrown 10 units towards −135° on the wall.
  ASSERT_EQ(Run(R"(new
view -32 -32 32 32
tool "Diagonal Straight Line"
snap xy
input x 0
input y 0
apply
input x 10
apply
apply
input y 10
apply
apply
input x 0
apply
apply
input y 0
apply
escape
escape
drag -1 -1 11 11
shadow wall -135 10
)"),
            app::kScriptOk)
      << err.str();
  ASSERT_EQ(Layout().CurrentLayer()->Name(), "Shadow");
  EXPECT_NEAR(Measure(*Layout().CurrentLayer(), false).area, 141.42, 0.05);
  EXPECT_EQ(LastStep(), "Shadow");
  // A ground shadow cannot fall sideways; nothing marked disables the rest.
  EXPECT_EQ(Run("shadow ground 0 10 10"), app::kScriptUsage);
  EXPECT_EQ(Run("unmark\nridge"), app::kScriptUsage);
}

TEST_F(ProcessingScriptTest, CombineASquareAndACircle) {
  struct Case {
    const char* line;
    double area;
    const char* layer;
  } cases[] = {
      {"combine union A B new", 139.27, "Combine(+)"},
      {"combine difference A B new", 60.73, "Combine(-)"},
      {"combine difference B A new", 39.27, "Combine(-)"},
      {"combine intersection A B new", 39.27, "Combine(&)"},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(Run(std::string("new\n") + kSquareAndCircle), app::kScriptOk) << err.str();
    ASSERT_EQ(Run(k.line), app::kScriptOk) << err.str();
    ASSERT_EQ(Layout().CurrentLayer()->Name(), k.layer) << k.line;
    const TMeasured m = Measure(*Layout().CurrentLayer(), false);
    EXPECT_NEAR(m.area, k.area, 0.05) << k.line;
    EXPECT_GE(m.arcs, 1) << k.line;
    EXPECT_EQ(LastStep(), "Combine");
  }
  // Delete Originals takes the marked entities of A and B; the result lands
  // in the current layer.
  ASSERT_EQ(Run(std::string("new\n") + kSquareAndCircle + "combine union A B current delete-originals\n"),
            app::kScriptOk)
      << err.str();
  EXPECT_EQ(Layout().LayerCount(), 3);  // the first empty layer, A, B
  EXPECT_NEAR(Measure(*Layout().CurrentLayer(), false).area, 139.27, 0.05);
  EXPECT_EQ(Run("combine union A Nowhere"), app::kScriptUsage);
  EXPECT_TRUE(err.str().find("Nowhere") != std::string::npos);
}

// info --json gives the extent of the drawing and of every layer, null for
// a layer with nothing in it.
TEST_F(ProcessingScriptTest, InfoReportsExtents) {
  const std::string file = dir.path() + "/plate.qmd";
  ASSERT_EQ(Run(std::string(kRectangle) + "layer Empty\nsave " + file + "\n"), app::kScriptOk) << err.str();
  cli::Options info;
  info.positional = {file};
  info.flags = {"json"};
  std::ostringstream o, e;
  ASSERT_EQ(cli::RunInfo(info, o, e), cli::kExitOk) << e.str();
  const std::string json = o.str();
  EXPECT_NE(json.find("\"openEnds\": 0,\n  \"extent\": [0, 0, 100, 50]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"entityCount\": 4, \"extent\": [0, 0, 100, 50]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"entityCount\": 0, \"extent\": null"), std::string::npos) << json;
}

}  // namespace
}  // namespace qm::test
