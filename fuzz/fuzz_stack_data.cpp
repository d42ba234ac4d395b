// The stack's data-file reader and picture formatter on arbitrary bytes:
// encoding detection, the line and CSV readers, and a picture made of the
// first line. A message or items, never a crash or unbounded memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "text/stack/numerator.h"
#include "text/stack/stack_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text, message;
  if (!qm::text::DecodeDataBytes(bytes, qm::text::TDataEncoding::Auto, text, message)) return 0;
  std::vector<std::string> items;
  std::int64_t cuts = 0;
  qm::text::ReadTextLines(text, items, cuts, message);
  std::vector<std::vector<std::string>> records;
  qm::text::ReadCsv(text, qm::text::GuessDelimiter(text), records, message);
  const qm::text::TDataForFields fields =
      qm::text::ReadDataForFields(bytes, true, {}, {"A", "B"}, 0);
  // A row is one plate: the fields fed hold as many items.
  if (fields.ok && fields.given[0] && fields.given[1] && fields.items[0].size() != fields.items[1].size())
    __builtin_trap();
  // The first line as a picture, on a few values.
  const std::string mask = text.substr(0, std::min<std::size_t>(text.find('\n'), 64));
  for (double v : {0.0, -5.0, 0.996, 123456789.5, -0.004}) {
    bool over = false;
    const std::string out = qm::text::FormatPicture(mask, qm::text::NumeratorValueText(v), true, false, &over);
    if (out.size() > mask.size() * 40 + 64) __builtin_trap();
  }
  return 0;
}
