/*
 * Reads the text letters file into letter blocks and delete requests, and writes one letter
 * block's shapes as a common geometry file. ParseLettersFile splits the text into lines and each
 * line into words with Words, then acts on the first word. "letter" and "delete" read a code
 * through Code. The shape words read numbers through Number and attach the shape to the latest
 * letter block. Parsing stops at the first bad line and reports its 1-based number.
 * WriteLetterShapes works apart from parsing, on a block such as ParseLettersFile produces.
 */
#include "fonts/letters_file.h"

#include <charconv>
#include <cmath>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "fonts/ttf_font.h"
#include "platform/paths.h"

namespace qm::fonts {

namespace {

// Words of a line: blanks separate, "…" quotes (with \" and \\ inside),
// '#' outside quotes starts a comment. False on an unclosed quote.
bool Words(std::string_view line, std::vector<std::string>& words) {
  words.clear();
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    std::string w;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        // A backslash takes the next byte literally, so "a\"b" gives a"b. A backslash as the last
        // byte is kept as text, which leaves the quote unclosed.
        if (line[i] == '\\' && i + 1 < line.size()) {
          w += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        w += line[i++];
      }
      if (!closed) return false;
      // The leading quote lets Code tell a quoted "65" from a bare 65. An empty "" yields just the
      // mark, which Code then rejects.
      words.push_back("\"" + w);  // marked as quoted
      continue;
    }
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') w += line[i++];
    words.push_back(std::move(w));
  }
  return true;
}

bool Number(const std::string& w, double& v) {
  const char* b = w.data();
  const char* e = b + w.size();
  // std::from_chars accepts no leading '+', so one is skipped here: "+5" reads as 5 and "++5"
  // fails. Trailing text ("5x"), inf, nan and magnitudes beyond kLettersMaxNumber are all
  // rejected.
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  return ec == std::errc() && p == e && std::isfinite(v) && std::fabs(v) <= kLettersMaxNumber;
}

// The one character of a UTF-8 word; 0 when it is not exactly one.
char32_t OneCharacter(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx is 4.
  // For "é" (C3 A9), n = 2 and c = 0x03 << 6 | 0x29 = 0xE9.
  const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || s.size() != n) return 0;
  char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    const auto x = static_cast<unsigned char>(s[k]);
    if ((x & 0xC0) != 0x80) return 0;
    c = (c << 6) | (x & 0x3F);
  }
  return c;
}

// A code: a number 0..65535, U+XXXX or a quoted character.
bool Code(const std::string& w, std::uint8_t charSet, std::uint16_t& code) {
  if (!w.empty() && w[0] == '"') {
    const char32_t c = OneCharacter(std::string_view(w).substr(1));
    // A character with no code in charSet maps to 0, which counts as failure, so a quoted code is
    // never 0.
    code = c ? UnicodeToCode(c, charSet) : 0;
    return code != 0;
  }
  // "U+" alone is only two bytes long, so it falls through to the decimal branch and fails there.
  if (w.size() > 2 && (w[0] == 'U' || w[0] == 'u') && w[1] == '+') {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(w.data() + 2, w.data() + w.size(), v, 16);
    if (ec != std::errc() || p != w.data() + w.size() || v > 0x10FFFF) return false;
    code = UnicodeToCode(static_cast<char32_t>(v), charSet);
    return code != 0;
  }
  // A plain decimal number may be 0, which neither other form can produce.
  unsigned v = 0;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (ec != std::errc() || p != w.data() + w.size() || v > 65535) return false;
  code = static_cast<std::uint16_t>(v);
  return true;
}

}  // namespace

std::string MailLetPath(const std::string& mailDir) { return platform::JoinPath(mailDir, std::string(kMailLet)); }

// Writes one chain per shape, numbered from 1, with coordinates narrowed to float and z = 0.
// Returns SaveCommonFile's result.
std::int32_t WriteLetterShapes(const TLetterBlock& block, const std::string& mailFile) {
  TCommonGalaxy galaxy(0, kCommonVersionLetters);
  auto group = std::make_unique<TCommonGroup>("Letter", 0, 0);
  int number = 0;
  const auto p = [](double x, double y) { return Vec3f{static_cast<float>(x), static_cast<float>(y), 0}; };
  for (const TLetterShape& s : block.shapes) {
    auto chain = std::make_unique<TCommonChain>(++number, 0, 0, &group->Root());
    const double* v = s.v;
    switch (s.kind) {
      case TLetterShape::Kind::Line:
        chain->AddEntity(std::make_unique<TCommonLine>(p(v[0], v[1]), 0, p(v[2], v[3])));
        break;
      case TLetterShape::Kind::Arc:
        // An arc with bulge 0 is written as a straight line.
        if (v[4] == 0) chain->AddEntity(std::make_unique<TCommonLine>(p(v[0], v[1]), 0, p(v[2], v[3])));
        else chain->AddEntity(std::make_unique<TCommonArc>(p(v[0], v[1]), 0, static_cast<float>(v[4]), p(v[2], v[3])));
        break;
      case TLetterShape::Kind::Circle:
        // A circle becomes two bulge-1 arcs (each 4·atan 1 = π, a half circle): from the rightmost
        // point to the leftmost and back again.
        chain->AddEntity(std::make_unique<TCommonArc>(p(v[0] + v[2], v[1]), 0, 1.0f, p(v[0] - v[2], v[1])));
        chain->AddEntity(std::make_unique<TCommonArc>(p(v[0] - v[2], v[1]), 0, 1.0f, p(v[0] + v[2], v[1])));
        break;
    }
    group->AddChain(std::move(chain), false);
  }
  galaxy.AddGroup(std::move(group));
  return SaveCommonFile(mailFile, &galaxy);
}

bool ParseLettersFile(std::string_view text, std::uint8_t charSet, TLettersFile& out, std::string& error) {
  // out is cleared first. On failure it keeps whatever the lines before the bad one added.
  out = {};
  std::vector<std::string> w;
  int number = 0;
  std::size_t start = 0;
  const auto fail = [&](const std::string& why) {
    error = std::to_string(number) + ": " + why;
    return false;
  };
  // Using <= reads a last line that has no '\n'. Text ending in '\n' yields one extra empty line,
  // which is skipped, and empty text succeeds with nothing.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    ++number;
    start = end + 1;
    // Length is checked on the raw line, comments and blanks included.
    if (line.size() > kLettersMaxLine) return fail("the line is longer than 4096 bytes");
    if (!Words(line, w)) return fail("a quote is not closed");
    // Blank and comment-only lines are skipped but still counted in number.
    if (w.empty()) continue;
    const std::string& verb = w[0];
    if (verb == "letter" || verb == "delete") {
      std::uint16_t code = 0;
      if (w.size() != 2 || !Code(w[1], charSet, code))
        return fail(verb + " wants one code: a number 0..65535, U+XXXX or a quoted character");
      // Letters and deletes go into separate lists; each entry keeps its line number.
      if (verb == "delete") out.deletes.push_back({number, code});
      else out.letters.push_back({number, code, {}});
      continue;
    }
    TLetterShape s;
    std::size_t count = 0;
    if (verb == "line") s.kind = TLetterShape::Kind::Line, count = 4;
    else if (verb == "arc") s.kind = TLetterShape::Kind::Arc, count = 5;
    else if (verb == "circle") s.kind = TLetterShape::Kind::Circle, count = 3;
    else return fail("unknown word \"" + verb.substr(0, 40) + "\"");
    if (w.size() != count + 1) return fail(verb + " wants " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < count; ++i)
      if (!Number(w[i + 1], s.v[i])) return fail("\"" + w[i + 1].substr(0, 40) + "\" is not a number within ±1e6");
    // !(v > 0) also rejects NaN, although Number already excludes it.
    if (s.kind == TLetterShape::Kind::Circle && !(s.v[2] > 0)) return fail("a circle wants a positive radius");
    // This check follows the number checks, so a bad number before any letter is reported as the
    // number error.
    if (out.letters.empty()) return fail(verb + " before any letter");
    out.letters.back().shapes.push_back(s);
  }
  return true;
}

}  // namespace qm::fonts
