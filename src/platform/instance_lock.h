#pragma once
// The lock that makes the single-instance rule hold from the moment a
// program decides it is the first instance, not only from the moment its
// window can be found: an exclusive advisory lock on a file in the runtime
// directory, held for the life of the process (the kernel lets go of it
// when the process ends, however it ends).
#include <string>

namespace qm::platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  ~InstanceLock();

  // Takes the lock on `dir`/`name` without waiting (the directory is made,
  // private to the user, when missing). 0 when this process holds it now,
  // EWOULDBLOCK when another process holds it, else the errno of the
  // failure.
  int TryAcquire(const std::string& dir, const std::string& name);
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

}  // namespace qm::platform
