/*
 * Runs the fonts and glyph verbs of the command-line tool against two installed font directories
 * only, with a cache, configuration and fonts directory made fresh for each test. It checks
 * fragments of their JSON or plain output. The fixture's Run fills in the directory options before
 * each call and keeps the verb's streams in out and err for the assertions that follow.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/cli/verbs.h"
#include "test_support.h"

using namespace qm;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

// The installed Liberation and URW OpenType faces only, with a cache, a
// configuration and a fonts directory of the test's own.
class CliFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pointing the cache at a temporary directory keeps each test from reading a catalogue cached
    // by another run.
    setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
    setenv("QUILLMAR_FACE_DIRS", "/usr/share/fonts/truetype/liberation:/usr/share/fonts/opentype/urw-base35", 1);
    // An unreadable file in the fonts directory must show up in the catalogue's skipped list.
    WriteFile(fonts_ / "broken.vek", "garbage");
  }
  void TearDown() override { unsetenv("QUILLMAR_FACE_DIRS"); }
  int Run(int (*verb)(const cli::Options&, std::ostream&, std::ostream&), std::vector<std::string> positional,
          std::set<std::string> flags, std::map<std::string, std::string> values = {}) {
    cli::Options opts;
    opts.positional = std::move(positional);
    opts.flags = std::move(flags);
    opts.values = std::move(values);
    // The directory options are set after the caller's values are copied in, so they always win
    // over a value of the same name.
    opts.values["config-dir"] = config_.path();
    opts.values["fonts-dir"] = fonts_.path();
    std::ostringstream o, e;
    const int rc = verb(opts, o, e);
    out = o.str();
    err = e.str();
    return rc;
  }
  TempDir cache_, config_, fonts_;
  std::string out, err;
};

// Returns the text after the first from up to the next to, or to the end when to is absent; an
// absent from gives an empty string. For example, Between("a[1]b", "[", "]") is "1".
std::string Between(const std::string& s, const std::string& from, const std::string& to) {
  auto a = s.find(from);
  if (a == std::string::npos) return {};
  a += from.size();
  return s.substr(a, s.find(to, a) - a);
}

}  // namespace

TEST_F(CliFonts, CatalogueListsFamiliesOnceAliasesAndSkippedFiles) {
  ASSERT_EQ(Run(cli::RunFonts, {}, {"json"}), cli::kExitOk) << err;
  // Arial resolves through an alias to the family named in aliasOf. The file name is a backslash
  // followed by the family, escaped once for JSON and again for C++.
  EXPECT_NE(out.find("{\"index\": 0, \"name\": \"Arial\", \"fileName\": \"\\\\Arial\", \"isVector\": 0, \"height\": "
                     "-2048, \"cellHeight\": 2288, \"file\": "
                     "\"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf\", \"faceIndex\": 0, "
                     "\"format\": \"TrueType\", \"aliasOf\": \"Liberation Sans\"}"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"name\": \"Nimbus Sans\", \"fileName\": \"\\\\Nimbus Sans\", \"isVector\": 0, \"height\": -1000"),
            std::string::npos);
  std::size_t count = 0;
  for (auto p = out.find("\"name\": \"Liberation Sans\""); p != std::string::npos;
       p = out.find("\"name\": \"Liberation Sans\"", p + 1))
    ++count;
  // The real family is listed once, even though an alias points at it.
  EXPECT_EQ(count, 1u);
  EXPECT_NE(out.find("\"skipped\": [\n  {\"file\": \"" + fonts_ / "broken.vek" + "\""), std::string::npos) << out;
}

TEST_F(CliFonts, GlyphOfAFaceAndOfItsWindowsName) {
  ASSERT_EQ(Run(cli::RunGlyph, {"Liberation Sans", "H"}, {"json"}), cli::kExitOk) << err;
  const std::string sans = out;
  EXPECT_NE(sans.find("\"refHeight\": 1409, \"unitsPerEm\": 2048"), std::string::npos) << sans;
  EXPECT_NE(sans.find("\"width\": 0.811923325"), std::string::npos);
  EXPECT_NE(sans.find("\"kernOutline\": [[[0, 0], [1, 0]], [[1, 0], [1, 1]], [[1, 1], [0, 1]], [[0, 1], [0, 0]]]"),
            std::string::npos);
  const std::string elements = Between(sans, "\"elements\": [", "]}]");
  std::size_t lines = 0;
  for (auto p = elements.find("\"line\""); p != std::string::npos; p = elements.find("\"line\"", p + 1)) ++lines;
  // Between stops at the first "]}]", so only the elements of this one glyph are counted.
  EXPECT_EQ(lines, 12u);

  ASSERT_EQ(Run(cli::RunGlyph, {"Arial", "72"}, {"json"}), cli::kExitOk) << err;
  // 72 is the code of 'H', and Arial is an alias of the face asked for above, so both runs must
  // print the same letter.
  EXPECT_EQ(Between(out, "\"letter\": ", "\n"), Between(sans, "\"letter\": ", "\n"));
  EXPECT_NE(out.find("{\"font\": {\"name\": \"Arial\", \"kind\": \"truetype\""), std::string::npos);

  ASSERT_EQ(Run(cli::RunGlyph, {"Liberation Sans", "O"}, {}), cli::kExitOk) << err;
  std::size_t curves = 0;
  for (auto p = out.find("S-"); p != std::string::npos; p = out.find("S-", p + 1)) ++curves;
  EXPECT_EQ(curves, 32u);
}

TEST_F(CliFonts, GlyphRefusals) {
  struct Case {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    int rc;
  } cases[] = {
      {{"No Such Font", "H"}, {}, cli::kExitFailure},
      {{fonts_ / "broken.vek", "H"}, {}, cli::kExitFailure},
      {{"Arial"}, {}, cli::kExitUsage},
      {{"Arial", "HH"}, {}, cli::kExitUsage},
      {{"Arial", "70000"}, {}, cli::kExitUsage},
      {{"Arial", "H"}, {{"weight", "heavy"}}, cli::kExitUsage},
  };
  // Two letters, a code of 70000 and an unknown weight are usage errors; an unknown font or a
  // broken file is a failure.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(cli::RunGlyph, c.positional, {}, c.values), c.rc) << c.positional[0];
    // Every failure must explain itself on the error stream.
    if (c.rc == cli::kExitFailure) {
      EXPECT_FALSE(err.empty());
    }
  }
  // A code the face lacks is no failure: the letter is null.
  ASSERT_EQ(Run(cli::RunGlyph, {"Arial", "57600"}, {"json"}), cli::kExitOk) << err;
  EXPECT_NE(out.find("\"code\": 57600, \"letter\": null}"), std::string::npos) << out;
}
