/*
 * Lays characters out along a straight base line given by Origin and Angle. PlaceChar computes one
 * character's four corners from the previous character's position, then pulls it back by a kerning
 * gap measured between the two glyph outlines. Relayout, LayoutCorners and RelayoutFrom place
 * characters in index order, because each placement reads the one before it. The editing calls
 * insert or erase around CurrentChar and re-place from that point. The transforms move the line
 * and every character together, and each layout or transform call ends by refreshing the line's
 * box from its characters' boxes.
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

// ---- TBaseLine ----------------------------------------------------------------------

double TBaseLine::OffsetAlong(TPointD p) const {
  // Projects p onto the line's direction; e.g. Angle 0, Origin (1,0) and p (4,3) give 3.
  return (p.x - Origin.x) * std::cos(Angle) + (p.y - Origin.y) * std::sin(Angle);
}

TPointD TBaseLine::PointAt(double d) const { return {Origin.x + d * std::cos(Angle), Origin.y + d * std::sin(Angle)}; }

bool TBaseLine::IsUpsideDown() const {
  // Reads upside down when the normalised angle lies strictly between π/2 and 3π/2: π counts, π/2
  // does not.
  const double a = NormalizeAngle(Angle);
  return a > Pi / 2 && a < 3 * Pi / 2;
}

bool TBaseLine::AllMarked() const {
  return std::all_of(Chars.begin(), Chars.end(), [](const auto& c) { return c->Character().Marked != 0; });
}

bool TBaseLine::AnyMarked() const {
  return std::any_of(Chars.begin(), Chars.end(), [](const auto& c) { return c->Character().Marked != 0; });
}

// Starts from an inverted far box so the first Grow sets it; a line without characters keeps the
// inverted box.
void TBaseLine::UpdateBox() {
  BoxMin = {FarValue, FarValue};
  BoxMax = {-FarValue, -FarValue};
  for (const auto& c : Chars) Grow(BoxMin, BoxMax, c->Character().BoxMin, c->Character().BoxMax);
}

// Mode 1 anchors each character at its existing bottom-edge midpoint; switching to mode 0
// re-places them along the line.
void TBaseLine::Straighten() {
  if (Mode == 0) return;
  Mode = 0;
  Relayout();
}

// Rotates both kerning outlines by −theta so the line runs along x, then takes the smallest
// horizontal distance from p's outline to c's, measured at every vertex that faces a segment of
// the other glyph within that segment's height. None when an outline is empty or no vertex faces a
// segment.
static std::optional<double> KernGapOf(TCharacter& p, TCharacter& c, double theta) {
  p.EnsureMapped();
  c.EnsureMapped();
  if (p.KernOutline.empty() || c.KernOutline.empty()) return std::nullopt;
  const double cs = std::cos(-theta), sn = std::sin(-theta);
  auto rot = [&](TPointD q) { return TPointD{q.x * cs - q.y * sn, q.x * sn + q.y * cs}; };
  std::vector<std::pair<TPointD, TPointD>> ps, cs2;
  for (const auto& l : p.KernOutline) ps.emplace_back(rot(l.GetStartPoint()), rot(l.GetEndPoint()));
  for (const auto& l : c.KernOutline) cs2.emplace_back(rot(l.GetStartPoint()), rot(l.GetEndPoint()));
  // A vertex just outside a segment's y-range still meets it at its nearer
  // end; the margin is an area, so it scales with the square of the size.
  const double h = std::max(std::fabs(p.Height), std::fabs(c.Height));
  const double margin = 1e-10 * h * h;
  double best = FarValue;
  bool found = false;
  // Signed horizontal distance from the segment to the vertex (vertex minus
  // segment), or none.
  auto measure = [&](TPointD v, TPointD a, TPointD b) -> std::optional<double> {
    // prod <= 0 means v's y lies within the segment's y-range. A small positive prod, or a
    // horizontal segment, measures to the endpoint nearer by Manhattan distance.
    const double prod = (a.y - v.y) * (b.y - v.y);
    if (prod > margin) return std::nullopt;
    if (a.y == b.y || prod > 0) {
      const TPointD e = std::fabs(a.y - v.y) + std::fabs(a.x - v.x) <= std::fabs(b.y - v.y) + std::fabs(b.x - v.x) ? a : b;
      return v.x - e.x;
    }
    // Example: a (0,0), b (2,4) and v (5,1) give t 0.25, a segment x of 0.5, and a result of 4.5.
    const double t = (v.y - a.y) / (b.y - a.y);
    return v.x - (a.x + t * (b.x - a.x));
  };
  // c's vertices against p's segments: positive when c lies to the right.
  for (const auto& [a, b] : cs2)
    for (const auto& seg : ps)
      for (const TPointD v : {a, b})
        if (auto d = measure(v, seg.first, seg.second)) {
          best = std::min(best, *d);
          found = true;
        }
  // p's vertices against c's segments, negated so the sign again means c minus p.
  for (const auto& [a, b] : ps)
    for (const auto& seg : cs2)
      for (const TPointD v : {a, b})
        if (auto d = measure(v, seg.first, seg.second)) {
          best = std::min(best, -*d);
          found = true;
        }
  if (!found) return std::nullopt;
  return best;
}

// The index is clamped into range. The first character's centre sits half its width from Origin;
// later ones follow from the previous character's centre, widths, CharSpace and rotation. The
// corners are anchor ± half width along the glyph's rotation, plus a slanted up vector, and a
// negative Aspect swaps left and right.
void TBaseLine::PlaceChar(int index, bool outline) {
  if (Chars.empty()) return;
  index = std::clamp(index, 0, static_cast<int>(Chars.size()) - 1);
  TCadChar& cc = *Chars[static_cast<std::size_t>(index)];
  TCharacter& c = cc.Character();
  const double theta = Angle;
  const double half = std::fabs(c.Width) / 2;
  const TCharacter* p = index > 0 ? &Chars[static_cast<std::size_t>(index) - 1]->Character() : nullptr;
  double d = half;
  if (p) {
    // Along the line from p's anchor: its centre less the along-line offset
    // of the centre from the anchor, which depends on p's rotation on the
    // line and its slant.
    d = OffsetAlong(p->Center) + std::sin(p->Angle - p->Slant - theta) * p->Height / (2 * std::cos(p->Slant)) +
        std::fabs(p->Width) / 2 + half + p->CharSpace * p->Height + std::sin(c.Angle - theta) * p->Height;
  }
  const TPointD anchor =
      Mode == 1 ? TPointD{(c.Corners[0].x + c.Corners[1].x) / 2, (c.Corners[0].y + c.Corners[1].y) / 2} : PointAt(d);
  const double r = c.Angle, s = c.Slant;
  // The rise lifts the glyph towards its own top.
  const double sigma = std::cos(r - theta) >= 0 ? 1 : -1;
  const TPointD offset{-sigma * std::sin(theta) * c.Rise, sigma * std::cos(theta) * c.Rise};
  const TPointD along{half * std::cos(r), half * std::sin(r)};
  // Dividing by cos(slant) keeps the height measured square to the glyph at Height when slanted.
  const TPointD up{-std::sin(r - s) * c.Height / std::cos(s), std::cos(r - s) * c.Height / std::cos(s)};
  const std::array<TPointD, 4> was = c.Corners;
  std::array<TPointD, 4> k;
  k[0] = Add(Sub(anchor, along), offset);
  k[1] = Add(Add(anchor, along), offset);
  k[2] = Add(k[1], up);
  k[3] = Add(k[0], up);
  if (c.Aspect < 0) {
    std::swap(k[0], k[1]);
    std::swap(k[2], k[3]);
  }
  // The glyph is mapped once its corners are final (or when kerning needs
  // it).
  c.SetCornersUnmapped(k);
  // Spaces (code 32) and mode 1 are never kerned. 'W' keeps the spacing, and 'C' takes back the
  // two half widths added to d. Otherwise the kern mode becomes 'K' and the pull is gap −
  // CharSpace·Height; e.g. gap 3, CharSpace 0.1 and Height 10 give back 2, so a gap of 1 remains.
  if (p && c.Code != 32 && p->Code != 32 && Mode != 1) {
    double back = 0;
    TCharacter& pm = Chars[static_cast<std::size_t>(index) - 1]->Character();
    switch (pm.KernMode) {
      case 'W': break;
      case 'C': back = std::fabs(pm.Width) / 2 + half; break;
      default: {
        pm.KernMode = 'K';
        if (auto g = KernGapOf(pm, c, theta)) back = *g - pm.CharSpace * pm.Height;
      }
    }
    if (back != 0) {
      const TPointD shift{-back * std::cos(theta), -back * std::sin(theta)};
      for (TPointD& q : k) q = Add(q, shift);
      c.SetCornersUnmapped(k);
    }
  }
  // Passing the old corners lets the character move its stored outline along; otherwise only its
  // entity box is refreshed.
  if (outline || cc.ShownFromStoredOutline()) {  // a stored outline follows every move
    cc.SetCorners(was, c.Corners);
  } else {
    cc.UpdateEntityBox();
  }
}

// With markedOnly, unmarked characters stay put, but marked ones are still placed after their
// current neighbours.
void TBaseLine::Relayout(bool markedOnly) {
  for (int i = 0; i < static_cast<int>(Chars.size()); ++i)
    if (!markedOnly || Chars[static_cast<std::size_t>(i)]->Character().Marked) PlaceChar(i);
  UpdateBox();
}

// Passes outline false, so stored outlines move only for characters shown from them.
void TBaseLine::LayoutCorners() {
  for (int i = 0; i < static_cast<int>(Chars.size()); ++i) PlaceChar(i, false);
  UpdateBox();
}

// Characters before index keep their places.
void TBaseLine::RelayoutFrom(int index) {
  const int n = static_cast<int>(Chars.size());
  for (int i = std::max(0, index); i < n; ++i) PlaceChar(i);
  // A character added at the end only widens the box; anything else may
  // shrink it.
  if (index == n - 1 && n > 1) {
    const TCharacter& c = Chars.back()->Character();
    Grow(BoxMin, BoxMax, c.BoxMin, c.BoxMax);
  } else {
    UpdateBox();
  }
}

// Inserts after CurrentChar, so CurrentChar −1 inserts at the front; the new character becomes
// current, and the text is told about it so it can be indexed.
TCadChar* TBaseLine::InsertChar(std::unique_ptr<TCadChar> c) {
  c->SetLine(this);
  const int at = std::clamp(CurrentChar + 1, 0, static_cast<int>(Chars.size()));
  TCadChar* raw = c.get();
  Chars.insert(Chars.begin() + at, std::move(c));
  CurrentChar = at;
  RelayoutFrom(at);
  if (Paragraph && Paragraph->Text) Paragraph->Text->CharacterAdded(*raw);
  return raw;
}

// Removes the current character and moves the cursor back one; field characters (FieldNo ≥ 1) are
// refused.
bool TBaseLine::DeleteBefore() {
  if (CurrentChar < 0 || CurrentChar >= static_cast<int>(Chars.size())) return false;
  if (Chars[static_cast<std::size_t>(CurrentChar)]->Character().FieldNo >= 1) return false;
  Chars.erase(Chars.begin() + CurrentChar);
  --CurrentChar;
  RelayoutFrom(CurrentChar + 1);
  return true;
}

// Removes the character after the cursor, which stays where it is; field characters are refused.
bool TBaseLine::DeleteAfter() {
  const int at = CurrentChar + 1;
  if (at < 0 || at >= static_cast<int>(Chars.size())) return false;
  if (Chars[static_cast<std::size_t>(at)]->Character().FieldNo >= 1) return false;
  Chars.erase(Chars.begin() + at);
  RelayoutFrom(at);
  return true;
}

void TBaseLine::Move(double dx, double dy) {
  Origin = {Origin.x + dx, Origin.y + dy};
  for (auto& c : Chars) c->Move(dx, dy);
  UpdateBox();
}

void TBaseLine::Rotate(double cx, double cy, double angle) {
  Origin = shape::RotateAbout(Origin, cx, cy, angle);
  Angle += angle;
  for (auto& c : Chars) c->Rotate(cx, cy, angle);
  UpdateBox();
}

void TBaseLine::Scale(double cx, double cy, double factor) {
  Origin = shape::ScaleAbout(Origin, cx, cy, factor);
  // A negative factor turns the line's direction by π.
  if (factor < 0) Angle += Pi;
  for (auto& c : Chars) c->Scale(cx, cy, factor);
  UpdateBox();
}

void TBaseLine::Mirror(double x1, double y1, double x2, double y2) {
  Origin = MirrorPoint(Origin, x1, y1, x2, y2);
  // Reflects the direction about the mirror line's angle φ: 2φ − Angle, e.g. −Angle when φ is 0.
  Angle = 2 * std::atan2(y2 - y1, x2 - x1) - Angle;
  for (auto& c : Chars) c->Mirror(x1, y1, x2, y2);
  UpdateBox();
}

}  // namespace qm::text
