/*
 * Exercises the vek command-line verb against a font file that is built and saved in a temporary
 * directory. Vek wraps cli::RunVek: it packs the arguments into an Options record and captures
 * both output streams as strings. SampleFile builds a two-letter font and writes it with
 * SaveVekFont. The tests check the plain-text summary, the JSON listing, that a save through the
 * verb copies the file byte for byte, and the exit codes for a truncated file, a missing file and
 * a call with no arguments.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/verbs.h"
#include "fonts/vek_file.h"
#include "test_support.h"

using namespace qm;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

// Each call uses fresh string streams, so out and err hold only this call's output and never text
// left from an earlier call. The verb's exit code is returned unchanged.
int Vek(const std::vector<std::string>& positional, const std::set<std::string>& flags,
        const std::map<std::string, std::string>& values, std::string& out, std::string& err) {
  cli::Options opts;
  opts.positional = positional;
  opts.flags = flags;
  opts.values = values;
  std::ostringstream o, e;
  const int rc = cli::RunVek(opts, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

// Letter 66 is added before the empty letter 32, yet the JSON listing must start with code 32, so
// the listing comes out in code order rather than insertion order.
std::string SampleFile(const TempDir& dir) {
  fonts::TvekFont f(fonts::kLeftToRight, "Cli Font");
  auto b = std::make_unique<fonts::TLetter>(66, nullptr);
  b->Width = 0.5f;
  auto c = std::make_unique<fonts::TChain>();
  c->AddSegment(1, {0, 0}, {1, 0}, fonts::kFarPoint, FarValue);
  c->AddSegment(3, {1, 0}, {1, 1}, {0, 1}, fonts::WeightRule({1, 0}, {1, 1}, {0, 1}));
  b->AddContour(std::move(c));
  // The JSON check below expects kernOutline to begin with the line segment's two points.
  b->BuildKernOutline();
  f.AddLetter(std::move(b));
  f.AddLetter(std::make_unique<fonts::TLetter>(32, nullptr));
  const std::string path = dir / "f.vek";
  // Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
  // returns a value. A failed save is reported, and the path is still returned.
  EXPECT_TRUE(fonts::SaveVekFont(path, &f).ok());
  return path;
}

TEST(CliVek, TextJsonAndByteExactSave) {
  TempDir dir;
  const std::string path = SampleFile(dir);
  std::string out, err;
  ASSERT_EQ(Vek({path}, {}, {}, out, err), cli::kExitOk) << err;
  EXPECT_EQ(out, "name: Cli Font\nversion: 5\ndirection: 1\nletters: 2\ncodes: 32..66\n");

  const std::string saved = dir / "g.vek";
  // With the json flag and a save value, the verb both prints JSON and writes g.vek. Comparing
  // g.vek with the source shows that saving the loaded font reproduces the original bytes.
  ASSERT_EQ(Vek({path}, {"json"}, {{"save", saved}}, out, err), cli::kExitOk) << err;
  EXPECT_EQ(ReadFile(saved), ReadFile(path));
  // rfind with position 0 can only match at the very start, so this checks that the output opens
  // with the header and that letter 32 comes first.
  EXPECT_EQ(out.rfind("{\"name\": \"Cli Font\", \"version\": 5, \"direction\": 1, \"letters\": [\n  {\"code\": 32,", 0),
            0u)
      << out;
  for (const char* part :
       {"{\"code\": 66, \"width\": 0.5, \"weight\": 4, \"italic\": 0, \"reserved\": 0, \"advance\": null, "
        "\"blackBox\": null, \"contours\": [{\"closed\": false, \"elements\": [{\"kind\": \"line\", \"points\": "
        "[[0, 0], [1, 0]]}, {\"kind\": \"curve\", \"points\": [[1, 0], [1, 1], [0, 1]], \"weight\": 0.707106769}]}]",
        "\"kernOutline\": [[[0, 0], [1, 0]]"}) {
    EXPECT_NE(out.find(part), std::string::npos) << part << "\n" << out;
  }
}

TEST(CliVek, DamagedFilesAndUsage) {
  TempDir dir;
  const std::string path = SampleFile(dir);
  const std::string cut = dir / "cut.vek";
  // Keeping only the first 30 bytes cuts the file mid-stream. The error must name the file and the
  // byte position where reading stopped.
  WriteFile(cut, ReadFile(path).substr(0, 30));
  std::string out, err;
  EXPECT_EQ(Vek({cut}, {}, {}, out, err), cli::kExitFailure);
  EXPECT_NE(err.find(cut), std::string::npos);
  EXPECT_NE(err.find("at byte"), std::string::npos) << err;
  EXPECT_EQ(Vek({dir / "missing.vek"}, {}, {}, out, err), cli::kExitFailure);
  // No positional argument gives the usage exit code, which is distinct from the failure code.
  EXPECT_EQ(Vek({}, {}, {}, out, err), cli::kExitUsage);
}

}  // namespace
