#pragma once
// One reading or writing pass over a vector font file. The pass owns what
// the elements share while it runs: the file's version and the current
// point (the start of the next element, which the format does not store).
//
// Points (versions 3 and 5): two UInt16, X = x·20000 + 2000 and
// Y = y·20000 + 20000, after clamping x to [−0.1, 2.9] and y to [−1, 2],
// rounded half to even. Older files: three bytes per point, 12 bits each
// in 1/1024.
#include <cstdint>
#include <string>

#include "geom/geometry.h"
#include "model/stream.h"

namespace qm::fonts {

// Why a font file could not be read or written.
enum class TVekError : std::uint8_t {
  None = 0,
  CannotRead,   // missing or unreadable file
  Truncated,    // the data ended inside an object
  UnknownTag,   // a list item whose tag is not allowed there
  BadCount,     // a count below 0 or beyond what the remaining bytes hold
  BadValue,     // a width that is not a number, a name without terminator…
  NoName,       // read, but the font's name is empty
  CannotWrite,  // a value the format cannot hold, or the file write failed
};

// Packs one coordinate pair as stored (after clamping); exposed for tests.
std::uint16_t PackX(double x);
std::uint16_t PackY(double y);
double UnpackX(std::uint16_t v);
double UnpackY(std::uint16_t v);
// The old 3-byte point.
TPointD DecodeOldPoint(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

class TVekReader {
 public:
  explicit TVekReader(TDrawingReader& in) : in_(in) {}

  TDrawingReader& In() { return in_; }
  bool ok() const { return in_.ok() && message_.empty(); }
  // The first failure: "reason" and the byte offset where it happened.
  std::string Message() const;
  std::size_t ErrorOffset() const { return failed_ ? offset_ : in_.ErrorOffset(); }
  // A failure of the content (the stream reads fine): kept with the offset
  // of `at`; later reads answer zero.
  void Fail(const std::string& reason, std::size_t at) { Fail(TVekError::BadValue, reason, at); }
  void Fail(TVekError error, const std::string& reason, std::size_t at);
  // The kind of the first failure (None while reading goes well).
  TVekError Error() const;

  // Versions 3 and 5 pack points in 4 bytes; below 3 the old 3-byte point.
  bool PackedPoints() const { return version >= 3.0f; }
  // One stored point of the current layout.
  TPointD ReadPoint();
  // A collection header: tag 50 (not checked), count and capacity (Int32 in
  // version 5, Int16 and an ignored third Int16 before). The count is bounded
  // by the remaining bytes over `minItemBytes`; the capacity is ignored.
  std::int32_t ReadListHeader(std::size_t minItemBytes);

  float version = 5.0f;
  TPointD current{};

 private:
  TDrawingReader& in_;
  std::string message_;
  std::size_t offset_ = 0;
  bool failed_ = false;
  TVekError error_ = TVekError::None;
};

class TVekWriter {
 public:
  explicit TVekWriter(TDrawingWriter& out) : out_(out) {}

  TDrawingWriter& Out() { return out_; }
  bool ok() const { return message_.empty(); }
  const std::string& Message() const { return message_; }
  void Fail(const std::string& reason) {
    if (message_.empty()) message_ = reason;
  }

  // A packed point (fails on a coordinate that is not a number).
  void WritePoint(const TPointD& p);
  // Stores an element's points after its tag: the control point when there
  // is one, then the end, unless the current point already equals the end
  // within 0.00001, in which case the start (the element reads back
  // reversed). The stored point becomes current. Answers whether it stored
  // the start.
  bool WriteElement(const TPointD& start, const TPointD* ctrl, const TPointD& end);
  void WriteListHeader(std::int32_t count) { out_.ListHeader(count); }

  TPointD current{};

 private:
  TDrawingWriter& out_;
  std::string message_;
};

}  // namespace qm::fonts
