// The text tool box's buttons as scripts press them: ranges, the rotation
// question, apply as one undo step, fetch and alignment.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/config.h"
#include "app/script.h"
#include "app/textbox_commands.h"
#include "app/workspace.h"
#include "fonts/open_font_controller.h"
#include "fonts/vek_file.h"
#include "model/layout.h"
#include "test_support.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace qm::test {
namespace {

// Each test gets a temporary directory holding fonts/box7.vek, a configuration whose FontsDir
// points there, and a script runner that writes to the fixture's out and err streams. The members
// are declared in the order they are built, so the runner is built last and destroyed first.
class TextBoxScriptTest : public ::testing::Test {
 protected:
  // The font file is saved and FontsDir is set before the runner is built, because the runner is
  // handed a pointer to config. ChoosingAFontAppliesItToMarkedText builds a new runner in the same
  // way after saving a second font.
  TextBoxScriptTest() {
    std::filesystem::create_directories(dir.path() + "/fonts");
    auto box7 = MakeBox7();
    EXPECT_TRUE(fonts::SaveVekFont(dir.path() + "/fonts/box7.vek", box7.get()).ok());
    config.FontsDir = dir.path() + "/fonts";
    runner = std::make_unique<app::TScriptRunner>(out, err, dir.path(), &config);
  }
  // Runs one script named t.qms in the temporary directory and returns its status, such as
  // kScriptOk or kScriptUsage. Only err is cleared, so err.str() holds this run's messages alone;
  // tests clear out themselves before reading it.
  int Run(const std::string& text) {
    std::istringstream in(text);
    err.str("");
    return runner->Run(in, "t.qms", dir.path());
  }
  // The dynamic_cast is to a reference, so it throws std::bad_cast if the layout's text is not a
  // TTextLayout.
  text::TTextLayout& Text() { return dynamic_cast<text::TTextLayout&>(runner->Layout().Text()); }
  // Reads character i of the given line in the first paragraph through operator[], so that line
  // and character must already exist.
  const text::TCharacter& Char(int line, int i) {
    return Text().Paragraphs[0]->Lines[static_cast<std::size_t>(line)]->Chars[static_cast<std::size_t>(i)]->Character();
  }

  TempDir dir;
  app::TConfig config;
  std::ostringstream out, err;
  std::unique_ptr<app::TScriptRunner> runner;
};

// Two lines, "HH" at (10, 20) and "HHHH" below, marked by a band.
constexpr const char* kTwoLines =
    "font \"Box7\"\ntextparam height 2\ntextparam linespace 4\ntext 10 20\ntype HH\nkey enter\ntype HHHH\n"
    "escape\ndrag 5 10 40 30\n";

// Setting the direction and applying to all is refused until the script answers the rotation
// question with "follow". The accepted apply is then a single undo step, "textparam show" reports
// it, and undo puts the angle back.
TEST_F(TextBoxScriptTest, ApplyAsksAboutTheRotationAndIsOneStep) {
  ASSERT_EQ(Run(kTwoLines), app::kScriptOk) << err.str();
  ASSERT_TRUE(Char(0, 0).Marked);
  // The count is taken after the setup script, so the later steps + 1 counts only the accepted
  // textapply; the refused one must have recorded nothing.
  const int steps = runner->Workspace().UndoList()->Count();
  EXPECT_EQ(Run("textparam direction 30\ntextapply all"), app::kScriptUsage);
  EXPECT_NE(err.str().find("follow"), std::string::npos) << err.str();
  EXPECT_EQ(Run("textapply all follow yes"), app::kScriptOk) << err.str();
  // The angle is stored in radians: 30 degrees gives 30 * RadPerDeg, about 0.5236.
  EXPECT_NEAR(Char(0, 1).Angle, 30 * RadPerDeg, 1e-9);
  EXPECT_EQ(runner->Workspace().UndoList()->Count(), steps + 1);
  out.str("");
  EXPECT_EQ(Run("textparam show"), app::kScriptOk);
  EXPECT_NE(out.str().find("\"rotation\":30"), std::string::npos) << out.str();
  EXPECT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_NEAR(Char(0, 1).Angle, 0, 1e-12);
}

TEST_F(TextBoxScriptTest, ChoosingAFontAppliesItToMarkedText) {
  auto hebr = MakeHebr();
  ASSERT_TRUE(fonts::SaveVekFont(dir.path() + "/fonts/hebr.vek", hebr.get()).ok());
  // A new runner is needed so that Hebr, saved after the fixture's runner was built, can be
  // chosen.
  runner = std::make_unique<app::TScriptRunner>(out, err, dir.path(), &config);
  ASSERT_EQ(Run(std::string(kTwoLines) + "font \"Hebr\""), app::kScriptOk) << err.str();
  EXPECT_EQ(Char(1, 0).Rec.Name, "Hebr");
}

// The chooser's OK as the text tool box's font button takes it: the sample
// is the marked text (at most 10 codes below 256), the choice becomes the
// current font and goes onto the marked characters in one step.
TEST_F(TextBoxScriptTest, TheFontChoosersOkSetsTheFontAndAppliesIt) {
  ASSERT_EQ(Run("font \"Box7\"\ntextparam height 2\ntext 10 20\ntype HHHHHHHHHHHH\nescape\n"), app::kScriptOk)
      << err.str();
  // Nothing is marked yet, so the sample is empty.
  EXPECT_EQ(app::MarkedFontSample(Text()), "");
  ASSERT_EQ(Run("drag 5 10 40 30\n"), app::kScriptOk) << err.str();
  // The band marks all twelve characters, but the sample stops at ten.
  EXPECT_EQ(app::MarkedFontSample(Text()), "HHHHHHHHHH");
  runner = std::make_unique<app::TScriptRunner>(out, err, dir.path(), &config);
  ASSERT_EQ(Run(kTwoLines), app::kScriptOk) << err.str();
  // The two marked lines, HH and HHHH, join into six codes with no separator between them.
  EXPECT_EQ(app::MarkedFontSample(Text()), "HHHHHH");

  // In the TrueType rows the expected record carries 700 as 7 and 400 as 4, and both -2048 and 0
  // end up as 2048. The vector row keeps none of the weight or slant it was given.
  struct Case {
    bool isVector;
    const char* name;
    std::int32_t weight, height;
    std::uint8_t italic;
    text::FontRec expected;
  };
  const Case cases[] = {
      {false, "Liberation Sans", 700, -2048, 1, {0, "Liberation Sans", 7, 1, 2048}},
      {false, "Liberation Sans", 400, 0, 0, {0, "Liberation Sans", 4, 0, 2048}},  // no em size: 2048
      {true, "Box7", 700, 0, 1, {1, "Box7", 0, 0, 1}},  // weight and slant are TrueType's
  };
  // All three choices go in turn onto the same marked text. Each must reach the current font, the
  // last character of both lines, (0,1) and (1,3), and add exactly one undo step.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fonts::TFontChoice choice;
    choice.isVector = c.isVector;
    choice.faceName = c.name;
    choice.height = c.height;
    choice.logFont.lfWeight = c.weight;
    choice.logFont.lfItalic = c.italic;
    const int steps = runner->Workspace().UndoList()->Count();
    app::ApplyChosenFont(runner->Workspace(), choice);
    EXPECT_EQ(Text().Params.font, c.expected);
    EXPECT_EQ(Char(0, 1).Rec, c.expected);
    EXPECT_EQ(Char(1, 3).Rec, c.expected);
    EXPECT_EQ(runner->Workspace().UndoList()->Count(), steps + 1);
  }
}

// With only a font chosen, each line is refused. The values are out of range, unknown or absent,
// and the apply, fetch and align buttons have nothing to act on.
TEST_F(TextBoxScriptTest, BadValuesAndDisabledButtonsStop) {
  ASSERT_EQ(Run("font \"Box7\""), app::kScriptOk);
  const char* bad[] = {"textparam slant 90", "textparam aspect 0", "textparam height nan", "textparam colour 2",
                       "textapply all",      "textfetch",          "textalign left",       "textalign sideways",
                       "textframe center 0 0 10 10", "textframe oval 0 0 10 10"};
  for (const char* line : bad) {
    EXPECT_EQ(Run(line), app::kScriptUsage) << line;
    EXPECT_EQ(err.str().rfind("t.qms:1: ", 0), 0u) << err.str();
  }
  out.str("");
  ASSERT_EQ(Run("textparam show"), app::kScriptOk);
  // The refused "slant 90" left the current slant at 0.
  EXPECT_NE(out.str().find("\"slant\":0"), std::string::npos) << out.str();
}

TEST_F(TextBoxScriptTest, AlignAndFetch) {
  ASSERT_EQ(Run(kTwoLines), app::kScriptOk) << err.str();
  // A slant of 15 is applied to the marked text and the current slant is reset to 0. A click on
  // the text followed by textfetch must then bring 15 back from the characters.
  ASSERT_EQ(Run("textparam slant 15\ntextapply slant\ntextparam slant 0\ntext 10.5 20.5\ntextfetch"), app::kScriptOk)
      << err.str();
  EXPECT_EQ(Text().Params.slant, 15);
  ASSERT_EQ(Run("textalign right"), app::kScriptOk) << err.str();
  // The right ends of both lines meet.
  EXPECT_NEAR(Char(0, 1).Corners[1].x, Char(1, 3).Corners[1].x, 1e-9);
  ASSERT_EQ(Run("textframe stretch-both 0 0 40 30"), app::kScriptOk) << err.str();
  // After stretching into 0 0 40 30, the top of the first line reaches y 30.
  EXPECT_NEAR(Char(0, 0).Corners[3].y, 30, 1e-9);
  // The starting values are far outside the frame, so the first corner seen replaces both.
  double xmin = 1e9, xmax = -1e9;
  for (const auto& l : Text().Paragraphs[0]->Lines)
    for (const auto& c : l->Chars)
      for (const TPointD& q : c->Character().Corners) {
        xmin = std::min(xmin, q.x);
        xmax = std::max(xmax, q.x);
      }
  EXPECT_NEAR(xmin, 0, 1e-9);
  EXPECT_NEAR(xmax, 40, 1e-9);
  // A frame with zero width, 5 to 5, is refused.
  EXPECT_EQ(Run("textframe center 5 0 5 10"), app::kScriptUsage);
}

TEST_F(TextBoxScriptTest, EllipseRemembersItsValuesAfterOk) {
  ASSERT_EQ(Run("font \"Box7\"\ntextparam height 2\ntext 10 20\ntype HH\nkey enter\ntype HH\nkey enter\ntype HH\n"
                "escape\ndrag 5 5 40 30"),
            app::kScriptOk)
      << err.str();
  // A width of 0 is refused before anything is changed.
  EXPECT_EQ(Run("textellipse width 0"), app::kScriptUsage);
  EXPECT_EQ(Run("textellipse width 30 cancel"), app::kScriptOk);
  EXPECT_EQ(runner->Workspace().EllipseSettings().width, 10);  // a cancel keeps nothing
  // 10 × 10 with line space 4: the third line has no ellipse left.
  ASSERT_EQ(Run("textellipse anchor bottom angle 90 point-at 20 20"), app::kScriptOk);
  EXPECT_NE(err.str().find("1 line stays straight"), std::string::npos) << err.str();
  EXPECT_EQ(Text().Paragraphs[0]->Lines[0]->Mode, 1);
  EXPECT_EQ(Text().Paragraphs[0]->Lines[2]->Mode, 0);
  // The first character stands on the ellipse: for a 10 × 10 ellipse that means a distance of 5
  // from the point 20, 20.
  const TPointD c = Char(0, 0).Corners[0];
  EXPECT_NEAR(std::hypot(c.x - 20, c.y - 20), 5, 1e-9);
}

// The free anchor takes the marking frame's anchor (bottom left after a
// band): the text starts at the top, standing on the circle; with the frame
// hidden it is centred there instead.
TEST_F(TextBoxScriptTest, FreeAnchorOnEllipseTakesTheFramesAnchor) {
  ASSERT_EQ(Run("font \"Box7\"\ntextparam height 2\ntext 10 20\ntype HHH\nescape\ndrag 5 10 40 30"), app::kScriptOk)
      << err.str();
  ASSERT_TRUE(runner->Workspace().Frame().Shown());
  const std::string put = "textellipse anchor free width 20 height 20 angle 90 point-at 0 0";
  ASSERT_EQ(Run(put), app::kScriptOk) << err.str();
  // A 20 × 20 circle about 0, 0 has radius 10, so the first corner lies on the vertical through
  // the centre, 10 away.
  EXPECT_NEAR(Char(0, 0).Corners[0].x, 0, 1e-4);
  EXPECT_NEAR(std::hypot(Char(0, 0).Corners[0].x, Char(0, 0).Corners[0].y), 10, 1e-4);
  runner->Workspace().Frame().Hide();
  ASSERT_EQ(Run(put), app::kScriptOk) << err.str();
  // With the frame hidden the three characters are centred: the first one's left x mirrors the
  // last one's right x, and the middle of character 1's left edge lies on the circle.
  EXPECT_NEAR(Char(0, 0).Corners[0].x, -Char(0, 2).Corners[1].x, 1e-9);
  const auto& q = Char(0, 1).Corners;
  EXPECT_NEAR(std::hypot((q[0].x + q[3].x) / 2, (q[0].y + q[3].y) / 2), 10, 1e-9);
}

TEST_F(TextBoxScriptTest, TextAlongTwoLinesAndBack) {
  // The script draws two joined lines, (0,0)–(10,0) and (10,0)–(10,10), then writes twenty
  // characters below them and marks them with a band before textcurve.
  ASSERT_EQ(Run("view -20 -20 44 44\ntool \"Diagonal Straight Line\"\nsnap xy\ninput x 0\ninput y 0\napply\n"
                "input x 10\napply\napply\ninput y 10\napply\nescape\nescape\n"
                "font \"Box7\"\ntextparam height 2\ntext 0 -10\ntype HHHHHHHHHHHHHHHHHHHH\nescape\n"
                "drag -5 -15 40 -5\ntextcurve 1 0"),
            app::kScriptOk)
      << err.str();
  // The reference is read again after textstraight, so the test relies on the same line object
  // surviving that command.
  const auto& line = *Text().Paragraphs[0]->Lines[0];
  EXPECT_EQ(line.Mode, 2);
  EXPECT_NEAR(Char(0, 0).Corners[0].x, 0, 1e-9);
  EXPECT_NEAR(Char(0, 0).Corners[0].y, 0, 1e-9);
  const TPointD last = line.Chars.back()->Character().Corners[1];
  EXPECT_NEAR(last.x, 10, 1e-9);
  EXPECT_GT(last.y, 10);  // on past the corner and the curve's end
  ASSERT_EQ(Run("textstraight"), app::kScriptOk) << err.str();
  EXPECT_EQ(line.Mode, 0);
  // Once straight, the right end of the last character is back level with the first character's
  // corner.
  EXPECT_NEAR(line.Chars.back()->Character().Corners[1].y, Char(0, 0).Corners[0].y, 1e-9);
}

}  // namespace
}  // namespace qm::test
