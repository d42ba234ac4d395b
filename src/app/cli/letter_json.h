#pragma once
// A glyph letter as JSON, as the font verbs print it:
// {"code", "width", "weight", "italic", "reserved", "advance", "blackBox",
//  "contours": [{"closed", "elements": [{"kind": "line", "points": [[x,y],[x,y]]}
//               | {"kind": "curve", "points": [[x,y],[x,y],[x,y]], "weight"}]}],
//  "kernOutline": [[[x,y],[x,y]]]}
// Numbers with 9 significant digits (a Single reads back exactly); null
// when not finite.
#include <optional>

#include "app/json.h"
#include "fonts/glyph.h"

namespace qm::cli {

// What only outline (TrueType) letters have: the advance divided by the
// reference height and the black box's x extremes in logical units.
struct TLetterDiagnostics {
  double advance = 0;
  double blackBoxMin = 0;
  double blackBoxMax = 0;
};

// The digits of the numbers of fonts and letters.
inline constexpr int kLetterDigits = 9;

// The letter, or null when there is none; "advance" and "blackBox" are null
// without diagnostics.
void WriteLetterJson(app::TJsonWriter& out, const fonts::TLetter* letter,
                     const std::optional<TLetterDiagnostics>& diagnostics = std::nullopt);

}  // namespace qm::cli
