// Drafting scripts end to end: the script drives the drafting tools, the
// drawing it saves is read back with the info verb.
#include "app/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/document.h"
#include "model/circle.h"
#include "model/line.h"
#include "test_support.h"

namespace qm::test {
namespace {

using app::TScriptRunner;

// Each test shares one runner whose drawing persists across Run calls; a test that needs a clean
// start builds its own runner.
class ScriptTest : public ::testing::Test {
 protected:
  // Runs the script text; the exit status.
  int Run(const std::string& text) {
    std::istringstream in(text);
    return runner.Run(in, "t.qms");
  }
  TCadLayout& Layout() { return runner.Layout(); }
  // The default is layer 0, the layer a new drawing draws on.
  std::vector<TCadObj*> Members(int layer = 0) { return Layout().LayerAt(layer)->MemberList(); }
  // Runs the command-line info verb on the file with the json flag and returns what it prints; a
  // non-Ok exit fails the test.
  std::string Info(const std::string& path) {
    cli::Options opts;
    opts.positional = {path};
    opts.flags = {"json"};
    std::ostringstream o, e;
    EXPECT_EQ(cli::RunInfo(opts, o, e), cli::kExitOk) << e.str();
    return o.str();
  }

  TempDir dir;
  std::ostringstream out, err;
  TScriptRunner runner{out, err, dir.path()};
};

TEST(ScriptWords, SplitsQuotesAndComments) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"  click 1 2  ", {"click", "1", "2"}},
      {"tool \"Diagonal Straight Line\" # comment", {"tool", "Diagonal Straight Line"}},
      {"# only a comment", {}},
      {"echo \"say \\\"hi\\\"\" a#b", {"echo", "say \"hi\"", "a"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words;
    std::string error;
    // In "a#b", # starts a comment even inside a word, and a backslash escapes a quote within a
    // quoted word.
    EXPECT_TRUE(app::SplitScriptLine(c.line, words, error)) << c.line;
    EXPECT_EQ(words, c.words) << c.line;
  }
  std::vector<std::string> words;
  std::string error;
  // An unclosed quote makes the split fail rather than yield a partial word.
  EXPECT_FALSE(app::SplitScriptLine("tool \"Diagonal", words, error));
}

TEST_F(ScriptTest, ThreeLinesAndEscapeAreOneUndoStep) {
  // The clicks pair up as (1,1)-(5,3), (5,3)-(9,9) and (9,9)-(12,4), so three lines are drawn;
  // escape ends the tool.
  ASSERT_EQ(Run(R"(tool "Diagonal Straight Line"
click 1 1
click 5 3
click 5 3
click 9 9
click 9 9
click 12 4
escape
)"),
            app::kScriptOk)
      << err.str();
  EXPECT_EQ(Members().size(), 3u);
  // The drawing is saved and read back through Info, checking the exact end points as the file
  // stores them.
  ASSERT_EQ(Run("save " + dir / "lines.qmd"), app::kScriptOk) << err.str();
  const std::string j = Info(dir / "lines.qmd");
  EXPECT_NE(j.find("\"p1\": [1, 1], \"p2\": [5, 3]"), std::string::npos) << j;
  EXPECT_NE(j.find("\"p1\": [9, 9], \"p2\": [12, 4]"), std::string::npos) << j;
  // One undo removes all three lines, so the tool's session was a single step.
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_TRUE(Members().empty());
  ASSERT_EQ(Run("redo"), app::kScriptOk);
  EXPECT_EQ(Members().size(), 3u);
  // Across every run of this test, nothing was written to err.
  EXPECT_TRUE(err.str().empty()) << err.str();
}

TEST_F(ScriptTest, UndoWithoutEscapeRecordsTheToolsWorkFirst) {
  // The tool is switched without an escape, so the line tool's work is recorded first; the undo
  // then takes back only the circle.
  ASSERT_EQ(Run(R"(tool "Diagonal Straight Line"
click 1 1
click 5 3
tool "Circle by Center and Point on Edge"
click 20 20
click 23 24
undo
)"),
            app::kScriptOk)
      << err.str();
  // The circle was recorded as its tool's step, then taken back.
  ASSERT_EQ(Members().size(), 1u);
  EXPECT_NE(dynamic_cast<TCadLine*>(Members()[0]), nullptr);
  ASSERT_EQ(Run("redo"), app::kScriptOk);
  EXPECT_EQ(Members().size(), 2u);
}

TEST_F(ScriptTest, TypedValuesAndSnapsGiveExactGeometry) {
  // "2+0.5" is evaluated to a radius of 2.5, and snap xy with typed x, y and apply puts the centre
  // exactly at (10.123456, 3.5).
  ASSERT_EQ(Run(R"(tool "Circle by Center and Radius"
input radius 2+0.5
snap xy
input x 10.123456
input y 3.5
apply
escape
escape
tool "Diagonal Straight Line"
snap centre
click 10.125 6
snap free
delta on
input dx 5
click 12 3.5
)"),
            app::kScriptOk)
      << err.str();
  const std::vector<TCadObj*> m = Members();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_DOUBLE_EQ(m[0]->P1().x, 10.123456);
  EXPECT_DOUBLE_EQ(m[0]->P1().y, 3.5);
  // For this circle, P2().x reads the radius.
  EXPECT_DOUBLE_EQ(m[0]->P2().x, 2.5);
  // The click at (10.125, 6) is not on the centre, but snap centre moves the start point onto it
  // exactly.
  EXPECT_EQ(m[1]->P1(), m[0]->P1());  // the centre, exactly
  // With delta on and dx 5, the click at (12, 3.5) gives the end point (17, 3.5).
  EXPECT_EQ(m[1]->P2(), (TPointD{17, 3.5}));
}

TEST_F(ScriptTest, RefusalsAreReportedAndTheScriptGoesOn) {
  EXPECT_EQ(Run(R"(tool "Circle by 3 Points"
click 10 10
click 20 10
click 30 10
click 40 40
click 50 50
click 60 40
)"),
            app::kScriptOk);
  // The refusal is reported with its line, yet the script ends with status Ok.
  EXPECT_EQ(err.str(), "t.qms:4: Problem in Object definition\n");
  EXPECT_EQ(Members().size(), 1u);
}

TEST_F(ScriptTest, UnknownCommandsAndBadArgumentsStopWithTheLine) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"new\nfrobnicate 1\nnew", "t.qms:2: unknown command \"frobnicate\""},
      {"click 1", "t.qms:1: click wants X Y"},
      {"click 1 x", "t.qms:1: expected two numbers X Y"},
      {"click 100 1", "t.qms:1: the point lies outside the view"},
      {"tool \"Nonsense\"", "t.qms:1: no tool-box button has the hint \"Nonsense\""},
      {"input radius 3", "t.qms:1: the box with the field \"radius\" is not shown"},
      {"tool \"Circle by Center and Radius\"\ninput radius 1 + 2", "t.qms:2: input wants a field and a value"},
      {"tool \"Circle by Center and Radius\"\ninput radius \"1 + 2\"", "t.qms:2: \"1 + 2\" is refused"},
      {"snap sideways", "t.qms:1: unknown snap mode \"sideways\""},
      {"delta maybe", "t.qms:1: delta wants on or off"},
      {"view 0 0 0 10", "t.qms:1: view wants X1 < X2"},
      {"tool \"Diagonal", "t.qms:1: a quoted word is not closed"},
  };
  for (const auto& c : cases) {
    std::ostringstream o, e;
    // A fresh runner per case keeps each message tied to its own script's line numbers.
    TScriptRunner r(o, e, dir.path());
    std::istringstream in(c.script);
    EXPECT_EQ(r.Run(in, "t.qms"), app::kScriptUsage) << c.script;
    EXPECT_EQ(e.str().rfind(c.message, 0), 0u) << e.str();
  }
  // A line beyond the limit is refused before it is read whole.
  {
    std::ostringstream o, e;
    TScriptRunner r(o, e, dir.path());
    // A line of 70000 characters exceeds the limit. The exact match on err shows the echo printed
    // nothing.
    std::istringstream in("new\necho " + std::string(70000, 'x') + "\n");
    EXPECT_EQ(r.Run(in, "t.qms"), app::kScriptUsage);
    EXPECT_EQ(e.str(), "t.qms:2: the line is too long\n");
  }
  // A file that cannot be read is a failure, not a usage error.
  EXPECT_EQ(Run("open " + dir / "missing.qmd"), app::kScriptFailed);
}

TEST_F(ScriptTest, ASmallViewTakesClicksWithinItsOwnEdges) {
  // 16 pixels over the 64 units of the first window: 4 units a pixel, and
  // half a pixel beyond the edges still counts as inside.
  const app::TScriptShared shared = app::ShareScriptResources(nullptr);
  const struct {
    const char* script;
    int status;
  } cases[] = {
      {"click 64 64", app::kScriptOk},
      {"click 65.9 -1.9", app::kScriptOk},
      {"click 66.1 1", app::kScriptUsage},
      {"click 1 -2.1", app::kScriptUsage},
  };
  for (const auto& c : cases) {
    std::ostringstream o, e;
    TScriptRunner r(o, e, dir.path(), shared, 16);
    std::istringstream in(c.script);
    EXPECT_EQ(r.Run(in, "t.qms"), c.status) << c.script << ": " << e.str();
  }
}

TEST_F(ScriptTest, TangentCircleChosenByAClick) {
  // The first two lines cross at (30, 20). The tangent snap clicks one point on each line, and the
  // third click chooses among the possible circles.
  ASSERT_EQ(Run(R"(view 0 0 64 64
tool "Diagonal Straight Line"
click 10 20
click 50 20
click 30 0
click 30 40
tool "Circle by 2 Points and Radius"
snap tangent
click 40 20
click 30 30
click 32.1875 21
escape
)"),
            app::kScriptOk)
      << err.str();
  const std::vector<TCadObj*> m = Members();
  ASSERT_EQ(m.size(), 3u);
  // The third click at (32.1875, 21) lies right of x = 30 and above y = 20, and the kept circle's
  // centre (31, 21) lies in that same quarter.
  EXPECT_DOUBLE_EQ(m[2]->P1().x, 31);
  EXPECT_DOUBLE_EQ(m[2]->P1().y, 21);
}

TEST_F(ScriptTest, MarkDeleteLayersAndViews) {
  // "layer Holes" adds layer 1 and makes it active. After two escapes leave the tool, the click at
  // (150, 100) lands on the first line, which delete then removes.
  ASSERT_EQ(Run(R"(view 0 0 640 640
tool "Diagonal Straight Line"
click 100 100
click 200 100
layer Holes
tool "Circle by Center and Point on Edge"
click 300 300
click 310 300
escape
escape
click 150 100
delete
)"),
            app::kScriptOk)
      << err.str();
  ASSERT_EQ(Layout().LayerCount(), 2);
  EXPECT_EQ(Layout().LayerAt(1)->Name(), "Holes");
  EXPECT_TRUE(Members(0).empty());
  EXPECT_EQ(Members(1).size(), 1u);
  // A band over the circle with the delete tool.
  ASSERT_EQ(Run("tool \"Delete Entities. Use Right Mouse to Set.\"\ndrag 280 280 330 330"), app::kScriptOk);
  EXPECT_TRUE(Members(1).empty());
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_EQ(Members(1).size(), 1u);
}

// `layercolor` runs the core of "Set &Color" with its word as the colour:
// the active layer takes it, one undo step; a colour beyond the table stops.
TEST_F(ScriptTest, LayerColourIsTheCommandsCore) {
  ASSERT_EQ(Run("layer Holes\nlayercolor 5\n"), app::kScriptOk) << err.str();
  EXPECT_EQ(Layout().LayerAt(1)->ColorIndex(), 5);
  EXPECT_NE(Layout().LayerAt(0)->ColorIndex(), 5);
  ASSERT_EQ(Run("undo"), app::kScriptOk);
  EXPECT_NE(Layout().LayerAt(1)->ColorIndex(), 5);
  // Only the prefix is matched, because the upper bound of the range is not fixed here.
  const std::string range = "the layer colour is a whole number between 0 and ";
  for (const auto& [line, message] : std::initializer_list<std::pair<const char*, std::string>>{
           {"layercolor", "layercolor wants a colour index"}, {"layercolor 2.5", range},
           {"layercolor -1", range}, {"layercolor 100000", range}}) {
    std::ostringstream o, e;
    TScriptRunner r(o, e, dir.path());
    std::istringstream in(line);
    EXPECT_EQ(r.Run(in, "t.qms"), app::kScriptUsage) << line;
    EXPECT_EQ(e.str().rfind("t.qms:1: " + message, 0), 0u) << e.str();
  }
}

// The outline of the rectangle (10, 10)–(30, 20), typed: four lines.
const std::string kRectangle = R"(tool "Diagonal Straight Line"
snap xy
input x 10
input y 10
apply
input x 30
apply
apply
input y 20
apply
apply
input x 10
apply
apply
input y 10
apply
escape
)";

// A click on one side of a closed outline in chained marking marks the
// outline, and nothing that merely touches it on another layer; a Ctrl
// click on it again unmarks it.
TEST_F(ScriptTest, AChainedClickMarksTheWholeOutline) {
  // A separate line (40,10)-(50,10) is added on layer 0, and on layer Other a line from the corner
  // (30,10) down to (30,0). The chained click at (20,10) hits the outline's bottom side.
  ASSERT_EQ(Run(kRectangle + R"(tool "Diagonal Straight Line"
input x 40
input y 10
apply
input x 50
apply
escape
layer Other
tool "Diagonal Straight Line"
input x 30
input y 10
apply
input x 30
input y 0
apply
escape
escape
markmode chained
click 20 10
)"),
            app::kScriptOk)
      << err.str();
  auto marked = [&](int layer) {
    int n = 0;
    for (const TCadObj* e : Members(layer)) n += e->IsMarked() ? 1 : 0;
    return n;
  };
  // Layer 0 holds five lines, but only the outline's four are marked; the separate line and the
  // touching line on layer 1 are not.
  EXPECT_EQ(marked(0), 4);
  EXPECT_EQ(marked(1), 0);
  // The flags the chain walk uses are all cleared once the marking is done.
  for (const TCadObj* e : Members(0)) EXPECT_FALSE(e->IsChainFwd() || e->IsChainBack() || e->IsVisited());
  // The point (30, 15) lies on the outline's right side, and a Ctrl click there unmarks the whole
  // outline.
  ASSERT_EQ(Run("ctrl-click 30 15"), app::kScriptOk) << err.str();
  EXPECT_EQ(marked(0), 0);
}

// Copy, Paste, Cut and Chain Marked through the script's own mail box.
TEST_F(ScriptTest, CopyPasteAndCutGoThroughTheMailBox) {
  // maildir points the script's mail box into the temporary directory. chain-marked prints the
  // chain, and copy writes mail.dat there.
  ASSERT_EQ(Run(kRectangle + "escape\nmaildir " + dir / "box" + "\nmarkmode chained\nclick 20 10\nchain-marked\ncopy\n"),
            app::kScriptOk)
      << err.str();
  std::string expected = "chain 0 layer 0 closed:";
  // The listing is each member's Id with a "+", in the layer's member order.
  for (const TCadObj* e : Members()) expected += " #" + std::to_string(e->Id()) + "+";
  EXPECT_EQ(out.str(), expected + "\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "box/mail.dat"));
  // Paste brings a marked copy; Cut takes the marked entities away, Undo
  // brings them back.
  ASSERT_EQ(Run("unmark\npaste"), app::kScriptOk) << err.str();
  ASSERT_EQ(Members().size(), 8u);
  int marked = 0;
  for (const TCadObj* e : Members()) marked += e->IsMarked() ? 1 : 0;
  EXPECT_EQ(marked, 4);
  ASSERT_EQ(Run("cut"), app::kScriptOk) << err.str();
  EXPECT_EQ(Members().size(), 4u);
  ASSERT_EQ(Run("undo"), app::kScriptOk) << err.str();
  EXPECT_EQ(Members().size(), 8u);
  // With nothing marked, copy, cut and export are disabled.
  for (const char* c : {"copy", "cut", "export x.qmb"}) {
    // SCOPED_TRACE names which command failed.
    SCOPED_TRACE(c);
    ASSERT_EQ(Run("unmark"), app::kScriptOk);
    EXPECT_EQ(Run(c), app::kScriptUsage);
  }
  // A damaged file stops the script with status 1 and changes nothing.
  WriteFile(dir / "bad.dat", "not common geometry");
  // The failed import leaves all eight entities in place.
  EXPECT_EQ(Run("import " + dir / "bad.dat"), app::kScriptFailed);
  EXPECT_EQ(Members().size(), 8u);
}

TEST_F(ScriptTest, GridSnapNeedsTheGrid) {
  // snap grid is refused while no grid is set up.
  EXPECT_EQ(Run("tool \"Diagonal Straight Line\"\nsnap grid"), app::kScriptUsage);
  std::ostringstream o, e;
  TScriptRunner r(o, e, dir.path());
  std::istringstream in(R"(grid 5
tool "Diagonal Straight Line"
snap grid
click 4.0625 6.25
click 21 19.5
)");
  ASSERT_EQ(r.Run(in, "g"), app::kScriptOk) << e.str();
  const std::vector<TCadObj*> m = r.Layout().LayerAt(0)->MemberList();
  ASSERT_EQ(m.size(), 1u);
  // With spacing 5, (4.0625, 6.25) goes to the nearest grid point (5, 5) and (21, 19.5) to (20,
  // 20).
  EXPECT_EQ(m[0]->P1(), (TPointD{5, 5}));
  EXPECT_EQ(m[0]->P2(), (TPointD{20, 20}));
}

TEST_F(ScriptTest, IsometricGridAndItsWords) {
  ASSERT_EQ(Run("grid iso 10\ntool \"Diagonal Straight Line\"\nsnap grid\nclick 4 8\nclick 30 0"), app::kScriptOk)
      << err.str();
  ASSERT_EQ(Members().size(), 1u);
  // On the isometric grid of spacing 10, the point reached is (5, 8.660254), that is (10/2,
  // 10·√3/2).
  EXPECT_EQ(Members()[0]->P1().x, 5);
  EXPECT_NEAR(Members()[0]->P1().y, 8.660254, 1e-6);
  out.str("");
  ASSERT_EQ(Run("escape\ngrid info"), app::kScriptOk) << err.str();
  EXPECT_EQ(out.str(),
            "{\"show\":true,\"isometric\":true,\"net\":true,\"origin\":[0,0],\"spacing\":[10,10],\"colorIndex\":19}\n");
  // Words left out take the dialog's defaults, not the earlier line's.
  const struct {
    const char* line;
    const char* info;
  } cases[] = {
      {"grid 2 3 1 1 crosses color 4",
       "{\"show\":true,\"isometric\":false,\"net\":false,\"origin\":[1,1],\"spacing\":[2,3],\"colorIndex\":4}"},
      {"grid 5", "{\"show\":true,\"isometric\":false,\"net\":true,\"origin\":[0,0],\"spacing\":[5,5],\"colorIndex\":19}"},
      {"grid iso 4 1 2 crosses",
       "{\"show\":true,\"isometric\":true,\"net\":false,\"origin\":[1,2],\"spacing\":[4,4],\"colorIndex\":19}"},
      {"grid off", "{\"show\":false,\"isometric\":true,\"net\":false,\"origin\":[1,2],\"spacing\":[4,4],\"colorIndex\":19}"},
  };
  // "grid off" clears only show and keeps the earlier line's isometric, crosses, origin and
  // spacing.
  for (const auto& c : cases) {
    out.str("");
    ASSERT_EQ(Run(std::string(c.line) + "\ngrid info"), app::kScriptOk) << c.line << err.str();
    EXPECT_EQ(out.str(), std::string(c.info) + "\n") << c.line;
  }
  // Bad arguments stop with status 2.
  for (const char* bad : {"grid 0", "grid 1e8", "grid iso 1 2", "grid 5 color 99", "grid 5 dotted", "grid 1 2 3",
                          "grid iso", "grid"})
    EXPECT_EQ(Run(bad), app::kScriptUsage) << bad;
}

TEST_F(ScriptTest, TheCommandLineVerbRunsAFile) {
  WriteFile(dir / "s.qms", "tool \"Circle by Center and Point on Edge\"\nclick 1 1\nclick 1 2\nsave " +
                               dir / "c.qmd\nfrobnicate\n");
  cli::Options opts;
  opts.positional = {dir / "s.qms"};
  std::ostringstream o, e;
  EXPECT_EQ(cli::RunScript(opts, o, e), cli::kExitUsage);
  EXPECT_NE(e.str().find("s.qms:5: unknown command"), std::string::npos) << e.str();
  // The centre (1, 1) and edge point (1, 2) give radius 1.
  EXPECT_NE(Info(dir / "c.qmd").find("\"radius\": 1"), std::string::npos);
}

}  // namespace
}  // namespace qm::test
