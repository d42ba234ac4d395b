// "&Measure", "Find" and the sketcher from scripts: the box and its
// read-outs, the statistics and the checks, the sketch and its hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands.h"
#include "app/find_command.h"
#include "app/measure_command.h"
#include "app/script.h"
#include "app/sketch_command.h"
#include "app/workspace.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/undo.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// Run passes dir as the third argument, so relative file names in scripts, such as pts.txt, are
// found inside it.
class MeasureScriptTest : public ::testing::Test {
 protected:
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms", dir.path());
  }
  // Clears out and returns what the command printed, failing the test unless it ends with
  // kScriptOk.
  std::string Answer(const std::string& command) {
    out.str("");
    EXPECT_EQ(Run(command), app::kScriptOk) << err.str();
    return out.str();
  }
  std::string LastStep() {
    TUndoList* u = runner.Workspace().UndoList();
    // The name of the step at the list's current index, or empty when there is no list or the
    // index is below 0.
    return u && u->Index() >= 0 ? u->Item(u->Index()).Name : std::string();
  }
  // The number of members in the given layer, layer 0 by default.
  std::size_t Count(int layer = 0) { return runner.Layout().LayerAt(layer)->MemberList().size(); }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST_F(MeasureScriptTest, TheBoxStartsInTheMiddleAndFollowsItsHandles) {
  // Before measure on, the box is inactive and every corner and read-out is zero.
  EXPECT_EQ(Answer("measure info"),
            "{\"active\": false, \"corners\": [[0, 0], [0, 0]], \"clickCount\": 0, \"fields\": {\"XMin\": "
            "\"0.000000\", \"YMin\": \"0.000000\", \"XMax\": \"0.000000\", \"YMax\": \"0.000000\", \"XSize\": "
            "\"0.000000\", \"YSize\": \"0.000000\", \"Diagonal\": \"0.000000\", \"Angle\": \"0.000000\"}, "
            "\"values\": {\"xMin\": 0, \"yMin\": 0, \"xMax\": 0, \"yMax\": 0, \"xSize\": 0, \"ySize\": 0, "
            "\"diagonal\": 0, \"angle\": 0}}\n");
  // In a 64 by 64 view the box starts over the middle half, with corners at 16 and 48. Its
  // diagonal is 32·√2 = 45.2548…, which the field shows as 45.250000 while the value keeps full
  // precision.
  ASSERT_EQ(Run("view 0 0 64 64\nmeasure on"), app::kScriptOk) << err.str();
  EXPECT_TRUE(runner.Workspace().Measure().Active());
  const std::string on = Answer("measure info");
  EXPECT_NE(on.find("\"active\": true, \"corners\": [[16, 16], [48, 48]]"), std::string::npos) << on;
  EXPECT_NE(on.find("\"Diagonal\": \"45.250000\", \"Angle\": \"45.000000\""), std::string::npos) << on;
  EXPECT_NE(on.find("\"diagonal\": 45.254833995939045, \"angle\": 45}"), std::string::npos) << on;
  // The left edge past the right one: a negative width.
  ASSERT_EQ(Run("measure handle 4 60 0"), app::kScriptOk) << err.str();
  EXPECT_NE(Answer("measure info").find("\"XSize\": \"-12.000000\""), std::string::npos);
  // A 30 by 40 box has diagonal 50 and angle atan(40/30) = 53.13°, with the field rounded to two
  // places.
  ASSERT_EQ(Run("measure box 0 0 30 40"), app::kScriptOk);
  EXPECT_NE(Answer("measure info").find("\"Diagonal\": \"50.000000\", \"Angle\": \"53.130000\""),
            std::string::npos);
  // The command's check mark follows.
  app::TCommandFacts f;
  f.features = app::kAllFeatures;
  // The command states are computed from these facts alone; measureActive is taken from the
  // workspace so the check mark follows the box.
  f.measureActive = runner.Workspace().Measure().Active();
  EXPECT_TRUE(app::ComputeCommandStates(f)[app::TCommandId::Measure].checked);
  EXPECT_TRUE(app::ComputeCommandStates(f)[app::TCommandId::Measure].enabled);
  ASSERT_EQ(Run("measure off"), app::kScriptOk);
  // Off: only info answers; bad values are bad arguments.
  for (const char* bad : {"measure box 0 0 1 1", "measure handle 1 0 0", "measure on\nmeasure handle 13 0 0",
                          "measure on\nmeasure box 0 0 1 1e30", "measure on\nmeasure box 0 0 1 nan",
                          "measure sideways", "measure on\nmeasure handle 2.5 0 0"}) {
    EXPECT_EQ(Run(bad), app::kScriptUsage) << bad;
    Run("measure off");
  }
}

TEST_F(MeasureScriptTest, ClicksWhileMeasuringSetCornersOneAndThree) {
  // Two clicks while measuring set corners one and three (indices 0 and 2) and leave ClickCount at
  // 0; the checks allow one unit of difference.
  ASSERT_EQ(Run("view -100 -100 100 100\nmeasure on\nclick 0 0\nclick 30 40"), app::kScriptOk) << err.str();
  const auto& c = runner.Workspace().Measure().Cube().Corners();
  EXPECT_NEAR(c[0].x, 0, 1);
  EXPECT_NEAR(c[2].x, 30, 1);
  EXPECT_NEAR(c[2].y, 40, 1);
  EXPECT_EQ(runner.Workspace().Measure().Cube().ClickCount, 0);
  // A drag from a corner handle moves that corner.
  ASSERT_EQ(Run("drag 30 40 50 45"), app::kScriptOk) << err.str();
  EXPECT_NEAR(c[2].x, 50, 1);
  EXPECT_NEAR(c[2].y, 45, 1);
  EXPECT_EQ(runner.Layout().LayerAt(0)->MemberCount(), 0);  // no drafting happened
}

TEST_F(MeasureScriptTest, FindCountsAndChecks) {
  // The same line twice.
  const std::string line =
      "tool \"Diagonal Straight Line\"\nsnap xy\ninput x 0\ninput y 0\napply\ninput x 100\napply\nescape\n";
  ASSERT_EQ(Run("view -10 -10 200 200\n" + line + line),
            app::kScriptOk)
      << err.str();
  const std::string stats = Answer("find");
  EXPECT_NE(stats.find("\"lines\": 2"), std::string::npos) << stats;
  EXPECT_NE(stats.find("{\"text\": \"2  Entities\", \"children\": [{\"text\": \"2 Line(s)\", \"children\": []}]}"),
            std::string::npos)
      << stats;
  EXPECT_NE(stats.find("{\"text\": \"Total\", \"children\": [{\"text\": \"1 Layer(s)\""), std::string::npos)
      << stats;
  const std::string checks = Answer("find process");
  EXPECT_NE(checks.find("\"partCount\": 1, \"capped\": false"), std::string::npos) << checks;
  EXPECT_NE(checks.find("\"openEnds\": {\"count\": "), std::string::npos) << checks;
  // A third copy with room for one part: the list is cut, both covered
  // copies are still listed.
  ASSERT_EQ(Run(line), app::kScriptOk) << err.str();
  // With a limit of one part, the third copy makes capped true, and the two covered copies end up
  // in the mark group.
  runner.Workspace().Find().SetPartLimit(1);
  const std::string cut = Answer("find process open-ends off");
  EXPECT_NE(cut.find("\"partCount\": 1, \"capped\": true"), std::string::npos) << cut;
  EXPECT_EQ(runner.Workspace().Document().MarkGroup().MemberCount(), 2);
  const auto covered = cut.find("\"covered\": [");
  ASSERT_NE(covered, std::string::npos) << cut;
  // Counts the commas between the covered list's opening bracket and its first ']': one comma
  // means two entries.
  EXPECT_EQ(std::count(cut.begin() + static_cast<std::ptrdiff_t>(covered), cut.begin() + static_cast<std::ptrdiff_t>(cut.find(']', covered)), ','), 1) << cut;
  // A check that is turned off reports null.
  EXPECT_NE(Answer("find process overlaps off").find("\"overlaps\": null"), std::string::npos);
  EXPECT_NE(Answer("find process open-ends off").find("\"openEnds\": null"), std::string::npos);
  EXPECT_EQ(Run("find process open-ends maybe"), app::kScriptUsage);
  EXPECT_EQ(Run("find everything"), app::kScriptUsage);
}

TEST_F(MeasureScriptTest, ASketchedSquareLandsInTheActiveLayerAsOneStep) {
  // The four points with close-shape make one closed chain whose first element runs from (0, 0) to
  // (10, 0).
  ASSERT_EQ(Run("layer Plate\nsketcher on\nsketch points 0 0 10 0 10 10 0 10\nsketch close-shape"), app::kScriptOk)
      << err.str();
  const std::string info = Answer("sketch info");
  EXPECT_NE(info.find("\"shown\": true, \"mode\": \"line\", \"arcKind\": \"corner\", \"tangentEnabled\": false"),
            std::string::npos)
      << info;
  EXPECT_NE(info.find("{\"closed\": true, \"current\": false, \"elements\": [{\"kind\": \"line\", \"start\": [0, 0], "
                      "\"end\": [10, 0]}"),
            std::string::npos)
      << info;
  // Turning the sketcher off hands the four lines to the current layer Plate as one undo step
  // named Sketcher.
  ASSERT_EQ(Run("sketcher off"), app::kScriptOk) << err.str();
  EXPECT_FALSE(runner.Workspace().Sketcher().Shown());
  EXPECT_EQ(runner.Layout().CurrentLayer()->Name(), "Plate");
  EXPECT_EQ(runner.Layout().CurrentLayer()->MemberCount(), 4);
  EXPECT_EQ(LastStep(), "Sketcher");
  // After the hand-over, no file named mail.skt exists anywhere under dir.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename(), "mail.skt");
  // Once hidden, the info holds only shown false and an empty chain list.
  EXPECT_EQ(Answer("sketch info"), "{\"shown\": false, \"chains\": []}\n");
}

TEST_F(MeasureScriptTest, TheSketcherButtonClosesAShownSketcher) {
  // Reset Activity closes the sketcher; the button must not open it again.
  ASSERT_EQ(Run("tool \"Sketcher\""), app::kScriptOk) << err.str();
  EXPECT_TRUE(runner.Workspace().Sketcher().Shown());
  // Pressing the tool again with a two-point sketch closes the sketcher and hands over one line.
  ASSERT_EQ(Run("sketch at 0 0\nsketch at 5 0\ntool \"Sketcher\""), app::kScriptOk) << err.str();
  EXPECT_FALSE(runner.Workspace().Sketcher().Shown());
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(LastStep(), "Sketcher");
}

TEST_F(MeasureScriptTest, MeasuringAndSketchingExcludeEachOther) {
  // Opening the sketcher turns measuring off, and measure on closes the sketcher, handing over its
  // one line.
  ASSERT_EQ(Run("measure on\nsketcher on"), app::kScriptOk) << err.str();
  EXPECT_FALSE(runner.Workspace().Measure().Active());
  ASSERT_EQ(Run("sketch at 1 1\nsketch at 4 1\nmeasure on"), app::kScriptOk) << err.str();
  EXPECT_FALSE(runner.Workspace().Sketcher().Shown());
  EXPECT_EQ(Count(), 1u);
}

TEST_F(MeasureScriptTest, SketchArgumentsAndPointFiles) {
  // Each line is refused: sketch at without sketcher on, missing or odd counts of numbers, an
  // unknown word or value, and 1e30. The sketcher off after each line resets the state.
  for (const char* bad : {"sketch at 0 0", "sketcher on\nsketch tangent", "sketcher on\nsketch at 1",
                          "sketcher on\nsketch points 1 2 3", "sketcher on\nsketch snap5 maybe",
                          "sketcher on\nsketch wobble", "sketcher on\nsketch at 1e30 0"}) {
    EXPECT_EQ(Run(bad), app::kScriptUsage) << bad;
    Run("sketcher off");
  }
  {
    std::ofstream f(dir / "pts.txt");
    // The file allows # comments, blank lines and leading spaces; its five points, the last equal
    // to the first, give four lines.
    f << "# a square\n0 0\n\n  10 0\n10 10\n0 10\n0 0\n";
    std::ofstream g(dir / "bad.txt");
    g << "0 0\n5 5\nfive 6\n";
  }
  // new clears the drawing so Count sees only this sketch.
  ASSERT_EQ(Run("new\nsketcher on\nsketch points-from pts.txt\nsketcher off"), app::kScriptOk) << err.str();
  EXPECT_EQ(Count(), 4u);
  err.str("");
  EXPECT_EQ(Run("sketcher on\nsketch points-from bad.txt"), app::kScriptUsage);
  EXPECT_NE(err.str().find("line 3"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace qm::test
