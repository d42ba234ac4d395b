/*
 * Walks the arguments once and sorts them against the verb's option specs. Positionals keep their
 * order. A value option's value goes both into values, where the last one wins, and into lists,
 * which keeps every value in order. Flags go into a set. The first error stops parsing.
 */
#include "app/cli/options.h"

namespace qm::cli {

bool ParseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs, Options& out,
                  std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only an argument of three or more characters starting "--" is an option; "-", "-x" and "--"
    // fall through here, and "--" ends option parsing.
    if (optionsEnded || a.size() < 3 || a.compare(0, 2, "--") != 0) {
      if (a == "--") {
        optionsEnded = true;
        continue;
      }
      out.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2), value;
    bool inlineValue = false;
    // The split is at the first '=': "--png=a=b" gives name "png" and value "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
      inlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    // When several specs share a name, the last one is used.
    for (const auto& s : specs)
      if (s.name == name) spec = &s;
    if (!spec) {
      error = "unknown option --" + name;
      return false;
    }
    if (!spec->takesValue) {
      if (inlineValue) {
        error = "option --" + name + " takes no value";
        return false;
      }
      out.flags.insert(name);
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= args.size()) {
        error = "option --" + name + " needs a value";
        return false;
      }
      // The next argument is always taken as the value, even when it starts with "--": "--png
      // --dpi" gives png the value "--dpi".
      value = args[++i];
    }
    out.values[name] = value;
    out.lists[name].push_back(value);
  }
  return true;
}

}  // namespace qm::cli
