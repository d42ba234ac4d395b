// The face cache reader on arbitrary bytes: a cache that does not parse is
// refused whole, and one that parses encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/faces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qm::platform::TFaceCacheContents c;
  if (qm::platform::DecodeFaceCache(bytes, c) && qm::platform::EncodeFaceCache(c) != bytes) std::abort();
  return 0;
}
