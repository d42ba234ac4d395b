/*
 * Turns the values of DXF TEXT, ATTRIB and MTEXT entities into plain UTF-8 lines, maps a text
 * frame through the linear part of an INSERT map, and builds the reader's foreign text from one
 * entity. Decode is the single pass behind both DxfTextLine and DxfMTextLines: PercentCode handles
 * %% codes in every kind, and for MTEXT only SkipArgument drops the arguments of backslash codes
 * while breaks start new lines. MapDxfTextFrame gives the angle, height, width factor and oblique.
 * EmitText calls it, then for MTEXT recomputes the height and wrap from the map, and for TEXT
 * fills in the justification and second point.
 */
#include "exchange/formats/dxf_text.h"

#include <cmath>
#include <numbers>

#include "exchange/formats/dxf_entities.h"
#include "exchange/formats/dxf_reader.h"
#include "platform/codepage.h"

namespace qm::exchange::formats {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A %% code at s[i] (s[i] == s[i + 1] == '%'): appends what it stands for
// and answers the bytes it takes; 0 when it is no code.
std::size_t PercentCode(std::string_view s, std::size_t i, std::string& out) {
  // A code needs a third byte. A "%%" at the end of the value answers 0, so Decode copies the
  // percent signs as plain characters.
  if (i + 2 >= s.size()) return 0;
  const char k = Lower(s[i + 2]);
  switch (k) {
    case 'd': platform::AppendUtf8(out, U'\u00B0'); return 3;
    case 'p': platform::AppendUtf8(out, U'\u00B1'); return 3;
    case 'c': platform::AppendUtf8(out, U'\u00D8'); return 3;
    case '%': out += '%'; return 3;
    case 'u':
    case 'o':
    case 'k': return 3;
    default: break;
  }
  // Three digits name one Windows-1252 byte, so "%%176" gives that byte's UTF-8. Numbers outside
  // 32..255, such as "%%010", give nothing but still take all five bytes.
  if (i + 4 < s.size() && IsDigit(s[i + 2]) && IsDigit(s[i + 3]) && IsDigit(s[i + 4])) {
    const int n = (s[i + 2] - '0') * 100 + (s[i + 3] - '0') * 10 + (s[i + 4] - '0');
    if (n >= 32 && n <= 255) {
      const char byte = static_cast<char>(n);
      out += platform::Cp1252ToUtf8(std::string_view(&byte, 1));
    }
    return 5;
  }
  return 0;
}

// The argument of a formatting code from s[i]: up to and with ";", or for a
// numeric code also up to the end of its number. Answers the index after it.
std::size_t SkipArgument(std::string_view s, std::size_t i, bool numeric) {
  // For numeric codes, "\H2.5x;Ab" skips "2.5x;" and resumes at 'A', while "\H2.5Ab" stops where
  // the number ends. Without digits, or for non-numeric codes, the argument runs to the next ';',
  // or to the end of the value when there is none.
  std::size_t j = i;
  if (numeric) {
    while (j < s.size() && (IsDigit(s[j]) || s[j] == '.' || s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && (s[j] == 'x' || s[j] == 'X') && j > i) ++j;  // relative: \H2x
    if (j < s.size() && s[j] == ';') return j + 1;
    if (j > i) return j;
  }
  const std::size_t end = s.find(';', i);
  return end == std::string_view::npos ? s.size() : end + 1;
}

// One pass over a value; MTEXT codes only when `mtext`.
std::vector<std::string> Decode(std::string_view s, bool mtext) {
  // Starts with one empty line, so front() exists even for an empty value. The reference to
  // lines.back() is taken again on each pass because emplace_back may move the strings.
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < s.size();) {
    std::string& out = lines.back();
    const char ch = s[i];
    // %% codes come first and so apply to TEXT and MTEXT alike. A %% that is no code falls through
    // and is copied.
    if (ch == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      if (const std::size_t n = PercentCode(s, i, out)) {
        i += n;
        continue;
      }
    }
    if (ch == '^' && i + 1 < s.size()) {
      if (s[i + 1] == 'I') {
        out += ' ';
        i += 2;
        continue;
      }
      if (mtext && s[i + 1] == 'J') {
        lines.emplace_back();
        i += 2;
        continue;
      }
    }
    // A TEXT value keeps braces and backslashes as written.
    if (!mtext) {
      out += ch;
      ++i;
      continue;
    }
    if (ch == '{' || ch == '}') {
      ++i;
      continue;
    }
    if (ch != '\\') {
      out += ch;
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;  // a lone backslash at the end
    const char code = s[i + 1];
    i += 2;
    switch (code) {
      case 'P': lines.emplace_back(); break;
      case '~': out += ' '; break;
      case 'A': case 'C': case 'c': case 'H': case 'Q': case 'T': case 'W':
        i = SkipArgument(s, i, true);
        break;
      case 'f': case 'F': case 'p':
        i = SkipArgument(s, i, false);
        break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
      // A stacked fraction: "\S1^2;" gives "1/2", and every ^ or # before the ';' becomes '/'.
      // std::min turns npos into the end of the value.
      case 'S': {
        const std::size_t end = std::min(s.find(';', i), s.size());
        for (std::size_t j = i; j < end; ++j) {
          const char c = s[j];
          out += c == '^' || c == '#' ? '/' : c;
        }
        i = end < s.size() ? end + 1 : end;
        break;
      }
      default: out += code; break;  // \\ \{ \} and any other \x
    }
  }
  return lines;
}

constexpr double kDeg = std::numbers::pi / 180;

}  // namespace

std::string DxfTextLine(std::string_view value) { return Decode(value, false).front(); }

std::vector<std::string> DxfMTextLines(std::string_view value) { return Decode(value, true); }

// fmod keeps the sign of deg. For example, -190 gives 170, -180 gives 180, and 540 gives 180.
double ReduceDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r <= -180) r += 360;
  if (r > 180) r -= 360;
  return r;
}

bool MapDxfTextFrame(double a, double b, double c, double d, double rotation, double height, double aspect,
                     double oblique, TDxfTextFrame& out) {
  const double r = rotation * kDeg;
  const double ux = std::cos(r), uy = std::sin(r);
  const double det = a * d - b * c;
  // The threshold is relative to the squared entries, so it does not depend on the map's scale. A
  // NaN fails the negated test.
  if (!(std::fabs(det) > 1e-12 * (a * a + b * b + c * c + d * d))) return false;
  out.mirrored = det < 0;
  // M is multiplied by the reflection S across the baseline direction u. Since S·u = u, the
  // baseline maps as before, the determinant turns positive, and the up vector maps reversed.
  if (out.mirrored) {
    // A mirror is undone by a reflection across the text's own baseline:
    // the baseline maps as before, the letters turn over.
    const double s11 = ux * ux - uy * uy, s12 = 2 * ux * uy, s22 = uy * uy - ux * ux;
    const double na = a * s11 + b * s12, nb = a * s12 + b * s22, nc = c * s11 + d * s12, nd = c * s12 + d * s22;
    a = na, b = nb, c = nc, d = nd;
  }
  const auto map = [&](double x, double y, double& mx, double& my) {
    mx = a * x + b * y;
    my = c * x + d * y;
  };
  double bx = 0, by = 0, vx = 0, vy = 0;
  map(ux, uy, bx, by);
  map(-uy, ux, vx, vy);
  const double xScale = std::hypot(bx, by);
  double yScale = std::hypot(vx, vy);
  if (!(xScale > 0) || !(yScale > 0) || !std::isfinite(xScale) || !std::isfinite(yScale)) return false;
  const double angle = std::atan2(by, bx) / kDeg;
  double newOblique = oblique;
  const double sx = std::hypot(a, c), sy = std::hypot(b, d);
  // The lean is recomputed only when the columns stretch by different amounts; otherwise the
  // oblique is kept. For example, a = 2, d = 1 with rotation 0 and oblique 0 keeps the oblique at
  // 0, yScale at 1, and gives aspect 2.
  if (std::fabs(sx - sy) > 1e-9 * std::max(sx, sy)) {
    // The slanted up vector mapped gives the lean against the new line.
    double ox = 0, oy = 0;
    // The slanted up direction lies at rotation + 90 − oblique. With rotation 0 and oblique 15,
    // that is 75°.
    const double o = (rotation + 90 - oblique) * kDeg;
    map(std::cos(o), std::sin(o), ox, oy);
    newOblique = ReduceDegrees(angle + 90 - std::atan2(oy, ox) / kDeg);
    yScale *= std::cos(newOblique * kDeg);
    if (!(yScale > 0)) return false;
  }
  out.angle = ReduceDegrees(angle);
  out.height = height * yScale;
  out.aspect = aspect * xScale / yScale;
  out.oblique = ReduceDegrees(newOblique);
  return true;
}

}  // namespace qm::exchange::formats

// ---- the reader's part ---------------------------------------------------------------

namespace qm::exchange::formats::dxf {

namespace {

// Also rejects magnitudes above kDxfMaxCoordinate, not just NaN and infinities.
bool Finite(double v) { return std::isfinite(v) && std::fabs(v) <= kDxfMaxCoordinate; }

}  // namespace

void TDxfExpander::EmitText(const TEntity& e, const TAffine& m, int layer) {
  // Empty text is dropped without being counted in textSkipped_.
  if (e.text.empty()) return;
  TForeignText t;
  t.mtext = e.kind == EKind::MText;
  // layer must be a valid index into layers_.
  t.layer = layers_[static_cast<std::size_t>(layer)].name;
  double rotation = e.a50;
  if (t.mtext) {
    t.lines = DxfMTextLines(e.text);
    // A direction vector, when given, wins over the rotation.
    if (e.has11 && (e.x1 != 0 || e.y1 != 0)) rotation = std::atan2(e.y1, e.x1) / kPi * 180;
    // Group 72 codes 2, 3 and 4 turn the rotation by 180, 270 and 90 degrees; any other code
    // leaves it.
    switch (e.g72) {
      case 2: rotation += 180; break;
      case 3: rotation += 270; break;
      case 4: rotation += 90; break;
      default: break;
    }
  } else {
    t.lines = {DxfTextLine(e.text)};
  }
  // MTEXT always has width factor 1, and a TEXT with group 41 equal to 0 is treated as 1.
  const double aspect = t.mtext || e.v41 == 0 ? 1 : e.v41;
  const double oblique = t.mtext ? 0 : e.a51;
  TDxfTextFrame frame;
  // A height that is not positive (including NaN), a flattening map, or an out-of-range result is
  // counted under "bad value", and nothing is emitted.
  if (!(e.r40 > 0) || !MapDxfTextFrame(m.a, m.b, m.c, m.d, rotation, e.r40, aspect, oblique, frame) ||
      !Finite(frame.height) || !Finite(frame.aspect)) {
    ++textSkipped_["bad value"];
    return;
  }
  const TCurvePoint p = m(e.x0, e.y0);
  if (!Finite(p.x) || !Finite(p.y)) {
    ++textSkipped_["bad value"];
    return;
  }
  t.x = p.x;
  t.y = p.y;
  t.angle = frame.angle;
  t.mirrored = frame.mirrored;
  t.height = frame.height;
  t.aspect = frame.aspect;
  t.oblique = frame.oblique;
  if (t.mtext) {
    t.attach = e.count71 >= 1 && e.count71 <= 9 ? e.count71 : 1;
    const double r = rotation * kPi / 180;
    const double ux = std::cos(r), uy = std::sin(r);
    const double bx = m.a * ux + m.b * uy, by = m.c * ux + m.d * uy;
    const double vx = -m.a * uy + m.b * ux, vy = -m.c * uy + m.d * ux;
    const double along = std::hypot(bx, by);
    // MTEXT has no width factor or lean: its height is the up vector's
    // part across the line.
    t.height = e.r40 * std::fabs(bx * vy - by * vx) / along;
    t.aspect = 1;
    t.oblique = 0;
    // The wrap width stretches with the baseline; a group 41 value that is not positive gives no
    // wrap (0).
    t.wrap = e.v41 > 0 ? e.v41 * along : 0;
    // For example, 10 becomes 4 and 0.1 becomes 0.25; a value that is not positive gives 1.
    t.lineFactor = e.s44 > 0 ? std::clamp(e.s44, 0.25, 4.0) : 1;
  } else {
    t.flags = e.count71 & 6;
    t.halign = std::clamp(e.g72, 0, 5);
    // An ATTRIB takes its vertical alignment from group 74, a TEXT from group 73.
    t.valign = std::clamp(e.kind == EKind::Attrib ? e.g74 : e.g73, 0, 3);
    // The second point counts only for a justification that uses it.
    if (e.g72 != 0 || t.valign != 0) {
      // Without group 11, the second point is the insertion point itself.
      const TCurvePoint q = e.has11 ? m(e.x1, e.y1) : p;
      if (!Finite(q.x) || !Finite(q.y)) {
        ++textSkipped_["bad value"];
        return;
      }
      t.x2 = q.x;
      t.y2 = q.y;
      t.second = true;
    }
  }
  // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx).
  for (const std::string& line : t.lines)
    for (const char c : line)
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++emittedCharacters_;
  emittedPieces_ += 1;
  texts_.push_back(std::move(t));
}

}  // namespace qm::exchange::formats::dxf
