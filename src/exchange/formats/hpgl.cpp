/*
 * Converts HP-GL and HP-GL/2 plot files to layered paths in millimetres, and writes a galaxy back
 * out as HP-GL pen moves. On reading, THpglReader scans the bytes for two-letter commands and
 * dispatches each one from Command. It keeps the plotter's state: the current point in plotter
 * units, pen up or down, absolute or relative mode, the user-to-plotter scaling from IP and SC,
 * rotation and the label terminator. Drawn points collect in an open path. That path is flushed
 * into the current pen's layer whenever the pen lifts, the pen changes or a closed shape is
 * stored. ReadHpgl then keeps the requested layers and measures their extent. WriteHpgl flattens
 * the output runs into integer SP, PU and PD commands.
 */
#include "exchange/formats/hpgl.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "exchange/formats/curve_fit.h"
#include "exchange/formats/galaxy_paths.h"

namespace qm::exchange::formats {
namespace {

// The bound that CheckCoordinate, CheckPosition, CheckAll and WriteHpgl apply to every parameter
// and position.
constexpr double kMaxCoordinate = 1073741824.0;  // 2^30 plotter (or user) units
// Numbers with more digits than this are rejected rather than parsed.
constexpr int kMaxDigits = 20;
// A cap on the total number of vertices across all paths of one file, tallied by CountVertices.
constexpr long long kMaxVertices = 20'000'000;
constexpr double kPi = std::numbers::pi;

// Only ASCII letters count, so the test does not change with the locale the way isalpha can.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsSeparator(unsigned char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; }

// ReadHpgl copies this status and message into the report when Run fails.
struct TFail {
  TConvertStatus status;
  std::string message;
};

// Single-pass reader over the input bytes. Each command updates the plotter state and appends
// vertices to path_. Finished paths go to layers_, with one layer per pen. The first error stops
// the run and is kept in fail_.
class THpglReader {
 public:
  THpglReader(std::string_view bytes, const TReadOptions& options, TConvertReport& report)
      : s_(bytes), options_(options), report_(report) {}

  // Parses the whole input into layers_; false with fail_ set on an error.
  bool Run() {
    while (true) {
      SkipSpace();
      if (pos_ >= s_.size()) break;
      const unsigned char c = s_[pos_];
      // Semicolons and NUL bytes between commands carry no meaning and are passed over.
      if (c == ';' || c == 0) {
        ++pos_;
        continue;
      }
      if (c == 0x1b) {  // device control and printer-language escapes
        SkipEscape();
        continue;
      }
      // The rest of the job-language line is skipped. Its newline is consumed by SkipSpace on the
      // next pass.
      if (c == '@' && s_.substr(pos_, 4) == "@PJL") {  // job-language lines
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
        continue;
      }
      // Every command is two letters. A single letter at the end of the input is treated as an
      // error too.
      if (!IsLetter(c) || pos_ + 1 >= s_.size() || !IsLetter(static_cast<unsigned char>(s_[pos_ + 1])))
        return Error("unexpected character");
      // Upper-casing lets "pd" and "PD" reach the same branch of Command.
      std::string cmd{static_cast<char>(std::toupper(c)), static_cast<char>(std::toupper(s_[pos_ + 1]))};
      // cmdPos_ marks the command's start so that errors about the whole command can point there.
      cmdPos_ = pos_;
      pos_ += 2;
      if (!Command(cmd)) return false;
    }
    // Flushes a path still open at the end of the input, since no pen-up may follow it.
    EndPath();
    return true;
  }

  // Public so that ReadHpgl can read the outcome after Run.
  TFail fail_{TConvertStatus::Ok, {}};
  std::vector<TForeignLayer> layers_;

 private:
  // --- errors ---
  bool Error(const std::string& what, std::size_t at = std::string::npos) {
    // Without an explicit position, the error points at the byte being read.
    if (at == std::string::npos) at = pos_;
    fail_ = {TConvertStatus::Malformed, "byte " + std::to_string(at) + ": " + what};
    return false;
  }
  // NotSupported marks valid input that this reader declines, as distinct from Malformed input.
  bool Refuse(const std::string& cmd, const std::string& why) {
    fail_ = {TConvertStatus::NotSupported,
             "byte " + std::to_string(cmdPos_) + ": " + cmd + " is not supported (" + why + ")"};
    return false;
  }

  // --- lexing ---
  void SkipSpace() {
    while (pos_ < s_.size() && (IsSeparator(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == 0)) ++pos_;
  }

  // Printer-language and device-control escapes around the plot: ESC and
  // one character of 48–126 is whole (ESC E); after ESC and a character of
  // 33–47 ('%', '.', '&', ...) parameters run to a capital letter or ':'.
  void SkipEscape() {
    // Example: for ESC % 1 B, the kind is '%' (37), so '1' is skipped and 'B' ends the escape. For
    // ESC E the kind 'E' is at least 48, so the escape ends at once.
    ++pos_;  // ESC
    if (pos_ >= s_.size()) return;
    const unsigned char kind = s_[pos_++];
    if (kind >= 48) return;
    while (pos_ < s_.size()) {
      const unsigned char c = s_[pos_];
      // A following ESC is left in place for Run to handle as a new escape.
      if (c == 0x1b) return;
      ++pos_;
      if ((c >= '@' && c <= '^') || c == ':') return;
    }
  }

  // The next parameter of the current command: false (and ok_ true) at its
  // end; false with ok_ false on an error.
  bool Number(double& v) {
    SkipSpace();
    if (pos_ >= s_.size()) return false;
    const unsigned char c = s_[pos_];
    if (c == ';') {
      ++pos_;
      return false;
    }
    // A letter or ESC begins the next command. It is left unconsumed so that Run can parse it.
    if (IsLetter(c) || c == 0x1b) return false;
    const std::size_t start = pos_;
    std::size_t p = pos_;
    if (s_[p] == '+' || s_[p] == '-') ++p;
    const std::size_t digitsAt = p;
    // fraction counts the digits after the point, or is -1 if there is no point. points counts
    // every '.' seen, so "1.2.3" can be caught later.
    int digits = 0, fraction = -1, points = 0;
    std::uint64_t mantissa = 0;
    while (p < s_.size() && ((s_[p] >= '0' && s_[p] <= '9') || s_[p] == '.')) {
      if (s_[p] == '.') {
        ++points;
        fraction = 0;
      } else {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(s_[p] - '0');
        ++digits;
        if (fraction >= 0) ++fraction;
      }
      ++p;
    }
    // Rejects a bare sign, or points with no digits such as "-" or ".".
    if (p == digitsAt || digits == 0) {
      ok_ = Error("a number was expected");
      return false;
    }
    if (digits > kMaxDigits) {
      ok_ = Error("number of more than 20 digits", start);
      return false;
    }
    // Fifteen digits stay below 2^53, so the mantissa converts exactly. Example: "12.5" gives
    // mantissa 125 and fraction 1, so v = 125 / 10 = 12.5.
    if (digits <= 15 && points <= 1) {
      // An exact integer divided by an exact power of ten is correctly
      // rounded, as from_chars would give.
      static constexpr double kTen[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double m = static_cast<double>(mantissa);
      v = fraction > 0 ? m / kTen[fraction] : m;
      if (s_[start] == '-') v = -v;
      numPos_ = start;
      pos_ = p;
      return true;
    }
    // from_chars does not accept a leading '+', so the sign is stepped over. Inputs with two
    // points reach here, and "1.2.3" fails because from_chars stops before the second point.
    const char* first = s_.data() + (s_[start] == '+' ? start + 1 : start);
    const auto res = std::from_chars(first, s_.data() + p, v);
    if (res.ec != std::errc() || res.ptr != s_.data() + p) {
      ok_ = Error("malformed number", start);
      return false;
    }
    numPos_ = start;
    pos_ = p;
    return true;
  }

  // Reads all parameters of the command (small commands only).
  bool Params(std::vector<double>& out, std::size_t max = 16) {
    out.clear();
    double v;
    // Number only writes ok_ on an error, so it must start true for each list.
    ok_ = true;
    while (Number(v)) {
      if (out.size() >= max) return Error("too many parameters");
      out.push_back(v);
    }
    return ok_;
  }

  bool CheckCoordinate(double v) {
    // Written as a negated comparison so that a NaN also fails the test.
    if (!(std::fabs(v) <= kMaxCoordinate)) return Error("coordinate beyond ±2^30", numPos_);
    return true;
  }

  // --- transforms: user units → plotter units (scaling), plotter → mm ---
  void Plotter(double ux, double uy, double& px, double& py) const {
    // Affine map set by SC. After IN, DF or an SC with no parameters it is the identity.
    px = ax_ * ux + bx_;
    py = ay_ * uy + by_;
  }
  void PlotterDelta(double dx, double dy, double& px, double& py) const {
    // Relative moves map without the offset. PR adds the result to the current point.
    px = ax_ * dx;
    py = ay_ * dy;
  }
  void User(double px, double py, double& ux, double& uy) const {
    // Inverse of Plotter. Scale never sets a zero factor, so the division is defined.
    ux = (px - bx_) / ax_;
    uy = (py - by_) / ay_;
  }
  TCurvePoint Mm(double px, double py) const {
    double x = px, y = py;
    // Rotation is applied only here, on the way out. Example: RO 90 turns plotter point (10, 0)
    // into (0, 10) before the division into millimetres.
    switch (rotation_) {
      case 90: x = -py, y = px; break;
      case 180: x = -px, y = -py; break;
      case 270: x = py, y = -px; break;
      default: break;
    }
    return {x / kHpglUnitsPerMm, y / kHpglUnitsPerMm};
  }
  // True when both axes scale equally in magnitude, within a relative 1e-12. Then a user circle
  // stays a circle in plotter units, and arcs can be kept as exact bulges.
  bool Similar() const { return std::fabs(std::fabs(ax_) - std::fabs(ay_)) <= 1e-12 * std::fabs(ax_); }
  // A mirrored axis reverses the turning direction, so bulge signs must flip. This returns the
  // factor for that.
  double Handedness() const { return ax_ * ay_ < 0 ? -1 : 1; }

  bool CheckPosition(double px, double py) {
    if (!(std::fabs(px) <= kMaxCoordinate && std::fabs(py) <= kMaxCoordinate))
      return Error("position beyond ±2^30 plotter units", numPos_);
    return true;
  }

  // --- output ---
  TForeignLayer& Layer() {
    // penLayer_ stores an index rather than a reference, because push_back may move layers_.
    auto it = penLayer_.find(pen_);
    if (it == penLayer_.end()) {
      TForeignLayer layer;
      layer.name = "Pen " + std::to_string(pen_);
      // A new pen gets a layer named after its number, with that number as its colour index.
      layer.color = {TForeignColor::Kind::Index, pen_, 0};
      layers_.push_back(std::move(layer));
      it = penLayer_.emplace(pen_, layers_.size() - 1).first;
    }
    return layers_[it->second];
  }

  // Adds n vertices to the running total across the whole file and fails once the total passes
  // kMaxVertices.
  bool CountVertices(std::size_t n) {
    vertices_ += static_cast<long long>(n);
    if (vertices_ > kMaxVertices) {
      fail_ = {TConvertStatus::LimitExceeded, "byte " + std::to_string(cmdPos_) + ": more than 20 million points"};
      return false;
    }
    return true;
  }

  void EndPath() {
    // A path with fewer than two vertices is only a move and is dropped.
    if (path_.vertices.size() >= 2) {
      const TForeignVertex& a = path_.vertices.front();
      const TForeignVertex& b = path_.vertices.back();
      // A path that returns to its start becomes closed, and its repeated end vertex is removed.
      // Example: a square drawn back to its corner goes from 5 vertices to 4, closed. Two equal
      // vertices stay an open path.
      if (path_.vertices.size() > 2 && a.x == b.x && a.y == b.y) {
        path_.vertices.pop_back();
        path_.closed = true;
      }
      Layer().paths.push_back(std::move(path_));
    }
    path_ = {};
  }

  // Flushes the open path first so that paths keep their drawing order. Then the complete closed
  // shape is added.
  void Store(TForeignPath&& closed) {
    EndPath();
    Layer().paths.push_back(std::move(closed));
  }

  void StartIfEmpty() {
    // A path begins at the current point. The first drawn segment therefore needs that point as
    // its first vertex.
    if (path_.vertices.empty()) {
      const TCurvePoint p = Mm(px_, py_);
      path_.vertices.push_back({p.x, p.y, 0});
    }
  }

  // Moves (pen up) or draws (pen down) to plotter point (px, py).
  bool To(double px, double py, bool down) {
    // The limit check runs before any state changes, so a failing move leaves the current point
    // unchanged.
    if (!CheckPosition(px, py)) return false;
    if (down) {
      StartIfEmpty();
      const TCurvePoint p = Mm(px, py);
      path_.vertices.push_back({p.x, p.y, 0});
      if (!CountVertices(1)) return false;
    } else {
      // Lifting the pen ends the path, but the current point still moves to (px, py).
      EndPath();
    }
    px_ = px, py_ = py;
    return true;
  }

  // An arc about user centre (ucx, ucy) from the current point, sweeping
  // `sweepDeg` degrees (positive counter-clockwise in user space).
  bool Arc(double ucx, double ucy, double sweepDeg) {
    if (!std::isfinite(sweepDeg)) return Error("bad sweep angle", numPos_);
    // Sweeps beyond one turn are clamped to a single full turn.
    sweepDeg = std::clamp(sweepDeg, -360.0, 360.0);
    double ux, uy;
    User(px_, py_, ux, uy);
    const double r = std::hypot(ux - ucx, uy - ucy);
    const double a0 = std::atan2(uy - ucy, ux - ucx);
    const double sweep = sweepDeg * kPi / 180;
    const double a1 = a0 + sweep;
    double ex, ey;
    Plotter(ucx + r * std::cos(a1), ucy + r * std::sin(a1), ex, ey);
    // For a full turn the end point is set to the start itself, so cos and sin rounding cannot
    // leave a gap.
    if (std::fabs(sweepDeg) == 360) ex = px_, ey = py_;
    if (!CheckPosition(ex, ey)) return false;
    double cpx, cpy;
    Plotter(ucx, ucy, cpx, cpy);
    if (!CheckPosition(cpx, cpy)) return false;
    // With the pen up, an arc only moves the current point to its end.
    if (!down_) return To(ex, ey, false);
    if (r == 0 || sweep == 0) return true;  // draws nothing and stays
    StartIfEmpty();
    if (Similar()) {
      // The arc is cut into pieces of at most 180 degrees each. Example: 270 degrees gives 1.5, so
      // n = 2 pieces of 135 degrees. Exactly 180 degrees gives n = 1, because the 1e-9 keeps
      // rounding from adding a piece.
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepDeg) / 180 - 1e-9)));
      const double bulge = std::tan(sweep / n / 4) * Handedness();
      for (int i = 1; i <= n; ++i) {
        // The bulge belongs to the vertex where its piece starts.
        path_.vertices.back().bulge = bulge;
        double qx, qy;
        const double a = a0 + sweep * i / n;
        if (i == n) {
          // The last vertex reuses ex and ey, so it matches the new current point exactly.
          qx = ex, qy = ey;
        } else {
          Plotter(ucx + r * std::cos(a), ucy + r * std::sin(a), qx, qy);
        }
        const TCurvePoint q = Mm(qx, qy);
        path_.vertices.push_back({q.x, q.y, 0});
      }
      if (!CountVertices(static_cast<std::size_t>(n))) return false;
    } else {
      // Unequal axis scales turn the circle into an ellipse, which a bulge cannot express. The
      // mapped curve goes to AppendCurve, and its new vertices are counted by the change in size.
      const std::size_t before = path_.vertices.size();
      AppendCurve(
          path_,
          [&](double t) {
            double qx, qy;
            Plotter(ucx + r * std::cos(a0 + sweep * t), ucy + r * std::sin(a0 + sweep * t), qx, qy);
            return Mm(qx, qy);
          },
          0, 1, options_.curveTolerance);
      if (!CountVertices(path_.vertices.size() - before)) return false;
    }
    px_ = ex, py_ = ey;
    return true;
  }

  // A closed circle of user radius r about the current point, as two half
  // arcs (or fitted pieces when scaling is not uniform).
  bool Circle(double r) {
    // The current point is the centre. The circle is stored as its own closed path, whatever the
    // pen state, and the current point does not move.
    r = std::fabs(r);
    if (r == 0) return true;
    double ux, uy;
    User(px_, py_, ux, uy);
    TForeignPath c;
    c.closed = true;
    if (Similar()) {
      double x0, y0, x1, y1;
      Plotter(ux + r, uy, x0, y0);
      Plotter(ux - r, uy, x1, y1);
      if (!CheckPosition(x0, y0) || !CheckPosition(x1, y1)) return false;
      const TCurvePoint a = Mm(x0, y0), b = Mm(x1, y1);
      // Two half circles, each with bulge 1 (tan of 180 degrees / 4), from the right side of the
      // circle to the left side and back.
      c.vertices = {{a.x, a.y, 1}, {b.x, b.y, 1}};
    } else {
      AppendCurve(
          c,
          [&](double t) {
            double qx, qy;
            Plotter(ux + r * std::cos(2 * kPi * t), uy + r * std::sin(2 * kPi * t), qx, qy);
            return Mm(qx, qy);
          },
          0, 1, options_.curveTolerance);
      // In the curve-fit case the last fitted vertex repeats the first one, and the closed flag
      // makes it redundant.
      if (c.vertices.size() > 2) c.vertices.pop_back();  // the end is the start
    }
    if (!CountVertices(c.vertices.size())) return false;
    Store(std::move(c));
    return true;
  }

  // An outline from the current point to the opposite corner (ux1, uy1), all in user units. It is
  // stored closed, and the current point is left in place.
  bool Rectangle(double ux1, double uy1) {
    double ux0, uy0;
    User(px_, py_, ux0, uy0);
    TForeignPath rect;
    rect.closed = true;
    for (const auto& [x, y] : {std::pair{ux0, uy0}, {ux1, uy0}, {ux1, uy1}, {ux0, uy1}}) {
      double qx, qy;
      Plotter(x, y, qx, qy);
      if (!CheckPosition(qx, qy)) return false;
      const TCurvePoint q = Mm(qx, qy);
      rect.vertices.push_back({q.x, q.y, 0});
    }
    if (!CountVertices(4)) return false;
    Store(std::move(rect));
    return true;
  }

  // u holds the start point and three further points in user units. They are mapped to plotter
  // units first. The map is affine, so the curve of the mapped points is the mapped curve.
  bool Bezier(const double (&u)[8]) {
    double p[8];
    for (int i = 0; i < 4; ++i) {
      Plotter(u[2 * i], u[2 * i + 1], p[2 * i], p[2 * i + 1]);
      if (!CheckPosition(p[2 * i], p[2 * i + 1])) return false;
    }
    // With the pen up, only the end point matters, and the pen moves there.
    if (!down_) return To(p[6], p[7], false);
    StartIfEmpty();
    const std::size_t before = path_.vertices.size();
    AppendCurve(
        path_,
        [&](double t) {
          const double s = 1 - t;
          const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
          return Mm(b0 * p[0] + b1 * p[2] + b2 * p[4] + b3 * p[6], b0 * p[1] + b1 * p[3] + b2 * p[5] + b3 * p[7]);
        },
        0, 1, options_.curveTolerance);
    if (!CountVertices(path_.vertices.size() - before)) return false;
    px_ = p[6], py_ = p[7];
    return true;
  }

  void ResetScaling() {
    ax_ = ay_ = 1;
    bx_ = by_ = 0;
  }

  void SelectPen(int pen) {
    // Selecting the same pen again leaves the open path intact. Changing the pen ends it, so that
    // each path belongs to one pen's layer.
    if (pen == pen_) return;
    EndPath();
    pen_ = pen;
  }

  // --- commands ---
  bool Command(const std::string& cmd) {
    std::vector<double> v;
    if (cmd == "PU" || cmd == "PD" || cmd == "PA" || cmd == "PR") {
      ++report_.read[cmd];
      if (cmd == "PU" || cmd == "PD") {
        const bool down = cmd == "PD";
        // The open path ends only when the pen goes from down to up.
        if (down != down_ && !down) EndPath();
        down_ = down;
      } else {
        relative_ = cmd == "PR";
      }
      double x, y;
      ok_ = true;
      while (Number(x)) {
        if (!CheckCoordinate(x)) return false;
        // Number returning false with ok_ true means the list ended after an x, which leaves the
        // pair incomplete.
        if (!Number(y)) return ok_ ? Error("a coordinate pair lacks its y") : false;
        if (!CheckCoordinate(y)) return false;
        double qx, qy;
        // Relative steps use PlotterDelta and are added to the current point. Example: at plotter
        // (100, 50) with unit scaling, PR 10,-5 goes to (110, 45).
        if (relative_) {
          PlotterDelta(x, y, qx, qy);
          qx += px_, qy += py_;
        } else {
          Plotter(x, y, qx, qy);
        }
        if (!To(qx, qy, down_)) return false;
      }
      return ok_;
    }
    if (cmd == "AA" || cmd == "AR") {
      ++report_.read[cmd];
      if (!Params(v) || !CheckAll(v)) return false;
      if (v.size() < 3) return Error(cmd + " needs a centre and a sweep", cmdPos_);
      // Only the first three parameters are used. Any further ones are read and checked but
      // ignored.
      double cx = v[0], cy = v[1];
      if (cmd == "AR") {
        double ux, uy;
        User(px_, py_, ux, uy);
        // For AR the centre is an offset from the current point, in user units.
        cx += ux, cy += uy;
      }
      return Arc(cx, cy, v[2]);
    }
    if (cmd == "CI") {
      ++report_.read[cmd];
      if (!Params(v) || !CheckAll(v)) return false;
      if (v.empty()) return Error("CI needs a radius", cmdPos_);
      return Circle(v[0]);
    }
    if (cmd == "EA" || cmd == "ER") {
      ++report_.read[cmd];
      if (!Params(v) || !CheckAll(v)) return false;
      if (v.size() < 2) return Error(cmd + " needs a corner", cmdPos_);
      double x = v[0], y = v[1];
      if (cmd == "ER") {
        double ux, uy;
        User(px_, py_, ux, uy);
        x += ux, y += uy;
      }
      return Rectangle(x, y);
    }
    if (cmd == "BZ" || cmd == "BR") {
      ++report_.read[cmd];
      double u[8];
      ok_ = true;
      while (true) {
        // Each curve starts at the current point, which Bezier advances to the curve's end before
        // the next group of six numbers is read.
        User(px_, py_, u[0], u[1]);
        int n = 0;
        double val;
        while (n < 6 && Number(val)) {
          if (!CheckCoordinate(val)) return false;
          // For BR, n % 2 selects the start x or y, so each point is relative to that curve's
          // start. Example: from (5, 5), "BR 10,0" puts the first point at (15, 5).
          u[2 + n] = cmd == "BR" ? val + u[n % 2] : val;
          ++n;
        }
        if (!ok_) return false;
        // No numbers left means the list of curves is finished.
        if (n == 0) return true;
        if (n < 6) return Error(cmd + " needs three points per curve", cmdPos_);
        if (!Bezier(u)) return false;
      }
    }
    if (cmd == "SP") {
      ++report_.read[cmd];
      if (!Params(v) || !CheckAll(v)) return false;
      // SP with no number selects pen 0.
      const double pen = v.empty() ? 0 : v[0];
      if (pen < 0 || pen > 32767) return Error("pen number out of range", cmdPos_);
      SelectPen(static_cast<int>(pen));
      return true;
    }
    if (cmd == "IN" || cmd == "DF") {
      ++report_.read[cmd];
      if (!Params(v)) return false;
      // IN and DF both end the path, return to absolute mode, reset scaling and restore the ETX
      // text terminator. Only IN also lifts the pen, clears rotation and P1/P2, and moves to the
      // origin.
      EndPath();
      relative_ = false;
      ResetScaling();
      if (cmd == "IN") {
        down_ = false;
        rotation_ = 0;
        ipSet_ = false;
        px_ = py_ = 0;
      }
      terminator_ = 0x03;
      return true;
    }
    if (cmd == "IP") return InputP1P2();
    if (cmd == "SC") return Scale();
    if (cmd == "RO") {
      ++report_.read[cmd];
      if (!Params(v) || !CheckAll(v)) return false;
      const double a = v.empty() ? 0 : v[0];
      // Other angles would need a general rotation, which Mm does not apply.
      if (a != 0 && a != 90 && a != 180 && a != 270) return Refuse("RO", "only 0, 90, 180 and 270 degrees");
      EndPath();
      rotation_ = static_cast<int>(a);
      return true;
    }
    if (cmd == "PE") return Encoded();
    if (cmd == "LB" || cmd == "WD" || cmd == "BL") {
      ++report_.skipped[cmd];
      // Text is not converted. Everything up to and including the current terminator is passed
      // over.
      const std::size_t end = s_.find(static_cast<char>(terminator_), pos_);
      if (end == std::string_view::npos) return Error(cmd + " text without its terminator", cmdPos_);
      pos_ = end + 1;
      return true;
    }
    if (cmd == "DT") {
      ++report_.read[cmd];
      // The next byte becomes the terminator. A ';' or the end of the input restores ETX.
      if (pos_ < s_.size() && s_[pos_] != ';') {
        terminator_ = static_cast<unsigned char>(s_[pos_++]);
      } else {
        terminator_ = 0x03;
      }
      return Skip();
    }
    if (cmd == "SM") {  // symbol mode: one character
      ++report_.skipped[cmd];
      if (pos_ < s_.size() && s_[pos_] != ';') ++pos_;
      return Skip();
    }
    static const std::map<std::string, const char*> refused = {
        {"EW", "edge wedge"},          {"WG", "filled wedge"},
        {"RA", "filled rectangle"},    {"RR", "filled rectangle"},
        {"PM", "polygon mode"},        {"IR", "scaling points relative to the paper"},
    };
    // Commands that would draw filled or paper-relative shapes stop the conversion. Any other
    // unknown command is counted as skipped and its parameters are passed over.
    if (auto it = refused.find(cmd); it != refused.end()) return Refuse(cmd, it->second);
    ++report_.skipped[cmd];
    return Skip();
  }

  bool CheckAll(const std::vector<double>& v) {
    // Errors point at the command start, because the value's own position is not kept.
    for (double x : v)
      if (!(std::fabs(x) <= kMaxCoordinate)) return Error("value beyond ±2^30", cmdPos_);
    return true;
  }

  // Skips an ignored command's parameters: numbers and quoted strings.
  bool Skip() {
    while (pos_ < s_.size()) {
      const unsigned char c = s_[pos_];
      if (c == ';') {
        ++pos_;
        return true;
      }
      // A letter or ESC is left unconsumed so that Run can read it as the next command.
      if (IsLetter(c) || c == 0x1b) return true;
      // Quoted strings are skipped whole, so letters inside them do not start a command.
      if (c == '"') {
        const std::size_t end = s_.find('"', pos_ + 1);
        if (end == std::string_view::npos) return Error("unterminated string");
        pos_ = end + 1;
        continue;
      }
      ++pos_;
    }
    return true;
  }

  bool InputP1P2() {
    ++report_.read["IP"];
    std::vector<double> v;
    if (!Params(v) || !CheckAll(v)) return false;
    // IP with no parameters returns to the plotter's own P1 and P2, which this reader does not
    // know. A later SC is then refused.
    if (v.empty()) {
      ipSet_ = false;
      return true;
    }
    if (v.size() == 2) {
      if (!ipSet_) return Refuse("IP", "one point moves the plotter's own P1 and P2");
      // Moving P1 also shifts P2 by the same amount, so the frame keeps its size. Example: P1 (0,
      // 0) and P2 (100, 50) followed by IP 10,10 give P2 (110, 60).
      p2x_ += v[0] - p1x_, p2y_ += v[1] - p1y_;
      p1x_ = v[0], p1y_ = v[1];
      return true;
    }
    if (v.size() != 4) return Error("IP needs two or four numbers", cmdPos_);
    p1x_ = v[0], p1y_ = v[1], p2x_ = v[2], p2y_ = v[3];
    ipSet_ = true;
    return true;
  }

  bool Scale() {
    ++report_.read["SC"];
    std::vector<double> v;
    if (!Params(v) || !CheckAll(v)) return false;
    if (v.empty()) {
      ResetScaling();
      return true;
    }
    if (v.size() != 4 && v.size() != 5 && v.size() != 7) return Error("SC needs 4, 5 or 7 numbers", cmdPos_);
    // The scaling is worked out from the P1 and P2 set at this moment. A later IP does not
    // recompute it.
    if (!ipSet_) return Refuse("SC", "scaling without IP depends on the plotter's paper");
    const int type = v.size() >= 5 ? static_cast<int>(v[4]) : 0;
    if (type == 2) {
      if (v[1] == 0 || v[3] == 0) return Error("SC factor of 0", cmdPos_);
      // Type 2 takes v[1] and v[3] as the factors directly. The offsets make user (v[0], v[2])
      // land on P1.
      ax_ = v[1], ay_ = v[3];
      bx_ = p1x_ - ax_ * v[0], by_ = p1y_ - ay_ * v[2];
      return true;
    }
    if (type != 0 && type != 1) return Error("SC type must be 0, 1 or 2", cmdPos_);
    if (v[1] == v[0] || v[3] == v[2] || p2x_ == p1x_ || p2y_ == p1y_) return Error("SC range of 0", cmdPos_);
    // Type 0 maps xmin..xmax onto P1x..P2x. Example: P1x 0, P2x 1000 and SC 0,100 give sx = 10,
    // and xmin 0 lands on 0.
    double sx = (p2x_ - p1x_) / (v[1] - v[0]);
    double sy = (p2y_ - p1y_) / (v[3] - v[2]);
    double ox = 0, oy = 0;
    if (type == 1) {
      const double left = v.size() == 7 ? v[5] : 50, bottom = v.size() == 7 ? v[6] : 50;
      // Type 1 uses the smaller factor on both axes and places the leftover space by the left and
      // bottom percentages. Example: P1 (0, 0), P2 (1000, 500) and SC 0,100,0,100,1 give sx 10 and
      // sy 5, so s = 5. The default 50% then shifts x by (1000 - 500) * 0.5 = 250.
      const double s = std::min(std::fabs(sx), std::fabs(sy));
      sx = std::copysign(s, sx), sy = std::copysign(s, sy);
      ox = ((p2x_ - p1x_) - sx * (v[1] - v[0])) * left / 100;
      oy = ((p2y_ - p1y_) - sy * (v[3] - v[2])) * bottom / 100;
    }
    ax_ = sx, ay_ = sy;
    bx_ = p1x_ + ox - ax_ * v[0];
    by_ = p1y_ + oy - ay_ * v[2];
    return true;
  }

  // HP-GL/2 encoded polylines: base-64 (or base-32 after '7') numbers with
  // the sign in the lowest bit, flags for pen up ('<'), absolute ('='), pen
  // select (':') and fractional bits ('>').
  bool Encoded() {
    ++report_.read["PE"];
    bool base32 = false, up = false, absolute = false;
    int fraction = 0;
    // next says what the next decoded number means. The ':' and '>' flags apply to one number
    // only.
    enum { kCoord, kPen, kFraction } next = kCoord;
    double pending = 0;
    bool havePending = false;
    while (true) {
      if (pos_ >= s_.size()) return Error("PE without its ';'", cmdPos_);
      const unsigned char c = s_[pos_];
      if (c == ';') {
        ++pos_;
        break;
      }
      // Control characters, spaces and DEL may appear anywhere in PE data and are ignored.
      if (c <= 32 || c == 127) {
        ++pos_;
        continue;
      }
      // Base 32 stays on for the rest of this PE command.
      if (c == '7') {
        base32 = true, ++pos_;
        continue;
      }
      if (c == ':' || c == '<' || c == '>' || c == '=') {
        // Flags may only appear between pairs, never between an x and its y.
        if (havePending) return Error("PE flag inside a coordinate pair");
        if (c == ':') next = kPen;
        if (c == '>') next = kFraction;
        if (c == '<') up = true;
        if (c == '=') absolute = true;
        ++pos_;
        continue;
      }
      // One number.
      const std::size_t start = pos_;
      std::uint64_t value = 0;
      int shift = 0;
      const int bits = base32 ? 5 : 6;
      while (true) {
        if (pos_ >= s_.size()) return Error("PE number without its end", start);
        const unsigned char d = s_[pos_];
        int digit;
        bool last;
        // Each character carries one digit. Its range shows whether it ends the number, and digits
        // are stacked from the lowest bits upward. Example in base 64: the single final character
        // 193 gives digit 2, so the value is 2.
        if (base32) {
          if (d >= 63 && d <= 94) digit = d - 63, last = false;
          else if (d >= 95 && d <= 126) digit = d - 95, last = true;
          else return Error("bad PE character");
        } else {
          if (d >= 63 && d <= 126) digit = d - 63, last = false;
          else if (d >= 191 && d <= 254) digit = d - 191, last = true;
          else return Error("bad PE character");
        }
        // Capping the shift at 42 keeps the value within 48 bits, well inside uint64_t.
        if (shift > 42) return Error("PE number too long", start);
        value |= static_cast<std::uint64_t>(digit) << shift;
        shift += bits;
        ++pos_;
        if (last) break;
      }
      const double magnitude = static_cast<double>(value >> 1);
      // The lowest bit is the sign. Example: value 3 gives magnitude 1 and n = -1.
      const double n = (value & 1) ? -magnitude : magnitude;
      numPos_ = start;
      if (next == kPen) {
        if (n < 0 || n > 32767) return Error("pen number out of range", start);
        SelectPen(static_cast<int>(n));
        next = kCoord;
        continue;
      }
      if (next == kFraction) {
        if (n < -26 || n > 26) return Error("PE fractional bits out of range", start);
        fraction = static_cast<int>(n);
        next = kCoord;
        continue;
      }
      // With fractional bits set, a coordinate is divided by 2^fraction. Example: fraction 2 turns
      // 10 into 2.5.
      const double coord = std::ldexp(n, -fraction);
      if (!CheckCoordinate(coord)) return false;
      if (!havePending) {
        pending = coord, havePending = true;
        continue;
      }
      havePending = false;
      double qx, qy;
      if (absolute) {
        Plotter(pending, coord, qx, qy);
      } else {
        PlotterDelta(pending, coord, qx, qy);
        qx += px_, qy += py_;
      }
      // Each pair is drawn unless '<' came before it, so the pen is left down after a drawn pair.
      // The '<' and '=' flags apply only to this pair.
      down_ = !up;
      if (!To(qx, qy, down_)) return false;
      up = absolute = false;
    }
    // The ';' arrived after an x whose y never came.
    if (havePending) return Error("PE coordinate pair lacks its y", cmdPos_);
    return true;
  }

  std::string_view s_;
  const TReadOptions& options_;
  TConvertReport& report_;
  // numPos_ is the start of the last number read, used by errors about that number.
  std::size_t pos_ = 0, cmdPos_ = 0, numPos_ = 0;
  bool ok_ = true;

  // Rotation is applied only in Mm, so the current point and the scaling stay in the unrotated
  // frame.
  double px_ = 0, py_ = 0;  // plotter units, before rotation
  bool down_ = false, relative_ = false;
  int pen_ = 1;
  // Plotter point = (ax_ * ux + bx_, ay_ * uy + by_).
  double ax_ = 1, ay_ = 1, bx_ = 0, by_ = 0;  // user → plotter units
  bool ipSet_ = false;
  double p1x_ = 0, p1y_ = 0, p2x_ = 0, p2y_ = 0;
  int rotation_ = 0;
  // The byte that ends LB, WD and BL text. DT changes it, and IN or DF restores ETX.
  unsigned char terminator_ = 0x03;
  long long vertices_ = 0;

  TForeignPath path_;
  std::map<int, std::size_t> penLayer_;
};

}  // namespace

// The file path is not used. Only the bytes are read.
TConvertStatus ReadHpgl(const std::filesystem::path&, std::string_view bytes, const TReadOptions& options,
                        TForeignModel& model, TConvertReport& report) {
  report.format = "hpgl";
  report.units = "plotter units";
  report.scale = 1 / kHpglUnitsPerMm;
  THpglReader reader(bytes, options, report);
  // On failure nothing is copied into the model, and the report carries the reader's status and
  // message.
  if (!reader.Run()) {
    report.status = reader.fail_.status;
    report.message = reader.fail_.message;
    return report.status;
  }
  std::vector<TForeignLayer> layers;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (auto& layer : reader.layers_) {
    // An empty layer list keeps every pen. Otherwise only layers whose "Pen n" name is listed are
    // kept.
    if (!options.layers.empty() &&
        std::find(options.layers.begin(), options.layers.end(), layer.name) == options.layers.end())
      continue;
    // The extent covers vertices only, in millimetres after rotation. Layers are created only when
    // a path is added, so each kept layer adds at least one vertex.
    for (const auto& p : layer.paths)
      for (const auto& v : p.vertices) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
      }
    layers.push_back(std::move(layer));
  }
  if (layers.empty()) {
    report.status = TConvertStatus::NothingConvertible;
    report.message = "no geometry in the plot file";
    return report.status;
  }
  report.extent = std::array<double, 4>{x0, y0, x1, y1};
  model.layers = std::move(layers);
  return TConvertStatus::Ok;
}

namespace {

void AppendInt(std::string& out, long long v) {
  char buf[24];
  // 24 bytes hold any long long, which needs at most 20 characters.
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

}  // namespace

TConvertStatus WriteHpgl(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                         TConvertReport& report) {
  report.format = "hpgl";
  report.units = "plotter units";
  report.scale = 1 / kHpglUnitsPerMm;
  // Conic splines are fitted within 0.01 mm, and bulge arcs are flattened so that no chord strays
  // more than one plotter unit.
  const std::vector<TOutGroup> groups = CollectOutput(galaxy, options.unitFactor, 0.01, report);
  std::string s = "IN;\n";
  long long pu = 0, pd = 0, sp = 0;
  bool negative = false;
  std::vector<TCurvePoint> pts;
  const double sagitta = 1 / kHpglUnitsPerMm;
  for (const TOutGroup& g : groups) {
    if (g.runs.empty()) continue;
    s += "SP";
    // Colour indices below 1 are plotted with pen 1.
    AppendInt(s, g.colour >= 1 ? g.colour : 1);
    s += ";\n";
    ++sp;
    for (const TOutRun& run : g.runs) {
      pts.clear();
      // A run starts at its first piece's start. FlattenArc leaves out each arc's start, so
      // consecutive pieces add no duplicate points.
      pts.push_back({run.pieces.front().x1, run.pieces.front().y1});
      for (const TOutPiece& p : run.pieces) {
        switch (p.kind) {
          case TOutPiece::Kind::Line: pts.push_back({p.x2, p.y2}); break;
          case TOutPiece::Kind::Arc: FlattenArc(p.x1, p.y1, p.x2, p.y2, p.bulge, sagitta, pts); break;
          case TOutPiece::Kind::Circle:
            // A circle becomes two half arcs with bulge 1: right to left, then back to the right.
            FlattenArc(p.cx + p.r, p.cy, p.cx - p.r, p.cy, 1, sagitta, pts);
            FlattenArc(p.cx - p.r, p.cy, p.cx + p.r, p.cy, 1, sagitta, pts);
            break;
        }
      }
      long long lastX = 0, lastY = 0;
      for (std::size_t i = 0; i < pts.size(); ++i) {
        // Coordinates are rounded to whole plotter units. A point outside the range stops the
        // whole write.
        const double fx = std::round(pts[i].x * kHpglUnitsPerMm), fy = std::round(pts[i].y * kHpglUnitsPerMm);
        if (!(std::fabs(fx) <= kMaxCoordinate && std::fabs(fy) <= kMaxCoordinate)) {
          report.status = TConvertStatus::LimitExceeded;
          report.message = "a coordinate of layer \"" + g.name + "\" lies beyond the plotter's range";
          return report.status;
        }
        const auto x = static_cast<long long>(fx), y = static_cast<long long>(fy);
        negative = negative || x < 0 || y < 0;
        // The first point becomes "PU x,y", the second ";PDx,y", and the rest ",x,y". For example:
        // PU0,0;PD10,0,10,5;
        if (i == 0) {
          s += "PU";
          ++pu;
        } else if (i == 1) {
          s += ";PD";
          ++pd;
        } else {
          // After the first drawn point, repeats of the last written point are left out. A
          // single-point run becomes a bare move.
          if (x == lastX && y == lastY) continue;
          s += ',';
        }
        AppendInt(s, x);
        s += ',';
        AppendInt(s, y);
        lastX = x, lastY = y;
      }
      s += ";\n";
    }
  }
  // Each run writes one PU, so zero means no group had any runs.
  if (pu == 0) {
    report.status = TConvertStatus::NothingConvertible;
    report.message = "nothing to plot";
    return report.status;
  }
  // Ends with the pen lifted and pen 0 selected. These count toward the PU and SP totals.
  s += "PU;SP0;\n";
  ++pu, ++sp;
  if (negative) report.warnings.push_back("negative coordinates: many plotters and cutters clip them");
  report.written["PU"] += pu;
  report.written["PD"] += pd;
  report.written["SP"] += sp;
  out = std::move(s);
  return TConvertStatus::Ok;
}

}  // namespace qm::exchange::formats
