/*
 * Takes an exclusive, non-blocking flock on a file and keeps its descriptor in fd_, so the lock
 * lasts until Release, the destructor or a move-assignment over it closes that descriptor; a
 * moved-from lock holds nothing.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::platform {

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  fd_ = -1;
}

int InstanceLock::TryAcquire(const std::string& dir, const std::string& name) {
  Release();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  const std::string path = dir + "/" + name;
  // O_NOFOLLOW makes the open fail when the last component is a symbolic link.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
    ::close(fd);
    return e;
  }
  fd_ = fd;
  return 0;
}

}  // namespace qm::platform
