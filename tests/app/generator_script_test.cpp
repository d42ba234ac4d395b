// Frames, polygons and holes as scripts drive them: `polygon` and `hole`
// fill the dialogs' fields and close them; OK applies as one undo step,
// a refusal says why and changes nothing, and the picks go through the
// drafting tools' picking states.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

#include "app/config.h"
#include "app/json.h"
#include "app/script.h"
#include "app/workspace.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// One TScriptRunner serves the whole test, so its output, kept values and undo list carry over
// from one Run call to the next.
class GeneratorScriptTest : public ::testing::Test {
 protected:
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms");
  }
  std::string Show(const char* verb) {
    // Clears out first so the result is only this verb's JSON line.
    out.str("");
    EXPECT_EQ(Run(std::string(verb) + " show"), app::kScriptOk);
    return out.str();
  }
  // Tests compare this count before and after a command to check that it adds exactly one undo
  // step.
  int Steps() { return runner.Workspace().UndoList()->Count(); }
  const TCadGroup& Layer() { return *runner.Layout().LayerAt(0); }
  int Count(const char* kind) {
    int n = 0;
    // Classifies each member of layer 0 by dynamic_cast in the order line, arc, circle; anything
    // else counts as "other". An obround, for example, gives 4 lines and 4 arcs.
    for (const TCadObj* e : Layer().Members()) {
      const std::string k = dynamic_cast<const TCadLine*>(e)   ? "line"
                            : dynamic_cast<const TCadArc*>(e)  ? "arc"
                            : dynamic_cast<const TCadCirc*>(e) ? "circle"
                                                               : "other";
      // The bool adds 0 or 1.
      n += k == kind;
    }
    return n;
  }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(GeneratorScriptTest, ShowPrintsTheDefaults) {
  // The kept values before any command runs, compared as exact text.
  EXPECT_EQ(Show("polygon"),
            "{\"page\": \"rectangle\", \"anchor\": 9, \"x\": 0, \"y\": 0, \"rectangle\": {\"width\": 20, \"height\": "
            "20, \"angle\": 0}, \"ngon\": {\"vertices\": 6, \"radius\": 20, \"angle\": 0, \"radiusTo\": \"corner\"}, "
            "\"obround\": {\"width\": 20, \"height\": 20, \"radius\": 5, \"angle\": 0, \"corners\": \"outside\"}, "
            "\"ellipse\": {\"width\": 20, \"height\": 20, \"angle\": 0}}\n");
  EXPECT_EQ(Show("hole"),
            "{\"page\": \"obround\", \"center\": [0, 0], \"rotation\": 0, \"obround\": {\"w\": 1, \"h\": 3, \"r\": "
            "0.2, \"b\": 15}, \"dhole\": {\"r\": 2, \"d1\": 0.8, \"d2\": 1.2}, \"drills\": {\"start\": 90, "
            "\"radius\": 6, \"count\": 4, \"size\": 1}}\n");
}

// With UnitFactor 25.4 the defaults are divided by it: the width 20 becomes 20 / 25.4 =
// 0.7874015748031497, and the drill radius 6 is checked through JsonNumber so it matches the
// runner's own formatting.
TEST_F(GeneratorScriptTest, TheKeptValuesStartInTheConfiguredUnit) {
  app::TConfig inches;
  inches.UnitFactor = 25.4;
  std::ostringstream o, e;
  // A separate runner is needed because the fixture's runner was built without this configuration.
  TScriptRunner r(o, e, dir.path(), &inches);
  std::istringstream in("polygon show\nhole show");
  ASSERT_EQ(r.Run(in, "t.qms"), app::kScriptOk);
  EXPECT_NE(o.str().find("\"width\": 0.7874015748031497"), std::string::npos) << o.str();
  EXPECT_NE(o.str().find("\"radius\": " + app::JsonNumber(6 / 25.4)), std::string::npos) << o.str();
}

TEST_F(GeneratorScriptTest, ObroundIsOneStepWithFlagsOneAndUndoRemovesIt) {
  const int steps = Steps();
  // A 30 by 20 obround with corner radius 4 becomes four sides and four corner arcs. Each one is
  // owned by layer 0 with flags 1, and all of them are recorded as one undo step named after the
  // tool.
  ASSERT_EQ(Run("polygon obround width 30 height 20 radius 4 anchor 1 x 0 y 0"), app::kScriptOk) << err.str();
  EXPECT_EQ(Count("line"), 4);
  EXPECT_EQ(Count("arc"), 4);
  for (const TCadObj* e : Layer().Members()) {
    EXPECT_EQ(e->Flags(), 1);
    EXPECT_EQ(e->Owner(), &Layer());
  }
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(runner.Workspace().UndoList()->UndoCaption(), "&Undo (Frames and Polygons)");
  // After OK the toolbox shows the mark button down.
  EXPECT_TRUE(runner.Workspace().ToolBox().IsDown(TDraftButton::btnMark));
  // The page and anchor just used become the kept values for the next show.
  EXPECT_NE(Show("polygon").find("\"page\": \"obround\", \"anchor\": 1"), std::string::npos);
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_EQ(runner.Layout().EntityCount(), 0);

  // The d-hole gives one arc and three drill circles, and its undo step carries the hole tool's
  // name.
  ASSERT_EQ(Run("hole dhole x 5 y 5 drill-count 3"), app::kScriptOk) << err.str();
  EXPECT_EQ(Count("circle"), 3);
  EXPECT_EQ(Count("arc"), 1);
  EXPECT_EQ(runner.Workspace().UndoList()->UndoCaption(), "&Undo (Obround and D-holes)");
}

// Refusals print FILE:LINE: message, change nothing (kept values neither)
// and the script goes on; bad arguments stop it with status 2.
TEST_F(GeneratorScriptTest, RefusalsAndBadArguments) {
  const std::string kept = Show("polygon");
  const std::string keptHole = Show("hole");
  // Each line is paired with the exact message it must print.
  const struct {
    const char* line;
    const char* says;
  } refused[] = {
      {"polygon obround radius 11", "The corner radius is larger than half the width or height"},
      {"hole obround w 10 h 6 r 1 b 15", "The trapeze angle is too large for this height"},
      {"hole dhole r 2 d2 4", "The key is as wide as the hole or wider"},
      {"hole dhole r 2 d2 1.2 d1 3.82", "The key reaches across the hole"},
  };
  for (const auto& c : refused) {
    // err is cleared each time so each message is compared on its own.
    err.str("");
    EXPECT_EQ(Run(c.line), app::kScriptOk) << c.line;
    EXPECT_EQ(err.str(), std::string("t.qms:1: ") + c.says + "\n");
    EXPECT_EQ(runner.Layout().EntityCount(), 0);
  }
  EXPECT_EQ(Show("polygon"), kept);
  EXPECT_EQ(Show("hole"), keptHole);
  // Each of these is a bad argument: an unknown page, a field from another page, a zero, nan,
  // fractional or out-of-range number, a field with no value, both ok and cancel, a short or
  // unwanted pick, and a verb with no page.
  for (const char* bad : {"polygon square", "polygon rectangle radius 3", "polygon ngon anchor 1",
                          "polygon rectangle width 0", "polygon rectangle width nan", "polygon ngon vertices 2.5",
                          "polygon rectangle x 10000", "polygon ellipse width", "polygon rectangle ok cancel",
                          "polygon rectangle point-at 1", "hole obround b 90", "hole dhole w 1",
                          "hole obround drill-count 1000", "hole obround two-clicks 0 0 1 1", "hole"}) {
    err.str("");
    EXPECT_EQ(Run(bad), app::kScriptUsage) << bad;
  }
  // The bad arguments did not touch the kept values either.
  EXPECT_EQ(Show("polygon"), kept);
  EXPECT_EQ(runner.Layout().EntityCount(), 0);
  // Cancel changes nothing, not even the kept values.
  ASSERT_EQ(Run("polygon ellipse width 3 cancel\nhole dhole r 5 cancel"), app::kScriptOk);
  EXPECT_EQ(Show("polygon"), kept);
  EXPECT_EQ(Show("hole"), keptHole);
  EXPECT_EQ(runner.Layout().EntityCount(), 0);
}

TEST_F(GeneratorScriptTest, PicksGivenOnTheLineOrClickedAfterIt) {
  // Exact points on the line.
  ASSERT_EQ(Run("polygon rectangle two-clicks 10 0 0 5"), app::kScriptOk) << err.str();
  ASSERT_EQ(Count("line"), 4);
  // The corners (10, 0) and (0, 5) give the rectangle 0..10 by 0..5, and its first line runs from
  // (0, 0) to (10, 0) whichever corner came first.
  const auto* first = dynamic_cast<const TCadLine*>(Layer().Members().At(0));
  EXPECT_TRUE(first->P1() == (TPointD{0, 0}) && first->P2() == (TPointD{10, 0}));
  // Corners that give no figure: refused, the kept values stored all the same.
  err.str("");
  // Corners (1, 1) and (1, 4) share x, so there is no width. The command is refused, yet width 7
  // is kept and the tool goes back to Normal.
  ASSERT_EQ(Run("polygon rectangle width 7 two-clicks 1 1 1 4"), app::kScriptOk);
  EXPECT_EQ(err.str(), "t.qms:1: The two corners give no width or height\n");
  EXPECT_NE(Show("polygon").find("\"width\": 7"), std::string::npos);
  EXPECT_EQ(runner.Workspace().Drafting().ToolState(), TToolState::Normal);
  // An obround with r 0.5 and no drills gives two arcs. It is placed at point-at (100, 50), while
  // the stored center keeps the fields x 9 and y 0.
  ASSERT_EQ(Run("hole obround w 1 h 3 r 0.5 drill-count 0 x 9 point-at 100 50"), app::kScriptOk) << err.str();
  EXPECT_EQ(Count("arc"), 2);
  EXPECT_NE(Show("hole").find("\"center\": [9, 0]"), std::string::npos);  // the fields stay

  // Clicked: the picking states wait for `click` lines.
  const int entities = runner.Layout().EntityCount();
  // Without coordinates, two-clicks leaves the tool waiting for the first corner.
  ASSERT_EQ(Run("polygon ngon vertices 4 two-clicks"), app::kScriptOk) << err.str();
  EXPECT_EQ(runner.Workspace().Drafting().ToolState(), TToolState::PickPolygonCorner1);
  // A second click at the same point does not finish the pick; the tool still waits for the second
  // corner.
  ASSERT_EQ(Run("click 20 20\nclick 20 20"), app::kScriptOk);
  EXPECT_EQ(runner.Workspace().Drafting().ToolState(), TToolState::PickPolygonCorner2);
  // A distinct second corner makes the four-vertex ngon as four lines and ends the pick.
  ASSERT_EQ(Run("click 23 24"), app::kScriptOk);
  EXPECT_EQ(runner.Workspace().Drafting().ToolState(), TToolState::Normal);
  EXPECT_EQ(runner.Layout().EntityCount(), entities + 4);
  // escape drops the waiting pick, so the later click adds nothing.
  ASSERT_EQ(Run("hole dhole point-at\nescape"), app::kScriptOk);
  EXPECT_EQ(runner.Workspace().Drafting().ToolState(), TToolState::Normal);
  ASSERT_EQ(Run("click 1 1"), app::kScriptOk);
  EXPECT_EQ(runner.Layout().EntityCount(), entities + 4);
  // A tool line cancels the dialog.
  ASSERT_EQ(Run("tool \"Obround and D-holes\"\ntool \"Frames and Polygons ...\""), app::kScriptOk) << err.str();
  EXPECT_EQ(runner.Layout().EntityCount(), entities + 4);
}

}  // namespace
}  // namespace qm::test
