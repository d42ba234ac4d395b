/*
 * Converts a text font of fixed-column glyph records into a left-to-right vek font. Each record
 * gives a vertex count and character pairs counted from 'R', where the first pair is the left and
 * right bounds and " R" starts a new stroke. Record i is code i + 32, and the record for "H" sets
 * the scale: its lowest point is the baseline and its height is 1. Each stroke becomes a chain of
 * lines, with x scaled to 0..1 across the glyph's own extent. On a parse or measurement failure
 * the result carries only the message.
 */
#include "fonts/jhf.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace qm::fonts {

namespace {

// Offsets from 'R': 'F' gives −12.
struct TJhfGlyph {
  int left = 0, right = 0;
  // Strokes of vertices (x, y as stored: y downwards).
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

// Splits the text into glyph records, joining wrapped lines by the count.
bool ParseGlyphs(std::string_view text, std::vector<TJhfGlyph>& glyphs, std::string& message) {
  // Splits on '\n' and strips a trailing '\r'. A final line without a newline is kept.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    // Blank lines are skipped above, but any other line needs at least 10 characters.
    if (line.size() < 10) {
      message = "line " + std::to_string(i + 1) + " is too short";
      return false;
    }
    // Columns 5–7 hold the count, with spaces skipped: " 12" gives 12.
    int count = 0;
    for (char c : line.substr(5, 3)) {
      if (c == ' ') continue;
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        message = "line " + std::to_string(i + 1) + ": no vertex count";
        return false;
      }
      count = count * 10 + (c - '0');
    }
    // A record longer than its line continues on the following lines until it holds 2·count
    // characters. Error messages name the last line consumed.
    std::string data(line.substr(8));
    while (data.size() < static_cast<std::size_t>(2 * count) && i + 1 < lines.size()) data += lines[++i];
    if (count < 1 || data.size() < static_cast<std::size_t>(2 * count)) {
      message = "line " + std::to_string(i + 1) + ": fewer vertices than announced";
      return false;
    }
    TJhfGlyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    g.strokes.emplace_back();
    // Pair 0 holds the bounds, so vertices start at k=1.
    for (int k = 1; k < count; ++k) {
      const char a = data[2 * k], b = data[2 * k + 1];
      if (a == ' ' && b == 'R') {
        g.strokes.emplace_back();
        continue;
      }
      g.strokes.back().emplace_back(a - 'R', b - 'R');
    }
    glyphs.push_back(std::move(g));
  }
  return true;
}

}  // namespace

TJhfResult ConvertJhf(std::string_view text, const std::string& name, int firstCode, int lastCode) {
  TJhfResult result;
  std::vector<TJhfGlyph> glyphs;
  if (!ParseGlyphs(text, glyphs, result.message)) return result;
  // 'H' − 32 = 40, the 41st record.
  const std::size_t hIndex = 'H' - 32;
  if (glyphs.size() <= hIndex) {
    result.message = "no \"H\" to measure the cap height on";
    return result;
  }
  // y grows downwards, so the top is the smallest y and the baseline the largest. H values from
  // −12 to 9 give a cap height of 21.
  int top = 1 << 20, baseline = -(1 << 20);
  for (const auto& s : glyphs[hIndex].strokes)
    for (const auto& [x, y] : s) {
      top = std::min(top, y);
      baseline = std::max(baseline, y);
    }
  const double capHeight = baseline - top;
  if (capHeight <= 0) {
    result.message = "the \"H\" has no height";
    return result;
  }

  auto font = std::make_unique<TvekFont>(kLeftToRight, name);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const int code = static_cast<int>(i) + 32;
    // Codes outside the range are skipped, but the index still advances, so codes stay tied to
    // record positions.
    if (code < firstCode || code > lastCode) continue;
    const TJhfGlyph& g = glyphs[i];
    int minX = 1 << 20, maxX = -(1 << 20);
    for (const auto& s : g.strokes)
      for (const auto& v : s) {
        minX = std::min(minX, v.first);
        maxX = std::max(maxX, v.first);
      }
    // A glyph with no vertices, or one with a single x, gets width 0 and all its x values at 0.
    const double d = maxX >= minX ? maxX - minX : 0;
    auto letter = std::make_unique<TLetter>(static_cast<std::uint16_t>(code), font.get());
    letter->Width = static_cast<float>(d / capHeight);
    auto map = [&](const std::pair<int, int>& v) {
      // For example, minX −5, d 10 and baseline 9 map the vertex (0, 9) to (0.5, 0).
      return TPointD{d > 0 ? (v.first - minX) / d : 0.0, (baseline - v.second) / capHeight};
    };
    for (const auto& s : g.strokes) {
      auto chain = std::make_unique<TChain>();
      for (std::size_t k = 1; k < s.size(); ++k) {
        // A repeated vertex would give a zero-length line, so it is skipped.
        if (s[k] == s[k - 1]) continue;
        chain->AddSegment(1, map(s[k - 1]), map(s[k]), kFarPoint, FarValue);
      }
      // A stroke with fewer than two distinct vertices adds no contour.
      if (!chain->Elements.empty()) letter->AddContour(std::move(chain));
    }
    letter->BuildKernOutline();
    font->AddLetter(std::move(letter));
  }
  result.font = std::move(font);
  return result;
}

}  // namespace qm::fonts
