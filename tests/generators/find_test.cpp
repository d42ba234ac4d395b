/*
 * Tests that CountFindStatistics tallies each layer's entities and the totals, merging text counts
 * given per layer, and that BuildFindTree and FindTreeText render them as an indented tree.
 */
#include "generators/find.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"

namespace qm::gen {
namespace {

TEST(FindTest, TreeOfThreeLayers) {
  TCadLayout layout;
  layout.AddLayer("Plate", 1);
  layout.AddLayer("Empty", 2);
  layout.AddLayer("Text", 3);
  TCadGroup& plate = *layout.LayerAt(0);
  for (int i = 0; i < 7; ++i) plate.InsertMember(std::make_unique<TCadLine>(TPointD{0, double(i)}, TPointD{10, double(i)}));
  plate.InsertMember(std::make_unique<TCadCirc>(TPointD{5, 5}, 2));
  // There is one entry per layer, and only the third layer, "Text", has paragraphs, baselines and
  // characters.
  TTextCountsByLayer text(3);
  text[2] = {2, 3, 12};
  const TFindStatistics stats = CountFindStatistics(layout, text);
  EXPECT_EQ(stats.total, (TFindCounts{0, 7, 1, 2, 3, 12}));
  const std::string tree = FindTreeText(BuildFindTree(stats, TFindWords{}));
  // An empty layer shows its name alone, and the Total lists the layer count before the entity
  // lines.
  EXPECT_EQ(tree,
            "Plate\n"
            "  8  Entities\n"
            "    7 Line(s)\n"
            "    1 Circle(s)\n"
            "Empty\n"
            "Text\n"
            "  2 Paragraph(s)\n"
            "  3 Baseline(s)\n"
            "  12 Character(s)\n"
            "Total\n"
            "  3 Layer(s)\n"
            "  8  Entities\n"
            "    7 Line(s)\n"
            "    1 Circle(s)\n"
            "  2 Paragraph(s)\n"
            "  3 Baseline(s)\n"
            "  12 Character(s)\n");
  const auto nodes = BuildFindTree(stats, TFindWords{});
  // The Total node starts expanded and the first layer's node does not.
  EXPECT_TRUE(nodes.back().expanded);
  EXPECT_FALSE(nodes.front().expanded);
}

}  // namespace
}  // namespace qm::gen
