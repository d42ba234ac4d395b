#pragma once
// Option parsing shared by the verbs of quillmar-cli.
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qm::cli {

struct OptionSpec {
  std::string name;  // without the leading "--"
  bool takesValue = false;
  std::string help;
};

struct Options {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // options with values (the last one given)
  std::map<std::string, std::vector<std::string>> lists;  // every value of each, in order
  std::set<std::string> flags;                // options without values
  bool Has(std::string_view name) const {
    return flags.count(std::string(name)) || values.count(std::string(name));
  }
  std::string Value(std::string_view name, std::string def = {}) const {
    auto it = values.find(std::string(name));
    return it == values.end() ? def : it->second;
  }
  // Every value of an option that may repeat ("--layer A --layer B").
  std::vector<std::string> All(std::string_view name) const {
    auto it = lists.find(std::string(name));
    return it == lists.end() ? std::vector<std::string>{} : it->second;
  }
};

// Parses "--name value", "--name=value", "--flag" and positionals ("--" ends
// the options). False with a message in `error` for unknown options, a
// missing value or a value given to a flag.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, Options& out,
                  std::string& error);

// What a verb's file arguments are, so that the shell offers only those.
enum class TVerbFiles : unsigned char {
  None,
  Drawings,     // drawings the drawing reader takes (.qmd, .cad, .txt)
  Convertible,  // drawings and the foreign files of the format table
  Mailbox,      // common geometry files (.dat)
  Fonts,        // vector fonts (.vek)
  Any,          // scripts and anything else
};

struct Verb {
  std::string name, synopsis, summary;
  std::vector<OptionSpec> options;
  // Exit status: 0 success, 1 a failure the verb reported, 2 a usage error.
  int (*run)(const Options& opts, std::ostream& out, std::ostream& err);
  TVerbFiles files;
};

const std::vector<Verb>& Verbs();

// Exit statuses.
inline constexpr int kExitOk = 0, kExitFailure = 1, kExitUsage = 2;

}  // namespace qm::cli
