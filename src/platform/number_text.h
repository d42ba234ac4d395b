#pragma once
// Numbers as people type them into scripts, fields and settings: an optional
// sign, then a decimal number ("2", ".5", "5.", "1e3") or a hexadecimal one
// ("0x10", "0x1p3"), after optional leading white space and with nothing
// after it. The reading is the C library's in the "C" locale whatever the
// process's locale says (a decimal comma is refused), and the value must be
// finite: "inf", "nan" and a magnitude beyond the largest double are
// refused, while one too small to hold reads as zero.
#include <string_view>

namespace qm::platform {

// False, `value` unchanged, for anything else.
bool ReadNumber(std::string_view text, double& value);

}  // namespace qm::platform
