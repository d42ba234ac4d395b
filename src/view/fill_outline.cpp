#include "view/fill_outline.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace qm::view {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

bool Overlap(const TPageSpan& a, const TPageSpan& b) { return a.x1 < b.x2 && b.x1 < a.x2; }

// Links each span to the one below it when the two overlap and neither
// overlaps anything else on the other row. The spans are sorted by row,
// then by x.
std::vector<std::size_t> LinksDown(const std::vector<TPageSpan>& s) {
  const std::size_t n = s.size();
  std::vector<std::size_t> below(n, kNone);
  std::vector<std::uint8_t> downCount(n, 0), upCount(n, 0);
  std::vector<std::size_t> candidate(n, kNone);
  std::size_t a = 0;
  while (a < n) {
    std::size_t aEnd = a;
    while (aEnd < n && s[aEnd].y == s[a].y) ++aEnd;
    std::size_t bEnd = aEnd;
    while (bEnd < n && s[bEnd].y == s[aEnd].y) ++bEnd;
    if (aEnd < n && s[aEnd].y == s[a].y + 1) {
      // The overlapping pairs of two sorted rows of disjoint spans, in one
      // pass: step past whichever of the two ends first.
      std::size_t i = a, j = aEnd;
      while (i < aEnd && j < bEnd) {
        if (Overlap(s[i], s[j])) {
          downCount[i] = static_cast<std::uint8_t>(std::min(downCount[i] + 1, 2));
          upCount[j] = static_cast<std::uint8_t>(std::min(upCount[j] + 1, 2));
          candidate[i] = j;
        }
        if (s[i].x2 < s[j].x2)
          ++i;
        else
          ++j;
      }
      for (std::size_t k = a; k < aEnd; ++k)
        if (downCount[k] == 1 && upCount[candidate[k]] == 1) below[k] = candidate[k];
    }
    a = aEnd;
  }
  return below;
}

// Drops the points of a side (y strictly increasing) that lie within
// `tolerance` across of the segment kept over them. Each segment starts at a
// kept point and grows while some line from there passes within tolerance
// of every point it skips: the slopes allowed narrow with each point.
void AppendSimplified(const std::vector<TPointD>& side, double tolerance, TFillOutline& out) {
  if (side.empty()) return;
  TPointD anchor = side.front();
  out.push_back(anchor);
  double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < side.size(); ++i) {
    const TPointD p = side[i];
    double dy = p.y - anchor.y;
    const double slope = (p.x - anchor.x) / dy;
    if (slope < lo || slope > hi) {
      anchor = side[i - 1];
      out.push_back(anchor);
      lo = -std::numeric_limits<double>::infinity();
      hi = std::numeric_limits<double>::infinity();
      dy = p.y - anchor.y;
    }
    lo = std::max(lo, (p.x - tolerance - anchor.x) / dy);
    hi = std::min(hi, (p.x + tolerance - anchor.x) / dy);
  }
  if (side.size() > 1) out.push_back(side.back());
}

}  // namespace

std::vector<TFillOutline> SpanOutlines(const std::vector<TPageSpan>& input, double tolerance) {
  std::vector<TFillOutline> outlines;
  if (input.empty()) return outlines;
  auto byRow = [](const TPageSpan& a, const TPageSpan& b) { return a.y != b.y ? a.y < b.y : a.x1 < b.x1; };
  std::vector<TPageSpan> sorted;
  const bool inOrder = std::is_sorted(input.begin(), input.end(), byRow);
  if (!inOrder) {
    sorted = input;
    std::sort(sorted.begin(), sorted.end(), byRow);
  }
  const std::vector<TPageSpan>& s = inOrder ? input : sorted;
  const std::vector<std::size_t> below = LinksDown(s);
  std::vector<bool> hasAbove(s.size(), false);
  for (const std::size_t b : below)
    if (b != kNone) hasAbove[b] = true;

  std::vector<TPointD> left, right;
  for (std::size_t first = 0; first < s.size(); ++first) {
    if (hasAbove[first]) continue;
    // Down the strip: its left ends, then (reversed below) its right ends,
    // each side with half a row straight up at the top and down at the bottom.
    left.clear();
    right.clear();
    left.push_back({s[first].x1, static_cast<double>(s[first].y)});
    right.push_back({s[first].x2, static_cast<double>(s[first].y)});
    std::size_t last = first;
    for (std::size_t k = first; k != kNone; k = below[k]) {
      const double yc = s[k].y + 0.5;
      left.push_back({s[k].x1, yc});
      right.push_back({s[k].x2, yc});
      last = k;
    }
    left.push_back({s[last].x1, s[last].y + 1.0});
    right.push_back({s[last].x2, s[last].y + 1.0});
    TFillOutline outline;
    AppendSimplified(left, tolerance, outline);
    const std::size_t leftPoints = outline.size();
    AppendSimplified(right, tolerance, outline);
    std::reverse(outline.begin() + static_cast<std::ptrdiff_t>(leftPoints), outline.end());
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

}  // namespace qm::view
