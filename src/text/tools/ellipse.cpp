#include "text/tools/ellipse.h"

#include "text/tools/arrange.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qm::text {

namespace {
constexpr int kNodes = 1024;
constexpr int kSteps = 256;
// The interpolant stands for the inverse where it agrees with it to this
// fraction of the quarter's length.
constexpr double kInterpolationError = 1e-12;

// The quintic Hermite basis at u ∈ [0, 1]: values, first and second
// derivatives at 0 (h0, h1, h2) and at 1 (g0, g1, g2).
double Quintic(double u, double t0, double d10, double d20, double t1, double d11, double d21) {
  const double u2 = u * u, u3 = u2 * u, u4 = u3 * u, u5 = u4 * u;
  const double h0 = 1 - 10 * u3 + 15 * u4 - 6 * u5, h1 = u - 6 * u3 + 8 * u4 - 3 * u5,
               h2 = 0.5 * (u2 - 3 * u3 + 3 * u4 - u5);
  const double g0 = 10 * u3 - 15 * u4 + 6 * u5, g1 = -4 * u3 + 7 * u4 - 3 * u5, g2 = 0.5 * (u3 - 2 * u4 + u5);
  return h0 * t0 + h1 * d10 + h2 * d20 + g0 * t1 + g1 * d11 + g2 * d21;
}
}  // namespace

// ---------------------------------------------------------------------------
// Measuring the ellipse
// ---------------------------------------------------------------------------

TEllipseMeasure::TEllipseMeasure(double a, double b) : a_(std::fabs(a)), b_(std::fabs(b)) {
  bMajor_ = b_ >= a_;
  const double major = bMajor_ ? b_ : a_, minor = bMajor_ ? a_ : b_;
  k_ = major > 0 ? std::sqrt(std::max(0.0, 1 - (minor * minor) / (major * major))) : 0;
  quarter_ = major * std::comp_ellint_2(k_);
  table_.resize(kNodes + 1);
  for (int i = 0; i <= kNodes; ++i) table_[static_cast<std::size_t>(i)] = InQuarter(i * HalfPi / kNodes);
  table_[kNodes] = quarter_;
  // The inverse on even steps of arc length, so a lookup needs neither a
  // search nor Newton steps where the interpolant holds.
  if (!(quarter_ > 0)) return;
  step_ = quarter_ / kSteps;
  const double c = a_ * a_ - b_ * b_;
  inverse_.resize(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) {
    const double t = i == kSteps ? HalfPi : InvertQuarter(i * step_);
    const double sp = Speed(t);
    // dt/ds = 1/S and d²t/ds² = −S'/S³ with S' = (a² − b²) sin t cos t / S.
    const double d1 = sp > 0 ? step_ / sp : 0;
    const double d2 = sp > 0 ? -step_ * step_ * c * std::sin(t) * std::cos(t) / (sp * sp * sp * sp) : 0;
    inverse_[static_cast<std::size_t>(i)] = {t, d1, d2};
  }
  interpolated_.assign(kSteps, 0);
  for (int i = 0; i < kSteps; ++i) {
    const TInverseNode& n0 = inverse_[static_cast<std::size_t>(i)];
    const TInverseNode& n1 = inverse_[static_cast<std::size_t>(i) + 1];
    if (!(n0.d1 > 0 && n1.d1 > 0)) continue;
    // Checked at the middle and the quarters of the step, in arc length.
    bool holds = true;
    for (double u : {0.25, 0.5, 0.75}) {
      const double t = Quintic(u, n0.t, n0.d1, n0.d2, n1.t, n1.d1, n1.d2);
      const double exact = InvertQuarter((i + u) * step_);
      holds = holds && std::fabs(t - exact) * Speed(exact) <= kInterpolationError * quarter_;
    }
    interpolated_[static_cast<std::size_t>(i)] = holds ? 1 : 0;
  }
}

double TEllipseMeasure::InverseOfQuarter(double x) const {
  if (inverse_.empty()) return InvertQuarter(x);
  const double f = x / step_;
  const int i = std::clamp(static_cast<int>(f), 0, kSteps - 1);
  if (!interpolated_[static_cast<std::size_t>(i)]) return InvertQuarter(x);
  const TInverseNode& n0 = inverse_[static_cast<std::size_t>(i)];
  const TInverseNode& n1 = inverse_[static_cast<std::size_t>(i) + 1];
  const double u = std::clamp(f - i, 0.0, 1.0);
  return std::clamp(Quintic(u, n0.t, n0.d1, n0.d2, n1.t, n1.d1, n1.d2), 0.0, HalfPi);
}

double TEllipseMeasure::Speed(double t) const {
  const double x = a_ * std::sin(t), y = b_ * std::cos(t);
  return std::sqrt(x * x + y * y);
}

double TEllipseMeasure::InvertQuarter(double x) const {
  const double h = HalfPi / kNodes;
  const auto it = std::upper_bound(table_.begin(), table_.end(), x);
  const std::size_t i = std::min<std::size_t>(kNodes - 1, it == table_.begin() ? 0 : static_cast<std::size_t>(it - table_.begin()) - 1);
  const double t0 = static_cast<double>(i) * h, v0 = table_[i], v1 = table_[i + 1];
  double t = v1 > v0 ? t0 + (x - v0) / (v1 - v0) * h : t0;
  // Three-point Gauss-Legendre over [t0, t]: on so short a stretch of a
  // smooth integrand its error lies far below rounding.
  static constexpr double xg[] = {0, 0.7745966692414834, -0.7745966692414834};
  static constexpr double wg[] = {0.8888888888888889, 0.5555555555555556, 0.5555555555555556};
  for (int it2 = 0; it2 < 4; ++it2) {
    const double m = (t0 + t) / 2, r = (t - t0) / 2;
    double integral = 0;
    for (int j = 0; j < 3; ++j) integral += wg[j] * Speed(m + r * xg[j]);
    const double f = v0 + r * integral - x;
    const double sp = Speed(t);
    if (!(sp > 0)) break;
    const double step = f / sp;
    t -= step;
    if (std::fabs(step) < 1e-13) break;
  }
  return std::clamp(t, 0.0, HalfPi);
}

double TEllipseMeasure::InQuarter(double t) const {
  // ds = √(a² sin² t + b² cos² t) dt, written with the major axis so the
  // modulus stays below 1.
  if (bMajor_) return b_ * std::ellint_2(k_, t);
  return quarter_ - a_ * std::ellint_2(k_, HalfPi - t);
}

double TEllipseMeasure::LengthTo(double t) const {
  const double n = std::floor(t / HalfPi);
  const double r = t - n * HalfPi;
  const long q = static_cast<long>(n);
  // Odd quarters are mirror images of the first.
  const double part = (q % 2 == 0) ? InQuarter(r) : quarter_ - InQuarter(HalfPi - r);
  return n * quarter_ + part;
}

double TEllipseMeasure::ParameterAt(double s) const {
  if (!(quarter_ > 0)) return 0;
  const double n = std::floor(s / quarter_);
  const double x = std::clamp(s - n * quarter_, 0.0, quarter_);
  const long q = static_cast<long>(n);
  // Odd quarters are mirror images of the first.
  const double r = q % 2 == 0 ? InverseOfQuarter(x) : HalfPi - InverseOfQuarter(quarter_ - x);
  return n * HalfPi + r;
}

double TEllipseMeasure::ParameterOfPolar(double angle) const {
  // The point (a cos t, b sin t) lies on the ray when tan t = (a/b) tan α.
  double t = std::atan2(a_ * std::sin(angle), b_ * std::cos(angle));
  if (t < 0) t += TwoPi;
  return t;
}

TPointD TEllipseMeasure::Point(double t) const { return {a_ * std::cos(t), b_ * std::sin(t)}; }

// ---------------------------------------------------------------------------
// Arranging
// ---------------------------------------------------------------------------

TArcBlock LoadArcBlock(const TBaseLine& line) {
  TArcBlock b;
  const std::array<std::uint8_t, 60>& a = line.Arc;
  std::size_t at = 0;
  const auto get = [&](void* p, std::size_t n) {
    std::memcpy(p, a.data() + at, n);
    at += n;
  };
  get(&b.center.x, 8);
  get(&b.center.y, 8);
  get(&b.semiX, 8);
  get(&b.semiY, 8);
  get(&b.hAlign, 4);
  get(&b.vAlign, 4);
  get(&b.forcedLength, 8);
  get(&b.startAngle, 8);
  get(&b.stretch, 4);
  return b;
}

namespace {

// The block as the baseline's Arc bytes store it.
void Store(TBaseLine& line, const TArcBlock& b) {
  std::array<std::uint8_t, 60>& a = line.Arc;
  std::size_t at = 0;
  const auto put = [&](const void* p, std::size_t n) {
    std::memcpy(a.data() + at, p, n);
    at += n;
  };
  put(&b.center.x, 8);
  put(&b.center.y, 8);
  put(&b.semiX, 8);
  put(&b.semiY, 8);
  put(&b.hAlign, 4);
  put(&b.vAlign, 4);
  put(&b.forcedLength, 8);
  put(&b.startAngle, 8);
  put(&b.stretch, 4);
}

TPointD Sub(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
double Dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }
double Len(TPointD a) { return std::sqrt(a.x * a.x + a.y * a.y); }  // lengths far from overflow

// Where the free anchor (align 0) puts the text: across the marked area
// the reference point's place from its left edge over half the width
// (0 starts the text at the anchor angle, 1 centres it, 2 ends it), and up
// from its bottom edge over the height (how much of each character lies
// below its chord).
struct TFreeAnchor {
  double along = 1;
  double below = 0.5;
};

// Arranges one fully marked line; false when it has no characters.
bool ArrangeLine(TBaseLine& line, const TArcBlock& b, const TFreeAnchor& free) {
  if (line.Chars.empty()) return false;
  line.Mode = 0;
  line.LayoutCorners();  // every character gets its outline on the ellipse below
  const bool upside = line.IsUpsideDown();
  const TPointD u{std::cos(line.Angle), std::sin(line.Angle)};
  // TBaseLine::OffsetAlong without its sine and cosine per call.
  const auto offsetAlong = [&](TPointD p) { return (p.x - line.Origin.x) * u.x + (p.y - line.Origin.y) * u.y; };
  double lo = FarValue, hi = -FarValue;
  for (const auto& c : line.Chars)
    for (int k : {0, 1}) {
      const double d = offsetAlong(c->Character().Corners[static_cast<std::size_t>(k)]);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  const double L = (hi - lo) / 2;
  const TEllipseMeasure e(b.semiX, b.semiY);
  const double P = e.Perimeter(), K = P / 4;
  double k = b.forcedLength > 0 && L > 0 ? b.forcedLength / (2 * L) : 1;
  if (L * k > 2 * K && L > 0) k = 2 * K / L;  // longer than the perimeter: compressed to exactly it
  double s0 = 2 * K - L * k;
  switch (b.hAlign) {
    case 1: s0 = upside ? 2 * K - 2 * L * k : 2 * K; break;
    case 3: s0 = upside ? 2 * K : 2 * K - 2 * L * k; break;
    case 0: s0 = 2 * K - free.along * L * k; break;
    default: break;  // 2: centred on the anchor
  }
  // The chain starts opposite the anchor angle and runs clockwise ("Out")
  // or counter-clockwise ("In", hAlign unchanged); distances wrap round.
  const double t0 = e.ParameterOfPolar(b.startAngle + Pi);
  const double f0 = e.LengthTo(t0);
  const auto at = [&](double s, bool inward) {
    if (s < 0 || s >= P) {
      s = std::fmod(s, P);
      if (s < 0) s += P;
    }
    const TPointD p = e.Point(e.ParameterAt(inward ? f0 + s : f0 - s));
    return TPointD{b.center.x + p.x, b.center.y + p.y};
  };
  const bool inward = (b.vAlign & 0x100) != 0;
  const int vAlign = b.vAlign & 0xFF;
  const TCharacter& first = line.Chars.front()->Character();
  const double ref = offsetAlong(first.Corners[upside ? 1 : 0]);
  for (auto& slot : line.Chars) {
    TCharacter& ch = slot->Character();
    const std::array<TPointD, 4> c = ch.Corners;
    const double width = Len(Sub(c[1], c[0]));
    const double d = std::fabs(offsetAlong(c[upside ? 1 : 0]) - ref);
    const double start = d * k + s0;
    double end = start + (width > 0.001 ? width : 0.001 * ch.Height) * k;
    if (std::fabs(end - start) < 1e-5) end = start + 1e-5;
    TPointD S = at(start, inward), E = at(end, inward);
    if (upside) std::swap(S, E);
    // The character's shape in its own frame: along the bottom edge and
    // across it.
    const TPointD ub = width > 0 ? TPointD{(c[1].x - c[0].x) / width, (c[1].y - c[0].y) / width} : u;
    const TPointD nb{-ub.y, ub.x};
    const double chord = Len(Sub(E, S));
    const TPointD uc = chord > 0 ? TPointD{(E.x - S.x) / chord, (E.y - S.y) / chord} : ub;
    const TPointD nc{-uc.y, uc.x};
    const double scale = width > 0 ? chord / width : 1;
    const double h = Dot(Sub(c[3], c[0]), nb);
    const double lift = vAlign == 0 ? -free.below * h : vAlign == 2 ? -h / 2 : vAlign == 3 ? -h : 0;
    std::array<TPointD, 4> q;
    for (std::size_t i = 0; i < 4; ++i) {
      const TPointD r = Sub(c[i], c[0]);
      const double along = Dot(r, ub) * scale, across = Dot(r, nb) + lift;
      q[i] = {S.x + along * uc.x + across * nc.x, S.y + along * uc.y + across * nc.y};
    }
    if (b.stretch == 1) {
      // Wedge: corners 0 and 3 on the ray through the chord's start, 1 and
      // 2 on the ray through its end, each keeping its distance.
      const auto onRay = [&](TPointD p, TPointD through) {
        const TPointD r = Sub(through, b.center);
        const double lr = Len(r), lp = Len(Sub(p, b.center));
        return lr > 0 ? TPointD{b.center.x + r.x / lr * lp, b.center.y + r.y / lr * lp} : p;
      };
      q[0] = onRay(q[0], S);
      q[3] = onRay(q[3], S);
      q[1] = onRay(q[1], E);
      q[2] = onRay(q[2], E);
    }
    slot->SetCorners(q);
    slot->UpdateEntityBox();
  }
  line.UpdateBox();
  return true;
}

int HAlignOf(int a) {
  switch (a) {
    case 1: case 7: case 8: return 1;
    case 2: case 6: case 9: return 2;
    case 3: case 4: case 5: return 3;
    default: return 0;
  }
}

int VAlignOf(int a) {
  switch (a) {
    case 1: case 2: case 3: return 1;
    case 4: case 8: case 9: return 2;
    case 5: case 6: case 7: return 3;
    default: return 0;
  }
}

}  // namespace

bool RearrangeOnEllipse(TBaseLine& line, TPointD offset) {
  TArcBlock b = LoadArcBlock(line);
  b.center = {b.center.x + offset.x, b.center.y + offset.y};
  const bool ellipse = b.semiX > 0 && b.semiY > 0 && std::isfinite(b.semiX) && std::isfinite(b.semiY) &&
                       std::isfinite(b.center.x) && std::isfinite(b.center.y);
  if (!ellipse || !ArrangeLine(line, b, TFreeAnchor{})) {
    line.Mode = 0;
    line.Relayout();
    return false;
  }
  Store(line, b);
  line.Mode = 1;
  return true;
}

TEllipseReport PutOnEllipse(TTextLayout& text, const TEllipseSettings& s, TPointD centre,
                            std::optional<TPointD> reference) {
  TEllipseReport report;
  // The free anchor is measured on the marked text as it stands, before
  // any of it moves; without a reference point it is the text's centre.
  TFreeAnchor free;
  if (reference && std::isfinite(reference->x) && std::isfinite(reference->y)) {
    double x0 = FarValue, y0 = FarValue, x1 = -FarValue, y1 = -FarValue;
    for (const auto& para : text.Paragraphs) {
      if (!para->Shown()) continue;
      for (const auto& l : para->Lines)
        for (const auto& c : l->Chars) {
          if (!c->Character().Marked) continue;
          for (const TPointD& q : c->Character().Corners) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
          }
        }
    }
    // A direction without extent keeps the centre there.
    if (x1 - x0 > Tol4) free.along = (reference->x - x0) / ((x1 - x0) / 2);
    if (y1 - y0 > Tol4) free.below = (reference->y - y0) / (y1 - y0);
  }
  // The marked characters take the tool box's rotation (remade only when
  // one of them has another).
  const double rotation = text.Params.rotation * RadPerDeg;
  bool differs = false;
  for (const auto& para : text.Paragraphs)
    for (const auto& l : para->Lines)
      for (const auto& c : l->Chars)
        differs = differs || (c->Character().Marked && std::fabs(c->Character().Angle - rotation) > 1e-12);
  if (differs) text.ApplyParameters(kParamRotation);
  for (auto& para : text.Paragraphs) {
    if (!para->Shown()) continue;
    TArcBlock b;
    b.center = centre;
    b.semiX = s.width / 2;
    b.semiY = s.height / 2;
    b.startAngle = s.angleDeg * RadPerDeg;
    b.forcedLength = s.forceLength ? s.length
                     : s.forceAngle ? s.includedDeg * RadPerDeg * (s.width + s.height) / 4
                                    : -1;
    b.stretch = s.stretch ? 1 : 0;
    b.hAlign = HAlignOf(s.anchor);
    b.vAlign = VAlignOf(s.anchor);
    bool first = true;
    for (std::size_t i = 0; i < para->Lines.size(); ++i) {
      // A partly marked line first gives its marked characters to a line
      // of their own.
      TBaseLine* l = SplitOffMarked(*para, i);
      if (!l || l->Chars.empty()) continue;
      if (!first) {
        // Concentric: one line space smaller; an ellipse that would vanish
        // or turn over leaves its line straight.
        b.semiY -= para->LineSpace;
        b.semiX -= para->LineSpace;
      }
      first = false;
      if (!(b.semiX > 0 && b.semiY > 0)) {
        l->Mode = 0;
        l->Relayout();
        ++report.leftStraight;
        continue;
      }
      TArcBlock lb = b;
      if (s.inward) lb.vAlign |= 0x100;
      if (ArrangeLine(*l, lb, free)) {
        lb.vAlign &= 0xFF;
        Store(*l, lb);
        l->Mode = 1;
        ++report.arranged;
      }
    }
    para->UpdateBox();
  }
  return report;
}

}  // namespace qm::text
