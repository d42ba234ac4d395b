#pragma once
// Stroke fonts in the JHF text format become vector fonts: one glyph per
// line for the codes 32, 33, … in order; columns 6–8 hold the vertex count
// (the bound pair and every pen-up " R" included), then the left and right
// bound and the vertices, each coordinate a character minus 'R', y
// downwards. A glyph longer than its line continues on the next lines.
//
// Each stroke becomes a contour of lines (zero-length lines dropped), in
// glyph space: y' = (baseline − y) / capHeight with both taken from the
// "H", x' = (x − minX) / D over the glyph's own vertices and Width =
// D / capHeight (x' = 0 when D = 0). Every letter gets its kerning outline.
#include <memory>
#include <string>
#include <string_view>

#include "fonts/font.h"

namespace qm::fonts {

struct TJhfResult {
  std::unique_ptr<TvekFont> font;
  std::string message;  // why there is no font
};

// Codes firstCode..lastCode are kept (the line for code c is the (c − 32)th).
TJhfResult ConvertJhf(std::string_view text, const std::string& name, int firstCode = 32, int lastCode = 126);

}  // namespace qm::fonts
