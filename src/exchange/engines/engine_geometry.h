#pragma once
// What every built-in engine shares: the check of the input, curves
// flattened within a chord error e, points centred and scaled into the
// integer range of the clipping library, its nesting tree turned back into
// directed, nested chains, and arcs fitted again to the polylines it
// returns.
//
// The chord error follows the input: e = min(T/2, 1e-5·D), at least 1e-7·D
// and at least the spacing of single-precision numbers at the farthest
// coordinate the call may reach (results are stored in single precision),
// T the chain tolerance and D the diagonal of the input grown by twice the
// largest distance the call adds. A tinier tolerance would only multiply
// the vertices. Points are scaled by S = 10/e around the extent's centre,
// so |X|, |Y| ≤ 5·10^8: inside the library's 64-bit range, never its
// 128-bit path. A result lies within 2e of the exact one.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "common/common_objects.h"
#include "exchange/engines.h"
#include "geom/numerics.h"

namespace qm::exchange {


// A core's answer: the status and, on success, the galaxy to write.
struct TEngineOutput {
  std::int32_t status = kEngineNothing;
  std::unique_ptr<TCommonGalaxy> galaxy;
  int chains = 0;  // chains written
};

// Input limits.
inline constexpr double kMaxCoordinate = 1e8;
inline constexpr std::int64_t kMaxFlatVertices = 20'000'000;
inline constexpr double kMaxDistanceFactor = 1000;  // × the extent's diagonal

// One flattened chain in drawing units. source[i] names what the piece
// pts[i] → pts[i+1] came from: the index of a curve (arc, circle, conic)
// unique within the call, or −1 for a straight piece. A closed path does
// not repeat its first point; its last piece runs back to it.
struct TFlatPath {
  std::vector<TPointD> pts;
  std::vector<std::int32_t> source;
  bool closed = false;
  std::int32_t tag = 0;  // the chain's Tag
};

struct TFlatGroup {
  const TCommonGroup* group = nullptr;
  std::vector<TFlatPath> closed;
  std::vector<TFlatPath> open;
  TPointD min{1e300, 1e300}, max{-1e300, -1e300};  // of the flattened points
  // The circle of every arc and circle flattened, by curve index (kept
  // when asked).
  bool keepCircles = false;
  struct TCurveCircle {
    TPointD centre;
    double radius = 0;
  };
  std::map<std::int32_t, TCurveCircle> circles;
};

class TBridge {
 public:
  // `maxVertices` bounds the flattened vertices of one call (a smaller one
  // lets a test reach the limit without a huge input).
  explicit TBridge(std::int64_t maxVertices = kMaxFlatVertices) : max_(maxVertices) {}

  // Checks the input and settles e and S. kEngineBadInput for coordinates or
  // bulges that are not finite, coordinates beyond ±1e8, an empty or
  // zero-size extent, or an added distance beyond the diagonal × 1000 (or
  // not finite).
  std::int32_t Prepare(const TCommonGalaxy& galaxy, double chainTolerance, double addedDistance);

  double ChordError() const { return e_; }
  double Scale() const { return scale_; }
  TPointD Centre() const { return centre_; }
  double Diagonal() const { return diagonal_; }

  // Every chain of the group (nested ones too), flattened. kEngineTooComplex
  // once the call's vertices pass the limit.
  std::int32_t Flatten(const TCommonGroup& group, TFlatGroup& out);

  // Counts the work of a step whose cost outgrows its vertices (as many
  // flattened vertices' worth) against the same limit: kEngineTooComplex
  // once it is passed, before the step runs.
  std::int32_t Charge(double work);

  ClipperLib::IntPoint ToInt(TPointD p) const;
  TPointD FromInt(const ClipperLib::IntPoint& p) const;
  ClipperLib::Path ToClipper(const TFlatPath& path) const;
  ClipperLib::Paths ToClipper(const std::vector<TFlatPath>& paths) const;
  std::vector<TPointD> FromClipper(const ClipperLib::Path& path) const;

  // The tree's contours as nested chains of `group`: outer contours
  // counter-clockwise with odd levels, holes clockwise with even ones, arcs
  // fitted again. Answers the chains added.
  int AddTree(const ClipperLib::PolyTree& tree, TCommonGroup& group) const;
  // A polyline in drawing units as one chain (arcs fitted again), appended
  // below the group's root; none for fewer than two points.
  TCommonChain* AddPolyline(const std::vector<TPointD>& pts, bool closed, TCommonGroup& group) const;

 private:
  double e_ = 0;
  double scale_ = 1;
  TPointD centre_;
  double diagonal_ = 0;
  std::int64_t vertices_ = 0;
  std::int64_t max_ = kMaxFlatVertices;
  std::int32_t nextCurve_ = 0;
};

// Dies loudly when a path leaves the range the library computes exactly in
// (a fault of the scaling, never of the input).
void AssertClipperRange(const ClipperLib::Paths& paths);

// One piece of a fitted path: a line (bulge 0) or an arc from a to b.
struct TFitPiece {
  TPointD a;
  TPointD b;
  double bulge = 0;
};
// Greedy fit: runs of at least 3 chords whose vertices lie within e of one
// circle and whose chord middles lie within 2e of it, turning one way,
// become arcs; a closed path that is one whole circle becomes two half
// circles; the rest are lines, collinear chords merged within e.
std::vector<TFitPiece> FitArcs(const std::vector<TPointD>& pts, bool closed, double e);

// A result group that carries the source group's name, colour, tag, style,
// visibility and parameters.
std::unique_ptr<TCommonGroup> ResultGroupLike(const TCommonGroup& source);
// A result galaxy (version 6.0).
std::unique_ptr<TCommonGalaxy> NewResultGalaxy();
// Adds the group when it holds a chain; answers its chains.
int AddIfNotEmpty(TCommonGalaxy& galaxy, std::unique_ptr<TCommonGroup> group);

// The even-odd region of the closed paths, normalised (outer contours
// positive, holes negative) into `out`.
bool NormaliseRegion(const ClipperLib::Paths& in, ClipperLib::PolyFillType fill, ClipperLib::Paths& out);

}  // namespace qm::exchange
