// The Stretch command from scripts: the envelope, its handles, the re-runs
// after each drag and the one undo step at the end.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "app/script.h"
#include "app/workspace.h"
#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// A closed rectangle from (x0, y0) of w × h in a group of the name.
std::unique_ptr<TCommonGroup> Rectangle(const char* name, float x0, float y0, float w, float h) {
  auto g = std::make_unique<TCommonGroup>(name, 0, 2);
  auto c = std::make_unique<TCommonChain>(0, 0, 2, nullptr);
  const Vec3f a{x0, y0, 0}, b{x0 + w, y0, 0}, d{x0 + w, y0 + h, 0}, e{x0, y0 + h, 0};
  c->AddEntity(std::make_unique<TCommonLine>(a, 0, b));
  c->AddEntity(std::make_unique<TCommonLine>(b, 0, d));
  c->AddEntity(std::make_unique<TCommonLine>(d, 0, e));
  c->AddEntity(std::make_unique<TCommonLine>(e, 0, a));
  g->AddChain(std::move(c), false);
  return g;
}

// The middle of an envelope edge S, M, E: its conic at t = 0.5.
TPointD EdgeMiddle(TPointD s, TPointD m, TPointD e) {
  double d = std::atan2(e.y - m.y, e.x - m.x) - std::atan2(m.y - s.y, m.x - s.x);
  if (d > Pi) d -= TwoPi;
  if (d <= -Pi) d += TwoPi;
  const double w = std::cos(d / 2);
  return {(0.25 * s.x + 0.5 * w * m.x + 0.25 * e.x) / (0.5 + 0.5 * w),
          (0.25 * s.y + 0.5 * w * m.y + 0.25 * e.y) / (0.5 + 0.5 * w)};
}

class StretchScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 100 × 50 rectangle around the origin; two rectangles in two groups;
    // a lone line.
    TCommonGalaxy one(0, kCommonVersionExport);
    one.AddGroup(Rectangle("A", -50, -25, 100, 50));
    ASSERT_EQ(SaveCommonFile(dir / "rect.stc", &one), 0);
    TCommonGalaxy two(0, kCommonVersionExport);
    two.AddGroup(Rectangle("A", -50, -25, 50, 50));
    two.AddGroup(Rectangle("B", 0, -25, 50, 50));
    ASSERT_EQ(SaveCommonFile(dir / "two.stc", &two), 0);
    TCommonGalaxy line(0, kCommonVersionExport);
    auto g = std::make_unique<TCommonGroup>("L", 0, 1);
    auto c = std::make_unique<TCommonChain>(0, 0, 1, nullptr);
    c->AddEntity(std::make_unique<TCommonLine>(Vec3f{-90, 60, 0}, 0, Vec3f{-80, 60, 0}));
    g->AddChain(std::move(c), false);
    line.AddGroup(std::move(g));
    ASSERT_EQ(SaveCommonFile(dir / "line.stc", &line), 0);
  }

  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms", dir.path());
  }
  std::string Envelope() {
    out.str("");
    EXPECT_EQ(Run("envelope"), app::kScriptOk) << err.str();
    return out.str();
  }
  TBox Extent(int layer = 0) { return runner.Layout().LayerExtents(layer); }
  std::size_t Count(int layer = 0) { return runner.Layout().LayerAt(layer)->MemberList().size(); }
  std::string LastStep() {
    TUndoList* u = runner.Workspace().UndoList();
    return u && u->Index() >= 0 ? u->Item(u->Index()).Name : std::string();
  }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(StretchScriptTest, TheBoxEnvelopeSitsOnTheMarkedExtent) {
  ASSERT_EQ(Run("view -128 -128 128 128\nimport rect.stc\nstretch box\n"), app::kScriptOk) << err.str();
  EXPECT_EQ(Envelope(),
            "{\"handles\": [[0, 0], [-50, -25], [0, -25], [50, -25], [50, 0], [50, 25], [0, 25], [-50, 25], "
            "[-50, 0], [20, 0]], \"rotation\": 0, \"handleMode\": \"free\", \"edgeMode\": \"arcs-xy\"}\n");
  // The identical envelope gives the marking back.
  const TBox e = Extent();
  EXPECT_NEAR(e.Min.x, -50, 1e-4);
  EXPECT_NEAR(e.Max.y, 25, 1e-4);
  EXPECT_EQ(Count(), 4u);
}

TEST_F(StretchScriptTest, FieldsShapeTheEnvelopeAndTheResult) {
  struct Case {
    const char* command;
    double x0, y0, x1, y1;  // the result's extent
  };
  const Case cases[] = {
      {"stretch box w 200", -100, -25, 100, 25},
      {"stretch box h 10 cx 5 cy 5", -45, 0, 55, 10},
      {"stretch box rotation 90", -25, -50, 25, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(Run(std::string("new\nview -128 -128 128 128\nimport rect.stc\n") + c.command + "\n"), app::kScriptOk)
        << err.str();
    const TBox e = Extent();
    EXPECT_NEAR(e.Min.x, c.x0, 1e-3);
    EXPECT_NEAR(e.Min.y, c.y0, 1e-3);
    EXPECT_NEAR(e.Max.x, c.x1, 1e-3);
    EXPECT_NEAR(e.Max.y, c.y1, 1e-3);
  }
  // Bad values and a disabled command are bad arguments.
  EXPECT_EQ(Run("stretch box w 0"), app::kScriptUsage);
  EXPECT_EQ(Run("stretch box depth 3"), app::kScriptUsage);
  EXPECT_EQ(Run("stretch box handles sideways"), app::kScriptUsage);
  EXPECT_EQ(Run("stretch blob"), app::kScriptUsage);
  EXPECT_EQ(Run("new\nstretch box"), app::kScriptUsage);
  EXPECT_EQ(Run("envelope"), app::kScriptUsage);
}

TEST_F(StretchScriptTest, AMirrorDragMovesTheLinkedCornerAndRunsAgain) {
  // The lone line stays outside the marking; the rectangle is marked.
  ASSERT_EQ(Run("view -128 -128 128 128\nimport line.stc\nimport rect.stc\nstretch box handles mirror\n"
                "drag -50 -25 -60 -25\n"),
            app::kScriptOk)
      << err.str();
  const std::string env = Envelope();
  EXPECT_NE(env.find("[-60, -25], [0, -25], [60, -25]"), std::string::npos) << env;
  EXPECT_NE(env.find("\"handleMode\": \"mirror\""), std::string::npos);
  // The bottom edge widened to 120; the top stayed.
  TBox e = Extent();
  EXPECT_NEAR(e.Min.x, -90, 1e-3);  // the line
  EXPECT_NEAR(e.Max.x, 60, 1e-3);
  const std::size_t afterFirst = Count();

  // A second drag replaces the first result only: the line stays, the
  // count of entities does not grow.
  ASSERT_EQ(Run("drag 0 25 0 35\n"), app::kScriptOk) << err.str();
  EXPECT_EQ(Count(), afterFirst);
  e = Extent();
  EXPECT_NEAR(e.Max.y, 60, 1e-3);  // the line
  TBox rect = EmptyBox;
  int lines = 0;
  for (TCadObj* m : runner.Layout().LayerAt(0)->MemberList()) {
    const TBox b = m->GetExtents();
    if (b.Min.x == -90 && b.Max.x == -80) {
      ++lines;
      continue;
    }
    rect = {{std::min(rect.Min.x, b.Min.x), std::min(rect.Min.y, b.Min.y)},
            {std::max(rect.Max.x, b.Max.x), std::max(rect.Max.y, b.Max.y)}};
  }
  EXPECT_EQ(lines, 1);
  // The top's middle handle went up by 10, the bottom's down by 10
  // (mirrored); the edges are conics with those handles as control points.
  EXPECT_NEAR(rect.Max.y, EdgeMiddle({50, 25}, {0, 35}, {-50, 25}).y, 2e-3);
  EXPECT_NEAR(rect.Min.y, EdgeMiddle({-60, -25}, {0, -35}, {60, -25}).y, 2e-3);

  // A release away from every handle runs nothing.
  ASSERT_EQ(Run("drag 100 100 110 110\n"), app::kScriptOk);
  EXPECT_EQ(Count(), afterFirst);

  // Ending the edit records one step "Stretch"; undo gives the rectangle back.
  ASSERT_EQ(Run("escape\n"), app::kScriptOk);
  EXPECT_EQ(LastStep(), "Stretch");
  EXPECT_EQ(Run("envelope"), app::kScriptUsage);
  ASSERT_EQ(Run("undo\n"), app::kScriptOk);
  e = Extent();
  EXPECT_NEAR(e.Min.y, -25, 1e-4);
  EXPECT_NEAR(e.Max.x, 50, 1e-4);
}

TEST_F(StretchScriptTest, ReRunsKeepEachGroupOnItsLayer) {
  ASSERT_EQ(Run("view -128 -128 128 128\nimport two.stc\n"), app::kScriptOk) << err.str();
  ASSERT_EQ(runner.Layout().LayerCount(), 2);
  ASSERT_EQ(Run("stretch box w 200\ndrag 0 -25 0 -35\ndrag 100 0 110 0\n"), app::kScriptOk) << err.str();
  // No layer was added and none emptied; each half stays on its layer.
  ASSERT_EQ(runner.Layout().LayerCount(), 2);
  EXPECT_EQ(runner.Layout().LayerAt(0)->Name(), "A");
  EXPECT_EQ(runner.Layout().LayerAt(1)->Name(), "B");
  EXPECT_GT(Count(0), 0u);
  EXPECT_GT(Count(1), 0u);
  EXPECT_LT(Extent(0).Max.x, Extent(1).Max.x);
  EXPECT_NEAR(Extent(0).Min.x, -100, 1e-3);
  EXPECT_NEAR(Extent(1).Max.x, EdgeMiddle({100, -25}, {110, 0}, {100, 25}).x, 2e-3);
  // Another command ends the edit first and records its step.
  ASSERT_EQ(Run("unmark\n"), app::kScriptOk);
  EXPECT_EQ(LastStep(), "Stretch");
}

}  // namespace
}  // namespace qm::test
