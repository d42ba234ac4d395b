// The words of print's and render's options, then a page placed and drawn
// on from numbers taken from the input: the readers must refuse what they
// cannot use, and the printer canvas must keep to its page.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "view/page_options.h"
#include "view/printing.h"

namespace {

struct CountingPage : qm::view::TPrintPage {
  std::size_t lines = 0, spans = 0;
  void DrawLines(const std::vector<qm::view::TPageLine>& l, const qm::view::TPagePen&) override { lines += l.size(); }
  void FillSpans(const std::vector<qm::view::TPageSpan>& s, qm::platform::Rgb) override { spans += s.size(); }
};

double TakeDouble(std::string_view& rest) {
  double v = 0;
  if (rest.size() < sizeof v) return 0;
  std::memcpy(&v, rest.data(), sizeof v);
  rest.remove_prefix(sizeof v);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string words[4];
  for (std::string& w : words) {
    const std::size_t end = text.find('\n');
    w = std::string(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  std::string error;
  qm::view::TPagePick page;
  qm::view::TMarginsMm margins;
  double window[4];
  qm::view::TScaleSides sides;
  const bool pageOk = qm::view::ParsePage(words[0], page, error);
  const bool marginsOk = qm::view::ParseMargins(words[1], margins, error);
  (void)qm::view::ParseViewWindow(words[2], window, error);
  (void)qm::view::ParseScaleSides(words[3], sides, error);
  if (!pageOk || !marginsOk || !qm::view::MarginsFit(margins, page.widthMm, page.heightMm, error)) return 0;
  // A small resolution keeps the rows of a fill few.
  const qm::view::TPageArea area{page.widthMm - margins.left - margins.right,
                                 page.heightMm - margins.bottom - margins.top, 72};
  CountingPage out;
  qm::view::TPrinterCanvas canvas(out, area, qm::platform::ColorTable::FromDefaultPalette(), 0);
  const double unit = TakeDouble(text) > 0 ? 25.4 : 1;
  // The print refuses extents that are not finite before it places them.
  qm::TPointD origin{TakeDouble(text), TakeDouble(text)};
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y)) origin = {0, 0};
  qm::view::PlaceOnPage(canvas, origin, unit);
  while (text.size() >= 4 * sizeof(double)) {
    const qm::TPointD a{TakeDouble(text), TakeDouble(text)}, b{TakeDouble(text), TakeDouble(text)};
    canvas.DrawLine(false, false, a, b);
    canvas.AddFillEdge(a, b);
  }
  canvas.FillSpans(false);
  canvas.Flush();
  return 0;
}
