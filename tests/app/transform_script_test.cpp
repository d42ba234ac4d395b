// The marking frame and the transformations as scripts drive them: every
// command is one undo step, and one Undo restores the drawing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/script.h"
#include "app/workspace.h"
#include "model/layout.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// A line (1, 1)–(11, 6) and a circle of radius 1 about (3, 1), both marked.
constexpr const char* kMarked = R"(view -32 -32 32 32
tool "Diagonal Straight Line"
snap xy
input x 1
input y 1
apply
input x 11
input y 6
apply
escape
tool "Circle by Center and Radius"
input radius 1
input x 3
input y 1
apply
escape
escape
drag 0 -1 12 7
)";

// The runner is built last from out, err and the directory. Run never clears err, so err collects
// every run's messages within a test.
class TransformScriptTest : public ::testing::Test {
 protected:
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms");
  }
  int Steps() { return runner.Workspace().UndoList()->Count(); }
  // Reads the whole file as bytes; a file that cannot be opened yields an empty string.
  std::string Bytes(const std::string& name) {
    std::ifstream f(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  // Clears out first so the string holds only this frame's info.
  std::string FrameInfo() {
    out.str("");
    EXPECT_EQ(Run("frame info"), app::kScriptOk);
    return out.str();
  }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(TransformScriptTest, EveryCommandIsOneStepAndOneUndoRestores) {
  const char* commands[] = {
      "translate to 0 0 ref 9",
      "translate by 1 2 3 move",
      "translate polar 5 30 2 target current",
      "translate matrix 20 10 3 2 target new",
      "rotate limited 90 3 absolute centre 0 0",
      "rotate circle 6 centre ref 9 target new override",
      "rotate rings 4 90 2 4 scale-each centre 0 0 individuals off move target new",
      "scale single 20 width fixed ref 1",
      "scale stages 20 4 height fixed 0 0 target new",
      "mirror 0 0 1 1 move",
      "mirror ref 8 4 target current",
      "frame top-right 21 11",
      "frame right 30 6",
      "shift-frame bottom-left 0 0",
      "frame move 1 1",
      "frame anchor 5 5",
      "frame width 20",
      "shift-frame height 2.5",
  };
  for (const char* c : commands) {
    SCOPED_TRACE(c);
    // Each command starts from a new drawing with the line and circle marked, saved first as
    // before.qmd.
    ASSERT_EQ(Run(std::string("new\n") + kMarked + "save " + dir / "before.qmd"), app::kScriptOk) << err.str();
    const int steps = Steps();
    const int layers = runner.Layout().LayerCount();
    ASSERT_EQ(Run(c), app::kScriptOk) << err.str();
    EXPECT_EQ(Steps(), steps + 1);
    // Undo restores the drawing unmarked: both sides are compared unmarked.
    ASSERT_EQ(Run("undo\nunmark\nsave " + dir / "after.qmd"), app::kScriptOk) << err.str();
    EXPECT_EQ(runner.Layout().LayerCount(), layers);
    // before.qmd is reopened, unmarked and saved again, so both files are written unmarked in the
    // same way.
    ASSERT_EQ(Run("open " + dir / "before.qmd" + "\nunmark\nsave " + dir / "before.qmd"), app::kScriptOk) << err.str();
    const std::string before = Bytes("before.qmd"), after = Bytes("after.qmd");
    // The size check keeps substr from throwing std::out_of_range; only bytes from that offset on
    // are compared.
    ASSERT_GT(before.size(), 20270u);
    EXPECT_EQ(before.substr(20270), after.substr(20270));
  }
  // err is never cleared, so this covers every run in the loop.
  EXPECT_EQ(err.str(), "");
}

TEST_F(TransformScriptTest, RefusalsAndNoOpsRecordNothing) {
  ASSERT_EQ(Run(kMarked), app::kScriptOk) << err.str();
  const int steps = Steps();
  const int entities = runner.Layout().EntityCount();
  // The copy limit: said, nothing changes.
  ASSERT_EQ(Run("translate matrix 1 1 9999 9999"), app::kScriptOk);
  EXPECT_NE(err.str().find("This would create 199,960,000 entities; at most 10,000,000 can be made at once"),
            std::string::npos) << err.str();
  // A drop on the spot, edges onto the opposite edges, a corner onto the
  // opposite corner's x: no change, no step.
  ASSERT_EQ(Run("frame top-right 11 6\nframe right 1 3\nframe top 5 0\nframe bottom-left 11 2"), app::kScriptOk)
      << err.str();
  ASSERT_EQ(Run("rotate limited 0 3 centre 0 0 move"), app::kScriptOk) << err.str();
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(runner.Layout().EntityCount(), entities);
}

TEST_F(TransformScriptTest, FrameInfoAndLabels) {
  ASSERT_EQ(Run(kMarked), app::kScriptOk) << err.str();
  const std::string info = FrameInfo();
  // The nine handles are the corners, the edge middles and the centre (6, 3). The circle's bottom
  // sets y 0, and the line sets x 1 to 11 and y 6.
  EXPECT_NE(info.find("\"points\":[[1,0],[6,0],[11,0],[11,3],[11,6],[6,6],[1,6],[1,3],[6,3]]"), std::string::npos)
      << info;
  EXPECT_NE(info.find("\"widthText\":\"10\",\"heightText\":\"6\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"anchor\":[1,0],\"anchorTag\":1"), std::string::npos) << info;
  // Shift and width 20: 20 × 12 from the same corner.
  ASSERT_EQ(Run("shift-frame width 20"), app::kScriptOk);
  EXPECT_NE(FrameInfo().find("\"width\":20,\"height\":12"), std::string::npos) << FrameInfo();
  // A manual anchor reads back as its single-precision value.
  ASSERT_EQ(Run("anchor 0.1 0"), app::kScriptOk);
  // 0.1 held as a float reads back as 0.10000000149011612, and a manual anchor has tag 0.
  EXPECT_NE(FrameInfo().find("\"anchor\":[0.10000000149011612,0],\"anchorTag\":0"), std::string::npos)
      << FrameInfo();
}

TEST_F(TransformScriptTest, BadArgumentsStop) {
  const char* lines[] = {
      "translate by 1 1",  // nothing marked yet
  };
  for (const char* l : lines) EXPECT_EQ(Run(l), app::kScriptUsage) << l;
  ASSERT_EQ(Run(kMarked), app::kScriptOk);
  const char* bad[] = {
      "translate by 1e4 0",        "translate by 1 1 0",         "translate by nan 1",
      "rotate limited 400 1 centre 0 0", "rotate circle 6",      "rotate circle 6 centre 0 0 override",
      "scale single 0 height fixed 0 0", "scale single 1 height", "scale stages 2 1.5 width fixed 0 0",
      "mirror ref 3 3",            "translate matrix 1 1 0 2",   "translate to 1 1 ref 11",
      "frame sideways 1 1",        "frame width -2",             "anchor nowhere",
  };
  // These run after the marking script, so each refusal comes from its arguments rather than from
  // an empty selection.
  for (const char* l : bad) EXPECT_EQ(Run(l), app::kScriptUsage) << l;
}

}  // namespace
}  // namespace qm::test
