// quillmar-cli gcode: a toolpath of a drawing's visible layers (or of
// --layer) written as a G-code program.
#include <sstream>

#include "app/cli/drawing_summary.h"
#include "app/cli/verbs.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/json.h"
#include "app/script.h"
#include "app/toolpath_commands.h"
#include "app/workspace.h"
#include "model/group.h"
#include "model/layout.h"
#include "platform/codepage.h"

namespace qm::cli {

namespace {

// The verb's options as toolpath settings: a usage message for a bad one.
std::string ReadGcodeOptions(const Options& opts, cam::TToolpathSettings& s) {
  std::string error;
  // Only the keys that ToolpathOptionKeys lists are looked at. The first value that
  // SetToolpathOption rejects ends the loop, and its message gets a "--" prefix so that it reads
  // as the option. An empty return means every given option was taken.
  for (std::string_view key : cam::ToolpathOptionKeys()) {
    const auto it = opts.values.find(std::string(key));
    if (it != opts.values.end() && !cam::SetToolpathOption(s, key, it->second, error)) return "--" + error;
  }
  return {};
}

}  // namespace

int RunGcode(const Options& opts, std::ostream& out, std::ostream& err) {
  auto fail = [&](int status, const std::string& message) {
    err << "quillmar-cli gcode: " << message << "\n";
    return status;
  };
  if (opts.positional.size() != 1) return fail(kExitUsage, "expected one drawing file");
  if (!opts.values.count("out")) return fail(kExitUsage, "--out FILE.nc is required");
  cam::TToolpathSettings s;
  // The options are read and then checked with Check() before any drawing is read, so a bad
  // setting is a usage error even when the file does not exist.
  if (const std::string bad = ReadGcodeOptions(opts, s); !bad.empty()) return fail(kExitUsage, bad);
  if (const cam::TCamResult r = s.Check(); !r.ok()) return fail(kExitUsage, r.message);

  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  if (opts.Has("fonts-dir")) config.Record().FontsDir = opts.Value("fonts-dir");
  // The runner's ordinary output goes into this stream and is dropped; its errors still reach err.
  std::ostringstream quiet;
  app::TScriptRunner runner(quiet, err, {}, &config.Record());
  app::TWorkspace& ws = runner.Workspace();
  ws.ApplyConfiguration(config.Record());
  const std::string in = opts.positional[0];
  // A non-zero Load result is a failure. The load report's message is used when it has one, and a
  // general message when it is empty.
  if (ws.Document().Load(in, app::LoadKindOf(in)) != 0) {
    std::string message = ws.Document().LastLoadReport().message;
    return fail(kExitFailure, in + ": " + (message.empty() ? "the file cannot be read" : message));
  }
  // The layers asked for, or the visible ones.
  s.marked = false;
  // --layer may be given more than once, and All returns each value. Without it, the names of the
  // visible layers are taken, turned into UTF-8 as typed option values are.
  s.layers = opts.All("layer");
  if (s.layers.empty()) {
    TCadLayout& layout = ws.Document().Layout();
    for (int i = 0; i < layout.LayerCount(); ++i)
      if (layout.LayerAt(i)->IsVisible()) s.layers.push_back(platform::AnyTextToUtf8(layout.LayerAt(i)->Name()));
  }
  cam::TProgram program;
  cam::TCamResult r = app::MakeToolpathProgram(ws, s, program);
  // The file is written only when the program was made. The status of whichever step failed
  // becomes the exit code.
  if (r.ok()) r = app::SaveToolpathProgram(program, opts.Value("out"));
  if (!r.ok()) return fail(cam::ExitStatusOf(r.status), r.message);
  // The JSON summary goes to out only after the program file has been saved.
  if (opts.Has("json")) {
    app::TJsonWriter j(out);
    cam::WriteSummaryJson(j, program.summary);
    out << "\n";
  }
  return kExitOk;
}

}  // namespace qm::cli
