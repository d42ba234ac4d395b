#include "view/fill_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "geom/numerics.h"

namespace qm::view {
namespace {

constexpr double kTolerance = 0.025;

struct SpanPage : TPrintPage {
  std::vector<TPageSpan> spans;
  void DrawLines(const std::vector<TPageLine>&, const TPagePen&) override {}
  void FillSpans(const std::vector<TPageSpan>& s, platform::Rgb) override { spans = s; }
};

using Polygon = std::vector<TPointD>;

// The printer canvas's spans of the even-odd fill of these polygons (in
// millimetres, at 1200 dpi).
std::vector<TPageSpan> SpansOf(const std::vector<Polygon>& polygons) {
  SpanPage page;
  TPrinterCanvas canvas(page, {200, 200, 1200}, platform::ColorTable::FromDefaultPalette(), 0);
  PlaceOnPage(canvas, {0, 0}, 1);
  for (const Polygon& p : polygons)
    for (std::size_t i = 0; i < p.size(); ++i) canvas.AddFillEdge(p[i], p[(i + 1) % p.size()]);
  canvas.FillSpans(false);
  return page.spans;
}

Polygon Regular(TPointD c, double r, int n, double turn = 0) {
  Polygon p;
  for (int i = 0; i < n; ++i) {
    const double a = turn + 2 * Pi * i / n;
    p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return p;
}

double Area(const Polygon& p) {
  double twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const TPointD a = p[i], b = p[(i + 1) % p.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

// The intervals a row's centre line has inside the outlines (even-odd),
// touching ones joined.
using Intervals = std::vector<std::pair<double, double>>;

Intervals Joined(Intervals v) {
  std::sort(v.begin(), v.end());
  Intervals out;
  for (const auto& i : v)
    if (!out.empty() && i.first <= out.back().second + 1e-9)
      out.back().second = std::max(out.back().second, i.second);
    else
      out.push_back(i);
  return out;
}

Intervals Cut(const std::vector<TFillOutline>& outlines, double yc) {
  std::vector<double> xs;
  for (const TFillOutline& o : outlines)
    for (std::size_t i = 0; i < o.size(); ++i) {
      const TPointD a = o[i], b = o[(i + 1) % o.size()];
      if ((a.y <= yc) != (b.y <= yc)) xs.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
    }
  std::sort(xs.begin(), xs.end());
  Intervals v;
  for (std::size_t i = 0; i + 1 < xs.size(); i += 2) v.push_back({xs[i], xs[i + 1]});
  return Joined(v);
}

TEST(FillOutline, StripsCoverTheSpansAndNoMore) {
  const Polygon square = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
  const struct {
    const char* name;
    std::vector<Polygon> polygons;
    std::size_t maxStrips;
  } cases[] = {
      // An "O": one strip over the top, one down each side, one under.
      {"ring", {Regular({50, 50}, 5, 90), Regular({50, 50}, 2.5, 60)}, 4},
      {"turned square", {Regular({50, 50}, 7, 4, 0.5)}, 1},
      {"two squares side by side", {square, {{35, 22}, {40, 22}, {40, 28}, {35, 28}}}, 5},
      // A "U" whose arms join at the bottom, a comb's teeth at the top.
      {"u", {{{10, 10}, {20, 10}, {20, 20}, {18, 20}, {18, 12}, {12, 12}, {12, 20}, {10, 20}}}, 3},
      {"comb",
       {{{10, 10}, {20, 10}, {20, 14}, {19, 14}, {19, 12}, {17, 12}, {17, 14}, {16, 14}, {16, 12}, {10, 12}}},
       4},
      {"thin sliver", {{{5, 5}, {150, 5.5}, {150, 5.6}}}, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TPageSpan> spans = SpansOf(c.polygons);
    ASSERT_FALSE(spans.empty());
    const std::vector<TFillOutline> outlines = SpanOutlines(spans, kTolerance);
    EXPECT_LE(outlines.size(), c.maxStrips);
    // The same area: the sides pass straight between the rows' centres,
    // which cuts off as much as it adds.
    double spanArea = 0, area = 0;
    std::size_t points = 0;
    for (const TPageSpan& s : spans) spanArea += s.x2 - s.x1;
    for (const TFillOutline& o : outlines) {
      EXPECT_LT(Area(o), 0);  // all turn one way: y downwards, clockwise on paper
      area += -Area(o);
      points += o.size();
    }
    EXPECT_NEAR(area, spanArea, 2 * kTolerance * static_cast<double>(spans.size()));
    EXPECT_NEAR(area, spanArea, 1e-3 * spanArea);
    // Every row's centre line meets the outlines just where its spans end.
    std::map<std::int32_t, Intervals> rows;
    for (const TPageSpan& s : spans) rows[s.y].push_back({s.x1, s.x2});
    for (auto& [y, want] : rows) {
      const Intervals got = Cut(outlines, y + 0.5);
      want = Joined(want);
      ASSERT_EQ(got.size(), want.size()) << "row " << y;
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, kTolerance + 1e-9) << "row " << y;
        EXPECT_NEAR(got[i].second, want[i].second, kTolerance + 1e-9) << "row " << y;
      }
    }
    // Far fewer points than a rectangle (four) per span.
    if (std::string(c.name) != "thin sliver") {
      EXPECT_LT(points * 2, spans.size()) << points;
    }
  }
  EXPECT_TRUE(SpanOutlines({}, kTolerance).empty());
}

TEST(FillOutline, OneSpanIsItsRectangle) {
  const std::vector<TFillOutline> o = SpanOutlines({{2.5, 7.25, 9}}, kTolerance);
  ASSERT_EQ(o.size(), 1u);
  const TFillOutline want = {{2.5, 9}, {2.5, 10}, {7.25, 10}, {7.25, 9}};
  EXPECT_EQ(o[0], want);
}

}  // namespace
}  // namespace qm::view
