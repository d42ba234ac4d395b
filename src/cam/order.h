#pragma once
// The order in which chains are cut, to keep the travel between them
// short.
//
// Nearest neighbour over both ends of every chain (an R-tree from which
// each chain's entries go once it is taken), then 2-opt over the 8 nearest
// ends of each chain end with don't-look bits, under a work budget (only
// when every chain may be entered from either end: a segment reversal
// reverses chains). A closed chain is entered at its vertex nearest the
// previous end; an open one is reversed only when allowed. Chains of a
// lower stage are all cut before those of a higher one (a profile's inner
// contours before their container). The drawing's own order is kept when
// the result is not shorter.
#include <cstdint>
#include <vector>

#include "geom/numerics.h"

namespace qm::cam {

struct TOrderItem {
  std::vector<TPointD> vertices;  // open: start and end suffice; closed: every vertex it may start at
  bool closed = false;
  bool reversible = false;        // open chains: may be cut end to start
  std::int32_t stage = 0;         // lower stages first
};

struct TOrderStep {
  std::int32_t item = 0;
  bool reversed = false;      // open chains
  std::int32_t vertex = 0;    // closed chains: the vertex it starts at
};

struct TOrderResult {
  std::vector<TOrderStep> steps;
  double travel = 0;              // between chains, from the first chain's end on
  double travelDrawingOrder = 0;  // the same for the drawing's order
};

// `optimize` false keeps the drawing's order (closed chains still start
// at their vertex nearest the previous end). `budget`: 2-opt's work, in
// evaluated moves plus reversed entries.
TOrderResult OrderChains(const std::vector<TOrderItem>& items, TPointD from, bool optimize,
                         std::int64_t budget = -1);

// The nearest-neighbour pass alone (for measures and benchmarks).
TOrderResult NearestNeighbourOrder(const std::vector<TOrderItem>& items, TPointD from);

}  // namespace qm::cam
