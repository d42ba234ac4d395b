/*
 * Tests for the ruler wizard's pure helpers: generating a level's label list from From, To,
 * repeats and mask; stepping text; editing the list; composing one position's label; and
 * ValidateRuler, whose messages name each offending field.
 */
#include "text/rulers/ruler_wizard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm::text {
namespace {

using List = std::vector<std::string>;

TEST(RulerLabels, GeneratedLists) {
  struct Case {
    const char* from;
    const char* to;
    int repeats;
    const char* mask;
    bool reverse;
    List expected;
  };
  const Case cases[] = {
      {"0", "10", 4, "", false, {"0", "2.5", "5", "7.5", "10"}},
      {"10", "0", 1, "", false, {"0", "10"}},            // To below From: exchanged
      {"0", "10", 1, "# mm", false, {"0 mm", "10 mm"}},  // the first # takes the value
      {"0", "10", 1, "mm", false, {"0mm", "10mm"}},      // no #: the value goes in front
      {"A", "E", 9, "", false, {"A", "B", "C", "D", "E"}},
      {"A", "E", 2, "", false, {"A", "B", "C"}},
      {"A", "C", 9, "<@>", false, {"<A>", "<B>", "<C>"}},
      {"0", "4", 4, "", true, {"4", "3", "2", "1", "0"}},
      {"0", "1", 3, "", false, {"0", "0.3333", "0.6667", "1"}},
      {"5", "5", 3, "", false, {"5"}},
  };
  // Repeats is the number of steps: 0 to 10 in 4 steps goes by 2.5, giving five entries. Letters
  // step one code at a time and stop at To, so A to E gives five entries even with 9 repeats.
  for (const Case& c : cases) {
    TRulerLevel l;
    l.from = c.from;
    l.to = c.to;
    l.repeats = c.repeats;
    l.mask = c.mask;
    l.reverse = c.reverse;
    EXPECT_TRUE(GenerateLabels(l)) << c.from << ".." << c.to;
    EXPECT_EQ(l.labels, c.expected) << c.from << ".." << c.to;
  }
}

TEST(RulerLabels, NothingGeneratedLeavesTheList) {
  for (const char* from : {"", "Z"}) {  // empty From; From after To
    TRulerLevel l;
    l.labels = {"keep"};
    l.from = from;
    l.to = "B";
    l.repeats = 5;
    // A failed generation returns false and keeps the previous list unchanged.
    EXPECT_FALSE(GenerateLabels(l));
    EXPECT_EQ(l.labels, List{"keep"});
  }
}

TEST(RulerLabels, SuccessorCarriesPastTheTopCode) {
  EXPECT_EQ(SuccessorText("A"), "B");
  EXPECT_EQ(SuccessorText("A\x99"), "B ");  // 153 + 1 is above 153
  // FormatTrimmed drops trailing zeros, and a value that rounds to zero at 4 decimals prints as
  // "0" with no sign.
  EXPECT_EQ(FormatTrimmed(2.5, 4), "2.5");
  EXPECT_EQ(FormatTrimmed(10.0, 4), "10");
  EXPECT_EQ(FormatTrimmed(-0.00001, 4), "0");
}

TEST(RulerLabels, ListButtons) {
  TRulerLevel l;
  EXPECT_TRUE(AddLabel(l, "a"));
  // A 30-character entry is cut to kMaxLabelChars. Indexes are zero-based, so 2 is past the end of
  // a two-entry list and is refused.
  EXPECT_TRUE(AddLabel(l, "abcdefghijklmnopqrstuvwxyz0123"));
  EXPECT_EQ(l.labels[1].size(), kMaxLabelChars);
  EXPECT_TRUE(ReplaceLabel(l, 0, "b"));
  EXPECT_FALSE(ReplaceLabel(l, 2, "c"));
  EXPECT_FALSE(RemoveLabel(l, 2));
  EXPECT_TRUE(RemoveLabel(l, 1));
  EXPECT_EQ(l.labels, List{"b"});
}

TEST(RulerLabels, LabelOfAPosition) {
  struct Case {
    const char *l1, *l2, *l3;
    int own;
    bool sum;
    const char* expected;
  };
  const Case cases[] = {
      {"10", "5", "2", 3, true, "17"},
      {"10", "5", "2", 3, false, "2"},
      {"10", "", "2", 3, true, "12"},     // an empty entry counts 0 in a sum
      {"10", "5", "", 3, true, ""},       // the own entry is empty: no label
      {"10", "5", "", 3, false, ""},
      {"10", "", "", 1, true, "10"},
      {"1.2346", "", "", 1, false, "1.235"},  // three decimals
      {"A", "5", "2", 3, true, "A52"},    // not all numeric: joined
      {"A", "5", "2", 3, false, "2"},
  };
  // The three level entries and the owning level: a sum adds the numeric entries, 10 + 5 + 2 = 17,
  // unless the owner's entry is empty; if any entry is not numeric they are joined, giving "A52".
  for (const Case& c : cases)
    EXPECT_EQ(PositionLabel(c.l1, c.l2, c.l3, c.own, c.sum), c.expected)
        << c.l1 << "|" << c.l2 << "|" << c.l3 << " own " << c.own << " sum " << c.sum;
}

TEST(RulerValidation, RefusalsNameTheField) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // Changes a default wizard, so each case puts exactly one thing off.
    void (*change)(TRulerWizard&);
    const char* says;  // part of the message; empty: accepted
  };
  const Case cases[] = {
      {"default dial", [](TRulerWizard&) {}, ""},
      {"default ruler", [](TRulerWizard& w) { w.circular = false; }, ""},
      {"zero length", [](TRulerWizard& w) { w.circular = false; w.linear.length = 0; }, "Length must be above 0"},
      {"zero radius", [](TRulerWizard& w) { w.dial.radius = 0; }, "Radius must be above 0"},
      {"NaN angle", [](TRulerWizard& w) { w.dial.startDeg = std::numeric_limits<double>::quiet_NaN(); },
       "Start angle is not a number"},
      {"no band thickness", [](TRulerWizard& w) { w.dial.thickness = 0; }, "Thickness of the baseline must be above 0"},
      {"hidden band may be thin", [](TRulerWizard& w) { w.dial.thickness = 0; w.dial.showBaseline = false; }, ""},
      {"band thicker than radius inward",
       [](TRulerWizard& w) { w.dial.outward = false; w.dial.thickness = 100; }, "below the radius"},
      {"short tick", [](TRulerWizard& w) { w.levels[1].length = 0.25; }, "Level 2 Length must be above half"},
      {"short tick inactive", [](TRulerWizard& w) { w.levels[1].length = 0.25; w.active[1] = false; }, ""},
      {"negative thickness", [](TRulerWizard& w) { w.levels[2].thickness = -1; }, "Level 3 Thickness must not"},
      {"inward tick past centre", [](TRulerWizard& w) { w.dial.outward = false; w.dial.radius = 5; w.levels[0].length = 4;
                                     w.levels[0].reps = 2; }, "Level 1 Length must be below the base radius"},
      {"too many positions", [](TRulerWizard& w) { w.levels[0].reps = 9999; w.levels[1].reps = 9999; },
       "at most 100000 tick positions"},
      {"too many labels", [](TRulerWizard& w) { w.levels[0].reps = 100; w.levels[1].reps = 100; w.levels[2].reps = 10;
                              w.levels[2].setText = true; w.circular = false; w.linear.length = 1e5; },
       "at most 20000 labelled ticks"},
      {"crossing neighbours",
       [](TRulerWizard& w) { w.circular = false; w.levels[2].thickness = 1.2; }, "reach across"},
      {"swallowed tick",
       [](TRulerWizard& w) { w.circular = false; w.levels[0].thickness = 2; }, "vanishes inside"},
  };
  (void)nan;
  for (const Case& c : cases) {
    TRulerWizard w;
    c.change(w);
    const std::string m = ValidateRuler(w);
    // An empty expected text means the wizard must be accepted; otherwise the message must contain
    // that text.
    if (*c.says == 0) {
      EXPECT_EQ(m, "") << c.name;
    } else {
      EXPECT_NE(m.find(c.says), std::string::npos) << c.name << ": " << m;
    }
  }
}

// Three bad fields at once: the message names each of them, and an infinite thickness is reported
// as "is not a number".
TEST(RulerValidation, EveryBadFieldIsNamedOnce) {
  TRulerWizard w;
  w.dial.radius = -1;
  w.levels[0].length = 0;
  w.levels[2].thickness = std::numeric_limits<double>::infinity();
  const std::string m = ValidateRuler(w);
  EXPECT_NE(m.find("Radius"), std::string::npos);
  EXPECT_NE(m.find("Level 1 Length"), std::string::npos);
  EXPECT_NE(m.find("Level 3 Thickness is not a number"), std::string::npos);
}

}  // namespace
}  // namespace qm::text
