#pragma once
// The text of DXF TEXT, ATTRIB and MTEXT entities: their control codes into
// plain lines, and their frame (height, width factor, rotation, oblique)
// through the map of the INSERTs around them.
#include <string>
#include <string_view>
#include <vector>

#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

// The codes of a TEXT or ATTRIB value (UTF-8 in, UTF-8 out): %%d °, %%p ±,
// %%c Ø, %%% %, %%nnn the Windows-1252 character nnn; %%u, %%o and %%k
// (underline, overline, strike) are dropped and ^I is a space.
std::string DxfTextLine(std::string_view value);

// The lines of an MTEXT value: \P and ^J break lines; \~ is a space;
// \\, \{ and \} stand for themselves; { and } are dropped; \S a^b; (or with
// / or #) gives "a/b"; \A \C \c \f \F \H \p \Q \T \W are dropped with their
// argument up to ";" (the numeric ones also end where their number ends);
// \L \l \O \o \K \k are dropped; any other \x gives x. The TEXT codes
// apply too. A code cut off by the end of the value ends there.
std::vector<std::string> DxfMTextLines(std::string_view value);

// A text frame (rotation, height, width factor and oblique, degrees) in
// its own coordinates, mapped by the linear part (a b; c d) of a map: the
// line runs along the mapped baseline vector; the height follows the
// mapped up vector, shortened by the cosine of the new lean when the map
// scales unevenly, and the width factor the ratio of the two stretches
// (as ezdxf transforms a TEXT). Under a mirror the letters turn over
// (`mirrored`). False when the map flattens the frame.
struct TDxfTextFrame {
  double angle = 0;   // degrees, in (−180, 180]
  double height = 1;
  double aspect = 1;
  double oblique = 0;  // degrees, in (−180, 180]
  bool mirrored = false;
};
bool MapDxfTextFrame(double a, double b, double c, double d, double rotation, double height, double aspect,
                     double oblique, TDxfTextFrame& out);

// An angle in degrees reduced to (−180, 180].
double ReduceDegrees(double deg);

}  // namespace qm::exchange::formats
