#pragma once
// The labels of a scale as text: one paragraph of their own on the given
// layer, one baseline per label, written with the text parameters of the
// text layout (its font, aspect, slant, spacing) at the label's height and
// rotation. Existing text is never touched, and the current paragraph
// stays the one it was.
#include <cstdint>

#include "text/rulers/ruler.h"

namespace qm::text {

class TTextLayout;
class TParagraph;

class TTextLabelSink : public TLabelSink {
 public:
  TTextLabelSink(TTextLayout& text, std::int16_t layer, std::int16_t colorIndex)
      : text_(text), layer_(layer), color_(colorIndex) {}
  void BeginLabels() override;
  void PlaceLabel(const TLabelRequest& r) override;
  // Characters that could not be made (no font): the labels then stay empty.
  int Written() const { return written_; }

 private:
  TTextLayout& text_;
  std::int16_t layer_;
  std::int16_t color_;
  TParagraph* paragraph_ = nullptr;
  int written_ = 0;
};

}  // namespace qm::text
