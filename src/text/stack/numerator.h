#pragma once
// The serial-number generator: values from From to To by Step, each
// written with 5 decimals and formatted with a picture ("K##.##": digits
// of the value, "@": the value text as it is).
//
// Rounding is decimal, half away from zero, on the 5-decimal text (2.5 →
// 3, 0.125 → 0.13) and carries into the integer part (0.996 with "#.##" →
// 1.00). The sign comes first ("###", −5 → -005); a value that rounds to
// zero has none. An integer part with more digits than its field is
// written in full and counted as overflowed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::text {

struct TNumeratorSetup {
  std::string mask = "###.#";
  bool leading = true;   // leading zeros
  bool trailing = true;  // trailing zeros
  double from = 1;
  double to = 10;
  double step = 1;
};

// Bounds of the generator.
inline constexpr double kNumeratorMaxValue = 999999999;
inline constexpr double kNumeratorMinStep = 0.00001;
inline constexpr std::int64_t kNumeratorMaxLines = 1000000;

// A value with 5 decimals; never "-0.00000".
std::string NumeratorValueText(double v);
// `value` formatted with `picture`; `overflowed`, when given, is set when
// a field's integer part had more digits than its "#".
std::string FormatPicture(std::string_view picture, std::string_view value, bool leading, bool trailing,
                          bool* overflowed = nullptr);

struct TGenerated {
  bool done = false;      // false: refused or step 0 (the list stays)
  std::string message;    // why it was refused ("" for step 0)
  std::vector<std::string> lines;
  std::int64_t overflowed = 0;  // lines with a field written wider than its picture
};
// The lines of the setup; refused with the ranges when From, To or Step is
// out of bounds or more than `maxLines` lines would be made.
TGenerated GenerateSerials(const TNumeratorSetup& setup, std::int64_t maxLines = kNumeratorMaxLines);

}  // namespace qm::text
