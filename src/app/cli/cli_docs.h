#pragma once
// The manual page and the bash completion of quillmar-cli, written at build
// time from the verb table that prints --help, so that neither can drift
// from the program.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/options.h"

namespace qm::cli {

// The extensions (lower case, without the dot) of the files a verb takes,
// from the format table; empty for every file or none.
std::vector<std::string> VerbFileExtensions(TVerbFiles files);

// quillmar-cli.1 in man(7) markup.
void WriteManPage(std::ostream& out, const std::vector<Verb>& verbs, std::string_view version);

// A bash completion script: the verbs, each verb's options, and file names
// of the kinds the verb takes.
void WriteBashCompletion(std::ostream& out, const std::vector<Verb>& verbs);

}  // namespace qm::cli
