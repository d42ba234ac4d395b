#pragma once
// What the find statistics need of the drawing's text: per layer, the
// paragraphs on it, their baselines and their characters. The text module
// fills it in one pass over its paragraphs (text/text_counts.h).
#include <cstdint>
#include <vector>

namespace qm {

struct TLayerTextCounts {
  std::int64_t paragraphs = 0;
  std::int64_t baselines = 0;
  std::int64_t characters = 0;
};
using TTextCountsByLayer = std::vector<TLayerTextCounts>;

}  // namespace qm
