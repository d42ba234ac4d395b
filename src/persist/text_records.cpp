/*
 * Reads and writes the text layout: a tag-500 record with a list of paragraphs, each paragraph
 * with baselines, each baseline with character records and their outline entities. Reading goes
 * down ReadTextLayout, ReadParagraph, ReadBaseLine and ReadCharacter. Each checks its tag first
 * and bounds its list count by a minimum record size, and the first failure stops the whole read.
 * Writing follows the same layout, either all at once through WriteTextLayout or piece by piece
 * through the Start functions. Character records pass through a 512-byte buffer before reaching
 * the writer.
 */
#include "persist/text_records.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/codepage.h"

namespace qm {

namespace {

constexpr std::int16_t kTagTextLayout = 500;
// The outline entity tags; these three are the only ones ReadOutline accepts.
constexpr std::int16_t kTagLine = 1001;
constexpr std::int16_t kTagArc = 1002;
constexpr std::int16_t kTagCircle = 1003;

// The smallest records, for checking counts against the bytes left.
constexpr std::size_t kMinParagraph = 2 + 2 + 8 + 8 + 16 * 3 + 2 + 2 + 4 + 10;
// Tag, mode, three points, angle, word space, the 60-byte arrangement block, layer and an empty
// 10-byte list header (an Int16 then two Int32, as TRecordBuffer::ListHeader writes it).
constexpr std::size_t kMinBaseLine = 2 + 4 + 16 * 3 + 8 + 8 + 60 + 2 + 10;
// Tag, base record without id, outline list, code, width, corners, three
// points, the shortest name, kind, weight, italic, height, and the rest.
constexpr std::size_t kMinCharacter = 2 + 36 + 10 + 2 + 4 + 64 + 48 + 2 + 3 + 2 + 8 + 8 + 1 + 8 + 8 + 1 + 8 + 8 + 16 + 2;

// Both coordinates must be finite; an infinity or NaN in either one fails the check.
bool Finite(const TPointD& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// If the Int16 cannot be read, the reader's own error stands. A readable but different tag fails
// with BadTag. Callers return at once, so nothing after a wrong tag is parsed.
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
  // Any other tag fails the read, because the record's length depends on its tag: only an arc has
  // the trailing bulge.
  if (o.tag != kTagLine && o.tag != kTagArc && o.tag != kTagCircle) {
    r.Fail(StreamError::BadTag);
    return false;
  }
  o.p1 = r.Point();
  o.p2 = r.Point();
  o.layer = r.Int16();
  o.flags = r.UInt16();
  o.id = r.Int32();
  // Lines and circles keep the default bulge of 0, so OutlineFinite can check the bulge for every
  // tag.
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
  // From 5.08 on, the base record carries an id and outlines are inline entity records. Before
  // that there is no id, and each outline is an Int32 index into the layer's stored members.
  const bool inlineOutlines = VersionAtLeast(r.version, kVersion508);
  c.p1 = r.Point();
  c.p2 = r.Point();
  c.layer = r.Int16();
  c.flags = r.UInt16();
  if (inlineOutlines) c.id = r.Int32();
  // The minimum bytes per outline for the count check: the tag plus the 40-byte base record (two
  // points, layer, flags, id) when inline, or a 4-byte index otherwise.
  const std::int32_t outlines = r.ListHeader(inlineOutlines ? 2 + 40 : 4);
  if (!r.ok()) return false;
  // The count has already passed the check against the bytes left, so this reservation grows only
  // with the size of the input.
  c.outline.reserve(static_cast<std::size_t>(outlines));
  bool outlineFinite = true;
  for (std::int32_t i = 0; i < outlines; ++i) {
    if (inlineOutlines) {
      TOutlineRecord o;
      if (!ReadOutline(r, o)) return false;
      // A non-finite outline does not fail the read. It only marks the whole character for
      // dropping once the character has been read.
      outlineFinite = outlineFinite && OutlineFinite(o);
      c.outline.push_back(o);
      continue;
    }
    // An index into the member records of the character's layer as stored
    // (outline members included); one outside them is skipped and counted.
    const std::int32_t index = r.Int32();
    if (!r.ok()) return false;
    // A layer outside the member table falls back to layer 0. For example, layer 7 with 3 stored
    // layers looks in layer 0. With an empty table, every index counts as bad.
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
    // The member's record is copied, and its (layer, index) pair goes into `claimed`.
    c.outline.push_back(m.record);
    report.claimed.emplace_back(layer, static_cast<std::size_t>(index));
  }
  c.code = r.UInt16();
  c.width = r.Single();
  for (TPointD& p : c.corners) p = r.Point();
  c.boxMin = r.Point();
  c.boxMax = r.Point();
  c.center = r.Point();
  // The file holds the name in Windows-1252; the record holds it in UTF-8.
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
  // All fields are read before any checks. A font kind above 1 fails the read as a bad value,
  // while non-finite numbers below only drop the character.
  if (!r.ok()) return false;
  if (c.font.kind > 1) {
    r.Fail(StreamError::BadValue);
    return false;
  }
  // Only the width, these doubles and the corners are checked. Non-finite p1, p2, boxMin, boxMax
  // or center values are kept.
  bool finite = outlineFinite && std::isfinite(c.width) && std::isfinite(c.height) && std::isfinite(c.aspect) &&
                std::isfinite(c.angle) && std::isfinite(c.slant) && std::isfinite(c.rise) &&
                std::isfinite(c.charSpace);
  for (const TPointD& p : c.corners) finite = finite && Finite(p);
  // A dropped character has still consumed all of its bytes, so the stream stays in step with the
  // next record.
  if (!finite) {
    keep = false;
    ++report.droppedCharacters;
  }
  return true;
}

// Reads the baseline fields and then its characters. Characters marked for dropping are read but
// not kept, so `chars` can end up shorter than the stored count.
bool ReadBaseLine(TDrawingReader& r, const std::vector<std::vector<TStoredMember>>& layerMembers, TBaseLineRecord& b,
                  TTextReadReport& report) {
  if (!ExpectTag(r, kTagBaseLine)) return false;
  b.mode = r.Int32();
  b.boxMin = r.Point();
  b.boxMax = r.Point();
  b.origin = r.Point();
  b.angle = r.Double();
  b.wordSpace = r.Double();
  // The 60-byte arrangement block is copied raw, with no check of its contents.
  r.Bytes(b.arc.data(), b.arc.size());
  b.layer = r.Int16();
  // The count is bounded using the smallest possible character record, kMinCharacter.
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
  // layerRef is kept as stored, but WriteParagraphStart always writes −1, so any other value does
  // not survive a save.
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

// A character record is some forty fields: they are gathered here and
// appended a few hundred bytes at a time. Same byte order as the writer.
class TRecordBuffer {
 public:
  explicit TRecordBuffer(TDrawingWriter& w) : w_(w) {}
  // The destructor flushes the buffer, so whatever is left in it reaches the writer when the
  // buffer goes out of scope. WriteCharacterRecord relies on this for its last fields.
  ~TRecordBuffer() { Flush(); }
  // No append checks for room. Callers must Reserve enough bytes before appending, and the first
  // 52 bytes of a character fit in a fresh 512-byte buffer.
  void UInt8(std::uint8_t v) { buf_[n_++] = static_cast<char>(v); }
  void Int16(std::int16_t v) { Put<2>(static_cast<std::uint16_t>(v)); }
  void UInt16(std::uint16_t v) { Put<2>(v); }
  void Int32(std::int32_t v) { Put<4>(static_cast<std::uint32_t>(v)); }
  void Single(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    Put<4>(u);
  }
  void Double(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, 8);
    Put<8>(u);
  }
  void Point(const TPointD& p) {
    Double(p.x);
    Double(p.y);
  }
  void Zeros(std::size_t n) {
    std::memset(buf_ + n_, 0, n);
    n_ += n;
  }
  // A 10-byte header: the Int16 50, then the count written twice.
  void ListHeader(std::int32_t count) {
    Int16(50);
    Int32(count);
    Int32(count);
  }
  // Room for `n` more bytes (at most kSize).
  void Reserve(std::size_t n) {
    // Flushes when the new bytes would not fit. For example, with 500 bytes held, Reserve(50)
    // flushes first (550 > 512), and the 50 bytes then start at offset 0.
    if (n_ + n > kSize) Flush();
  }
  void Flush() {
    w_.Bytes(buf_, n_);
    n_ = 0;
  }

  static constexpr std::size_t kSize = 512;

 private:
  // Little-endian: the low `bytes` bytes of v, lowest first.
  template <int bytes>
  void Put(std::uint64_t v) {
    // On a little-endian host the low bytes are already in file order. On a big-endian host they
    // are written one at a time, so Put<2>(501) writes F5 01 either way.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(buf_ + n_, &v, bytes);
    } else {
      for (int i = 0; i < bytes; ++i) buf_[n_ + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    n_ += bytes;
  }
  TDrawingWriter& w_;
  char buf_[kSize];
  std::size_t n_ = 0;
};

// Bytes below 0x80 are the same in UTF-8 and Windows-1252, so an ASCII name needs no conversion.
bool Ascii(std::string_view s) {
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  return true;
}

}  // namespace

// Always writes the id and inline outlines, the 5.08 layout, whatever version the record was read
// from.
void WriteCharacterRecord(TDrawingWriter& w, const TCharacterRecord& c) {
  TRecordBuffer b(w);
  b.Int16(kTagCharacter);
  b.Point(c.p1);
  b.Point(c.p2);
  b.Int16(c.layer);
  b.UInt16(c.flags);
  b.Int32(c.id);
  b.ListHeader(static_cast<std::int32_t>(c.outline.size()));
  for (const TOutlineRecord& o : c.outline) {
    // Tag, the 40-byte base record and room for an arc's bulge.
    b.Reserve(2 + 40 + 8);
    b.Int16(o.tag);
    b.Point(o.p1);
    b.Point(o.p2);
    b.Int16(o.layer);
    b.UInt16(o.flags);
    b.Int32(o.id);
    if (o.tag == kTagArc) b.Double(o.bulge);
  }
  // Code (2), width (4), four corners (64), three box points (48), plus 2 bytes.
  b.Reserve(2 + 4 + 64 + 48 + 2);
  b.UInt16(c.code);
  b.Single(c.width);
  for (const TPointD& p : c.corners) b.Point(p);
  b.Point(c.boxMin);
  b.Point(c.boxMax);
  b.Point(c.center);
  // The name in Windows-1252: plain ASCII as it is.
  if (c.font.name.size() <= 255 && Ascii(c.font.name)) {
    b.Reserve(2 + c.font.name.size());
    b.UInt8(6);
    b.UInt8(static_cast<std::uint8_t>(c.font.name.size()));
    for (char ch : c.font.name) b.UInt8(static_cast<std::uint8_t>(ch));
  } else {
    // The buffer must be flushed before writing through `w` directly, or the buffered bytes would
    // land after the name.
    b.Flush();
    w.TaggedString(platform::Utf8ToCp1252(c.font.name));
  }
  // The remaining 73 bytes; the destructor flushes them.
  b.Reserve(3 + 2 + 8 + 8 + 1 + 8 + 8 + 1 + 8 + 8 + 16 + 2);
  b.UInt8(c.font.kind);
  b.UInt8(c.font.weight);
  b.UInt8(c.font.italic);
  b.Int16(c.font.height);
  b.Double(c.height);
  b.Double(c.aspect);
  b.UInt8(c.kernMode);
  b.Double(c.slant);
  b.Double(c.angle);
  b.UInt8(c.marked);
  b.Double(c.rise);
  b.Double(c.charSpace);
  // These 16 zero bytes match the reserved 16 bytes the reader skips.
  b.Zeros(16);
  b.Int16(c.fieldNo);
}

// Counts only the characters that were kept, so characters dropped while reading are not included.
std::size_t TTextRecords::CharacterCount() const {
  std::size_t n = 0;
  for (const TParagraphRecord& p : paragraphs)
    for (const TBaseLineRecord& b : p.lines) n += b.chars.size();
  return n;
}

// Writes no tag, only the base fields and, for an arc, the bulge. It writes to the writer
// directly, without a buffer.
void WriteOutlineRecord(TDrawingWriter& w, const TOutlineRecord& o) {
  w.Point(o.p1);
  w.Point(o.p2);
  w.Int16(o.layer);
  w.UInt16(o.flags);
  w.Int32(o.id);
  if (o.tag == kTagArc) w.Double(o.bulge);
}

// Everything is read into locals. `out` is replaced and `report` is added to only after every
// paragraph has been read. `report` is appended to, never reset.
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

void WriteTextLayoutStart(TDrawingWriter& w, std::int32_t paragraphs) {
  w.Int16(kTagTextLayout);
  w.ListHeader(paragraphs);
}

void WriteParagraphStart(TDrawingWriter& w, const TParagraphRecord& p, std::int32_t lines) {
  w.Int16(kTagParagraph);
  w.Int16(p.flags);
  w.Double(p.lineSpace);
  w.Double(p.feedAngle);
  w.Point(p.boxMin);
  w.Point(p.boxMax);
  w.Point(p.origin);
  w.Int16(p.layer);
  w.Int16(p.colorIndex);
  // −1 is always written here, not p.layerRef.
  w.Int32(-1);
  w.ListHeader(lines);
}

void WriteBaseLineStart(TDrawingWriter& w, const TBaseLineRecord& b, std::int32_t chars) {
  w.Int16(kTagBaseLine);
  w.Int32(b.mode);
  w.Point(b.boxMin);
  w.Point(b.boxMax);
  w.Point(b.origin);
  w.Double(b.angle);
  w.Double(b.wordSpace);
  w.Bytes(b.arc.data(), b.arc.size());
  w.Int16(b.layer);
  w.ListHeader(chars);
}

// Writes the same sequence of records a caller would produce with the Start functions and
// WriteCharacterRecord.
void WriteTextLayout(TDrawingWriter& w, const std::vector<TParagraphRecord>& paragraphs) {
  WriteTextLayoutStart(w, static_cast<std::int32_t>(paragraphs.size()));
  for (const TParagraphRecord& p : paragraphs) {
    WriteParagraphStart(w, p, static_cast<std::int32_t>(p.lines.size()));
    for (const TBaseLineRecord& b : p.lines) {
      WriteBaseLineStart(w, b, static_cast<std::int32_t>(b.chars.size()));
      for (const TCharacterRecord& c : b.chars) WriteCharacterRecord(w, c);
    }
  }
}

}  // namespace qm
