#pragma once
// Text between the program's UTF-8 strings and Qt, for the main window's
// source files.
#include <QString>
#include <string_view>

namespace qm::app::window_detail {

inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace qm::app::window_detail
