#pragma once
// The letter exchange file and the letters file.
//
// "mail.let" in the mail box carries one letter's geometry between the font
// editor and the drawing (a common geometry file). A letters file describes
// letters as text for building fonts without a window:
//
//     letter 65           # or U+0041 or "A"; replaces that code's letter
//     line X1 Y1 X2 Y2
//     arc X1 Y1 X2 Y2 BULGE
//     circle CX CY R
//     delete 66
//
// Coordinates are drawing units at the design height (baseline 0, cap 100).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fonts {

inline constexpr std::string_view kMailLet = "mail.let";
// The design height: a letter is drawn with its cap at y = 100.
inline constexpr double kDesignHeight = 100;
// Bounds of a letters file: line length and the size of any number.
inline constexpr std::size_t kLettersMaxLine = 4096;
inline constexpr double kLettersMaxNumber = 1e6;

// "mail.let" in the mail-box directory.
std::string MailLetPath(const std::string& mailDir);

struct TLetterShape {
  enum class Kind : std::uint8_t { Line, Arc, Circle } kind = Kind::Line;
  double v[5] = {0, 0, 0, 0, 0};  // line x1 y1 x2 y2; arc x1 y1 x2 y2 bulge; circle cx cy r
};

struct TLetterBlock {
  int line = 0;  // where "letter" stands
  std::uint16_t code = 0;
  std::vector<TLetterShape> shapes;
};

// What a letters file asks for, in file order: letters to insert and codes
// to delete (`deletes` keeps each one's line).
struct TLettersFile {
  std::vector<TLetterBlock> letters;
  std::vector<std::pair<int, std::uint16_t>> deletes;
};

// A letter's shapes as the main window writes marked geometry to
// "mail.let": a common geometry file, one chain per shape (a circle as two
// half arcs). 0 when written, else the errno of the write.
std::int32_t WriteLetterShapes(const TLetterBlock& block, const std::string& mailFile);

// Parses a letters file. A character given as "A" or U+0041 takes its code
// in `charSet` (the font's character set). False with `error` as
// "LINE: message" for a malformed line, an unknown word, a code beyond
// 0..65535, a number that is not finite or beyond ±1e6, or a shape before
// any "letter".
bool ParseLettersFile(std::string_view text, std::uint8_t charSet, TLettersFile& out, std::string& error);

}  // namespace qm::fonts
