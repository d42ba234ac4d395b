#pragma once
// The marking frame drawn over the view's window raster: the dotted outline
// with its running phase, the two size labels, the anchor glyph, and while a
// grip is dragged the outline where the drop will put the marked entities.
// Nothing of it reaches the buffer, so a drag step costs one refresh however
// large the drawing is.
#include <cstdint>
#include <string_view>

#include "model/marker_rect.h"
#include "platform/palette.h"

namespace qm::view {

class TOpenCanvas;
class TRaster;

// Label text: measured for the frame's grips and drawn into the window. The
// headless service has fixed metrics and draws no glyphs; the program's
// forms supply one that draws with the screen font.
class TLabelText : public TLabelMeasure {
 public:
  // Black text centred on the pixel.
  virtual void Draw(TRaster& /*target*/, std::string_view /*text*/, std::int32_t /*cx*/, std::int32_t /*cy*/) const {}
  // Text in a colour, turned counter-clockwise by `angleDegrees`, centred
  // on the pixel (the rulers' labels).
  virtual void DrawTurned(TRaster& /*target*/, std::string_view /*text*/, std::int32_t /*cx*/, std::int32_t /*cy*/,
                          platform::Rgb /*color*/, int /*angleDegrees*/) const {}
};

// Every character 7 pixels wide, the line 13 pixels high.
class TFixedLabelText : public TLabelText {
 public:
  static constexpr std::int32_t kCharWidth = 7, kLineHeight = 13;
  TLabelSize Measure(std::string_view text) const override;
};

struct TFrameOverlayState {
  bool showDimensions = false;
  bool anchorShown = false;
  // Set while a grip is dragged: the outline where the drop lands.
  const TFrameFeedback* feedback = nullptr;
};

// The view's world-to-pixel map, as the frame wants it.
TFramePixels FramePixelsOf(const TOpenCanvas& view);

// Draws the frame (already placed, TMarkerRect::Place) into the window raster.
void DrawMarkingFrame(TOpenCanvas& view, const TMarkerRect& frame, const TLabelText& text,
                      const TFrameOverlayState& state);

}  // namespace qm::view
