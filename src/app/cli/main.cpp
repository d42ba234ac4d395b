// quillmar-cli: the drafting core, headless.
#include <clocale>
#include <iostream>
#include <new>

#include "app/cli/options.h"
#include "geom/geometry.h"

namespace {

void Usage(std::ostream& os) {
  os << "Usage: quillmar-cli VERB [OPTIONS] [ARGS]\n"
        "       quillmar-cli --help | --version | VERB --help\n\n"
        "Verbs:\n";
  for (const auto& v : qm::cli::Verbs()) os << "  " << v.synopsis << "\n      " << v.summary << "\n";
  os << "\nThe configuration directory is $QUILLMAR_CONFIG_DIR, else $XDG_CONFIG_HOME/quillmar,\n"
        "else ~/.config/quillmar.\n";
}

void VerbUsage(const qm::cli::Verb& v, std::ostream& os) {
  os << "Usage: quillmar-cli " << v.synopsis << "\n" << v.summary << "\n";
  if (!v.options.empty()) os << "\nOptions:\n";
  for (const auto& o : v.options) os << "  --" << o.name << (o.takesValue ? " VALUE" : "") << "\n      " << o.help << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // Numbers are formatted and read with a dot as the decimal point, whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    Usage(std::cerr);
    return qm::cli::kExitUsage;
  }
  // The general help is recognised only as the first argument.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    Usage(std::cout);
    return qm::cli::kExitOk;
  }
  if (args[0] == "--version") {
    std::cout << "quillmar-cli " << QM_VERSION << "\n";
    return qm::cli::kExitOk;
  }
  for (const auto& verb : qm::cli::Verbs()) {
    if (verb.name != args[0]) continue;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A --help or -h anywhere after the verb prints the verb's usage and exits 0 before any
    // parsing, even when it follows "--" or stands where an option's value would go.
    for (const auto& a : rest)
      if (a == "--help" || a == "-h") {
        VerbUsage(verb, std::cout);
        return qm::cli::kExitOk;
      }
    qm::cli::Options opts;
    std::string error;
    // A parse error prints the message and then the verb's usage on standard error, and exits with
    // the usage status.
    if (!qm::cli::ParseOptions(rest, verb.options, opts, error)) {
      std::cerr << "quillmar-cli " << verb.name << ": " << error << "\n";
      VerbUsage(verb, std::cerr);
      return qm::cli::kExitUsage;
    }
    // The tolerance is set only once the arguments have been parsed, just before the verb runs.
    qm::SetTolerance(1.0e-6);
    try {
      // The verb's own return value becomes the exit status.
      return verb.run(opts, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
      // Only under a memory limit (render --max-memory) or on a starved
      // machine: what was written so far went through temporary files.
      std::cerr << "quillmar-cli " << verb.name << ": out of memory\n";
      return qm::cli::kExitFailure;
    }
  }
  // Reached only when no verb has the given name.
  std::cerr << "quillmar-cli: unknown verb '" << args[0] << "'\n";
  Usage(std::cerr);
  return qm::cli::kExitUsage;
}
