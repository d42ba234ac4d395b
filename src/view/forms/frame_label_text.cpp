/*
 * Measures and draws label text with a QFont: a centre point becomes the baseline start that the
 * raster text drawing needs, and for turned text that offset is turned with the text.
 */
#include "view/forms/frame_label_text.h"

#include <QFontMetrics>
#include <QString>
#include <cmath>

#include "view/forms/raster_image.h"

namespace qm::view {

namespace {
// At most 255 bytes are taken, the same cap the fixed-width measure applies.
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(std::min<std::size_t>(s.size(), 255))); }
}  // namespace

TQtLabelText::TQtLabelText() : font_(QFont()) {}

TLabelSize TQtLabelText::Measure(std::string_view text) const {
  const QFontMetrics m(font_);
  return {m.horizontalAdvance(Text(text)), m.height()};
}

void TQtLabelText::Draw(TRaster& target, std::string_view text, std::int32_t cx, std::int32_t cy) const {
  DrawTurned(target, text, cx, cy, platform::Rgb{0, 0, 0}, 0);
}

void TQtLabelText::DrawTurned(TRaster& target, std::string_view text, std::int32_t cx, std::int32_t cy,
                              platform::Rgb color, int angleDegrees) const {
  const QFontMetrics m(font_);
  const QString s = Text(text);
  // Centred: the baseline's left end half the text's size away from the
  // centre, along the text's own axes.
  const double dx = -m.horizontalAdvance(s) / 2, dy = (m.ascent() - m.descent()) / 2;
  // Example at 90 degrees with an advance of 40, ascent 10 and descent 2: dx is −20 and dy 4, so x
  // = cx + 4 and y = cy + 20, and the baseline starts below the centre as the text reads upwards.
  const double a = angleDegrees * 3.14159265358979323846 / 180;
  const double c = std::cos(a), sn = std::sin(a);
  // Counter-clockwise on the screen, whose y grows downwards.
  const int x = cx + static_cast<int>(std::lround(dx * c + dy * sn));
  const int y = cy + static_cast<int>(std::lround(-dx * sn + dy * c));
  DrawRasterText(target, x, y, s, font_, color, angleDegrees);
}

QFont ScaleLabelFont() {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(11);
  return f;
}

}  // namespace qm::view
