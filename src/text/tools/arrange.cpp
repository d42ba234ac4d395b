/*
 * Moves and reshapes the marked characters of a text layout: aligning lines to a reference line's
 * marked span, justifying a line to a width, fitting marked text into a rectangular frame, and
 * laying lines along a path of segments and arcs. Characters count as selected through their
 * Marked flag, and lines and paragraphs get their boxes refreshed with UpdateBox after their
 * characters move. TCurvePath keeps its pieces with running end lengths and a coarse index of even
 * steps, so At finds a piece quickly and Walk advances in one pass. PutAlongCurve first gives the
 * marked characters a line of their own through SplitOffMarked, lays them out straight, then maps
 * each character's bottom-edge offsets onto the path and places it with PlaceOnChord.
 */
#include "text/tools/arrange.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm::text {

namespace {

TPointD Unit(double a) { return {std::cos(a), std::sin(a)}; }

// Pointers borrowed from line.Chars in its order; they stay valid only while that vector is left
// unchanged.
std::vector<TCadChar*> Marked(const TBaseLine& line) {
  std::vector<TCadChar*> out;
  for (const auto& c : line.Chars)
    if (c->Character().Marked) out.push_back(c.get());
  return out;
}

// Length of the edge from corner 0 to corner 1, the character's width along its bottom.
double BottomEdge(const TCharacter& c) {
  return std::hypot(c.Corners[1].x - c.Corners[0].x, c.Corners[1].y - c.Corners[0].y);
}

TPointD Centre(const TCharacter& c) {
  TPointD m{0, 0};
  for (const TPointD& p : c.Corners) m = {m.x + p.x / 4, m.y + p.y / 4};
  return m;
}

// The line origin moves with the marked characters even when only some are marked, so offsets
// measured from the origin stay unchanged.
void MoveMarked(TBaseLine& line, double shift) {
  if (shift == 0) return;
  const TPointD u = Unit(line.Angle);
  line.Origin = {line.Origin.x + shift * u.x, line.Origin.y + shift * u.y};
  for (auto& c : line.Chars)
    if (c->Character().Marked) c->Move(shift * u.x, shift * u.y);
  line.UpdateBox();
}

}  // namespace

// Takes the first and last marked characters in Chars order, so it relies on Chars running in
// order along the line; each end is the nearer or farther of that character's two bottom corners.
bool MarkedSpan(const TBaseLine& line, double& left, double& right) {
  const std::vector<TCadChar*> m = Marked(line);
  if (m.empty()) return false;
  const TCharacter& a = m.front()->Character();
  const TCharacter& b = m.back()->Character();
  left = std::min(line.OffsetAlong(a.Corners[0]), line.OffsetAlong(a.Corners[1]));
  right = std::max(line.OffsetAlong(b.Corners[0]), line.OffsetAlong(b.Corners[1]));
  return true;
}

void JustifyToWidth(TBaseLine& line, double width) {
  const std::vector<TCadChar*> m = Marked(line);
  if (m.empty() || !std::isfinite(width)) return;
  double left = 0, right = 0;
  MarkedSpan(line, left, right);
  // X is the present span and B the mean bottom width of the end characters, so X − B is about the
  // distance between the end characters' centres.
  const double X = right - left;
  const double B = (BottomEdge(m.front()->Character()) + BottomEdge(m.back()->Character())) / 2;
  double sumW = 0, sumS = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    const TCharacter& c = m[i]->Character();
    sumW += BottomEdge(c);
    if (i + 1 < m.size()) sumS += c.Height * c.CharSpace;
  }
  // Example: width 20, sumW 14 and sumS 3 give f 2, doubling every marked CharSpace; with no
  // spacing to scale f stays 1.
  const double f = sumS > 0 ? (width - sumW) / sumS : 1;
  for (TCadChar* c : m) c->Character().CharSpace *= f;
  const TPointD u = Unit(line.Angle);
  if (m.size() == 1 || std::fabs(X - B) < 1e-12) {
    const double s = m.size() == 1 ? (width - B) / 2 : 0;
    for (TCadChar* c : m) c->Move(s * u.x, s * u.y);
  } else {
    // Each centre's offset from the first is scaled by e while the first stays put. Example: X 10,
    // B 2, width 18 give e 2, so the last centre moves from 8 to 16 and the span becomes 18.
    const double e = (width - B) / (X - B);
    const TPointD first = Centre(m.front()->Character());
    for (TCadChar* c : m) {
      const TPointD p = Centre(c->Character());
      const double d = (p.x - first.x) * u.x + (p.y - first.y) * u.y;
      const double s = d * (e - 1);
      c->Move(s * u.x, s * u.y);
    }
  }
  line.UpdateBox();
}

int Align(TTextLayout& text, TAlignKind kind) {
  // The reference: the current line when something on it is marked.
  const TBaseLine* ref = text.CurrentLine();
  double refLeft = 0, refRight = 0;
  // Without a marked current line, the first line with a marked span in a shown paragraph, in
  // paragraph and line order, becomes the reference.
  if (!ref || !MarkedSpan(*ref, refLeft, refRight)) {
    ref = nullptr;
    for (const auto& p : text.Paragraphs) {
      if (!p->Shown()) continue;
      for (const auto& l : p->Lines)
        if (!ref && MarkedSpan(*l, refLeft, refRight)) ref = l.get();
    }
  }
  if (!ref) return 0;
  // Only Left and Right swap; Center and Box are symmetric.
  if (ref->IsUpsideDown()) {
    if (kind == TAlignKind::Left) kind = TAlignKind::Right;
    else if (kind == TAlignKind::Right) kind = TAlignKind::Left;
  }
  const TPointD refOrigin = ref->Origin;
  int moved = 0;
  for (auto& p : text.Paragraphs) {
    if (!p->Shown()) continue;
    for (auto& l : p->Lines) {
      double left = 0, right = 0;
      if (!MarkedSpan(*l, left, right)) continue;
      if (kind == TAlignKind::Box) {
        // Box first justifies this line to the reference span's width, then measures the span
        // again because justifying changed it.
        JustifyToWidth(*l, refRight - refLeft);
        MarkedSpan(*l, left, right);
      }
      const TPointD u = Unit(l->Angle);
      // The reference origin's offset along this line.
      const double e = (refOrigin.x - l->Origin.x) * u.x + (refOrigin.y - l->Origin.y) * u.y;
      double shift = 0;
      switch (kind) {
        // MoveMarked also moves the origin, so the new left edge lies at e + refLeft from the old
        // origin. Example: refLeft 5, left 2, e 3 give shift 6.
        case TAlignKind::Left: shift = e + (refLeft - left); break;
        case TAlignKind::Right: shift = e + (refRight - right); break;
        case TAlignKind::Center:
        // The mean of both edge differences puts this span's midpoint on the reference span's
        // midpoint.
        case TAlignKind::Box: shift = e + ((refLeft - left) + (refRight - right)) / 2; break;
      }
      MoveMarked(*l, shift);
      ++moved;
    }
    p->UpdateBox();
  }
  // Counts every line with a marked span, the reference line included, even when its shift is
  // zero.
  return moved;
}

namespace {

// The box of the line's marked characters.
bool MarkedBox(const TBaseLine& line, TBox& box) {
  bool any = false;
  // The box starts inverted so the first corner sets it; it stays inverted when nothing is marked.
  box = {{FarValue, FarValue}, {-FarValue, -FarValue}};
  for (const auto& c : line.Chars) {
    const TCharacter& ch = c->Character();
    if (!ch.Marked) continue;
    for (const TPointD& p : ch.Corners) {
      box.Min = {std::min(box.Min.x, p.x), std::min(box.Min.y, p.y)};
      box.Max = {std::max(box.Max.x, p.x), std::max(box.Max.y, p.y)};
    }
    any = true;
  }
  return any;
}

void ShiftMarked(TBaseLine& line, double dx, double dy) {
  if (dx == 0 && dy == 0) return;
  for (auto& c : line.Chars)
    if (c->Character().Marked) c->Move(dx, dy);
  // Unlike MoveMarked, the origin moves only when every character goes with it.
  if (line.AllMarked()) line.Origin = {line.Origin.x + dx, line.Origin.y + dy};
  line.UpdateBox();
}

}  // namespace

bool FitInFrame(TTextLayout& text, TFrameKind kind, TPointD a, TPointD b) {
  // The frame is normalised, so a and b may be any two opposite corners.
  const double x1 = std::min(a.x, b.x), x2 = std::max(a.x, b.x);
  const double y1 = std::min(a.y, b.y), y2 = std::max(a.y, b.y);
  std::vector<TBaseLine*> lines;
  TBox t{{FarValue, FarValue}, {-FarValue, -FarValue}};
  for (auto& p : text.Paragraphs) {
    if (!p->Shown()) continue;
    for (auto& l : p->Lines) {
      TBox lb;
      if (!MarkedBox(*l, lb)) continue;
      lines.push_back(l.get());
      t.Min = {std::min(t.Min.x, lb.Min.x), std::min(t.Min.y, lb.Min.y)};
      t.Max = {std::max(t.Max.x, lb.Max.x), std::max(t.Max.y, lb.Max.y)};
    }
  }
  if (lines.empty()) return false;
  const double tw = t.Max.x - t.Min.x, th = t.Max.y - t.Min.y;
  const double fw = x2 - x1, fh = y2 - y1;
  // A factor 0 leaves its direction unscaled and unspaced.
  const double sx = tw > 0 && fw > 0 ? fw / tw : 0;
  const double sy = th > 0 && fh > 0 ? fh / th : 0;
  const double fcx = (x1 + x2) / 2, fcy = (y1 + y2) / 2;
  const double tcx = (t.Min.x + t.Max.x) / 2, tcy = (t.Min.y + t.Max.y) / 2;
  const int k = static_cast<int>(kind);
  // Kinds 1 to 6 map every marked point through one affine map; kinds 7 to 9 only justify or shift
  // lines.
  if (k >= 1 && k <= 6) {
    // Scale per direction, and how x and y are anchored: 0 at the centres,
    // 1 at the frame's lower-left edge.
    double kx = 1, ky = 1;
    int ax = 0, ay = 0;
    switch (kind) {
      case TFrameKind::ScaleHeight: kx = ky = sy; ay = 1; break;
      case TFrameKind::ScaleWidth: kx = ky = sx; ax = 1; break;
      case TFrameKind::Center: break;
      case TFrameKind::StretchHeight: ky = sy; ay = 1; break;
      case TFrameKind::StretchWidth: kx = sx; ax = 1; break;
      // StretchBoth scales each direction by its own factor and anchors both at the lower-left.
      default: kx = sx; ky = sy; ax = ay = 1; break;
    }
    if (kx == 0) {  // unscaled across: stays centred on the frame
      kx = 1;
      ax = 0;
    }
    if (ky == 0) {
      ky = 1;
      ay = 0;
    }
    const auto map = [&](TPointD p) -> TPointD {
      // Example: t.Min.x 0 and tcx 2, fcx 5 and kx 1 send p.x 0 to 3 when centred and to x1 when
      // anchored.
      const double x = ax ? x1 + (p.x - t.Min.x) * kx : fcx + (p.x - tcx) * kx;
      const double y = ay ? y1 + (p.y - t.Min.y) * ky : fcy + (p.y - tcy) * ky;
      return {x, y};
    };
    for (auto& p : text.Paragraphs) {
      if (!p->Shown()) continue;
      // A paragraph origin is mapped only when every one of its lines is non-empty and fully
      // marked; a line origin only when that line is fully marked.
      bool allMarked = !p->Lines.empty();
      for (const auto& l : p->Lines) allMarked = allMarked && !l->Chars.empty() && l->AllMarked();
      if (allMarked) p->Origin = map(p->Origin);
      for (auto& l : p->Lines) {
        if (!l->AnyMarked()) continue;
        if (l->AllMarked()) l->Origin = map(l->Origin);
        for (auto& c : l->Chars) {
          TCharacter& ch = c->Character();
          if (!ch.Marked) continue;
          std::array<TPointD, 4> corners = ch.Corners;
          for (TPointD& q : corners) q = map(q);
          // Height follows ky, while Aspect and CharSpace take kx/ky so widths relative to height
          // follow kx. Example: kx 2 and ky 1 double Aspect; ScaleHeight and ScaleWidth keep the
          // ratio 1.
          ch.Height *= ky;
          ch.Aspect *= kx / ky;
          ch.CharSpace *= kx / ky;
          c->SetCorners(corners);
          c->UpdateEntityBox();
        }
        l->UpdateBox();
      }
      p->UpdateBox();
    }
    return true;
  }
  const bool spaceLines = kind == TFrameKind::SpaceHeight || kind == TFrameKind::SpaceBoth;
  const bool spaceChars = kind == TFrameKind::SpaceWidth || kind == TFrameKind::SpaceBoth;
  // Each line is justified along its own direction and then shifted so its axis-aligned marked box
  // starts at the frame's left edge.
  if (spaceChars && sx > 0) {
    for (TBaseLine* l : lines) {
      JustifyToWidth(*l, fw);
      TBox lb;
      MarkedBox(*l, lb);
      ShiftMarked(*l, x1 - lb.Min.x, 0);
    }
  }
  // Lines are stacked from the frame's top in paragraph and line order with equal gaps. Example:
  // frame height 10 and three boxes 2 high give gap 2, so the tops land at y2, y2 − 4 and y2 − 8.
  if (spaceLines && sy > 0) {
    double total = 0;
    std::vector<TBox> boxes;
    for (TBaseLine* l : lines) {
      TBox lb;
      MarkedBox(*l, lb);
      boxes.push_back(lb);
      total += lb.Max.y - lb.Min.y;
    }
    const std::size_t n = lines.size();
    // One line has no gap: its top goes on the frame's top.
    const double gap = n > 1 ? (fh - total) / static_cast<double>(n - 1) : 0;
    double top = y2;
    for (std::size_t i = 0; i < n; ++i) {
      ShiftMarked(*lines[i], 0, top - boxes[i].Max.y);
      top -= (boxes[i].Max.y - boxes[i].Min.y) + gap;
    }
  }
  // Refreshes every paragraph, shown or not.
  for (auto& p : text.Paragraphs) p->UpdateBox();
  return true;
}

// ---------------------------------------------------------------------------
// Along a curve
// ---------------------------------------------------------------------------

void TCurvePath::AddLine(TPointD a, TPointD b) {
  Piece p;
  p.a = a;
  p.b = b;
  p.length = std::hypot(b.x - a.x, b.y - a.y);
  // The negated test also drops a length that is NaN.
  if (!(p.length > 0)) return;
  Append(p);
}

void TCurvePath::AddArc(TPointD centre, double radius, double a0, double sweep) {
  Piece p;
  p.arc = true;
  p.centre = centre;
  // The radius's sign is dropped; only the sign of sweep sets the direction.
  p.radius = std::fabs(radius);
  p.a0 = a0;
  p.sweep = sweep;
  p.length = p.radius * std::fabs(sweep);
  if (!(p.length > 0)) return;
  Append(p);
}

void TCurvePath::Append(const Piece& p) {
  const double end = Length() + p.length;
  // A piece that would make the total length infinite or NaN is not added.
  if (!std::isfinite(end)) return;
  pieces_.push_back(p);
  ends_.push_back(end);
  const std::size_t n = pieces_.size();
  // The index is made anew, about one step per piece, whenever the count of
  // pieces doubles or the steps would come to more than four per piece;
  // otherwise it grows by the new piece's steps.
  if ((n & (n - 1)) == 0 || end / step_ > static_cast<double>(4 * n + 4)) {
    step_ = end / static_cast<double>(n);
    first_.clear();
    IndexFrom(0);
  } else {
    IndexFrom(n - 1);
  }
}

// Appends step entries while a step's start lies at or below piece i's end, so each entry names
// the first piece reaching that step; the entries for earlier pieces must already be in place.
void TCurvePath::IndexFrom(std::size_t piece) {
  for (std::size_t i = piece; i < pieces_.size(); ++i)
    while (static_cast<double>(first_.size()) * step_ <= ends_[i]) first_.push_back(static_cast<std::uint32_t>(i));
}

std::size_t TCurvePath::PieceAt(double d) const {
  // The first piece whose end is not before d, as std::lower_bound over the
  // running lengths would find it.
  const std::size_t n = ends_.size();
  // Precondition 0 < d < Length(); d beyond the index falls into its last step.
  const std::size_t j = std::min(static_cast<std::size_t>(d / step_), first_.size() - 1);
  std::size_t lo = first_[j];
  const std::size_t hi = j + 1 < first_.size() ? std::min<std::size_t>(first_[j + 1], n - 1) : n - 1;
  // The binary search runs only when more than eight pieces share the step.
  if (hi > lo + 8) {
    lo = static_cast<std::size_t>(std::lower_bound(ends_.begin() + static_cast<std::ptrdiff_t>(lo),
                                                   ends_.begin() + static_cast<std::ptrdiff_t>(hi), d) -
                                  ends_.begin());
  }
  // Rounding at a step's bounds may leave the answer one piece aside.
  while (lo > 0 && ends_[lo - 1] >= d) --lo;
  while (lo + 1 < n && ends_[lo] < d) ++lo;
  return lo;
}

TPointD TCurvePath::PointIn(const Piece& p, double t) const {
  if (!p.arc) {
    const double f = t / p.length;
    return {p.a.x + f * (p.b.x - p.a.x), p.a.y + f * (p.b.y - p.a.y)};
  }
  // The angle advances by arc length over radius in the direction of sweep.
  const double a = p.a0 + (p.sweep < 0 ? -1 : 1) * t / p.radius;
  return {p.centre.x + p.radius * std::cos(a), p.centre.y + p.radius * std::sin(a)};
}

TPointD TCurvePath::Tangent(const Piece& p, double t) const {
  if (!p.arc) return {(p.b.x - p.a.x) / p.length, (p.b.y - p.a.y) / p.length};
  const double s = p.sweep < 0 ? -1 : 1;
  const double a = p.a0 + s * t / p.radius;
  // The derivative of (cos, sin), signed so it points the way the arc is travelled.
  return {-s * std::sin(a), s * std::cos(a)};
}

TPointD TCurvePath::At(double d) const {
  if (pieces_.empty()) return {0, 0};
  // Before the start and past the end, points run on straight along the end tangents. Example: d
  // −3 lies 3 units behind the start, against its tangent.
  if (d <= 0) {
    const TPointD t = Tangent(pieces_.front(), 0), p = PointIn(pieces_.front(), 0);
    return {p.x + d * t.x, p.y + d * t.y};
  }
  if (d >= Length()) {
    const Piece& last = pieces_.back();
    const TPointD t = Tangent(last, last.length), p = PointIn(last, last.length);
    const double over = d - Length();
    return {p.x + over * t.x, p.y + over * t.y};
  }
  const std::size_t i = PieceAt(d);
  const double start = i == 0 ? 0 : ends_[i - 1];
  return PointIn(pieces_[i], std::clamp(d - start, 0.0, pieces_[i].length));
}

void TCurvePath::Walk(const std::vector<double>& ascending, std::vector<TPointD>& out) const {
  out.clear();
  std::size_t i = 0;
  for (double d : ascending) {
    if (d <= 0 || d >= Length()) {
      out.push_back(At(d));
      continue;
    }
    while (i + 1 < ends_.size() && ends_[i] < d) ++i;
    const double start = i == 0 ? 0 : ends_[i - 1];
    out.push_back(PointIn(pieces_[i], std::clamp(d - start, 0.0, pieces_[i].length)));
  }
}

void PlaceOnChord(TCadChar& slot, TPointD S, TPointD E, int vAlign) {
  TCharacter& ch = slot.Character();
  const std::array<TPointD, 4> c = ch.Corners;
  const double width = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  // The character's own frame: ub along its bottom edge, nb across it; a zero-width character
  // falls back to the x axis with scale 1.
  const TPointD ub = width > 0 ? TPointD{(c[1].x - c[0].x) / width, (c[1].y - c[0].y) / width} : TPointD{1, 0};
  const TPointD nb{-ub.y, ub.x};
  const double chord = std::hypot(E.x - S.x, E.y - S.y);
  const TPointD uc = chord > 0 ? TPointD{(E.x - S.x) / chord, (E.y - S.y) / chord} : ub;
  const TPointD nc{-uc.y, uc.x};
  const double scale = width > 0 ? chord / width : 1;
  // The height is measured across the bottom edge, so the slant of corner 3 survives as its along
  // component.
  const double h = (c[3].x - c[0].x) * nb.x + (c[3].y - c[0].y) * nb.y;
  // Any vAlign other than 2 or 3 keeps the bottom edge on the chord.
  const double lift = vAlign == 2 ? -h / 2 : vAlign == 3 ? -h : 0;
  std::array<TPointD, 4> q;
  for (std::size_t i = 0; i < 4; ++i) {
    const TPointD r{c[i].x - c[0].x, c[i].y - c[0].y};
    const double along = (r.x * ub.x + r.y * ub.y) * scale, across = r.x * nb.x + r.y * nb.y + lift;
    q[i] = {S.x + along * uc.x + across * nc.x, S.y + along * uc.y + across * nc.y};
  }
  slot.SetCorners(q);
  slot.UpdateEntityBox();
}

TBaseLine* SplitOffMarked(TParagraph& para, std::size_t index) {
  if (index >= para.Lines.size()) return nullptr;
  TBaseLine& src = *para.Lines[index];
  if (!src.AnyMarked()) return nullptr;
  // A fully marked line is answered as it stands, without copying.
  if (src.AllMarked()) return &src;
  auto fresh = std::make_unique<TBaseLine>(&para);
  fresh->Origin = src.Origin;
  fresh->Angle = src.Angle;
  fresh->WordSpace = src.WordSpace;
  fresh->Layer = src.Layer;  // the split-off line stays on its source line's layer
  std::vector<std::unique_ptr<TCadChar>> kept;
  for (auto& c : src.Chars) {
    if (c->Character().Marked) {
      c->SetLine(fresh.get());
      fresh->Chars.push_back(std::move(c));
    } else {
      kept.push_back(std::move(c));
    }
  }
  src.Chars = std::move(kept);
  // The source keeps at least one character here, since it was not fully marked.
  src.CurrentChar = std::min(src.CurrentChar, static_cast<int>(src.Chars.size()) - 1);
  src.Relayout();
  fresh->CurrentChar = static_cast<int>(fresh->Chars.size()) - 1;
  TBaseLine* raw = fresh.get();
  // The new line takes the source's index, pushing the source to index + 1.
  para.Lines.insert(para.Lines.begin() + static_cast<std::ptrdiff_t>(index), std::move(fresh));
  // Keeps CurrentLine on the same line object after the insertion.
  if (para.CurrentLine >= static_cast<int>(index)) ++para.CurrentLine;
  raw->Relayout();
  return raw;
}

int PutAlongCurve(TTextLayout& text, const TCurvePath& path) {
  if (path.Empty()) return 0;
  for (auto& para : text.Paragraphs) {
    bool any = false;
    // Paragraphs are tried whether shown or not; only the first one with a marked line is laid
    // out.
    for (const auto& l : para->Lines) any = any || l->AnyMarked();
    if (!any) continue;
    int n = 0;
    for (std::size_t i = 0; i < para->Lines.size(); ++i) {
      // After a split the source line moves to i + 1 with nothing marked, so the next pass gets
      // nullptr and skips it.
      TBaseLine* l = SplitOffMarked(*para, i);
      if (!l || l->Chars.empty()) continue;
      l->Mode = 0;
      // Mode 0 goes before LayoutCorners, so the corners are laid out straight before being
      // mapped.
      l->LayoutCorners();  // every character gets its outline on the curve below
      // TBaseLine::OffsetAlong without its sine and cosine per call.
      const TPointD u = Unit(l->Angle), o = l->Origin;
      for (auto& c : l->Chars) {
        const TPointD c0 = c->Character().Corners[0], c1 = c->Character().Corners[1];
        // Offsets from the line origin become distances along the path, so the origin lands on the
        // path's start.
        const double d0 = (c0.x - o.x) * u.x + (c0.y - o.y) * u.y;
        const double d1 = (c1.x - o.x) * u.x + (c1.y - o.y) * u.y;
        PlaceOnChord(*c, path.At(d0), path.At(d1), 1);
      }
      l->Mode = 2;
      l->UpdateBox();
      ++n;
    }
    para->UpdateBox();
    return n;  // later paragraphs are left as they are
  }
  return 0;
}

int SetStraight(TTextLayout& text) {
  int n = 0;
  for (auto& para : text.Paragraphs) {
    for (auto& l : para->Lines) {
      // Only non-empty, fully marked lines are straightened, in every paragraph whether shown or
      // not.
      if (l->Chars.empty() || !l->AllMarked()) continue;
      l->Mode = 0;
      l->Relayout();
      ++n;
    }
    para->UpdateBox();
  }
  return n;
}

}  // namespace qm::text
