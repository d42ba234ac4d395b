// The native drawing reader on arbitrary bytes: it must answer a result code,
// never crash, hang or read out of bounds. A drawing that was read has its
// text made into characters with a fixed font source and is written again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "persist/drawing_file.h"
#include "text/text_fixtures.h"
#include "text/text_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::TLoadedDrawing d;
  if (qm::ParseDrawing(std::string_view(reinterpret_cast<const char*>(data), size), d).result != qm::kLoadOk)
    return 0;
  static qm::test::TFakeFonts fonts;
  qm::text::TTextLayout text(&fonts);
  text.LoadRecords(d.text, static_cast<int>(d.layers.size()));
  // Edits on what was read: placing every line again, marking, moving.
  text.Mark();
  text.TransformMarked(1, 1, 1.5);
  for (auto& p : text.Paragraphs)
    for (auto& l : p->Lines) l->Relayout();
  const qm::TTextRecords records = text.ToRecords();
  qm::TDrawingToSave s;
  for (const auto& layer : d.layers) s.layers.push_back(layer.get());
  s.text = &records;
  s.stackBlock = d.stackBlock;
  std::uint32_t px = 0;
  std::string bytes;
  qm::SerializeDrawing(s, qm::TPreviewSource{1, 1, 1, &px}, bytes);
  // Written straight from the characters, as a document saves, the bytes
  // are the same.
  s.text = nullptr;
  s.textSource = &text;
  std::string direct;
  qm::SerializeDrawing(s, qm::TPreviewSource{1, 1, 1, &px}, direct);
  if (direct != bytes) __builtin_trap();
  return 0;
}
