#pragma once
// A cut path in the plane: a start and pieces, each a line or an arc to its
// end. The geometry an operation cuts, before depths and links are added.
#include <cstdint>
#include <vector>

#include "geom/numerics.h"

namespace qm {
class TCommonChain;
class TCommonGroup;
class TCommonGalaxy;
}  // namespace qm

namespace qm::cam {

struct TPathPiece {
  TPointD end;
  bool arc = false;
  bool ccw = false;  // arcs: counter-clockwise
  TPointD centre;    // arcs
};

struct TCutPath {
  TPointD start;
  std::vector<TPathPiece> pieces;
  bool closed = false;      // ends where it starts
  std::int32_t source = -1; // the chain's index in the galaxy's walk
  std::int32_t level = 0;   // nesting level of a region contour (1 outer, 2 hole, ...)

  TPointD End() const { return pieces.empty() ? start : pieces.back().end; }
  // The path run backwards.
  void Reverse();
  // A closed path made to start at the end of piece k−1 (k = 0: unchanged).
  void RotateTo(std::size_t k);
  // The start and the end of every piece.
  std::vector<TPointD> Vertices() const;
  double Length() const;
  // Signed area (counter-clockwise positive), arcs included.
  double Area() const;
  // Extent of the path, arc extremes included.
  void Extent(TPointD& min, TPointD& max) const;
};

// The sweep of an arc piece from `from` (radians, > 0; a whole turn when it
// ends where it starts).
double ArcSweep(TPointD from, const TPathPiece& p);

// Every chain of the galaxy with entities, parents before children, as a
// cut path: lines and arcs kept, circles as two halves, conic curves as
// lines within `tolerance`, points left out. `source` numbers the chains of
// the walk. Paths of no length are dropped.
std::vector<TCutPath> PathsOfGalaxy(const TCommonGalaxy& galaxy, double tolerance);
// One chain's path (no pieces when it has no length).
TCutPath PathOfChain(const TCommonChain& chain, double tolerance);

}  // namespace qm::cam
