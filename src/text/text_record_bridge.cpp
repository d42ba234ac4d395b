/*
 * Converts the text between its objects (paragraphs, baselines, characters) and the persisted
 * records, in both directions. Loading a record set rebuilds the objects while keeping the stored
 * widths, corners and outlines, and resolves fonts and glyphs through caches. Loading the older
 * version-4 form instead makes each character anew from the tool-box parameters. Saving goes
 * through shared fill helpers that leave out empty lines and paragraphs, with the font-usage table
 * built by FontTable; the read table's entries are reused while characters still name them.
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

// The usage-table record of a reference, by the source or by default.
static TFontRecord TableRecordOf(const TFontSource* source, const FontRec& rec) {
  // Without a source, a stub source with no fonts supplies TFontSource's default TableRecord, so
  // the record is built the same way in both cases.
  if (source) return source->TableRecord(rec);
  struct TNone : TFontSource {
    fonts::TFont* Find(const FontRec&) override { return nullptr; }
  } none;
  return none.TableRecord(rec);
}

// ---- records ------------------------------------------------------------------------

TTextLoadReport TTextLayout::LoadRecords(const TTextRecords& records, int layerCount) {
  // Clear empties the current text first; readFonts_ is then replaced so FontTable can reuse the
  // read entries for fonts that characters still name.
  Clear();
  readFonts_ = records.fonts;
  TTextLoadReport rep;
  // The palette is clamped to at least 1 so the modulo below never divides by zero; a layer
  // outside [0, layerCount) falls back to 0.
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
    // The double modulo maps negative indexes into range: with 16 colours, -3 % 16 is -3, plus 16
    // gives 13, and 13 % 16 stays 13; 37 gives 5.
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
        // On this shortcut lastGlyphs still points at the table of lastFont, so glyph lookups stay
        // consistent.
        if (haveLast && rec == lastRec) {
          font = lastFont;
        } else {
          auto key = std::make_tuple(rec.Kind, rec.Name, rec.Weight, rec.Italic, rec.Height);
          auto it = cache.find(key);
          // Null results are cached too, so a missing font is asked for only once per distinct
          // reference.
          if (it == cache.end()) it = cache.emplace(key, fonts_ ? fonts_->Find(rec) : nullptr).first;
          font = it->second;
          lastRec = rec;
          lastFont = font;
          // glyphs[font] creates the font's table on first use; references to unordered_map
          // elements survive rehashing, so the pointer stays valid.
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
        // Spaces (code 32) get no glyph and are never counted as missing.
        if (font && cr.code != 32) {
          // The key packs the weight from bit 17, italic at bit 16 and the code below: weight 4,
          // italic, code 65 gives 524288 + 65536 + 65 = 589889.
          const std::uint32_t key = (static_cast<std::uint32_t>(rec.Weight) << 17) | (rec.Italic ? 1u << 16 : 0u) | cr.code;
          // Emplacing nullptr first marks the lookup as done, so a letter the font lacks is not
          // fetched again; GetLetter takes the weight times 100 (4 becomes 400).
          auto [it, fresh] = lastGlyphs->emplace(key, nullptr);
          if (fresh) it->second = font->GetLetter(cr.code, rec.Weight * 100, rec.Italic != 0);
          ch.Glyph = it->second;
        }
        // The stored corners are kept as they are, without mapping a glyph onto them.
        ch.SetCornersUnmapped(cr.corners);
        // A non-space character without a glyph is drawn from its stored outline; it counts toward
        // the report only when the font itself was not found, not when only the letter is absent.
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
          // Only the visibility bit of the stored flags is kept; marking is dropped.
          const std::uint16_t flags = static_cast<std::uint16_t>(o.flags & ofVisible);
          std::unique_ptr<TCadObj> e;
          // Tag 1002 becomes an arc with its bulge and 1003 a circle whose radius is stored in
          // p2.x; every other tag becomes a line.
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
  // missingOrder keeps the names in their order of first appearance, and the map supplies each
  // name's count.
  for (const std::string& name : missingOrder) rep.missingFonts.emplace_back(name, missing[name]);
  return rep;
}

// Unlike LoadRecords, nothing is cleared: the paragraphs are appended. MakeChar reads Params, so
// Params are set before each character and are left at the last character's values.
int TTextLayout::LoadTextV4(const std::vector<TTextV4Paragraph>& paragraphs, std::int16_t layer) {
  int made = 0;
  for (const TTextV4Paragraph& pr : paragraphs) {
    // The file keeps the feed direction; lines run a quarter turn from it.
    Params.lineSpace = pr.lineSpace;
    // The line direction is a quarter turn from the stored feed direction and is converted to the
    // degrees Params keeps.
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
      // The file stores word and character spacing as fractions, while the objects use percent:
      // 0.5 becomes 50.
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
        // Params.font changes only when the name is found, so an unknown name keeps the current
        // font.
        if (font) Params.font = named;
        std::uint16_t code = cr.code;
        // For a right-to-left font of version 3.0, codes 128 to 154 are shifted by 96, so 128
        // becomes 224.
        if (font && font->IsRightToLeft() && font->Version == 3.0f && code >= 128 && code <= 154) code += 96;
        auto c = MakeChar(layer, code);
        c->SetLine(line.get());
        // The stored corners replace the ones that MakeChar produced.
        c->SetCorners(cr.corners);
        // Characters are inserted at their recorded positions in file order; a position past the
        // end appends.
        const auto at = std::min<std::size_t>(static_cast<std::size_t>(cr.insertAt), line->Chars.size());
        line->Chars.insert(line->Chars.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
        ++made;
      }
      // The cursor is placed after the last character; an empty line gets -1.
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
  // Purge removes lines that have no characters and then paragraphs that have no lines left.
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
  // Only the visible and marked bits are persisted.
  cr.flags = static_cast<std::uint16_t>(c.Flags() & (ofVisible | ofMarked));
  cr.id = c.Id();
  // Resizing reuses the outline's storage when the same record is filled again, as WriteText does.
  cr.outline.resize(c.Members().size());
  std::size_t k = 0;
  for (const auto& m : c.Members()) {
    TOutlineRecord& o = cr.outline[k++];
    const TClassTag tag = m->ClassTag();
    o.tag = static_cast<std::int16_t>(tag);
    o.p1 = m->P1();
    o.p2 = m->P2();
    o.layer = m->Layer();
    // Every outline entity is flagged as belonging to a character.
    o.flags = static_cast<std::uint16_t>((m->Flags() & (ofVisible | ofMarked)) | ofInChar);
    o.id = m->Id();
    const auto* arc = TagCast<TCadArc>(m.get());
    // Only arcs carry a bulge; every other entity gets 0.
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
      // A table entry matches only when both sides agree on being a vector font (Kind 1) and the
      // names are equal.
      const bool kindMatch = (r.kind == FontKind::Vector) == (rec.Kind == 1);
      if (!kindMatch || r.name != rec.Name) continue;
      // TrueType entries must also match the height, the weight times 100 and the italic setting.
      if (r.kind == FontKind::TrueType &&
          (r.height != rec.Height || r.logFont.lfWeight != rec.Weight * 100 || (r.logFont.lfItalic != 0) != (rec.Italic != 0)))
        continue;
      readUsed[i] = true;
      return;
    }
    // A reference that is not in the read table gets a fresh record, and equal records are added
    // only once.
    TFontRecord fresh = TableRecordOf(fonts_, rec);
    for (const TFontRecord& a : added)
      if (a == fresh) return;
    added.push_back(std::move(fresh));
  };
  // Only a change from the previous character's font triggers a lookup, so a run of characters in
  // one font costs one lookup.
  const FontRec* lastNoted = nullptr;
  std::size_t size = 0;
  for (const auto& para : Paragraphs)
    for (const auto& line : para->Lines) {
      // The size estimate is 250 per line plus, per character, 260 + name length + 50 per outline
      // entity: a line of two "Arial" characters with 10 entities each gives 250 + 2 × 765 = 1780.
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
  // Read entries that are still used come first in their read order; unused entries are dropped.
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
      // Lines without characters are skipped, and a paragraph left with no lines is skipped as
      // well.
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
  // The estimate plus 4096 bytes of slack is reserved up front to limit reallocations while
  // writing.
  w.Buffer().reserve(w.Size() + bytes + 4096);
  WriteFontTable(w, fonts);
  // Empty lines and paragraphs are left out, as ToRecords leaves them.
  auto lineCount = [](const TParagraph& p) {
    std::int32_t n = 0;
    for (const auto& line : p.Lines) n += line->Chars.empty() ? 0 : 1;
    return n;
  };
  std::int32_t paragraphs = 0;
  // The counts are written before the records, so they use the same lineCount filter as the loop
  // below; any mismatch would corrupt the stream.
  for (const auto& para : Paragraphs) paragraphs += lineCount(*para) > 0 ? 1 : 0;
  WriteTextLayoutStart(w, paragraphs);
  TParagraphRecord pr;
  TBaseLineRecord br;
  // The records are reused across iterations because the fill helpers overwrite every field they
  // write.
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

}  // namespace qm::text
