#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/launcher.h"
#include "platform/palette.h"
#include "platform/paths.h"
#include "test_support.h"

using namespace qm::platform;
using qm::test::ReadFile;
using qm::test::TempDir;
using qm::test::WriteFile;

TEST(Paths, JoinSplitAndExtensionsKeepCase) {
  EXPECT_EQ(JoinPath("/a/b", "\\mail.dat"), "/a/b/mail.dat");
  EXPECT_EQ(JoinPath("/a/b/", "c"), "/a/b/c");
  EXPECT_EQ(JoinPath("", "c"), "c");
  EXPECT_EQ(DirectoryOf("/x/y.Qmd"), "/x");
  EXPECT_EQ(DirectoryOf("/y"), "/");
  EXPECT_EQ(FileNameOf("/x/y.Qmd"), "y.Qmd");
  EXPECT_EQ(ExtensionOf("/x.d/Drawing.QMD"), ".QMD");
  EXPECT_EQ(ExtensionOf("/x.d/Drawing"), "");  // a dotted directory is not an extension
  EXPECT_EQ(ExtensionOf("/x/.hidden"), "");
  EXPECT_TRUE(HasExtension("/x/A.QmD", ".qmd"));
  EXPECT_EQ(ResolveAgainst("/cfg", "."), "/cfg");
  EXPECT_EQ(ResolveAgainst("/cfg", "./mail-box"), "/cfg/mail-box");
  EXPECT_EQ(ResolveAgainst("/cfg", "/abs"), "/abs");
}

TEST(AtomicFile, ReplacesKeepsModeAndRefusesReadOnly) {
  TempDir dir;
  std::string path = dir / "f.bin";
  ASSERT_EQ(WriteFileAtomically(path, std::string("one\0two", 7)), 0);
  EXPECT_EQ(ReadFile(path), std::string("one\0two", 7));
  ::chmod(path.c_str(), 0640);
  ASSERT_EQ(WriteFileAtomically(path, "second"), 0);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(path), "second");
  // Unflushed (undo snapshots), the file is replaced the same way.
  ASSERT_EQ(WriteFileAtomically(path, "second", Flush::No), 0);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(path), "second");

  // Refused whoever we are: root passes every access check, so the mode
  // itself is what counts.
  ::chmod(path.c_str(), 0440);
  EXPECT_EQ(WriteFileAtomically(path, "third"), EACCES);
  EXPECT_EQ(ReadFile(path), "second");
  ::chmod(path.c_str(), 0640);
  // An unwritable destination leaves nothing behind and reports the error.
  EXPECT_NE(WriteFileAtomically(dir / "missing/dir/f", "x"), 0);
  std::string s;
  EXPECT_EQ(ReadWholeFile(dir / "nope", s), ENOENT);
  EXPECT_EQ(ReadWholeFile(path, s, 3), EFBIG);
}

// A file written in pieces while they are made: the pieces in order, the
// target replaced only on Commit, and nothing left behind otherwise.
TEST(AtomicFile, PiecesAreWrittenInOrderAndOnlyACommitReplaces) {
  TempDir dir;
  const std::string path = dir / "s.bin";
  ASSERT_EQ(WriteFileAtomically(path, "old"), 0);
  auto entries = [&] {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
    return n;
  };
  {
    TAtomicFileWriter w(path, Flush::No);
    ASSERT_EQ(w.Open(), 0);
    w.Append("never");
  }  // destroyed uncommitted
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(entries(), 1);
  TAtomicFileWriter w(path, Flush::No);
  ASSERT_EQ(w.Open(), 0);
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    std::string piece(1000 + i, static_cast<char>('a' + i % 26));
    expected += piece;
    w.Append(std::move(piece));
  }
  EXPECT_EQ(ReadFile(path), "old");  // not before the commit
  ASSERT_EQ(w.Commit(), 0);
  EXPECT_TRUE(ReadFile(path) == expected);
  EXPECT_EQ(entries(), 1);
  // A directory that does not exist: Open says so.
  TAtomicFileWriter nowhere(dir / "missing/f", Flush::No);
  EXPECT_NE(nowhere.Open(), 0);
}

TEST(AtomicFile, WritesThroughSymbolicLinks) {
  // A configuration file shared through a link stays a link.
  TempDir dir;
  std::filesystem::create_directory(dir / "shared");
  const std::string real = dir / "shared/quillery5.ini";
  WriteFile(real, "old");
  ::chmod(real.c_str(), 0640);
  struct Case {
    const char* link;
    std::string target;  // as stored in the link
  } cases[] = {
      {"relative.ini", "shared/quillery5.ini"},
      {"absolute.ini", real},
      {"chained.ini", "relative.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string link = dir / c.link;
    ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
    ASSERT_EQ(WriteFileAtomically(link, std::string("via ") + c.link), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(real), std::string("via ") + c.link);
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  // A link to a file that does not exist yet creates it.
  ASSERT_EQ(::symlink("shared/new.ini", (dir / "dangling.ini").c_str()), 0);
  ASSERT_EQ(WriteFileAtomically(dir / "dangling.ini", "fresh"), 0);
  EXPECT_EQ(ReadFile(dir / "shared/new.ini"), "fresh");
  // A read-only file behind a link is refused like the file itself.
  ::chmod(real.c_str(), 0444);
  EXPECT_EQ(WriteFileAtomically(dir / "relative.ini", "no"), EACCES);
  EXPECT_EQ(ReadFile(real), "via chained.ini");
  // A loop of links is an error, not a hang.
  ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
  EXPECT_EQ(WriteFileAtomically(dir / "loop-a", "x"), ELOOP);
}

TEST(Launcher, StartsDetachedInWorkDirAndReportsErrno) {
  TempDir dir;
  std::string script = dir / "Companion";
  WriteFile(script, "#!/bin/sh\npwd > started.txt\necho \"$1\" >> started.txt\n");
  ::chmod(script.c_str(), 0755);
  ASSERT_EQ(LaunchDetached(script, {"-Q"}, dir.path()), 0);
  std::string out;
  for (int i = 0; i < 200 && out.find("-Q") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    out = ReadFile(dir / "started.txt");
  }
  char real[4096];
  ASSERT_NE(::realpath(dir.path().c_str(), real), nullptr);
  EXPECT_EQ(out, std::string(real) + "\n-Q\n");
  EXPECT_EQ(LaunchDetached(dir / "missing", {}, dir.path()), ENOENT);
  WriteFile(dir / "plain", "not executable");
  EXPECT_EQ(LaunchDetached(dir / "plain", {}, dir.path()), EACCES);
}

TEST(Palette, ClassicTwentyEntriesBlackFirst) {
  ColorTable t = ColorTable::FromDefaultPalette();
  ASSERT_EQ(t.Count(), 20);
  EXPECT_EQ(t.At(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(t.At(19), (Rgb{255, 255, 255}));
  EXPECT_EQ(t.At(13), (Rgb{255, 0, 0}));
  EXPECT_EQ(t.At(20), t.At(0));  // wraps
  EXPECT_EQ(t.At(-1), t.At(19));
}
