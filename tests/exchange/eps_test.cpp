/*
 * Tests the EPS import, which runs pstoedit (using gs) to turn a PostScript file into DXF text.
 * The fixture skips every test when either program is missing from PATH. It gives each run a
 * temporary directory with a "work" subdirectory, used as the helpers' working directory, and
 * deletes the whole directory afterwards. The tests check millimetre scaling, the message for a
 * missing helper, the timeout on a looping file, and that PostScript file writes stay confined.
 * Each successful or failed run must leave the work directory empty.
 */
#include "exchange/formats/eps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "platform/subprocess.h"

namespace qm::exchange::formats {
namespace {

class Eps : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* p = std::getenv("PATH");
    if (platform::FindProgram("pstoedit", p ? p : "").empty() || platform::FindProgram("gs", p ? p : "").empty())
      GTEST_SKIP() << "pstoedit or gs is not installed";
    // The process id in the name keeps concurrent test processes apart. remove_all clears anything
    // left by an earlier run that had the same id.
    dir_ = std::filesystem::temp_directory_path() / ("qm-eps-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "work");
    options_.workDir = dir_ / "work";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path Write(const std::string& name, const std::string& body) {
    const auto path = dir_ / name;
    // Each body gets an EPS header with a 200 by 200 point bounding box and a trailing showpage.
    std::ofstream(path) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 200\n" << body << "\nshowpage\n";
    return path;
  }

  std::filesystem::path dir_;
  TReadOptions options_;
};

// The start points (groups 10/20) of the LINEs in DXF text.
std::vector<std::pair<double, double>> StartPoints(const std::string& dxf) {
  // DXF text alternates a group-code line and a value line. A code 0 starts an entity, and only
  // entities whose name starts with "LINE" are followed. x is held from group 10 until group 20
  // completes the point.
  std::istringstream in(dxf);
  std::string code, value;
  std::vector<std::pair<double, double>> points;
  double x = 0;
  bool line = false;
  while (std::getline(in, code) && std::getline(in, value)) {
    const int c = std::stoi(code);
    if (c == 0) line = value.rfind("LINE", 0) == 0;
    if (!line) continue;
    if (c == 10) x = std::stod(value);
    if (c == 20) points.emplace_back(x, std::stod(value));
  }
  return points;
}

TEST_F(Eps, ShapeLandsAtItsPostScriptPositionInMillimetres) {
  // The corners lie at 1 and 2 inches, so every coordinate must come out as 25.4 or 50.8 mm.
  // closepath yields the third LINE.
  const auto eps = Write("box.eps", "newpath 72 72 moveto 144 72 lineto 144 144 lineto closepath stroke");
  std::string dxf;
  TConvertReport report;
  ASSERT_EQ(RunPstoedit(eps, options_, dxf, report), TConvertStatus::Ok) << report.message;
  EXPECT_NE(dxf.find("ENTITIES"), std::string::npos);
  const auto points = StartPoints(dxf);
  ASSERT_EQ(points.size(), 3u);
  for (const auto& [x, y] : points) {  // one inch is 72 points and 25.4 mm
    EXPECT_TRUE(std::abs(x - 25.4) < 0.01 || std::abs(x - 50.8) < 0.01) << x;
    EXPECT_TRUE(std::abs(y - 25.4) < 0.01 || std::abs(y - 50.8) < 0.01) << y;
  }
  // An empty work directory shows the helpers left no temporary files behind.
  EXPECT_TRUE(std::filesystem::is_empty(options_.workDir));
}

TEST_F(Eps, MissingHelperIsNamed) {
  const auto eps = Write("box.eps", "newpath 0 0 moveto 10 0 lineto stroke");
  // Pointing the pstoedit option at a file that does not exist gives HelperMissing, and the
  // message names both programs.
  options_.pstoedit = dir_ / "no-such-pstoedit";
  std::string dxf;
  TConvertReport report;
  EXPECT_EQ(RunPstoedit(eps, options_, dxf, report), TConvertStatus::HelperMissing);
  EXPECT_EQ(report.message, "Postscript import needs the programs pstoedit and gs (Debian packages pstoedit, ghostscript)");
}

// Processes whose working directory lies below `dir`.
int ProcessesIn(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::error_code ec;
    // Using the error_code overload means entries without a readable cwd link are skipped instead
    // of throwing. These include processes of other users, processes that exited during the scan,
    // and non-process entries.
    const auto cwd = std::filesystem::read_symlink(e.path() / "cwd", ec);
    if (!ec && cwd.string().rfind(dir.string(), 0) == 0) ++n;
  }
  return n;
}

TEST_F(Eps, EndlessPostScriptIsStoppedAndLeavesNothing) {
  // The loop never ends, so only the 2 s timeout can stop it. The run must fail within 10 s and
  // leave no process whose cwd is under the work directory.
  const auto eps = Write("loop.eps", "{ } loop");
  options_.timeoutSeconds = 2;
  std::string dxf;
  TConvertReport report;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunPstoedit(eps, options_, dxf, report), TConvertStatus::HelperFailed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_NE(report.message.find("did not finish within 2 s"), std::string::npos) << report.message;
  EXPECT_EQ(ProcessesIn(options_.workDir), 0);
  EXPECT_TRUE(std::filesystem::is_empty(options_.workDir));
}

TEST_F(Eps, FileWritesStayInThePrivateDirectory) {
  const std::string outside = (dir_ / "outside.txt").string();
  struct TCase {
    const char* name;
    std::string body;
    TConvertStatus status;
  };
  // The first case writes a file beside the work directory and must fail without creating it. The
  // second builds TMPDIR followed by "/w.x" and writes there; this is allowed, yet the work
  // directory must still be empty afterwards.
  const std::vector<TCase> cases = {
      {"outside", "/f (" + outside + ") (w) file def f (x) writestring f closefile\nnewpath 0 0 moveto 9 0 lineto stroke",
       TConvertStatus::HelperFailed},
      {"temporary directory",
       "/t (TMPDIR) getenv pop def /n t length 4 add string def n 0 t putinterval n t length (/w.x) putinterval\n"
       "/f n (w) file def f (x) writestring f closefile\nnewpath 0 0 moveto 9 0 lineto stroke",
       TConvertStatus::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dxf;
    TConvertReport report;
    EXPECT_EQ(RunPstoedit(Write("w.eps", c.body), options_, dxf, report), c.status) << report.message;
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::is_empty(options_.workDir));
  }
}

}  // namespace
}  // namespace qm::exchange::formats
