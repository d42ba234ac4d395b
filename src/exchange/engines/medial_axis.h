#pragma once
// The medial axis for cutting: per region, polylines whose every vertex
// carries its distance to the boundary, so that a V-shaped tool can follow
// them at the depth that touches both walls. Unlike the ridge it keeps the
// radius, keeps every corner bisector whose absence would leave more than
// the tolerance uncut, and gives a disc its centre.
#include <cstdint>
#include <vector>

#include "exchange/engines/engine_cores.h"

namespace qm::exchange {

struct TAxisPoint {
  TPointD p;     // drawing units
  double r = 0;  // distance to the (flattened) boundary
};

struct TAxisRegion {
  std::size_t group = 0;  // the index of the source group in the galaxy
  // The flattened boundary: the outer ring counter-clockwise first, then
  // its holes clockwise (islands are regions of their own).
  std::vector<std::vector<TPointD>> rings;
  // Chains between branch points and corners; a loop repeats its first
  // point at its end. A region whose every diagram edge was left out (a
  // disc) holds one chain of one point: its deepest diagram vertex.
  std::vector<std::vector<TAxisPoint>> chains;
};

struct TMedialAxis {
  std::int32_t status = kEngineNothing;
  std::vector<TAxisRegion> regions;
  double chordError = 0;  // of the flattened boundary, drawing units
};

// The medial axis of every group's region: its closed chains by the
// even-odd rule, after the contours of each character (chains sharing a
// positive tag) are united by the non-zero rule. The boundary is flattened
// within tolerance/4. Between two vertices of a chain the radius, taken as
// varying linearly, stays within `tolerance` of the distance at every point
// of the straight move between them (too large, never by more); curved
// diagram edges are sampled so that their chords lie within tolerance/2 of
// the curve. kEngineNothing when no group has a closed chain,
// kEngineTooComplex past `maxVertices` flattened vertices and samples.
TMedialAxis MedialAxisCore(const TCommonGalaxy& in, double tolerance, std::int64_t maxVertices = kMaxFlatVertices);

}  // namespace qm::exchange
