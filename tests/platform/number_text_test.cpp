// The number reader of scripts, fields and settings: the spellings people
// type, and agreement with the C library's strtod in the "C" locale (the
// reading scripts have always had) over a table that includes the edges.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qm::platform {
namespace {

// One row of the table: the text, whether ReadNumber should accept it, and the value it should
// give when it does.
struct TSpelling {
  const char* text;
  bool accepted;
  double value;
};

// Accepted rows include leading blanks, a bare leading or trailing point, hex with and without a
// binary exponent, and results that underflow to 0 or to a subnormal; refused rows include
// trailing blanks, a comma, inf and nan spellings, overflow such as 1e400, doubled signs and
// exponents with no digits.
constexpr TSpelling kSpellings[] = {
    {"2", true, 2},          {"+2", true, 2},         {"-2", true, -2},          {".5", true, 0.5},
    {"5.", true, 5},         {"1e3", true, 1000},     {"1E-5", true, 1e-5},      {"0x10", true, 16},
    {"0X1P3", true, 8},      {"0x1p3", true, 8},      {"-0x.8", true, -0.5},     {"1e-400", true, 0},
    {" 2", true, 2},         {"\t+3.5e-2", true, 0.035}, {"00012", true, 12},    {"1e-320", true, 1e-320},
    {"", false, 0},          {"2x", false, 0},        {"2 ", false, 0},          {"1,5", false, 0},
    {"inf", false, 0},       {"-inf", false, 0},      {"nan", false, 0},         {"infinity", false, 0},
    {"1e400", false, 0},     {"0x1p1024", false, 0},  {"--2", false, 0},         {"+-2", false, 0},
    {"- 2", false, 0},       {"0x", false, 0},        {"0x-1", false, 0},        {"0x1p", false, 0},
    {"0x1p+-2", false, 0},   {"1e", false, 0},        {"1e+", false, 0},         {".", false, 0},
    {"e5", false, 0},        {"1.2.3", false, 0},     {" ", false, 0},
};

TEST(NumberText, ReadsTheSpellingsScriptsAcceptAndRefusesTheRest) {
  for (const TSpelling& s : kSpellings) {
    // 42 is a sentinel: a refused text must leave it untouched, which the else branch checks.
    double v = 42;
    EXPECT_EQ(ReadNumber(s.text, v), s.accepted) << '"' << s.text << '"';
    if (s.accepted) {
      // EXPECT_DOUBLE_EQ allows a few units in the last place; the bit-for-bit agreement is left
      // to the strtod test.
      EXPECT_DOUBLE_EQ(v, s.value) << '"' << s.text << '"';
    } else {
      EXPECT_EQ(v, 42) << "a refusal leaves the value: \"" << s.text << '"';
    }
  }
}

TEST(NumberText, AgreesWithStrtodBitForBit) {
  // Edge inputs beyond the table: the largest double and just past it, the smallest subnormal and
  // values that round to it or to zero, a negative underflow, huge decimal exponents, and
  // mixed-case hex digits.
  const char* const extra[] = {"1.7976931348623157e308", "1.8e308", "4.9e-324", "2e-324", "-1e-400",
                               "0x1p-1070",             "0x1p-1080", "0xAbCp-2", "0e-99999999999999999999",
                               "0x1.fffffffffffffp1023", "1e99999999999999999999"};
  auto check = [](const char* text) {
    char* end = nullptr;
    const double want = std::strtod(text, &end);
    // strtod's reading counts as an acceptance only when the text is non-empty, fully consumed and
    // finite; e.g. "2 " stops at the space and "1e400" gives an infinity, so both must be refused,
    // while "1e-400" gives 0 and must be accepted.
    const bool wanted = *text != 0 && *end == 0 && std::isfinite(want);
    double got = 42;
    ASSERT_EQ(ReadNumber(text, got), wanted) << '"' << text << '"';
    if (wanted) {
      // memcmp instead of == so that "-1e-400", which reads as -0.0, cannot pass by comparing
      // equal to +0.0.
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << text << "\" (the sign of zero too)";
    }
  };
  // The table rows go through this check too, so each verdict in the table must also match
  // strtod's.
  for (const TSpelling& s : kSpellings) check(s.text);
  for (const char* t : extra) check(t);
}

}  // namespace
}  // namespace qm::platform
