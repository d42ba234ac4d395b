// The editing tools driven by scripts: picks, `candidates` and `choose`,
// refusals on standard error, undo steps, and save with a choice pending.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/script.h"
#include "app/workspace.h"
#include "model/layout.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// Fixture whose runner writes results to out and problems to err and resolves file names in a
// temporary directory; runner is declared after dir, out and err because it is built from them.
class EditingScriptTest : public ::testing::Test {
 protected:
  // Each call gives the script a fresh stream but the same runner, so the tool, a pending choice
  // and the undo list carry over between calls; "s.qms" is the name that errors report, as in
  // "s.qms:10:".
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "s.qms");
  }
  // Reads layer 0 afresh on each call, so it reflects edits and undos made since the last call.
  std::vector<TCadObj*> Members() { return runner.Layout().LayerAt(0)->MemberList(); }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

// Draws a horizontal line from (2,10) to (20,10) and a vertical one from (10,2) to (10,20),
// crossing at (10,10); escape ends the drawing tool.
constexpr const char* kCross =
    "view 0 0 64 64\ntool \"Diagonal Straight Line\"\nclick 2 10\nclick 20 10\nclick 10 2\nclick 10 20\nescape\n";

// Trim2 picks both lines near their outer ends, so `candidates` offers ways to cut them; the two
// `choose 0` calls settle the choice, and the trim only becomes an undo step when escape ends it.
TEST_F(EditingScriptTest, CandidatesAndChooseTrimTwoLinesAndUndoTakesBackTheUse) {
  ASSERT_EQ(Run(kCross), app::kScriptOk) << err.str();
  const int steps = runner.Workspace().UndoList()->Count();
  out.str("");
  ASSERT_EQ(Run("tool Trim2\nclick 2 10\nclick 10 2\ncandidates"), app::kScriptOk) << err.str();
  const std::string json = out.str();
  EXPECT_NE(json.find("\"tool\": 152"), std::string::npos) << json;
  EXPECT_NE(json.find("\"firstCount\": 2"), std::string::npos) << json;
  EXPECT_NE(json.find("\"index\": 3"), std::string::npos) << json;
  // Index 9 is past the candidates and is refused, but the choice stays pending, as the next
  // `choose 0` shows.
  EXPECT_EQ(Run("choose 9"), app::kScriptUsage);
  ASSERT_EQ(Run("choose 0\nchoose 0"), app::kScriptOk) << err.str();
  EXPECT_EQ(Run("choose 0"), app::kScriptUsage);  // nothing pending any more
  ASSERT_EQ(Members().size(), 2u);
  ASSERT_EQ(Run("escape"), app::kScriptOk);
  EXPECT_EQ(runner.Workspace().UndoList()->Count(), steps + 1);
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  ASSERT_EQ(Members().size(), 2u);
  EXPECT_EQ(Members()[0]->P1(), (TPointD{2, 10}));
  EXPECT_EQ(Members()[0]->P2(), (TPointD{20, 10}));
}

// The corner lines (10,10)-(40,10) and (8,12)-(8,40) are picked at their far ends; their lines
// meet at (8,10), so there is only one result, no candidates, and both P1 move there.
TEST_F(EditingScriptTest, TrimTwoOfACornerIsOneStepThatOneUndoTakesBack) {
  ASSERT_EQ(Run("view 0 0 64 64\ntool \"Diagonal Straight Line\"\nclick 10 10\nclick 40 10\nclick 8 12\nclick 8 40\n"
                "escape\ntool \"Trim two entities\"\nclick 40 10\nclick 8 40\ncandidates"),
            app::kScriptOk)
      << err.str();
  EXPECT_NE(out.str().find("\"candidates\": []"), std::string::npos) << out.str();
  ASSERT_EQ(Members().size(), 2u);
  const int ids[2] = {Members()[0]->Id(), Members()[1]->Id()};
  EXPECT_EQ(Members()[0]->P1(), (TPointD{8, 10}));
  EXPECT_EQ(Members()[1]->P1(), (TPointD{8, 10}));
  ASSERT_EQ(Run("escape\nundo"), app::kScriptOk) << err.str();
  ASSERT_EQ(Members().size(), 2u);
  // Undo restores the entities in their old order and keeps their ids.
  EXPECT_EQ(Members()[0]->Id(), ids[0]);
  EXPECT_EQ(Members()[0]->P1(), (TPointD{10, 10}));
  EXPECT_EQ(Members()[1]->P1(), (TPointD{8, 12}));
}

TEST_F(EditingScriptTest, ARefusalIsReportedAndTheScriptGoesOn) {
  ASSERT_EQ(Run("view 0 0 64 64\ntool \"Diagonal Straight Line\"\nclick 2 10\nclick 20 10\nclick 2 14\nclick 20 14\n"
                "escape\ntool Chamfer\nclick 20 10\nclick 20 14\necho on"),
            app::kScriptOk);
  EXPECT_NE(err.str().find("s.qms:10: Cannot Chamfer This Way"), std::string::npos) << err.str();
  EXPECT_EQ(out.str(), "on\n");
  EXPECT_EQ(Members().size(), 2u);
}

// Saving while Trim1 waits for a choice writes two lines, and reopening the file also gives two.
TEST_F(EditingScriptTest, SaveWithATrimChoicePendingKeepsTheFirstLine) {
  ASSERT_EQ(Run(kCross), app::kScriptOk) << err.str();
  ASSERT_EQ(Run("tool Trim1\nclick 2 10\nclick 10 2\nsave pending.qmd"), app::kScriptOk) << err.str();
  EXPECT_EQ(Members().size(), 2u);
  ASSERT_EQ(Run("new\nopen pending.qmd"), app::kScriptOk) << err.str();
  EXPECT_EQ(Members().size(), 2u);
}

// Missing, negative, non-numeric or extra arguments give kScriptUsage.
TEST_F(EditingScriptTest, BadWordsAreBadArguments) {
  for (const char* line : {"candidates x", "choose", "choose -1", "choose x", "choose 1 2"})
    EXPECT_EQ(Run(line), app::kScriptUsage) << line;
}

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

class AlterScriptTest : public EditingScriptTest {};

// Both lines have length 10, so the shared dialog shows "10", while EndX is blank because their
// ends differ (20 against 10); length 12 moves each P2 along its own direction from P1, to (22,10)
// and (10,42).
TEST_F(AlterScriptTest, TwoLinesInTheDialogLengthenTogetherAndOneUndoTakesItBack) {
  ASSERT_EQ(Run("view 0 0 64 64\ntool \"Diagonal Straight Line\"\nclick 10 10\nclick 20 10\nclick 10 30\nclick 10 40\n"
                "escape\ntool \"Edit Entity\"\nclick 15 10\nctrl-click 10 35"),
            app::kScriptOk)
      << err.str();
  out.str("");
  ASSERT_EQ(Run("alter show"), app::kScriptOk) << err.str();
  EXPECT_NE(out.str().find("\"dialog\": \"line\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"Length\": {\"text\": \"10\""), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("\"EndX\": {\"text\": \"\""), std::string::npos) << out.str();
  const int steps = runner.Workspace().UndoList()->Count();
  ASSERT_EQ(Run("alter length 12\nalter SetLen"), app::kScriptOk) << err.str();
  EXPECT_NEAR(Members()[0]->P2().x, 22, 1e-12);
  EXPECT_NEAR(Members()[0]->P2().y, 10, 1e-12);
  EXPECT_NEAR(Members()[1]->P2().x, 10, 1e-12);
  EXPECT_NEAR(Members()[1]->P2().y, 42, 1e-12);
  EXPECT_EQ(runner.Workspace().UndoList()->Count(), steps + 1);
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_EQ(Members()[0]->P2(), (TPointD{20, 10}));
  EXPECT_EQ(Members()[1]->P2(), (TPointD{10, 40}));
}

// The pick button makes the next click set the start point; snapping to an end puts it exactly at
// (40,30), the end of the second line.
TEST_F(AlterScriptTest, APickButtonTakesTheNextClickAndCloseReturnsToMarking) {
  ASSERT_EQ(Run("view 0 0 64 64\ntool \"Diagonal Straight Line\"\nclick 10 10\nclick 20 10\nclick 30 30\nclick 40 30\n"
                "escape\ntool \"Edit Entity\"\nclick 15 10\nalter \"Click for Start Point\"\nsnap end\nclick 40 30"),
            app::kScriptOk)
      << err.str();
  EXPECT_EQ(Members()[0]->P1(), (TPointD{40, 30}));
  ASSERT_EQ(Run("alter close"), app::kScriptOk);
  EXPECT_TRUE(runner.Workspace().ToolBox().IsDown(TDraftButton::btnMark));
  EXPECT_FALSE(runner.Workspace().ToolBox().IsDown(TDraftButton::btnEdit));
  // Once the dialog is closed there is nothing to show, so the command is refused.
  EXPECT_EQ(Run("alter show"), app::kScriptUsage);
}

// Each line below is refused with kScriptUsage, whereas an empty Length text is accepted and
// SetLen then leaves the line unchanged.
TEST_F(AlterScriptTest, BadAlterWordsAreBadArguments) {
  ASSERT_EQ(Run("view 0 0 64 64\ntool \"Diagonal Straight Line\"\nclick 10 10\nclick 20 10\nescape\n"
                "tool \"Edit Entity\"\nclick 15 10"),
            app::kScriptOk)
      << err.str();
  for (const char* line : {"alter", "alter Radius 2", "alter Length 1+", "alter Length 100000", "alter SetRad",
                           "alter a b c"})
    EXPECT_EQ(Run(line), app::kScriptUsage) << line;
  EXPECT_EQ(Run("alter Length \"\"\nalter SetLen"), app::kScriptOk);
  EXPECT_EQ(Members()[0]->P2(), (TPointD{20, 10}));
}

}  // namespace
}  // namespace qm::test
