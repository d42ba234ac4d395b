#pragma once
// The marking frame's label text with the screen font: measured with its
// metrics and drawn in black into the window raster.
#include <QFont>

#include "view/frame_overlay.h"

namespace qm::view {

class TQtLabelText final : public TLabelText {
 public:
  TQtLabelText();
  TLabelSize Measure(std::string_view text) const override;
  void Draw(TRaster& target, std::string_view text, std::int32_t cx, std::int32_t cy) const override;

 private:
  QFont font_;
};

}  // namespace qm::view
