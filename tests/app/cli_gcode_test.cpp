// quillmar-cli gcode on a drawing made by a script: the program written,
// its summary, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/cli/verbs.h"
#include "app/script.h"
#include "app/workspace.h"
#include "cam/gcode_reader.h"
#include "test_support.h"

using namespace qm;
using qm::test::ReadFile;
using qm::test::TempDir;

namespace {

// The exit status and the text written to each stream by one verb run.
struct TRun {
  int status = 0;
  std::string out, err;
};

// Builds options as the parser would for one drawing: every value by name, the layer also as a
// one-item list under the same key, and json as a flag unless turned off.
TRun Gcode(const std::string& drawing, const std::map<std::string, std::string>& values, bool json = true) {
  cli::Options opts;
  opts.positional = {drawing};
  opts.values = values;
  if (values.count("layer")) opts.lists["layer"] = {values.at("layer")};
  if (json) opts.flags.insert("json");
  std::ostringstream o, e;
  TRun r;
  r.status = cli::RunGcode(opts, o, e);
  r.out = o.str();
  r.err = e.str();
  return r;
}

// A 50 × 30 rectangle on a layer whose name a controller would act on.
std::string Plate(const TempDir& dir) {
  // Runs a three-line script to create the layer, draw the rectangle with its lower-left corner at
  // the origin, and save it. A failing script fails the calling test through EXPECT_EQ but still
  // returns the path.
  const std::string path = dir / "plate.qmd";
  std::ostringstream out, err;
  app::TScriptRunner runner(out, err);
  std::istringstream script("layer \"msg,py,cut\"\npolygon rectangle width 50 height 30 anchor lower-left x 0 y 0 ok\n"
                            "save " + path + "\n");
  EXPECT_EQ(runner.Run(script, "plate"), 0) << err.str();
  return path;
}

std::map<std::string, std::string> Machine(const std::string& out) {
  // The machine settings every test shares; each test adds the operation, tool and other values it
  // needs, since no diameter is given here.
  return {{"out", out}, {"feed", "800"}, {"plunge", "200"}, {"spindle", "16000"}, {"safe-z", "5"}};
}

TEST(CliGcode, ProfileWritesTheProgramAndItsSummary) {
  TempDir dir;
  const std::string plate = Plate(dir);
  auto values = Machine(dir / "plate.nc");
  // A depth of 3 taken in steps of 1 is what gives the three passes checked in the summary below.
  values.insert({{"op", "profile"}, {"side", "outside"}, {"diameter", "3"}, {"depth", "3"}, {"stepdown", "1"},
                 {"tabs", "4"}, {"tab-width", "5"}, {"tab-height", "1"}, {"units", "mm"}});
  const TRun r = Gcode(plate, values);
  ASSERT_EQ(r.status, cli::kExitOk) << r.err;
  const std::string program = ReadFile(dir / "plate.nc");
  // rfind with position 0 can only match at the start, so this checks that the program begins with
  // the comment line and then the G90 G94 G17 G21 line.
  EXPECT_EQ(program.rfind("(Quillmar toolpath profile outside flat 3 mm)\nG90 G94 G17 G21\n", 0), 0u) << program;
  // The layer's name is never copied into the program.
  EXPECT_EQ(program.find("msg"), std::string::npos);
  cam::TGcodeProgram read;
  // The written program must read back with the project's own G-code reader.
  ASSERT_TRUE(cam::ReadGcode(program, read).ok());
  for (const char* part :
       {"{\"op\": \"profile\", \"units\": \"mm\", \"dialect\": \"grbl\", \"tool\": {\"kind\": \"flat\", \"diameter\": 3, ",
        "\"chains\": 1, \"passes\": 3, ", "\"maxDepth\": 3, ", "\"leftOut\": {\"openChains\": 0}"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
  // The byte count in the summary must equal the size of the file written.
  EXPECT_NE(r.out.find("\"bytes\": " + std::to_string(program.size()) + "}"), std::string::npos) << r.out;
  // The same settings give the same bytes.
  values["out"] = dir / "again.nc";
  // The second run differs only in writing no JSON, and its file must match the first byte for
  // byte.
  ASSERT_EQ(Gcode(plate, values, false).status, cli::kExitOk);
  EXPECT_EQ(ReadFile(dir / "again.nc"), program);
}

// Bad arguments (2) are decided before the drawing is read; refusals from
// the geometry (1) too write nothing.
TEST(CliGcode, RefusalsWriteNothing) {
  TempDir dir;
  const std::string plate = Plate(dir);
  const std::string nc = dir / "x.nc";
  struct Case {
    std::map<std::string, std::string> extra;
    int status;
    const char* message;
  } cases[] = {
      {{{"feed", "0"}}, cli::kExitUsage, "The feed must be above 0"},
      {{{"feed", "nan"}}, cli::kExitUsage, "The feed must be a finite number"},
      {{{"op", "pocket"}, {"tool", "vbit"}}, cli::kExitUsage, "takes a flat or ball tool"},
      {{{"depth", "4"}, {"max-depth", "2"}}, cli::kExitUsage, "The depth is above the maximum depth"},
      {{{"stepover", "1.5"}}, cli::kExitUsage, "The stepover must lie in (0, 1]"},
      {{{"side", "middle"}}, cli::kExitUsage, "--side takes inside, outside or on"},
      {{{"op", "profile"}, {"side", "inside"}, {"diameter", "40"}}, cli::kExitFailure, "does not fit"},
      {{{"op", "pocket"}, {"diameter", "40"}}, cli::kExitFailure, "does not fit in the pocket"},
      {{{"layer", "none"}}, cli::kExitUsage, "No layer named \"none\""},
  };
  // Each case starts from the machine settings with a diameter of 3, then overrides or adds its
  // own values.
  for (const Case& c : cases) {
    auto values = Machine(nc);
    values["diameter"] = "3";
    for (const auto& [k, v] : c.extra) values[k] = v;
    const TRun r = Gcode(plate, values);
    EXPECT_EQ(r.status, c.status) << c.message << r.err;
    // Usage errors and geometry refusals alike must explain themselves and leave no file.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(nc)) << c.message;
  }
  // Machine supplies no diameter, so this map lacks both safe-z and the diameter.
  auto missing = Machine(nc);
  missing.erase("safe-z");
  EXPECT_EQ(Gcode(plate, missing).status, cli::kExitUsage);
  EXPECT_EQ(Gcode(plate, missing).status, cli::kExitUsage);  // and no diameter for a flat tool
  // A valid run whose output directory does not exist fails with a "Cannot write" message.
  auto unwritable = Machine(dir / "no/such/dir/x.nc");
  unwritable["diameter"] = "3";
  const TRun r = Gcode(plate, unwritable);
  EXPECT_EQ(r.status, cli::kExitFailure);
  EXPECT_NE(r.err.find("Cannot write"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The script words give the verb's bytes; refusals go on, bad values stop.
TEST(ScriptToolpath, MakeShowAndRefusals) {
  TempDir dir;
  const std::string plate = Plate(dir);
  auto values = Machine(dir / "verb.nc");
  values.insert({{"op", "profile"}, {"side", "outside"}, {"diameter", "3"}, {"depth", "2"}, {"units", "mm"}});
  // The verb's program is the reference that the script's first make must reproduce byte for byte.
  ASSERT_EQ(Gcode(plate, values, false).status, cli::kExitOk);
  std::ostringstream out, err;
  app::TScriptRunner runner(out, err);
  // The fifth script line asks for a tool of 80 inside the 50 by 30 plate, so the make after it is
  // refused and the run goes on. The bad side value then stops the script before echo, and Run
  // returns 2.
  std::istringstream script("open " + plate + "\n" +
                            "toolpath op profile side outside diameter 3 depth 2 units mm feed 800 plunge 200 "
                            "spindle 16000 safe-z 5 layers \"msg,py,cut\"\n"
                            "toolpath show\n"
                            "toolpath make " + (dir / "script.nc") + "\n"
                            "toolpath side inside diameter 80\n"
                            "toolpath make\n"
                            "toolpath side middle\n"
                            "echo not reached\n");
  EXPECT_EQ(runner.Run(script, "t.qms"), 2);
  EXPECT_EQ(ReadFile(dir / "script.nc"), ReadFile(dir / "verb.nc"));
  EXPECT_EQ(runner.Workspace().Kept().toolpath.tool.diameter, 80);  // the workspace keeps the last good words
  const std::string o = out.str(), e = err.str();
  // toolpath show prints the kept settings, including the layer list with its commas intact.
  EXPECT_NE(o.find("{\"op\": \"profile\", \"tool\": \"flat\", \"diameter\": 3, "), std::string::npos) << o;
  EXPECT_NE(o.find("\"layers\": [\"msg,py,cut\"]}"), std::string::npos) << o;
  // The first make also prints a one-line summary of chains and passes.
  EXPECT_NE(o.find("profile: 1 chains, 1 passes, cut "), std::string::npos) << o;
  // The refusal carries the script's name and the line of the failing make.
  EXPECT_NE(e.find("t.qms:6: The tool (80) does not fit inside the contours"), std::string::npos) << e;
  EXPECT_NE(e.find("side takes inside, outside or on"), std::string::npos) << e;
  EXPECT_EQ(o.find("not reached"), std::string::npos);
}

}  // namespace

namespace {

// render --toolpath draws the program over the drawing, the window grown
// to its extents; a program outside the subset is refused.
TEST(CliGcode, RenderDrawsTheToolpath) {
  TempDir dir;
  const std::string plate = Plate(dir);
  auto values = Machine(dir / "p.nc");
  values.insert({{"op", "profile"}, {"side", "outside"}, {"diameter", "10"}, {"units", "mm"}});
  ASSERT_EQ(Gcode(plate, values, false).status, cli::kExitOk);
  // Renders the plate to a PNG with JSON output, adding the toolpath option only when a program
  // path is given.
  auto render = [&](const std::string& toolpath, std::string& out, std::string& err) {
    cli::Options opts;
    opts.positional = {plate};
    opts.values = {{"png", dir / "p.png"}};
    if (!toolpath.empty()) opts.values["toolpath"] = toolpath;
    opts.flags = {"json"};
    std::ostringstream o, e;
    const int rc = cli::RunRender(opts, o, e);
    out = o.str();
    err = e.str();
    return rc;
  };
  std::string plain, with, err;
  ASSERT_EQ(render("", plain, err), cli::kExitOk) << err;
  ASSERT_EQ(render(dir / "p.nc", with, err), cli::kExitOk) << err;
  EXPECT_NE(plain, with);  // the window takes in the tool's path, 5 beyond the plate
  // The reader refuses the N word, and the error names the second program line.
  test::WriteFile(dir / "bad.nc", "G0 Z5\nN10 G1 X1\n");
  EXPECT_EQ(render(dir / "bad.nc", with, err), cli::kExitFailure);
  EXPECT_NE(err.find("line 2: unknown word 'N'"), std::string::npos) << err;
}

// A program made with a lower-left origin is drawn where its geometry is
// when render is told so (the layers it was made from), as the window's
// preview draws it; told nothing, it lies at the origin.
TEST(CliGcode, RenderMovesALowerLeftProgramBack) {
  TempDir dir;
  const std::string plate = dir / "far.qmd";
  {
    std::ostringstream out, err;
    app::TScriptRunner runner(out, err);
    // The plate sits at 200, 100, away from the origin, so a program made relative to its
    // lower-left corner differs from one made in drawing coordinates.
    std::istringstream script("layer far\npolygon rectangle width 50 height 30 anchor lower-left x 200 y 100 ok\n"
                              "save " + plate + "\n");
    ASSERT_EQ(runner.Run(script, "far"), 0) << err.str();
  }
  auto values = Machine(dir / "drawing.nc");
  values.insert({{"op", "profile"}, {"side", "outside"}, {"diameter", "10"}, {"units", "mm"}});
  // drawing.nc is in drawing coordinates; corner.nc, made with origin lower-left, is relative to
  // the plate's corner, hence the different bytes.
  ASSERT_EQ(Gcode(plate, values, false).status, cli::kExitOk);
  values["out"] = dir / "corner.nc";
  values["origin"] = "lower-left";
  ASSERT_EQ(Gcode(plate, values, false).status, cli::kExitOk);
  ASSERT_NE(ReadFile(dir / "corner.nc"), ReadFile(dir / "drawing.nc"));
  auto render = [&](const std::string& toolpath, const std::map<std::string, std::string>& extra, std::string& out) {
    cli::Options opts;
    opts.positional = {plate};
    opts.values = {{"png", dir / "p.png"}, {"toolpath", toolpath}};
    for (const auto& [k, v] : extra) {
      opts.values[k] = v;
      // toolpath-layer is also given as a one-item list, as the parser would give it.
      if (k == "toolpath-layer") opts.lists[k] = {v};
    }
    opts.flags = {"json"};
    std::ostringstream o, e;
    const int rc = cli::RunRender(opts, o, e);
    // Both streams go into one string, so either can be searched and printed on failure.
    out = o.str() + e.str();
    return rc;
  };
  std::string drawing, moved, layer, unmoved;
  ASSERT_EQ(render(dir / "drawing.nc", {}, drawing), cli::kExitOk) << drawing;
  ASSERT_EQ(render(dir / "corner.nc", {{"toolpath-origin", "lower-left"}}, moved), cli::kExitOk) << moved;
  ASSERT_EQ(render(dir / "corner.nc", {{"toolpath-origin", "lower-left"}, {"toolpath-layer", "far"}}, layer),
            cli::kExitOk) << layer;
  ASSERT_EQ(render(dir / "corner.nc", {}, unmoved), cli::kExitOk) << unmoved;
  // The window: the path 5 around the plate (200, 100)–(250, 130), and the
  // program's origin, where the approach starts.
  auto window = [](const std::string& json) {
    // Reads the four numbers after "window":[, which is ten characters long, in the compact form
    // without spaces. If the key is missing, the window stays all zeros and the expectation above
    // fails.
    std::array<double, 4> w{};
    const std::size_t at = json.find("\"window\":[");
    EXPECT_NE(at, std::string::npos) << json;
    if (at != std::string::npos)
      std::sscanf(json.c_str() + at + 10, "%lf,%lf,%lf,%lf", &w[0], &w[1], &w[2], &w[3]);
    return w;
  };
  // Moved back, the window centres on the plate: the midpoint of (200, 100)–(250, 130) is (225,
  // 115). A tool of diameter 10 cutting outside puts the path at x 195 and 255, so the window
  // reaches past both.
  for (const std::string* json : {&moved, &layer}) {
    const auto w = window(*json);
    EXPECT_NEAR((w[0] + w[2]) / 2, 225, 0.01) << *json;
    EXPECT_NEAR((w[1] + w[3]) / 2, 115, 0.01) << *json;
    EXPECT_LT(w[0], 195);
    EXPECT_GT(w[2], 255);
    EXPECT_GT(w[0], 150);  // the origin is the plate's corner
  }
  EXPECT_LT(window(drawing)[0], 0);   // the drawing's origin
  EXPECT_LT(window(unmoved)[0], 0);   // the path about the origin
  // An unknown origin word and a layer that does not exist are both usage errors.
  EXPECT_EQ(render(dir / "corner.nc", {{"toolpath-origin", "top"}}, moved), cli::kExitUsage);
  EXPECT_EQ(render(dir / "corner.nc", {{"toolpath-origin", "lower-left"}, {"toolpath-layer", "none"}}, moved),
            cli::kExitUsage);
}

}  // namespace

namespace {

// Pocket and V-carve through the verb: written, read back, never below
// the depth asked for (V-carve: the maximum depth clamps).
TEST(CliGcode, PocketAndVCarve) {
  TempDir dir;
  const std::string plate = Plate(dir);
  struct Case {
    std::map<std::string, std::string> extra;
    const char* op;
    double deepest;
  } cases[] = {
      {{{"op", "pocket"}, {"diameter", "6"}, {"depth", "2"}, {"stepover", "0.5"}}, "pocket", 2},
      {{{"op", "vcarve"}, {"tool", "vbit"}, {"angle", "90"}, {"max-depth", "3"}}, "vcarve", 3},
  };
  for (const Case& c : cases) {
    auto values = Machine(dir / "c.nc");
    values["units"] = "mm";
    for (const auto& [k, v] : c.extra) values[k] = v;
    const TRun r = Gcode(plate, values);
    ASSERT_EQ(r.status, cli::kExitOk) << c.op << r.err;
    // The JSON summary must name the operation that was run.
    EXPECT_NE(r.out.find(std::string("{\"op\": \"") + c.op + "\""), std::string::npos) << r.out;
    cam::TGcodeProgram read;
    ASSERT_TRUE(cam::ReadGcode(ReadFile(dir / "c.nc"), read).ok()) << c.op;
    // Every move read back must stay at or above the negative of the deepest allowed cut, within a
    // tolerance of 1e-4.
    for (const cam::TMove& m : read.moves) EXPECT_GE(m.end.z, -c.deepest - 1e-4) << c.op;
  }
}

}  // namespace
