#pragma once
// The built-in engines as pure functions: a galaxy in, a galaxy and a
// status out, no files. Each catches every library exception and running
// out of memory (kEngineLibraryFailure, nothing to write).
//
// Regions: the closed chains of one group make one region by the even-odd
// rule, whatever directions and levels the input holds; open chains take no
// part in region operations. Results hold outer contours counter-clockwise
// and holes clockwise, nested, with arcs fitted again; each result group
// carries its source group's name, colour, tag, style, visibility and
// parameters.
#include <cstdint>

#include "exchange/engines/engine_geometry.h"

namespace qm::exchange {

struct TOffsetRequest {
  double distance = 0;  // > 0; anything else writes nothing
  bool right = false;   // closed chains: right grows, left shrinks the region
  bool sharp = false;   // mitre joins (limit 10) instead of round ones
};
// Every group's offset: closed chains as regions, open chains as one-sided
// curves left or right of travel. `chains` counts the result's chains.
TEngineOutput OffsetCore(const TCommonGalaxy& in, const TOffsetRequest& request, double chainTolerance);
// The request the offset engine reads from its parameter blocks: the
// distance is half the Single at 16 of the second block, the side byte 0
// and the sharp-corner byte 3 of the first.
TOffsetRequest OffsetRequestOf(const std::uint8_t* paramsA, const std::uint8_t* paramsB);

// The medial axis of every group's region: open chains between branch
// points, the corners that turn by 30° or more joined to it. More than
// `maxVertices` flattened vertices: kEngineTooComplex.
TEngineOutput RidgeCore(const TCommonGalaxy& in, double chainTolerance,
                        std::int64_t maxVertices = kMaxFlatVertices);

struct TShadowRequest {
  std::int32_t mode = 1;  // 1 ground, 2 wall
  double angle = 0;       // radians
  double offset = 0;      // ≥ 0
  double length = 0;      // ≥ 0
};
// One shadow group per input group: the wall shadow (A ⊕ [0, offset·v]) − A,
// or the ground shadow g(A) − A of letters standing on their lowest y.
TEngineOutput ShadowCore(const TCommonGalaxy& in, const TShadowRequest& request, double chainTolerance);

// 1: G1 ∪ G2; −1: G1 − G2; 3: G2 − G1 (one group alone: its region);
// 2: the union by the non-zero rule of the group "Letter". One result group,
// named and coloured as the minuend (the union: the first group).
TEngineOutput BooleanCore(const TCommonGalaxy& in, std::int32_t operation, double chainTolerance);

// G1 ∩ G2 of the first two groups; fewer than two: nothing.
TEngineOutput FillCore(const TCommonGalaxy& in, double chainTolerance);

}  // namespace qm::exchange
