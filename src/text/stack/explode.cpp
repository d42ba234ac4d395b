/*
 * Explodes the text's stack into copies of the marked text. It makes one copy per item row, or one
 * per combination of items when fields are combined, and places the copies on a grid, optionally
 * each on a new layer of its own. ExplodeStack checks its limits, including a character estimate
 * from CopyCharacters, before any copy is made. Each copy then runs CopyLine over the template
 * lines, which copies plain characters and hands each placeholder run to FillPlaceholder. Once the
 * copies exist, the marked template characters are removed, every FieldNo is cleared and the stack
 * is emptied.
 */
#include "text/stack/explode.h"

#include <algorithm>
#include <cmath>

#include "fonts/font.h"
#include "fonts/ttf_font.h"
#include "model/layout.h"
#include "platform/codepage.h"
#include "text/layout_detail.h"
#include "text/text_layout.h"
#include "text/tools/ellipse.h"

namespace qm::text {

using detail::kDeg;

// With combine, the total is the product of the fields' item counts, held at kMaxTotal instead of
// overflowing, and any empty field makes it 0. Without combine, it is the longest field's count.
// Fields of 3 and 4 items give 12 combined and 4 otherwise. With no fields the total is 1 either
// way.
std::int64_t StackTotal(const TStack& stack, bool combine) {
  std::int64_t total = 1;
  if (combine) {
    for (const TStackField& f : stack.Fields()) {
      const auto n = static_cast<std::int64_t>(f.items.size());
      if (n == 0) return 0;
      // Comparing with kMaxTotal / n tests for overflow before multiplying.
      total = total > kMaxTotal / n ? kMaxTotal : total * n;
    }
    return std::max<std::int64_t>(total, 1);
  }
  for (const TStackField& f : stack.Fields()) total = std::max(total, static_cast<std::int64_t>(f.items.size()));
  return total;
}

// Without combine, every field takes item k. With combine, k is read as a mixed-radix number whose
// last field varies fastest. For item counts 3 and 4, k = 5 gives indexes 1 and 1, and k = 11
// gives 2 and 3. An empty field counts as one item, so its index is always 0.
std::vector<std::int64_t> ItemIndexes(const TStack& stack, bool combine, std::int64_t k) {
  std::vector<std::int64_t> out(stack.Fields().size(), k);
  if (!combine) return out;
  for (std::size_t i = out.size(); i-- > 0;) {
    const auto n = std::max<std::int64_t>(1, static_cast<std::int64_t>(stack.Fields()[i].items.size()));
    out[i] = k % n;
    k /= n;
  }
  return out;
}

// Gives the other grid side needed to hold `total` copies, rounded up and kept within 1..kMaxGrid;
// 10 copies in 3 columns need 4 rows.
int GridFollow(std::int64_t total, int other) {
  other = std::clamp(other, 1, kMaxGrid);
  const std::int64_t n = total / other + (total % other != 0 ? 1 : 0);
  return static_cast<int>(std::clamp<std::int64_t>(n, 1, kMaxGrid));
}

namespace {

struct TItemCodes {
  std::vector<std::uint16_t> codes;
  std::int64_t unwritable = 0;
  bool endOfData = false;
};

// An item as codes of the placeholder's font, as typing makes them.
TItemCodes ItemCodes(const std::string& item, const TCharacter& ph) {
  TItemCodes out;
  // The end-of-data item is written as the single code 26 and flagged so that the report can count
  // it.
  if (item == kEndOfDataItem) {
    out.codes.push_back(26);
    out.endOfData = true;
    return out;
  }
  fonts::TFont* font = ph.FontRef;
  const std::uint8_t charSet = font ? fonts::FontCharSet(*font) : 0;
  const std::string utf8 = platform::AnyTextToUtf8(item);
  std::u32string chars;
  // Decodes UTF-8 by the length of the lead byte. A sequence cut short at the end of the text
  // keeps the bits read so far.
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (int j = 1; j < len && i + static_cast<std::size_t>(j) < utf8.size(); ++j)
      c = c << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(j)]) & 0x3F);
    chars.push_back(c);
    i += static_cast<std::size_t>(len);
  }
  for (char32_t c : chars) {
    const std::uint16_t code = fonts::UnicodeToCode(c, charSet);
    // A character is dropped and counted as unwritable when it has no code in the font's charset,
    // or no glyph at the placeholder's weight and italic setting. A space is accepted without
    // looking up a glyph.
    const bool lacking =
        code == 0 || (font && code != 32 && !font->GetLetter(code, ph.Rec.Weight * 100, ph.Rec.Italic != 0));
    if (lacking) ++out.unwritable;
    else out.codes.push_back(code);
  }
  return out;
}

TPointD Along(TPointD p, double angle, double d) { return {p.x + d * std::cos(angle), p.y + d * std::sin(angle)}; }

// Gives the signed distance of p from origin along the direction `angle`.
double Project(TPointD p, TPointD origin, double angle) {
  return (p.x - origin.x) * std::cos(angle) + (p.y - origin.y) * std::sin(angle);
}

// Holds what one copy shares between its lines: the item index per field, the target layer, the
// grid offset, and the report that every line adds to.
struct TCopyState {
  TTextLayout& text;
  const TStack& stack;
  std::vector<std::int64_t> indexes;
  std::int16_t layer = 0;
  TPointD offset;
  TExplodeReport& report;
};

// The copy's mark and visit flags and its FieldNo are cleared, so it is neither marked nor a
// placeholder. It is moved, together with its members, onto the copy's layer.
std::unique_ptr<TCadChar> CopyChar(const TCadChar& src, std::int16_t layer, TPointD offset) {
  std::unique_ptr<TCadObj> clone = src.Clone();
  std::unique_ptr<TCadChar> c(static_cast<TCadChar*>(clone.release()));
  c->SetFlags(static_cast<std::uint16_t>(src.Flags() & ~(ofMarked | ofVisited)));
  c->Unmark();
  c->SetLayer(layer);
  for (const auto& m : c->Members()) m->SetLayer(layer);
  c->Character().FieldNo = 0;
  c->Move(offset.x, offset.y);
  return c;
}

// The placeholder run [from, to) of `src` filled with its field's item.
void FillPlaceholder(TCopyState& s, const TBaseLine& src, std::size_t from, std::size_t to, TBaseLine& out,
                     bool& relayout) {
  const TCharacter& first = src.Chars[from]->Character();
  const int n = first.FieldNo;
  const TStackField& field = s.stack.Field(n);
  // An index past the field's items, which a shorter field gives without combine, writes the
  // end-of-data item.
  const std::int64_t idx = s.indexes[static_cast<std::size_t>(n - 1)];
  const std::string& item =
      idx < static_cast<std::int64_t>(field.items.size()) ? field.items[static_cast<std::size_t>(idx)]
                                                          : std::string(kEndOfDataItem);
  TItemCodes codes = ItemCodes(item, first);
  s.report.unwritable += codes.unwritable;
  if (codes.endOfData) ++s.report.endOfData;
  // The item laid out on a straight line at the origin in the line's
  // direction, with the placeholder's first character's parameters.
  const TTextParams saved = s.text.Params;
  s.text.Params.height = first.Height;
  s.text.Params.aspect = first.Aspect;
  // The character's stored slant, angle and spacing are converted back to the units of the text
  // parameters.
  s.text.Params.slant = first.Slant / kDeg;
  s.text.Params.rotation = first.Angle / kDeg;
  s.text.Params.charSpace = first.CharSpace * 100;
  s.text.Params.kernMode = first.KernMode;
  s.text.Params.font = first.Rec;
  TBaseLine tmp(nullptr);
  tmp.Angle = src.Angle;
  for (std::uint16_t code : codes.codes) {
    auto c = s.text.MakeChar(s.layer, code, 0);
    c->Character().Rise = first.Rise;
    c->SetLine(&tmp);
    tmp.Chars.push_back(std::move(c));
  }
  // The parameters are restored before any return, so the layout's typing state is unchanged after
  // the call.
  s.text.Params = saved;
  // An item with no writable character leaves the placeholder empty in the copy.
  if (tmp.Chars.empty()) return;
  tmp.Relayout();
  const double angle = src.Angle;
  // The placeholder's span on the source line.
  TPointD spanStart = first.Corners[0];
  TPointD spanEnd = src.Chars[to - 1]->Character().Corners[1];
  // The span runs in the line's direction even when the corners come out reversed along it.
  if (Project(spanEnd, src.Origin, angle) < Project(spanStart, src.Origin, angle)) std::swap(spanStart, spanEnd);
  const double t0 = Project(tmp.Chars.front()->Character().Corners[0], {0, 0}, angle);
  const double t1 = Project(tmp.Chars.back()->Character().Corners[1], {0, 0}, angle);
  const double length = t1 - t0;
  TPointD anchor = spanStart;
  // Example: a span from 0 to 30 along the line and an item 10 long put the item's start at 0 for
  // left, 20 for right and 10 for center. With none the item also starts at 0, and the whole line
  // is laid out again afterwards.
  switch (EffectiveAlignment(field.alignment)) {
    case kStackAlignRight: anchor = Along(spanEnd, angle, -length); break;
    case kStackAlignCenter:
      anchor = Along({(spanStart.x + spanEnd.x) / 2, (spanStart.y + spanEnd.y) / 2}, angle, -length / 2);
      break;
    case kStackAlignNone: relayout = true; break;
    default: break;
  }
  const TPointD start = Along({0, 0}, angle, t0);
  // The shift brings the item's start onto the anchor and adds the copy's grid offset.
  const double mx = anchor.x - start.x + s.offset.x, my = anchor.y - start.y + s.offset.y;
  for (auto& c : tmp.Chars) {
    c->Move(mx, my);
    c->SetLine(&out);
    out.Chars.push_back(std::move(c));
  }
}

// The copy of one template line (its marked characters) into `para`.
void CopyLine(TCopyState& s, const TBaseLine& src, TParagraph& para) {
  auto nl = std::make_unique<TBaseLine>(&para);
  // The line keeps the template's geometry, moved by the grid offset.
  nl->Origin = {src.Origin.x + s.offset.x, src.Origin.y + s.offset.y};
  nl->Angle = src.Angle;
  nl->WordSpace = src.WordSpace;
  nl->Layer = s.layer;
  bool relayout = false;
  const int fields = s.stack.Count();
  // Unmarked characters are left out of the copy. A marked character without a field number is
  // copied as it is. A marked run sharing one field number forms one placeholder.
  for (std::size_t i = 0; i < src.Chars.size();) {
    const TCharacter& ch = src.Chars[i]->Character();
    if (!ch.Marked) {
      ++i;
      continue;
    }
    if (ch.FieldNo <= 0) {
      auto c = CopyChar(*src.Chars[i], s.layer, s.offset);
      c->SetLine(nl.get());
      nl->Chars.push_back(std::move(c));
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < src.Chars.size() && src.Chars[end]->Character().Marked &&
           src.Chars[end]->Character().FieldNo == ch.FieldNo)
      ++end;
    // A run whose field number lies beyond the stack's fields is dropped from the copy.
    if (ch.FieldNo <= fields) FillPlaceholder(s, src, i, end, *nl, relayout);
    i = end;
  }
  // A mode 1 line is always rearranged on its ellipse. Other lines are laid out again only when
  // some placeholder used alignment none.
  if (src.Mode == 1) {
    // A line on an ellipse: the copy is arranged on the same ellipse moved
    // by the offset.
    nl->Arc = src.Arc;
    RearrangeOnEllipse(*nl, s.offset);
  } else if (relayout) {
    nl->Relayout();
  }
  // The report counts the characters that reached the copy, after dropped and unwritable ones are
  // left out.
  s.report.characters += static_cast<std::int64_t>(nl->Chars.size());
  nl->UpdateBox();
  para.Lines.push_back(std::move(nl));
}

// Characters of one copy, counted before anything is made (an item's
// characters at most its bytes).
std::int64_t CopyCharacters(const std::vector<const TBaseLine*>& lines, const TStack& stack,
                            const std::vector<std::int64_t>& idx) {
  std::int64_t n = 0;
  for (const TBaseLine* l : lines)
    for (std::size_t i = 0; i < l->Chars.size();) {
      const TCharacter& ch = l->Chars[i]->Character();
      if (!ch.Marked) {
        ++i;
        continue;
      }
      if (ch.FieldNo <= 0) {
        ++n;
        ++i;
        continue;
      }
      std::size_t end = i + 1;
      while (end < l->Chars.size() && l->Chars[end]->Character().Marked &&
             l->Chars[end]->Character().FieldNo == ch.FieldNo)
        ++end;
      // The walk matches CopyLine's. A filled item counts its bytes, an end-of-data item counts 1,
      // and a run of an unknown field number counts 0.
      if (ch.FieldNo <= stack.Count()) {
        const TStackField& f = stack.Field(ch.FieldNo);
        const std::int64_t k = idx[static_cast<std::size_t>(ch.FieldNo - 1)];
        n += k < static_cast<std::int64_t>(f.items.size())
                 ? static_cast<std::int64_t>(f.items[static_cast<std::size_t>(k)].size())
                 : 1;
      }
      i = end;
    }
  return n;
}

}  // namespace

// Nothing is changed unless every check passes: something is marked, the stack is not empty, the
// grid holds all the copies, there is room for the layers, and the copy and character limits are
// met. The report carries the message of the first failing check.
TExplodeReport ExplodeStack(TTextLayout& text, TCadLayout& layout, const TExplodeSettings& set,
                            const TExplodeProgress& progress, std::int64_t maxCharacters) {
  TExplodeReport rep;
  TStack& stack = text.Stack;
  rep.total = StackTotal(stack, set.combine);
  rep.rows = std::clamp(set.rows, 1, kMaxGrid);
  rep.columns = std::clamp(set.columns, 1, kMaxGrid);
  std::vector<TParagraph*> templ;
  std::vector<const TBaseLine*> lines;
  // Templates are the paragraphs that have a marked line, kept in text order. The first one sets
  // the copies' reference origin, line spacing and feed angle.
  for (auto& p : text.Paragraphs) {
    bool any = false;
    for (auto& l : p->Lines)
      if (l->AnyMarked()) {
        lines.push_back(l.get());
        any = true;
      }
    if (any) templ.push_back(p.get());
  }
  if (templ.empty()) {
    rep.message = "No text is marked";
    return rep;
  }
  if (stack.Empty()) {
    rep.message = "The stack holds no data";
    return rep;
  }
  if (static_cast<std::int64_t>(rep.rows) * rep.columns < rep.total) {
    rep.message = "The grid of " + std::to_string(rep.rows) + " x " + std::to_string(rep.columns) +
                  " holds fewer copies than the " + std::to_string(rep.total) + " the stack asks for";
    return rep;
  }
  if (set.targetNew && layout.LayerCount() + rep.total > TCadLayout::kMaxLayers) {
    rep.message = "The copies would need more layers than a drawing may hold";
    return rep;
  }
  // Checking the copy count first bounds the counting loop below, which runs once per copy.
  if (rep.total > maxCharacters) {
    rep.message = "More than " + std::to_string(maxCharacters) + " copies";
    return rep;
  }
  std::int64_t chars = 0;
  // Counting stops as soon as the limit is passed, so a large stack is not walked to the end.
  for (std::int64_t k = 0; k < rep.total && chars <= maxCharacters; ++k)
    chars += CopyCharacters(lines, stack, ItemIndexes(stack, set.combine, k));
  if (chars > maxCharacters) {
    rep.message = "The copies would hold more than " + std::to_string(maxCharacters) + " characters";
    return rep;
  }

  const TParagraph& first = *templ.front();
  const TPointD ref = first.Origin;
  for (std::int64_t k = 0; k < rep.total; ++k) {
    TCopyState s{text, stack, ItemIndexes(stack, set.combine, k), text.ActiveLayer, {}, rep};
    // Copies fill the grid row by row: with 3 columns, copy 4 lands one dx to the right and one dy
    // down.
    s.offset = {static_cast<double>(k % rep.columns) * set.dx, static_cast<double>(k / rep.columns) * set.dy};
    if (set.targetNew) {
      // A new layer is named by the copy's items joined in field order and clipped to
      // kStackNameBytes. A layer that cannot be added ends the copying, but the template is still
      // removed below.
      std::string name;
      for (int f = 1; f <= stack.Count(); ++f) {
        const TStackField& field = stack.Field(f);
        const auto i = static_cast<std::size_t>(s.indexes[static_cast<std::size_t>(f - 1)]);
        name += i < field.items.size() ? platform::AnyTextToUtf8(field.items[i]) : std::string(kEndOfDataItem);
      }
      TCadGroup* layer = layout.AddLayer(ClipUtf8(name, kStackNameBytes), 0);
      if (!layer) break;
      ++rep.layers;
      s.layer = layer->Layer();
      // ActiveLayer follows each new layer and is not reset after the loop.
      text.ActiveLayer = s.layer;
    }
    auto para = std::make_unique<TParagraph>(&text);
    para->Layer = s.layer;
    const TCadGroup* target = layout.LayerAt(s.layer);
    // The copy takes its colour from its layer, or 0 when the layer is not found.
    para->ColorIndex = target ? target->ColorIndex() : 0;
    para->Origin = {ref.x + s.offset.x, ref.y + s.offset.y};
    para->LineSpace = first.LineSpace;
    para->FeedAngle = first.FeedAngle;
    for (const TParagraph* p : templ)
      for (const auto& l : p->Lines)
        if (l->AnyMarked()) CopyLine(s, *l, *para);
    // The copy's last line becomes its current line.
    para->CurrentLine = static_cast<int>(para->Lines.size()) - 1;
    para->UpdateBox();
    text.AppendTextCopy(std::move(para));
    ++rep.copies;
    if (progress) progress(k + 1, rep.total);
  }
  // The template's marked characters go, then what they leave empty; the
  // rest stays where it is.
  for (TParagraph* p : templ)
    for (auto& l : p->Lines) {
      std::erase_if(l->Chars, [](const auto& c) { return c->Character().Marked != 0; });
      // CurrentChar is kept within the shortened line, and becomes -1 when the line is empty.
      l->CurrentChar = std::min(l->CurrentChar, static_cast<int>(l->Chars.size()) - 1);
      l->UpdateBox();
    }
  text.Purge();
  // The stack is emptied next, so field numbers are cleared in every character, not only in the
  // template, leaving none that point into it.
  for (auto& p : text.Paragraphs)
    for (auto& l : p->Lines)
      for (auto& c : l->Chars) c->Character().FieldNo = 0;
  stack.Fields().clear();
  rep.done = true;
  return rep;
}

}  // namespace qm::text
