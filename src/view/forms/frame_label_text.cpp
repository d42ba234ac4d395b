#include "view/forms/frame_label_text.h"

#include <QFontMetrics>
#include <QString>

#include "view/forms/raster_image.h"

namespace qm::view {

namespace {
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(std::min<std::size_t>(s.size(), 255))); }
}  // namespace

TQtLabelText::TQtLabelText() : font_(QFont()) {}

TLabelSize TQtLabelText::Measure(std::string_view text) const {
  const QFontMetrics m(font_);
  return {m.horizontalAdvance(Text(text)), m.height()};
}

void TQtLabelText::Draw(TRaster& target, std::string_view text, std::int32_t cx, std::int32_t cy) const {
  const QFontMetrics m(font_);
  const QString s = Text(text);
  // Centred: the baseline's left end half the text's size away.
  const int x = cx - m.horizontalAdvance(s) / 2;
  const int y = cy + (m.ascent() - m.descent()) / 2;
  DrawRasterText(target, x, y, s, font_, platform::Rgb{0, 0, 0});
}

}  // namespace qm::view
