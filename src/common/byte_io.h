#pragma once
// Little-endian byte streams for the common geometry file. Values are
// written and read field by field, never as struct images.
//
// The reader treats its input as hostile: every read is bounded by the
// bytes that remain, the first failure and its offset are kept, and every
// later read answers zero, so a parser may read a whole record and test
// ok() once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace qm {

class TByteWriter {
 public:
  explicit TByteWriter(std::string& out) : out_(out) {}
  void Int16(std::int16_t v) { Raw(static_cast<std::uint16_t>(v)); }
  void Int32(std::int32_t v) { Raw(static_cast<std::uint32_t>(v)); }
  void Single(float v) { Raw(Bits<std::uint32_t>(v)); }
  void Double(double v) { Raw(Bits<std::uint64_t>(v)); }
  void Bytes(const void* data, std::size_t n) { out_.append(static_cast<const char*>(data), n); }
  void Zeros(std::size_t n) { out_.append(n, '\0'); }
  std::size_t Size() const { return out_.size(); }

 private:
  template <class U, class T>
  static U Bits(T v) {
    U u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  }
  template <class U>
  void Raw(U v) {
    char b[sizeof(U)];
    for (std::size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out_.append(b, sizeof(U));
  }
  std::string& out_;
};

class TByteReader {
 public:
  explicit TByteReader(std::string_view bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), begin_(p_), end_(p_ + bytes.size()) {}

  bool ok() const { return !failed_; }
  // Where the first failure happened.
  std::size_t FailOffset() const { return failOffset_; }
  std::size_t Position() const { return static_cast<std::size_t>(p_ - begin_); }
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }
  // Records the first failure at `offset`; later reads answer zero.
  void Fail(std::size_t offset) {
    if (!failed_) {
      failed_ = true;
      failOffset_ = offset;
    }
    p_ = end_;
  }

  std::int16_t Int16() { return static_cast<std::int16_t>(Raw<std::uint16_t>()); }
  std::int32_t Int32() { return static_cast<std::int32_t>(Raw<std::uint32_t>()); }
  float Single() {
    const std::uint32_t u = Raw<std::uint32_t>();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  double Double() {
    const std::uint64_t u = Raw<std::uint64_t>();
    double d;
    std::memcpy(&d, &u, 8);
    return d;
  }
  // Copies n bytes; false (and a failure) when fewer remain.
  bool Bytes(void* out, std::size_t n) {
    if (failed_ || Remaining() < n) {
      Fail(Position());
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, p_, n);
    p_ += n;
    return true;
  }

 private:
  template <class U>
  U Raw() {
    if (failed_ || Remaining() < sizeof(U)) {
      Fail(Position());
      return 0;
    }
    U v = 0;
    for (std::size_t i = 0; i < sizeof(U); ++i) v |= static_cast<U>(static_cast<U>(p_[i]) << (8 * i));
    p_ += sizeof(U);
    return v;
  }

  const unsigned char* p_;
  const unsigned char* begin_;
  const unsigned char* end_;
  bool failed_ = false;
  std::size_t failOffset_ = 0;
};

}  // namespace qm
