#pragma once
// Arranging the marked text: alignment of lines to the current line's
// marked span, and justification of a line to a width.
#include "text/text_layout.h"

namespace qm::text {

enum class TAlignKind { Left = -1, Center = 0, Right = 1, Box = 2 };

// Aligns every shown line with marked characters to the marked span of the
// reference line (the current line, or the first marked line when the
// current one has nothing marked). On an upside-down reference line left
// and right are exchanged. Answers the number of lines moved.
int Align(TTextLayout& text, TAlignKind kind);

// The marked characters of the line spread (by their char space) so that
// their extent along the line becomes `width`.
void JustifyToWidth(TBaseLine& line, double width);

// The fitting kinds of "Frame Alignment", in its option order.
enum class TFrameKind {
  ScaleHeight = 1,
  ScaleWidth = 2,
  Center = 3,
  StretchHeight = 4,
  StretchWidth = 5,
  StretchBoth = 6,
  SpaceHeight = 7,  // the lines spread over the frame height, characters kept
  SpaceWidth = 8,   // each line justified to the frame width, lines kept
  SpaceBoth = 9,
};

// Fits the marked text of the shown paragraphs into the frame with corners
// a and b. A scale factor of 0 (the frame or the text without extent in a
// direction) leaves that direction unscaled and unspaced. Answers false
// when nothing is marked.
bool FitInFrame(TTextLayout& text, TFrameKind kind, TPointD a, TPointD b);

// The marked span [left, right] of a line along its direction from its
// origin; false when nothing on it is marked.
bool MarkedSpan(const TBaseLine& line, double& left, double& right);

}  // namespace qm::text
