/*
 * Encodes and decodes the font-usage table. WriteFontTable and ReadFontTable walk the records and
 * hand each TrueType record's fixed-size logical font to WriteLogFont and ReadLogFont. Names are
 * converted between UTF-8 and Windows-1252 at each end, and the face name goes through
 * FaceNameBytes so that writer and reader agree on its 32-byte, zero-terminated field.
 */
#include "persist/font_table.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace qm {

std::string FaceNameBytes(std::string_view utf8) {
  std::string bytes = platform::Utf8ToCp1252(utf8);
  // A zero byte would end the name early on reading; it ends it here too.
  if (auto nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  // Cutting to 31 bytes leaves room for at least one zero byte, which ReadLogFont requires; a
  // 40-character name keeps only its first 31.
  if (bytes.size() > kFaceNameBytes - 1) bytes.resize(kFaceNameBytes - 1);
  return bytes;
}

void WriteLogFont(TDrawingWriter& w, const TLogFont& lf) {
  w.Int32(lf.lfHeight);
  w.Int32(lf.lfWidth);
  w.Int32(lf.lfEscapement);
  w.Int32(lf.lfOrientation);
  w.Int32(lf.lfWeight);
  w.UInt8(lf.lfItalic);
  w.UInt8(lf.lfUnderline);
  w.UInt8(lf.lfStrikeOut);
  w.UInt8(lf.lfCharSet);
  w.UInt8(lf.lfOutPrecision);
  w.UInt8(lf.lfClipPrecision);
  w.UInt8(lf.lfQuality);
  w.UInt8(lf.lfPitchAndFamily);
  std::string face = FaceNameBytes(lf.lfFaceName);
  w.Bytes(face.data(), face.size());
  // The padding brings the face field to exactly 32 bytes: 5 × 4 integer bytes, plus 8 single
  // bytes, plus 32 gives the 60 of kLogFontBytes.
  w.Zeros(kFaceNameBytes - face.size());
}

TLogFont ReadLogFont(TDrawingReader& r) {
  TLogFont lf;
  lf.lfHeight = r.Int32();
  lf.lfWidth = r.Int32();
  lf.lfEscapement = r.Int32();
  lf.lfOrientation = r.Int32();
  lf.lfWeight = r.Int32();
  lf.lfItalic = r.UInt8();
  lf.lfUnderline = r.UInt8();
  lf.lfStrikeOut = r.UInt8();
  lf.lfCharSet = r.UInt8();
  lf.lfOutPrecision = r.UInt8();
  lf.lfClipPrecision = r.UInt8();
  lf.lfQuality = r.UInt8();
  lf.lfPitchAndFamily = r.UInt8();
  char face[kFaceNameBytes];
  // On a short read this returns an empty font and leaves the error in the reader.
  if (!r.Bytes(face, sizeof face)) return {};
  std::size_t len = strnlen(face, sizeof face);
  // A face name without its zero byte is a damaged record.
  if (len == sizeof face) {
    r.Fail(StreamError::BadString);
    return {};
  }
  lf.lfFaceName = platform::Cp1252ToUtf8(std::string_view(face, len));
  return lf;
}

void WriteFontTable(TDrawingWriter& w, const std::vector<TFontRecord>& records) {
  w.ListHeader(static_cast<std::int32_t>(records.size()));
  for (const TFontRecord& rec : records) {
    w.UInt8(static_cast<std::uint8_t>(rec.kind));
    w.TaggedString(platform::Utf8ToCp1252(rec.name));
    if (rec.kind == FontKind::TrueType) {
      w.Int32(kLogFontBytes);
      WriteLogFont(w, rec.logFont);
      w.Int16(rec.height);
    }
  }
}

bool ReadFontTable(TDrawingReader& r, std::vector<TFontRecord>& out) {
  // The smallest record: a vector font with an empty name (kind, tag, length).
  std::int32_t count = r.ListHeader(3);
  std::vector<TFontRecord> records;
  records.reserve(static_cast<std::size_t>(count));
  // The loop stops as soon as the reader fails, and a record is kept only if the reader is still
  // ok after all of its fields are read.
  for (std::int32_t i = 0; i < count && r.ok(); ++i) {
    TFontRecord rec;
    std::uint8_t kind = r.UInt8();
    if (!r.ok()) break;
    // Only kind bytes 0 (TrueType) and 1 (vector) are valid; any other value fails with BadValue.
    if (kind > 1) {
      r.Fail(StreamError::BadValue);
      break;
    }
    rec.kind = static_cast<FontKind>(kind);
    rec.name = platform::Cp1252ToUtf8(r.TaggedString());
    if (rec.kind == FontKind::TrueType) {
      std::int32_t size = r.Int32();
      // The stored size must be exactly 60, because the fields are then read at fixed positions;
      // any other size fails with BadValue.
      if (r.ok() && size != kLogFontBytes) {
        r.Fail(StreamError::BadValue);
        break;
      }
      rec.logFont = ReadLogFont(r);
      rec.height = r.Int16();
    }
    if (r.ok()) records.push_back(std::move(rec));
  }
  // Records are gathered in a local vector and moved into `out` only on success, so a failure
  // part-way leaves `out` as it was.
  if (!r.ok()) return false;
  out = std::move(records);
  return true;
}

}  // namespace qm
