#include "text/tools/arrange.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm::text {

namespace {

TPointD Unit(double a) { return {std::cos(a), std::sin(a)}; }

std::vector<TCadChar*> Marked(const TBaseLine& line) {
  std::vector<TCadChar*> out;
  for (const auto& c : line.Chars)
    if (c->Character().Marked) out.push_back(c.get());
  return out;
}

double BottomEdge(const TCharacter& c) {
  return std::hypot(c.Corners[1].x - c.Corners[0].x, c.Corners[1].y - c.Corners[0].y);
}

TPointD Centre(const TCharacter& c) {
  TPointD m{0, 0};
  for (const TPointD& p : c.Corners) m = {m.x + p.x / 4, m.y + p.y / 4};
  return m;
}

void MoveMarked(TBaseLine& line, double shift) {
  if (shift == 0) return;
  const TPointD u = Unit(line.Angle);
  line.Origin = {line.Origin.x + shift * u.x, line.Origin.y + shift * u.y};
  for (auto& c : line.Chars)
    if (c->Character().Marked) c->Move(shift * u.x, shift * u.y);
  line.UpdateBox();
}

}  // namespace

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
  const double X = right - left;
  const double B = (BottomEdge(m.front()->Character()) + BottomEdge(m.back()->Character())) / 2;
  double sumW = 0, sumS = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    const TCharacter& c = m[i]->Character();
    sumW += BottomEdge(c);
    if (i + 1 < m.size()) sumS += c.Height * c.CharSpace;
  }
  const double f = sumS > 0 ? (width - sumW) / sumS : 1;
  for (TCadChar* c : m) c->Character().CharSpace *= f;
  const TPointD u = Unit(line.Angle);
  if (m.size() == 1 || std::fabs(X - B) < 1e-12) {
    const double s = m.size() == 1 ? (width - B) / 2 : 0;
    for (TCadChar* c : m) c->Move(s * u.x, s * u.y);
  } else {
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
  if (!ref || !MarkedSpan(*ref, refLeft, refRight)) {
    ref = nullptr;
    for (const auto& p : text.Paragraphs) {
      if (!p->Shown()) continue;
      for (const auto& l : p->Lines)
        if (!ref && MarkedSpan(*l, refLeft, refRight)) ref = l.get();
    }
  }
  if (!ref) return 0;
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
        JustifyToWidth(*l, refRight - refLeft);
        MarkedSpan(*l, left, right);
      }
      const TPointD u = Unit(l->Angle);
      // The reference origin's offset along this line.
      const double e = (refOrigin.x - l->Origin.x) * u.x + (refOrigin.y - l->Origin.y) * u.y;
      double shift = 0;
      switch (kind) {
        case TAlignKind::Left: shift = e + (refLeft - left); break;
        case TAlignKind::Right: shift = e + (refRight - right); break;
        case TAlignKind::Center:
        case TAlignKind::Box: shift = e + ((refLeft - left) + (refRight - right)) / 2; break;
      }
      MoveMarked(*l, shift);
      ++moved;
    }
    p->UpdateBox();
  }
  return moved;
}

}  // namespace qm::text
