/*
 * Writes a TToolpath as G-code text. WriteGcode runs TWriter::Preamble, then Move for each move,
 * then End. Each step builds line_ and Flush appends it to out_. Every value is rounded by Q to an
 * integer grid of 10^-dec_ output units, and the written position (wx_, wy_, wz_) is kept on that
 * grid so unchanged words and empty lines are skipped. exact_ keeps the toolpath's unrounded
 * position for arc geometry. Any failure sets ok_ false; the chain stops and WriteGcode reports
 * BadGeometry.
 */
#include "cam/gcode_writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace qm::cam {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Flush fails for a longer line.
constexpr std::size_t kMaxLine = 80;
constexpr double kMaxWritten = 1e9;

std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// n·10^−decimals in the program's form.
void AppendScaled(std::string& out, std::int64_t n, int decimals) {
  if (n == 0) {
    out.push_back('0');
    return;
  }
  if (n < 0) out.push_back('-');
  // Negating as -(n+1)+1 in unsigned arithmetic also works for the most negative int64.
  const std::uint64_t u = n < 0 ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
  const auto p = static_cast<std::uint64_t>(Pow10(decimals));
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, u / p);
  out.append(buf, r.ptr);
  std::uint64_t frac = u % p;
  if (frac == 0) return;
  int digits = decimals;
  while (frac % 10 == 0) {
    frac /= 10;
    --digits;
  }
  out.push_back('.');
  char f[24];
  // The digits are filled from the right, so leading zeros of the fraction stay: frac 5 with 4
  // digits writes "0005".
  for (int i = digits - 1; i >= 0; --i) {
    f[i] = static_cast<char>('0' + frac % 10);
    frac /= 10;
  }
  out.append(f, static_cast<std::size_t>(digits));
}

double Angle(TPointD c, double x, double y) { return std::atan2(y - c.y, x - c.x); }

class TWriter {
 public:
  // unit_ is 25.4 in inches, so ArcOnce can compare its grid numbers in millimetres.
  TWriter(const TGcodeOptions& o, std::string& out)
      : o_(o), out_(out), dec_(o.inches ? 5 : 4), p_(static_cast<double>(Pow10(dec_))),
        unit_(o.inches ? 25.4 : 1) {}

  bool Preamble();
  bool Move(const TMove& m);
  bool End();

 private:
  // Rounds v to the written grid; false when it cannot be written.
  bool Q(double v, std::int64_t& n) {
    if (!std::isfinite(v) || std::fabs(v) > kMaxWritten) return ok_ = false;
    n = std::llround(v * p_);
    return true;
  }
  void Word(char letter, std::int64_t n) {
    line_.push_back(' ');
    line_.push_back(letter);
    AppendScaled(line_, n, dec_);
  }
  // Returns ok_, not just true, so an earlier Q failure still stops the program here.
  bool Flush() {
    if (line_.size() > kMaxLine) return ok_ = false;
    out_ += line_;
    out_.push_back('\n');
    line_.clear();
    return ok_;
  }
  bool Raw(std::string_view text) {
    line_.assign(text);
    return Flush();
  }
  // F is written only when its grid value differs from the last F written, and feed_ remembers
  // that value.
  bool FeedWord(double feed) {
    std::int64_t f = 0;
    if (!Q(feed, f)) return false;
    if (f <= 0) return ok_ = false;  // a feed written as 0 stops the machine
    if (!feed_ || *feed_ != f) {
      Word('F', f);
      feed_ = f;
    }
    return true;
  }
  bool Rapid(const TPoint3& p);
  bool Linear(const TPoint3& p, double feed);
  bool Arc(TPointD end, TPointD centre, bool ccw, double feed);
  bool ArcOnce(TPointD end, TPointD centre, bool ccw, double feed);
  bool ArcAsLines(TPointD end, TPointD centre, bool ccw, double feed);

  const TGcodeOptions& o_;
  std::string& out_;
  std::string line_;
  int dec_;
  double p_;
  double unit_;  // millimetres per output unit
  bool ok_ = true;
  bool haveXY_ = false;
  std::int64_t wx_ = 0, wy_ = 0, wz_ = 0;  // the written position, on the grid
  TPoint3 exact_;                          // the toolpath's position
  std::optional<std::int64_t> feed_;
};

// The title is filtered to printable ASCII without parentheses. One space goes before the first
// kept character; 18 is the length of the opening text, so an empty title gives "(Quillmar
// toolpath)". The loop stops early so the closing ')' still fits within 80 characters.
bool TWriter::Preamble() {
  line_ = "(Quillmar toolpath";
  for (char c : o_.title) {
    if (line_.size() + 1 >= kMaxLine) break;
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7e || c == '(' || c == ')') continue;
    if (line_.size() == 18) line_.push_back(' ');
    line_.push_back(c);
  }
  line_.push_back(')');
  if (!Flush()) return false;
  if (!Raw(o_.inches ? "G90 G94 G17 G20" : "G90 G94 G17 G21")) return false;
  std::int64_t n = 0;
  // The G64 P tolerance line is written only for the LinuxCnc dialect.
  if (o_.dialect == TDialect::LinuxCnc) {
    line_ = "G64";
    if (!Q(o_.tolerance, n)) return false;
    Word('P', n);
    if (!Flush()) return false;
  }
  line_ = "M3";
  if (!Q(o_.spindle, n)) return false;
  Word('S', n);
  if (!Flush()) return false;
  if (o_.dwell > 0) {
    line_ = "G4";
    if (!Q(o_.dwell, n)) return false;
    Word('P', n);
    if (!Flush()) return false;
  }
  // The first retract sets wz_ while haveXY_ stays false, so the first Rapid or Linear always
  // writes X and Y.
  line_ = "G0";
  if (!Q(o_.safeZ, wz_)) return false;
  Word('Z', wz_);
  exact_.z = o_.safeZ;
  return Flush();
}

// From wz 5 to (10, 20, -1), Z is lower, so "G0 X10 Y20" is written before "G0 Z-1". Going up, Z
// is written first, and the later writeZ finds z equal to wz_ and writes nothing.
bool TWriter::Rapid(const TPoint3& p) {
  std::int64_t x = 0, y = 0, z = 0;
  if (!Q(p.x, x) || !Q(p.y, y) || !Q(p.z, z)) return false;
  const bool xy = !haveXY_ || x != wx_ || y != wy_;
  auto writeZ = [&] {
    if (z == wz_) return true;
    line_ = "G0";
    Word('Z', z);
    wz_ = z;
    return Flush();
  };
  // Up before across, across before down.
  if (z > wz_ && !writeZ()) return false;
  if (xy) {
    line_ = "G0";
    Word('X', x);
    Word('Y', y);
    wx_ = x;
    wy_ = y;
    haveXY_ = true;
    if (!Flush()) return false;
  }
  if (!writeZ()) return false;
  exact_ = p;
  return true;
}

bool TWriter::Linear(const TPoint3& p, double feed) {
  std::int64_t x = 0, y = 0, z = 0;
  if (!Q(p.x, x) || !Q(p.y, y) || !Q(p.z, z)) return false;
  // exact_ moves even when nothing is written. A move smaller than one grid step is skipped, and
  // each later move is still compared with the written grid position.
  exact_ = p;
  const bool xy = !haveXY_ || x != wx_ || y != wy_;
  if (!xy && z == wz_) return true;
  line_ = "G1";
  if (xy) {
    Word('X', x);
    Word('Y', y);
  }
  if (z != wz_) Word('Z', z);
  if (!FeedWord(feed)) return false;
  wx_ = x;
  wy_ = y;
  wz_ = z;
  haveXY_ = true;
  return Flush();
}

// Splits the arc into chords whose sagitta stays within the tolerance: r(1 − cos(step/2)) = t.
// With r 10 and t 0.01, step is about 0.0894 rad, so a quarter turn needs ceil(1.5708 / 0.0894) =
// 18 pieces. A tolerance of at least the radius falls back to quarter-turn steps.
bool TWriter::ArcAsLines(TPointD end, TPointD centre, bool ccw, double feed) {
  const TPointD s{exact_.x, exact_.y};
  const double r = std::hypot(s.x - centre.x, s.y - centre.y);
  const double a0 = Angle(centre, s.x, s.y);
  double sweep = Angle(centre, end.x, end.y) - a0;
  // Counter-clockwise sweeps lie in (0, 2π] and clockwise sweeps in [−2π, 0), so an end equal to
  // the start means a full turn.
  if (ccw && sweep <= 0) sweep += 2 * kPi;
  if (!ccw && sweep >= 0) sweep -= 2 * kPi;
  const double t = o_.tolerance;
  const double step = t < r ? 2 * std::acos(1 - t / r) : kPi / 2;
  const double pieces = std::ceil(std::fabs(sweep) / std::max(step, 1e-9));
  if (!(pieces < 1e7)) return ok_ = false;
  const auto n = std::max<std::int64_t>(1, static_cast<std::int64_t>(pieces));
  const double z = exact_.z;
  for (std::int64_t k = 1; k < n; ++k) {
    const double a = a0 + sweep * static_cast<double>(k) / static_cast<double>(n);
    if (!Linear({centre.x + r * std::cos(a), centre.y + r * std::sin(a), z}, feed)) return false;
  }
  // The last piece goes to the given end rather than a computed point, so rounding of the angles
  // does not shift the end.
  return Linear({end.x, end.y, z}, feed);
}

bool TWriter::ArcOnce(TPointD end, TPointD centre, bool ccw, double feed) {
  std::int64_t x = 0, y = 0, i = 0, j = 0;
  if (!haveXY_ || !o_.arcs) return ArcAsLines(end, centre, ccw, feed);
  if (!Q(end.x, x) || !Q(end.y, y) || !Q(centre.x - static_cast<double>(wx_) / p_, i) ||
      !Q(centre.y - static_cast<double>(wy_) / p_, j))
    return false;
  // The check on the written numbers, in millimetres.
  const double g = unit_ / p_;
  const double chord = std::hypot(static_cast<double>(x - wx_), static_cast<double>(y - wy_)) * g;
  const double r1 = std::hypot(static_cast<double>(i), static_cast<double>(j)) * g;
  const double r2 = std::hypot(static_cast<double>(x - wx_ - i), static_cast<double>(y - wy_ - j)) * g;
  if (chord < 0.01 || std::fabs(r1 - r2) > 0.001) return ArcAsLines(end, centre, ccw, feed);
  line_ = ccw ? "G3" : "G2";
  Word('X', x);
  Word('Y', y);
  Word('I', i);
  Word('J', j);
  if (!FeedWord(feed)) return false;
  wx_ = x;
  wy_ = y;
  // Only X and Y change, because Move has already made the arc's Z change.
  exact_.x = end.x;
  exact_.y = end.y;
  return Flush();
}

bool TWriter::Arc(TPointD end, TPointD centre, bool ccw, double feed) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return ok_ = false;
  // Exact equality marks a full circle. half is the point opposite end through the centre: centre
  // (0, 0) and end (5, 0) give (-5, 0).
  if (end.x == exact_.x && end.y == exact_.y) {  // a full circle: two halves
    const TPointD half{2 * centre.x - end.x, 2 * centre.y - end.y};
    return ArcOnce(half, centre, ccw, feed) && ArcOnce(end, centre, ccw, feed);
  }
  return ArcOnce(end, centre, ccw, feed);
}

bool TWriter::Move(const TMove& m) {
  switch (m.kind) {
    case TMoveKind::Rapid: return Rapid(m.end);
    case TMoveKind::Linear: return Linear(m.end, m.feed);
    case TMoveKind::ArcCw:
    case TMoveKind::ArcCcw: {
      // Arcs stay at constant Z: a change of Z is made first.
      if (m.end.z != exact_.z && !Linear({exact_.x, exact_.y, m.end.z}, m.feed)) return false;
      return Arc({m.end.x, m.end.y}, m.centre, m.kind == TMoveKind::ArcCcw, m.feed);
    }
  }
  return true;
}

// The retract is skipped when the written Z already equals safe Z.
bool TWriter::End() {
  std::int64_t z = 0;
  if (!Q(o_.safeZ, z)) return false;
  if (z != wz_) {
    line_ = "G0";
    Word('Z', z);
    if (!Flush()) return false;
  }
  return Raw("M5") && Raw("M2");
}

}  // namespace

bool AppendGcodeNumber(std::string& out, double v, int decimals) {
  if (!std::isfinite(v) || std::fabs(v) > kMaxWritten) return false;
  AppendScaled(out, std::llround(v * static_cast<double>(Pow10(decimals))), decimals);
  return true;
}

// The V-bit angle always uses 4 decimals because it is in degrees. The tip and diameter use the
// unit's 4 or 5 decimals, like the program's lengths.
std::string ProgramTitle(const TToolpathSettings& s, bool inches) {
  std::string t(OpName(s.op));
  if (s.op == TCamOp::Profile) t += " " + std::string(SideName(s.side));
  t += " ";
  t += ToolKindName(s.tool.kind);
  const int dec = inches ? 5 : 4;
  if (s.tool.kind == TToolKind::VBit) {
    t += " ";
    (void)AppendGcodeNumber(t, s.tool.angle, 4);
    t += " deg";
    if (s.tool.tip > 0) {
      t += " tip ";
      (void)AppendGcodeNumber(t, s.tool.tip, dec);
    }
  }
  if (s.tool.diameter > 0) {
    t += " ";
    (void)AppendGcodeNumber(t, s.tool.diameter, dec);
  }
  t += inches ? " in" : " mm";
  return t;
}

TGcodeOptions GcodeOptionsOf(const TToolpathSettings& s, bool inches) {
  TGcodeOptions o;
  o.dialect = s.dialect;
  o.inches = inches;
  o.arcs = s.arcs;
  o.tolerance = s.tolerance;
  // An unset safe Z or spindle speed becomes 0.
  o.safeZ = s.safeZ.value_or(0);
  o.spindle = s.spindle.value_or(0);
  o.dwell = s.dwell;
  o.title = ProgramTitle(s, inches);
  return o;
}

// The first failing step ends the writing. Lines already flushed stay appended to `out`.
TCamResult WriteGcode(const TToolpath& path, const TGcodeOptions& options, std::string& out) {
  TWriter w(options, out);
  bool ok = w.Preamble();
  for (std::size_t i = 0; ok && i < path.moves.size(); ++i) ok = w.Move(path.moves[i]);
  ok = ok && w.End();
  if (!ok)
    return TCamResult::Fail(TCamStatus::BadGeometry,
                            "The program cannot be written: a value is not finite or too large for a line");
  return {};
}

}  // namespace qm::cam
