#pragma once
// The envelope stretch engine: every entity of a galaxy is carried from the
// galaxy's extent into an envelope of four conic edges by the Coons patch of
// those edges.
//
// With u, v the position of a point in the source rectangle (0.5 across a
// side of length 0) and B, R, T, L the bottom, right, top and left edges run
// so that B and T go left to right and R and L bottom to top:
//   S(u, v) = (1−v)·B(u) + v·T(u) + (1−u)·L(v) + u·R(v)
//             − [(1−u)(1−v)·P1 + u(1−v)·P3 + uv·P5 + (1−u)v·P7]
// P1, P3, P5, P7 being the corners (bottom-left, then counter-clockwise).
//
// Entities are flattened in their own parameter and refined until every
// mapped chord lies within the chord error of the mapped curve; the chords
// are fitted back into arcs and lines. An envelope whose edges are straight
// and evenly run over a parallelogram maps affinely: lines stay single
// lines, and arcs stay arcs when the map keeps angles.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/common_fwd.h"
#include "exchange/engines.h"
#include "exchange/engines/engine_context.h"
#include "exchange/engines/stretch_names.h"
#include "geom/numerics.h"

namespace qm::exchange {

// The most vertices one call may produce.
inline constexpr std::int64_t kStretchMaxVertices = 20'000'000;

// One edge: a rational quadratic Bézier curve.
struct TPatchEdge {
  TPointD p1, control, p2;
  double weight = 1;
  TPointD At(double t) const;
};

// The map from a source rectangle into an envelope.
class TCoonsPatch {
 public:
  // Edges in the order bottom, right, top, left, each as handed to the
  // engine (bottom left→right, right bottom→top, top right→left, left
  // top→bottom). The corners are the bottom edge's ends and the top edge's.
  TCoonsPatch(const std::array<TPatchEdge, 4>& edges, TPointD sourceMin, TPointD sourceMax);

  TPointD Map(TPointD p) const;
  // The same, inlined into the engine's own loops (defined with the engine).
  TPointD MapInline(TPointD p) const;
  // The map is affine (straight, evenly run edges over a parallelogram).
  bool Affine() const { return affine_; }
  // Affine and keeping angles (a rotation, a uniform scale, maybe a
  // reflection): circles stay circles.
  bool Similar() const { return similar_; }
  // The affine map reverses orientation.
  bool Mirrors() const { return mirrors_; }
  // A bound on how fast the map bends a straight source segment: a segment
  // of length L maps within Bend()·L²/8 of its mapped chord (infinite when
  // no safe bound is known).
  double Bend() const { return bend_; }

 private:
  std::array<TPatchEdge, 4> e_;
  TPointD p1_, p3_, p5_, p7_;
  TPointD min_;
  double sx_ = 0, sy_ = 0;  // 1 / width, 1 / height; 0 for a side of length 0
  bool affine_ = false, similar_ = false, mirrors_ = false;
  // Whether the engine may use the polynomial form below. Expanded, an
  // edge's terms cancel at its ends: harmless for moderate weights and
  // control points, ruinous for extreme ones (a weight of 1e38 left the
  // denominators at zero). Otherwise points are mapped as Map maps them.
  bool polynomial_ = false;
  double bend_ = 0;
  // The affine form: origin + u·a + v·b.
  TPointD a_, b_;
  // The engine's form of the map, as (x, y) pairs: each edge's numerator
  // as a polynomial in u (bottom, top) or v (right, left), constant term
  // first; the corners' bilinear blend as c0 + u·cu + v·cv + uv·cuv; and
  // the denominators' linear and square terms, paired (bottom, top) and
  // (right, left).
  alignas(16) std::array<double, 40> poly_{};
};

struct TStretchResult {
  int status = kEngineBadInput;
  std::unique_ptr<TCommonGalaxy> galaxy;  // with status kEngineOk
  std::int64_t vertices = 0;              // chord vertices produced
};

// Stretches every chain of `input` into the envelope of the four edges
// (bottom, right, top, left). `chainTolerance` in drawing units bounds the
// chord error; `unitFactor` (millimetres per drawing unit) sets the
// smallest arc radius. Groups keep their name, colour, tag, style, visibility and
// parameter block; chains keep their entity order and closure. Status 2 for
// a missing or non-finite edge, non-finite or out-of-range coordinates, or
// a zero-size extent; 1 when the galaxy holds no entity; 3 beyond the
// vertex budget.
TStretchResult StretchGalaxy(const TCommonGalaxy& input, const std::array<const TCommonSpline*, 4>& edges,
                             double chainTolerance, double unitFactor,
                             std::int64_t maxVertices = kStretchMaxVertices);

// The engine entry: reads "mail.stc" of the context's mail box, stretches it
// and writes "mail.sti" (whole or not at all). A failure writes nothing.
std::int32_t RunStretchEngine(const TEngineContext& context, const StretchArgs& args);

// Registers the stretch engine under its library name and ordinal.
void RegisterStretchEngine(EngineRegistry& registry, TEngineContextSupplier context);

}  // namespace qm::exchange
