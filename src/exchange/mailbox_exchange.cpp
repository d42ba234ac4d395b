#include "exchange/mailbox_exchange.h"

#include <cerrno>

#include "platform/paths.h"

namespace qm::exchange {

std::string MailBoxFile(const std::string& mailDir, std::string_view name) {
  return platform::JoinPath(mailDir, std::string(name));
}

TExportReport ExportMarked(TCadLayout&, const TMarkGroup&, TCadChainGroup&, const std::string&, bool) {
  return {ENOSYS, 0, "not built"};
}

TImportReport ImportCommonFile(TCadLayout&, const std::string&, TMarkGroup&) { return {-1, false, 0, 0, "not built"}; }

}  // namespace qm::exchange
