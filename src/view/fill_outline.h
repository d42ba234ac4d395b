#pragma once
// The spans of one fill as a few polygons, for pages that keep paths (a PDF
// holds a one-row rectangle per span otherwise: about 20 kB for a filled
// 10 mm character at 1200 dpi).
//
// Spans on successive rows that overlap each other and nothing else are one
// strip. A strip's sides pass through the ends of its spans at the rows'
// centres and close with half a row straight up and down at its first and
// last row, so each row's centre line cuts the strip exactly at its span's
// ends and the strip covers the same area as its spans. Points of a side
// that lie within `tolerance` (device pixels, across) of the line through
// their neighbours are dropped: a straight edge over many rows becomes one
// segment. Strips never overlap; all turn the same way.
#include <vector>

#include "geom/numerics.h"
#include "view/printing.h"

namespace qm::view {

// A closed polygon (the last point joins the first), y downwards like the
// spans.
using TFillOutline = std::vector<TPointD>;

std::vector<TFillOutline> SpanOutlines(const std::vector<TPageSpan>& spans, double tolerance);

}  // namespace qm::view
