/*
 * Tests how instances find each other through socket files in a private runtime directory.
 * Discovery lists the other endpoints with their titles and class names, skips this process's own,
 * deletes dead socket files, and refuses directories that are not private directories of this
 * user. PeerThread plays another process by serving an endpoint on a thread under a renamed
 * socket. Messages and raise requests sent to it land in its atomic fields, and the tests read
 * them as soon as the send returns.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/family.h"
#include "platform/paths.h"
#include "family_peer.h"
#include "test_support.h"

using namespace qm::platform;
using qm::test::TempDir;

namespace {

// Serves an endpoint from a thread under a fake pid name, as another process would.
class PeerThread {
 public:
  PeerThread(const std::string& dir, const std::string& title, const std::string& cls) {
    EXPECT_EQ(endpoint_.Open(dir, title, cls), 0);
    // Rename the socket so discovery does not take it for this process's own.
    path_ = JoinPath(dir, std::to_string(900000 + counter_++) + ".sock");
    EXPECT_EQ(::rename(endpoint_.Path().c_str(), path_.c_str()), 0);
    FamilyEndpoint::Handler h;
    // The handler runs on the server thread while the test reads on its own thread, which is why
    // the fields are atomic.
    h.onMessage = [this](std::uint32_t m, std::int64_t w, std::int64_t l) {
      lastMessage = m;
      lastW = w;
      lastL = l;
    };
    h.onRaise = [this] { ++raises; };
    endpoint_.SetHandler(h);
    server_ = std::make_unique<qm::test::EndpointServer>(endpoint_);
    EXPECT_TRUE(server_->Running());
  }
  ~PeerThread() {
    // Serving stops before the socket file is removed.
    server_.reset();
    ::unlink(path_.c_str());
  }
  std::atomic<std::uint32_t> lastMessage{0};
  std::atomic<std::int64_t> lastW{0}, lastL{0};
  std::atomic<int> raises{0};

 private:
  // Gives each peer in the process a distinct name: 900000, 900001 and so on.
  static inline int counter_ = 0;
  FamilyEndpoint endpoint_;
  std::string path_;
  std::unique_ptr<qm::test::EndpointServer> server_;
};

}  // namespace

TEST(Family, DiscoversPeersSendsMessagesAndDropsDeadEndpoints) {
  TempDir dir;
  std::string rt = dir / "rt";
  PeerThread sorvel(rt, "Sorvel - trace", "TSorvelApp");
  PeerThread tab(rt, "Odd\ttitle", "TImgelForm");
  // A dead endpoint: a socket file nobody listens on.
  std::string dead = JoinPath(rt, "12.sock");
  {
    // The socket is bound but never listens, so a connection to it is refused, and discovery then
    // deletes the file, as checked below.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, dead.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
  }
  // This process's own endpoint is never listed.
  FamilyEndpoint self;
  ASSERT_EQ(self.Open(rt, "Quillmar", "TCADChild"), 0);

  auto windows = EnumerateFamilyWindows(rt);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].title, "Sorvel - trace");
  EXPECT_EQ(windows[0].className, "TSorvelApp");
  EXPECT_EQ(windows[1].title, "Odd title");  // a tab cannot split the reply
  EXPECT_FALSE(FileExists(dead) || IsDirectory(dead));
  EXPECT_EQ(::access(dead.c_str(), F_OK), -1);

  ASSERT_EQ(SendFamilyMessage(windows[0], 0x85B, 0, -3), 0);
  EXPECT_EQ(sorvel.lastMessage, 0x85Bu);
  EXPECT_EQ(sorvel.lastL, -3);
  ASSERT_EQ(RaiseFamilyWindow(windows[1]), 0);
  EXPECT_EQ(tab.raises, 1);
  // A default window, with no endpoint behind it, gives EINVAL.
  EXPECT_EQ(SendFamilyMessage(FamilyWindow{}, 1, 0, 0), EINVAL);
}

TEST(Family, LongTitlesAreClippedTo80) {
  TempDir dir;
  PeerThread peer(dir.path(), std::string(200, 'T'), "TCADChild");
  auto windows = EnumerateFamilyWindows(dir.path());
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].title.size(), 80u);
}

TEST(Family, TheRuntimeDirectoryMustBeOursAndPrivate) {
  // Others must not be able to plant an endpoint that answers for us.
  TempDir dir;
  auto makeDir = [](const std::string& p, mode_t mode) {
    // mkdir's mode is reduced by the umask, so chmod afterwards sets the exact mode, including the
    // sticky bit of 01777.
    ASSERT_EQ(::mkdir(p.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
  };
  struct Case {
    const char* what;
    std::string path;
    std::function<void(const std::string&)> prepare;
    int error;  // 0: accepted
  } cases[] = {
      {"missing: created private", dir / "new/rt", [](const std::string&) {}, 0},
      {"ours and private", dir / "ok", [&](const std::string& p) { makeDir(p, 0700); }, 0},
      {"open to the group", dir / "group", [&](const std::string& p) { makeDir(p, 0770); }, EPERM},
      {"open to everyone", dir / "world", [&](const std::string& p) { makeDir(p, 01777); }, EPERM},
      {"a link to a private directory",
       dir / "link",
       [&](const std::string& p) {
         makeDir(dir / "target", 0700);
         ASSERT_EQ(::symlink((dir / "target").c_str(), p.c_str()), 0);
       },
       ENOTDIR},
      {"a file", dir / "file", [](const std::string& p) { qm::test::WriteFile(p, "x"); }, ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // After the path is prepared, Open must return the case's error and stay closed on failure,
    // and its error text must name the path.
    c.prepare(c.path);
    FamilyEndpoint e;
    EXPECT_EQ(e.Open(c.path, "Quillmar", "TCADChild"), c.error);
    EXPECT_EQ(e.IsOpen(), c.error == 0);
    if (c.error) {
      EXPECT_NE(e.ErrorText().find(c.path), std::string::npos) << e.ErrorText();
      continue;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
    // An accepted directory, whether Open created it or it already existed, ends up with exactly
    // mode 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  // Someone else's directory: refused (only root can make one here).
  if (::geteuid() == 0) {
    std::string theirs = dir / "theirs";
    makeDir(theirs, 0700);
    ASSERT_EQ(::chown(theirs.c_str(), 12345, 12345), 0);
    FamilyEndpoint e;
    EXPECT_EQ(e.Open(theirs, "Quillmar", "TCADChild"), EPERM);
    EXPECT_NE(e.ErrorText().find("another user"), std::string::npos) << e.ErrorText();
  }
}

TEST(Family, DiscoveryTrustsNoEndpointOfAnUnsafeDirectory) {
  TempDir dir;
  std::string rt = dir / "rt";
  PeerThread peer(rt, "Quillmar", "TCADChild");
  ASSERT_EQ(EnumerateFamilyWindows(rt).size(), 1u);
  // The directory opened to others: whatever answers there is not trusted,
  // so a planted "instance" cannot stop this one from starting.
  ASSERT_EQ(::chmod(rt.c_str(), 0777), 0);
  EXPECT_TRUE(EnumerateFamilyWindows(rt).empty());
  // Once the mode is back to 0700 the directory is listed again, but a symlink to it still yields
  // nothing.
  ASSERT_EQ(::chmod(rt.c_str(), 0700), 0);
  std::string link = dir / "link";
  ASSERT_EQ(::symlink(rt.c_str(), link.c_str()), 0);
  EXPECT_TRUE(EnumerateFamilyWindows(link).empty());
}

TEST(Family, TheHandlerHasRunWhenTheSenderGetsItsAnswer) {
  // A sender may act on the reply at once: many rounds, no waiting.
  TempDir dir;
  PeerThread peer(dir.path(), "Sorvel", "TSorvelApp");
  auto windows = EnumerateFamilyWindows(dir.path());
  ASSERT_EQ(windows.size(), 1u);
  // Fifty rounds with no sleep: each send and each raise must return only after the handler has
  // updated the peer's fields.
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(SendFamilyMessage(windows[0], 0x800 + i, i, -i), 0);
    ASSERT_EQ(peer.lastMessage, 0x800u + i);
    ASSERT_EQ(peer.lastL, -i);
    ASSERT_EQ(RaiseFamilyWindow(windows[0]), 0);
    ASSERT_EQ(peer.raises, i);
  }
}
