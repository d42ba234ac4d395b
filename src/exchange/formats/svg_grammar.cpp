/*
 * Low-level parsers for SVG attribute text: numbers, lengths, transform lists, paint values and
 * path data. Each scanner takes a string_view and an index it advances past what it consumed, so
 * the callers can chain them on one attribute. ParseNumber and SkipSep underlie all the others.
 * ParsePathData does not build geometry itself; it resolves relative and shorthand commands into
 * absolute calls on a TPathSink and reports where parsing failed.
 */
#include "exchange/formats/svg_grammar.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace qm::exchange::formats::svg {

// Skips whitespace, then at most one comma and the whitespace after it, so "1 , ,2" leaves the
// index on the second comma.
void SkipSep(std::string_view s, std::size_t& i) {
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (i < s.size() && s[i] == ',') {
    ++i;
    while (i < s.size() && IsSpace(s[i])) ++i;
  }
}

// On failure v may be overwritten but i is left unchanged, so callers can report the failure
// position.
bool ParseNumber(std::string_view s, std::size_t& i, double& v) {
  std::size_t p = i;
  // Only the sign is remembered here. The fast path applies it itself, while from_chars reads a
  // '-' directly.
  const bool negative = p < s.size() && s[p] == '-';
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
  // Digits are gathered while scanning: short decimals without an exponent
  // come out as an exact integer divided by an exact power of ten, which is
  // correctly rounded, as from_chars would give.
  std::uint64_t mantissa = 0;
  // Leading zeros count as digits too, so "0.000001" uses 7 of the 15 digits the fast path allows.
  int digits = 0, fraction = 0;
  const std::size_t m = p;
  while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[p++] - '0');
    ++digits;
  }
  // Either part may be empty ("5." and ".5" are both accepted), but a lone "." or sign is not a
  // number.
  bool any = p > m;
  if (p < s.size() && s[p] == '.') {
    ++p;
    const std::size_t f = p;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      mantissa = mantissa * 10 + static_cast<std::uint64_t>(s[p++] - '0');
      ++digits;
    }
    fraction = static_cast<int>(p - f);
    any = any || p > f;
  }
  // A trailing 'e' with no digits is not consumed: "1e" reads as 1 and leaves the index on 'e'. In
  // path data the parser then takes 'e' as a command letter.
  if (!any) return false;
  bool exponent = false;
  if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
    std::size_t e = p + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    const std::size_t ed = e;
    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
    if (e > ed) p = e, exponent = true;
  }
  // Fifteen digits keep the mantissa exactly representable in a double. Example: "-12.5" gives
  // mantissa 125, fraction 1, so v = -(125 / 10) = -12.5.
  if (!exponent && digits <= 15) {
    static constexpr double kTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double x = static_cast<double>(mantissa);
    v = fraction > 0 ? x / kTen[fraction] : x;
    if (negative) v = -v;
    i = p;
    return true;
  }
  // std::from_chars rejects a leading '+', so it is stepped over. A '-' is left for from_chars to
  // read.
  const char* first = s.data() + i + (s[i] == '+' ? 1 : 0);
  // Out-of-range input sets an error code and fails here. A result that is not finite is also
  // rejected.
  const auto r = std::from_chars(first, s.data() + p, v);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  i = p;
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Returns the length in px. Bare numbers and "px" are taken as is, and an unknown unit fails the
// whole value.
bool ParseLength(std::string_view s, double dpi, double& v) {
  s = Trim(s);
  std::size_t i = 0;
  if (!ParseNumber(s, i, v)) return false;
  const std::string_view unit = Trim(s.substr(i));
  // Example at dpi 96: "1in" gives 1 · 25.4 · (96 / 25.4) = 96 px.
  const double px = dpi / 25.4;  // px per mm
  if (unit.empty() || unit == "px") return true;
  if (unit == "mm") v *= px;
  else if (unit == "cm") v *= 10 * px;
  else if (unit == "in") v *= 25.4 * px;
  else if (unit == "pt") v *= 25.4 / 72 * px;
  else if (unit == "pc") v *= 25.4 / 6 * px;
  else return false;
  return true;
}

// Converts the px result back by 25.4/dpi, so "1in" becomes 25.4 mm for any dpi. dpi must be
// non-zero.
bool ParseLengthMm(std::string_view s, double dpi, double& mm) {
  if (!ParseLength(s, dpi, mm)) return false;
  mm *= 25.4 / dpi;
  return true;
}

// Transforms may be separated by spaces or commas. An empty list yields a default-constructed
// TMatrix. On any error out keeps its old value.
bool ParseTransform(std::string_view s, TMatrix& out) {
  TMatrix m;
  std::size_t i = 0;
  while (true) {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == ',')) ++i;
    if (i >= s.size()) break;
    const std::size_t nameStart = i;
    while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    while (i < s.size() && IsSpace(s[i])) ++i;
    // A name must be followed by '(', so "translate 5" or a stray number fails.
    if (i >= s.size() || s[i] != '(') return false;
    ++i;
    double v[6];
    int n = 0;
    while (true) {
      while (i < s.size() && IsSpace(s[i])) ++i;
      if (i < s.size() && s[i] == ')') {
        ++i;
        break;
      }
      // More than six arguments, or one that is not a number, rejects the whole list.
      if (n == 6 || !ParseNumber(s, i, v[n])) return false;
      ++n;
      SkipSep(s, i);
    }
    TMatrix t;
    // Argument counts must match SVG's forms exactly: translate and scale take one or two, rotate
    // takes one or three, skews take one.
    if (name == "matrix" && n == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    else if (name == "translate" && (n == 1 || n == 2)) t = Translate(v[0], n == 2 ? v[1] : 0);
    else if (name == "scale" && (n == 1 || n == 2)) t = Scale(v[0], n == 2 ? v[1] : v[0]);
    else if (name == "rotate" && (n == 1 || n == 3)) {
      // The six values are in SVG's a b c d e f order, so this is a rotation by v[0] degrees.
      const double r = v[0] * kPi / 180, co = std::cos(r), si = std::sin(r);
      t = {co, si, -si, co, 0, 0};
      // A rotation about (x, y) is built by moving that point to the origin, rotating and moving
      // it back.
      if (n == 3) t = Translate(v[1], v[2]) * t * Translate(-v[1], -v[2]);
    } else if (name == "skewX" && n == 1) t = {1, 0, std::tan(v[0] * kPi / 180), 1, 0, 0};
    else if (name == "skewY" && n == 1) t = {1, std::tan(v[0] * kPi / 180), 0, 1, 0, 0};
    else return false;
    // Each transform is multiplied onto the right of those before it, in the order they are
    // written.
    m = m * t;
  }
  out = m;
  return true;
}

// Matching ignores case. Unparseable input returns a default TPaint rather than nullopt.
std::optional<TPaint> ParsePaint(std::string_view s) {
  s = Trim(s);
  std::string lower(s);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "none" || lower == "transparent") return TPaint{TPaint::Kind::None, 0};
  if (lower == "currentcolor") return TPaint{TPaint::Kind::Current, 0};
  // "inherit" is the only value that yields nullopt.
  if (lower == "inherit") return std::nullopt;
  auto hex = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
  };
  if (!lower.empty() && lower[0] == '#') {
    std::uint32_t v = 0;
    // In the three-digit form each digit is doubled: '#f0c' gives 15·17 = 0xff, 0 and 12·17 =
    // 0xcc, so 0xff00cc.
    if (lower.size() == 4) {
      for (int k = 1; k <= 3; ++k) {
        const int h = hex(lower[k]);
        if (h < 0) return TPaint{};
        v = v << 8 | static_cast<std::uint32_t>(h * 17);
      }
      return TPaint{TPaint::Kind::Rgb, v};
    }
    if (lower.size() == 7) {
      for (int k = 1; k <= 6; ++k) {
        const int h = hex(lower[k]);
        if (h < 0) return TPaint{};
        v = v << 4 | static_cast<std::uint32_t>(h);
      }
      return TPaint{TPaint::Kind::Rgb, v};
    }
    return TPaint{};
  }
  // Requires the literal "rgb(" prefix and a closing ')', with three channels separated by spaces
  // or a comma.
  if (lower.rfind("rgb(", 0) == 0 && lower.back() == ')') {
    std::string_view body = std::string_view(lower).substr(4, lower.size() - 5);
    std::uint32_t v = 0;
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
      while (i < body.size() && IsSpace(body[i])) ++i;
      double x;
      if (!ParseNumber(body, i, x)) return TPaint{};
      // Percentages scale to 0–255 before rounding: "50%" gives 127.5, which rounds to 128. Values
      // outside the range are clamped.
      if (i < body.size() && body[i] == '%') x = x * 255 / 100, ++i;
      v = v << 8 | static_cast<std::uint32_t>(std::clamp(std::round(x), 0.0, 255.0));
      SkipSep(body, i);
    }
    return TPaint{TPaint::Kind::Rgb, v};
  }
  static const std::unordered_map<std::string_view, std::uint32_t> named = {
      {"black", 0x000000},  {"white", 0xffffff},   {"red", 0xff0000},    {"lime", 0x00ff00},
      {"green", 0x008000},  {"blue", 0x0000ff},    {"yellow", 0xffff00}, {"cyan", 0x00ffff},
      {"aqua", 0x00ffff},   {"magenta", 0xff00ff}, {"fuchsia", 0xff00ff}, {"gray", 0x808080},
      {"grey", 0x808080},   {"silver", 0xc0c0c0},  {"maroon", 0x800000}, {"olive", 0x808000},
      {"navy", 0x000080},   {"purple", 0x800080},  {"teal", 0x008080},   {"orange", 0xffa500},
      {"darkgray", 0xa9a9a9}, {"darkgrey", 0xa9a9a9}, {"lightgray", 0xd3d3d3}, {"lightgrey", 0xd3d3d3},
      {"brown", 0xa52a2a},  {"pink", 0xffc0cb},
  };
  if (auto it = named.find(lower); it != named.end()) return TPaint{TPaint::Kind::Rgb, it->second};
  return TPaint{};
}
// Returns Error with errorAt set on malformed data, Stopped when a sink call returns false, and
// Done at the end. Everything already sent to the sink stays sent.
TPathEnd ParsePathData(std::string_view s, TPathSink& sink, std::size_t& errorAt) {
  std::size_t i = 0;
  char cmd = 0;
  double cx = 0, cy = 0;          // the current point
  double sx = 0, sy = 0;          // the subpath's start
  double lastCx = 0, lastCy = 0;  // the last control point, for S and T
  char lastCmd = 0;
  bool haveStart = false;
  auto fail = [&](std::size_t at) {
    errorAt = at;
    return TPathEnd::Error;
  };
  while (true) {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == ',')) ++i;
    if (i >= s.size()) break;
    const char c = s[i];
    // A letter that is not a command, such as a stray 'x', is taken as one here and then rejected
    // at its own position.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      cmd = c;
      ++i;
    } else if (cmd == 0) {
      return fail(i);
    } else if (cmd == 'M') {
      cmd = 'L';  // further pairs after a moveto are linetos
    } else if (cmd == 'm') {
      cmd = 'l';
    } else if (cmd == 'Z' || cmd == 'z') {
      return fail(i);
    }
    const bool rel = cmd >= 'a' && cmd <= 'z';
    const char up = rel ? static_cast<char>(cmd - 'a' + 'A') : cmd;
    const std::size_t at = i;
    double v[7];
    int need = 0;
    switch (up) {
      case 'M': case 'L': case 'T': need = 2; break;
      case 'H': case 'V': need = 1; break;
      case 'C': need = 6; break;
      case 'S': case 'Q': need = 4; break;
      case 'A': need = 7; break;
      case 'Z': need = 0; break;
      default: return fail(at - 1);
    }
    // Data must begin with M or m. A leading relative m is measured from (0, 0).
    if (!haveStart && up != 'M') return fail(at - 1);
    for (int k = 0; k < need; ++k) {
      while (i < s.size() && IsSpace(s[i])) ++i;
      // Flags are single characters, so compact arcs like "a5 5 0 0110 10" split into flags 0 and
      // 1 followed by the number 10.
      if (up == 'A' && (k == 3 || k == 4)) {  // flags: a single 0 or 1
        if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
          v[k] = s[i] - '0';
          ++i;
        } else {
          return fail(i);
        }
      } else if (!ParseNumber(s, i, v[k])) {
        return fail(i);
      }
      SkipSep(s, i);
    }
    // Relative commands offset by the current point. Arc radii and rotation are not offset; only
    // the arc's end is.
    const double ox = rel ? cx : 0, oy = rel ? cy : 0;
    double ex = cx, ey = cy;  // where the command ends
    bool ok = true;
    switch (up) {
      case 'M':
        ex = sx = v[0] + ox, ey = sy = v[1] + oy;
        ok = sink.MoveTo(ex, ey);
        haveStart = true;
        break;
      case 'L':
        ex = v[0] + ox, ey = v[1] + oy;
        ok = sink.LineTo(ex, ey);
        break;
      case 'H':
        ex = v[0] + ox;
        ok = sink.LineTo(ex, ey);
        break;
      case 'V':
        ey = v[0] + oy;
        ok = sink.LineTo(ex, ey);
        break;
      case 'C':
        lastCx = v[2] + ox, lastCy = v[3] + oy;
        ex = v[4] + ox, ey = v[5] + oy;
        ok = sink.Cubic(v[0] + ox, v[1] + oy, lastCx, lastCy, ex, ey);
        break;
      case 'S': {
        // The reflected first control point is used only directly after C or S, uppercase or
        // lowercase; otherwise it is the current point.
        const bool smooth = lastCmd == 'C' || lastCmd == 'S';
        const double x1 = smooth ? 2 * cx - lastCx : cx, y1 = smooth ? 2 * cy - lastCy : cy;
        lastCx = v[0] + ox, lastCy = v[1] + oy;
        ex = v[2] + ox, ey = v[3] + oy;
        ok = sink.Cubic(x1, y1, lastCx, lastCy, ex, ey);
        break;
      }
      case 'Q':
        lastCx = v[0] + ox, lastCy = v[1] + oy;
        ex = v[2] + ox, ey = v[3] + oy;
        ok = sink.Quadratic(lastCx, lastCy, ex, ey);
        break;
      case 'T': {
        const bool smooth = lastCmd == 'Q' || lastCmd == 'T';
        lastCx = smooth ? 2 * cx - lastCx : cx, lastCy = smooth ? 2 * cy - lastCy : cy;
        ex = v[0] + ox, ey = v[1] + oy;
        ok = sink.Quadratic(lastCx, lastCy, ex, ey);
        break;
      }
      case 'A':
        ex = v[5] + ox, ey = v[6] + oy;
        ok = sink.ArcTo(v[0], v[1], v[2], v[3] != 0, v[4] != 0, ex, ey);
        break;
      case 'Z':
        // Close has no result to check. The current point returns to the subpath's start for the
        // next relative command.
        sink.Close();
        ex = sx, ey = sy;
        break;
    }
    // On Stopped the loop ends without updating the current point, leaving the sink where the
    // refusing call left it.
    if (!ok) return TPathEnd::Stopped;
    cx = ex, cy = ey;
    lastCmd = up;
  }
  return TPathEnd::Done;
}

}  // namespace qm::exchange::formats::svg
