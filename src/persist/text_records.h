#pragma once
// The text part of the drawing file as plain records: the font-usage table,
// the paragraphs with their baselines and characters (each character with
// its outline entities), exactly as stored. Turning records into live text
// and back is the text module's business; persistence knows no fonts.
//
// Reading follows the rest of the drawing file: counts and string lengths are
// checked against the bytes left, a wrong record tag is a damaged file, and
// nothing is kept unless the whole file was read.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/geometry.h"
#include "model/stream.h"
#include "persist/font_table.h"

namespace qm {

inline constexpr std::int16_t kTagParagraph = 501;
inline constexpr std::int16_t kTagBaseLine = 502;
inline constexpr std::int16_t kTagCharacter = 503;

// One outline entity of a character: a line (1001), arc (1002) or circle
// (1003) record, base fields and, for an arc, its bulge. A circle keeps its
// radius in p2.x, as the layer records do.
struct TOutlineRecord {
  std::int16_t tag = 1001;
  TPointD p1, p2;
  std::int16_t layer = 0;
  std::uint16_t flags = 0;
  std::int32_t id = 0;
  double bulge = 0;  // arcs only
  bool operator==(const TOutlineRecord&) const = default;
};

// The font reference stored with every character.
struct TFontRefRecord {
  std::string name;  // UTF-8 here, Windows-1252 in the file
  std::uint8_t kind = 1;    // 0 TrueType, 1 vector font
  std::uint8_t weight = 0;  // in hundreds
  std::uint8_t italic = 0;
  std::int16_t height = 1;  // the TrueType height
  bool operator==(const TFontRefRecord&) const = default;
};

struct TCharacterRecord {
  // Base record.
  TPointD p1, p2;
  std::int16_t layer = 0;
  std::uint16_t flags = 0;
  std::int32_t id = 0;
  std::vector<TOutlineRecord> outline;
  // Character data.
  std::uint16_t code = 32;
  float width = 0;
  std::array<TPointD, 4> corners{};
  TPointD boxMin, boxMax, center;
  TFontRefRecord font;
  double height = 1, aspect = 1;
  std::uint8_t kernMode = 'K';
  double slant = 0, angle = 0;
  std::uint8_t marked = 0;
  double rise = 0, charSpace = 0;
  std::int16_t fieldNo = 0;
  bool operator==(const TCharacterRecord&) const = default;
};

struct TBaseLineRecord {
  std::int32_t mode = 0;
  TPointD boxMin, boxMax, origin;
  double angle = 0, wordSpace = 0;
  std::array<std::uint8_t, 60> arc{};  // the arrangement block, as held in memory
  std::int16_t layer = 0;
  std::vector<TCharacterRecord> chars;
  bool operator==(const TBaseLineRecord&) const = default;
};

struct TParagraphRecord {
  std::int16_t flags = 1;
  double lineSpace = 0, feedAngle = 0;
  TPointD boxMin, boxMax, origin;
  std::int16_t layer = 0;
  std::int16_t colorIndex = 0;
  std::int32_t layerRef = -1;  // written as −1
  std::vector<TBaseLineRecord> lines;
  bool operator==(const TParagraphRecord&) const = default;
};

struct TTextRecords {
  std::vector<TFontRecord> fonts;
  std::vector<TParagraphRecord> paragraphs;
  bool empty() const { return fonts.empty() && paragraphs.empty(); }
  std::size_t CharacterCount() const;
  bool operator==(const TTextRecords&) const = default;
};

// What reading the text found wrong but survived.
struct TTextReadReport {
  int droppedCharacters = 0;   // a non-finite corner, height, aspect, angle or width
  int badOutlineIndexes = 0;   // an old-style outline index outside the layer's members
  // Old-style outlines: the (layer, member) records the characters copied.
  std::vector<std::pair<std::size_t, std::size_t>> claimed;
};

// An entity record as it stood in a layer's member list, kept for files
// older than 5.08 whose characters name their outlines by index.
struct TStoredMember {
  TOutlineRecord record;
  bool usable = true;  // false: dropped for a non-finite number
};

// Reads the text layout record (tag 500 first) and its paragraphs; the stack
// block is left to the caller. `layerMembers` holds, per layer, its member
// records as stored (needed before 5.08 only). On failure the reader holds the
// error and `out` is untouched.
bool ReadTextLayout(TDrawingReader& r, const std::vector<std::vector<TStoredMember>>& layerMembers,
                    std::vector<TParagraphRecord>& out, TTextReadReport& report);
// Writes tag 500 and the paragraphs (the stack block is the caller's).
void WriteTextLayout(TDrawingWriter& w, const std::vector<TParagraphRecord>& paragraphs);

// The same bytes a record at a time, for text written from where it lives:
// tag 500 and the paragraph count; a paragraph or baseline record up to its
// list of lines or characters (its own `lines` / `chars` are not looked at),
// followed by that many records; one character with its outline.
void WriteTextLayoutStart(TDrawingWriter& w, std::int32_t paragraphs);
void WriteParagraphStart(TDrawingWriter& w, const TParagraphRecord& p, std::int32_t lines);
void WriteBaseLineStart(TDrawingWriter& w, const TBaseLineRecord& b, std::int32_t chars);
void WriteCharacterRecord(TDrawingWriter& w, const TCharacterRecord& c);

// Text that writes its font-usage table and text layout itself, record by
// record, so that saving a large text never holds a second copy of it.
class TTextWriteSource {
 public:
  virtual ~TTextWriteSource() = default;
  // The bytes WriteFontTable and WriteTextLayout write for its records.
  virtual void WriteText(TDrawingWriter& w) const = 0;
};

// Base-record fields of an outline entity, as the layer records write them.
void WriteOutlineRecord(TDrawingWriter& w, const TOutlineRecord& o);

// ---- the version-4 text file (".txt") --------------------------------------
// Its characters are re-created from their parameters; the file's own
// outlines are not used.
struct TTextV4Char {
  std::uint16_t code = 0;
  std::array<TPointD, 4> corners{};
  std::string fontName;  // UTF-8
  double height = 0, aspect = 0;
  std::uint8_t kernMode = 'K';
  double slant = 0, rotation = 0;
  double charSpace = 0;
  std::int16_t insertAt = 0;  // never negative
};
struct TTextV4Line {
  TPointD origin;
  double third = 0;      // the stored Single × 100
  double wordSpace = 0;  // the last Single
  std::vector<TTextV4Char> chars;
};
struct TTextV4Paragraph {
  double lineSpace = 0, direction = 0;
  std::vector<TTextV4Line> lines;
};

}  // namespace qm
