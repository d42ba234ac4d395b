// Script text on a small marked drawing: every command, the frame and the
// transformations among them, must answer a status, never crash or hang.
// Files are neither read nor written (open, save, stack load and toolpath
// make FILE lines are skipped), and a transformation may make at most 10,000 entities, as many
// as the stack wizard's serial numbers and its explode's characters. The configuration and
// the font catalogue are made once and shared by every input's session, so
// the fonts and the installed faces are read once.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/find_command.h"
#include "app/script.h"
#include "app/workspace.h"

namespace {

constexpr const char* kPrelude[] = {
    "view -32 -32 32 32", "tool \"Diagonal Straight Line\"", "snap xy", "input x 1", "input y 0", "apply",
    "input x 5",          "input y 2",                       "apply",   "escape",    "tool \"Circle by Center and Radius\"",
    "input radius 1",     "input x 3",                       "apply",   "escape",    "escape",
    "drag 0 -2 6 3",
};

// The view's width and height in pixels: small, so that painting the
// drawing and copying it into the window on every refresh costs little;
// at 1 pixel per unit of the prelude's window, picks still tell the
// prelude's line from its circle.
constexpr int kViewPixels = 64;

// The session's private directory (undo snapshots, the mail box): in
// memory where the system offers a directory there.
const std::string& TempDir() {
  static const std::string dir = [] {
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::string("/dev/shm")
                                                         : std::filesystem::temp_directory_path(ec).string();
  }();
  return dir;
}

const qm::app::TScriptShared& Shared() {
  static const qm::app::TScriptShared shared = qm::app::ShareScriptResources(nullptr);
  return shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream out, err;
  qm::app::TScriptRunner runner(out, err, TempDir(), Shared(), kViewPixels);
  runner.SetCopyLimit(10'000);
  // The overlap check keeps at most 1,000 parts.
  runner.Workspace().Find().SetPartLimit(1'000);
  // As many moves as fuzz_toolpath allows one program.
  runner.SetToolpathMoveLimit(100'000);
  int line = 0;
  for (const char* l : kPrelude) runner.RunLine(l, ++line);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  std::vector<std::string> words;
  std::string error;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view l = text.substr(start, end - start);
    start = end + 1;
    if (!qm::app::SplitScriptLine(l, words, error)) break;
    if (!words.empty() && (words[0] == "open" || words[0] == "save")) continue;
    if (words.size() > 1 && words[0] == "sketch" && words[1] == "points-from") continue;
    if (words.size() > 1 && words[0] == "stack" && words[1] == "load") continue;
    // The font editor's open and save read and write files too.
    if (words.size() > 1 && words[0] == "fonteditor" && (words[1] == "open" || words[1] == "save")) continue;
    // `toolpath make FILE` writes the program; `toolpath make` alone still runs.
    if (words.size() > 2 && words[0] == "toolpath" && words[1] == "make") continue;
    if (runner.RunLine(l, ++line) != qm::app::kScriptOk) break;
  }
  return 0;
}
