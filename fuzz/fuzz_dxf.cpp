// The DXF reader on arbitrary bytes, ASCII or binary (a first byte of 1
// puts the binary sentinel before the rest): it must answer a status, never
// crash, hang or read out of bounds. What it reads goes through the
// converter's chaining and the R12 writer, whose output must read again,
// and its texts are typed in a small font made here: every corner finite.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/formats/converter.h"
#include "exchange/formats/dxf_reader.h"
#include "exchange/formats/dxf_writer.h"
#include "fonts/font.h"
#include "text/dxf_text.h"
#include "text/text_layout.h"

using namespace qm::exchange::formats;

namespace {

// "H", "A" and the space: enough for widths, kerning and the code page.
class TSmallFont : public qm::text::TFontSource {
 public:
  TSmallFont() {
    for (std::uint16_t code : {std::uint16_t{'H'}, std::uint16_t{'A'}, std::uint16_t{32}}) {
      auto l = std::make_unique<qm::fonts::TLetter>(code, &font_);
      l->Width = code == 32 ? 0.5f : 0.7f;
      if (code != 32) {
        auto c = std::make_unique<qm::fonts::TChain>();
        c->AddSegment(1, {0, 0}, {0.5, 1}, qm::fonts::kFarPoint, qm::FarValue);
        c->AddSegment(1, {0.5, 1}, {1, 0}, qm::fonts::kFarPoint, qm::FarValue);
        l->AddContour(std::move(c));
        l->BuildKernOutline();
      }
      font_.AddLetter(std::move(l));
    }
  }
  qm::fonts::TFont* Find(const qm::text::FontRec&) override { return &font_; }

 private:
  qm::fonts::TvekFont font_{qm::fonts::kLeftToRight, "Small"};
};

void TypeTexts(const std::vector<TForeignText>& texts) {
  TSmallFont fonts;
  qm::text::TTextLayout text(&fonts);
  text.Params.font.Name = "Small";
  qm::text::ImportDxfText(text, texts, 0);
  for (const auto& p : text.Paragraphs)
    for (const auto& l : p->Lines)
      for (const auto& c : l->Chars)
        for (const qm::TPointD& q : c->Character().Corners)
          if (!std::isfinite(q.x) || !std::isfinite(q.y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] == '\x01')
    bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + bytes.substr(1);
  TForeignModel model;
  TConvertReport report;
  if (ReadDxf({}, bytes, {}, model, report) != TConvertStatus::Ok) {
    if (report.message.empty()) std::abort();  // a failure always says why
    return 0;
  }
  TypeTexts(model.texts);
  TConvertSettings settings;
  qm::TCommonGalaxy galaxy(0, qm::kCommonVersionExport);
  TConvertReport chained;
  if (ModelToGalaxy(model, settings, 0.001, galaxy, chained) != TConvertStatus::Ok) return 0;
  std::string dxf;
  TConvertReport written;
  if (WriteDxf(galaxy, {}, dxf, written) != TConvertStatus::Ok) return 0;
  TForeignModel again;
  TConvertReport reread;
  const TConvertStatus s = ReadDxf({}, dxf, {}, again, reread);
  // Our own output always reads; it may hold nothing when every piece
  // vanished in single precision.
  if (s != TConvertStatus::Ok && s != TConvertStatus::NothingConvertible) std::abort();
  return 0;
}
