/*
 * Builds the fixed default engine parameter block, and reads and writes its fields at byte
 * offsets, lowest byte first. The Put and Get templates move 2-, 4- and 8-byte values through an
 * unsigned integer of the same width. The public PutParam and Param functions only choose the
 * type. A field that would run past the end of the block is skipped on write and reads as zero.
 */
#include "common/param_block.h"

#include <cstring>
#include <type_traits>

#include "geom/numerics.h"

namespace qm {

namespace {

// Stored little-endian whatever the machine: the value's bytes go through an
// unsigned integer of the same width.
template <class T>
void Put(TParamBlock& b, std::size_t offset, T v) {
  // A field that does not fit is dropped silently. For example, a double at offset 436 would need
  // bytes 436 to 443 of the 440, so nothing is written.
  if (offset + sizeof(T) > b.size()) return;
  using U = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
  U u;
  std::memcpy(&u, &v, sizeof(T));
  // Byte i takes bits 8i to 8i+7, lowest first, so the int16 value 1 becomes the bytes 1, 0.
  for (std::size_t i = 0; i < sizeof(T); ++i) b[offset + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

template <class T>
T Get(const TParamBlock& b, std::size_t offset) {
  T v{};
  // When the field does not fit, the zero-initialised value is returned, so a read past the end
  // looks the same as a stored zero.
  if (offset + sizeof(T) > b.size()) return v;
  using U = std::conditional_t<sizeof(T) == 2, std::uint16_t, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
  U u = 0;
  // Bytes are reassembled lowest first, so the bytes 1, 2 read back as the int16 513.
  for (std::size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | static_cast<U>(static_cast<U>(b[offset + i]) << (8 * i)));
  std::memcpy(&v, &u, sizeof(T));
  return v;
}

void PutText(TParamBlock& b, std::size_t offset, const char* text) {
  // Copies at most 40 characters and writes no terminator. After "Def", the zero bytes of the
  // fresh block end the text.
  for (std::size_t i = 0; text[i] && i < 40; ++i) b[offset + i] = static_cast<std::uint8_t>(text[i]);
}

TParamBlock MakeDefaults() {
  // Value-initialised, so every byte the steps below do not set stays zero.
  TParamBlock b{};
  b[1] = 1;
  Put<double>(b, 12, 100.0);
  Put<double>(b, 20, 50.0);
  Put<double>(b, 28, 0.1);
  Put<double>(b, 36, 20000.0);
  Put<double>(b, 60, 2.0);
  Put<double>(b, 76, 1.0);
  Put<double>(b, 108, TwoPi / 3);  // 120°
  Put<double>(b, 116, 0.1);
  Put<double>(b, 132, 10.0);
  Put<std::int16_t>(b, 148, 1);
  Put<std::int16_t>(b, 150, 2);
  b[154] = 1;
  Put<double>(b, 156, 0.1);
  b[232] = 1;
  b[233] = 1;
  // The second part.
  Put<std::int16_t>(b, 336, 1);
  Put<float>(b, 340, 2.0f);
  Put<float>(b, 352, 1.0f);
  Put<std::int16_t>(b, 356, 1);
  PutText(b, 358, "Def");
  return b;
}

}  // namespace

const TParamBlock& DefaultParamBlock() {
  // Built once, on the first call, with the language's thread-safe static initialisation; every
  // later call returns the same object.
  static const TParamBlock defaults = MakeDefaults();
  return defaults;
}

void PutParamInt16(TParamBlock& b, std::size_t offset, std::int16_t v) { Put(b, offset, v); }
void PutParamSingle(TParamBlock& b, std::size_t offset, float v) { Put(b, offset, v); }
void PutParamDouble(TParamBlock& b, std::size_t offset, double v) { Put(b, offset, v); }
std::int16_t ParamInt16(const TParamBlock& b, std::size_t offset) { return Get<std::int16_t>(b, offset); }
float ParamSingle(const TParamBlock& b, std::size_t offset) { return Get<float>(b, offset); }
double ParamDouble(const TParamBlock& b, std::size_t offset) { return Get<double>(b, offset); }

}  // namespace qm
