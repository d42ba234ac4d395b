#pragma once
// The value grammar of SVG attributes, shared by the reader: numbers,
// lengths, transform lists, paints and path data. Nothing here knows the
// element tree; path data is reported to a sink as absolute commands in
// user units.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string_view>

#include "exchange/formats/curve_fit.h"

namespace qm::exchange::formats::svg {

inline constexpr double kPi = std::numbers::pi;

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Skips white space with at most one comma in it.
void SkipSep(std::string_view s, std::size_t& i);

// An SVG number at s[i]; i moves past it.
bool ParseNumber(std::string_view s, std::size_t& i, double& v);

std::string_view Trim(std::string_view s);

// A length in user units (px); false for percentages, font units and junk.
bool ParseLength(std::string_view s, double dpi, double& v);

// A length in millimetres (the root's width and height).
bool ParseLengthMm(std::string_view s, double dpi, double& mm);

struct TMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  TMatrix operator*(const TMatrix& m) const {  // this after m
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
            b * m.e + d * m.f + f};
  }
  TCurvePoint Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
  double Det() const { return a * d - b * c; }
  bool Similar() const {
    const double scale = std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d);
    const double tol = 1e-9 * scale;
    return scale > 0 && ((std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) ||
                         (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol));
  }
};

inline TMatrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
inline TMatrix Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }

// A transform list; false (and `out` untouched) for anything malformed.
bool ParseTransform(std::string_view s, TMatrix& out);

// Paint: none, a colour, or a colour the converter picks (gradients,
// patterns, unknown names).
struct TPaint {
  enum class Kind : std::uint8_t { None, Rgb, Default, Current } kind = Kind::Default;
  std::uint32_t rgb = 0;
};

// No value for "inherit".
std::optional<TPaint> ParsePaint(std::string_view s);

// What path data draws, every point absolute, in user units. A false
// answer stops the data (a limit was reached).
class TPathSink {
 public:
  virtual bool MoveTo(double x, double y) = 0;
  virtual bool LineTo(double x, double y) = 0;
  virtual bool Cubic(double x1, double y1, double x2, double y2, double x, double y) = 0;
  virtual bool Quadratic(double x1, double y1, double x, double y) = 0;
  // The elliptical arc from the current point, as the A command gives it.
  virtual bool ArcTo(double rx, double ry, double angle, bool large, bool sweep, double x, double y) = 0;
  virtual void Close() = 0;

 protected:
  ~TPathSink() = default;
};

enum class TPathEnd : std::uint8_t {
  Done,     // all of it drawn
  Error,    // drawn up to a syntax error at `errorAt`
  Stopped,  // the sink stopped it
};

// Path data (the d attribute): implicit commands after the first pair,
// relative commands, S and T reflecting the previous control point, single
// character arc flags.
TPathEnd ParsePathData(std::string_view d, TPathSink& sink, std::size_t& errorAt);

}  // namespace qm::exchange::formats::svg
