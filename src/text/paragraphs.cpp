/*
 * Edits and transforms a paragraph held as base lines spaced LineSpace apart along FeedAngle.
 * NewLine splits the current line at its cursor and pushes the later lines one step along the
 * feed; JoinNextLine pulls the next line's characters up and the later lines back one step. Each
 * transform handles the origin and feed direction, hands the same transform to every line, then
 * rebuilds the box with UpdateBox.
 */
#include "text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "common/common_objects.h"
#include "geom/angles.h"
#include "model/arc.h"
#include "model/canvas.h"
#include "model/circle.h"
#include "model/line.h"
#include "model/shape_util.h"
#include "text/layout_detail.h"

namespace qm::text {

using namespace detail;

// ---- TParagraph ---------------------------------------------------------------------

TBaseLine* TParagraph::NewLine(std::int16_t layer, double x, double y, double lineSpace, double angle,
                               double wordSpace) {
  TBaseLine* cur = Current();
  auto line = std::make_unique<TBaseLine>(this);
  line->Layer = layer;
  line->WordSpace = wordSpace;
  const TPointD feed = Dir(FeedAngle);
  if (cur) {
    line->Origin = Add(cur->Origin, Mul(feed, lineSpace));
    line->Angle = cur->Angle;
  } else {
    line->Origin = {x, y};
    line->Angle = angle;
  }
  // With a current line the new one goes right after it, else at the end. The later lines are
  // moved before the insertion, so the new line itself is not shifted.
  const int at = cur ? CurrentLine + 1 : static_cast<int>(Lines.size());
  for (int i = at; i < static_cast<int>(Lines.size()); ++i) Lines[static_cast<std::size_t>(i)]->Move(feed.x * LineSpace, feed.y * LineSpace);
  TBaseLine* raw = line.get();
  if (cur) {
    // The characters after the cursor go onto the new line.
    const auto from = cur->Chars.begin() + (cur->CurrentChar + 1);
    // CurrentChar is the index just before the cursor: with 5 characters and CurrentChar 2,
    // characters 3 and 4 are re-parented and moved, and erase then drops the emptied slots.
    for (auto it = from; it != cur->Chars.end(); ++it) {
      (*it)->SetLine(raw);
      raw->Chars.push_back(std::move(*it));
    }
    cur->Chars.erase(from, cur->Chars.end());
    cur->UpdateBox();
  }
  Lines.insert(Lines.begin() + at, std::move(line));
  CurrentLine = at;
  // −1 puts the cursor before the first moved character.
  raw->CurrentChar = -1;
  raw->Relayout();
  return raw;
}

bool TParagraph::JoinNextLine() {
  TBaseLine* cur = Current();
  if (!cur || CurrentLine + 1 >= static_cast<int>(Lines.size())) return false;
  TBaseLine& next = *Lines[static_cast<std::size_t>(CurrentLine) + 1];
  next.Straighten();
  const int first = static_cast<int>(cur->Chars.size());
  for (auto& c : next.Chars) {
    c->SetLine(cur);
    cur->Chars.push_back(std::move(c));
  }
  Lines.erase(Lines.begin() + CurrentLine + 1);
  const TPointD feed = Dir(FeedAngle);
  for (int i = CurrentLine + 1; i < static_cast<int>(Lines.size()); ++i)
    Lines[static_cast<std::size_t>(i)]->Move(-feed.x * LineSpace, -feed.y * LineSpace);
  // The cursor lands after the old last character: with 4 characters first is 4, the cursor 3, and
  // only the appended characters are laid out again.
  cur->CurrentChar = first - 1;
  cur->RelayoutFrom(first);
  return true;
}

void TParagraph::UpdateBox() {
  // Empty lines add nothing; with no characters at all the box stays inverted, BoxMin at FarValue
  // and BoxMax at −FarValue.
  BoxMin = {FarValue, FarValue};
  BoxMax = {-FarValue, -FarValue};
  for (const auto& l : Lines)
    if (!l->Chars.empty()) Grow(BoxMin, BoxMax, l->BoxMin, l->BoxMax);
}

void TParagraph::Move(double dx, double dy) {
  Origin = {Origin.x + dx, Origin.y + dy};
  for (auto& l : Lines) l->Move(dx, dy);
  UpdateBox();
}

void TParagraph::Rotate(double cx, double cy, double angle) {
  Origin = shape::RotateAbout(Origin, cx, cy, angle);
  FeedAngle = NormalizeAngle(FeedAngle + angle);
  for (auto& l : Lines) l->Rotate(cx, cy, angle);
  UpdateBox();
}

void TParagraph::Scale(double cx, double cy, double factor) {
  Origin = shape::ScaleAbout(Origin, cx, cy, factor);
  LineSpace *= std::fabs(factor);
  // A negative factor is also a half-turn, so the spacing keeps a positive size while the feed
  // direction turns by π.
  if (factor < 0) FeedAngle = NormalizeAngle(FeedAngle + Pi);
  for (auto& l : Lines) l->Scale(cx, cy, factor);
  UpdateBox();
}

void TParagraph::Mirror(double x1, double y1, double x2, double y2) {
  Origin = MirrorPoint(Origin, x1, y1, x2, y2);
  // Reflecting in a line at angle θ sends an angle a to 2θ − a: in the x axis a feed of 3π/2
  // becomes π/2.
  FeedAngle = NormalizeAngle(2 * std::atan2(y2 - y1, x2 - x1) - FeedAngle);
  for (auto& l : Lines) l->Mirror(x1, y1, x2, y2);
  UpdateBox();
}

}  // namespace qm::text
