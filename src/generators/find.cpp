/*
 * Counts each layer's arcs, lines and circles and takes its text counts from a per-layer list,
 * then sums them into a total. BuildFindTree turns those counts into the display tree, and
 * FindTreeText prints that tree depth-first as indented text.
 */
#include "generators/find.h"

#include "model/group.h"
#include "model/layout.h"

namespace qm::gen {

namespace {

void AddCount(std::vector<TFindNode>& to, std::int64_t n, const std::string& word) {
  // A zero count makes no node, so a layer with no circles shows no circle line.
  if (n > 0) to.push_back({std::to_string(n) + " " + word, false, {}});
}

// The children of a layer node (and of "Total" after its layer count).
void AddCountNodes(std::vector<TFindNode>& to, const TFindCounts& c, const TFindWords& w) {
  // The Entities node, with two blanks after its number, appears only when some entity count is
  // non-zero. Its children list those counts.
  if (c.Entities() > 0) {
    TFindNode entities{std::to_string(c.Entities()) + "  " + w.entities, false, {}};
    AddCount(entities.children, c.arcs, w.arcs);
    AddCount(entities.children, c.lines, w.lines);
    AddCount(entities.children, c.circles, w.circles);
    to.push_back(std::move(entities));
  }
  AddCount(to, c.paragraphs, w.paragraphs);
  AddCount(to, c.baselines, w.baselines);
  AddCount(to, c.characters, w.characters);
}

void AppendText(std::string& out, const TFindNode& node, int depth) {
  // Each level adds two blanks, so a child of a layer's Entities node is indented four.
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += node.text;
  out += '\n';
  for (const TFindNode& child : node.children) AppendText(out, child, depth + 1);
}

}  // namespace

TFindStatistics CountFindStatistics(const TCadLayout& layout, const TTextCountsByLayer& text) {
  TFindStatistics stats;
  const int n = layout.LayerCount();
  stats.layers.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TCadGroup* layer = layout.LayerAt(i);
    TFindLayer entry;
    entry.index = i;
    // A missing layer keeps an empty name, stays visible and counts no entities, though its text
    // counts still apply.
    if (layer) {
      entry.name = layer->Name();
      entry.visible = layer->IsVisible();
      const TClassCounts c = layer->CountByClass();
      entry.counts.arcs = c.arcs;
      entry.counts.lines = c.lines;
      entry.counts.circles = c.circles;
    }
    // Layers past the end of the text list count no text.
    if (static_cast<std::size_t>(i) < text.size()) {
      const TLayerTextCounts& t = text[static_cast<std::size_t>(i)];
      entry.counts.paragraphs = t.paragraphs;
      entry.counts.baselines = t.baselines;
      entry.counts.characters = t.characters;
    }
    TFindCounts& s = stats.total;
    s.arcs += entry.counts.arcs;
    s.lines += entry.counts.lines;
    s.circles += entry.counts.circles;
    s.paragraphs += entry.counts.paragraphs;
    s.baselines += entry.counts.baselines;
    s.characters += entry.counts.characters;
    stats.layers.push_back(std::move(entry));
  }
  return stats;
}

std::vector<TFindNode> BuildFindTree(const TFindStatistics& stats, const TFindWords& words) {
  std::vector<TFindNode> tree;
  tree.reserve(stats.layers.size() + 1);
  for (const TFindLayer& layer : stats.layers) {
    TFindNode node{layer.name, false, {}};
    AddCountNodes(node.children, layer.counts, words);
    tree.push_back(std::move(node));
  }
  TFindNode total{words.total, true, {}};
  // The layer count is added directly, not through AddCount, so an empty layout still shows "0
  // Layer(s)".
  total.children.push_back({std::to_string(stats.layers.size()) + " " + words.layers, false, {}});
  AddCountNodes(total.children, stats.total, words);
  tree.push_back(std::move(total));
  return tree;
}

std::string FindTreeText(const std::vector<TFindNode>& tree) {
  std::string out;
  for (const TFindNode& node : tree) AppendText(out, node, 0);
  return out;
}

}  // namespace qm::gen
