// Text on paper: a filled TrueType character through the printer canvas.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/layout.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"
#include "view/printing.h"

namespace qm::text {
namespace {

// A page that records instead of drawing: the pen and fill colour of every call, and running
// totals of lines and spans, so two prints can be compared afterwards.
struct RecordingPage : view::TPrintPage {
  std::vector<view::TPagePen> pens;
  std::size_t lines = 0;
  std::vector<platform::Rgb> fillColors;
  std::size_t spans = 0;
  // One pen is stored per call, but every line in the batch is counted, so pens counts calls and
  // lines counts segments.
  void DrawLines(const std::vector<view::TPageLine>& l, const view::TPagePen& pen) override {
    pens.push_back(pen);
    lines += l.size();
  }
  void FillSpans(const std::vector<view::TPageSpan>& s, platform::Rgb color) override {
    fillColors.push_back(color);
    spans += s.size();
  }
};

TEST(TextOnPaper, AMarkedCharacterPrintsAsAnUnmarkedOne) {
  // Marking is a screen matter: the marked "O" prints solid, its outline and
  // its fill in its layer's colour, just as it does unmarked.
  constexpr std::int16_t kColor = 12;
  const platform::ColorTable table = platform::ColorTable::FromDefaultPalette();
  const platform::Rgb layerColor = table.At(kColor);
  // If the palette entry equalled this fixed RGB value, the colour checks below could not tell
  // that colour from the layer colour.
  ASSERT_NE(layerColor, (platform::Rgb{255, 127, 0}));
  test::TFakeFonts fonts;
  auto liberation = test::MakeLiberationSans();
  ASSERT_TRUE(liberation) << test::kLiberationSansFile;
  fonts.Install(std::move(liberation));
  // Both prints are kept so that their pens and counts can be compared after the loop.
  std::vector<RecordingPage> pages;
  // The same text is built twice, first unmarked and then marked, each time with a fresh layout,
  // so the two runs share no state.
  for (const bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    TCadLayout layout;
    layout.AddLayer("", kColor);
    auto text = std::make_unique<TTextLayout>(&fonts);
    text->Params.font = test::LiberationSans();
    text->Params.height = 10;
    text->StartLine(0, kColor, 10, 10);
    text->Key(u'O');
    // Marks are cleared first, so only the Mark below decides the state, and the assert after it
    // confirms the flag matches the pass.
    text->Unmark();
    TCadChar& o = *text->Paragraphs[0]->Lines[0]->Chars[0];
    if (marked) o.Mark();
    ASSERT_EQ(o.Character().Marked != 0, marked);
    layout.SetText(std::move(text));
    layout.SetFillMode(1);
    RecordingPage& page = pages.emplace_back();
    view::TPrinterCanvas canvas(page, {100, 100, 1200}, table, 0);
    view::TPrintReport report;
    ASSERT_EQ(view::PrintLayout(layout, canvas, 1, report), view::TPrintResult::Printed);
    // Exactly one FillSpans call is expected, in the layer colour, and every recorded pen must
    // carry that colour too.
    ASSERT_EQ(page.fillColors.size(), 1u);
    EXPECT_EQ(page.fillColors[0], layerColor);
    ASSERT_FALSE(page.pens.empty());
    for (const view::TPagePen& pen : page.pens) EXPECT_EQ(pen.color, layerColor);
  }
  // Marking must not change the output: the line and span totals and the whole sequence of pens
  // must be equal.
  EXPECT_EQ(pages[1].lines, pages[0].lines);
  EXPECT_EQ(pages[1].spans, pages[0].spans);
  EXPECT_EQ(pages[1].pens, pages[0].pens);
}

}  // namespace
}  // namespace qm::text
