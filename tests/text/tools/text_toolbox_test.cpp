/*
 * Tests the text tool box. They check when applying a direction raises a question about rotation,
 * and which rotation is proposed. Each settable field must refuse out-of-range values with a
 * message and keep its old value, and start values read through a key lookup must fall back to
 * defaults. The ToolBoxText fixture builds a line of two marked characters, on which the Apply,
 * Fetch and enabled checks run.
 */
#include "text/tools/text_toolbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "text/text_fixtures.h"

namespace qm::text {
namespace {

// Each case pairs a direction and the current rotation with whether the question arises and which
// rotation is proposed. For example, direction 200 proposes 20, direction 100 proposes -80, and a
// rotation of 390 counts as already matching the proposal 30.
TEST(TextToolBox, RotationQuestion) {
  struct Case {
    double direction, rotation;
    bool asks;
    double proposal;
  };
  const Case cases[] = {
      {30, 0, true, 30},   {200, 0, true, 20},   {100, 80, true, -80}, {100, -80, false, -80},
      {30, 30, false, 30}, {200, 20, false, 20}, {270, 90, false, 270}, {-90, 0, true, -90},
      {30, 390, false, 30}, {180, 0, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RotationQuestionArises(c.direction, c.rotation), c.asks) << c.direction << " " << c.rotation;
    EXPECT_DOUBLE_EQ(ProposedRotation(c.direction), c.proposal) << c.direction;
  }
}

TEST(TextToolBox, FieldsKeepTheirRanges) {
  test::TFakeFonts fonts;
  TTextLayout text(&fonts);
  TTextToolBox box(text);
  struct Case {
    const char* key;
    double value;
    bool taken;
  };
  // These are edges of the accepted ranges. For height, 0.0001 is taken but 0 is not. Aspect takes
  // -2 but refuses 0.0005 and -1001. NaN and infinity are always refused.
  const Case cases[] = {
      {"height", 0.0001, true},  {"height", 0, false},       {"aspect", -2, true},     {"aspect", 0.0005, false},
      {"aspect", -1001, false},  {"charspace", -100, true},  {"charspace", 1001, false}, {"slant", 89, true},
      {"slant", -89.5, false},   {"rotation", -360, true},   {"direction", 361, false}, {"wordspace", -1, false},
      {"linespace", -1e6, true}, {"linespace", NAN, false},  {"height", INFINITY, false},
  };
  for (const Case& c : cases) {
    const TFieldInfo* f = FindToolField(c.key);
    ASSERT_NE(f, nullptr);
    const double before = box.Value(f->field);
    const std::string m = box.SetField(*f, c.value);
    EXPECT_EQ(m.empty(), c.taken) << c.key << " " << c.value;
    if (!c.taken) {
      // A refused value yields a message naming the range and leaves the field exactly as it was
      // before the call.
      EXPECT_NE(m.find("between"), std::string::npos) << m;
      EXPECT_EQ(box.Value(f->field), before);
    }
  }
  EXPECT_EQ(FindToolField("colour"), nullptr);
}

TEST(TextToolBox, StartValuesFallBackToTheFormDefaults) {
  test::TFakeFonts fonts;
  TTextLayout text(&fonts);
  TTextToolBox box(text);
  // "abc" cannot be parsed, 1e9 is out of range, an empty string gives no number, and WordSpace is
  // absent, so those four come out as the defaults 1, 30, 4 and 80.
  const std::map<std::string, std::string, std::less<>> ini = {
      {"Height", "3"}, {"Aspect", "abc"}, {"Spacing", "1e9"}, {"Slant", "12.5"}, {"KernMode", "W"}, {"LineSpacing", ""}};
  box.LoadStartValues([&](std::string_view k) -> std::optional<std::string> {
    auto it = ini.find(k);
    if (it == ini.end()) return std::nullopt;
    return it->second;
  });
  const TTextParams& p = text.Params;
  EXPECT_EQ(p.height, 3);
  EXPECT_EQ(p.aspect, 1);
  EXPECT_EQ(p.charSpace, 30);
  EXPECT_EQ(p.slant, 12.5);
  EXPECT_EQ(p.wordSpace, 80);
  EXPECT_EQ(p.lineSpace, 4);
  EXPECT_EQ(p.kernMode, 'W');
}

class ToolBoxText : public ::testing::Test {
 protected:
  // The fixture types two H characters in the vector font Box7 at height 2 and marks them, so
  // every Apply in these tests has something marked to act on.
  ToolBoxText() {
    text.Params.font = test::Vector("Box7");
    text.Params.height = 2;
    text.StartLine(0, 0, 10, 20);
    text.Key('H');
    text.Key('H');
    text.Mark();
  }
  const TCharacter& Char(int i) { return text.CurrentLine()->Chars[static_cast<std::size_t>(i)]->Character(); }

  test::TFakeFonts fonts;
  TTextLayout text{&fonts};
  TTextToolBox box{text};
};

TEST_F(ToolBoxText, ApplyAsksThenFollows) {
  text.Params.direction = 30;
  text.Params.rotation = 0;
  // With no answer given, Apply reports NeedsAnswer and changes nothing. Answering true then
  // adopts the proposed rotation of 30 degrees, which is stored on the line and on the characters
  // in radians.
  EXPECT_EQ(box.Apply(kParamAllButFont, std::nullopt), TTextToolBox::TApply::NeedsAnswer);
  EXPECT_DOUBLE_EQ(text.CurrentLine()->Angle, 0);  // nothing applied yet
  EXPECT_EQ(box.Apply(kParamAllButFont, true), TTextToolBox::TApply::Applied);
  EXPECT_DOUBLE_EQ(text.Params.rotation, 30);
  EXPECT_NEAR(text.CurrentLine()->Angle, 30 * RadPerDeg, 1e-12);
  EXPECT_NEAR(Char(1).Angle, 30 * RadPerDeg, 1e-12);
  // No: the direction alone.
  text.Params.direction = 60;
  EXPECT_EQ(box.Apply(kParamAllButFont, false), TTextToolBox::TApply::Applied);
  EXPECT_NEAR(Char(1).Angle, 30 * RadPerDeg, 1e-12);
}

TEST_F(ToolBoxText, EachApplyButtonChangesOnlyItsParameter) {
  text.Params.height = 5;
  text.Params.aspect = 2;
  text.Params.slant = 10;
  // Only the height button is pressed, so the aspect 2 and slant 10 held in Params must not reach
  // the characters.
  box.Apply(kParamHeight, std::nullopt);
  EXPECT_EQ(Char(0).Height, 5);
  EXPECT_EQ(Char(0).Aspect, 1);
  EXPECT_EQ(Char(0).Slant, 0);
  box.Apply(kParamSlant, std::nullopt);
  EXPECT_NEAR(Char(1).Slant, 10 * RadPerDeg, 1e-12);
  EXPECT_EQ(Char(1).Aspect, 1);
  text.Unmark();
  // After Unmark, Apply reports NothingMarked instead of acting.
  EXPECT_EQ(box.Apply(kParamAspect, std::nullopt), TTextToolBox::TApply::NothingMarked);
  EXPECT_FALSE(box.AnyMarked());
}

TEST_F(ToolBoxText, FetchShowsDegrees) {
  text.Params.slant = 15;
  box.Apply(kParamSlant, std::nullopt);
  text.Params.slant = 0;
  text.Params.height = 7;
  ASSERT_TRUE(box.FetchEnabled());
  // Fetch copies the marked characters' values back into Params. The slant, stored as radians,
  // comes back as 15 degrees, and the height reverts to the fixture's 2.
  ASSERT_TRUE(box.Fetch());
  EXPECT_EQ(text.Params.slant, 15);
  EXPECT_EQ(text.Params.height, 2);
  EXPECT_EQ(text.Params.font.Name, "Box7");
  EXPECT_TRUE(box.CharmapEnabled());
}

}  // namespace
}  // namespace qm::text
