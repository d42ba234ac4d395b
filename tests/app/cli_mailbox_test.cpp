/*
 * Runs the mailbox verb on files written by the shared fixtures and checks its text dump, its
 * JSON, the rewrite option and its exit codes on truncated, missing and unwritable input. A small
 * helper fills the options, runs the verb into string streams and returns both streams with the
 * exit code. Each call overwrites the previous output, so every check reads only the latest run.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/cli/verbs.h"
#include "common/galaxy_fixtures.h"
#include "common/mailbox_file.h"
#include "common/old_layout_encoder.h"
#include "test_support.h"

using namespace qm;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

namespace {

int Mailbox(const std::vector<std::string>& positional, const std::set<std::string>& flags,
        const std::map<std::string, std::string>& values, std::string& out, std::string& err) {
  cli::Options opts;
  opts.positional = positional;
  opts.flags = flags;
  opts.values = values;
  std::ostringstream o, e;
  const int rc = cli::RunMailbox(opts, o, e);
  out = o.str();
  err = e.str();
  return rc;
}

TEST(CliMailbox, DumpJsonAndRewrite) {
  TempDir dir;
  const std::string path = dir / "mail.dat";
  ASSERT_EQ(SaveCommonFile(path, fixtures::EveryKindGalaxy().get()), 0);
  std::string out, err;
  ASSERT_EQ(Mailbox({path}, {}, {}, out, err), cli::kExitOk) << err;
  // rfind with position 0 can only match at the very start, so comparing the result with zero is a
  // starts-with test: the text dump must open with the nested group.
  EXPECT_EQ(out.rfind("Group : Nested\n", 0), 0u) << out;

  ASSERT_EQ(Mailbox({path}, {"json"}, {}, out, err), cli::kExitOk) << err;
  EXPECT_EQ(out.rfind("{\"result\": 0, \"layout\": \"new\", \"version\": 6, \"entityCount\": 25,", 0), 0u) << out;
  for (const char* part : {"\"name\": \"Every kind \xC3\xA9\"", "\"kind\": \"vectors\"", "\"endVector\": [0, 0, -1]",
                           "\"weight\": 0.7071", "\"radius\": -2.5", "\"spares\": [1, -2, 3]",
                           "\"min\": [1e+30, 1e+30, 1e+30]", "\"leadOut\": [{\"kind\": \"arc\""}) {
    EXPECT_NE(out.find(part), std::string::npos) << part;
  }
  EXPECT_NE(out.find("\"params\": \"0001"), std::string::npos);

  // An old-layout file is rewritten in the new layout as version 6.
  const std::string old = dir / "old.dat";
  // The file is encoded in the old layout at version 4.0. The JSON must report old and 4, while
  // the file read back from the rewrite path is new layout, version 6.
  WriteFile(old, fixtures::TOldLayoutEncoder::Encode(*fixtures::OneLineGalaxy(), 4.0));
  const std::string rewritten = dir / "new.dat";
  ASSERT_EQ(Mailbox({old}, {"json"}, {{"rewrite", rewritten}}, out, err), cli::kExitOk) << err;
  EXPECT_NE(out.find("\"layout\": \"old\", \"version\": 4,"), std::string::npos) << out;
  TCommonReadResult r = ReadCommonGeometry(ReadFile(rewritten), true);
  ASSERT_EQ(r.result, 0);
  EXPECT_FALSE(r.oldLayout);
  EXPECT_EQ(r.galaxy->Header.Version, 6.0);
}

TEST(CliMailbox, UnreadableFilesAndUsage) {
  TempDir dir;
  const std::string bytes = WriteCommonGeometry(*fixtures::OneLineGalaxy());
  // The file is cut to its first 600 bytes, so reading stops inside a list and the error must name
  // the file and where reading broke.
  WriteFile(dir / "cut.dat", bytes.substr(0, 600));
  std::string out, err;
  EXPECT_EQ(Mailbox({dir / "cut.dat"}, {}, {}, out, err), cli::kExitFailure);
  EXPECT_NE(err.find("cut.dat: truncated: the list at byte 196 announces 1 records"), std::string::npos) << err;
  EXPECT_EQ(Mailbox({dir / "missing.dat"}, {}, {}, out, err), cli::kExitFailure);
  EXPECT_EQ(Mailbox({}, {}, {}, out, err), cli::kExitUsage);
  WriteFile(dir / "ok.dat", bytes);
  // The input reads fine and only the rewrite target's directory is missing, which must count as a
  // failure rather than as usage.
  EXPECT_EQ(Mailbox({dir / "ok.dat"}, {}, {{"rewrite", dir / "no/such/dir/x.dat"}}, out, err), cli::kExitFailure);
  EXPECT_NE(err.find("Cannot write"), std::string::npos) << err;
}

}  // namespace
