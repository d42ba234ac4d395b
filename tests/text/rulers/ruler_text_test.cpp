/*
 * Checks that ruler labels written through TTextLabelSink form a new paragraph of the text layout.
 * The user's own line keeps its characters, their corners, and its status as the current
 * paragraph. The labels are placed as lines of their own, with the sink's colour and each level's
 * text height.
 */
#include "text/rulers/ruler_text.h"

#include <gtest/gtest.h>

#include "text/text_fixtures.h"
#include "text/text_layout.h"

namespace qm::text {
namespace {

TEST(RulerText, LabelsGetAParagraphOfTheirOwn) {
  test::TFakeFonts fonts;
  TTextLayout text(&fonts);
  text.Params.font = test::Vector("Box7");
  text.Params.height = 5;
  // The user's text, current, with the cursor in the middle of its line.
  text.StartLine(0, 0, 50, 50);
  text.Key('H');
  text.Key('H');
  text.MoveCursor(-1);
  std::vector<std::array<TPointD, 4>> before;
  for (const auto& c : text.CurrentLine()->Chars) before.push_back(c->Character().Corners);

  TRulerWizard w;
  w.circular = false;
  // Only level 1 gets text, so only its 19 ticks are labelled.
  w.levels[0].setText = true;
  ASSERT_TRUE(GenerateLabels(w.levels[0]));
  const auto ruler = MakeRuler(w);
  ruler->Generate(w);
  TTextLabelSink sink(text, 0, 3);
  EXPECT_EQ(PlaceLabels(*ruler, 0, 0, sink), 19);

  ASSERT_EQ(text.Paragraphs.size(), 2u);
  // The user's paragraph stays current after the labels are added.
  EXPECT_EQ(text.CurrentParagraph, 0);
  const TParagraph& user = *text.Paragraphs[0];
  ASSERT_EQ(user.Lines.size(), 1u);
  ASSERT_EQ(user.Lines[0]->Chars.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(user.Lines[0]->Chars[i]->Character().Corners[k].x, before[i][k].x);
      EXPECT_EQ(user.Lines[0]->Chars[i]->Character().Corners[k].y, before[i][k].y);
    }

  const TParagraph& labels = *text.Paragraphs[1];
  EXPECT_EQ(labels.ColorIndex, 3);
  ASSERT_EQ(labels.Lines.size(), 19u);
  // "100" at x = 100/180·10·... : the 11th level-1 tick, at 100/180·18·10/18.
  const TBaseLine& l = *labels.Lines[10];
  ASSERT_EQ(l.Chars.size(), 3u);
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (const auto& c : l.Chars) {
    EXPECT_DOUBLE_EQ(c->Character().Height, 4);  // level 1's text height
    for (std::size_t k : {0u, 1u, 2u, 3u}) {
      const TPointD p = c->Character().Corners[k];
      xmin = std::min(xmin, p.x);
      xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
  }
  // Centred (anchor 9) 3 above the tick's tip at (100·10/18, 4.5).
  const double x = 100.0 * 10 / 18;
  EXPECT_NEAR((xmin + xmax) / 2, x, 1e-9);
  EXPECT_NEAR(ymin, 7.5 - 2, 1e-9);
  EXPECT_NEAR(ymax, 7.5 + 2, 1e-9);
  EXPECT_DOUBLE_EQ(l.Angle, 0);
}

}  // namespace
}  // namespace qm::text
