// The vector font reader on arbitrary bytes: it must answer a font or a
// status, never crash, hang or read out of bounds. A font it reads must
// write as version 5, read back and write again to the very same bytes, and
// its letters must survive lookups, drawing and a new kerning outline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>

#include "fonts/vek_file.h"
#include "model/canvas.h"

namespace {
struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qm::fonts::TVekStatus st;
  auto font = qm::fonts::ReadVekFont(bytes, st);
  if (!font) {
    if (st.ok() || st.message.empty()) std::abort();  // a refusal says why
    return 0;
  }
  NullBuffer nb;
  std::ostream null(&nb);
  qm::RecordingCanvas canvas;
  int budget = 200;
  for (const auto& l : font->Letters()) {
    if (--budget <= 0) break;
    (void)font->GetLetter(l->Code, 4, false);
    l->DumpText(null);
    l->DrawOnCanvas(canvas, [](const qm::TPointD& p) { return p; });
    canvas.records.clear();
    auto copy = l->Clone(font.get());
    copy->KernOutline.clear();
    copy->BuildKernOutline();
  }
  std::string first;
  if (!qm::fonts::WriteVekFont(*font, first).ok()) return 0;  // values the format cannot hold
  auto again = qm::fonts::ReadVekFont(first, st);
  if (!again) std::abort();  // our own file did not read back
  std::string second;
  if (!qm::fonts::WriteVekFont(*again, second).ok() || second != first) std::abort();
  return 0;
}
