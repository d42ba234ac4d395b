#pragma once
// Running outside programs (helpers such as converters) as children: no
// shell, a process group of their own, stdin from /dev/null, stdout and
// stderr captured together up to a bound, resource limits, and a time limit
// after which SIGTERM and then SIGKILL go to the whole group. Whatever the
// program leaves running in its group is killed when it ends.
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qm::platform {

struct TSubprocessOptions {
  // argv[0] is the program: a path, or a bare name looked up on PATH.
  std::vector<std::string> argv;
  // The child's whole environment (NAME=value); the parent's is not passed.
  std::vector<std::string> env;
  std::filesystem::path workDir;  // empty: the parent's
  double timeoutSeconds = 60;
  double killGraceSeconds = 2;       // between SIGTERM and SIGKILL
  std::size_t maxOutput = 1 << 20;  // bytes of output kept; the rest is read and dropped
  // Resource limits; 0 leaves a limit as it is.
  unsigned long long cpuSeconds = 0;
  unsigned long long addressSpaceBytes = 0;
  unsigned long long fileSizeBytes = 0;
  unsigned long long openFiles = 256;
};

struct TSubprocessResult {
  enum class Outcome { Exited, Signalled, TimedOut, StartFailed } outcome = Outcome::StartFailed;
  int exitCode = -1;  // Exited
  int signal = 0;     // Signalled
  int error = 0;      // StartFailed: errno (ENOENT when the program is missing)
  int pid = 0;        // the child's pid, which is also its process group
  std::string output;
  bool truncated = false;
};

TSubprocessResult RunSubprocess(const TSubprocessOptions& options);

// The program's path: `name` itself when it holds a '/', else the first
// executable file of that name on `pathVariable` (a PATH value); empty when
// there is none.
std::filesystem::path FindProgram(const std::string& name, const std::string& pathVariable);

// A private directory (mode 0700) made under `parent` (empty: TMPDIR or
// /tmp) and removed with everything in it when the object goes.
class TPrivateDir {
 public:
  TPrivateDir() = default;
  ~TPrivateDir();
  TPrivateDir(const TPrivateDir&) = delete;
  TPrivateDir& operator=(const TPrivateDir&) = delete;

  // 0 or errno.
  int Create(const std::filesystem::path& parent, const std::string& prefix = "qm-");
  const std::filesystem::path& Path() const { return path_; }
  void Remove();

 private:
  std::filesystem::path path_;
};

}  // namespace qm::platform
