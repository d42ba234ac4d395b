#pragma once
// The pieces of a figure or hole as new entities of a drawing: lines, arcs
// (by ends and bulge) and circles with Flags 1 (visible, not marked),
// appended in order to the current layer (a drawing without layers gets
// one, in `colorIndex`). The extents grow with each entity; the caller
// brings them current (TCadLayout::UpdateExtents).
#include <cstdint>

#include "generators/figures.h"

namespace qm {
class TCadLayout;
}

namespace qm::gen {

// The number of entities inserted.
int InsertPieces(TCadLayout& layout, const TPieces& pieces, std::int16_t colorIndex);

}  // namespace qm::gen
