#include "exchange/formats/dxf_tokenizer.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qm::exchange::formats {
namespace {

// The explicit length keeps the trailing NUL, which construction from a plain C string would stop
// before.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// Spaces and tabs are stripped at both ends, and '\r' only at the end.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

template <class T>
T LoadLe(const char* p) {
  T v;
  // memcpy avoids the alignment and aliasing problems of reading through a cast pointer.
  std::memcpy(&v, p, sizeof v);  // the build targets little-endian machines only
  return v;
}

}  // namespace

// Each range of codes maps to one value type, and gaps are Unknown. For example, 70 is Int16, 330
// is String, 999 (comment) is String, 1004 is Chunk, and anything above 1071 is Unknown.
TDxfValueType DxfValueType(int code) {
  using T = TDxfValueType;
  if (code < 0) return T::Unknown;
  if (code <= 9) return T::String;
  if (code <= 59) return T::Double;
  if (code <= 79) return T::Int16;
  if (code <= 89) return T::Unknown;
  if (code <= 99) return T::Int32;
  if (code <= 109) return T::String;
  if (code <= 149) return T::Double;
  if (code <= 159) return T::Unknown;
  if (code <= 169) return T::Int64;
  if (code <= 179) return T::Int16;
  if (code <= 209) return T::Unknown;
  if (code <= 239) return T::Double;
  if (code <= 269) return T::Unknown;
  if (code <= 289) return T::Int16;
  if (code <= 299) return T::Bool;
  if (code <= 309) return T::String;
  if (code <= 319) return T::Chunk;
  if (code <= 369) return T::String;
  if (code <= 389) return T::Int16;
  if (code <= 399) return T::String;
  if (code <= 409) return T::Int16;
  if (code <= 419) return T::String;
  if (code <= 429) return T::Int32;
  if (code <= 439) return T::String;
  if (code <= 459) return T::Int32;
  if (code <= 469) return T::Double;
  if (code <= 481) return T::String;
  if (code == 999) return T::String;
  if (code < 1000) return T::Unknown;
  if (code == 1004) return T::Chunk;
  if (code <= 1009) return T::String;
  if (code <= 1059) return T::Double;
  if (code <= 1070) return T::Int16;
  if (code == 1071) return T::Int32;
  return T::Unknown;
}

TDxfTokenizer::TDxfTokenizer(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.substr(0, kBinarySentinel.size()) == kBinarySentinel) {
    binary_ = true;
    pos_ = kBinarySentinel.size();
    // The first pair is (0, "SECTION"): a second zero byte means two-byte codes.
    shortCodes_ = pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] != '\0';
  } else if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") {
    pos_ = 3;
  }
}

TDxfNext TDxfTokenizer::Fail(std::string message) {
  error_ = std::move(message);
  // Moving to the end makes Remaining() zero.
  pos_ = bytes_.size();
  return TDxfNext::Error;
}

std::string TDxfTokenizer::Where(const TDxfPair& pair) const {
  return (binary_ ? "byte " : "line ") + std::to_string(pair.where);
}

TDxfNext TDxfTokenizer::Next(TDxfPair& pair) {
  if (!error_.empty()) return TDxfNext::Error;
  return binary_ ? NextBinary(pair) : NextAscii(pair);
}

bool TDxfTokenizer::Line(std::string_view& line) {
  if (pos_ >= bytes_.size()) return false;
  // The search is bounded to 64 KiB plus "\r\n", so a huge line is never scanned whole. When no
  // newline lies within that bound and bytes remain, the returned line exceeds kDxfMaxLine and the
  // caller fails.
  const std::size_t limit = std::min(bytes_.size(), pos_ + kDxfMaxLine + 2);
  const void* nl = std::memchr(bytes_.data() + pos_, '\n', limit - pos_);
  std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes_.data()) : limit;
  if (!nl && limit < bytes_.size()) end = limit;  // over-long: caught below
  line = bytes_.substr(pos_, end - pos_);
  pos_ = nl ? end + 1 : end;
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

TDxfNext TDxfTokenizer::NextAscii(TDxfPair& pair) {
  std::string_view codeLine;
  // Blank lines between pairs (a trailing newline at the end) are tolerated.
  do {
    if (!Line(codeLine)) return TDxfNext::End;
  } while (Trim(codeLine).empty() && pos_ < bytes_.size());
  if (Trim(codeLine).empty()) return TDxfNext::End;
  pair = {};
  pair.where = line_;
  if (codeLine.size() > kDxfMaxLine) return Fail("line " + std::to_string(line_) + ": line longer than 64 KiB");
  const std::string_view c = Trim(codeLine);
  std::int64_t code = 0;
  auto [p, ec] = std::from_chars(c.data(), c.data() + c.size(), code);
  // Overflow, or a fully read number outside 0..1071 (such as "-1"), is "out of range". Text that
  // is not wholly a number, such as "1x", is "group code expected".
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && p == c.data() + c.size() &&
                                               (code < 0 || code > kDxfMaxGroupCode)))
    return Fail("line " + std::to_string(line_) + ": group code " + std::string(c.substr(0, 40)) + " out of range");
  if (ec != std::errc() || p != c.data() + c.size())
    return Fail("line " + std::to_string(line_) + ": group code expected, found \"" +
                std::string(c.substr(0, 40)) + "\"");
  pair.code = static_cast<int>(code);
  // Codes inside the range but in a gap, such as 85, stop the reading here.
  if (DxfValueType(pair.code) == TDxfValueType::Unknown)
    return Fail("line " + std::to_string(line_) + ": unknown group code " + std::to_string(code));
  std::string_view value;
  // Line did not advance line_, so the missing value line is one past it.
  if (!Line(value)) return Fail("line " + std::to_string(line_ + 1) + ": file ends after group code " + std::to_string(code));
  // Value lines are not trimmed; Line removed only the '\r'.
  if (value.size() > kDxfMaxLine) return Fail("line " + std::to_string(line_) + ": line longer than 64 KiB");
  pair.text = value;
  return TDxfNext::Pair;
}

TDxfNext TDxfTokenizer::NextBinary(TDxfPair& pair) {
  if (pos_ >= bytes_.size()) return TDxfNext::End;
  pair = {};
  pair.where = pos_;
  const auto need = [&](std::size_t n) { return bytes_.size() - pos_ >= n; };
  int code = 0;
  if (shortCodes_) {
    // One-byte codes: 255 escapes to a little-endian two-byte code, so FF E8 03 is 1000.
    code = static_cast<unsigned char>(bytes_[pos_++]);
    if (code == 255) {
      if (!need(2)) return Fail("byte " + std::to_string(pos_) + ": file ends inside a group code");
      code = LoadLe<std::uint16_t>(bytes_.data() + pos_);
      pos_ += 2;
    }
  } else {
    if (!need(2)) return Fail("byte " + std::to_string(pos_) + ": file ends inside a group code");
    code = LoadLe<std::uint16_t>(bytes_.data() + pos_);
    pos_ += 2;
  }
  if (code > kDxfMaxGroupCode)
    return Fail("byte " + std::to_string(pair.where) + ": group code " + std::to_string(code) + " out of range");
  pair.code = code;
  const auto truncated = [&] {
    return Fail("byte " + std::to_string(pos_) + ": file ends inside the value of group code " + std::to_string(code));
  };
  switch (DxfValueType(code)) {
    case TDxfValueType::Unknown:
      return Fail("byte " + std::to_string(pair.where) + ": unknown group code " + std::to_string(code));
    case TDxfValueType::String: {
      // A string runs to its NUL. With no NUL within the bound, it is too long if bytes remain
      // past the bound, and truncated otherwise.
      const std::size_t limit = std::min(bytes_.size(), pos_ + kDxfMaxLine + 1);
      const void* z = std::memchr(bytes_.data() + pos_, '\0', limit - pos_);
      if (!z) {
        if (limit < bytes_.size()) return Fail("byte " + std::to_string(pos_) + ": string longer than 64 KiB");
        return truncated();
      }
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(z) - bytes_.data());
      pair.text = bytes_.substr(pos_, end - pos_);
      pos_ = end + 1;
      return TDxfNext::Pair;
    }
    case TDxfValueType::Chunk: {
      if (!need(1)) return truncated();
      // One length byte (0..255) followed by that many bytes.
      const std::size_t n = static_cast<unsigned char>(bytes_[pos_++]);
      if (!need(n)) return Fail("byte " + std::to_string(pos_ - 1) + ": binary length " + std::to_string(n) +
                                " beyond the end of the file");
      pair.text = bytes_.substr(pos_, n);
      pos_ += n;
      return TDxfNext::Pair;
    }
    case TDxfValueType::Double:
      if (!need(8)) return truncated();
      pair.number = LoadLe<double>(bytes_.data() + pos_);
      // Truncates toward zero; the guard keeps NaN, infinities and magnitudes near the int64 limit
      // out of the conversion.
      pair.integer = std::isfinite(pair.number) && std::fabs(pair.number) < 9e18 ? static_cast<std::int64_t>(pair.number) : 0;
      pos_ += 8;
      break;
    case TDxfValueType::Int16:
      if (!need(2)) return truncated();
      pair.integer = LoadLe<std::int16_t>(bytes_.data() + pos_);
      pos_ += 2;
      pair.number = static_cast<double>(pair.integer);
      break;
    case TDxfValueType::Int32:
      if (!need(4)) return truncated();
      pair.integer = LoadLe<std::int32_t>(bytes_.data() + pos_);
      pos_ += 4;
      pair.number = static_cast<double>(pair.integer);
      break;
    case TDxfValueType::Int64:
      if (!need(8)) return truncated();
      pair.integer = LoadLe<std::int64_t>(bytes_.data() + pos_);
      pos_ += 8;
      pair.number = static_cast<double>(pair.integer);
      break;
    case TDxfValueType::Bool:
      if (!need(1)) return truncated();
      pair.integer = static_cast<unsigned char>(bytes_[pos_++]);
      pair.number = static_cast<double>(pair.integer);
      break;
  }
  // Only numeric values reach this point; strings and chunks returned above with binaryNumber
  // false, so their text is parsed.
  pair.binaryNumber = true;
  return TDxfNext::Pair;
}

bool TDxfTokenizer::ToDouble(const TDxfPair& pair, double& value) {
  if (pair.binaryNumber) {
    value = pair.number;
    return true;
  }
  std::string_view t = Trim(pair.text);
  // std::from_chars does not accept a leading '+'.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec == std::errc::result_out_of_range) {
    value = HUGE_VAL;  // a magnitude beyond doubles: dropped as out of range by the reader
    // For example, "1e999" gives HUGE_VAL and succeeds when the whole text was read.
    return p == t.data() + t.size();
  }
  return ec == std::errc() && p == t.data() + t.size();
}

bool TDxfTokenizer::ToInt(const TDxfPair& pair, std::int64_t& value) {
  if (pair.binaryNumber) {
    value = pair.integer;
    return true;
  }
  std::string_view t = Trim(pair.text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec == std::errc() && p == t.data() + t.size()) return true;
  // Some writers put integral reals in integer groups ("1.0").
  double d = 0;
  auto [q, ec2] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec2 != std::errc() || q != t.data() + t.size() || !std::isfinite(d) || std::fabs(d) > 9e18 || d != std::floor(d))
    return false;
  value = static_cast<std::int64_t>(d);
  return true;
}

}  // namespace qm::exchange::formats
