#pragma once
// The geometry an operation works on: the galaxy in the output units,
// flattened by the engines' bridge, and each group's region.
//
// A group's closed chains form one region by the even-odd rule, so islands
// and the counters of letters come free. Chains with the same positive Tag
// are the contours of one character: they are first united by the non-zero
// rule, as the font's own outlines are filled, so overlapping contours of
// one glyph do not cut holes into each other.
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "cam/cam_result.h"
#include "cam/path.h"
#include "cam/settings.h"
#include "exchange/engines/engine_geometry.h"

namespace qm {
class TCommonGalaxy;
}

namespace qm::cam {

struct TCamGeometry {
  exchange::TBridge bridge;
  std::vector<exchange::TFlatGroup> groups;  // every group, flattened
  // Per group: the region in the bridge's integers, normalised (outer
  // contours positive, holes negative); empty for a group without closed
  // chains.
  std::vector<ClipperLib::Paths> regions;
};

// Scales a galaxy from drawing units into the output units (`scale` output
// units per drawing unit) and, for TOrigin::LowerLeft, moves its extent's
// lower-left corner to (0, 0). Returns that corner (in output units), the
// shift the program's coordinates need to lie on the drawing again.
TPointD ToOutputUnits(TCommonGalaxy& galaxy, double scale, TOrigin origin);

// Flattens every group within the chord error tolerance/4 and builds the
// regions. `addedDistance`: how far the operation reaches beyond the
// geometry (the tool's radius). BadGeometry when the bridge rejects the
// galaxy, TooMuchWork when it holds too many vertices.
TCamResult BuildGeometry(const TCommonGalaxy& galaxy, double tolerance, double addedDistance, TCamGeometry& out);

// The region of closed paths: characters united non-zero (same positive
// tag), then everything even-odd.
ClipperLib::Paths RegionOf(const exchange::TBridge& bridge, const std::vector<exchange::TFlatPath>& closed);

// The region offset by `distance` (output units; negative shrinks it) with
// round joins, its contours as cut paths: arcs fitted back within
// `fitTolerance`, outer contours counter-clockwise and holes clockwise,
// `level` the nesting depth (1 for outer contours, 2 for their holes, ...).
std::vector<TCutPath> OffsetContours(const exchange::TBridge& bridge, const ClipperLib::Paths& region,
                                     double distance, double fitTolerance);

// A fitted piece as a cut path piece.
TPathPiece PieceOf(const exchange::TFitPiece& p);

}  // namespace qm::cam
