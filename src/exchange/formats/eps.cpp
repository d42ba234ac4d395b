/*
 * RunPstoedit converts an EPS file into DXF text by running pstoedit, which needs Ghostscript, as
 * a child process and then reading the file it wrote. It first finds both programs, checks that
 * the input is a regular file, and makes a private working directory. It then runs pstoedit with
 * time, CPU, memory, file size and output limits and maps each process outcome to a status. Every
 * failure goes through Fail, which records the status and message in the report. On success
 * dxfBytes holds the whole output file.
 */
#include "exchange/formats/eps.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/subprocess.h"

namespace qm::exchange::formats {
namespace {

// 1 GiB serves both as the child's file size limit and as the largest output this code will read.
constexpr std::uintmax_t kMaxDxfBytes = 1ull << 30;

TConvertStatus Fail(TConvertReport& report, TConvertStatus status, std::string message) {
  report.status = status;
  report.message = std::move(message);
  return status;
}

// The last lines of the helper's output, for the message.
std::string Tail(const std::string& output) {
  // Keeps at most the last 400 characters of the helper's output and trims trailing newlines and
  // spaces, so the message ends cleanly.
  std::string t = output.size() > 400 ? output.substr(output.size() - 400) : output;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
  return t;
}

}  // namespace

TConvertStatus RunPstoedit(const std::filesystem::path& path, const TReadOptions& options, std::string& dxfBytes,
                           TConvertReport& report) {
  report.format = "eps";
  report.units = "mm";
  report.scale = 1;
  const char* envPath = std::getenv("PATH");
  // An unset or empty PATH falls back to the usual system directories. The same value is used both
  // to search for the programs and as the child's PATH.
  const std::string pathVariable = envPath && *envPath ? envPath : "/usr/local/bin:/usr/bin:/bin";
  const std::filesystem::path pstoedit =
      platform::FindProgram(options.pstoedit.empty() ? std::string("pstoedit") : options.pstoedit.string(), pathVariable);
  const std::filesystem::path gs = platform::FindProgram("gs", pathVariable);
  // Both programs must be found, since pstoedit cannot work without gs.
  if (pstoedit.empty() || gs.empty()) return Fail(report, TConvertStatus::HelperMissing, kEpsHelperMissing);

  std::error_code ec;
  // The path is made absolute because the child runs with the private directory as its working
  // directory.
  const std::filesystem::path input = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::is_regular_file(input, ec))
    return Fail(report, TConvertStatus::CannotRead, "cannot read " + path.string());

  platform::TPrivateDir dir;
  if (const int e = dir.Create(options.workDir, "qm-eps-"); e != 0)
    return Fail(report, TConvertStatus::HelperFailed, "cannot make a private directory for pstoedit: " + std::string(std::strerror(e)));
  const std::filesystem::path output = dir.Path() / "out.dxf";
  const std::string d = dir.Path().string();

  platform::TSubprocessOptions run;
  run.argv = {pstoedit.string(), "-q", "-dt", "-f", "dxf_s:-mm -splineasbezier", input.string(), output.string()};
  // The child gets only these variables. HOME and every temporary directory variable point at the
  // private directory, and LC_ALL=C fixes the locale.
  run.env = {"PATH=" + pathVariable, "HOME=" + d, "TMPDIR=" + d, "TMP=" + d, "TEMP=" + d, "LC_ALL=C"};
  run.workDir = dir.Path();
  run.timeoutSeconds = options.timeoutSeconds > 0 ? options.timeoutSeconds : 60;
  // The CPU limit is the wall-clock timeout plus 5 s, so 60 gives 65. The timeout then normally
  // acts first.
  run.cpuSeconds = static_cast<unsigned long long>(run.timeoutSeconds) + 5;
  run.addressSpaceBytes = 4ull << 30;
  run.fileSizeBytes = kMaxDxfBytes;
  run.maxOutput = 64 << 10;
  const platform::TSubprocessResult r = platform::RunSubprocess(run);
  using Outcome = platform::TSubprocessResult::Outcome;
  switch (r.outcome) {
    case Outcome::StartFailed:
      // A failed start is reported as a missing helper, with the system error text added.
      return Fail(report, TConvertStatus::HelperMissing, std::string(kEpsHelperMissing) + " (" + std::strerror(r.error) + ")");
    case Outcome::TimedOut:
      return Fail(report, TConvertStatus::HelperFailed,
                  "pstoedit did not finish within " + std::to_string(static_cast<int>(run.timeoutSeconds)) + " s");
    case Outcome::Signalled:
      return Fail(report, TConvertStatus::HelperFailed, "pstoedit was stopped by signal " + std::to_string(r.signal));
    case Outcome::Exited:
      // A non-zero exit adds the tail of the helper's output to the message when there is any.
      if (r.exitCode != 0)
        return Fail(report, TConvertStatus::HelperFailed,
                    "pstoedit failed (exit " + std::to_string(r.exitCode) + ")" +
                        (r.output.empty() ? std::string() : ": " + Tail(r.output)));
      break;
  }
  const std::uintmax_t size = std::filesystem::file_size(output, ec);
  // Both a missing output file and an empty one count as "no drawing".
  if (ec || size == 0)
    return Fail(report, TConvertStatus::HelperFailed,
                "pstoedit wrote no drawing" + (r.output.empty() ? std::string() : ": " + Tail(r.output)));
  // The size is checked before the buffer is allocated, so no more than 1 GiB is ever allocated.
  if (size > kMaxDxfBytes) return Fail(report, TConvertStatus::LimitExceeded, "pstoedit's drawing exceeds 1 GiB");
  std::ifstream in(output, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
    return Fail(report, TConvertStatus::HelperFailed, "cannot read pstoedit's drawing");
  dxfBytes = std::move(bytes);
  return TConvertStatus::Ok;
}

}  // namespace qm::exchange::formats
