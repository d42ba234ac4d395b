#pragma once
// Serves a family endpoint from a thread, as another process would. The
// thread sleeps in poll(2) until a connection waits or it is told to stop, so
// a client is answered at once however loaded the machine is.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/family.h"

namespace qm::test {

class EndpointServer {
 public:
  explicit EndpointServer(platform::FamilyEndpoint& endpoint) : endpoint_(endpoint) {
    if (::pipe(wake_) != 0) return;
    thread_ = std::thread([this] {
      for (;;) {
        pollfd fds[2] = {{endpoint_.fd(), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents != 0) endpoint_.ProcessPending();
      }
    });
  }
  ~EndpointServer() {
    Stop();
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }
  EndpointServer(const EndpointServer&) = delete;
  EndpointServer& operator=(const EndpointServer&) = delete;

  // Ends the thread once it has answered what it was answering.
  void Stop() {
    if (!thread_.joinable()) return;
    const char byte = 0;
    while (::write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  // False when the thread could not be started.
  bool Running() const { return thread_.joinable(); }

 private:
  platform::FamilyEndpoint& endpoint_;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace qm::test
