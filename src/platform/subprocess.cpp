/*
 * Runs an outside program as a child and collects its stdout and stderr as one capped string.
 * RunSubprocess resolves argv[0] with FindProgram against the PATH taken from the child's
 * environment. It builds argv and envp before forking and opens two close-on-exec pipes: one
 * carries output, and the other carries an errno if the child fails before exec. End-of-file on
 * the second pipe means exec took place. The parent then polls the output until the leader exits
 * or the deadline passes, signals the whole process group, reaps the leader and drains what is
 * left. TPrivateDir makes a temporary directory and removes it recursively, restoring directory
 * permissions when a first removal fails.
 */
#include "platform/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace qm::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Resetting fd to -1 makes a second call harmless; the drain loop also relies on out[0] becoming
// -1 to know the pipe has ended.
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// stat follows symlinks, so a link to an executable regular file qualifies, while a directory is
// rejected even though access(X_OK) passes on it.
bool IsExecutableFile(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void ChildFail(int errFd, int error) {
  (void)!::write(errFd, &error, sizeof error);
  ::_exit(127);
}

// Sets soft and hard limit together, lowered to the current hard limit when that is finite and
// smaller, since the hard limit cannot be raised here; e.g. value 512 with hard limit 256 gives
// 256 for both. Failures of setrlimit are ignored.
void SetLimit(int resource, unsigned long long value) {
  if (value == 0) return;
  struct rlimit rl {};
  rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(value);
  struct rlimit old {};
  if (::getrlimit(resource, &old) == 0 && old.rlim_max != RLIM_INFINITY && old.rlim_max < rl.rlim_max)
    rl.rlim_cur = rl.rlim_max = old.rlim_max;
  ::setrlimit(resource, &rl);
}

// Runs in the forked child, in this order: own process group, cleared signal mask and
// dispositions, stdin from /dev/null, both output streams to the pipe, working directory, limits,
// close-on-exec marking, exec. Every failure reports errno on errFd and exits with 127.
[[noreturn]] void Child(const TSubprocessOptions& o, const char* program, char* const* argv, char* const* envp,
                        int outFd, int errFd) {
  ::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Signals ignored in the parent would stay ignored across exec, so every disposition that can be
  // changed goes back to the default.
  for (int s = 1; s < NSIG; ++s)
    if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);
  const int devNull = ::open("/dev/null", O_RDONLY);
  if (devNull < 0) ChildFail(errFd, errno);
  // Both stdout and stderr point at the same pipe end, so their output arrives interleaved in one
  // stream; the duplicates do not carry close-on-exec, so they survive exec while the original
  // pipe ends close.
  if (::dup2(devNull, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(outFd, 2) < 0) ChildFail(errFd, errno);
  if (!o.workDir.empty() && ::chdir(o.workDir.c_str()) != 0) ChildFail(errFd, errno);
  // Core dumps are turned off regardless of the options.
  struct rlimit core {0, 0};
  ::setrlimit(RLIMIT_CORE, &core);
  SetLimit(RLIMIT_CPU, o.cpuSeconds);
  SetLimit(RLIMIT_AS, o.addressSpaceBytes);
  SetLimit(RLIMIT_FSIZE, o.fileSizeBytes);
  // Every descriptor above stderr closes on exec (the error pipe included,
  // which tells the parent the exec happened).
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) != 0)
#endif
  {
    // Used when the close_range call is absent or fails: marks each descriptor from 3 up to the
    // soft limit, capped at 65536.
    struct rlimit nofile {};
    long top = ::getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur != RLIM_INFINITY
                   ? static_cast<long>(nofile.rlim_cur)
                   : 65536;
    if (top > 65536) top = 65536;
    for (int fd = 3; fd < top; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // The descriptor limit is lowered only after the marking loop, so that loop's bound still comes
  // from the inherited limit.
  SetLimit(RLIMIT_NOFILE, o.openFiles);
  ::execve(program, argv, envp);
  // Reached only when execve returned, that is, failed.
  ChildFail(errFd, errno);
}

}  // namespace

// Example: "conv" with "/usr/bin::/bin" tries /usr/bin/conv, skips the empty entry, then tries
// /bin/conv. The loop runs while start <= size, so the entry after the last colon is still
// handled. A trailing colon or an empty PATH only yields empty entries, which are skipped.
std::filesystem::path FindProgram(const std::string& name, const std::string& pathVariable) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? std::filesystem::path(name) : std::filesystem::path();
  std::size_t start = 0;
  while (start <= pathVariable.size()) {
    std::size_t end = pathVariable.find(':', start);
    if (end == std::string::npos) end = pathVariable.size();
    const std::string dir = pathVariable.substr(start, end - start);
    // Empty entries (the working directory) are not searched.
    if (!dir.empty()) {
      std::filesystem::path candidate = std::filesystem::path(dir) / name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    // After the last entry start becomes size + 1, which ends the loop.
    start = end + 1;
  }
  return {};
}

// Start failures leave outcome at StartFailed: EINVAL for an empty argv, ENOENT when the program
// is not found, the pipe or fork errno, or the child's errno before exec. In that last case pid is
// already set.
TSubprocessResult RunSubprocess(const TSubprocessOptions& o) {
  TSubprocessResult result;
  if (o.argv.empty()) {
    result.error = EINVAL;
    return result;
  }
  std::string pathVariable;
  // The last PATH= entry wins. It is used only for the lookup; the environment itself is passed on
  // unchanged.
  for (const std::string& e : o.env)
    if (e.rfind("PATH=", 0) == 0) pathVariable = e.substr(5);
  if (pathVariable.empty()) {
    const char* p = std::getenv("PATH");
    pathVariable = p ? p : "/usr/bin:/bin";
  }
  const std::filesystem::path program = FindProgram(o.argv[0], pathVariable);
  if (program.empty()) {
    result.error = ENOENT;
    return result;
  }
  // Everything the child needs is made before the fork.
  std::vector<char*> argv, envp;
  // The pointers refer to o's strings. Building the arrays before fork keeps allocation out of the
  // child.
  for (const std::string& a : o.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : o.env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string programPath = program.string();

  int out[2] = {-1, -1}, err[2] = {-1, -1};
  // Both pairs are close-on-exec, so in the child only the dup2 copies on 0–2 outlive exec. On
  // failure whichever output ends were opened are closed.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    result.error = errno;
    CloseFd(out[0]), CloseFd(out[1]);
    return result;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    result.error = errno;
    CloseFd(out[0]), CloseFd(out[1]), CloseFd(err[0]), CloseFd(err[1]);
    return result;
  }
  if (pid == 0) Child(o, programPath.c_str(), argv.data(), envp.data(), out[1], err[1]);

  ::setpgid(pid, pid);  // also here, so the group exists whichever runs first
  result.pid = pid;
  // The parent's write ends must go, or neither pipe would reach end-of-file once the child's
  // copies close.
  CloseFd(out[1]);
  CloseFd(err[1]);
  int childError = 0;
  ssize_t n;
  // Blocks until the child either writes an errno or closes err[1] by a successful exec (n == 0).
  do n = ::read(err[0], &childError, sizeof childError);
  while (n < 0 && errno == EINTR);
  CloseFd(err[0]);
  // A whole int means set-up or exec failed: the child is reaped and its errno returned with
  // outcome StartFailed.
  if (n == static_cast<ssize_t>(sizeof childError)) {
    CloseFd(out[0]);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.error = childError;
    return result;
  }

  const auto start = Clock::now();
  // The timeout is in fractional seconds, e.g. 0.5 gives a deadline 500 ms ahead.
  const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.timeoutSeconds));
  ::fcntl(out[0], F_SETFL, O_NONBLOCK);
  char buf[65536];
  // Reads until EAGAIN or end-of-file. Bytes past maxOutput are still read so the child never
  // stalls on a full pipe. Example: maxOutput 100, 90 kept, 30 read gives room 10, so 10 are
  // appended and truncated is set.
  auto drain = [&] {
    while (out[0] >= 0) {
      const ssize_t r = ::read(out[0], buf, sizeof buf);
      if (r > 0) {
        const std::size_t room = o.maxOutput - std::min(o.maxOutput, result.output.size());
        result.output.append(buf, std::min(room, static_cast<std::size_t>(r)));
        if (static_cast<std::size_t>(r) > room) result.truncated = true;
        continue;
      }
      if (r == 0) CloseFd(out[0]);
      return;  // EAGAIN or an error: nothing more for now
    }
  };
  // The leader is waited for without reaping it, so its pid (the group's
  // id) stays taken until the group has been killed.
  auto exited = [&] {
    siginfo_t info{};
    // info is zeroed, because with WNOHANG and no exited child waitid returns 0 and leaves si_pid
    // at 0, which the comparison then rejects.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
  };
  bool done = false, timedOut = false;
  while (!done) {
    const auto now = Clock::now();
    if (now >= deadline) {
      timedOut = true;
      break;
    }
    // Waits at most 20 ms per round; the +1 keeps the poll timeout above zero when under a
    // millisecond remains.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    if (out[0] >= 0) {
      struct pollfd p {out[0], POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, 20)));
      drain();
    } else {
      // Once the output pipe has ended, exit is checked every 5 ms or less.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left + 1, 5)));
    }
    done = exited();
  }
  // On timeout the group gets SIGTERM, and output keeps draining for up to killGraceSeconds before
  // the SIGKILL below.
  if (timedOut) {
    ::kill(-pid, SIGTERM);
    const auto graceEnd =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.killGraceSeconds));
    while (!exited() && Clock::now() < graceEnd) {
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // Whatever is left in the group goes with the leader.
  ::kill(-pid, SIGKILL);
  int status = 0;
  // Reaps the leader; the status matters only when the run did not time out.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The rest of the output, for a short while: a process outside the group
  // may still hold the pipe.
  const auto drainEnd = Clock::now() + std::chrono::milliseconds(200);
  // Output is drained for at most 200 ms after the leader is reaped.
  while (out[0] >= 0 && Clock::now() < drainEnd) {
    struct pollfd p {out[0], POLLIN, 0};
    ::poll(&p, 1, 20);
    drain();
  }
  CloseFd(out[0]);
  // A timeout is reported even if the leader exited during the grace period. A status that is
  // neither an exit nor a signal gives Signalled with signal 0.
  if (timedOut) {
    result.outcome = TSubprocessResult::Outcome::TimedOut;
  } else if (WIFEXITED(status)) {
    result.outcome = TSubprocessResult::Outcome::Exited;
    result.exitCode = WEXITSTATUS(status);
  } else {
    result.outcome = TSubprocessResult::Outcome::Signalled;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  return result;
}

TPrivateDir::~TPrivateDir() { Remove(); }

// Removes any directory made earlier, then fills the XXXXXX in place with mkdtemp; returns errno
// with path_ left empty on failure.
int TPrivateDir::Create(const std::filesystem::path& parent, const std::string& prefix) {
  Remove();
  std::filesystem::path base = parent;
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    base = t && *t ? t : "/tmp";
  }
  std::string templ = (base / (prefix + "XXXXXX")).string();
  if (::mkdtemp(templ.data()) == nullptr) return errno;
  ::chmod(templ.c_str(), 0700);
  path_ = templ;
  return 0;
}

// Errors are swallowed and path_ is cleared in every case, so a second call does nothing.
void TPrivateDir::Remove() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  if (ec) {
    // A child may have taken the permissions away from its own
    // directories: give them back, then remove again.
    std::vector<std::filesystem::path> stack{path_};
    // Depth-first over the directories: each is made 0700 before it is listed, so unreadable
    // subdirectories become listable. Symlinked directories are not followed.
    while (!stack.empty()) {
      const std::filesystem::path dir = stack.back();
      stack.pop_back();
      ::chmod(dir.c_str(), 0700);
      // An error ends the listing of that directory only; the next directory's iterator
      // constructor resets ec.
      for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) stack.push_back(it->path());
    }
    std::filesystem::remove_all(path_, ec);
  }
  path_.clear();
}

}  // namespace qm::platform
