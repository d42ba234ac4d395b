/*
 * Reads G-code text into a TGcodeProgram, one line at a time, and stops at the first line it
 * refuses with a "line N: what" message. ReadGcode splits the text, enforces the line count and
 * length limits, and feeds each line to a TReader. TReader::Line first runs Parse, which turns the
 * line's characters into one TWords record, then Apply, which checks those words against the modal
 * state. That state (motion, feed, position) is kept across lines and turns axis words into TMove
 * records.
 */
#include "cam/gcode_reader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace qm::cam {

namespace {

// Longer lines are refused before Parse sees them, so a line's work stays bounded.
constexpr std::size_t kMaxLineLength = 256;

// A line's words. G and M may repeat on one line, so they are lists. Each other letter is
// optional, so a second occurrence on the line can be detected.
struct TWords {
  std::vector<int> g;
  std::vector<int> m;
  std::optional<double> x, y, z, i, j, f, s, p;
};

class TReader {
 public:
  TReader(TGcodeProgram& out) : out_(out) {}
  std::string Line(std::string_view line, std::int64_t number);

 private:
  std::string Parse(std::string_view line, std::int64_t number, TWords& w);
  std::string Apply(const TWords& w);

  TGcodeProgram& out_;
  // Stays -1 until a G0–G3 is read, so axis words before any motion word are refused.
  int motion_ = -1;
  // Modal like motion_: a later G1–G3 line without F uses the last F read.
  std::optional<double> feed_;
  TPoint3 pos_;
  // Set by the first move with axes, so its Z becomes pos_.z before the arc test "changes Z". A
  // first arc that carries a Z is then accepted.
  bool posKnown_ = false;
};

// An unsigned or signed decimal without exponent.
bool ParseNumber(std::string_view s, std::size_t& k, double& v) {
  const std::size_t start = k;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  const std::size_t digits = k;
  bool any = false;
  while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, any = true;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k, any = true;
  }
  if (!any) return false;
  std::string_view text = s.substr(start, k - start);
  // from_chars does not accept a leading '+', so it is dropped here.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  (void)digits;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Parsed values beyond ±1e9 are refused, the same bound the writer uses.
  return r.ec == std::errc() && std::isfinite(v) && std::fabs(v) <= 1e9;
}

std::string TReader::Parse(std::string_view line, std::int64_t number, TWords& w) {
  std::size_t k = 0;
  while (k < line.size()) {
    const char c = line[k];
    if (c == ' ' || c == '\t') {
      ++k;
      continue;
    }
    if (c == '(') {
      const std::size_t close = line.find(')', k);
      if (close == std::string_view::npos) return "unclosed comment";
      if (line.substr(k + 1, close - k - 1).find('(') != std::string_view::npos) return "nested comment";
      if (number == 1 && out_.comment.empty()) out_.comment = std::string(line.substr(k + 1, close - k - 1));
      k = close + 1;
      continue;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An unprintable byte is shown as '?', so messages stay printable.
    const std::string word(1, std::isprint(static_cast<unsigned char>(c)) ? c : '?');
    if (std::string_view("GMXYZIJFSP").find(letter) == std::string_view::npos)
      return "unknown word '" + word + "'";
    ++k;
    while (k < line.size() && line[k] == ' ') ++k;
    double v = 0;
    if (!ParseNumber(line, k, v)) return "'" + word + "' without a plain number";
    auto setOnce = [&](std::optional<double>& slot) {
      if (slot) return false;
      slot = v;
      return true;
    };
    bool fine = true;
    switch (letter) {
      case 'G':
      case 'M': {
        const double r = std::round(v);
        // G and M need whole numbers from 0 to 99. "G1.5" or "M100" fails here; unsupported whole
        // codes fail later in Apply.
        if (r != v || r < 0 || r > 99) return "unknown word '" + word + "'";
        (letter == 'G' ? w.g : w.m).push_back(static_cast<int>(r));
        break;
      }
      case 'X': fine = setOnce(w.x); break;
      case 'Y': fine = setOnce(w.y); break;
      case 'Z': fine = setOnce(w.z); break;
      case 'I': fine = setOnce(w.i); break;
      case 'J': fine = setOnce(w.j); break;
      case 'F': fine = setOnce(w.f); break;
      case 'S': fine = setOnce(w.s); break;
      case 'P': fine = setOnce(w.p); break;
      default: break;
    }
    if (!fine) return "'" + word + "' twice";
  }
  return {};
}

std::string TReader::Apply(const TWords& w) {
  bool dwell = false;
  for (int g : w.g) {
    switch (g) {
      case 0:
      case 1:
      case 2:
      case 3: motion_ = g; break;
      case 4: dwell = true; break;
      case 17:
      case 90:
      case 94:
      case 64: break;
      case 20: out_.inches = true; break;
      case 21: out_.inches = false; break;
      default: return "unknown word 'G" + std::to_string(g) + "'";
    }
  }
  for (int m : w.m) {
    if (m == 2) out_.ended = true;
    else if (m != 3 && m != 5) return "unknown word 'M" + std::to_string(m) + "'";
  }
  if (w.s) out_.spindle = *w.s;
  if (w.f) {
    if (!(*w.f > 0)) return "feed not above 0";
    feed_ = *w.f;
  }
  if (dwell) {
    if (!w.p || *w.p < 0) return "G4 without a dwell P";
    out_.dwell += *w.p;
  }
  const bool axes = w.x || w.y || w.z || w.i || w.j;
  // A line of only modal words (units, spindle, feed, dwell) adds no move.
  if (!axes) return {};
  if (dwell) return "axes with G4";
  if (motion_ < 0) return "axes without a motion";
  TMove m;
  m.end = {w.x.value_or(pos_.x), w.y.value_or(pos_.y), w.z.value_or(pos_.z)};
  if (!posKnown_) {
    pos_.z = m.end.z;
    posKnown_ = true;
  }
  if (motion_ == 0) {
    if (w.i || w.j) return "I or J with G0";
    m.kind = TMoveKind::Rapid;
  } else {
    if (!feed_) return "a cut without a feed";
    m.feed = *feed_;
    if (motion_ == 1) {
      if (w.i || w.j) return "I or J with G1";
      m.kind = TMoveKind::Linear;
    } else {
      if (!w.i && !w.j) return "an arc without I or J";
      if (w.z && *w.z != pos_.z) return "an arc that changes Z";
      m.kind = motion_ == 2 ? TMoveKind::ArcCw : TMoveKind::ArcCcw;
      m.centre = {pos_.x + w.i.value_or(0), pos_.y + w.j.value_or(0)};
    }
  }
  out_.moves.push_back(m);
  // The next line's missing axes and arc centre are taken from this end point.
  pos_ = m.end;
  return {};
}

std::string TReader::Line(std::string_view line, std::int64_t number) {
  TWords w;
  if (std::string m = Parse(line, number, w); !m.empty()) return m;
  return Apply(w);
}

}  // namespace

// Resets `out` first. The loop stops after the M2 line, so any text after it is never checked.
// Line numbers start at 1. A final '\n' adds no empty line, and empty text is accepted.
TCamResult ReadGcode(std::string_view text, TGcodeProgram& out, std::int64_t maxLines) {
  out = TGcodeProgram{};
  TReader reader(out);
  std::int64_t number = 0;
  std::size_t k = 0;
  while (k < text.size() && !out.ended) {
    std::size_t e = text.find('\n', k);
    if (e == std::string_view::npos) e = text.size();
    std::string_view line = text.substr(k, e - k);
    k = e + 1;
    if (++number > maxLines)
      return TCamResult::Fail(TCamStatus::BadGeometry, "line " + std::to_string(number) + ": too many lines");
    // Drops the '\r' of a CRLF ending, so its byte neither counts toward the length limit nor
    // reaches Parse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string m = line.size() > kMaxLineLength ? "line too long" : reader.Line(line, number);
    if (!m.empty()) return TCamResult::Fail(TCamStatus::BadGeometry, "line " + std::to_string(number) + ": " + m);
  }
  return {};
}

}  // namespace qm::cam
