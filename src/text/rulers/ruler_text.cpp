/*
 * Writes a scale's labels as text. The first label opens a paragraph of their own. Each label gets
 * a new baseline whose characters are made with the layout's parameters at the label's height and
 * rotation. The line is then measured and moved so that it lands where LabelOrigin puts a label of
 * that length.
 */
#include "text/rulers/ruler_text.h"

#include <algorithm>
#include <cmath>

#include "text/text_layout.h"

namespace qm::text {

void TTextLabelSink::BeginLabels() {
  const int current = text_.CurrentParagraph;
  paragraph_ = text_.NewParagraph(layer_, color_, 0, 0, text_.Params.lineSpace, 0);
  // NewParagraph changes the current paragraph, so the one saved above is put back.
  text_.CurrentParagraph = current;
}

void TTextLabelSink::PlaceLabel(const TLabelRequest& r) {
  if (!paragraph_) BeginLabels();
  auto owned = std::make_unique<TBaseLine>(paragraph_);
  TBaseLine* line = owned.get();
  line->Layer = layer_;
  line->Angle = r.lineAngle;
  line->WordSpace = text_.Params.wordSpace;
  paragraph_->Lines.push_back(std::move(owned));
  // Height and rotation are changed only for this label's characters. The saved parameters are
  // restored afterwards, so later text uses the layout's own settings.
  const TTextParams saved = text_.Params;
  text_.Params.height = r.height;
  text_.Params.rotation = r.rotation * DegPerRad;
  for (unsigned char c : r.text) {
    line->InsertChar(text_.MakeChar(layer_, c, 0));
    ++written_;
  }
  text_.Params = saved;
  // The written length: from the first character's start to the farthest
  // bottom corner along the line.
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& ch : line->Chars)
    for (int k : {0, 1}) {
      const double d = line->OffsetAlong(ch->Character().Corners[static_cast<std::size_t>(k)]);
      lo = any ? std::min(lo, d) : d;
      hi = any ? std::max(hi, d) : d;
      any = true;
    }
  // A label with no characters measures 0.
  const double t = any ? hi - lo : 0;
  const TPointD to = LabelOrigin(r, t);
  line->Move(to.x - line->Origin.x, to.y - line->Origin.y);
  line->UpdateBox();
  paragraph_->UpdateBox();
}

}  // namespace qm::text
