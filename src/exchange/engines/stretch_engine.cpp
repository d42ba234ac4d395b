#include "exchange/engines/stretch_engine.h"

#include <algorithm>
#include <cmath>
#include <forward_list>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "common/settings.h"
#include "platform/paths.h"

namespace qm::exchange {

namespace {

TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(double s, TPointD a) { return {s * a.x, s * a.y}; }
double Dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }
double Cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }
double Len(TPointD a) { return std::sqrt(a.x * a.x + a.y * a.y); }

bool Finite(double v) { return std::isfinite(v); }
bool Finite(TPointD p) { return Finite(p.x) && Finite(p.y); }

// Coordinates beyond this are refused: far outside any drawing, and the
// chord error would fall below what doubles resolve there.
constexpr double kCoordLimit = 1e8;
bool InRange(const Vec3f& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kCoordLimit && std::fabs(p.y) <= kCoordLimit;
}

// Distance of p from the segment a–b.
double SegmentDistance(TPointD p, TPointD a, TPointD b) {
  const TPointD ab = b - a;
  const double l2 = Dot(ab, ab);
  double t = l2 > 0 ? Dot(p - a, ab) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return Len(p - (a + t * ab));
}

}  // namespace

TPointD TPatchEdge::At(double t) const {
  const double s = 1 - t;
  const double b0 = s * s, b1 = 2 * t * s * weight, b2 = t * t;
  const double d = b0 + b1 + b2;
  return {(b0 * p1.x + b1 * control.x + b2 * p2.x) / d, (b0 * p1.y + b1 * control.y + b2 * p2.y) / d};
}

namespace {

// The largest first and second derivative of a rational quadratic over
// [0, 1], sampled densely; false for weights whose curve may turn too
// sharply between samples.
bool EdgeDerivativeBounds(const TPatchEdge& e, double& d1, double& d2) {
  d1 = d2 = 0;
  const double w = e.weight;
  if (!(w >= 0.05 && w <= 20)) return false;
  const TPointD n2 = 2.0 * e.p1 - (4 * w) * e.control + 2.0 * e.p2;
  const double dd2 = 4 - 4 * w;
  constexpr int kSamples = 1024;
  for (int i = 0; i <= kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples, s = 1 - t;
    const double b0 = s * s, b1 = 2 * t * s * w, b2 = t * t;
    const double d = b0 + b1 + b2;
    const TPointD x = (1 / d) * (b0 * e.p1 + b1 * e.control + b2 * e.p2);
    const TPointD n1 = (-2 * s) * e.p1 + (2 * w * (1 - 2 * t)) * e.control + (2 * t) * e.p2;
    const double dd1 = -2 * s + 2 * w * (1 - 2 * t) + 2 * t;
    const TPointD x1 = (1 / d) * (n1 - dd1 * x);
    const TPointD x2 = (1 / d) * (n2 - (2 * dd1) * x1 - dd2 * x);
    d1 = std::max(d1, Len(x1));
    d2 = std::max(d2, Len(x2));
  }
  return Finite(d1) && Finite(d2);
}

}  // namespace

TCoonsPatch::TCoonsPatch(const std::array<TPatchEdge, 4>& edges, TPointD sourceMin, TPointD sourceMax)
    : e_(edges), min_(sourceMin) {
  p1_ = e_[0].p1;
  p3_ = e_[0].p2;
  p5_ = e_[2].p1;
  p7_ = e_[2].p2;
  const double w = sourceMax.x - sourceMin.x, h = sourceMax.y - sourceMin.y;
  sx_ = w > 0 ? 1 / w : 0;
  sy_ = h > 0 ? 1 / h : 0;

  // Straight, evenly run edges (control in the middle, weight 1) whose ends
  // meet, over a parallelogram: the patch is bilinear in a parallelogram,
  // hence affine.
  auto size = std::max({Len(p3_ - p1_), Len(p5_ - p3_), Len(p7_ - p5_), Len(p1_ - p7_), 1e-300});
  const double tol = 1e-12 * size;
  auto even = [&](const TPatchEdge& e) {
    return std::fabs(e.weight - 1) <= 1e-12 && Len(e.control - 0.5 * (e.p1 + e.p2)) <= tol;
  };
  bool affine = even(e_[0]) && even(e_[1]) && even(e_[2]) && even(e_[3]);
  affine = affine && Len(e_[1].p1 - p3_) <= tol && Len(e_[1].p2 - p5_) <= tol && Len(e_[3].p1 - p7_) <= tol &&
           Len(e_[3].p2 - p1_) <= tol && Len((p1_ + p5_) - (p3_ + p7_)) <= tol;
  affine_ = affine;
  a_ = p3_ - p1_;
  b_ = p7_ - p1_;
  if (affine_) {
    // Columns of the map in drawing units of the source.
    const TPointD cu = sx_ * a_, cv = sy_ * b_;
    const double lu = Len(cu), lv = Len(cv);
    similar_ = sx_ > 0 && sy_ > 0 && std::fabs(lu - lv) <= 1e-9 * std::max(lu, lv) &&
               std::fabs(Dot(cu, cv)) <= 1e-9 * lu * lv && lu > 0;
    mirrors_ = Cross(cu, cv) < 0;
  }

  // The polynomial form: an edge run from s (t = 0) to e (t = 1) over
  // control c with weight w has numerator s + t·(2wc − 2s) + t²·(s − 2wc +
  // e) and denominator 1 + t·(2w − 2) + t²·(2 − 2w). The top and left
  // edges run backwards over u and v: their ends swap. It serves only
  // while the weights keep the edges ordinary curves and no term outweighs
  // the edges' ends by more than a few digits.
  {
    double ends = 1e-300, terms = 0;
    bool moderate = true;
    for (const TPatchEdge& e : e_) {
      ends = std::max({ends, std::fabs(e.p1.x), std::fabs(e.p1.y), std::fabs(e.p2.x), std::fabs(e.p2.y)});
      terms = std::max({terms, 2 * e.weight * std::fabs(e.control.x), 2 * e.weight * std::fabs(e.control.y)});
      moderate = moderate && e.weight >= 0.05 && e.weight <= 20;
    }
    polynomial_ = moderate && terms <= 1e4 * ends;
    std::size_t k = 0;
    auto put = [&](TPointD p) {
      poly_[k++] = p.x;
      poly_[k++] = p.y;
    };
    for (std::size_t i = 0; i < 4; ++i) {
      const TPatchEdge& e = e_[i];
      const bool back = i >= 2;  // the top and the left edge
      const TPointD s = back ? e.p2 : e.p1, t = back ? e.p1 : e.p2;
      const TPointD wc = (2 * e.weight) * e.control;
      put(s);
      put(wc - 2.0 * s);
      put(s - wc + t);
    }
    // Order so far: bottom, right, top, left.
    put(p1_);
    put(p3_ - p1_);
    put(p7_ - p1_);
    put(p1_ - p3_ + p5_ - p7_);
    // (bottom, top) and (right, left): linear terms, then square terms.
    put({2 * e_[0].weight - 2, 2 * e_[2].weight - 2});
    put({2 - 2 * e_[0].weight, 2 - 2 * e_[2].weight});
    put({2 * e_[1].weight - 2, 2 * e_[3].weight - 2});
    put({2 - 2 * e_[1].weight, 2 - 2 * e_[3].weight});
  }

  // S_uu = (1−v)·B″ + v·T″, S_vv = (1−u)·L″ + u·R″ and S_uv = T′ − B′ +
  // R′ − L′ − (P1 − P3 + P5 − P7), bounded by the edges' largest
  // derivatives; twice the sampled bound covers what lies between samples.
  std::array<double, 4> d1{}, d2{};
  bool known = true;
  for (std::size_t k = 0; k < 4; ++k) known = EdgeDerivativeBounds(e_[k], d1[k], d2[k]) && known;
  if (!known) {
    bend_ = std::numeric_limits<double>::infinity();
  } else {
    const double uu = std::max(d2[0], d2[2]), vv = std::max(d2[1], d2[3]);
    const double uv = d1[0] + d1[1] + d1[2] + d1[3] + Len(p1_ - p3_ + p5_ - p7_);
    bend_ = 2 * (sx_ * sx_ * uu + 2 * sx_ * sy_ * uv + sy_ * sy_ * vv);
    if (!Finite(bend_)) bend_ = std::numeric_limits<double>::infinity();
  }
}

namespace {

// A point as one register pair (GCC and Clang vector extension): x and y go
// through the same arithmetic.
using TPair = double __attribute__((vector_size(16)));
[[gnu::always_inline]] inline TPair Pair(const double* p) {
  TPair v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

// Out of line: the engine's loops inline MapInline many times over.
[[gnu::noinline]] TPointD MapFromEdges(const TCoonsPatch& patch, TPointD p) { return patch.Map(p); }

}  // namespace

// The engine's own evaluation, from the polynomial form: x and y together,
// the four denominators in two pairs, two packed divisions. The result
// differs from Map() by a few units in the last place.
[[gnu::always_inline]] inline TPointD TCoonsPatch::MapInline(TPointD p) const {
  const double u = sx_ > 0 ? (p.x - min_.x) * sx_ : 0.5;
  const double v = sy_ > 0 ? (p.y - min_.y) * sy_ : 0.5;
  if (affine_) return {p1_.x + u * a_.x + v * b_.x, p1_.y + u * a_.y + v * b_.y};
  if (!polynomial_) [[unlikely]]
    return MapFromEdges(*this, p);
  const double* k = poly_.data();
  const TPair pu = {u, u}, pv = {v, v}, puu = pu * pu, pvv = pv * pv;
  const TPair nb = Pair(k) + pu * Pair(k + 2) + puu * Pair(k + 4);
  const TPair nr = Pair(k + 6) + pv * Pair(k + 8) + pvv * Pair(k + 10);
  const TPair nt = Pair(k + 12) + pu * Pair(k + 14) + puu * Pair(k + 16);
  const TPair nl = Pair(k + 18) + pv * Pair(k + 20) + pvv * Pair(k + 22);
  const TPair corners = Pair(k + 24) + pu * Pair(k + 26) + pv * Pair(k + 28) + (pu * pv) * Pair(k + 30);
  const TPair one = {1, 1};
  const TPair dbt = one + pu * Pair(k + 32) + puu * Pair(k + 34);
  const TPair drl = one + pv * Pair(k + 36) + pvv * Pair(k + 38);
  // (1 − v)/bottom, v/top and u/right, (1 − u)/left.
  const TPair wbt = TPair{1 - v, v} / dbt, wrl = TPair{u, 1 - u} / drl;
  const TPair r = wbt[0] * nb + wbt[1] * nt + wrl[0] * nr + wrl[1] * nl - corners;
  return {r[0], r[1]};
}

TPointD TCoonsPatch::Map(TPointD p) const {
  const double u = sx_ > 0 ? (p.x - min_.x) * sx_ : 0.5;
  const double v = sy_ > 0 ? (p.y - min_.y) * sy_ : 0.5;
  if (affine_) return {p1_.x + u * a_.x + v * b_.x, p1_.y + u * a_.y + v * b_.y};
  const TPointD b = e_[0].At(u), t = e_[2].At(1 - u), r = e_[1].At(v), l = e_[3].At(1 - v);
  const double iu = 1 - u, iv = 1 - v;
  const double c1 = iu * iv, c3 = u * iv, c5 = u * v, c7 = iu * v;
  return {iv * b.x + v * t.x + iu * l.x + u * r.x - (c1 * p1_.x + c3 * p3_.x + c5 * p5_.x + c7 * p7_.x),
          iv * b.y + v * t.y + iu * l.y + u * r.y - (c1 * p1_.y + c3 * p3_.y + c5 * p5_.y + c7 * p7_.y)};
}

namespace {

constexpr int kMaxDepth = 18;
// How many entities ahead the walks fetch.
constexpr std::size_t kAhead = 4;

struct TBudgetExceeded {};

// An arc from its end points and bulge, without trigonometry: the centre
// lies left of the chord (for a positive bulge) at chord·(1 − b²)/(4b) from
// its middle.
struct TArcShape {
  TPointD centre;
  double radius = 0;
  bool straight = true;
};
// The smallest radius an arc may have (0.001 mm in drawing units).
double LeastRadius(double unitFactor) { return 0.001 / (unitFactor > 0 ? unitFactor : 1); }
// A bulge of 1e-4 or less, or a radius (chord·(1 + b²)/(4|b|)) of `least`
// or less, is straight; the radius is compared squared and multiplied out.
[[gnu::always_inline]] inline bool StraightArc(TPointD a, TPointD b, double bulge, double least) {
  if (!(std::fabs(bulge) > 1e-4)) return true;
  const TPointD chord = b - a;
  const double b2 = bulge * bulge, w = 1 + b2;
  const double lhs = Dot(chord, chord) * w * w;
  return !(lhs > 16 * b2 * least * least) || !std::isfinite(lhs);
}
// Inlined: it runs once or twice for every arc.
[[gnu::always_inline]] inline TArcShape ArcShape(TPointD a, TPointD b, double bulge, double least) {
  TArcShape s;
  if (StraightArc(a, b, bulge, least)) return s;
  const TPointD chord = b - a;
  const double b2 = bulge * bulge;
  const double k = (1 - b2) / (4 * bulge);
  s.centre = {0.5 * (a.x + b.x) - k * chord.y, 0.5 * (a.y + b.y) + k * chord.x};
  s.radius = std::sqrt(Dot(chord, chord)) * (1 + b2) / (4 * std::fabs(bulge));
  s.straight = false;
  return s;
}

// An extent in doubles.
struct TExtent {
  TPointD min{1e300, 1e300}, max{-1e300, -1e300};
  void Grow(TPointD p) {
    min.x = std::min(min.x, p.x), min.y = std::min(min.y, p.y);
    max.x = std::max(max.x, p.x), max.y = std::max(max.y, p.y);
  }
  // The arc's exact extent: its ends and every axis point of its circle
  // that lies on the arc's side of the chord (right of it for a
  // counter-clockwise arc).
  void GrowArc(TPointD a, TPointD b, const TArcShape& s, bool ccw) {
    Grow(a);
    Grow(b);
    const TPointD chord = b - a;
    // Nothing more when the whole circle lies inside already.
    const double radius = s.radius;
    if (s.centre.x - radius >= min.x && s.centre.x + radius <= max.x && s.centre.y - radius >= min.y &&
        s.centre.y + radius <= max.y)
      return;
    const TPointD axis[4] = {{radius, 0}, {0, radius}, {-radius, 0}, {0, -radius}};
    for (const TPointD& d : axis) {
      const TPointD p = s.centre + d;
      const double side = Cross(chord, p - a);
      if (ccw ? side <= 0 : side >= 0) Grow(p);
    }
  }
};

// Maps one entity after another into chord vertices and fits them back.
class TStretcherCore {
 public:
  TStretcherCore(const TCoonsPatch& patch, double e, std::int64_t maxVertices, double unitFactor)
      : patch_(patch), e_(e), max_(maxVertices), least_(LeastRadius(unitFactor)) {}

  std::int64_t Vertices() const { return vertices_; }

  // A chain's stretched entities, its ends and its extent.
  std::unique_ptr<TCommonChain> Chain(const TCommonChain& in, std::int32_t number, std::int32_t colour) {
    auto out = std::make_unique<TCommonChain>(number, in.Tag, colour, nullptr);
    // Most entities come out as one: the list grows once.
    out->Entities().reserve(in.Entities().size());
    box_ = TExtent{};
    const auto& list = in.Entities();
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead].get());
      // The kind is asked once: it is a virtual call on every entity.
      if (const std::int32_t kind = list[i]->ClassKind(); IsEntityKind(kind)) Entity(*list[i], kind, *out);
    }
    if (out->EntityCount() == 0) return out;
    out->P1 = out->Entities().front()->GetStart();
    out->P2 = out->Entities().back()->GetEnd();
    out->MinPt = ToF(box_.min);
    out->MaxPt = ToF(box_.max);
    // Single rounding may put an end a hair outside the double extent.
    GrowBy(out->MinPt, out->MaxPt, out->P1, out->P1);
    GrowBy(out->MinPt, out->MaxPt, out->P2, out->P2);
    return out;
  }

 private:
  void Entity(const TCommonGraphObj& obj, std::int32_t kind, TCommonChain& out) {
    switch (kind) {
      case kCommonLine:
      case kCommon5XLine: Line(obj.P1, obj.P2, out); return;
      case kCommonArc: Arc(static_cast<const TCommonArc&>(obj), out); return;
      case kCommonCircle: Circle(static_cast<const TCommonCircle&>(obj), out); return;
      case kCommonSpline: Spline(static_cast<const TCommonSpline&>(obj), out); return;
      case kCommonPoint: {
        const Vec3f p = ToF(MapPoint(obj.P1));
        out.AppendEntity(std::make_unique<TCommonPoint>(p, obj.Tag));
        box_.Grow(p.XY());
        Count(1);
        return;
      }
      default: return;
    }
  }

  void Count(std::int64_t n) {
    vertices_ += n;
    if (vertices_ > max_) throw TBudgetExceeded{};
  }

  // Entities of a chain share their ends: the last mapped point is kept.
  TPointD MapPoint(const Vec3f& p) {
    if (haveLast_ && p.x == lastIn_.x && p.y == lastIn_.y) return lastOut_;
    // Returned from the register, not read back from the member.
    const TPointD m = patch_.MapInline(p.XY());
    lastIn_ = p;
    lastOut_ = m;
    haveLast_ = true;
    return m;
  }

  void EmitLine(TPointD a, TPointD b, TCommonChain& out) {
    const Vec3f fa = ToF(a), fb = ToF(b);
    out.AppendEntity(std::make_unique<TCommonLine>(fa, 0, fb));
    box_.Grow(fa.XY());
    box_.Grow(fb.XY());
  }
  // An arc of the bulge between a and b (as Singles); a bulge too small for
  // an arc makes a line. `centre` and `radius` (when known) are the arc's
  // circle, for the extent.
  void EmitArc(TPointD a, TPointD b, double bulge, TCommonChain& out, const TPointD* centre = nullptr,
               double radius = 0) {
    const Vec3f fa = ToF(a), fb = ToF(b);
    const auto fbulge = static_cast<float>(bulge);
    TArcShape shape;
    if (centre && std::fabs(fbulge) > 1e-4) {
      shape.centre = *centre;
      shape.radius = radius;
      shape.straight = false;
    } else {
      shape = ArcShape(fa.XY(), fb.XY(), fbulge, least_);
    }
    if (shape.straight) {
      EmitLine(a, b, out);
      return;
    }
    out.AppendEntity(std::make_unique<TCommonArc>(fa, 0, fbulge, fb));
    box_.GrowArc(fa.XY(), fb.XY(), shape, fbulge > 0);
  }

  void Line(const Vec3f& a, const Vec3f& b, TCommonChain& out) {
    const TPointD ma = MapPoint(a);
    const TPointD mb = MapPoint(b);
    Count(1);
    if (patch_.Affine()) {
      EmitLine(ma, mb, out);
      return;
    }
    const TPointD pa = a.XY(), pb = b.XY();
    // A line short for the patch's bend stays within half the error of its
    // chord (a quarter, for margin) without a look at its middle.
    if (0.125 * Dot(pb - pa, pb - pa) * patch_.Bend() <= e_ / 4) {
      EmitLine(ma, mb, out);
      return;
    }
    // Most lines stay straight enough: their mapped middle lies on the chord.
    const TPointD mm = patch_.MapInline(0.5 * (pa + pb));
    if (SegmentDistance(mm, ma, mb) <= e_ / 2) {
      EmitLine(ma, mb, out);
      return;
    }
    Trace([&](double t) { return pa + t * (pb - pa); }, 2);
    Fit(out);
  }

  void Arc(const TCommonArc& arc, TCommonChain& out) {
    const TPointD a = arc.P1.XY(), b = arc.P2.XY();
    const double bulge = arc.Bulge;
    if (StraightArc(a, b, bulge, least_)) {
      Line(arc.P1, arc.P2, out);
      return;
    }
    const TPointD ma = MapPoint(arc.P1);
    const TPointD mb = MapPoint(arc.P2);
    Count(1);
    if (patch_.Similar()) {
      EmitArc(ma, mb, patch_.Mirrors() ? -bulge : bulge, out);
      return;
    }
    // A short arc usually maps onto a circle within the error: tried
    // through its ends and middle, checked at its quarters.
    if (std::fabs(bulge) <= 0.4142) {
      // The middle lies off the chord's middle by the sagitta, bulge·chord/2,
      // right of the chord for a counter-clockwise arc.
      const TPointD chord = b - a;
      const TPointD pm{0.5 * (a.x + b.x) + 0.5 * bulge * chord.y, 0.5 * (a.y + b.y) - 0.5 * bulge * chord.x};
      const TPointD mm = patch_.MapInline(pm);
      // g·b is the bulge of each half (tan of an eighth of the sweep).
      const double b2 = bulge * bulge;
      const double g = 1 / (1 + std::sqrt(1 + b2));
      if (Bounded()) {
        // The map is nearly affine across a short arc: the quarters follow
        // from the affine map taking a, m, b to their images, off by at most
        // `slack`, which the check then allows for. The quarter next to a
        // is la·a + lm·m + lb·b with the weights below (next to b, la and lb
        // swap), the same for every arc of this bulge; with the patch's
        // second derivative below Bend(), the affine image strays from the
        // patch's by at most Σ |λ|·Bend()/2·|x − quarter|² over x = a, m, b.
        const double lm = 0.5 + 0.5 * g, lb = -0.25 * g * (1 + b2), la = 1 - lm - lb;
        // The quarter's distances to a (the same to m) and to b, on a chord
        // of length 2.
        const double hx = 0.5 - 0.5 * b2 * g, hy = 0.5 * std::fabs(bulge) * (1 + g), fx = 1.5 + 0.5 * b2 * g;
        const double near2 = hx * hx + hy * hy, far2 = fx * fx + hy * hy;
        const double slack =
            0.125 * patch_.Bend() * Dot(chord, chord) * ((std::fabs(la) + std::fabs(lm)) * near2 + std::fabs(lb) * far2);
        if (slack <= e_ / 8) {
          const TPointD q1{la * ma.x + lm * mm.x + lb * mb.x, la * ma.y + lm * mm.y + lb * mb.y};
          const TPointD q3{lb * ma.x + lm * mm.x + la * mb.x, lb * ma.y + lm * mm.y + la * mb.y};
          if (OneArc(ma, mm, mb, q1, q3, out, slack)) return;
        }
      }
      // Only where that cannot decide are the quarters mapped: the middles
      // of the two halves, found the same way with the halves' bulge.
      const double h = 0.5 * bulge * g;
      const TPointD p1{0.5 * (a.x + pm.x) + h * (pm.y - a.y), 0.5 * (a.y + pm.y) - h * (pm.x - a.x)};
      const TPointD p3{0.5 * (pm.x + b.x) + h * (b.y - pm.y), 0.5 * (pm.y + b.y) - h * (b.x - pm.x)};
      if (OneArc(ma, mm, mb, patch_.MapInline(p1), patch_.MapInline(p3), out, 0)) return;
    }
    const TArcShape shape = ArcShape(a, b, bulge, least_);
    const TPointD centre = shape.centre;
    const double radius = shape.radius;
    const double theta = 4 * std::atan(bulge);
    const double start = std::atan2(a.y - centre.y, a.x - centre.x);
    auto curve = [&](double t) {
      if (t >= 1) return b;
      const double ang = start + t * theta;
      return TPointD{centre.x + radius * std::cos(ang), centre.y + radius * std::sin(ang)};
    };
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(theta) / (Pi / 4))));
    Trace(curve, pieces);
    Fit(out);
  }

  bool Bounded() const { return std::isfinite(patch_.Bend()); }

  // The circle through a, m and b (not in line), when q1 and q3 lie on it
  // within half the error less `slack` (how far they may be off their true
  // place), on the side of the chord m lies on, through at most a half turn:
  // emitted as one arc.
  bool OneArc(TPointD a, TPointD m, TPointD b, TPointD q1, TPointD q3, TCommonChain& out, double slack) {
    const TPointD ab = m - a, ac = b - a;
    const double d = 2 * Cross(ab, ac);
    const double ab2 = Dot(ab, ab), ac2 = Dot(ac, ac);
    if (!(std::fabs(d) > 1e-12 * ac2) || !(ac2 > 0)) return false;
    const double id = 1 / d;
    const TPointD c{a.x + (ac.y * ab2 - ab.y * ac2) * id, a.y + (ab.x * ac2 - ac.x * ab2) * id};
    const double r2 = Dot(a - c, a - c);
    if (!Finite(c) || !(r2 < 1e12 * ac2)) return false;
    const double r = std::sqrt(r2);
    // Each quarter within tol of the circle: between r − tol and r + tol
    // from the centre, compared squared.
    const double tol = e_ / 2 - slack;
    const double lo = r > tol ? (r - tol) * (r - tol) : 0, hi = (r + tol) * (r + tol);
    const double d1 = Dot(q1 - c, q1 - c), d3 = Dot(q3 - c, q3 - c);
    if (!(d1 >= lo && d1 <= hi && d3 >= lo && d3 <= hi)) return false;
    const TPointD mid = 0.5 * (a + b);
    // Right of the chord, as long as the chord.
    const TPointD right{ac.y, -ac.x};
    const double mSide = Dot(m - mid, right);
    if (mSide == 0) return false;
    const double side = mSide > 0 ? 1 : -1;
    const double len = std::sqrt(ac2);
    if (Dot(q1 - mid, right) * side <= slack * len || Dot(q3 - mid, right) * side <= slack * len) return false;
    // The arc's middle lies on m's side: its sagitta over half the chord is
    // the bulge, positive (counter-clockwise) on the right of the chord.
    const double il = 1 / len;
    const double sagitta = side * Dot(c - mid, right) * il + r;
    const double bulge = 2 * side * sagitta * il;
    if (!(std::fabs(bulge) <= 1)) return false;
    Count(3);
    EmitArc(a, b, bulge, out, &c, r);
    return true;
  }

  void Circle(const TCommonCircle& c, TCommonChain& out) {
    const TPointD centre = c.Centre.XY();
    const double r = std::fabs(static_cast<double>(c.Radius));
    const double dir = c.Radius < 0 ? -1 : 1;
    const TPointD start{centre.x + r, centre.y};
    if (!(r > 0)) return;
    if (patch_.Similar()) {
      // Two half circles from the start point: a circle is never written.
      const TPointD opposite{centre.x - r, centre.y};
      const double bulge = patch_.Mirrors() ? -dir : dir;
      const TPointD s = patch_.MapInline(start), o = patch_.MapInline(opposite);
      EmitArc(s, o, bulge, out);
      EmitArc(o, s, bulge, out);
      Count(2);
      return;
    }
    Trace(
        [&](double t) {
          if (t >= 1) return start;
          const double ang = dir * t * TwoPi;
          return TPointD{centre.x + r * std::cos(ang), centre.y + r * std::sin(ang)};
        },
        8);
    Fit(out);
  }

  void Spline(const TCommonSpline& s, TCommonChain& out) {
    if (patch_.Affine()) {
      // A rational Bézier curve maps affinely by its control points.
      auto m = std::make_unique<TCommonSpline>(ToF(MapPoint(s.P1)), s.Tag, s.Weight, ToF(MapPoint(s.P2)),
                                               ToF(patch_.MapInline(s.Control.XY())));
      Vec3f lo, hi;
      m->GetExtent(lo, hi);
      box_.Grow(lo.XY());
      box_.Grow(hi.XY());
      out.AppendEntity(std::move(m));
      Count(3);
      return;
    }
    const TPatchEdge edge{s.P1.XY(), s.Control.XY(), s.P2.XY(), s.Weight};
    Trace(
        [&](double t) {
          if (t <= 0) return edge.p1;
          if (t >= 1) return edge.p2;
          return edge.At(t);
        },
        4);
    Fit(out);
  }

  // The mapped curve as chords, each within e of the curve at its middle:
  // `pieces` even steps of t, each halved until its mapped middle lies
  // within e of its chord (at most kMaxDepth times).
  template <class F>
  void Trace(F&& curve, int pieces) {
    pts_.clear();
    auto map = [&](double t) { return patch_.MapInline(curve(t)); };
    TPointD prev = map(0);
    pts_.push_back(prev);
    for (int k = 1; k <= pieces; ++k) {
      const double t0 = static_cast<double>(k - 1) / pieces, t1 = k == pieces ? 1.0 : static_cast<double>(k) / pieces;
      const TPointD next = map(t1);
      stack_.clear();
      stack_.push_back({t0, t1, prev, next, 0});
      while (!stack_.empty()) {
        const StackEntry s = stack_.back();
        stack_.pop_back();
        const double tm = 0.5 * (s.ta + s.tb);
        const TPointD mm = map(tm);
        if (s.depth >= kMaxDepth || SegmentDistance(mm, s.ma, s.mb) <= e_) {
          pts_.push_back(s.mb);
          Count(1);
          continue;
        }
        stack_.push_back({tm, s.tb, mm, s.mb, s.depth + 1});
        stack_.push_back({s.ta, tm, s.ma, mm, s.depth + 1});
      }
      prev = next;
    }
    Count(1);
  }

  // Chords i..j (vertices i to j) lie within e of the segment from vertex i
  // to vertex j and go forward along it.
  bool FitsLine(std::size_t i, std::size_t j) const {
    const TPointD a = pts_[i], b = pts_[j];
    const TPointD ab = b - a;
    const double l2 = Dot(ab, ab);
    double last = 0;
    for (std::size_t k = i + 1; k < j; ++k) {
      const TPointD ap = pts_[k] - a;
      if (l2 == 0) {
        if (Len(ap) > e_) return false;
        continue;
      }
      const double t = Dot(ap, ab) / l2;
      if (t < last - 1e-12 || t > 1 + 1e-12) return false;
      last = t;
      if (std::fabs(Cross(ab, ap)) / std::sqrt(l2) > e_) return false;
    }
    return true;
  }

  struct TFitArc {
    TPointD centre;
    double radius = 0, sweep = 0;  // sweep signed, positive counter-clockwise
  };

  // Vertices i..j lie within e of one circle and the chords' middles within
  // 2e of it, all turning one way, through at most a half turn.
  bool FitsArc(std::size_t i, std::size_t j, TFitArc& fit) const {
    if (j < i + 3) return false;
    const TPointD a = pts_[i], m = pts_[(i + j) / 2], b = pts_[j];
    const TPointD ab = m - a, ac = b - a;
    const double d = 2 * Cross(ab, ac);
    const double span = std::max(Len(ab), Len(ac));
    if (!(std::fabs(d) > 1e-12 * span * span)) return false;
    const double ab2 = Dot(ab, ab), ac2 = Dot(ac, ac);
    const TPointD c{a.x + (ac.y * ab2 - ab.y * ac2) / d, a.y + (ab.x * ac2 - ac.x * ab2) / d};
    const double r = Len(a - c);
    if (!Finite(c) || !(r < 1e6 * span)) return false;
    const double sense = d > 0 ? 1 : -1;
    double sweep = 0;
    for (std::size_t k = i; k < j; ++k) {
      const TPointD p = pts_[k], q = pts_[k + 1];
      if (k > i && std::fabs(Len(p - c) - r) > e_) return false;
      if (std::fabs(Len(0.5 * (p + q) - c) - r) > 2 * e_) return false;
      const double step = std::atan2(Cross(p - c, q - c), Dot(p - c, q - c));
      if (step * sense <= 0) return false;
      if (k + 2 <= j && Cross(q - p, pts_[k + 2] - q) * sense < 0) return false;
      sweep += step;
    }
    if (std::fabs(sweep) > Pi * (1 + 1e-9)) return false;
    fit = {c, r, sweep};
    return true;
  }

  // The longest run from i that `fits` accepts, searched by doubling and
  // then halving (runs that fit are assumed to fit when shortened).
  template <class F>
  std::size_t Longest(std::size_t i, std::size_t minLen, F&& fits) const {
    const std::size_t n = pts_.size() - 1;
    if (i + minLen > n || !fits(i + minLen)) return 0;
    std::size_t good = minLen, step = minLen;
    std::size_t bad = 0;
    while (true) {
      const std::size_t next = std::min(good + step, n - i);
      if (next == good) break;
      if (fits(i + next)) {
        good = next;
        step *= 2;
      } else {
        bad = next;
        break;
      }
    }
    if (bad) {
      while (bad - good > 1) {
        const std::size_t mid = good + (bad - good) / 2;
        if (fits(i + mid)) good = mid;
        else bad = mid;
      }
    }
    return good;
  }

  // Greedy fit of the traced vertices: at each vertex the longer of the
  // longest arc (at least three chords) and the longest straight run.
  void Fit(TCommonChain& out) {
    const std::size_t n = pts_.size() - 1;
    std::size_t i = 0;
    while (i < n) {
      const std::size_t lineLen = std::max<std::size_t>(1, Longest(i, 1, [&](std::size_t j) { return FitsLine(i, j); }));
      TFitArc fit;
      const std::size_t arcLen = Longest(i, 3, [&](std::size_t j) { return FitsArc(i, j, fit); });
      if (arcLen > lineLen && FitsArc(i, i + arcLen, fit)) {
        EmitArc(pts_[i], pts_[i + arcLen], std::tan(fit.sweep / 4), out);
        i += arcLen;
      } else {
        EmitLine(pts_[i], pts_[i + lineLen], out);
        i += lineLen;
      }
    }
  }

  const TCoonsPatch& patch_;
  double e_;
  std::int64_t max_;
  double least_;
  std::int64_t vertices_ = 0;
  TExtent box_;
  bool haveLast_ = false;
  Vec3f lastIn_;
  TPointD lastOut_;
  std::vector<TPointD> pts_;
  // The subdivision's explicit stack (kept to reuse its storage).
  struct StackEntry {
    double ta, tb;
    TPointD ma, mb;
    int depth;
  };
  std::vector<StackEntry> stack_;
};

// Every chain of a group, parents before children, without recursion. The
// stack holds only nested chains: the top level is walked in place.
template <class F>
void ForEachChain(const TCommonGroup& g, F&& f) {
  std::vector<const TCommonChain*> stack;
  for (const auto& top : g.Root().Children()) {
    f(*top);
    const auto& first = top->Children();
    for (auto it = first.rbegin(); it != first.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      const TCommonChain* c = stack.back();
      stack.pop_back();
      f(*c);
      const auto& kids = c->Children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
  }
}

bool EdgeOf(const TCommonSpline* s, TPatchEdge& e) {
  if (!s) return false;
  e = {s->P1.XY(), s->Control.XY(), s->P2.XY(), s->Weight};
  // A weight of −1 or less lets the curve's denominator reach 0.
  return Finite(e.p1) && Finite(e.control) && Finite(e.p2) && Finite(e.weight) && e.weight > -1 &&
         std::fabs(e.p1.x) <= kCoordLimit && std::fabs(e.p1.y) <= kCoordLimit && std::fabs(e.p2.x) <= kCoordLimit &&
         std::fabs(e.p2.y) <= kCoordLimit && std::fabs(e.control.x) <= kCoordLimit &&
         std::fabs(e.control.y) <= kCoordLimit;
}

bool EntityInRange(const TCommonGraphObj& e, std::int32_t kind) {
  switch (kind) {
    case kCommonArc:
      return InRange(e.P1) && InRange(e.P2) && std::isfinite(static_cast<const TCommonArc&>(e).Bulge);
    case kCommonCircle: {
      const auto& c = static_cast<const TCommonCircle&>(e);
      return InRange(c.Centre) && std::isfinite(c.Radius) && std::fabs(c.Radius) <= kCoordLimit;
    }
    case kCommonSpline: {
      const auto& s = static_cast<const TCommonSpline&>(e);
      return InRange(s.P1) && InRange(s.P2) && InRange(s.Control) && std::isfinite(s.Weight) && s.Weight > -1;
    }
    default: return InRange(e.P1) && InRange(e.P2);
  }
}

}  // namespace

TStretchResult StretchGalaxy(const TCommonGalaxy& input, const std::array<const TCommonSpline*, 4>& edges,
                             double chainTolerance, double unitFactor, std::int64_t maxVertices) {
  TStretchResult result;
  std::array<TPatchEdge, 4> e;
  for (int k = 0; k < 4; ++k)
    if (!EdgeOf(edges[k], e[k])) return result;

  // The exact extent of the entities (arcs by their own extent), and a check
  // of every coordinate.
  const double least = LeastRadius(unitFactor);
  TExtent inputBox;
  std::int64_t entities = 0;
  bool bad = false;
  for (const auto& g : input.Groups()) {
    ForEachChain(*g, [&](const TCommonChain& c) {
      const auto& list = c.Entities();
      for (std::size_t i = 0; i < list.size(); ++i) {
        // The entities lie scattered in memory: the next ones are fetched
        // while this one is looked at.
        if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead].get());
        const TCommonGraphObj* ent = list[i].get();
        const std::int32_t kind = ent->ClassKind();
        if (!IsEntityKind(kind)) continue;
        if (!EntityInRange(*ent, kind)) {
          bad = true;
          continue;
        }
        // A line's extent is its ends' (without the virtual call).
        if (kind == kCommonLine || kind == kCommon5XLine) {
          inputBox.Grow(ent->P1.XY());
          inputBox.Grow(ent->P2.XY());
          ++entities;
          continue;
        }
        if (kind == kCommonArc) {
          const auto& arc = static_cast<const TCommonArc&>(*ent);
          // An arc of at most a half turn lies within its chord's box grown
          // by its sagitta (|b|·chord/2): inside the extent so far, it adds
          // nothing.
          const double b = std::fabs(static_cast<double>(arc.Bulge));
          if (b <= 1) {
            const double dx = arc.P2.x - arc.P1.x, dy = arc.P2.y - arc.P1.y;
            const double sag = b * (std::fabs(dx) + std::fabs(dy)) / 2;
            const double x0 = std::min<double>(arc.P1.x, arc.P2.x) - sag, x1 = std::max<double>(arc.P1.x, arc.P2.x) + sag;
            const double y0 = std::min<double>(arc.P1.y, arc.P2.y) - sag, y1 = std::max<double>(arc.P1.y, arc.P2.y) + sag;
            if (x0 >= inputBox.min.x && x1 <= inputBox.max.x && y0 >= inputBox.min.y && y1 <= inputBox.max.y) {
              ++entities;
              continue;
            }
          }
          const TArcShape shape = ArcShape(arc.P1.XY(), arc.P2.XY(), arc.Bulge, least);
          if (!shape.straight) {
            inputBox.GrowArc(arc.P1.XY(), arc.P2.XY(), shape, arc.Bulge > 0);
            ++entities;
            continue;
          }
        }
        Vec3f lo, hi;
        ent->GetExtent(lo, hi);
        inputBox.Grow(lo.XY());
        inputBox.Grow(hi.XY());
        ++entities;
      }
    });
  }
  if (bad) return result;
  if (entities == 0) {
    result.status = kEngineNothing;
    return result;
  }
  const TPointD smin = inputBox.min, smax = inputBox.max;
  if (!Finite(smin) || !Finite(smax) || (smax.x <= smin.x && smax.y <= smin.y)) return result;

  // The chord error from the tolerance and the larger of the two sizes.
  double emn[2] = {1e300, 1e300}, emx[2] = {-1e300, -1e300};
  for (const TPatchEdge& edge : e) {
    for (TPointD p : {edge.p1, edge.control, edge.p2}) {
      emn[0] = std::min(emn[0], p.x), emn[1] = std::min(emn[1], p.y);
      emx[0] = std::max(emx[0], p.x), emx[1] = std::max(emx[1], p.y);
    }
  }
  const double d = std::max(Len(smax - smin), std::hypot(emx[0] - emn[0], emx[1] - emn[1]));
  double err = std::isfinite(chainTolerance) && chainTolerance > 0 ? std::min(chainTolerance / 2, 1e-5 * d) : 1e-5 * d;
  err = std::max(err, 1e-8 * d);

  try {
    const TCoonsPatch patch(e, smin, smax);
    TStretcherCore core(patch, err, maxVertices, unitFactor);
    auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
    for (const auto& g : input.Groups()) {
      auto out = std::make_unique<TCommonGroup>(g->Name, g->Tag, g->Colour);
      out->Style = g->Style;
      out->Visible = g->Visible;
      out->Params = g->Params;
      out->Spare1 = g->Spare1;
      out->Spare2 = g->Spare2;
      out->Spare3 = g->Spare3;
      // The chains are gathered in a list of small nodes and moved into the
      // group at the end: no large block is requested while the entities
      // are made, so the allocator keeps handing out the small blocks it
      // has free rather than first sorting them all.
      std::forward_list<std::unique_ptr<TCommonChain>> made;
      auto tail = made.before_begin();
      std::int32_t number = 0;
      ForEachChain(*g, [&](const TCommonChain& c) {
        auto chain = core.Chain(c, number, out->Colour);
        if (chain->EntityCount() > 0) {
          tail = made.insert_after(tail, std::move(chain));
          ++number;
        }
      });
      for (auto& chain : made) out->InsertChain(std::move(chain), out->Root(), false);
      // The chains' extents are exact already: the group's and the
      // galaxy's grow from them (recomputing would redo every arc).
      if (out->ChainTotal() > 0) {
        galaxy->GrowExtent(out->MinPt, out->MaxPt);
        galaxy->AppendGroup(std::move(out));
      }
    }
    result.vertices = core.Vertices();
    if (galaxy->GroupTotal() == 0) {
      result.status = kEngineNothing;
      return result;
    }
    result.galaxy = std::move(galaxy);
    result.status = kEngineOk;
  } catch (const TBudgetExceeded&) {
    result.status = kEngineTooComplex;
  } catch (const std::bad_alloc&) {
    result.status = kEngineLibraryFailure;
  }
  return result;
}

std::int32_t RunStretchEngine(const TEngineContext& context, const StretchArgs& args) {
  if (context.mailDir.empty()) return kEngineBadInput;
  try {
    const std::string in = platform::JoinPath(context.mailDir.string(), kMailStc);
    TCommonReadResult r = LoadCommonFile(in, true);
    if (!r.galaxy) return kEngineBadInput;
    if (r.result != 0) return r.error == TCommonFileError::NoEntity ? kEngineNothing : kEngineBadInput;
    TStretchResult s = StretchGalaxy(*r.galaxy, args.edges, context.chainTolerance, context.unitFactor);
    if (s.status != kEngineOk) return s.status;
    const std::string out = platform::JoinPath(context.mailDir.string(), kMailSti);
    return SaveCommonFile(out, s.galaxy.get()) == 0 ? kEngineOk : kEngineLibraryFailure;
  } catch (const std::bad_alloc&) {
    return kEngineLibraryFailure;
  }
}

void RegisterStretchEngine(EngineRegistry& registry, TEngineContextSupplier context) {
  registry.Register(kVekStretch, 1, [context = std::move(context)](const EngineArgs& args) -> std::int32_t {
    const auto* a = std::get_if<StretchArgs>(&args);
    if (!a) return kEngineBadInput;
    return RunStretchEngine(context ? context() : TEngineContext{}, *a);
  });
}

}  // namespace qm::exchange
