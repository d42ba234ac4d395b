#pragma once
// The font-usage table of a drawing: which fonts its characters use, one
// record per vector font and per TrueType face, weight and italic. This is
// only the byte codec; turning records into font objects is the font
// module's business.
//
// Layout: a list header, then per record a kind byte (0 TrueType, 1 vector),
// the name as a tagged string and, for TrueType only, Int32 60, the 60-byte
// logical-font record field by field and the Int16 TrueType height.
// Names are Windows-1252 in the file and UTF-8 in memory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/stream.h"

namespace qm {

// The platform's logical-font record, 60 bytes when stored.
struct TLogFont {
  std::int32_t lfHeight = 0;
  std::int32_t lfWidth = 0;
  std::int32_t lfEscapement = 0;
  std::int32_t lfOrientation = 0;
  std::int32_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  // UTF-8 here; stored as at most 31 Windows-1252 bytes and a zero.
  std::string lfFaceName;

  bool operator==(const TLogFont&) const = default;
};

inline constexpr std::int32_t kLogFontBytes = 60;
inline constexpr std::size_t kFaceNameBytes = 32;

enum class FontKind : std::uint8_t { TrueType = 0, Vector = 1 };

struct TFontRecord {
  FontKind kind = FontKind::TrueType;
  std::string name;           // UTF-8
  TLogFont logFont;           // TrueType only
  std::int16_t height = 0;    // TrueType only
  bool operator==(const TFontRecord&) const = default;
};

// The face name as stored: Windows-1252, cut to 31 bytes (never inside a
// character, since every character is one byte there).
std::string FaceNameBytes(std::string_view utf8);

void WriteLogFont(TDrawingWriter& w, const TLogFont& lf);
// Reads the 60 bytes; the face name ends at its first zero byte (a field
// without one is BadString).
TLogFont ReadLogFont(TDrawingReader& r);

void WriteFontTable(TDrawingWriter& w, const std::vector<TFontRecord>& records);
// Reads the whole table. On failure the reader holds the error and offset
// and `out` is left as it was.
bool ReadFontTable(TDrawingReader& r, std::vector<TFontRecord>& out);

}  // namespace qm
