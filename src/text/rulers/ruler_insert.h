#pragma once
// A scale's outline into the drawing: lines, arcs and circles on one layer.
#include <cstdint>

#include "text/rulers/ruler.h"

namespace qm {
class TCadLayout;
}

namespace qm::text {

// Inserts every piece as an entity on `layer` of the layout; answers how
// many were inserted.
int InsertOutline(TCadLayout& layout, std::int16_t layer, const TOutline& outline);

}  // namespace qm::text
