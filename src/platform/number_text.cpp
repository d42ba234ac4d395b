#include "platform/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace qm::platform {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a number that from_chars found out of range is too small rather
// than too large: the position of its first non-zero digit (in digits,
// before the point counting up from 1, after it down from 0) plus its
// exponent, in the base's own steps (decimal digits; bits for hexadecimal,
// whose digits hold four). The two ends of the range lie hundreds of steps
// from zero, so the sign decides.
bool TooSmall(std::string_view s, bool hex) {
  const int base = hex ? 16 : 10;
  std::int64_t lead = 0;
  bool seen = false, point = false;
  std::int64_t before = 0;  // digits before the point from the first non-zero one
  std::int64_t zeros = 0;   // zeros after the point before the first non-zero digit
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      point = true;
      continue;
    }
    const int d = DigitValue(c);
    if (d < 0 || d >= base) break;
    if (!point) {
      if (seen || d != 0) ++before;
    } else if (!seen && before == 0 && d == 0) {
      ++zeros;
    }
    if (d != 0) seen = true;
  }
  lead = before > 0 ? before : -zeros;
  std::int64_t exponent = 0;
  if (i < s.size()) {  // 'e' or 'p', then a signed whole number
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    if (negative) exponent = -exponent;
  }
  return (hex ? lead * 4 : lead) + exponent <= 0;
}

}  // namespace

bool ReadNumber(std::string_view text, double& value) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // One sign only: from_chars would take a second minus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return false;
  bool hex = false;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  const std::string_view rest = text.substr(i);
  if (rest.empty() || rest[0] == '+' || rest[0] == '-') return false;
  // An exponent has at most one sign and then digits (from_chars would take
  // "p+-2" in a hexadecimal number).
  if (const std::size_t e = rest.find_first_of(hex ? "pP" : "eE"); e != std::string_view::npos) {
    std::size_t k = e + 1;
    if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) ++k;
    if (k >= rest.size() || rest[k] < '0' || rest[k] > '9') return false;
  }
  double v = 0;
  const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), v,
                                 hex ? std::chars_format::hex : std::chars_format::general);
  if (r.ptr != rest.data() + rest.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    if (!TooSmall(rest, hex)) return false;
    v = 0;
  } else if (r.ec != std::errc() || !std::isfinite(v)) {
    return false;
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace qm::platform
