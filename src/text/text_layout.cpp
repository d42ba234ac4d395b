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

namespace qm::text {

namespace {

constexpr double kDeg = Pi / 180;

TPointD Add(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD Sub(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD Mul(TPointD a, double f) { return {a.x * f, a.y * f}; }

// The unit vector of a direction, exact on the axes (cos 3π/2 is not 0 in
// floating point).
TPointD Dir(double a) {
  double c = std::cos(a), s = std::sin(a);
  if (std::fabs(c) < 1e-15) c = 0;
  if (std::fabs(s) < 1e-15) s = 0;
  return {c, s};
}

void Grow(TPointD& mn, TPointD& mx, TPointD a, TPointD b) {
  mn = {std::min(mn.x, a.x), std::min(mn.y, a.y)};
  mx = {std::max(mx.x, b.x), std::max(mx.y, b.y)};
}

// The feed direction of a writing direction: a quarter turn clockwise, or
// counter-clockwise when the direction is upside down.
double FeedAngleOf(double direction) {
  const double d = NormalizeAngle(direction);
  return NormalizeAngle(d > Pi / 2 && d <= 3 * Pi / 2 ? d + Pi / 2 : d - Pi / 2);
}

}  // namespace

// The usage-table record of a reference, by the source or by default.
static TFontRecord TableRecordOf(const TFontSource* source, const FontRec& rec) {
  if (source) return source->TableRecord(rec);
  struct TNone : TFontSource {
    fonts::TFont* Find(const FontRec&) override { return nullptr; }
  } none;
  return none.TableRecord(rec);
}

double NormalizeAngle(double a) {
  double r = std::fmod(a, TwoPi);
  if (r < 0) r += TwoPi;
  if (r >= TwoPi) r = 0;
  return r;
}

// ---- TTextLayout: the index and the drawing ------------------------------------------

TTextLayout::~TTextLayout() {
  // The characters go while the index they report to is still there.
  index_.Reset();
  Paragraphs.clear();
}

TCharIndex& TTextLayout::Index() const {
  if (!index_.Built()) {
    std::vector<TCadChar*> all;
    all.reserve(static_cast<std::size_t>(CharacterCount()));
    for (const auto& para : Paragraphs)
      for (const auto& line : para->Lines)
        for (const auto& c : line->Chars) all.push_back(c.get());
    index_.Build(all);
  }
  return index_;
}

void TTextLayout::CharacterAdded(TCadChar& c) { index_.Inserted(c); }

void TTextLayout::CharactersIn(const TBox& q, std::vector<TCadChar*>& out) { Index().Query(q, out); }

bool TTextLayout::TakeDirtyRegion(std::vector<TBox>& boxes) {
  // Built now, so that every change from here on is recorded.
  return Index().TakeDirty(boxes);
}

namespace {

// The character's position on its line, searched outwards from the cursor
// (where edits happen); −1 when it is not there.
int PositionOn(const TBaseLine& l, const TCadChar& c) {
  const int n = static_cast<int>(l.Chars.size());
  if (n == 0) return -1;
  const int h = std::clamp(l.CurrentChar, 0, n - 1);
  for (int d = 0; h + d < n || h - d >= 0; ++d) {
    if (h + d < n && l.Chars[static_cast<std::size_t>(h + d)].get() == &c) return h + d;
    if (d > 0 && h - d >= 0 && l.Chars[static_cast<std::size_t>(h - d)].get() == &c) return h - d;
  }
  return -1;
}

}  // namespace

bool TTextLayout::LocateLine(const TBaseLine* l, int& paragraph, int& line) const {
  if (!l || !l->Paragraph) return false;
  const TParagraph* p = l->Paragraph;
  // Where they were found last time, else searched (and remembered).
  auto find = [](const auto& list, const auto* item, int& hint) {
    const int n = static_cast<int>(list.size());
    if (hint >= 0 && hint < n && list[static_cast<std::size_t>(hint)].get() == item) return hint;
    for (int i = 0; i < n; ++i)
      if (list[static_cast<std::size_t>(i)].get() == item) return hint = i;
    return -1;
  };
  const int pi = find(Paragraphs, p, p->PositionHint);
  if (pi < 0) return false;
  const int li = find(p->Lines, l, l->PositionHint);
  if (li < 0) return false;
  paragraph = pi;
  line = li;
  return true;
}

bool TTextLayout::Locate(const TCadChar& c, int& paragraph, int& line, int& index) const {
  if (!LocateLine(c.Line(), paragraph, line)) return false;
  index = PositionOn(*c.Line(), c);
  return index >= 0;
}

bool TTextLayout::Before(const TCadChar& a, const TCadChar& b) const {
  int pa = 0, la = 0, ca = 0, pb = 0, lb = 0, cb = 0;
  if (!Locate(a, pa, la, ca)) return false;
  if (!Locate(b, pb, lb, cb)) return true;
  return std::tie(pa, la, ca) < std::tie(pb, lb, cb);
}

TFontRecord TFontSource::TableRecord(const FontRec& rec) const {
  TFontRecord r;
  r.kind = rec.Kind == 1 ? FontKind::Vector : FontKind::TrueType;
  r.name = rec.Name;
  if (r.kind == FontKind::TrueType) {
    r.logFont.lfHeight = -rec.Height;
    r.logFont.lfWeight = rec.Weight * 100;
    r.logFont.lfItalic = rec.Italic ? 1 : 0;
    r.logFont.lfCharSet = 1;
    r.logFont.lfOutPrecision = 7;
    r.logFont.lfClipPrecision = 2;
    r.logFont.lfFaceName = rec.Name;
    r.height = rec.Height;
  }
  return r;
}

// ---- TBaseLine ----------------------------------------------------------------------

double TBaseLine::OffsetAlong(TPointD p) const {
  return (p.x - Origin.x) * std::cos(Angle) + (p.y - Origin.y) * std::sin(Angle);
}

TPointD TBaseLine::PointAt(double d) const { return {Origin.x + d * std::cos(Angle), Origin.y + d * std::sin(Angle)}; }

bool TBaseLine::IsUpsideDown() const {
  const double a = NormalizeAngle(Angle);
  return a > Pi / 2 && a < 3 * Pi / 2;
}

bool TBaseLine::AllMarked() const {
  return std::all_of(Chars.begin(), Chars.end(), [](const auto& c) { return c->Character().Marked != 0; });
}

bool TBaseLine::AnyMarked() const {
  return std::any_of(Chars.begin(), Chars.end(), [](const auto& c) { return c->Character().Marked != 0; });
}

void TBaseLine::UpdateBox() {
  BoxMin = {FarValue, FarValue};
  BoxMax = {-FarValue, -FarValue};
  for (const auto& c : Chars) Grow(BoxMin, BoxMax, c->Character().BoxMin, c->Character().BoxMax);
}

void TBaseLine::Straighten() {
  if (Mode == 0) return;
  Mode = 0;
  Relayout();
}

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
    const double prod = (a.y - v.y) * (b.y - v.y);
    if (prod > margin) return std::nullopt;
    if (a.y == b.y || prod > 0) {
      const TPointD e = std::fabs(a.y - v.y) + std::fabs(a.x - v.x) <= std::fabs(b.y - v.y) + std::fabs(b.x - v.x) ? a : b;
      return v.x - e.x;
    }
    const double t = (v.y - a.y) / (b.y - a.y);
    return v.x - (a.x + t * (b.x - a.x));
  };
  for (const auto& [a, b] : cs2)
    for (const auto& seg : ps)
      for (const TPointD v : {a, b})
        if (auto d = measure(v, seg.first, seg.second)) {
          best = std::min(best, *d);
          found = true;
        }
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
  if (outline || cc.ShownFromStoredOutline()) {  // a stored outline follows every move
    cc.SetCorners(was, c.Corners);
  } else {
    cc.UpdateEntityBox();
  }
}

void TBaseLine::Relayout(bool markedOnly) {
  for (int i = 0; i < static_cast<int>(Chars.size()); ++i)
    if (!markedOnly || Chars[static_cast<std::size_t>(i)]->Character().Marked) PlaceChar(i);
  UpdateBox();
}

void TBaseLine::LayoutCorners() {
  for (int i = 0; i < static_cast<int>(Chars.size()); ++i) PlaceChar(i, false);
  UpdateBox();
}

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

bool TBaseLine::DeleteBefore() {
  if (CurrentChar < 0 || CurrentChar >= static_cast<int>(Chars.size())) return false;
  if (Chars[static_cast<std::size_t>(CurrentChar)]->Character().FieldNo >= 1) return false;
  Chars.erase(Chars.begin() + CurrentChar);
  --CurrentChar;
  RelayoutFrom(CurrentChar + 1);
  return true;
}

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
  if (factor < 0) Angle += Pi;
  for (auto& c : Chars) c->Scale(cx, cy, factor);
  UpdateBox();
}

void TBaseLine::Mirror(double x1, double y1, double x2, double y2) {
  Origin = MirrorPoint(Origin, x1, y1, x2, y2);
  Angle = 2 * std::atan2(y2 - y1, x2 - x1) - Angle;
  for (auto& c : Chars) c->Mirror(x1, y1, x2, y2);
  UpdateBox();
}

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
  const int at = cur ? CurrentLine + 1 : static_cast<int>(Lines.size());
  for (int i = at; i < static_cast<int>(Lines.size()); ++i) Lines[static_cast<std::size_t>(i)]->Move(feed.x * LineSpace, feed.y * LineSpace);
  TBaseLine* raw = line.get();
  if (cur) {
    // The characters after the cursor go onto the new line.
    const auto from = cur->Chars.begin() + (cur->CurrentChar + 1);
    for (auto it = from; it != cur->Chars.end(); ++it) {
      (*it)->SetLine(raw);
      raw->Chars.push_back(std::move(*it));
    }
    cur->Chars.erase(from, cur->Chars.end());
    cur->UpdateBox();
  }
  Lines.insert(Lines.begin() + at, std::move(line));
  CurrentLine = at;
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
  cur->CurrentChar = first - 1;
  cur->RelayoutFrom(first);
  return true;
}

void TParagraph::UpdateBox() {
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
  if (factor < 0) FeedAngle = NormalizeAngle(FeedAngle + Pi);
  for (auto& l : Lines) l->Scale(cx, cy, factor);
  UpdateBox();
}

void TParagraph::Mirror(double x1, double y1, double x2, double y2) {
  Origin = MirrorPoint(Origin, x1, y1, x2, y2);
  FeedAngle = NormalizeAngle(2 * std::atan2(y2 - y1, x2 - x1) - FeedAngle);
  for (auto& l : Lines) l->Mirror(x1, y1, x2, y2);
  UpdateBox();
}

// ---- TTextLayout: building and editing ----------------------------------------------

TParagraph* TTextLayout::NewParagraph(std::int16_t layer, std::int16_t colorIndex, double x, double y,
                                      double lineSpace, double angle) {
  auto p = std::make_unique<TParagraph>(this);
  p->Layer = layer;
  p->ColorIndex = colorIndex;
  p->Origin = {x, y};
  p->LineSpace = lineSpace;
  p->FeedAngle = FeedAngleOf(angle);
  Paragraphs.push_back(std::move(p));
  CurrentParagraph = static_cast<int>(Paragraphs.size()) - 1;
  return Paragraphs.back().get();
}

TBaseLine* TTextLayout::StartLine(std::int16_t layer, std::int16_t colorIndex, double x, double y) {
  TParagraph* p = Current();
  if (!p) p = NewParagraph(layer, colorIndex, x, y, Params.lineSpace, Params.direction * kDeg);
  auto line = std::make_unique<TBaseLine>(p);
  line->Origin = {x, y};
  line->Angle = Params.direction * kDeg;
  line->WordSpace = Params.wordSpace;
  line->Layer = layer;
  p->Lines.push_back(std::move(line));
  p->CurrentLine = static_cast<int>(p->Lines.size()) - 1;
  ReverseEntry = false;
  return p->Lines.back().get();
}

std::unique_ptr<TCadChar> TTextLayout::MakeChar(std::int16_t layer, std::uint16_t code, std::int16_t fieldNo) {
  TCharParams p;
  p.fieldNo = fieldNo;
  p.kernMode = Params.kernMode;
  p.wordSpace = Params.wordSpace / 100;
  p.charSpace = Params.charSpace / 100;
  p.rise = 0;
  p.angle = Params.rotation * kDeg;
  p.slant = Params.slant * kDeg;
  p.aspect = Params.aspect;
  p.height = Params.height;
  FontRec rec = Params.font;
  fonts::TFont* font = fonts_ ? fonts_->Find(rec) : nullptr;
  if (font && rec.Kind == 1) {
    rec.Weight = 0;
    rec.Italic = 0;
    rec.Height = 1;
  }
  auto c = std::make_unique<TCadChar>(layer, nullptr, p, font, rec, code, 0);
  return c;
}

bool TTextLayout::Key(std::uint16_t code) {
  TParagraph* para = Current();
  if (!para || !para->Current()) return false;
  const bool changed = EditKey(*para, code);
  para->UpdateBox();
  return changed;
}

bool TTextLayout::EditKey(TParagraph& paragraph, std::uint16_t code) {
  TParagraph* para = &paragraph;
  TBaseLine* line = para->Current();
  line->Straighten();
  switch (code) {
    case kKeyBackspace: {
      if (line->CurrentChar >= 0) return line->DeleteBefore();
      if (para->CurrentLine == 0) return false;
      --para->CurrentLine;
      TBaseLine* prev = para->Current();
      prev->CurrentChar = static_cast<int>(prev->Chars.size()) - 1;
      if (prev->Chars.empty()) para->JoinNextLine();
      return true;
    }
    case kKeyEnter:
      para->NewLine(line->Layer, line->Origin.x, line->Origin.y, Params.lineSpace, line->Angle, Params.wordSpace);
      return true;
    case kKeyDelete:
      if (line->CurrentChar + 1 >= static_cast<int>(line->Chars.size())) return para->JoinNextLine();
      return line->DeleteAfter();
    default: break;
  }
  // Between two characters of the same data field nothing is inserted.
  const int n = static_cast<int>(line->Chars.size());
  if (line->CurrentChar >= 0 && line->CurrentChar + 1 < n) {
    const std::int16_t a = line->Chars[static_cast<std::size_t>(line->CurrentChar)]->Character().FieldNo;
    const std::int16_t b = line->Chars[static_cast<std::size_t>(line->CurrentChar) + 1]->Character().FieldNo;
    if (a != 0 && a == b) return false;
  }
  // The direction rule: right-to-left text (and text on upside-down lines)
  // is entered leftwards, while digits and Latin letters in it run
  // rightwards.
  if (line->CurrentChar >= 0) {
    const TCharacter& cur = line->Chars[static_cast<std::size_t>(line->CurrentChar)]->Character();
    fonts::TFont* font = cur.FontRef ? cur.FontRef : (fonts_ ? fonts_->Find(Params.font) : nullptr);
    const bool directional = font ? font->IsDirectional(code, line->IsUpsideDown()) : line->IsUpsideDown();
    ReverseEntry = directional || (code == 32 && ReverseEntry);
  } else {
    ReverseEntry = false;
  }
  if (ReverseEntry) --line->CurrentChar;
  auto c = MakeChar(line->Layer, code);
  line->InsertChar(std::move(c));
  return true;
}

void TTextLayout::MoveCursor(int delta) {
  TBaseLine* line = CurrentLine();
  if (!line) return;
  if (line->IsUpsideDown()) delta = -delta;
  line->CurrentChar = std::clamp(line->CurrentChar + delta, -1, static_cast<int>(line->Chars.size()) - 1);
}

bool TTextLayout::CaretAt(TPointD& point, double& angle, double& height) const {
  const TBaseLine* line = CurrentLine();
  if (!line) return false;
  angle = line->Angle;
  height = Params.height;
  point = line->Origin;
  if (line->CurrentChar >= 0 && line->CurrentChar < static_cast<int>(line->Chars.size())) {
    const TCharacter& c = line->Chars[static_cast<std::size_t>(line->CurrentChar)]->Character();
    // The foot of the character's trailing edge on the line.
    const TPointD end = c.Aspect < 0 ? c.Corners[0] : c.Corners[1];
    point = line->PointAt(line->OffsetAlong(end));
    height = c.Height;
  }
  return true;
}

void TTextLayout::CursorHome() {
  if (TBaseLine* line = CurrentLine()) line->CurrentChar = -1;
}

void TTextLayout::CursorEnd() {
  if (TBaseLine* line = CurrentLine()) line->CurrentChar = static_cast<int>(line->Chars.size()) - 1;
}

void TTextLayout::LineUpDown(int delta) {
  TParagraph* p = Current();
  TBaseLine* line = CurrentLine();
  if (!p || !line) return;
  const int to = std::clamp(p->CurrentLine + delta, 0, static_cast<int>(p->Lines.size()) - 1);
  const int pos = line->CurrentChar;
  p->CurrentLine = to;
  TBaseLine* now = p->Current();
  now->CurrentChar = std::clamp(pos, -1, static_cast<int>(now->Chars.size()) - 1);
}

void TTextLayout::NextParagraph(int step) {
  const int n = static_cast<int>(Paragraphs.size());
  if (n == 0) return;
  int at = CurrentParagraph < 0 ? (step > 0 ? -1 : 0) : CurrentParagraph;
  at = ((at + step) % n + n) % n;
  CurrentParagraph = at;
  Paragraphs[static_cast<std::size_t>(at)]->CurrentLine = -1;
}

TCadChar* TTextLayout::FindAt(TPointD p) {
  // The characters whose quad holds the point, through the index.
  hits_.clear();
  Index().Query({p, p}, hits_);
  TCadChar* hit = nullptr;
  for (TCadChar* c : hits_) {
    if (!c->Line() || !c->Line()->Paragraph || !c->Line()->Paragraph->Shown() || !c->HitTest(p)) continue;
    if (!hit || Before(*c, *hit)) hit = c;
  }
  int pi = 0, li = 0, ci = 0;
  if (hit && Locate(*hit, pi, li, ci)) {
    CurrentParagraph = pi;
    TParagraph& para = *Paragraphs[static_cast<std::size_t>(pi)];
    para.CurrentLine = li;
    para.Lines[static_cast<std::size_t>(li)]->CurrentChar = ci;
    return hit;
  }
  // Else the nearest character of a line the point projects onto.
  for (int pi = 0; pi < static_cast<int>(Paragraphs.size()); ++pi) {
    TParagraph& para = *Paragraphs[static_cast<std::size_t>(pi)];
    if (!para.Shown()) continue;
    for (int li = 0; li < static_cast<int>(para.Lines.size()); ++li) {
      TBaseLine& line = *para.Lines[static_cast<std::size_t>(li)];
      if (line.Chars.empty()) continue;
      const auto& f = line.Chars.front()->Character().Corners;
      const auto& l = line.Chars.back()->Character().Corners;
      const TPointD a = Mul(Add(Mul(Add(f[0], f[3]), 0.5), Mul(Add(f[1], f[2]), 0.5)), 0.5);
      const TPointD b = Mul(Add(Mul(Add(l[0], l[3]), 0.5), Mul(Add(l[1], l[2]), 0.5)), 0.5);
      const TPointD ab = Sub(b, a);
      const double len2 = ab.x * ab.x + ab.y * ab.y;
      if (len2 <= 0) continue;
      const double t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2;
      if (t < 0 || t > 1) continue;
      int best = 0;
      double bestD = FarValue;
      // Squared distances order the characters as the distances do.
      for (int ci = 0; ci < static_cast<int>(line.Chars.size()); ++ci) {
        const TPointD c = line.Chars[static_cast<std::size_t>(ci)]->Character().Center;
        const double d = (c.x - p.x) * (c.x - p.x) + (c.y - p.y) * (c.y - p.y);
        if (d < bestD) {
          bestD = d;
          best = ci;
        }
      }
      CurrentParagraph = pi;
      para.CurrentLine = li;
      line.CurrentChar = best;
      return line.Chars[static_cast<std::size_t>(best)].get();
    }
  }
  return nullptr;
}

void TTextLayout::ApplyParameters(int flags) {
  const TTextParams saved = Params;
  std::vector<TCadChar*> made;
  for (auto& para : Paragraphs) {
    bool allMarked = !para->Lines.empty();
    for (const auto& l : para->Lines) allMarked = allMarked && !l->Chars.empty() && l->AllMarked();
    if ((flags & kParamDirection) && allMarked) para->FeedAngle = FeedAngleOf(Params.direction * kDeg);
    if (flags & kParamLineSpace) {
      bool any = false;
      for (const auto& l : para->Lines) any = any || l->Chars.empty() || l->AllMarked();
      if (any) {
        para->LineSpace = Params.lineSpace;
        const int cur = std::max(0, para->CurrentLine);
        if (cur < static_cast<int>(para->Lines.size())) {
          const TPointD base = para->Lines[static_cast<std::size_t>(cur)]->Origin;
          const TPointD feed = Dir(para->FeedAngle);
          for (int i = 0; i < static_cast<int>(para->Lines.size()); ++i) {
            if (i == cur) continue;
            TBaseLine& l = *para->Lines[static_cast<std::size_t>(i)];
            const TPointD want = Add(base, Mul(feed, (i - cur) * para->LineSpace));
            l.Move(want.x - l.Origin.x, want.y - l.Origin.y);
          }
        }
      }
    }
    for (auto& line : para->Lines) {
      if (!line->AnyMarked()) continue;
      line->Straighten();
      if (line->AllMarked()) {
        if (flags & kParamDirection) line->Angle = Params.direction * kDeg;
        if (flags & kParamWordSpace) line->WordSpace = Params.wordSpace;
      }
      for (auto& slot : line->Chars) {
        const TCharacter& ch = slot->Character();
        if (!ch.Marked) continue;
        // The values whose bits are clear come from the character itself.
        TTextParams p = saved;
        if (!(flags & kParamHeight)) p.height = ch.Height;
        if (!(flags & kParamAspect)) p.aspect = ch.Aspect;
        if (!(flags & kParamCharSpace)) p.charSpace = ch.CharSpace * 100;
        if (!(flags & kParamKernMode)) p.kernMode = ch.KernMode;
        if (!(flags & kParamSlant)) p.slant = ch.Slant / kDeg;
        if (!(flags & kParamRotation)) p.rotation = ch.Angle / kDeg;
        if (!(flags & kParamWordSpace)) p.wordSpace = line->WordSpace;
        if (!(flags & kParamFont)) p.font = ch.Rec;
        Params = p;
        auto fresh = MakeChar(slot->Layer(), ch.Code, ch.FieldNo);
        if (!fresh->Character().FontRef && slot->ShownFromStoredOutline() && !(flags & kParamFont)) {
          Params = saved;
          continue;  // no font to rebuild it from: left as it is
        }
        fresh->Character().Rise = ch.Rise;
        fresh->SetLine(line.get());
        fresh->Mark();
        made.push_back(fresh.get());
        slot = std::move(fresh);
      }
      line->Relayout();
      for (TCadChar* c : made) index_.Inserted(*c);
      made.clear();
    }
    para->UpdateBox();
  }
  Params = saved;
}

void TTextLayout::AlignVertically(int how) {
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines) {
      double hmax = 0;
      bool any = false;
      for (auto& c : line->Chars)
        if (c->Character().Marked) {
          hmax = std::max(hmax, c->Character().Height);
          any = true;
        }
      if (!any) continue;
      for (auto& c : line->Chars) {
        TCharacter& ch = c->Character();
        if (!ch.Marked) continue;
        ch.Rise = how == 0 ? hmax - ch.Height : how == 1 ? (hmax - ch.Height) / 2 : 0;
      }
      line->Relayout();
    }
}

void TTextLayout::SetFieldNumber(std::int16_t number) {
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) {
        TCharacter& ch = c->Character();
        if (ch.Marked && (ch.FieldNo <= 0 || number == 0)) ch.FieldNo = number;
      }
}

std::u16string TTextLayout::MarkedCodes() const {
  std::u16string out;
  bool firstLine = true;
  for (const auto& para : Paragraphs)
    for (const auto& line : para->Lines) {
      if (!line->AnyMarked()) continue;
      if (!firstLine) out += u'\n';
      firstLine = false;
      for (const auto& c : line->Chars)
        if (c->Character().Marked) out += static_cast<char16_t>(c->Character().Code);
    }
  if (out.size() > 1023) out.resize(1023);
  return out;
}

void TTextLayout::InsertText(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t ch = text[i];
    if (ch == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      Key(kKeyEnter);
    } else if (ch == u'\n') {
      Key(kKeyEnter);
    } else {
      Key(static_cast<std::uint16_t>(ch));
    }
  }
}

void TTextLayout::Purge() {
  for (int pi = static_cast<int>(Paragraphs.size()) - 1; pi >= 0; --pi) {
    TParagraph& p = *Paragraphs[static_cast<std::size_t>(pi)];
    for (int li = static_cast<int>(p.Lines.size()) - 1; li >= 0; --li) {
      if (!p.Lines[static_cast<std::size_t>(li)]->Chars.empty()) continue;
      p.Lines.erase(p.Lines.begin() + li);
      if (p.CurrentLine == li) p.CurrentLine = -1;
      else if (p.CurrentLine > li) --p.CurrentLine;
    }
    if (!p.Lines.empty()) continue;
    Paragraphs.erase(Paragraphs.begin() + pi);
    if (CurrentParagraph == pi) CurrentParagraph = -1;
    else if (CurrentParagraph > pi) --CurrentParagraph;
  }
}

void TTextLayout::SetLayerShown(std::int16_t layer, bool shown) {
  for (auto& p : Paragraphs)
    if (p->Layer == layer) p->Flags = static_cast<std::int16_t>(shown ? (p->Flags | 1) : (p->Flags & ~1));
}

std::int64_t TTextLayout::CharacterCount() const {
  std::int64_t n = 0;
  for (const auto& p : Paragraphs)
    for (const auto& l : p->Lines) n += static_cast<std::int64_t>(l->Chars.size());
  return n;
}

// ---- records ------------------------------------------------------------------------

TTextLoadReport TTextLayout::LoadRecords(const TTextRecords& records, int layerCount) {
  Clear();
  readFonts_ = records.fonts;
  TTextLoadReport rep;
  const int palette = std::max(1, PaletteSize);
  auto layerOf = [&](std::int16_t l) -> std::int16_t { return l >= 0 && l < layerCount ? l : 0; };
  // Fonts are looked up once per reference.
  std::map<std::tuple<std::uint8_t, std::string, std::uint8_t, std::uint8_t, std::int16_t>, fonts::TFont*> cache;
  std::map<std::string, int> missing;
  std::vector<std::string> missingOrder;
  FontRec lastRec;
  fonts::TFont* lastFont = nullptr;
  bool haveLast = false;
  // Glyphs are fetched once per font, code, weight and slant: a table per
  // font, the last font's at hand.
  std::unordered_map<fonts::TFont*, std::unordered_map<std::uint32_t, const fonts::TLetter*>> glyphs;
  std::unordered_map<std::uint32_t, const fonts::TLetter*>* lastGlyphs = nullptr;
  for (const TParagraphRecord& pr : records.paragraphs) {
    auto para = std::make_unique<TParagraph>(this);
    para->Flags = pr.flags;
    para->LineSpace = pr.lineSpace;
    para->FeedAngle = pr.feedAngle;
    para->BoxMin = pr.boxMin;
    para->BoxMax = pr.boxMax;
    para->Origin = pr.origin;
    para->Layer = layerOf(pr.layer);
    para->ColorIndex = static_cast<std::int16_t>(((pr.colorIndex % palette) + palette) % palette);
    for (const TBaseLineRecord& br : pr.lines) {
      auto line = std::make_unique<TBaseLine>(para.get());
      line->Mode = br.mode;
      line->BoxMin = br.boxMin;
      line->BoxMax = br.boxMax;
      line->Origin = br.origin;
      line->Angle = br.angle;
      line->WordSpace = br.wordSpace;
      line->Arc = br.arc;
      line->Layer = layerOf(br.layer);
      line->Chars.reserve(br.chars.size());
      for (const TCharacterRecord& cr : br.chars) {
        FontRec rec;
        rec.Kind = cr.font.kind;
        rec.Name = cr.font.name;
        rec.Weight = cr.font.weight;
        rec.Italic = cr.font.italic;
        rec.Height = cr.font.height;
        // Neighbours mostly share their font: the last one is tried first.
        fonts::TFont* font = nullptr;
        if (haveLast && rec == lastRec) {
          font = lastFont;
        } else {
          auto key = std::make_tuple(rec.Kind, rec.Name, rec.Weight, rec.Italic, rec.Height);
          auto it = cache.find(key);
          if (it == cache.end()) it = cache.emplace(key, fonts_ ? fonts_->Find(rec) : nullptr).first;
          font = it->second;
          lastRec = rec;
          lastFont = font;
          lastGlyphs = font ? &glyphs[font] : nullptr;
          haveLast = true;
        }
        TCharParams p;
        p.fieldNo = cr.fieldNo;
        p.kernMode = cr.kernMode;
        p.charSpace = cr.charSpace;
        p.rise = cr.rise;
        p.angle = cr.angle;
        p.slant = cr.slant;
        p.aspect = cr.aspect;
        p.height = cr.height;
        const std::int16_t layer = layerOf(cr.layer);
        // Made without a font: the stored code, width and corners stand.
        auto c = std::make_unique<TCadChar>(layer, line.get(), p, nullptr, rec, cr.code, 0);
        TCharacter& ch = c->Character();
        ch.Width = cr.width;
        ch.FontRef = font;
        ch.Font = font;
        ch.Glyph = nullptr;
        if (font && cr.code != 32) {
          const std::uint32_t key = (static_cast<std::uint32_t>(rec.Weight) << 17) | (rec.Italic ? 1u << 16 : 0u) | cr.code;
          auto [it, fresh] = lastGlyphs->emplace(key, nullptr);
          if (fresh) it->second = font->GetLetter(cr.code, rec.Weight * 100, rec.Italic != 0);
          ch.Glyph = it->second;
        }
        ch.SetCornersUnmapped(cr.corners);
        if (cr.code != 32 && !ch.Glyph) {
          c->SetShownFromStoredOutline(true);
          if (!font) {
            if (!missing.count(rec.Name)) missingOrder.push_back(rec.Name);
            ++missing[rec.Name];
          }
        }
        if (cr.id) c->AdoptStoredId(cr.id);
        std::vector<std::unique_ptr<TCadObj>> members;
        members.reserve(cr.outline.size());
        for (const TOutlineRecord& o : cr.outline) {
          const std::uint16_t flags = static_cast<std::uint16_t>(o.flags & ofVisible);
          std::unique_ptr<TCadObj> e;
          if (o.tag == 1002)
            e = std::make_unique<TCadArc>(layer, nullptr, flags, o.p1, o.p2, o.bulge);
          else if (o.tag == 1003)
            e = std::make_unique<TCadCirc>(layer, nullptr, flags, o.p1, o.p2.x);
          else
            e = std::make_unique<TCadLine>(layer, nullptr, flags, o.p1, o.p2);
          e->AdoptStoredId(o.id);
          members.push_back(std::move(e));
        }
        c->AdoptMembers(std::move(members));
        // The stored outline stays as read until the character is placed
        // again: it is what the file holds.
        c->UpdateEntityBox();
        line->Chars.push_back(std::move(c));
        ++rep.characters;
      }
      // The box the pick relies on, from the characters as read.
      line->UpdateBox();
      para->Lines.push_back(std::move(line));
    }
    Paragraphs.push_back(std::move(para));
  }
  for (const std::string& name : missingOrder) rep.missingFonts.emplace_back(name, missing[name]);
  return rep;
}

int TTextLayout::LoadTextV4(const std::vector<TTextV4Paragraph>& paragraphs, std::int16_t layer) {
  int made = 0;
  for (const TTextV4Paragraph& pr : paragraphs) {
    // The file keeps the feed direction; lines run a quarter turn from it.
    Params.lineSpace = pr.lineSpace;
    Params.direction = (Pi / 2 + pr.direction) / kDeg;
    auto para = std::make_unique<TParagraph>(this);
    para->Layer = layer;
    para->ColorIndex = ActiveColor;
    para->LineSpace = pr.lineSpace;
    para->FeedAngle = NormalizeAngle(pr.direction);
    if (!pr.lines.empty()) para->Origin = pr.lines.front().origin;
    for (const TTextV4Line& lr : pr.lines) {
      auto line = std::make_unique<TBaseLine>(para.get());
      line->Origin = lr.origin;
      line->Angle = Pi / 2 + pr.direction;
      line->WordSpace = lr.wordSpace * 100;
      line->Layer = layer;
      for (const TTextV4Char& cr : lr.chars) {
        Params.height = cr.height;
        Params.aspect = cr.aspect;
        Params.charSpace = cr.charSpace * 100;
        Params.slant = cr.slant / kDeg;
        Params.rotation = cr.rotation / kDeg;
        Params.kernMode = cr.kernMode;
        Params.wordSpace = line->WordSpace;
        const FontRec named{1, cr.fontName, 0, 0, 1};
        fonts::TFont* font = fonts_ ? fonts_->Find(named) : nullptr;
        if (font) Params.font = named;
        std::uint16_t code = cr.code;
        if (font && font->IsRightToLeft() && font->Version == 3.0f && code >= 128 && code <= 154) code += 96;
        auto c = MakeChar(layer, code);
        c->SetLine(line.get());
        c->SetCorners(cr.corners);
        const auto at = std::min<std::size_t>(static_cast<std::size_t>(cr.insertAt), line->Chars.size());
        line->Chars.insert(line->Chars.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
        ++made;
      }
      line->CurrentChar = static_cast<int>(line->Chars.size()) - 1;
      line->UpdateBox();
      para->Lines.push_back(std::move(line));
      para->CurrentLine = static_cast<int>(para->Lines.size()) - 1;
    }
    para->UpdateBox();
    Paragraphs.push_back(std::move(para));
  }
  // Whole paragraphs came: the index takes them all again.
  index_.Reset();
  Purge();
  return made;
}

namespace {

void FillParagraph(const TParagraph& para, TParagraphRecord& pr) {
  pr.flags = para.Flags;
  pr.lineSpace = para.LineSpace;
  pr.feedAngle = para.FeedAngle;
  pr.boxMin = para.BoxMin;
  pr.boxMax = para.BoxMax;
  pr.origin = para.Origin;
  pr.layer = para.Layer;
  pr.colorIndex = para.ColorIndex;
}

void FillLine(const TBaseLine& line, TBaseLineRecord& br) {
  br.mode = line.Mode;
  br.boxMin = line.BoxMin;
  br.boxMax = line.BoxMax;
  br.origin = line.Origin;
  br.angle = line.Angle;
  br.wordSpace = line.WordSpace;
  br.arc = line.Arc;
  br.layer = line.Layer;
}

// Every field of the record; the outline's storage is reused.
void FillCharacter(const TCadChar& c, TCharacterRecord& cr) {
  const TCharacter& ch = c.Character();
  cr.p1 = ch.BoxMin;
  cr.p2 = ch.BoxMax;
  cr.layer = c.Layer();
  cr.flags = static_cast<std::uint16_t>(c.Flags() & (ofVisible | ofMarked));
  cr.id = c.Id();
  cr.outline.resize(c.Members().size());
  std::size_t k = 0;
  for (const auto& m : c.Members()) {
    TOutlineRecord& o = cr.outline[k++];
    const TClassTag tag = m->ClassTag();
    o.tag = static_cast<std::int16_t>(tag);
    o.p1 = m->P1();
    o.p2 = m->P2();
    o.layer = m->Layer();
    o.flags = static_cast<std::uint16_t>((m->Flags() & (ofVisible | ofMarked)) | ofInChar);
    o.id = m->Id();
    const auto* arc = TagCast<TCadArc>(m.get());
    o.bulge = arc ? arc->Bulge() : 0;
  }
  cr.code = ch.Code;
  cr.width = ch.Width;
  cr.corners = ch.Corners;
  cr.boxMin = ch.BoxMin;
  cr.boxMax = ch.BoxMax;
  cr.center = ch.Center;
  cr.font.name = ch.Rec.Name;
  cr.font.kind = ch.Rec.Kind;
  cr.font.weight = ch.Rec.Weight;
  cr.font.italic = ch.Rec.Italic;
  cr.font.height = ch.Rec.Height;
  cr.height = ch.Height;
  cr.aspect = ch.Aspect;
  cr.kernMode = ch.KernMode;
  cr.slant = ch.Slant;
  cr.angle = ch.Angle;
  cr.marked = ch.Marked;
  cr.rise = ch.Rise;
  cr.charSpace = ch.CharSpace;
  cr.fieldNo = ch.FieldNo;
}

}  // namespace

std::vector<TFontRecord> TTextLayout::FontTable(std::size_t* bytes) const {
  // The entries as read while characters name them, in their order, then
  // the fonts new text uses.
  std::vector<bool> readUsed(readFonts_.size(), false);
  std::vector<TFontRecord> added;
  auto note = [&](const FontRec& rec) {
    for (std::size_t i = 0; i < readFonts_.size(); ++i) {
      const TFontRecord& r = readFonts_[i];
      const bool kindMatch = (r.kind == FontKind::Vector) == (rec.Kind == 1);
      if (!kindMatch || r.name != rec.Name) continue;
      if (r.kind == FontKind::TrueType &&
          (r.height != rec.Height || r.logFont.lfWeight != rec.Weight * 100 || (r.logFont.lfItalic != 0) != (rec.Italic != 0)))
        continue;
      readUsed[i] = true;
      return;
    }
    TFontRecord fresh = TableRecordOf(fonts_, rec);
    for (const TFontRecord& a : added)
      if (a == fresh) return;
    added.push_back(std::move(fresh));
  };
  const FontRec* lastNoted = nullptr;
  std::size_t size = 0;
  for (const auto& para : Paragraphs)
    for (const auto& line : para->Lines) {
      size += 250;
      for (const auto& c : line->Chars) {
        const FontRec& rec = c->Character().Rec;
        // Neighbours mostly share their font.
        if (!lastNoted || !(*lastNoted == rec)) {
          note(rec);
          lastNoted = &rec;
        }
        size += 260 + rec.Name.size() + 50 * c->Members().size();
      }
    }
  if (bytes) *bytes = size;
  std::vector<TFontRecord> out;
  for (std::size_t i = 0; i < readFonts_.size(); ++i)
    if (readUsed[i]) out.push_back(readFonts_[i]);
  for (auto& a : added) out.push_back(std::move(a));
  return out;
}

TTextRecords TTextLayout::ToRecords() const {
  TTextRecords out;
  out.fonts = FontTable();
  out.paragraphs.reserve(Paragraphs.size());
  for (const auto& para : Paragraphs) {
    TParagraphRecord pr;
    FillParagraph(*para, pr);
    for (const auto& line : para->Lines) {
      if (line->Chars.empty()) continue;
      TBaseLineRecord br;
      FillLine(*line, br);
      br.chars.resize(line->Chars.size());
      for (std::size_t i = 0; i < line->Chars.size(); ++i) FillCharacter(*line->Chars[i], br.chars[i]);
      pr.lines.push_back(std::move(br));
    }
    if (!pr.lines.empty()) out.paragraphs.push_back(std::move(pr));
  }
  return out;
}

void TTextLayout::WriteText(TDrawingWriter& w) const {
  std::size_t bytes = 0;
  const std::vector<TFontRecord> fonts = FontTable(&bytes);
  w.Buffer().reserve(w.Size() + bytes + 4096);
  WriteFontTable(w, fonts);
  // Empty lines and paragraphs are left out, as ToRecords leaves them.
  auto lineCount = [](const TParagraph& p) {
    std::int32_t n = 0;
    for (const auto& line : p.Lines) n += line->Chars.empty() ? 0 : 1;
    return n;
  };
  std::int32_t paragraphs = 0;
  for (const auto& para : Paragraphs) paragraphs += lineCount(*para) > 0 ? 1 : 0;
  WriteTextLayoutStart(w, paragraphs);
  TParagraphRecord pr;
  TBaseLineRecord br;
  TCharacterRecord cr;  // one record for all, its outline's storage reused
  for (const auto& para : Paragraphs) {
    const std::int32_t lines = lineCount(*para);
    if (lines == 0) continue;
    FillParagraph(*para, pr);
    WriteParagraphStart(w, pr, lines);
    for (const auto& line : para->Lines) {
      if (line->Chars.empty()) continue;
      FillLine(*line, br);
      WriteBaseLineStart(w, br, static_cast<std::int32_t>(line->Chars.size()));
      for (const auto& c : line->Chars) {
        FillCharacter(*c, cr);
        WriteCharacterRecord(w, cr);
      }
    }
  }
}

// ---- the layout's interface ---------------------------------------------------------

void TTextLayout::DrawCharacter(TCanvas& canvas, TCadChar& c, std::int16_t mode, std::int16_t fill) {
  const TParagraph* para = c.Line() ? c.Line()->Paragraph : nullptr;
  canvas.SetPen(canvas.Colors().At(para ? para->ColorIndex : ActiveColor));
  // Only the closed outlines of outline fonts fill; the single-line vector
  // fonts and open strokes stay lines.
  bool closed = fill != 0 && c.Character().Rec.Kind == 0 && !c.Members().empty();
  if (closed) {
    const auto& m = c.Members();
    TPointD start = m.front()->GetStartPoint();
    for (std::size_t i = 0; i < m.size() && closed; ++i) {
      const TPointD end = m[i]->GetEndPoint();
      const bool last = i + 1 == m.size();
      const TPointD next = last ? start : m[i + 1]->GetStartPoint();
      if (Distance(end, next) > 1e-6) {
        if (Distance(end, start) > 1e-6) closed = false;
        if (!last) start = next;
      }
    }
  }
  c.Draw(canvas, mode, closed ? 1 : 0);
  if (closed) {
    canvas.FillSpans(mode < 0);
    canvas.ClearFillEdges();
  }
}

void TTextLayout::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) {
  for (auto& para : Paragraphs) {
    if (!para->Shown()) continue;
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) DrawCharacter(canvas, *c, mode, fill);
  }
}

void TTextLayout::DrawRegion(TCanvas& canvas, const TBox& region, std::int16_t mode, std::int16_t fill) {
  hits_.clear();
  Index().Query(region, hits_);
  if (hits_.empty()) return;
  // In text order, as Draw paints them (later characters over earlier
  // ones): grouped by line, the lines in text order, each line's characters
  // in its own order.
  const std::less<const void*> before;
  std::sort(hits_.begin(), hits_.end(), [&](const TCadChar* a, const TCadChar* b) {
    return a->Line() != b->Line() ? before(a->Line(), b->Line()) : before(a, b);
  });
  struct Group {
    int p, l;
    std::size_t first, count;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < hits_.size();) {
    std::size_t e = i + 1;
    while (e < hits_.size() && hits_[e]->Line() == hits_[i]->Line()) ++e;
    Group g{0, 0, i, e - i};
    if (LocateLine(hits_[i]->Line(), g.p, g.l) && Paragraphs[static_cast<std::size_t>(g.p)]->Shown())
      groups.push_back(g);
    i = e;
  }
  std::sort(groups.begin(), groups.end(),
            [](const Group& a, const Group& b) { return std::tie(a.p, a.l) < std::tie(b.p, b.l); });
  std::vector<std::pair<int, TCadChar*>> few;
  for (const Group& g : groups) {
    const TBaseLine& line = *Paragraphs[static_cast<std::size_t>(g.p)]->Lines[static_cast<std::size_t>(g.l)];
    const auto first = hits_.begin() + static_cast<std::ptrdiff_t>(g.first);
    const auto last = first + static_cast<std::ptrdiff_t>(g.count);
    if (g.count <= 16) {
      // A few characters (typing): found from the cursor outwards.
      few.clear();
      for (auto it = first; it != last; ++it)
        if (const int at = PositionOn(line, **it); at >= 0) few.emplace_back(at, *it);
      std::sort(few.begin(), few.end());
      for (const auto& f : few) DrawCharacter(canvas, *f.second, mode, fill);
    } else {
      for (const auto& c : line.Chars)
        if (std::binary_search(first, last, c.get(), before)) DrawCharacter(canvas, *c, mode, fill);
    }
  }
}

bool TTextLayout::Extents(bool onlyMarked, TBox& box) const {
  box = EmptyBox;
  if (!onlyMarked && std::all_of(Paragraphs.begin(), Paragraphs.end(), [](const auto& p) { return p->Shown(); })) {
    // Every character counts: the index keeps their union as they change.
    TCharIndex& index = Index();
    if (index.Count() == 0) return false;
    box = index.Extents();
    return true;
  }
  bool any = false;
  for (const auto& para : Paragraphs) {
    if (!para->Shown()) continue;
    for (const auto& line : para->Lines)
      for (const auto& c : line->Chars) {
        if (onlyMarked && !c->Character().Marked) continue;
        Grow(box.Min, box.Max, c->Character().BoxMin, c->Character().BoxMax);
        any = true;
      }
  }
  return any;
}

void TTextLayout::Mark() {
  for (auto& para : Paragraphs)
    if (para->Shown())
      for (auto& line : para->Lines)
        for (auto& c : line->Chars) c->Mark();
}

void TTextLayout::Unmark() {
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) c->Unmark();
}

void TTextLayout::ClearVisited() {
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) c->ClearVisited();
}

void TTextLayout::Show(bool visible) {
  for (auto& para : Paragraphs) para->Flags = static_cast<std::int16_t>(visible ? (para->Flags | 1) : (para->Flags & ~1));
}

bool TTextLayout::MarkInWindow(TCanvas& canvas, bool, int layerChoice, int markMode) {
  const bool allLayers = layerChoice == 2;
  const bool entirely = markMode == 0;
  bool changed = false;
  auto treat = [&](TCadChar& c) {
    if (!allLayers && c.Layer() != ActiveLayer) return;
    if (!c.InFrame(canvas, entirely)) return;
    if (c.Character().Marked)
      c.Unmark();
    else
      c.Mark();
    changed = true;
  };
  TBox band;
  if (BandLookupBox(canvas, band)) {
    // Only the characters near the band are tested. Each is toggled on its
    // own, so their order does not matter; a line's paragraph is looked up
    // once for all its characters.
    hits_.clear();
    Index().Query(band, hits_);
    std::sort(hits_.begin(), hits_.end(),
              [](const TCadChar* a, const TCadChar* b) { return std::less<const void*>()(a->Line(), b->Line()); });
    for (std::size_t i = 0; i < hits_.size();) {
      std::size_t e = i + 1;
      while (e < hits_.size() && hits_[e]->Line() == hits_[i]->Line()) ++e;
      int p = 0, l = 0;
      if (LocateLine(hits_[i]->Line(), p, l) && Paragraphs[static_cast<std::size_t>(p)]->Shown())
        for (std::size_t k = i; k < e; ++k) treat(*hits_[k]);
      i = e;
    }
    return changed;
  }
  for (auto& para : Paragraphs) {
    if (!para->Shown()) continue;
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) treat(*c);
  }
  return changed;
}

void TTextLayout::TransformMarked(double dx, double dy, double factor) {
  for (auto& para : Paragraphs) {
    for (auto& line : para->Lines) {
      for (auto& c : line->Chars)
        if (c->Character().Marked) c->Transform(dx, dy, factor);
      line->UpdateBox();
    }
    para->UpdateBox();
  }
}

int TTextLayout::DeleteMarked() {
  int n = 0;
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines) {
      const auto before = line->Chars.size();
      std::erase_if(line->Chars, [](const auto& c) { return c->Character().Marked != 0; });
      n += static_cast<int>(before - line->Chars.size());
      line->CurrentChar = std::min(line->CurrentChar, static_cast<int>(line->Chars.size()) - 1);
      line->UpdateBox();
    }
  Purge();
  return n;
}

void TTextLayout::DeleteOnLayer(std::int16_t layer) {
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines) {
      std::erase_if(line->Chars, [&](const auto& c) { return c->Layer() == layer; });
      line->CurrentChar = std::min(line->CurrentChar, static_cast<int>(line->Chars.size()) - 1);
      line->UpdateBox();
    }
  Purge();
}

void TTextLayout::LayerRemoved(std::int16_t layer) {
  for (auto& para : Paragraphs) {
    if (para->Layer > layer) --para->Layer;
    for (auto& line : para->Lines) {
      if (line->Layer > layer) --line->Layer;
      for (auto& c : line->Chars)
        if (c->Layer() > layer) c->LayerRemoved();
    }
  }
}

TCadObj* TTextLayout::FindNearest(const TCanvas*, double tolerance, TPointD p) {
  // Only characters whose drawn box lies within the tolerance can be nearer
  // than it; a little slack keeps rounding from losing one.
  const double r = std::max(tolerance, 0.0);
  const double slack = 1e-9 * (std::fabs(p.x) + std::fabs(p.y) + r);
  boxHits_.clear();
  Index().Query({{p.x - r - slack, p.y - r - slack}, {p.x + r + slack, p.y + r + slack}}, boxHits_);
  // Nearest boxes first: a character whose box lies farther than the best
  // distance so far cannot be nearer.
  auto gap = [&](const TBox& b) {
    const double dx = std::max({b.Min.x - p.x, p.x - b.Max.x, 0.0}), dy = std::max({b.Min.y - p.y, p.y - b.Max.y, 0.0});
    return std::sqrt(dx * dx + dy * dy) * (1 - 1e-12);
  };
  for (TCharIndex::Hit& h : boxHits_) h.box.Min.x = gap(h.box);  // the box is needed no more
  std::sort(boxHits_.begin(), boxHits_.end(),
            [](const TCharIndex::Hit& a, const TCharIndex::Hit& b) { return a.box.Min.x < b.box.Min.x; });
  TCadChar* best = nullptr;
  double bestD = tolerance;
  for (const TCharIndex::Hit& h : boxHits_) {
    if (best && h.box.Min.x > bestD) break;
    TCadChar* c = h.entity;
    const double d = c->DistanceTo(p);
    // As near as the best so far: the first in text order stays. Hidden
    // paragraphs do not count.
    if ((d < bestD || (d == 0 && !best) || (best && d == bestD && Before(*c, *best))) && c->Line() &&
        c->Line()->Paragraph && c->Line()->Paragraph->Shown()) {
      bestD = d;
      best = c;
    }
  }
  return best;
}

void TTextLayout::MoveMarkedToLayer(std::int16_t target, bool copy) {
  std::vector<std::unique_ptr<TParagraph>> made;
  for (auto& para : Paragraphs) {
    std::unique_ptr<TParagraph> np;
    for (auto& line : para->Lines) {
      if (!line->AnyMarked()) continue;
      if (!np) {
        np = std::make_unique<TParagraph>(this);
        np->Layer = target;
        np->ColorIndex = ActiveColor;
        np->Origin = para->Origin;
        np->LineSpace = para->LineSpace;
        np->FeedAngle = para->FeedAngle;
      }
      auto nl = std::make_unique<TBaseLine>(np.get());
      nl->Mode = line->Mode;
      nl->Origin = line->Origin;
      nl->WordSpace = line->WordSpace;
      nl->Angle = line->Angle;
      nl->Layer = target;
      for (auto& c : line->Chars) {
        if (!c->Character().Marked) continue;
        std::unique_ptr<TCadObj> clone = c->Clone();
        std::unique_ptr<TCadChar> cc(static_cast<TCadChar*>(clone.release()));
        cc->SetLine(nl.get());
        cc->SetLayer(target);
        for (const auto& m : cc->Members()) m->SetLayer(target);
        if (copy) {
          cc->Unmark();
        } else {
          cc->SetFlags(c->Flags());
          cc->Character().Marked = c->Character().Marked;
        }
        nl->Chars.push_back(std::move(cc));
      }
      nl->UpdateBox();
      np->Lines.push_back(std::move(nl));
      if (!copy) {
        std::erase_if(line->Chars, [](const auto& c) { return c->Character().Marked != 0; });
        line->CurrentChar = std::min(line->CurrentChar, static_cast<int>(line->Chars.size()) - 1);
        line->UpdateBox();
      }
    }
    if (np) {
      np->UpdateBox();
      made.push_back(std::move(np));
    }
  }
  for (auto& p : made) {
    for (const auto& line : p->Lines)
      for (const auto& c : line->Chars) index_.Inserted(*c);
    Paragraphs.push_back(std::move(p));
  }
  Purge();
}

void TTextLayout::Clear() {
  index_.Reset();
  Paragraphs.clear();
  CurrentParagraph = -1;
  ReverseEntry = false;
  readFonts_.clear();
}

std::unique_ptr<TTextCopy> TTextLayout::CopyMarkedText(std::int16_t layer) {
  std::unique_ptr<TParagraph> np;
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines) {
      if (!line->AnyMarked()) continue;
      if (!np) {
        np = std::make_unique<TParagraph>(this);
        np->Layer = layer >= 0 ? layer : para->Layer;
        np->ColorIndex = para->ColorIndex;
        np->Origin = para->Origin;
        np->LineSpace = para->LineSpace;
        np->FeedAngle = para->FeedAngle;
      }
      auto nl = std::make_unique<TBaseLine>(np.get());
      nl->Mode = line->Mode;
      nl->Origin = line->Origin;
      nl->WordSpace = line->WordSpace;
      nl->Angle = line->Angle;
      nl->Arc = line->Arc;
      nl->Layer = layer >= 0 ? layer : line->Layer;
      for (auto& c : line->Chars) {
        if (!c->Character().Marked) continue;
        std::unique_ptr<TCadObj> clone = c->Clone();
        std::unique_ptr<TCadChar> cc(static_cast<TCadChar*>(clone.release()));
        cc->SetLine(nl.get());
        cc->SetFlags(static_cast<std::uint16_t>(c->Flags() & ~(ofMarked | ofVisited)));
        cc->Unmark();
        if (layer >= 0) {
          cc->SetLayer(layer);
          for (const auto& m : cc->Members()) m->SetLayer(layer);
        }
        nl->Chars.push_back(std::move(cc));
      }
      nl->UpdateBox();
      np->Lines.push_back(std::move(nl));
    }
  if (np) np->UpdateBox();
  return np;
}

void TTextLayout::AppendTextCopy(std::unique_ptr<TTextCopy> copy) {
  auto* p = dynamic_cast<TParagraph*>(copy.get());
  if (!p) return;
  copy.release();
  p->Text = this;
  Paragraphs.emplace_back(p);
  for (const auto& line : p->Lines)
    for (const auto& c : line->Chars) index_.Inserted(*c);
}

int TTextLayout::ExportMarkedText(std::int16_t layer, TCommonGroup& group, double chainTolerance) {
  const auto tolerance = static_cast<float>(chainTolerance);
  int chains = 0;
  for (auto& para : Paragraphs) {
    if (!para->Shown()) continue;
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) {
        if (!c->Character().Marked || c->Layer() != layer) continue;
        std::unique_ptr<TCommonChain> chain;
        TPointD end{FarValue, FarValue};
        auto flush = [&] {
          if (chain && chain->EntityCount() > 0) {
            chain->JoinAndStoreEnds(tolerance);
            group.AddChain(std::move(chain), false);
            ++chains;
          }
          chain.reset();
        };
        for (const auto& m : c->Members()) {
          if (!chain || Distance(m->GetStartPoint(), end) > tolerance) {
            flush();
            chain = std::make_unique<TCommonChain>(group.ChainTotal(), 0, group.Colour, nullptr);
          }
          (void)m->ExportCommon(*chain);
          end = m->GetEndPoint();
        }
        flush();
      }
  }
  return chains;
}

std::int64_t TTextLayout::MarkedCharacterCount() const {
  std::int64_t n = 0;
  for (const auto& para : Paragraphs)
    for (const auto& line : para->Lines)
      for (const auto& c : line->Chars) n += c->Character().Marked ? 1 : 0;
  return n;
}

}  // namespace qm::text
