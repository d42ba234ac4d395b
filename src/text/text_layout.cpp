/*
 * Holds a text as paragraphs of base lines of characters and serves editing, marking, drawing, hit
 * testing, copying and export on it. A spatial character index is built lazily from every
 * character the first time a query needs it. After that, characters made here are reported to it
 * through Inserted once they are placed in the text. Params is the shared state MakeChar reads;
 * ApplyParameters swaps it per character and restores it. The cursor is CurrentParagraph, then
 * that paragraph's CurrentLine, then that line's CurrentChar, where -1 on a line means the caret
 * sits before the first character.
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

// Maps any angle into [0, 2π). fmod keeps the sign of a, so a negative remainder is shifted up;
// for example -π/2 gives 3π/2. Adding TwoPi to a tiny negative remainder can round to exactly
// TwoPi, which the last check folds to 0.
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

// Built on first use from every character in text order, even when the caller is const. Later
// additions reach it through Inserted rather than a rebuild.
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

// Once the index is built, a character that is not reported here is missing from every query made
// through Index.
void TTextLayout::CharacterAdded(TCadChar& c) { index_.Inserted(c); }

// Goes through Index, so the first call builds it.
void TTextLayout::CharactersIn(const TBox& q, std::vector<TCadChar*>& out) { Index().Query(q, out); }

bool TTextLayout::TakeDirtyRegion(std::vector<TBox>& boxes) {
  // Built now, so that every change from here on is recorded.
  return Index().TakeDirty(boxes);
}

// Finds a line's paragraph and line positions by pointer. The PositionHint stored on the paragraph
// and on the line is tried first, so repeated lookups in an unchanged text skip the search. It
// fails for null, for a line with no paragraph, and for a paragraph or line no longer in its list.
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

// The character's place on its line comes from PositionOn; a negative place fails the whole
// lookup.
bool TTextLayout::Locate(const TCadChar& c, int& paragraph, int& line, int& index) const {
  if (!LocateLine(c.Line(), paragraph, line)) return false;
  index = PositionOn(*c.Line(), c);
  return index >= 0;
}

// Compares (paragraph, line, character) tuples, so (0,2,5) is before (1,0,0). A character that
// cannot be located sorts after every located one: an unlocated a is never before, and an
// unlocated b always follows a located a.
bool TTextLayout::Before(const TCadChar& a, const TCadChar& b) const {
  int pa = 0, la = 0, ca = 0, pb = 0, lb = 0, cb = 0;
  if (!Locate(a, pa, la, ca)) return false;
  if (!Locate(b, pb, lb, cb)) return true;
  return std::tie(pa, la, ca) < std::tie(pb, lb, cb);
}

// Kind 1 becomes a vector font and every other kind TrueType. Only TrueType records fill logFont,
// with Height stored negated and Weight multiplied by 100 (Weight 7 gives 700).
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

// ---- TTextLayout: building and editing ----------------------------------------------

TParagraph* TTextLayout::NewParagraph(std::int16_t layer, std::int16_t colorIndex, double x, double y,
                                      double lineSpace, double angle) {
  // Appends the paragraph with no lines and makes it current; its feed angle is derived from the
  // line angle by FeedAngleOf.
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

// Reuses the current paragraph when there is one, so only the first line creates a paragraph at
// (x, y). The line takes the Params direction in radians and becomes current. ReverseEntry is
// cleared so the direction rule in EditKey starts fresh.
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

// Builds a detached character, with no line and a null parent, from the current Params. Degrees
// become radians, and word and character spacing are divided by 100, the inverse of the *100 in
// ApplyParameters. For a found font of kind 1, the record's weight, italic and height are reset
// before being stored. The caller places the character and reports it to the index.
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

// Needs a current paragraph with a current line. The paragraph box is refreshed even when the edit
// changed nothing.
bool TTextLayout::Key(std::uint16_t code) {
  TParagraph* para = Current();
  if (!para || !para->Current()) return false;
  const bool changed = EditKey(*para, code);
  para->UpdateBox();
  return changed;
}

// Backspace at the start of a line moves the caret to the end of the previous line, and joins the
// lines only when that previous line is empty; otherwise nothing is deleted.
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
      // Delete with no character after the caret joins the next line; otherwise it removes the
      // character after the caret.
      if (line->CurrentChar + 1 >= static_cast<int>(line->Chars.size())) return para->JoinNextLine();
      return line->DeleteAfter();
    default: break;
  }
  // Between two characters of the same data field nothing is inserted.
  const int n = static_cast<int>(line->Chars.size());
  // This check only runs when the caret has a character on both sides. FieldNo 0 is ordinary text,
  // so two ordinary characters never block typing.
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
    // The font of the character before the caret decides, falling back to the Params font. With no
    // font at all, only the line being upside down decides. A space (code 32) keeps the previous
    // direction, so spaces inside reversed text stay reversed.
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

// On upside-down lines the step is negated. The result is clamped to [-1, size-1]; for example,
// delta 5 from index 1 on a 3-character line ends at 2.
void TTextLayout::MoveCursor(int delta) {
  TBaseLine* line = CurrentLine();
  if (!line) return;
  if (line->IsUpsideDown()) delta = -delta;
  line->CurrentChar = std::clamp(line->CurrentChar + delta, -1, static_cast<int>(line->Chars.size()) - 1);
}

// With the caret before the first character, the caret sits at the line origin and uses the Params
// height. Otherwise it uses the projection onto the line of the current character's trailing
// corner, and that character's height. A negative Aspect takes corner 0 instead of corner 1.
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

// Keeps the caret index across lines, clamped to the new line's length; index 7 moving to a
// 3-character line becomes 2.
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

// Cycles with wraparound; the double modulo keeps negative steps in range, so from 0 with step -1
// and n 3 the result is 2. With no current paragraph, a forward step starts from -1 so +1 lands on
// 0, and a backward step starts from 0 so -1 lands on n-1.
void TTextLayout::NextParagraph(int step) {
  const int n = static_cast<int>(Paragraphs.size());
  if (n == 0) return;
  int at = CurrentParagraph < 0 ? (step > 0 ? -1 : 0) : CurrentParagraph;
  at = ((at + step) % n + n) % n;
  CurrentParagraph = at;
  Paragraphs[static_cast<std::size_t>(at)]->CurrentLine = -1;
}

// hits_ is scratch storage shared with DrawRegion and MarkInWindow; each clears it, so none of
// them may run inside another's loop over it. The result becomes the cursor position, and nullptr
// means neither pass found anything.
TCadChar* TTextLayout::FindAt(TPointD p) {
  // The characters whose quad holds the point, through the index.
  hits_.clear();
  Index().Query({p, p}, hits_);
  TCadChar* hit = nullptr;
  // Characters on no line or in hidden paragraphs are skipped. Where outlines overlap, the
  // earliest in text order wins.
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
      // a and b are the middles of the first and last characters: the average of the midpoints of
      // edge 0–3 and edge 1–2.
      const TPointD a = Mul(Add(Mul(Add(f[0], f[3]), 0.5), Mul(Add(f[1], f[2]), 0.5)), 0.5);
      const TPointD b = Mul(Add(Mul(Add(l[0], l[3]), 0.5), Mul(Add(l[1], l[2]), 0.5)), 0.5);
      const TPointD ab = Sub(b, a);
      const double len2 = ab.x * ab.x + ab.y * ab.y;
      // A line whose two ends coincide, such as a one-character line, is skipped, so such lines
      // are only found by the hit test above.
      if (len2 <= 0) continue;
      const double t = ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2;
      // t is the projection parameter along a→b. For a=(0,0), b=(10,0) and p=(4,3), t is 0.4,
      // which is inside; outside [0,1] the line is passed over.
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
      // The first line in text order that the point projects onto wins, even when a later line
      // lies nearer.
      CurrentParagraph = pi;
      para.CurrentLine = li;
      line.CurrentChar = best;
      return line.Chars[static_cast<std::size_t>(best)].get();
    }
  }
  return nullptr;
}

// Rebuilds every marked character from Params where flags select a parameter, and from the
// character itself elsewhere. Direction and word space reach a line only when the whole line is
// marked. The feed angle changes only when every line of the paragraph is non-empty and fully
// marked. Line spacing re-spaces the paragraph when any of its lines is empty or fully marked.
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
        // The old character is replaced in its slot, keeping its Rise and its mark. Fresh
        // characters are reported to the index only after Relayout has placed them.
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

// Within each line, marked characters are raised against the tallest marked one: how 0 puts their
// tops at that height, 1 centres them, and any other value resets Rise to 0. With heights 10 and
// 6, how 0 gives the 6 a Rise of 4, and how 1 a Rise of 2.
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

// Only marked characters in no field (FieldNo 0 or negative) take the number, so existing
// placeholders never move between fields. Number 0 clears the field from every marked character.
void TTextLayout::SetFieldNumber(std::int16_t number) {
  for (auto& para : Paragraphs)
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) {
        TCharacter& ch = c->Character();
        if (ch.Marked && (ch.FieldNo <= 0 || number == 0)) ch.FieldNo = number;
      }
}

// Marked codes in text order, one output line per base line that has any mark, separated by '\n'.
// The result is cut to 1023 code units, which can split a line.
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

// Each code unit goes through Key, so field protection and the direction rule apply. CR, LF and
// CRLF each become one Enter.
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

// Walks backwards so that erasing never shifts an index still to be visited. An erased current
// line or paragraph sets its cursor to -1, and later ones shift down by one. A paragraph left with
// no lines is erased too.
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

// Sets or clears bit 0 of Flags on each paragraph of the layer; Show does the same for all
// paragraphs.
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

// ---- the layout's interface ---------------------------------------------------------

void TTextLayout::DrawCharacter(TCanvas& canvas, TCadChar& c, std::int16_t mode, std::int16_t fill) {
  // The paragraph's colour is used, and ActiveColor for a character on no line.
  const TParagraph* para = c.Line() ? c.Line()->Paragraph : nullptr;
  canvas.SetPen(canvas.Colors().At(para ? para->ColorIndex : ActiveColor));
  // Only the closed outlines of outline fonts fill; the single-line vector
  // fonts and open strokes stay lines.
  bool closed = fill != 0 && c.Character().Rec.Kind == 0 && !c.Members().empty();
  if (closed) {
    const auto& m = c.Members();
    TPointD start = m.front()->GetStartPoint();
    // Members are followed end to start. Where a gap opens, the end must return to the current
    // subpath's start, and the next member begins a new subpath. Four lines forming a square stay
    // closed; a stroke whose end meets neither the next start nor its own start turns closed off.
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
    // The fill edges gathered during Draw are filled and then cleared, so the next character
    // starts with none.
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
  // Pointer order puts the characters of each line next to each other. Within a line it orders
  // them by address, which is the order binary_search needs below.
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
    // Groups on hidden paragraphs, or on lines that can no longer be found, are dropped.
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
    // With up to 16 hits, each is placed with PositionOn and the places are sorted. With more, the
    // line is walked in order and each character is looked up by address among the hits.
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

// The index's kept union is used only when every paragraph is shown and every character counts.
// Otherwise boxes of shown, and if asked marked, characters are grown one by one. False means
// nothing counted and the box stays EmptyBox.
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

// Unlike Mark, this includes hidden paragraphs, so no mark stays behind in hidden text.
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

// layerChoice 2 takes every layer, otherwise only ActiveLayer. markMode 0 asks InFrame for
// characters lying entirely inside. Each character found is toggled, and true means at least one
// toggle happened.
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
  // With a band box from the canvas only the index hits near it are tested; otherwise every
  // character of every shown paragraph is.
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

// Boxes are refreshed on every line and paragraph, marked or not, after the move and scale.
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

// Each caret is clamped to its shortened line, possibly to -1, and Purge then drops lines and
// paragraphs left empty. Returns the number of characters erased.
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
      // Same clamping and purge as DeleteMarked, selected by layer instead of by mark.
      std::erase_if(line->Chars, [&](const auto& c) { return c->Layer() == layer; });
      line->CurrentChar = std::min(line->CurrentChar, static_cast<int>(line->Chars.size()) - 1);
      line->UpdateBox();
    }
  Purge();
}

// Layers above the removed one move down by one on paragraphs, lines and characters; the removed
// layer's own number is left as it is.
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
    // The factor shrinks each box gap slightly, so rounding never lifts it above a true distance
    // and the early break below stays correct.
    return std::sqrt(dx * dx + dy * dy) * (1 - 1e-12);
  };
  for (TCharIndex::Hit& h : boxHits_) h.box.Min.x = gap(h.box);  // the box is needed no more
  std::sort(boxHits_.begin(), boxHits_.end(),
            [](const TCharIndex::Hit& a, const TCharIndex::Hit& b) { return a.box.Min.x < b.box.Min.x; });
  TCadChar* best = nullptr;
  // bestD starts at tolerance, so nothing farther is returned. A distance of exactly 0 still wins
  // when no best exists, even with a tolerance of 0 or less.
  double bestD = tolerance;
  for (const TCharIndex::Hit& h : boxHits_) {
    // Boxes are sorted by gap, so once a best exists the first gap beyond its distance ends the
    // scan.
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

// For each paragraph, its marked characters are cloned into one new paragraph on target, with one
// line per line that has marks and ActiveColor as colour. New paragraphs are appended only after
// the loop, so the loop never visits them. With copy, the originals stay and the clones are
// unmarked. Otherwise the originals are erased, the clones keep their flags and mark, and Purge
// drops what became empty.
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
        // Clone returns the base type; the cast relies on a TCadChar's clone being a TCadChar.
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
  // Clones are reported to the index as their paragraph joins the text.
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
  Stack.Clear();
}

// Makes one detached paragraph holding every marked character of the whole text, with one line per
// line that has marks. It takes the first such paragraph's settings, and a layer below 0 keeps
// each source layer. Clones are unmarked and not reported to the index; AppendTextCopy does that.
// Returns null when nothing is marked.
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
  // Only a TParagraph is taken; any other copy is destroyed when copy leaves scope.
  auto* p = dynamic_cast<TParagraph*>(copy.get());
  if (!p) return;
  copy.release();
  // Ownership passes to Paragraphs and Text is re-pointed here, so a copy made from another text
  // joins this one.
  p->Text = this;
  Paragraphs.emplace_back(p);
  for (const auto& line : p->Lines)
    for (const auto& c : line->Chars) index_.Inserted(*c);
}

// Each marked character of layer in a shown paragraph becomes one or more chains. Its members are
// taken in order, and a new chain starts wherever a member does not begin within tolerance of the
// previous end: members A and B joined, then C away from B, give chains {A,B} and {C}. A given
// characterTag is advanced once per character, so all chains of one character share a tag; without
// it the tag is 0. Returns the number of non-empty chains added.
int TTextLayout::ExportMarkedText(std::int16_t layer, TCommonGroup& group, double chainTolerance,
                                  std::int32_t* characterTag) {
  const auto tolerance = static_cast<float>(chainTolerance);
  int chains = 0;
  for (auto& para : Paragraphs) {
    if (!para->Shown()) continue;
    for (auto& line : para->Lines)
      for (auto& c : line->Chars) {
        if (!c->Character().Marked || c->Layer() != layer) continue;
        const std::int32_t tag = characterTag ? ++*characterTag : 0;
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
            chain = std::make_unique<TCommonChain>(group.ChainTotal(), tag, group.Colour, nullptr);
          }
          (void)m->ExportCommon(*chain);
          end = m->GetEndPoint();
        }
        flush();
      }
  }
  return chains;
}

// Counts marks in hidden paragraphs too.
std::int64_t TTextLayout::MarkedCharacterCount() const {
  std::int64_t n = 0;
  for (const auto& para : Paragraphs)
    for (const auto& line : para->Lines)
      for (const auto& c : line->Chars) n += c->Character().Marked ? 1 : 0;
  return n;
}

}  // namespace qm::text
