// quillmar-cli script: runs a drafting script through the drafting tools.
#include <fstream>
#include <iostream>

#include "app/cli/drawing_summary.h"
#include "app/cli/verbs.h"
#include "app/script.h"

namespace qm::cli {

int RunScript(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1) {
    err << "quillmar-cli script: expected one script file (- for standard input)\n";
    return kExitUsage;
  }
  const std::string& name = opts.positional[0];
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  // The override goes into the configuration record before the runner is built, because the runner
  // gets that record by pointer.
  if (opts.Has("fonts-dir")) config.Record().FontsDir = opts.Value("fonts-dir");
  app::TScriptRunner runner(out, err, {}, &config.Record());
  runner.SetPdfPrinter(PdfPrinter());
  // A name of - reads standard input and is passed on as the script's name. Any other name must
  // open as a file, or the run ends with kExitFailure.
  if (name == "-") return runner.Run(std::cin, "-");
  std::ifstream in(name);
  if (!in) {
    err << "quillmar-cli script: cannot read " << name << "\n";
    return kExitFailure;
  }
  return runner.Run(in, name);
}

}  // namespace qm::cli
