// The native drawing reader on arbitrary bytes: it must answer a result code,
// never crash, hang or read out of bounds. A drawing that was read has its
// text made into characters with a fixed font source and is written again.
#include <algorithm>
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
  s.stack = &d.stack;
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
  if (bytes.empty()) return 0;
  // The stack written comes back as it was, with its capacity hints
  // raised to the counts.
  qm::TStackRecords expected = d.stack;
  expected.capacity = std::max<std::int32_t>(expected.capacity, static_cast<std::int32_t>(expected.fields.size()));
  for (auto& f : expected.fields)
    f.capacity = std::max<std::int32_t>(f.capacity, static_cast<std::int32_t>(f.items.size()));
  const std::string block = qm::StackBlockBytes(expected);
  if (bytes.size() < block.size() || bytes.compare(bytes.size() - block.size(), block.size(), block) != 0)
    __builtin_trap();
  qm::TStackRecords back;
  qm::TDrawingReader r(std::string_view(bytes).substr(bytes.size() - block.size()));
  if (!qm::ReadStackBlock(r, back) || !r.AtEnd() || back != expected) __builtin_trap();
  return 0;
}
