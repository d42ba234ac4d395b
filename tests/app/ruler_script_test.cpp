// The dials and rulers wizard as scripts drive it: the pages and lists are
// set by `ruler`, `ruler make` checks and makes the scale as one undo step,
// and a refusal leaves the drawing as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/config.h"
#include "app/script.h"
#include "fonts/vek_file.h"
#include "app/workspace.h"
#include "model/layout.h"
#include "model/undo.h"
#include "test_support.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// Each test gets one runner, so settings, undo steps and entities carry over from one Run call to
// the next. The runner writes to out and err and is rooted in a temporary directory.
class RulerScriptTest : public ::testing::Test {
 protected:
  // The name "t.qms" is the prefix that refusal and usage messages carry in err. The result is the
  // script's exit status.
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms");
  }
  // out is cleared first so the returned text holds only what "ruler show" prints. The EXPECT
  // fails the test if show itself is refused.
  std::string Show() {
    out.str("");
    EXPECT_EQ(Run("ruler show"), app::kScriptOk);
    return out.str();
  }
  // A successful make must raise this count by exactly one.
  int Steps() { return runner.Workspace().UndoList()->Count(); }

  // dir, out and err are declared before runner because members are initialised in declaration
  // order and runner's initialiser uses all three.
  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(RulerScriptTest, MakeIsOneStepAndUndoRemovesIt) {
  const int steps = Steps();
  // After "ruler type linear" the default settings are enough for make to succeed; err is streamed
  // only to explain a failure.
  ASSERT_EQ(Run("ruler type linear\nruler make"), app::kScriptOk) << err.str();
  EXPECT_EQ(runner.Layout().EntityCount(), 654);
  EXPECT_EQ(Steps(), steps + 1);
  // The circular settings are added to the same runner, so a second scale is drawn beside the
  // first.
  ASSERT_EQ(Run("ruler type circular\nruler circular end 360 ticks in direction cw\nruler make"), app::kScriptOk)
      << err.str();
  EXPECT_GT(runner.Layout().EntityCount(), 654);
  // Each make was a single step, so two undos leave an empty drawing.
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
    // A fresh runner per case keeps one case's settings, such as reps 9999, from reaching the
    // next; out and err are shared and cleared instead.
    TScriptRunner r(out, err, dir.path());
    // "echo after" follows make so the test can see whether the script kept running after the
    // refusal.
    std::istringstream in(std::string(c.set) + "\nruler make\necho after\n");
    err.str("");
    out.str("");
    // A refused make leaves the status at Ok, unlike a malformed argument, which stops the script
    // with a usage status.
    EXPECT_EQ(r.Run(in, "t.qms"), app::kScriptOk) << c.set;
    EXPECT_NE(err.str().find("t.qms:"), std::string::npos);
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "after\n");  // the script went on
    EXPECT_EQ(r.Layout().EntityCount(), 0);
  }
}

TEST_F(RulerScriptTest, BadArgumentsStopAndKeepTheValues) {
  // This snapshot is compared at the end, so a line that fails after some valid words, such as
  // "length 50 angle nan", must change nothing.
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
    // Each case resets level 2's range and regenerates, so the list shown holds only this case's
    // labels.
    ASSERT_EQ(Run(std::string("ruler level 2 ") + c.set + "\nruler labels 2 generate"), app::kScriptOk) << err.str();
    EXPECT_NE(Show().find(c.list), std::string::npos) << c.set << "\n" << Show();
  }
  // After the last case the list is C, B, A. add appends "x y"; replace 1 turns C into Z; remove 2
  // drops B, giving Z, A, "x y".
  ASSERT_EQ(Run("ruler labels 2 add \"x y\"\nruler labels 2 replace 1 Z\nruler labels 2 remove 2"), app::kScriptOk);
  EXPECT_NE(Show().find(R"("labels":["Z","A","x y"])"), std::string::npos) << Show();
}

TEST_F(RulerScriptTest, LabelsLandInAParagraphOfTheirOwn) {
  // The font file is written under the temporary directory, and a config whose FontsDir points
  // there is handed to the runner.
  const std::string fonts = dir.path() + "/fonts";
  std::filesystem::create_directories(fonts);
  auto box7 = MakeBox7();
  ASSERT_TRUE(fonts::SaveVekFont(fonts + "/box7.vek", box7.get()).ok());
  app::TConfig config;
  config.FontsDir = fonts;
  TScriptRunner r(out, err, dir.path(), &config);
  // "type HH" makes the first paragraph before any ruler exists, so the labels from make must land
  // in a second paragraph.
  std::istringstream in(
      "view -200 -200 200 200\nfont \"Box7\"\ntext 50 -50\ntype HH\n"
      "ruler level 1 text on\nruler level 2 text on\nruler level 3 text on\n"
      "ruler labels 1 generate\nruler labels 2 generate\nruler labels 3 generate\nruler make\n");
  ASSERT_EQ(r.Run(in, "t.qms", dir.path()), app::kScriptOk) << err.str();
  auto& t = dynamic_cast<text::TTextLayout&>(r.Layout().Text());
  ASSERT_EQ(t.Paragraphs.size(), 2u);
  ASSERT_EQ(t.Paragraphs[0]->Lines.size(), 1u);
  EXPECT_EQ(t.Paragraphs[0]->Lines[0]->Chars.size(), 2u);
  // Every position of the default dial has a label; with the sum the one
  // at i = 1, j = 1, k = 2 reads 17.
  const auto& lines = t.Paragraphs[1]->Lines;
  ASSERT_EQ(lines.size(), 181u);
  std::string l17;
  // The line's text is rebuilt from each character's code, narrowed to char.
  for (const auto& c : lines[17]->Chars) l17 += static_cast<char>(c->Character().Code);
  EXPECT_EQ(l17, "17");
}

}  // namespace
}  // namespace qm::test
