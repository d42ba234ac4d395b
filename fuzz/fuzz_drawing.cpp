// The native drawing reader on arbitrary bytes: it must answer a result code,
// never crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persist/drawing_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::TLoadedDrawing d;
  if (qm::ParseDrawing(std::string_view(reinterpret_cast<const char*>(data), size), d).result != qm::kLoadOk)
    return 0;
  // What was read can be written again.
  qm::TDrawingToSave s;
  for (const auto& layer : d.layers) s.layers.push_back(layer.get());
  s.text = &d.text;
  s.stackBlock = d.stackBlock;
  std::uint32_t px = 0;
  std::string bytes;
  qm::SerializeDrawing(s, qm::TPreviewSource{1, 1, 1, &px}, bytes);
  return 0;
}
