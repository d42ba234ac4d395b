// The SVG reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "exchange/formats/svg.h"

// ReadSvg gets a fixed file name, the whole input as text and default options; the model and
// report are dropped, so only crashes or hangs count.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::exchange::formats::TForeignModel model;
  qm::exchange::formats::TConvertReport report;
  qm::exchange::formats::ReadSvg("fuzz.svg", std::string_view(reinterpret_cast<const char*>(data), size), {}, model,
                                 report);
  return 0;
}
