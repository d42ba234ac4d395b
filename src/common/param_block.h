#pragma once
// The engine parameter block every common geometry group carries (440
// bytes: 336 then 104). Its meaning belongs to the engines; the program
// only fills the defaults and, for Parallel, a few fields.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qm {

inline constexpr std::size_t kParamsABytes = 336;
inline constexpr std::size_t kParamsBBytes = 104;
inline constexpr std::size_t kParamBlockBytes = kParamsABytes + kParamsBBytes;
using TParamBlock = std::array<std::uint8_t, kParamBlockBytes>;

// The default block a new group copies (and a group read from an older
// file keeps). Fixed: the same bytes on every run.
const TParamBlock& DefaultParamBlock();

// Field access by offset, little-endian (what the Parallel command sets).
void PutParamInt16(TParamBlock& b, std::size_t offset, std::int16_t v);
void PutParamSingle(TParamBlock& b, std::size_t offset, float v);
void PutParamDouble(TParamBlock& b, std::size_t offset, double v);
std::int16_t ParamInt16(const TParamBlock& b, std::size_t offset);
float ParamSingle(const TParamBlock& b, std::size_t offset);
double ParamDouble(const TParamBlock& b, std::size_t offset);

}  // namespace qm
