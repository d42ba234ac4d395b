#include "view/screen_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "view/frame_overlay.h"
#include "view/open_canvas.h"

namespace qm::view {

namespace {

constexpr std::uint32_t kSilver = PackRgb({192, 192, 192}), kWhite = PackRgb({255, 255, 255}),
                        kGrey = PackRgb({128, 128, 128});
// More ticks than any scale shows; a guard against ranges the step search
// cannot make sense of.
constexpr long long kMaxTicks = 100000;

}  // namespace

TScaleStep ScaleStepFor(double range, int usable) {
  const double r = std::fabs(range);
  const double b = std::max(usable, 1);
  // The step starts one power of ten above the range (at least 10^6) and
  // drops until the ticks are close enough (density above 0.1: less than
  // about 20 pixels apart) or the step is 0.001.
  int exponent = 6;
  if (std::isfinite(r) && r > 0) exponent = std::max(6, static_cast<int>(std::ceil(std::log10(r))) + 1);
  exponent = std::min(exponent, 300);
  int decimals = -1;
  double step = 1;
  for (;;) {
    --exponent;
    step = std::pow(10.0, exponent);
    if (exponent < 0) ++decimals;
    const double density = 2 * r / (b * step);
    if (exponent <= -3 || density > 0.1) break;
  }
  return {step, std::max(decimals, 0)};
}

std::string ScaleLabel(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value);
  std::string s = text;
  if (s.starts_with("-") && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
  return s;
}

TScreenScale::TScreenScale() = default;

void TScreenScale::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

void TScreenScale::SetRange(double rangeMin, double rangeMax, int offset, int viewLength) {
  min_ = rangeMin;
  max_ = rangeMax;
  offset_ = offset;
  viewLength_ = std::max(viewLength, 0);
}

bool TScreenScale::Showing() const {
  const double r = max_ - min_;
  return std::isfinite(min_) && std::isfinite(max_) && std::isfinite(r) && std::fabs(r) >= kMinRange;
}

TScaleStep TScreenScale::Step() const { return ScaleStepFor(max_ - min_, Length() - 2); }

std::int32_t TScreenScale::PixelOf(double value) const {
  const int len = viewLength_ > 0 ? viewLength_ : std::max(Length() - 2, 1);
  const int off = viewLength_ > 0 ? offset_ : 1;
  // The view's own arithmetic, so a tick stands on the view's pixel.
  const double scale = len / (max_ - min_);
  const double p = RoundHalfEven((value - min_) * scale);
  return SaturateInt32(off + (Vertical() ? len - p : p));
}

std::vector<TScaleTick> TScreenScale::Ticks() const {
  std::vector<TScaleTick> ticks;
  if (!Showing()) return ticks;
  const TScaleStep s = Step();
  const double lo = std::min(min_, max_), hi = std::max(min_, max_);
  // Tick k stands at k · step; the first one beyond the range's start.
  const double first = std::floor(lo / s.step) + 1;
  for (long long n = 0; n < kMaxTicks; ++n) {
    const double k = first + static_cast<double>(n);
    const double value = k * s.step;
    if (!(value < hi)) break;
    TScaleTick t;
    t.value = value;
    t.pos = PixelOf(value);
    const double decade = std::fmod(k, 10.0), half = std::fmod(k, 5.0);
    t.kind = decade == 0 ? TTickKind::Decade : half == 0 ? TTickKind::Half : TTickKind::Minor;
    if (t.kind == TTickKind::Decade) t.label = ScaleLabel(value, s.decimals);
    ticks.push_back(std::move(t));
  }
  return ticks;
}

void TScreenScale::Paint(TRaster& target, const TLabelText& labels, platform::Rgb color) const {
  const int w = width_, h = height_;
  if (target.Width() != w || target.Height() != h) target.Resize(w, h);
  target.ClearClip();
  // A raised strip: silver with a white outline, grey along the bottom and
  // the right edge.
  target.FillRect(0, 0, w, h, kSilver);
  const RasterPen white{kWhite}, grey{kGrey}, ink{PackRgb(color)};
  target.DrawLine(0, 0, w - 1, 0, white);
  target.DrawLine(w - 1, 0, w - 1, h - 1, white);
  target.DrawLine(w - 1, h - 1, 0, h - 1, white);
  target.DrawLine(0, h - 1, 0, 0, white);
  target.DrawLine(0, h - 1, w, h - 1, grey);
  target.DrawLine(w - 1, 0, w - 1, h, grey);
  if (!Showing()) return;

  // The base line one eighth of the thickness from the edge; ticks grow
  // from it towards the middle of the strip.
  const int t = Vertical() ? w : h;
  const bool nearEdge = type_ == TScaleType::Bottom || type_ == TScaleType::Right;
  const int base = nearEdge ? t / 8 : 7 * t / 8;
  const int dir = nearEdge ? 1 : -1;
  const int decadeEnd = nearEdge ? t / 3 : 2 * t / 3;
  auto line = [&](int along1, int across1, int along2, int across2) {
    if (Vertical())
      target.DrawLine(across1, along1, across2, along2, ink);
    else
      target.DrawLine(along1, across1, along2, across2, ink);
  };
  line(0, base, Length(), base);
  const int angle = type_ == TScaleType::Right ? 270 : type_ == TScaleType::Left ? 90 : 0;
  for (const TScaleTick& tick : Ticks()) {
    const int end = tick.kind == TTickKind::Decade ? decadeEnd : base + dir * (tick.kind == TTickKind::Half ? 6 : 3);
    line(tick.pos, base, tick.pos, end);
    if (tick.label.empty()) continue;
    // The label centred on the tick, just beyond its end.
    const TLabelSize size = labels.Measure(tick.label);
    const int across = decadeEnd + dir * (1 + size.height / 2);
    if (Vertical())
      labels.DrawTurned(target, tick.label, across, tick.pos, color, angle);
    else
      labels.DrawTurned(target, tick.label, tick.pos, across, color, angle);
  }
}

}  // namespace qm::view
