#pragma once
// The marking frame's label text with the screen font: measured with its
// metrics and drawn in black into the window raster; the rulers' labels in
// their colour, turned.
#include <QFont>

#include "view/frame_overlay.h"

namespace qm::view {

class TQtLabelText final : public TLabelText {
 public:
  TQtLabelText();
  explicit TQtLabelText(QFont font) : font_(std::move(font)) {}
  TLabelSize Measure(std::string_view text) const override;
  void Draw(TRaster& target, std::string_view text, std::int32_t cx, std::int32_t cy) const override;
  void DrawTurned(TRaster& target, std::string_view text, std::int32_t cx, std::int32_t cy, platform::Rgb color,
                  int angleDegrees) const override;

 private:
  QFont font_;
};

// The rulers' label font: "Arial" 8 points at a fixed 96 dpi (11 pixels).
QFont ScaleLabelFont();

}  // namespace qm::view
