#pragma once
// Values taken one by one from the front of a fuzzer's bytes: a value the
// bytes no longer cover is zero, so every input decodes to something.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm::fuzz {

struct TReader {
  const std::uint8_t* p;
  std::size_t n;
  template <class T>
  T Take() {
    T v{};
    if (n >= sizeof v) {
      std::memcpy(&v, p, sizeof v);
      p += sizeof v;
      n -= sizeof v;
    }
    return v;
  }
  // A value from lo to hi in 65,536 steps.
  double Between(double lo, double hi) { return lo + (hi - lo) * (Take<std::uint16_t>() / 65535.0); }
};

}  // namespace qm::fuzz
