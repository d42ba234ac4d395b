/*
 * Turns text and numbers into JSON literals. Strings are converted to UTF-8 first, then quoted and
 * escaped. Numbers take the shortest form that reads back to the same double.
 */
#include "app/json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/codepage.h"

namespace qm::app {

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char ch : platform::AnyTextToUtf8(text)) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(ch)));
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

std::string JsonNumber(double v) {
  // JSON has no NaN or infinity, so both become null.
  if (!std::isfinite(v)) return "null";
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}

}  // namespace qm::app
