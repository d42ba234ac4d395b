#pragma once
// The find statistics: per layer, the arcs, lines and circles among its
// members and the paragraphs, baselines and characters of the text on it,
// with their sums, and the tree the "Find" window shows of them. One pass
// over each layer's members and one over the text: never layers × text.
#include <cstdint>
#include <string>
#include <vector>

#include "model/text_counts.h"

namespace qm {
class TCadLayout;
}

namespace qm::gen {

struct TFindCounts {
  std::int64_t arcs = 0, lines = 0, circles = 0;
  std::int64_t paragraphs = 0, baselines = 0, characters = 0;
  std::int64_t Entities() const { return arcs + lines + circles; }
  bool operator==(const TFindCounts&) const = default;
};

struct TFindLayer {
  int index = 0;
  std::string name;
  bool visible = true;
  TFindCounts counts;
};

struct TFindStatistics {
  std::vector<TFindLayer> layers;  // in tab order
  TFindCounts total;
};

// The words of the tree; the window takes them from its (translated)
// hidden labels.
struct TFindWords {
  std::string arcs = "Arc(s)", lines = "Line(s)", circles = "Circle(s)";
  std::string characters = "Character(s)", baselines = "Baseline(s)", paragraphs = "Paragraph(s)";
  std::string layers = "Layer(s)", total = "Total", entities = "Entities";
};

struct TFindNode {
  std::string text;
  bool expanded = false;
  std::vector<TFindNode> children;
};

// `text` holds the text's counts per layer (shorter lists count nothing).
TFindStatistics CountFindStatistics(const TCadLayout& layout, const TTextCountsByLayer& text);
// One node per layer (its name; "n  Entities" with the non-zero entity
// counts under it, then the non-zero text counts), then "Total" (expanded)
// with the number of layers and the same children built from the sums.
std::vector<TFindNode> BuildFindTree(const TFindStatistics& stats, const TFindWords& words);
// The tree as indented lines (two blanks per level), for the command line.
std::string FindTreeText(const std::vector<TFindNode>& tree);

}  // namespace qm::gen
