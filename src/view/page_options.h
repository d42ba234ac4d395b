#pragma once
// The words of the print and render options, read apart from the verbs so
// that the fuzzer can feed them: page sizes, margins, view windows and the
// sides of the scales. Each reader answers false with a message naming
// what is allowed.
#include <string>
#include <string_view>

namespace qm::view {

// A page: a named size or W x H millimetres (1 to 5000 each).
struct TPagePick {
  std::string name;  // "A4", "Letter", …; empty for a size given in millimetres
  double widthMm = 210, heightMm = 297;
};
bool ParsePage(std::string_view text, TPagePick& page, std::string& error);

// "M" or "L,B,R,T" in millimetres, each 0 or more.
struct TMarginsMm {
  double left = 0, bottom = 0, right = 0, top = 0;
};
bool ParseMargins(std::string_view text, TMarginsMm& margins, std::string& error);
// Whether the margins leave a printable area on a page of that size.
bool MarginsFit(const TMarginsMm& m, double widthMm, double heightMm, std::string& error);

// "X1,Y1,X2,Y2": four finite numbers with area.
bool ParseViewWindow(std::string_view text, double window[4], std::string& error);

// "config", "all" or a comma list of left, top, right, bottom.
struct TScaleSides {
  bool fromConfig = false;
  bool left = false, top = false, right = false, bottom = false;
};
bool ParseScaleSides(std::string_view text, TScaleSides& sides, std::string& error);

// The resolution: a whole number of dots per inch, 72 to 9600.
bool ParseResolution(std::string_view text, int& dpi, std::string& error);

}  // namespace qm::view
