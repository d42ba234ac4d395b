#pragma once
// The script commands of the text: the text tool box shown or hidden, its
// parameters and font, a double click for text, typed characters, editing
// keys and the editing position (docs/script.md).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "geom/geometry.h"

namespace qm::fonts {
class TFont;
}
namespace qm::text {
class TTextLayout;
}

namespace qm::app {

class TWorkspace;

struct TTextCommandResult {
  bool handled = false;  // the word was a text command
  int status = 0;        // 0, or the script status to stop with
  std::string message;
};

TTextCommandResult RunTextCommand(TWorkspace& ws, const std::vector<std::string>& words, std::ostream& out,
                                  std::ostream& err);

// A character typed as Unicode to the code a character of the font stores:
// a byte of the font's code page (its character set) when it has one, else
// the code point from 256 up; 0 when the character cannot be stored.
std::uint16_t TypedCode(char32_t ch, std::uint8_t charSet);
// The character set a font's codes are typed and read in (no font:
// Windows-1252).
std::uint8_t TextCharSet(const fonts::TFont* font);

// The marked characters as clipboard text (UTF-8): line by line, one "\n"
// between lines, at most 1023 characters; codes below 256 through the
// character's font code page.
std::string MarkedTextForClipboard(const text::TTextLayout& t);
// Clipboard text typed at the text cursor: "\r\n", "\n" and a lone "\r"
// are each one Enter. One undo step "Paste"; false when nothing was typed.
bool PasteIntoText(TWorkspace& ws, const std::string& utf8);

// The text tool's double click at exactly (x, y): on a character its layer
// becomes active and the cursor goes there; elsewhere the text opens and a
// line starts there.
void TextDoubleClick(TWorkspace& ws, TPointD p);

}  // namespace qm::app
