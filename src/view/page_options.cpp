/*
 * Reads the values of the print and render options into a page size, margins, a view window, the
 * sides of the scales and a resolution. Each reader either fills its output and answers true, or
 * sets `error` to a message and answers false. The numeric readers split the text on one separator
 * character and read every piece with `platform::ReadNumber`, stopping at the first piece that
 * does not read. Page names are tried case-insensitively against a fixed table before a `WxH` pair
 * is tried. `MarginsFit` is a separate check of margins already read against a page size.
 */
#include "view/page_options.h"

#include <cmath>
#include <vector>

#include "platform/number_text.h"

namespace qm::view {

namespace {

// Every piece between separators is kept, empty ones included: "a,,b" gives three pieces, a
// trailing separator gives an empty last piece, and text without the separator comes back as one
// piece.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(sep, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// `out` is cleared first, so on failure it holds only the numbers read before the piece that
// failed.
bool Numbers(std::string_view text, char sep, std::vector<double>& out) {
  out.clear();
  for (std::string_view p : Split(text, sep)) {
    double v = 0;
    if (!platform::ReadNumber(p, v)) return false;
    out.push_back(v);
  }
  return true;
}

// Folds only the ASCII letters A–Z; every other byte must match exactly.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    char d = b[i];
    if (d >= 'A' && d <= 'Z') d = static_cast<char>(d - 'A' + 'a');
    if (c != d) return false;
  }
  return true;
}

// Sizes in millimetres, width before height (portrait).
constexpr struct {
  const char* name;
  double width, height;
} kPages[] = {
    {"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

}  // namespace

bool ParsePage(std::string_view text, TPagePick& page, std::string& error) {
  for (const auto& p : kPages)
    if (SameWord(text, p.name)) {
      page = {p.name, p.width, p.height};
      return true;
    }
  std::vector<double> n;
  // Only a lowercase 'x' separates, and "100x50" gives 100 × 50; the bounds include 1 and 5000,
  // and a NaN fails every comparison and is refused.
  if (Numbers(text, 'x', n) && n.size() == 2 && n[0] >= 1 && n[0] <= 5000 && n[1] >= 1 && n[1] <= 5000) {
    page = {"", n[0], n[1]};
    return true;
  }
  error = "--page wants A4, A3, A5, Letter, Legal or WxH in millimetres, each 1 to 5000";
  return false;
}

bool ParseMargins(std::string_view text, TMarginsMm& margins, std::string& error) {
  std::vector<double> n;
  // One value sets all four sides ("5" gives 5, 5, 5, 5); four are taken in the order left,
  // bottom, right, top.
  const bool read = Numbers(text, ',', n) && (n.size() == 1 || n.size() == 4);
  bool ok = read;
  // `ok` stays false once it fails; a NaN fails both comparisons.
  for (double v : n) ok = ok && v >= 0 && v <= 5000;
  if (!ok) {
    error = "--margins wants M or L,B,R,T in millimetres, each 0 to 5000";
    return false;
  }
  margins = n.size() == 1 ? TMarginsMm{n[0], n[0], n[0], n[0]} : TMarginsMm{n[0], n[1], n[2], n[3]};
  return true;
}

bool MarginsFit(const TMarginsMm& m, double widthMm, double heightMm, std::string& error) {
  // Strict comparisons: margins of 105 + 105 on a 210 mm width leave no area and are refused.
  if (m.left + m.right < widthMm && m.bottom + m.top < heightMm) return true;
  error = "the margins leave no printable area on the page";
  return false;
}

bool ParseViewWindow(std::string_view text, double window[4], std::string& error) {
  std::vector<double> n;
  if (!Numbers(text, ',', n) || n.size() != 4) {
    error = "--view wants X1,Y1,X2,Y2: four finite numbers";
    return false;
  }
  // Only the differences are checked: an infinite corner makes a difference infinite or NaN and is
  // refused, while reversed corners pass because only a zero size is refused.
  const double w = n[2] - n[0], h = n[3] - n[1];
  if (!std::isfinite(w) || !std::isfinite(h) || w == 0 || h == 0) {
    error = "--view wants a window with area";
    return false;
  }
  for (int i = 0; i < 4; ++i) window[i] = n[static_cast<std::size_t>(i)];
  return true;
}

bool ParseScaleSides(std::string_view text, TScaleSides& sides, std::string& error) {
  // Reset first, so no flag from an earlier value survives; "config" and "all" must be the whole
  // text and are case-sensitive.
  sides = {};
  if (text == "config") {
    sides.fromConfig = true;
    return true;
  }
  if (text == "all") {
    sides.left = sides.top = sides.right = sides.bottom = true;
    return true;
  }
  // An empty piece, such as one left by a trailing comma, matches no word and fails.
  for (std::string_view w : Split(text, ',')) {
    if (w == "left") sides.left = true;
    else if (w == "top") sides.top = true;
    else if (w == "right") sides.right = true;
    else if (w == "bottom") sides.bottom = true;
    else {
      error = "--scales wants config, all or a comma list of left, top, right, bottom";
      return false;
    }
  }
  return true;
}

bool ParseResolution(std::string_view text, int& dpi, std::string& error) {
  double v = 0;
  // `v != std::floor(v)` refuses fractions such as 300.5, and also a NaN, whose comparison with
  // itself is unequal.
  if (!platform::ReadNumber(text, v) || v < 72 || v > 9600 || v != std::floor(v)) {
    error = "--resolution wants a whole number of dots per inch from 72 to 9600";
    return false;
  }
  dpi = static_cast<int>(v);
  return true;
}

}  // namespace qm::view
