/*
 * Tests for the font-choosing controller. It shows the catalogue sorted by name, tracks the
 * selected entry, and builds a logical font record from the chosen weight, italic and
 * character-set items. Only Ok stores weight and character set in a TOpenFontMemory that the next
 * controller starts from. Further tests lay out a vector font sample as letter positions and pixel
 * segments, and load the selected .vek file for drawing, reporting a file that fails to load.
 */
#include <gtest/gtest.h>

#include "fonts/open_font_controller.h"

#include <cmath>
#include <fstream>

#include "fonts/vek_file.h"

using namespace qm;
using namespace qm::fonts;

namespace {

// Index records insertion order, so it differs from the sorted position the controller shows;
// TrueType entries get a backslash file name and the vector entry a .vek path.
TFontList Catalogue() {
  TFontList list;
  auto add = [&](const std::string& name, bool vector) {
    auto item = std::make_unique<TFontItem>();
    item->Name = name;
    item->IsVector = vector ? 1 : 0;
    item->FileName = vector ? "/f/" + name + ".vek" : "\\" + name;
    item->Index = static_cast<std::int32_t>(list.Items.size());
    list.Items.push_back(std::move(item));
  };
  add("Liberation Sans", false);
  add("Arial", false);
  add("Block", true);
  return list;
}

}  // namespace

TEST(OpenFontController, ChoosingBuildsTheLogicalFontAndRemembersStyleOnOk) {
  TOpenFontMemory kept;
  TFontList list = Catalogue();
  TOpenFontController c(list, kept, "Block");
  ASSERT_EQ(c.Items().size(), 3u);
  EXPECT_EQ(c.Items()[0].name, "Arial");  // sorted
  EXPECT_EQ(c.FontEditText(), "Block");
  EXPECT_TRUE(c.OkEnabled());
  EXPECT_FALSE(c.StyleEnabled());  // a vector font has no weight or slant
  EXPECT_EQ(c.SampleText(), "AaBb12");
  EXPECT_EQ(c.LogFont().lfFaceName, "Arial");
  EXPECT_EQ(c.LogFont().lfHeight, -26);

  // Row 0 is Arial in sorted order; weight item 6 gives 700 and character set item 8 gives 177.
  c.Select(0);
  c.SetWeightItem(6);   // "Bold"
  c.SetItalic(true);
  c.SetCharSetItem(8);  // "Hebrew"
  EXPECT_TRUE(c.StyleEnabled());
  EXPECT_EQ(c.LogFont().lfFaceName, "Arial");
  EXPECT_EQ(c.LogFont().lfWeight, 700);
  EXPECT_EQ(c.LogFont().lfItalic, 1);
  EXPECT_EQ(c.LogFont().lfCharSet, 177);
  // Ok writes the style into kept; Chosen returns the catalogue item itself, which still carries
  // its file name.
  c.Ok();
  ASSERT_TRUE(c.Chosen());
  EXPECT_EQ(c.Chosen()->FileName, "\\Arial");

  // The next use starts with the weight and character set chosen.
  TOpenFontController again(list, kept, "Nothing Like It", "xy");
  EXPECT_EQ(again.FontEditText(), "Arial");  // the first entry
  EXPECT_EQ(again.WeightItem(), 6);
  EXPECT_EQ(again.CharSetItem(), 8);
  EXPECT_EQ(again.SampleText(), "xy");
}

TEST(OpenFontController, CancelReturnsToTheOpeningNameAndForgetsStyle) {
  TOpenFontMemory kept;
  TFontList list = Catalogue();
  TOpenFontController c(list, kept, "Liberation Sans");
  c.Select(2);
  c.SetWeightItem(8);
  // Cancel restores the opening name and stores nothing, so kept keeps its default weight item 3
  // and not 8.
  c.Cancel();
  EXPECT_EQ(c.FontEditText(), "Liberation Sans");
  EXPECT_EQ(kept.weightItem, 3);
  // Select(-1) clears the selection, which disables OK and leaves no chosen item.
  c.Select(-1);
  EXPECT_FALSE(c.OkEnabled());
  EXPECT_EQ(c.Chosen(), nullptr);
}

namespace {

// 'A' (0.6 wide) is one diagonal from the origin to the top right; 'H'
// (0.8 wide) one horizontal at mid height; the space has no contours.
std::unique_ptr<TvekFont> SampleFont() {
  auto font = std::make_unique<TvekFont>(kLeftToRight, "Sample");
  auto add = [&](std::uint16_t code, float width, TPointD a, TPointD b) {
    auto l = std::make_unique<TLetter>(code, font.get());
    l->Width = width;
    if (a.x != b.x || a.y != b.y) {
      auto c = std::make_unique<TChain>();
      c->AddSegment(1, a, b, kFarPoint, FarValue);
      l->AddContour(std::move(c));
    }
    font->AddLetter(std::move(l));
  };
  add('A', 0.6f, {0, 0}, {1, 1});
  add('H', 0.8f, {0, 0.5}, {1, 0.5});
  add(' ', 0.3f, {0, 0}, {0, 0});
  return font;
}

}  // namespace

TEST(OpenFontController, VectorSampleSetsLettersSideBySideTwoUnitsApart) {
  auto font = SampleFont();
  // The band is 5 units tall: 'A' is 0.6×5 = 3 wide and 'H' 0.8×5 = 4, while the space and the
  // missing 'Z' are each 2.5. Positions add each width plus 2: 0, 5, 11, 15.5, 20.5.
  const TVectorSample s = PlaceVectorSample(*font, "AH AZ", 50);
  // Height 5: 'A' 3 wide, 'H' 4, a space or a missing code 2.5; gaps of 2.
  struct Case {
    std::uint16_t code;
    bool drawn;
    double x, width;
  };
  const Case cases[] = {{'A', true, 0, 3}, {'H', true, 5, 4}, {' ', false, 11, 2.5}, {'A', true, 15.5, 3}, {'Z', false, 20.5, 2.5}};
  ASSERT_EQ(s.letters.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.letters[i].code, cases[i].code);
    EXPECT_EQ(s.letters[i].letter != nullptr, cases[i].drawn);
    EXPECT_NEAR(s.letters[i].x, cases[i].x, 1e-6);
    EXPECT_NEAR(s.letters[i].width, cases[i].width, 1e-6);
  }
  // The row starts 2 units (10 pixels) in; the 0..5 band is centred on a
  // 50-pixel box (10 units): baseline at pixel 37.5, top at 12.5.
  EXPECT_DOUBLE_EQ(s.left, -2);
  EXPECT_DOUBLE_EQ(s.top, 7.5);
  // Only letters that have contours give segments. Glyph x spans the letter's width and y spans
  // the band height, at 5 pixels per unit: A's (1,1) lies at unit (3,5), which becomes pixel
  // ((3+2)×5, (7.5−5)×5) = (25,12.5).
  const std::vector<TPixelSegment> px = VectorSampleSegments(s);
  ASSERT_EQ(px.size(), 3u);  // A, H, A
  auto near = [](TPointD a, TPointD b) { return std::abs(a.x - b.x) < 1e-4 && std::abs(a.y - b.y) < 1e-4; };
  EXPECT_TRUE(near(px[0].p1, {10, 37.5}) && near(px[0].p2, {25, 12.5}));
  EXPECT_TRUE(near(px[1].p1, {35, 25}) && near(px[1].p2, {55, 25}));
  EXPECT_TRUE(near(px[2].p1, {87.5, 37.5}) && near(px[2].p2, {102.5, 12.5}));
}

TEST(OpenFontController, VectorSampleLoadsTheChosenFileAndReportsOneThatDoesNotLoad) {
  TOpenFontMemory kept;
  const std::string dir = ::testing::TempDir();
  auto font = SampleFont();
  std::string bytes;
  ASSERT_TRUE(WriteVekFont(*font, bytes).ok());
  const std::string good = dir + "/sample_ok.vek", bad = dir + "/sample_bad.vek";
  { std::ofstream(good, std::ios::binary) << bytes; }
  { std::ofstream(bad, std::ios::binary) << bytes.substr(0, 9); }
  TFontList list;
  for (const std::string& f : {good, bad}) {
    auto item = std::make_unique<TFontItem>();
    item->Name = f == good ? "Good" : "Bad";
    item->IsVector = 1;
    item->FileName = f;
    item->Index = static_cast<std::int32_t>(list.Items.size());
    list.Items.push_back(std::move(item));
  }
  TOpenFontController c(list, kept, "Good", "AH");
  std::vector<TPixelSegment> px;
  std::string error;
  ASSERT_TRUE(c.DrawVectorSample(50, px, error)) << error;
  EXPECT_EQ(px.size(), 2u);
  c.Select(0);  // "Bad" sorts first
  // On failure the segment list is emptied, and the error names the file that failed.
  EXPECT_FALSE(c.DrawVectorSample(50, px, error));
  EXPECT_TRUE(px.empty());
  EXPECT_NE(error.find("sample_bad.vek"), std::string::npos);
  // The sample codes read as Windows-1252.
  TOpenFontController d(list, kept, "Good", "\xE9");
  // Each byte of the sample is taken as a Windows-1252 code, so the single byte 0xE9 becomes two
  // bytes in UTF-8.
  EXPECT_EQ(d.SampleUtf8(), "\xC3\xA9");
}
