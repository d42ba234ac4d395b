#pragma once
// Text written into the XML the program makes (the fontconfig
// configuration, SVG drawings).
#include <string>
#include <string_view>

namespace qm::platform {

// Where the text goes: between tags, or inside an attribute's quotes, where
// a reader turns tabs and line breaks into spaces anyway.
enum class TXmlPlace { Content, Attribute };

// Appends `text` with &, <, > and " escaped. Control characters XML cannot
// hold become spaces; tab, line feed and carriage return are kept between
// tags and become spaces in attributes.
void AppendXmlText(std::string& out, std::string_view text, TXmlPlace place);

}  // namespace qm::platform
