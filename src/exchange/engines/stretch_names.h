#pragma once
// The mail-box files of the envelope stretch.
#include <string_view>

namespace qm::exchange {

inline constexpr std::string_view kMailStc = "mail.stc";  // the stretch's input
inline constexpr std::string_view kMailSti = "mail.sti";  // the stretch's result

}  // namespace qm::exchange
