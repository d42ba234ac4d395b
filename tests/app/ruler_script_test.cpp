// The dials and rulers wizard as scripts drive it: the pages and lists are
// set by `ruler`, `ruler make` checks and makes the scale as one undo step,
// and a refusal leaves the drawing as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "app/script.h"
#include "app/workspace.h"
#include "model/layout.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

class RulerScriptTest : public ::testing::Test {
 protected:
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms");
  }
  std::string Show() {
    out.str("");
    EXPECT_EQ(Run("ruler show"), app::kScriptOk);
    return out.str();
  }
  int Steps() { return runner.Workspace().UndoList()->Count(); }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(RulerScriptTest, MakeIsOneStepAndUndoRemovesIt) {
  const int steps = Steps();
  ASSERT_EQ(Run("ruler type linear\nruler make"), app::kScriptOk) << err.str();
  EXPECT_EQ(runner.Layout().EntityCount(), 654);
  EXPECT_EQ(Steps(), steps + 1);
  ASSERT_EQ(Run("ruler type circular\nruler circular end 360 ticks in direction cw\nruler make"), app::kScriptOk)
      << err.str();
  EXPECT_GT(runner.Layout().EntityCount(), 654);
  ASSERT_EQ(Run("undo\nundo"), app::kScriptOk);
  EXPECT_EQ(runner.Layout().EntityCount(), 0);
}

TEST_F(RulerScriptTest, RefusedMakeSaysWhyAndChangesNothing) {
  struct Case {
    const char* set;
    const char* says;
  };
  const Case cases[] = {
      {"ruler type linear\nruler linear length 0", "Length must be above 0"},
      {"ruler type circular\nruler circular radius 0", "Radius must be above 0"},
      {"ruler level 2 length 0.1", "Level 2 Length must be above half the thickness"},
      {"ruler level 1 reps 9999\nruler level 2 reps 9999", "at most 100000 tick positions"},
      {"ruler type linear\nruler level 3 thickness 1.2", "reach across"},
  };
  for (const Case& c : cases) {
    TScriptRunner r(out, err, dir.path());
    std::istringstream in(std::string(c.set) + "\nruler make\necho after\n");
    err.str("");
    out.str("");
    EXPECT_EQ(r.Run(in, "t.qms"), app::kScriptOk) << c.set;
    EXPECT_NE(err.str().find("t.qms:"), std::string::npos);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "after\n");  // the script went on
    EXPECT_EQ(r.Layout().EntityCount(), 0);
  }
}

TEST_F(RulerScriptTest, BadArgumentsStopAndKeepTheValues) {
  const std::string before = Show();
  const char* bad[] = {
      "ruler level 4 length 1",
      "ruler linear angle 400",
      "ruler linear length 50 angle nan",
      "ruler circular colour 3",
      "ruler circular ticks sideways",
      "ruler level 1 repeats 1",
      "ruler level 2 anchor 10",
      "ruler labels 1 remove 1",
      "ruler labels 2 frobnicate",
      "ruler level 1 from 12345678901234567890123456",
      "ruler type oval",
  };
  for (const char* line : bad) {
    err.str("");
    EXPECT_EQ(Run(line), app::kScriptUsage) << line;
    EXPECT_EQ(err.str().rfind("t.qms:1: ", 0), 0u) << err.str();
  }
  EXPECT_EQ(Show(), before);
}

TEST_F(RulerScriptTest, GeneratedListsShowAsTheyRead) {
  struct Case {
    const char* set;
    const char* list;
  };
  const Case cases[] = {
      {"from 0 to 10 repeats 4", R"("labels":["0","2.5","5","7.5","10"])"},
      {"from 0 to 10 repeats 2 mask \"# mm\"", R"("labels":["0 mm","5 mm","10 mm"])"},
      {"from A to E repeats 9 mask \"\"", R"("labels":["A","B","C","D","E"])"},
      {"from A to E repeats 2", R"("labels":["A","B","C"])"},
      {"from A to E repeats 2 reverse on", R"("labels":["C","B","A"])"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(std::string("ruler level 2 ") + c.set + "\nruler labels 2 generate"), app::kScriptOk) << err.str();
    EXPECT_NE(Show().find(c.list), std::string::npos) << c.set << "\n" << Show();
  }
  ASSERT_EQ(Run("ruler labels 2 add \"x y\"\nruler labels 2 replace 1 Z\nruler labels 2 remove 2"), app::kScriptOk);
  EXPECT_NE(Show().find(R"("labels":["Z","A","x y"])"), std::string::npos) << Show();
}

}  // namespace
}  // namespace qm::test
