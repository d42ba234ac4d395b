#pragma once
// DXF texts (TEXT, ATTRIB, MTEXT, as the DXF reader hands them over, in
// drawing units) typed into a drawing's text as editable baselines.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "exchange/formats/foreign_model.h"

namespace qm::text {

class TTextLayout;

struct TDxfTextReport {
  long long baselines = 0;
  long long characters = 0;
  long long leftOut = 0;  // characters the font's code page cannot hold
  std::map<std::string, long long> skipped;  // texts left out, by reason
  std::map<std::string, long long> limited;  // texts placed with a value at its limit
  bool noFont = false;  // the tool box's font is not installed: nothing typed
};

// Types the texts into one new paragraph on `layer` with the tool box's
// font, spacing, kerning, word and line space; every text's height, width
// factor, oblique and angles go through the tool box's fields, so the tool
// box shows the last text's afterwards. An empty paragraph is removed.
//
// TEXT: the line runs along the text's angle from the first alignment
// point; centred, right and middle texts stand on the second point by the
// span of their letters' bottom edges; aligned texts are scaled and fit
// texts stretched so that the span runs from the first point to the
// second; middle and top are shifted along the letters' up vector by half
// and the whole height. MTEXT: paragraphs wrapped at spaces to the
// reference width, lines 5/3 × height × the spacing factor apart; the
// attachment's column puts each line's start, middle or end on the
// insertion point, its row the first line's cap top, the middle between it
// and the last baseline, or the last baseline.
TDxfTextReport ImportDxfText(TTextLayout& text, const std::vector<exchange::formats::TForeignText>& texts,
                             std::int16_t layer);

}  // namespace qm::text
