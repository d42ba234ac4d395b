#pragma once
// The single-byte text of drawings and configuration files is Windows-1252
// (names of layers, fonts and files written by the older programs of the
// family). These convert it to and from UTF-8 for display and output.
#include <string>
#include <string_view>

namespace qm::platform {

// Every byte has a character: 0x00–0x7F are ASCII, 0xA0–0xFF the Latin-1
// letters, 0x80–0x9F the Windows additions (€, „, …, Š, ™ and so on). The
// five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the C1 controls of the same number, so every byte converts back.
std::string Cp1252ToUtf8(std::string_view text);

// The reverse. A character the code page lacks, and every piece of text that
// is not valid UTF-8, becomes `replacement` (one per character or per broken
// sequence).
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');

// Text of either kind as UTF-8, for output: every well-formed UTF-8 sequence
// passes unchanged (configuration values are often UTF-8 paths), every other
// byte is read as Windows-1252. The result is always valid UTF-8.
std::string AnyTextToUtf8(std::string_view text);

// How many bytes of a well-formed UTF-8 sequence start at text[i] (i inside
// the text); 0 when none does. `c` is its code point.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c);

// Appends the code point `c` as UTF-8, in one to four bytes. Every value up
// to U+10FFFF is encoded, surrogates too: callers that take only some code
// points check them first. Larger values become U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace qm::platform
