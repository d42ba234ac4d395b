#pragma once
// Arranging the marked text: alignment of lines to the current line's
// marked span, and justification of a line to a width.
#include <cstdint>
#include <vector>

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

// A curve of lines and circular arcs, measured along its length, for text
// laid along it. Beyond its ends it continues straight along the end
// tangents, so text longer than the curve runs on.
class TCurvePath {
 public:
  void AddLine(TPointD a, TPointD b);
  // An arc about `centre` from angle a0 turning by `sweep` (negative
  // clockwise).
  void AddArc(TPointD centre, double radius, double a0, double sweep);
  double Length() const { return ends_.empty() ? 0 : ends_.back(); }
  bool Empty() const { return pieces_.empty(); }
  // The point at arc length d from the start: the piece comes from an index
  // of even steps of length (about one piece per step), so a lookup takes
  // constant time on a curve of pieces of similar lengths and a binary
  // search within one step otherwise.
  TPointD At(double d) const;
  // The points at increasing distances in one pass along the pieces.
  void Walk(const std::vector<double>& ascending, std::vector<TPointD>& out) const;

 private:
  struct Piece {
    bool arc = false;
    TPointD a, b;  // line ends
    TPointD centre;
    double radius = 0, a0 = 0, sweep = 0;
    double length = 0;
  };
  TPointD PointIn(const Piece& p, double t) const;  // t in [0, length]
  TPointD Tangent(const Piece& p, double t) const;
  void Append(const Piece& p);
  void IndexFrom(std::size_t piece);
  std::size_t PieceAt(double d) const;  // 0 < d < Length()
  std::vector<Piece> pieces_;
  std::vector<double> ends_;  // running length at each piece's end
  // Step j covers lengths [j·step_, (j + 1)·step_); first_[j] is the first
  // piece whose end is not before the step's start.
  double step_ = 0;
  std::vector<std::uint32_t> first_;
};

// Lays the fully marked lines of the first paragraph with marked
// characters along the path (each from its start); answers how many.
int PutAlongCurve(TTextLayout& text, const TCurvePath& path);

// A partly marked line gives its marked characters, in order, to a new line
// inserted before it (same origin, angle, word space and layer); answers
// the new line, or the line itself when it is fully marked, or none when
// nothing on it is marked.
TBaseLine* SplitOffMarked(TParagraph& paragraph, std::size_t index);

// Every fully marked line straight again; answers how many.
int SetStraight(TTextLayout& text);

// Places a character's box on the chord from s to e: its bottom edge on
// the chord (vAlign 1), its middle (2) or its top (3); the box keeps its
// height and slant and is scaled along to the chord's length.
void PlaceOnChord(TCadChar& c, TPointD s, TPointD e, int vAlign);

// The marked span [left, right] of a line along its direction from its
// origin; false when nothing on it is marked.
bool MarkedSpan(const TBaseLine& line, double& left, double& right);

}  // namespace qm::text
