/*
 * Counts paragraphs, base lines and characters per layer by walking one text's paragraphs. Only a
 * TTextLayout is walked; for any other text the per-layer vector comes back as it was built.
 */
#include "text/text_counts.h"

#include "text/text_layout.h"

namespace qm::text {

TTextCountsByLayer CountTextByLayer(const TLayoutText& text, int layerCount) {
  // A zero or negative layerCount gives an empty vector, and the range check below then skips
  // every paragraph.
  TTextCountsByLayer counts(static_cast<std::size_t>(layerCount > 0 ? layerCount : 0));
  const auto* layout = dynamic_cast<const TTextLayout*>(&text);
  if (!layout) return counts;
  for (const auto& paragraph : layout->Paragraphs) {
    if (paragraph->Layer < 0 || paragraph->Layer >= layerCount) continue;
    TLayerTextCounts& c = counts[static_cast<std::size_t>(paragraph->Layer)];
    ++c.paragraphs;
    c.baselines += static_cast<std::int64_t>(paragraph->Lines.size());
    for (const auto& line : paragraph->Lines) c.characters += static_cast<std::int64_t>(line->Chars.size());
  }
  return counts;
}

}  // namespace qm::text
