// quillmar-cli convert: foreign files in and out, refusals and hostile
// files, as a user runs it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "app/cli/verbs.h"
#include "test_support.h"

using namespace qm;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

// The DXF fixtures are read from the source tree that the build passes in as QM_TEST_SOURCE_DIR.
const std::string kFixtures = std::string(QM_TEST_SOURCE_DIR) + "/exchange/fixtures/dxf/";

struct TRun {
  int status;
  std::string out, err;
};

// Parses the arguments as the command line would, with layer, units and mail-dir taking values. It
// then adds the flags (JSON output unless told otherwise) and runs the verb with both streams
// captured.
TRun Convert(std::vector<std::string> args, std::vector<std::string> flags = {"json"}) {
  cli::Options opts;
  std::string error;
  const std::vector<cli::OptionSpec> specs = {{"layer", true, ""}, {"units", true, ""}, {"mail-dir", true, ""}};
  EXPECT_TRUE(cli::ParseOptions(args, specs, opts, error)) << error;
  for (const auto& f : flags) opts.flags.insert(f);
  std::ostringstream out, err;
  const int status = cli::RunConvert(opts, out, err);
  return {status, out.str(), err.str()};
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(CliConvert, DxfToDrawingAndBack) {
  TempDir dir;
  const TRun in = Convert({kFixtures + "held.dxf", dir / "held.qmd", "--units", "mm", "--mail-dir", dir / "mail"});
  ASSERT_EQ(in.status, 0) << in.err << in.out;
  EXPECT_TRUE(Has(in.out, "\"version\": \"AC1024\", \"units\": \"mm\", \"scale\": 1")) << in.out;
  EXPECT_TRUE(Has(in.out, "\"skipped\": {\"HATCH\": 1}")) << in.out;
  EXPECT_TRUE(Has(in.out, "\"text\": {\"baselines\": ")) << in.out;
  EXPECT_TRUE(Has(in.out, "{\"name\": \"CUT\", \"colorIndex\": 13,")) << in.out;
  EXPECT_TRUE(Has(in.out, "\"name\": \"ENGRAVE colour 3\"")) << in.out;
  // No mail file is written, even though a mail directory was given.
  EXPECT_FALSE(std::filesystem::exists(dir / "mail/mail.cnv"));

  // The drawing to R12, one layer picked.
  const TRun out = Convert({dir / "held.qmd", dir / "cut.dxf", "--layer", "CUT", "--layer", "nothing"});
  ASSERT_EQ(out.status, 0) << out.err;
  const std::string dxf = ReadFile(dir / "cut.dxf");
  // AC1009 is the R12 version string, and group code 8 carries an entity's layer name, so only CUT
  // entities are written. The unknown layer "nothing" is not an error.
  EXPECT_TRUE(Has(dxf, "AC1009"));
  EXPECT_TRUE(Has(dxf, "8\nCUT\n"));
  EXPECT_FALSE(Has(dxf, "8\nENGRAVE\n"));

  // Inches: everything 25.4 times larger.
  const TRun inch = Convert({kFixtures + "held_inch.dxf", dir / "inch.qmd", "--units", "mm"});
  ASSERT_EQ(inch.status, 0) << inch.err;
  // Inch input is scaled to millimetres: the extent of held.dxf, 0, -10, 230, 100, times 25.4 is
  // 0, -254, 5842, 2540.
  EXPECT_TRUE(Has(inch.out, "\"extent\": [0, -254, 5842, 2540]")) << inch.out;
  EXPECT_TRUE(Has(in.out, "\"extent\": [0, -10, 230, 100]")) << in.out;
}

TEST(CliConvert, RefusedAndHostileFilesFailFastWithoutOutput) {
  TempDir dir;
  const std::string held = ReadFile(kFixtures + "held.dxf");
  std::string bomb = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n";
  // Each block Bk inserts Bk-1 as a 10 by 10 array (group codes 70 and 71), so the single INSERT
  // of B8 stands for 100^8 copies of the one line, far past the limit the expected error names.
  for (int k = 1; k <= 8; ++k)
    bomb += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n0\nINSERT\n2\nB" + std::to_string(k - 1) +
            "\n70\n10\n71\n10\n0\nENDBLK\n";
  bomb += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB8\n0\nENDSEC\n0\nEOF\n";
  struct TCase {
    std::string file, content, message;
  } cases[] = {
      {"part.rlf", "x", "RLF files are not supported"},
      {"part.cnc", "x", "CNC files are not supported"},
      {"cut.dxf", held.substr(0, held.size() / 3), "line "},
      {"garbage.dxf", "\x01\x02garbage", "line 1"},
      {"nan.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n", "nothing"},
      {"code.dxf", "0\nSECTION\n2\nENTITIES\n99999999999\nx\n", "group code 99999999999 out of range"},
      {"bomb.dxf", bomb, "20 million"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(dir / c.file, c.content);
    const auto start = std::chrono::steady_clock::now();
    // No flags are passed here, so the output is not in JSON.
    const TRun r = Convert({dir / c.file, dir / "out.qmd"}, {});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));  // a guard against hangs only
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    // A refused file must leave no output behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.qmd"));
  }
  // An unsupported extension with otherwise valid arguments is a usage error, not a failure.
  const TRun usage = Convert({dir / "a.dwg", dir / "b.qmd"});
  EXPECT_EQ(usage.status, cli::kExitUsage);
}
