/*
 * Escapes text for XML byte by byte: markup characters become entities, other control bytes become
 * spaces, and bytes from 0x80 pass unchanged, so UTF-8 survives; "a<b" gives "a&lt;b".
 */
#include "platform/xml_text.h"

namespace qm::platform {

void AppendXmlText(std::string& out, std::string_view text, TXmlPlace place) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\t':
      case '\n':
      case '\r': out += place == TXmlPlace::Content ? c : ' '; break;
      default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
}

}  // namespace qm::platform
