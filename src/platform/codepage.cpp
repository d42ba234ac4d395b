#include "platform/codepage.h"

#include <cstdint>

namespace qm::platform {

namespace {

// Code points of the bytes 0x80–0x9F; the unassigned ones map to themselves.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80–87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88–8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90–97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98–9F
};

// The byte for a code point, or -1 when the code page has none.
int ByteFor(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

// The length of the sequence a lead byte starts (0 for a byte that starts
// none) and the range of its second byte, which excludes over-long forms,
// surrogates and code points beyond U+10FFFF.
int SequenceOf(std::uint8_t b, std::uint8_t& lo, std::uint8_t& hi, char32_t& c) {
  lo = 0x80;
  hi = 0xBF;
  if (b < 0x80) {
    c = b;
    return 1;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    c = b & 0x1F;
    return 2;
  }
  if (b >= 0xE0 && b <= 0xEF) {
    c = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    c = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
    return 4;
  }
  return 0;  // a stray continuation byte or an impossible lead byte
}

}  // namespace

std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  std::uint8_t lo, hi;
  const int len = SequenceOf(static_cast<std::uint8_t>(text[i]), lo, hi, c);
  if (len == 0 || i + static_cast<std::size_t>(len) > text.size()) return 0;
  for (int k = 1; k < len; ++k) {
    const auto n = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
    if (n < lo || n > hi) return 0;
    c = (c << 6) | (n & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  return static_cast<std::size_t>(len);
}

namespace {

// How many bytes a broken sequence at text[i] takes: its lead byte and the
// continuation bytes that fitted before it broke (at least one).
std::size_t BrokenLength(std::string_view text, std::size_t i) {
  std::uint8_t lo, hi;
  char32_t c;
  const int len = SequenceOf(static_cast<std::uint8_t>(text[i]), lo, hi, c);
  std::size_t j = i + 1;
  for (int k = 1; k < len && j < text.size(); ++k, ++j) {
    const auto n = static_cast<std::uint8_t>(text[j]);
    if (n < lo || n > hi) break;
    lo = 0x80;
    hi = 0xBF;
  }
  return j - i;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b < 0x80) out.push_back(ch);
    else if (b < 0xA0) AppendUtf8(out, kHigh[b - 0x80]);
    else AppendUtf8(out, b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    const std::size_t n = DecodeUtf8(text, i, c);
    if (n > 0) {
      const int byte = ByteFor(c);
      out.push_back(byte < 0 ? replacement : static_cast<char>(byte));
      i += n;
    } else {
      out.push_back(replacement);  // broken: one replacement for what was taken
      i += BrokenLength(text, i);
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string AnyTextToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    if (const std::size_t n = DecodeUtf8(text, i, c); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out += Cp1252ToUtf8(text.substr(i, 1));
      ++i;
    }
  }
  return out;
}

}  // namespace qm::platform
