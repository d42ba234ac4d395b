#include "persist/text_records.h"

#include <cmath>

#include "platform/codepage.h"

namespace qm {

namespace {

constexpr std::int16_t kTagTextLayout = 500;
constexpr std::int16_t kTagLine = 1001;
constexpr std::int16_t kTagArc = 1002;
constexpr std::int16_t kTagCircle = 1003;

// The smallest records, for checking counts against the bytes left.
constexpr std::size_t kMinParagraph = 2 + 2 + 8 + 8 + 16 * 3 + 2 + 2 + 4 + 10;
constexpr std::size_t kMinBaseLine = 2 + 4 + 16 * 3 + 8 + 8 + 60 + 2 + 10;
// Tag, base record without id, outline list, code, width, corners, three
// points, the shortest name, kind, weight, italic, height, and the rest.
constexpr std::size_t kMinCharacter = 2 + 36 + 10 + 2 + 4 + 64 + 48 + 2 + 3 + 2 + 8 + 8 + 1 + 8 + 8 + 1 + 8 + 8 + 16 + 2;

bool Finite(const TPointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool ExpectTag(TDrawingReader& r, std::int16_t tag) {
  const std::int16_t got = r.Int16();
  if (!r.ok()) return false;
  if (got != tag) {
    r.Fail(StreamError::BadTag);
    return false;
  }
  return true;
}

// An inline outline entity: tag, base record, and an arc's bulge.
bool ReadOutline(TDrawingReader& r, TOutlineRecord& o) {
  o.tag = r.Int16();
  if (!r.ok()) return false;
  if (o.tag != kTagLine && o.tag != kTagArc && o.tag != kTagCircle) {
    r.Fail(StreamError::BadTag);
    return false;
  }
  o.p1 = r.Point();
  o.p2 = r.Point();
  o.layer = r.Int16();
  o.flags = r.UInt16();
  o.id = r.Int32();
  if (o.tag == kTagArc) o.bulge = r.Double();
  return r.ok();
}

bool OutlineFinite(const TOutlineRecord& o) {
  return Finite(o.p1) && Finite(o.p2) && std::isfinite(o.bulge);
}

// False when the reader failed; `keep` false when the character is dropped.
bool ReadCharacter(TDrawingReader& r, const std::vector<std::vector<TStoredMember>>& layerMembers,
                   TCharacterRecord& c, bool& keep, TTextReadReport& report) {
  keep = true;
  if (!ExpectTag(r, kTagCharacter)) return false;
  const bool inlineOutlines = VersionAtLeast(r.version, kVersion508);
  c.p1 = r.Point();
  c.p2 = r.Point();
  c.layer = r.Int16();
  c.flags = r.UInt16();
  if (inlineOutlines) c.id = r.Int32();
  const std::int32_t outlines = r.ListHeader(inlineOutlines ? 2 + 40 : 4);
  if (!r.ok()) return false;
  c.outline.reserve(static_cast<std::size_t>(outlines));
  bool outlineFinite = true;
  for (std::int32_t i = 0; i < outlines; ++i) {
    if (inlineOutlines) {
      TOutlineRecord o;
      if (!ReadOutline(r, o)) return false;
      outlineFinite = outlineFinite && OutlineFinite(o);
      c.outline.push_back(o);
      continue;
    }
    // An index into the member records of the character's layer as stored
    // (outline members included); one outside them is skipped and counted.
    const std::int32_t index = r.Int32();
    if (!r.ok()) return false;
    const std::size_t layer =
        c.layer >= 0 && static_cast<std::size_t>(c.layer) < layerMembers.size() ? static_cast<std::size_t>(c.layer) : 0;
    if (layer >= layerMembers.size() || index < 0 ||
        static_cast<std::size_t>(index) >= layerMembers[layer].size()) {
      ++report.badOutlineIndexes;
      continue;
    }
    const TStoredMember& m = layerMembers[layer][static_cast<std::size_t>(index)];
    if (!m.usable) {
      ++report.badOutlineIndexes;
      continue;
    }
    c.outline.push_back(m.record);
    report.claimed.emplace_back(layer, static_cast<std::size_t>(index));
  }
  c.code = r.UInt16();
  c.width = r.Single();
  for (TPointD& p : c.corners) p = r.Point();
  c.boxMin = r.Point();
  c.boxMax = r.Point();
  c.center = r.Point();
  c.font.name = platform::Cp1252ToUtf8(r.TaggedString());
  c.font.kind = r.UInt8();
  c.font.weight = r.UInt8();
  c.font.italic = r.UInt8();
  c.font.height = r.Int16();
  c.height = r.Double();
  c.aspect = r.Double();
  c.kernMode = r.UInt8();
  c.slant = r.Double();
  c.angle = r.Double();
  c.marked = r.UInt8();
  c.rise = r.Double();
  c.charSpace = r.Double();
  r.Skip(16);  // reserved: zeros, ignored
  c.fieldNo = r.Int16();
  if (!r.ok()) return false;
  if (c.font.kind > 1) {
    r.Fail(StreamError::BadValue);
    return false;
  }
  bool finite = outlineFinite && std::isfinite(c.width) && std::isfinite(c.height) && std::isfinite(c.aspect) &&
                std::isfinite(c.angle) && std::isfinite(c.slant) && std::isfinite(c.rise) &&
                std::isfinite(c.charSpace);
  for (const TPointD& p : c.corners) finite = finite && Finite(p);
  if (!finite) {
    keep = false;
    ++report.droppedCharacters;
  }
  return true;
}

bool ReadBaseLine(TDrawingReader& r, const std::vector<std::vector<TStoredMember>>& layerMembers, TBaseLineRecord& b,
                  TTextReadReport& report) {
  if (!ExpectTag(r, kTagBaseLine)) return false;
  b.mode = r.Int32();
  b.boxMin = r.Point();
  b.boxMax = r.Point();
  b.origin = r.Point();
  b.angle = r.Double();
  b.wordSpace = r.Double();
  r.Bytes(b.arc.data(), b.arc.size());
  b.layer = r.Int16();
  const std::int32_t count = r.ListHeader(kMinCharacter);
  if (!r.ok()) return false;
  b.chars.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TCharacterRecord c;
    bool keep = true;
    if (!ReadCharacter(r, layerMembers, c, keep, report)) return false;
    if (keep) b.chars.push_back(std::move(c));
  }
  return true;
}

bool ReadParagraph(TDrawingReader& r, const std::vector<std::vector<TStoredMember>>& layerMembers,
                   TParagraphRecord& p, TTextReadReport& report) {
  if (!ExpectTag(r, kTagParagraph)) return false;
  p.flags = r.Int16();
  p.lineSpace = r.Double();
  p.feedAngle = r.Double();
  p.boxMin = r.Point();
  p.boxMax = r.Point();
  p.origin = r.Point();
  p.layer = r.Int16();
  p.colorIndex = r.Int16();
  p.layerRef = r.Int32();
  const std::int32_t count = r.ListHeader(kMinBaseLine);
  if (!r.ok()) return false;
  p.lines.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TBaseLineRecord b;
    if (!ReadBaseLine(r, layerMembers, b, report)) return false;
    p.lines.push_back(std::move(b));
  }
  return true;
}

void WriteCharacter(TDrawingWriter& w, const TCharacterRecord& c) {
  w.Int16(kTagCharacter);
  w.Point(c.p1);
  w.Point(c.p2);
  w.Int16(c.layer);
  w.UInt16(c.flags);
  w.Int32(c.id);
  w.ListHeader(static_cast<std::int32_t>(c.outline.size()));
  for (const TOutlineRecord& o : c.outline) {
    w.Int16(o.tag);
    WriteOutlineRecord(w, o);
  }
  w.UInt16(c.code);
  w.Single(c.width);
  for (const TPointD& p : c.corners) w.Point(p);
  w.Point(c.boxMin);
  w.Point(c.boxMax);
  w.Point(c.center);
  w.TaggedString(platform::Utf8ToCp1252(c.font.name));
  w.UInt8(c.font.kind);
  w.UInt8(c.font.weight);
  w.UInt8(c.font.italic);
  w.Int16(c.font.height);
  w.Double(c.height);
  w.Double(c.aspect);
  w.UInt8(c.kernMode);
  w.Double(c.slant);
  w.Double(c.angle);
  w.UInt8(c.marked);
  w.Double(c.rise);
  w.Double(c.charSpace);
  w.Zeros(16);
  w.Int16(c.fieldNo);
}

}  // namespace

std::size_t TTextRecords::CharacterCount() const {
  std::size_t n = 0;
  for (const TParagraphRecord& p : paragraphs)
    for (const TBaseLineRecord& b : p.lines) n += b.chars.size();
  return n;
}

void WriteOutlineRecord(TDrawingWriter& w, const TOutlineRecord& o) {
  w.Point(o.p1);
  w.Point(o.p2);
  w.Int16(o.layer);
  w.UInt16(o.flags);
  w.Int32(o.id);
  if (o.tag == kTagArc) w.Double(o.bulge);
}

bool ReadTextLayout(TDrawingReader& r, const std::vector<std::vector<TStoredMember>>& layerMembers,
                    std::vector<TParagraphRecord>& out, TTextReadReport& report) {
  if (!ExpectTag(r, kTagTextLayout)) return false;
  const std::int32_t count = r.ListHeader(kMinParagraph);
  if (!r.ok()) return false;
  std::vector<TParagraphRecord> paragraphs;
  paragraphs.reserve(static_cast<std::size_t>(count));
  TTextReadReport rep;
  for (std::int32_t i = 0; i < count; ++i) {
    TParagraphRecord p;
    if (!ReadParagraph(r, layerMembers, p, rep)) return false;
    paragraphs.push_back(std::move(p));
  }
  out = std::move(paragraphs);
  report.droppedCharacters += rep.droppedCharacters;
  report.badOutlineIndexes += rep.badOutlineIndexes;
  report.claimed.insert(report.claimed.end(), rep.claimed.begin(), rep.claimed.end());
  return true;
}

void WriteTextLayout(TDrawingWriter& w, const std::vector<TParagraphRecord>& paragraphs) {
  w.Int16(kTagTextLayout);
  w.ListHeader(static_cast<std::int32_t>(paragraphs.size()));
  for (const TParagraphRecord& p : paragraphs) {
    w.Int16(kTagParagraph);
    w.Int16(p.flags);
    w.Double(p.lineSpace);
    w.Double(p.feedAngle);
    w.Point(p.boxMin);
    w.Point(p.boxMax);
    w.Point(p.origin);
    w.Int16(p.layer);
    w.Int16(p.colorIndex);
    w.Int32(-1);
    w.ListHeader(static_cast<std::int32_t>(p.lines.size()));
    for (const TBaseLineRecord& b : p.lines) {
      w.Int16(kTagBaseLine);
      w.Int32(b.mode);
      w.Point(b.boxMin);
      w.Point(b.boxMax);
      w.Point(b.origin);
      w.Double(b.angle);
      w.Double(b.wordSpace);
      w.Bytes(b.arc.data(), b.arc.size());
      w.Int16(b.layer);
      w.ListHeader(static_cast<std::int32_t>(b.chars.size()));
      for (const TCharacterRecord& c : b.chars) WriteCharacter(w, c);
    }
  }
}

}  // namespace qm
