/*
 * Tests RunSubprocess through a small sh -c helper: combined output and exit status, an output
 * cap, an environment made of only what is given, a failed start, and a time limit that must end
 * every process in the child's group. LiveMembers scans /proc to count the group's processes that
 * still run; the tests pass the result's pid as the group id and poll until the count drops to
 * zero. The last test gives the child a TPrivateDir as work and temporary directory and expects
 * the directory, with everything the child wrote in it, to be gone once the object goes out of
 * scope.
 */
#include "platform/subprocess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace qm::platform {
namespace {

using Outcome = TSubprocessResult::Outcome;

// Any argv already in `o` is replaced, so callers set only the other options.
TSubprocessResult Sh(const std::string& script, TSubprocessOptions o = {}) {
  o.argv = {"sh", "-c", script};
  return RunSubprocess(o);
}

// Processes (not yet zombies) whose process group is `pgid`.
int LiveMembers(int pgid) {
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string line;
    if (!std::getline(in, line)) continue;
    // The command name between the parentheses may itself hold spaces or ')', so the last ')' is
    // searched for; skipping ") " leaves state, parent pid and group as the next three fields.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state;
    int ppid, pgrp;
    // Z and X are the zombie and dead states, which no longer count as running.
    if (rest >> state >> ppid >> pgrp && pgrp == pgid && state != 'Z' && state != 'X') ++count;
  }
  return count;
}

TEST(Subprocess, CapturesOutputAndExitStatus) {
  const auto r = Sh("echo out; echo err >&2; cat; exit 3");  // cat ends at once: stdin is /dev/null
  EXPECT_EQ(r.outcome, Outcome::Exited);
  EXPECT_EQ(r.exitCode, 3);
  // Standard output and standard error arrive in one string, in the order they were written.
  EXPECT_EQ(r.output, "out\nerr\n");
  EXPECT_FALSE(r.truncated);

  TSubprocessOptions bounded;
  bounded.maxOutput = 1000;
  // 300000 bytes against a cap of 1000: exactly the first 1000 are kept and truncated is set, yet
  // the child still runs to a normal exit 0.
  const auto big = Sh("head -c 300000 /dev/zero", bounded);
  EXPECT_EQ(big.outcome, Outcome::Exited);
  EXPECT_EQ(big.exitCode, 0);
  EXPECT_EQ(big.output.size(), 1000u);
  EXPECT_TRUE(big.truncated);

  TSubprocessOptions env;
  env.env = {"A=1"};
  // HOME comes out empty because only A is passed, and ulimit -c prints 0, the core file size
  // limit.
  EXPECT_EQ(Sh("echo \"$A:$HOME:$(ulimit -c)\"", env).output, "1::0\n");  // only what is given; no core files

  TSubprocessOptions missing;
  missing.argv = {"/nonexistent/program"};
  const auto m = RunSubprocess(missing);
  EXPECT_EQ(m.outcome, Outcome::StartFailed);
  EXPECT_EQ(m.error, ENOENT);
}

TEST(Subprocess, TimeLimitStopsTheWholeGroup) {
  TSubprocessOptions o;
  o.timeoutSeconds = 0.5;
  o.killGraceSeconds = 0.3;
  const auto start = std::chrono::steady_clock::now();
  // The background sleeper ignores SIGTERM, so only SIGKILL to the group ends it.
  const auto r = Sh("trap '' TERM; sleep 30 & sleep 30; wait", o);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.outcome, Outcome::TimedOut);
  ASSERT_GT(r.pid, 0);
  // The group may take a moment to empty after the kill, so it is polled up to 100 times at 10 ms,
  // about one second.
  int live = 0;
  for (int i = 0; i < 100 && (live = LiveMembers(r.pid)) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(live, 0);

  // A child that ends normally takes its background processes with it.
  const auto quick = Sh("sleep 30 & echo started");
  EXPECT_EQ(quick.outcome, Outcome::Exited);
  // The same poll after a normal exit: the background sleep must not outlive the shell.
  for (int i = 0; i < 100 && (live = LiveMembers(quick.pid)) > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(live, 0);
}

TEST(Subprocess, PrivateDirectoryHoldsTheChildsFilesAndGoes) {
  // The parent directory is named after this test's pid, so the emptiness check afterwards sees
  // only what this test made.
  const std::filesystem::path parent = std::filesystem::temp_directory_path() / ("qm-sub-" + std::to_string(::getpid()));
  std::filesystem::create_directories(parent);
  std::filesystem::path made;
  {
    TPrivateDir dir;
    ASSERT_EQ(dir.Create(parent), 0);
    made = dir.Path();
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    TSubprocessOptions o;
    o.workDir = made;
    o.env = {"TMPDIR=" + made.string()};
    // chmod 000 leaves a subdirectory the owner cannot enter or list, which removal must still get
    // rid of; pwd shows the child ran in the private directory.
    const auto r = Sh("echo x > \"$TMPDIR/f\"; mkdir sub; echo y > sub/g; chmod 000 sub; pwd", o);
    EXPECT_EQ(r.output, made.string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(made / "f"));
  }
  // Leaving the block destroyed `dir`, which must have taken the directory and all its contents
  // with it.
  EXPECT_FALSE(std::filesystem::exists(made));
  EXPECT_TRUE(std::filesystem::is_empty(parent));
  std::filesystem::remove_all(parent);
}

}  // namespace
}  // namespace qm::platform
