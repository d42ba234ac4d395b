#pragma once
// JSON values as every verb of quillmar-cli prints them.
#include <string>
#include <string_view>

namespace qm::app {

// `text` as a JSON string in double quotes. Well-formed UTF-8 passes
// unchanged; every other byte is read as the code page of the drawings and
// the configuration (platform/codepage.h), so the output is always valid
// UTF-8 whichever way the text was written.
std::string JsonString(std::string_view text);

// The shortest number that reads back to the same double; null when it is
// not finite.
std::string JsonNumber(double v);

}  // namespace qm::app
