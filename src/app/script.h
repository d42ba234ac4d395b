#pragma once
// Drafting scripts: a text of drafting actions — open or start a drawing,
// choose a tool by its hint, choose a snap mode, click at world points, type
// into the input boxes, Escape, undo, save — run through the same drafting
// controller the mouse drives in the program, over a virtual view of
// 1024 × 1024 pixels (by default). The language is described in
// docs/script.md.
//
// Refused constructions and picks print their message on the error stream
// ("line 7: Cannot Blend Radius This Way") and the script goes on; an
// unknown command or a bad argument stops it.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/formats/converter.h"
#include "view/page_options.h"

namespace qm {
class TCadLayout;
}
namespace qm::text {
class TFontSource;
}

namespace qm::app {

struct TConfig;
class TScriptDialog;
class TWorkspace;

// Exit statuses of a script run.
inline constexpr int kScriptOk = 0;
inline constexpr int kScriptFailed = 1;  // a command failed (a file could not be read or written)
inline constexpr int kScriptUsage = 2;   // an unknown command or a bad argument

// The width and height of a session's view in pixels, unless it is given.
inline constexpr int kViewPixels = 1024;

// One line split into words: blanks separate words, double quotes group
// (with \" and \\ inside them), and "#" outside quotes starts a comment.
// False with a message for an unterminated quote.
bool SplitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& error);

// What script sessions may share, read only once made: the configuration
// and the font catalogue of its directories, whose files and installed
// faces are then read once for them all (a batch of scripts, a fuzzer).
struct TScriptShared {
  std::shared_ptr<const TConfig> config;     // none: the built-in defaults
  std::shared_ptr<text::TFontSource> fonts;  // none: each session makes its own
};
// The configuration (none: the built-in defaults) with its font catalogue.
TScriptShared ShareScriptResources(const TConfig* config);

// What the print verb asks for: "print FILE.pdf [page P] [orientation O]
// [margins M]", the drawing as it is (visible layers, text, fill mode).
struct TScriptPrintRequest {
  std::string path;
  view::TPagePick page;
  bool landscape = false;
  view::TMarginsMm margins;
  double unitFactor = 1;
  int screenColorIndex = 0;
};
// What came of it: printed (the verb's JSON line), empty (nothing printed,
// the script goes on) or failed with a message (the script stops).
struct TScriptPrintOutcome {
  enum class Kind { Printed, Empty, Failed } kind = Kind::Failed;
  std::string json, message;
};
// The front end's PDF writer; without one the print verb refuses.
using TScriptPdfPrinter = std::function<TScriptPrintOutcome(TCadLayout&, const TScriptPrintRequest&)>;

class TScriptRunner {
 public:
  // `out` receives what the script asks to print, `err` the messages.
  // Undo snapshots and the mail box go to a private directory made under
  // `tempDir` (the system's temporary directory when empty) and removed at
  // the end. `config` (none: the built-in defaults) gives the values the
  // drawing model takes from the configuration.
  TScriptRunner(std::ostream& out, std::ostream& err, std::string tempDir = {}, const TConfig* config = nullptr);
  // The same over what several sessions share, on a view of `viewPixels`
  // × `viewPixels` (at least 1). The size changes what a pixel is in the
  // world (picks, snaps, the grid) and the preview saved with the drawing;
  // a fuzzer takes a small view, which costs little to paint and to copy
  // on every refresh.
  TScriptRunner(std::ostream& out, std::ostream& err, std::string tempDir, const TScriptShared& shared,
                int viewPixels = kViewPixels);
  ~TScriptRunner();
  TScriptRunner(const TScriptRunner&) = delete;
  TScriptRunner& operator=(const TScriptRunner&) = delete;

  // Runs the script; `name` names it in messages. Relative file names are
  // taken from `baseDir` (the current directory when empty).
  int Run(std::istream& script, std::string_view name, const std::string& baseDir = {});
  // One line (for tests and interactive use); kScriptOk, or the status the
  // run would stop with.
  int RunLine(std::string_view line, int lineNumber);

  // The drawing as the script has left it.
  TCadLayout& Layout();
  // The script's private mail box (empty when it could not be made).
  const std::string& MailDir() const;
  // The workspace the script drives (its undo list, frame and limits).
  TWorkspace& Workspace();
  // Adjusts the converter's settings at each call (a front end's options).
  void SetConvertOptions(std::function<void(exchange::formats::TConvertSettings&)> options);
  // Writes PDFs for the print verb.
  void SetPdfPrinter(TScriptPdfPrinter printer);
  // The most entities one transformation may make (the fuzzer lowers it);
  // it bounds the stack wizard's serial numbers and copies' characters too.
  void SetCopyLimit(std::int64_t limit);
  // The most moves one `toolpath make` may make (the fuzzer lowers it).
  void SetToolpathMoveLimit(std::int64_t limit);
  // A modal verb's dialog (app/script_verbs.h): it takes the following
  // lines until `ok` or `cancel`; a script that ends with it open stops
  // with status 2.
  void OpenDialog(std::unique_ptr<TScriptDialog> dialog);

  struct Session;

 private:
  std::unique_ptr<Session> s_;
};

}  // namespace qm::app
