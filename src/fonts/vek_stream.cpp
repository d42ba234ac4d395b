/*
 * Converts font points between doubles and their stored forms, and holds the state a reading or
 * writing pass shares. The reader keeps only its first failure and then stops the stream, so later
 * reads answer zero. The writer records its first failure but keeps writing placeholder bytes, so
 * the layout stays whole.
 */
#include "fonts/vek_stream.h"

#include <algorithm>
#include <cmath>

namespace qm::fonts {

namespace {
// Clamping first keeps the result within 0..60000; for example, PackX(0.5) = 0.5·20000 + 2000 =
// 12000.
std::uint16_t Pack(double v, double lo, double hi, double offset) {
  v = std::clamp(v, lo, hi);
  // nearbyint rounds half to even in the default rounding mode.
  return static_cast<std::uint16_t>(std::nearbyint(v * 20000 + offset));
}
}  // namespace

std::uint16_t PackX(double x) { return Pack(x, -0.1, 2.9, 2000); }
std::uint16_t PackY(double y) { return Pack(y, -1.0, 2.0, 20000); }
double UnpackX(std::uint16_t v) { return (static_cast<double>(v) - 2000) / 20000; }
double UnpackY(std::uint16_t v) { return (static_cast<double>(v) - 20000) / 20000; }

TPointD DecodeOldPoint(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  // x is b0 plus b1's low nibble as bits 8-11, and y is b2 plus b1's high nibble moved into bits
  // 8-11. Values above 2048 wrap negative, so 4095 becomes -1; b0=0, b1=0x04 gives x = 1024/1024 =
  // 1.0.
  int x = b0 + 256 * (b1 & 0x0F);
  int y = b2 + 16 * (b1 & 0xF0);
  if (x > 2048) x -= 4096;
  if (y > 2048) y -= 4096;
  return {x / 1024.0, y / 1024.0};
}

// ---------------------------------------------------------------------------

std::string TVekReader::Message() const {
  if (failed_) return message_ + " at byte " + std::to_string(offset_);
  if (!in_.ok()) return std::string(StreamErrorText(in_.error())) + " at byte " + std::to_string(in_.ErrorOffset());
  return {};
}

TVekError TVekReader::Error() const {
  if (failed_) return error_;
  if (in_.ok()) return TVekError::None;
  switch (in_.error()) {
    case StreamError::Truncated:
      return TVekError::Truncated;
    case StreamError::BadCount:
      return TVekError::BadCount;
    case StreamError::BadTag:
      return TVekError::UnknownTag;
    default:
      return TVekError::BadValue;
  }
}

void TVekReader::Fail(TVekError error, const std::string& reason, std::size_t at) {
  // Only the first failure is kept, so a later failure, or one after the stream itself failed, is
  // dropped. An empty reason becomes "damaged" so the message is never empty.
  if (failed_ || !in_.ok()) return;
  failed_ = true;
  error_ = error;
  message_ = reason.empty() ? "damaged" : reason;
  offset_ = at;
  // Stop the stream too, so every later read answers zero.
  in_.Fail(StreamError::BadValue);
}

TPointD TVekReader::ReadPoint() {
  if (PackedPoints()) {
    const std::uint16_t x = in_.UInt16();
    const std::uint16_t y = in_.UInt16();
    return {UnpackX(x), UnpackY(y)};
  }
  const std::uint8_t b0 = in_.UInt8(), b1 = in_.UInt8(), b2 = in_.UInt8();
  return DecodeOldPoint(b0, b1, b2);
}

std::int32_t TVekReader::ReadListHeader(std::size_t minItemBytes) {
  const std::size_t at = in_.Position();
  in_.Int16();  // the list tag, not checked
  std::int64_t count;
  if (version == 5.0f) {
    count = in_.Int32();
    in_.Int32();  // capacity: a hint only
  } else {
    count = in_.Int16();
    in_.Int16();
    in_.Int16();
  }
  // This is checked after every header field is read, so a truncated header answers 0.
  if (!ok()) return 0;
  if (count < 0) {
    Fail(TVekError::BadCount, "negative count " + std::to_string(count), at);
    return 0;
  }
  // A zero minItemBytes skips the bound; otherwise 40 remaining bytes over 4-byte items allow at
  // most 10.
  if (minItemBytes && static_cast<std::uint64_t>(count) > in_.Remaining() / minItemBytes) {
    Fail(TVekError::BadCount, "count " + std::to_string(count) + " beyond the data", at);
    return 0;
  }
  return static_cast<std::int32_t>(count);
}

// ---------------------------------------------------------------------------

void TVekWriter::WritePoint(const TPointD& p) {
  // Zeros are still written so the output keeps its layout; the failure lands in the message.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    Fail("a point that is not a number");
    out_.UInt16(0);
    out_.UInt16(0);
    return;
  }
  out_.UInt16(PackX(p.x));
  out_.UInt16(PackY(p.y));
}

bool TVekWriter::WriteElement(const TPointD& start, const TPointD* ctrl, const TPointD& end) {
  if (ctrl) WritePoint(*ctrl);
  // Only one point is stored per element. When the current point already sits on the end, the
  // start is stored instead so the chain stays connected.
  const bool reversed = std::fabs(current.x - end.x) <= 0.00001 && std::fabs(current.y - end.y) <= 0.00001;
  const TPointD& stored = reversed ? start : end;
  WritePoint(stored);
  current = stored;
  return reversed;
}

}  // namespace qm::fonts
