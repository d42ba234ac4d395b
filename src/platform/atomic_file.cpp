/*
 * Replaces a file in one step by writing a temporary file beside its resolved target and renaming
 * it over the target, and reads whole files within a size limit. WriteFileAtomically runs
 * CreateTemp, then WriteAll, then FinishTemp, and DropTemp removes the temporary file when writing
 * fails. TAtomicFileWriter splits the same steps. Open runs CreateTemp and starts a thread, Append
 * queues pieces that the thread writes with WriteAll, and Commit stops the thread before finishing
 * or dropping the file. The caller and the thread share the queue, the closing flag and the first
 * error under one mutex.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace qm::platform {

namespace {

// Closes on scope exit, so every early return in ReadWholeFile releases the descriptor.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A write may take fewer bytes than asked, so this loops until every byte is written, retrying on
// EINTR. It returns 0 or errno, and an empty view returns 0 without calling write.
int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Follows symbolic links to the file they finally name (which need not
// exist yet), so that replacing it keeps the links. Result 0 or errno.
int ResolveLinks(const std::string& path, std::string& target) {
  target = path;
  // Resolution stops after 40 hops with ELOOP, so a cycle of links cannot loop forever.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A missing name is not an error: the final target may be created by the rename.
    if (::lstat(target.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    // A link's st_size is the length of its text. When that size is 0, a 255-byte buffer is used.
    // The extra byte lets a filled buffer show that the text was cut short.
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= link.size()) return ENAMETOOLONG;  // changed under us
    link.resize(static_cast<std::size_t>(n));
    if (link.empty()) return ENOENT;
    if (link[0] != '/') {
      // Relative to the link's own directory.
      std::string dir = DirectoryOf(target);
      // For example, the link /a/b/l holding "x" becomes /a/b/x.
      if (!dir.empty()) link = (dir.back() == '/' ? dir : dir + "/") + link;
    }
    target = std::move(link);
  }
  return ELOOP;
}

// The temporary file beside the target, with what the rename needs.
struct TTempFile {
  std::string path;      // the target, links resolved
  std::string temp;      // the temporary file
  int fd = -1;
  // Used for new files only, after FinishTemp masks it with the umask.
  mode_t mode = 0666;
  // Set when the target exists, so that its exact permission bits, setuid and sticky included, are
  // put on the new file.
  bool keepMode = false;
};

// On success t.fd is open and t.temp names the file, and the caller must end with FinishTemp or
// DropTemp.
int CreateTemp(const std::string& linkOrPath, TTempFile& t) {
  if (linkOrPath.empty()) return ENOENT;
  if (int err = ResolveLinks(linkOrPath, t.path)) return err;
  struct stat st {};
  if (::stat(t.path.c_str(), &st) == 0) {
    // Any existing target that is not a regular file, such as a FIFO, is refused here.
    if (!S_ISREG(st.st_mode)) return EISDIR;
    // A file nobody may write is refused, also for root, who passes every
    // access check.
    if ((st.st_mode & 0222) == 0 || ::access(t.path.c_str(), W_OK) != 0) return EACCES;
    t.mode = st.st_mode & 07777;
    t.keepMode = true;
  }
  std::string dir = DirectoryOf(t.path);
  // The temporary file sits in the target's directory so the rename stays within one filesystem.
  // mkstemp rewrites the XXXXXX in place, which is why it takes the string's writable buffer.
  t.temp = JoinPath(dir.empty() ? "." : dir, ".qm-tmp-XXXXXX");
  t.fd = ::mkstemp(t.temp.data());
  if (t.fd < 0) {
    // Cleared so that DropTemp does not unlink the bare template name.
    t.temp.clear();
    return errno;
  }
  return 0;
}

// Permissions, the optional flush, close and rename; the temporary file goes
// on any failure. 0 or errno.
int FinishTemp(TTempFile& t, Flush flush) {
  auto fail = [&](int err) {
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    ::unlink(t.temp.c_str());
    t.temp.clear();
    return err;
  };
  if (t.keepMode) {
    if (::fchmod(t.fd, t.mode) != 0) return fail(errno);
  } else {
    // The umask can only be read by setting it, so it is restored at once. For example, 0666 with
    // a umask of 022 gives 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(t.fd, t.mode & ~mask) != 0) return fail(errno);
  }
  if (flush == Flush::ToDisk && ::fsync(t.fd) != 0) return fail(errno);
  const int fd = t.fd;
  // The descriptor is cleared before close, so a failing close does not make fail() close it a
  // second time.
  t.fd = -1;
  if (::close(fd) != 0) return fail(errno);
  if (::rename(t.temp.c_str(), t.path.c_str()) != 0) return fail(errno);
  t.temp.clear();
  return 0;
}

// Calling this twice does nothing the second time, because fd is -1 and temp is empty after the
// first call.
void DropTemp(TTempFile& t) {
  if (t.fd >= 0) ::close(t.fd);
  t.fd = -1;
  if (!t.temp.empty()) ::unlink(t.temp.c_str());
  t.temp.clear();
}

}  // namespace

int WriteFileAtomically(const std::string& linkOrPath, std::string_view bytes, Flush flush) {
  TTempFile t;
  if (int err = CreateTemp(linkOrPath, t)) return err;
  if (int err = WriteAll(t.fd, bytes)) {
    DropTemp(t);
    return err;
  }
  return FinishTemp(t, flush);
}

// Shared by the caller and the writer thread. m guards pieces, closing and error.
struct TAtomicFileWriter::State {
  TTempFile file;
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> pieces;
  bool closing = false;
  int error = 0;  // the first failed write
  std::thread writer;

  void Run() {
    for (;;) {
      std::string piece;
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return closing || !pieces.empty(); });
        // The queue is drained before the thread returns, even after closing is set.
        if (pieces.empty()) return;  // closing, and everything written
        piece = std::move(pieces.front());
        pieces.pop_front();
      }
      // After the first error the remaining pieces are taken off the queue but not written, so
      // Stop still ends. Only this thread assigns error.
      if (error == 0) {
        // The write happens outside the lock, so Append is never held up by disk I/O.
        const int err = WriteAll(file.fd, piece);
        if (err) {
          std::lock_guard<std::mutex> lock(m);
          error = err;
        }
      }
    }
  }
  // Must come before the file is touched. Once join returns, every queued piece has been written
  // or discarded.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m);
      closing = true;
    }
    cv.notify_one();
    if (writer.joinable()) writer.join();
  }
};

TAtomicFileWriter::TAtomicFileWriter(std::string path, Flush flush) : path_(std::move(path)), flush_(flush) {}

// An uncommitted writer stops its thread first and then removes the temporary file.
TAtomicFileWriter::~TAtomicFileWriter() {
  if (!s_) return;
  s_->Stop();
  DropTemp(s_->file);
  delete s_;
}

// A second Open while a file is pending gives EBUSY. The thread gets the State pointer itself, not
// this object.
int TAtomicFileWriter::Open() {
  if (s_) return EBUSY;
  auto* s = new State;
  if (int err = CreateTemp(path_, s->file)) {
    delete s;
    return err;
  }
  s_ = s;
  s_->writer = std::thread([s] { s->Run(); });
  return 0;
}

void TAtomicFileWriter::Append(std::string piece) {
  // Before Open, or after Commit, pieces are ignored. Empty pieces are never queued.
  if (!s_ || piece.empty()) return;
  {
    std::lock_guard<std::mutex> lock(s_->m);
    s_->pieces.push_back(std::move(piece));
  }
  s_->cv.notify_one();
}

// Stop comes first so that no write overlaps FinishTemp's fchmod, close and rename. Resetting s_
// makes a later Commit return EBADF and allows Open again.
int TAtomicFileWriter::Commit() {
  if (!s_) return EBADF;
  s_->Stop();
  int err = s_->error;
  if (err) DropTemp(s_->file);
  else err = FinishTemp(s_->file, flush_);
  delete s_;
  s_ = nullptr;
  return err;
}

int ReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes) {
  out.clear();
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0) return errno;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  // Files that report size 0 are still read, and the same limit is enforced below as bytes arrive.
  if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) return EFBIG;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    // Checked during the read as well, because the file may grow after fstat or report no size at
    // all.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) return EFBIG;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace qm::platform
