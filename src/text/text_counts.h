#pragma once
// The text's counts per layer for the find statistics.
#include "model/text_counts.h"

namespace qm {
class TLayoutText;
}

namespace qm::text {

// One entry per layer (layerCount of them); paragraphs whose layer is out of
// range are not counted. Text that is not this module's counts nothing.
TTextCountsByLayer CountTextByLayer(const TLayoutText& text, int layerCount);

}  // namespace qm::text
