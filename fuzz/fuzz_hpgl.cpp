// The HPGL reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "exchange/formats/hpgl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::exchange::formats::TForeignModel model;
  qm::exchange::formats::TConvertReport report;
  // The status and report are ignored: any input passes, provided the reader returns without
  // crashing, hanging or reading out of bounds.
  qm::exchange::formats::ReadHpgl("fuzz.plt", std::string_view(reinterpret_cast<const char*>(data), size), {}, model,
                                  report);
  return 0;
}
