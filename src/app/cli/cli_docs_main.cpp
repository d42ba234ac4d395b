// quillmar-cli-docs: writes quillmar-cli's manual page or its bash
// completion from the verb table, at build time.
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "app/cli/cli_docs.h"
#include "platform/atomic_file.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "man") != 0 && std::strcmp(argv[1], "bash") != 0)) {
    std::fprintf(stderr, "usage: quillmar-cli-docs man|bash OUT\n");
    return 2;
  }
  std::ostringstream text;
  if (std::strcmp(argv[1], "man") == 0) qm::cli::WriteManPage(text, qm::cli::Verbs(), QM_VERSION);
  else qm::cli::WriteBashCompletion(text, qm::cli::Verbs());
  if (int e = qm::platform::WriteFileAtomically(argv[2], text.str(), qm::platform::Flush::No)) {
    std::fprintf(stderr, "quillmar-cli-docs: cannot write %s: %s\n", argv[2], std::strerror(e));
    return 1;
  }
  return 0;
}
