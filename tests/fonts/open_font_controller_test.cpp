#include <gtest/gtest.h>

#include "fonts/open_font_controller.h"

using namespace qm;
using namespace qm::fonts;

namespace {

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
  OpenFontMemory() = {};
  TFontList list = Catalogue();
  TOpenFontController c(list, "Block");
  ASSERT_EQ(c.Items().size(), 3u);
  EXPECT_EQ(c.Items()[0].name, "Arial");  // sorted
  EXPECT_EQ(c.FontEditText(), "Block");
  EXPECT_TRUE(c.OkEnabled());
  EXPECT_FALSE(c.StyleEnabled());  // a vector font has no weight or slant
  EXPECT_EQ(c.SampleText(), "AaBb12");
  EXPECT_EQ(c.LogFont().lfFaceName, "Arial");
  EXPECT_EQ(c.LogFont().lfHeight, -26);

  c.Select(0);
  c.SetWeightItem(6);   // "Bold"
  c.SetItalic(true);
  c.SetCharSetItem(8);  // "Hebrew"
  EXPECT_TRUE(c.StyleEnabled());
  EXPECT_EQ(c.LogFont().lfFaceName, "Arial");
  EXPECT_EQ(c.LogFont().lfWeight, 700);
  EXPECT_EQ(c.LogFont().lfItalic, 1);
  EXPECT_EQ(c.LogFont().lfCharSet, 177);
  c.Ok();
  ASSERT_TRUE(c.Chosen());
  EXPECT_EQ(c.Chosen()->FileName, "\\Arial");

  // The next use starts with the weight and character set chosen.
  TOpenFontController again(list, "Nothing Like It", "xy");
  EXPECT_EQ(again.FontEditText(), "Arial");  // the first entry
  EXPECT_EQ(again.WeightItem(), 6);
  EXPECT_EQ(again.CharSetItem(), 8);
  EXPECT_EQ(again.SampleText(), "xy");
}

TEST(OpenFontController, CancelReturnsToTheOpeningNameAndForgetsStyle) {
  OpenFontMemory() = {};
  TFontList list = Catalogue();
  TOpenFontController c(list, "Liberation Sans");
  c.Select(2);
  c.SetWeightItem(8);
  c.Cancel();
  EXPECT_EQ(c.FontEditText(), "Liberation Sans");
  EXPECT_EQ(OpenFontMemory().weightItem, 3);
  c.Select(-1);
  EXPECT_FALSE(c.OkEnabled());
  EXPECT_EQ(c.Chosen(), nullptr);
}
