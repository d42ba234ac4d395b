/*
 * Reads and writes vek font files, which hold a font header and then letters, each with a kerning
 * outline and contours of lines and B-splines. TFontParser walks the bytes with a TDrawingReader
 * and a TVekReader. The reader records the first failure, every loop stops once it is set, and
 * Parse turns it into a TVekStatus with a message and offset. The layout is told apart by the
 * version after the tag (3 or 5); otherwise the file is read as version 1 from byte 2, and
 * SizesFor bounds list counts for each layout. Writing always produces version 5 with letters
 * sorted by code, and SaveVekFont hands the bytes to an atomic file write.
 */
#include "fonts/vek_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/paths.h"

#ifndef QM_DATA_FROM_BIN
// Appended as it stands to the executable's directory string by ShippedFontsDir.
#define QM_DATA_FROM_BIN "../share/quillmar"
#endif

namespace qm::fonts {

namespace {

// The smallest stored item of each kind, by layout: bounds for counts.
struct TItemSizes {
  std::size_t letter, contour, element;
};
// Version 5 has its own sizes, any other version from 3 on takes the version 3 sizes, and anything
// lower takes the oldest layout's.
TItemSizes SizesFor(float version) {
  if (version == 5.0f) return {35, 17, 6};
  if (version >= 3.0f) return {31, 15, 6};
  return {27, 11, 8};
}

class TFontParser {
 public:
  explicit TFontParser(std::string_view bytes) : bytes_(bytes) {}

  // A read failure takes precedence over a missing name; in either case no font is returned.
  std::unique_ptr<TvekFont> Parse(TVekStatus& status) {
    auto font = ParseFont();
    status.error = r_->Error();
    if (!status.ok()) {
      status.message = r_->Message();
      status.offset = r_->ErrorOffset();
      return nullptr;
    }
    if (font->Name.empty()) {
      status.error = TVekError::NoName;
      status.message = "the font has no name";
      return nullptr;
    }
    return font;
  }

 private:
  std::unique_ptr<TvekFont> ParseFont() {
    in_ = std::make_unique<TDrawingReader>(bytes_);
    r_ = std::make_unique<TVekReader>(*in_);
    in_->Int16();  // the font tag, not checked
    const float v = in_->Single();
    // Only 3 and 5 are accepted as versions; any other float means the field is absent.
    if (in_->ok() && (v == 3.0f || v == 5.0f)) {
      r_->version = v;
    } else if (in_->ok() || in_->Size() >= 2) {
      // No version field: the oldest layout, from byte 2 on.
      in_ = std::make_unique<TDrawingReader>(bytes_);
      r_ = std::make_unique<TVekReader>(*in_);
      in_->Skip(2);
      r_->version = 1.0f;
    }
    auto font = std::make_unique<TvekFont>(0, "");
    font->Version = r_->version;
    font->DirectionCode = in_->Int16();
    // Version 5 stores a tagged string and older layouts a fixed 21-byte field; both are CP1252
    // and become UTF-8.
    const std::string name = r_->version == 5.0f ? in_->TaggedString() : in_->FixedName(21);
    font->Name = platform::Cp1252ToUtf8(name);
    sizes_ = SizesFor(r_->version);
    // The smallest letter size bounds the count against the bytes available.
    const std::int32_t n = r_->ReadListHeader(sizes_.letter);
    for (std::int32_t i = 0; i < n && r_->ok(); ++i) {
      const std::size_t at = in_->Position();
      const std::int16_t tag = in_->Int16();
      if (!r_->ok()) break;
      // The letter list holds nothing but letters; any other tag fails the read and ends the loop.
      if (tag != kTagLetter) {
        UnknownTag(tag, at);
        break;
      }
      auto letter = ParseLetter(font->DirectionCode);
      // A letter whose read failed is dropped, and the failure ends the loop.
      if (r_->ok()) font->AddLetter(std::move(letter));
    }
    return font;
  }

  void UnknownTag(std::int16_t tag, std::size_t at) {
    r_->Fail(TVekError::UnknownTag, "unknown tag " + std::to_string(tag), at);
  }

  std::unique_ptr<TLetter> ParseLetter(std::int16_t direction) {
    auto letter = std::make_unique<TLetter>(0, nullptr);
    letter->Code = in_->UInt16();
    const std::size_t widthAt = in_->Position();
    letter->Width = in_->Single();
    // Checked only while the reader is still sound, so the first failure keeps its own offset.
    if (r_->ok() && !std::isfinite(letter->Width)) r_->Fail("a width that is not a number", widthAt);
    letter->Weight = in_->UInt8();
    letter->Italic = in_->UInt8();
    letter->Reserved = in_->UInt8();
    // Old right-to-left fonts kept their letters at 128..154; they belong at
    // 224..250. Codes that would pass 65535 stay.
    if (r_->version == 3.0f && direction == kRightToLeft && letter->Code >= 128 && letter->Code <= 65535 - 96)
      letter->Code = static_cast<std::uint16_t>(letter->Code + 96);
    // In packed-point layouts a start point comes before the elements and becomes the reader's
    // current point before they are read.
    if (r_->PackedPoints()) r_->current = r_->ReadPoint();

    // Kerning outline: lines; curves and contours are exploded into lines.
    std::int32_t n = r_->ReadListHeader(sizes_.element);
    for (std::int32_t i = 0; i < n && r_->ok(); ++i) {
      const std::size_t at = in_->Position();
      const std::int16_t tag = in_->Int16();
      if (!r_->ok()) break;
      // Every element of the kerning list, including those inside a contour, ends up as lines in
      // KernOutline; the grouping is not kept.
      if (tag == kTagLine || tag == kTagCurve) {
        auto e = ParseElement(tag);
        e->ExplodeToLines(letter->KernOutline);
      } else if (tag == kTagContour) {
        auto c = ParseContour();
        for (const auto& e : c->Elements) e->ExplodeToLines(letter->KernOutline);
      } else {
        // Fails the reader; the loop condition then stops the list.
        UnknownTag(tag, at);
      }
    }
    // Contours: a lone element becomes a contour of its own.
    n = r_->ReadListHeader(sizes_.element);
    for (std::int32_t i = 0; i < n && r_->ok(); ++i) {
      const std::size_t at = in_->Position();
      const std::int16_t tag = in_->Int16();
      if (!r_->ok()) break;
      if (tag == kTagContour) {
        letter->AddContour(ParseContour());
      } else if (tag == kTagLine || tag == kTagCurve) {
        // A bare line or curve in the contour list is wrapped in a chain of its own.
        auto c = std::make_unique<TChain>();
        c->Append(ParseElement(tag));
        letter->AddContour(std::move(c));
      } else {
        UnknownTag(tag, at);
      }
    }
    return letter;
  }

  std::unique_ptr<TChain> ParseContour() {
    auto c = std::make_unique<TChain>();
    // Any nonzero byte means closed.
    c->Closed = in_->UInt8() != 0;
    if (r_->PackedPoints()) r_->current = r_->ReadPoint();
    const std::int32_t n = r_->ReadListHeader(sizes_.element);
    c->Elements.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n && r_->ok(); ++i) {
      const std::size_t at = in_->Position();
      const std::int16_t tag = in_->Int16();
      if (!r_->ok()) break;
      // Contours hold only lines and curves; a nested contour or any other tag fails the read and
      // ends the contour.
      if (tag != kTagLine && tag != kTagCurve) {
        UnknownTag(tag, at);
        break;
      }
      c->Elements.push_back(ParseElement(tag));
    }
    return c;
  }

  std::unique_ptr<TGraphObject> ParseElement(std::int16_t tag) {
    std::unique_ptr<TGraphObject> e;
    // Callers pass only line or curve tags, so anything but a line reads as a B-spline.
    if (tag == kTagLine)
      e = std::make_unique<TLine>();
    else
      e = std::make_unique<TBSpline>();
    e->ReadFrom(*r_);
    return e;
  }

  // Not owned: the bytes must outlive the parser.
  std::string_view bytes_;
  std::unique_ptr<TDrawingReader> in_;
  // Reads through *in_, so both are replaced together when the layout starts again.
  std::unique_ptr<TVekReader> r_;
  TItemSizes sizes_{};
};

// Writes the version 5 letter layout. The stored start point of the kerning outline and of each
// contour is its first element's start, or the origin when it is empty, and it becomes the
// writer's current point before the elements follow.
void WriteLetter(TVekWriter& w, const TLetter& l) {
  TDrawingWriter& out = w.Out();
  // A width that is not finite marks the writer failed, but writing goes on; WriteVekFont then
  // discards the bytes.
  if (!std::isfinite(l.Width)) w.Fail("letter " + std::to_string(l.Code) + ": a width that is not a number");
  out.Int16(static_cast<std::int16_t>(kTagLetter));
  out.UInt16(l.Code);
  out.Single(l.Width);
  out.UInt8(l.Weight);
  out.UInt8(l.Italic);
  out.UInt8(l.Reserved);
  w.current = l.KernOutline.empty() ? TPointD{} : l.KernOutline.front().GetStartPoint();
  w.WritePoint(w.current);
  w.WriteListHeader(static_cast<std::int32_t>(l.KernOutline.size()));
  for (const auto& k : l.KernOutline) k.WriteTo(w);
  w.WriteListHeader(static_cast<std::int32_t>(l.Contours.size()));
  for (const auto& c : l.Contours) {
    out.Int16(static_cast<std::int16_t>(kTagContour));
    out.UInt8(c->Closed ? 1 : 0);
    w.current = c->Elements.empty() ? TPointD{} : c->Elements.front()->GetStartPoint();
    w.WritePoint(w.current);
    w.WriteListHeader(static_cast<std::int32_t>(c->Elements.size()));
    for (const auto& e : c->Elements) e->WriteTo(w);
  }
}

}  // namespace

std::unique_ptr<TvekFont> ReadVekFont(std::string_view bytes, TVekStatus& status) {
  // Resets status first, so a status reused from an earlier read carries nothing over.
  status = {};
  TFontParser parser(bytes);
  return parser.Parse(status);
}

TVekStatus LoadVekFont(const std::string& fileName, std::unique_ptr<TvekFont>& font) {
  TVekStatus status;
  std::string bytes;
  const int err = platform::ReadWholeFile(fileName, bytes);
  if (err != 0) {
    status.error = TVekError::CannotRead;
    status.message = std::strerror(err);
    return status;
  }
  auto read = ReadVekFont(bytes, status);
  // A file without a name clears the caller's font, even one that was passed in.
  if (status.error == TVekError::NoName) {
    font.reset();
    return status;
  }
  // Any other failure leaves the caller's font untouched.
  if (!status.ok()) return status;
  if (!font) {
    font = std::move(read);
    return status;
  }
  // An existing font object is kept and refilled, so references to it now reach the loaded font;
  // its old letters are discarded and the read ones moved in.
  font->DirectionCode = read->DirectionCode;
  font->Name = read->Name;
  font->Version = read->Version;
  font->ClearLetters();
  auto letters = read->TakeLetters();
  font->ReserveLetters(letters.size());
  for (auto& l : letters) font->AddLetter(std::move(l));
  return status;
}

TVekStatus WriteVekFont(TFont& font, std::string& bytes) {
  TVekStatus status;
  // Changes the font as well: its version becomes 5 and its letters are sorted by code before
  // writing.
  font.Version = 5.0f;
  font.SortLettersByCode();
  bytes.clear();
  TDrawingWriter out(bytes);
  TVekWriter w(out);
  out.Int16(static_cast<std::int16_t>(kTagFont));
  out.Single(5.0f);
  out.Int16(font.DirectionCode);
  out.TaggedString(platform::Utf8ToCp1252(font.Name));
  w.WriteListHeader(static_cast<std::int32_t>(font.LetterCount()));
  for (const auto& l : font.Letters()) WriteLetter(w, *l);
  // On failure bytes is emptied, so no partial file can be written from it.
  if (!w.ok()) {
    status.error = TVekError::CannotWrite;
    status.message = w.Message();
    bytes.clear();
  }
  return status;
}

TVekStatus SaveVekFont(const std::string& fileName, TFont* font, platform::Flush flush) {
  TVekStatus status;
  // With no font, nothing is written and an ok status is returned.
  if (!font) return status;
  std::string bytes;
  status = WriteVekFont(*font, bytes);
  if (!status.ok()) return status;
  // Only bytes that encoded fully reach the file; the platform's atomic write takes the flush
  // mode.
  const int err = platform::WriteFileAtomically(fileName, bytes, flush);
  if (err != 0) {
    status.error = TVekError::CannotWrite;
    status.message = std::strerror(err);
  }
  return status;
}

std::string ShippedFontsDir() {
  const std::string exe = platform::ExecutableDirectory();
  // The fonts folder next to the executable wins over the data folder reached through
  // QM_DATA_FROM_BIN.
  const std::string candidates[] = {platform::JoinPath(exe, "fonts"),
                                    platform::JoinPath(exe + QM_DATA_FROM_BIN, "fonts")};
  for (const auto& dir : candidates)
    if (platform::IsDirectory(dir)) return dir + "/";
  // Empty when neither folder exists; a directory that is found comes back with a trailing slash.
  return {};
}

}  // namespace qm::fonts
