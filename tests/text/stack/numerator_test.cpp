/*
 * Checks the numerator's number formatting and serial generation. NumeratorValueText turns a value
 * into text, and FormatPicture fits that text into a picture whose '#' marks are digit places,
 * raising a flag when the integer part needs more places than the picture has. GenerateSerials
 * walks from From to To by Step and formats each value with the setup's mask. A setup outside its
 * limits is refused with a message and no lines.
 */
#include "text/stack/numerator.h"

#include <gtest/gtest.h>

namespace qm::text {
namespace {

using Lines = std::vector<std::string>;

TEST(Numerator, PicturesFormatTheValueText) {
  struct Case {
    const char* picture;
    double value;
    bool leading, trailing;
    const char* expected;
    bool overflowed;
  };
  // Each row gives picture, value, leading zeros, trailing zeros. "###.#" with 1 gives "001.0",
  // and dropping trailing zeros removes the fraction as well, giving "001". A '@' takes the whole
  // value text, which has five decimals.
  const Case cases[] = {
      {"###.#", 1, true, true, "001.0", false},
      {"###.#", 1, true, false, "001", false},
      {"###.#", 1, false, true, "1.0", false},
      {"K##.##", 5, true, true, "K05.00", false},
      {"AB@", 1.5, true, true, "AB1.50000", false},
      {"", 1.5, true, false, "1.5", false},
      {"#.##", 0.996, true, true, "1.00", false},  // carried
      {"###", -5, true, true, "-005", false},      // the sign first
      {"###", -5, false, true, "-5", false},
      {"#", 2.5, true, true, "3", false},  // half away from zero
      {"#", -2.5, true, true, "-3", false},
      {"#.##", 0.125, true, true, "0.13", false},
      {"#.##", -0.004, true, true, "0.00", false},  // no sign on zero
      {"##", 12345, true, true, "12345", true},     // written in full, counted
      {"SN-######.##", 42.5, true, true, "SN-000042.50", false},
      {"##-###", 7.5, true, true, "08-008", false},  // a later field formats the earlier's text
  };
  for (const Case& c : cases) {
    // Reset on every pass so that a row that does not overflow is checked against false, not
    // against an earlier row's result.
    bool over = false;
    EXPECT_EQ(FormatPicture(c.picture, NumeratorValueText(c.value), c.leading, c.trailing, &over), c.expected)
        << c.picture << " " << c.value;
    EXPECT_EQ(over, c.overflowed) << c.picture << " " << c.value;
  }
  // A value that rounds to zero loses its minus sign and keeps the five decimals.
  EXPECT_EQ(NumeratorValueText(-0.000001), "0.00000");
}

TEST(Numerator, TheGeneratorStopsAtTo) {
  struct Case {
    double from, to, step;
    const char* mask;
    bool trailing;
    Lines expected;
  };
  const Case cases[] = {
      {1, 3, 1, "###.#", true, {"001.0", "002.0", "003.0"}},
      {1, 3, -1, "###.#", true, {"001.0", "002.0", "003.0"}},  // the step turned towards To
      {3, 1, 1, "###.#", true, {"003.0", "002.0", "001.0"}},
      {0, 1, 0.25, "#.##", false, {"0", "0.25", "0.5", "0.75", "1"}},
      {0, 1, 0.6, "#.#", true, {"0.0", "0.6"}},  // not past To
  };
  for (const Case& c : cases) {
    TNumeratorSetup s;
    s.from = c.from;
    s.to = c.to;
    s.step = c.step;
    s.mask = c.mask;
    s.trailing = c.trailing;
    const TGenerated g = GenerateSerials(s);
    EXPECT_TRUE(g.done);
    EXPECT_EQ(g.lines, c.expected) << c.from << " " << c.to << " " << c.step;
  }
  // Ten steps of 0.1 must still reach 1 despite the rounding of repeated binary sums, giving
  // eleven lines with 0 and 1 included.
  TNumeratorSetup tenth;
  tenth.from = 0;
  tenth.to = 1;
  tenth.step = 0.1;
  EXPECT_EQ(GenerateSerials(tenth).lines.size(), 11u);
  // An untouched setup yields ten lines, the last one formatted as "010.0".
  TNumeratorSetup ten;
  EXPECT_EQ(GenerateSerials(ten).lines.size(), 10u);
  EXPECT_EQ(GenerateSerials(ten).lines.back(), "010.0");
}

TEST(Numerator, TheGeneratorIsBounded) {
  struct Case {
    double from, to, step;
    bool message;
  };
  const Case cases[] = {
      {0, 1, 0, false},           // step 0: nothing, silently
      {0, 1, 1e-9, true},         // below the smallest step
      {0, 1e9, 1, true},          // To out of range
      {0, 2000000, 1, true},      // too many lines
      {0, 1, 1e10, true},         // step out of range
  };
  // Every refused setup ends not done and with no lines; step 0 is the only row here refused
  // without a message.
  for (const Case& c : cases) {
    TNumeratorSetup s;
    s.from = c.from;
    s.to = c.to;
    s.step = c.step;
    const TGenerated g = GenerateSerials(s);
    EXPECT_FALSE(g.done) << c.step;
    EXPECT_EQ(!g.message.empty(), c.message) << c.to << " " << c.step;
    EXPECT_TRUE(g.lines.empty());
  }
}

}  // namespace
}  // namespace qm::text
