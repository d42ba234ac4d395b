#include "cam/order.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace qm::cam {
namespace {

std::vector<TOrderItem> RandomStrokes(int n, unsigned seed, bool reversible, double length = 3) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0, 1000), a(0, 6.283185307179586);
  std::vector<TOrderItem> items(static_cast<std::size_t>(n));
  for (TOrderItem& it : items) {
    const TPointD p{u(rng), u(rng)};
    const double t = a(rng);
    it.vertices = {p, {p.x + length * std::cos(t), p.y + length * std::sin(t)}};
    it.reversible = reversible;
  }
  return items;
}

void ExpectPermutation(const TOrderResult& r, std::size_t n) {
  ASSERT_EQ(r.steps.size(), n);
  std::set<std::int32_t> seen;
  for (const TOrderStep& s : r.steps) seen.insert(s.item);
  EXPECT_EQ(seen.size(), n);
}

// Optimised travel is never worse than the drawing's, and 2-opt improves
// on the nearest-neighbour pass.
TEST(CamOrder, ShorterThanDrawingAndNearestNeighbour) {
  for (bool reversible : {false, true}) {
    const auto items = RandomStrokes(3000, 7, reversible);
    const TOrderResult nn = NearestNeighbourOrder(items, {0, 0});
    const TOrderResult r = OrderChains(items, {0, 0}, true);
    ExpectPermutation(r, items.size());
    EXPECT_LE(r.travel, r.travelDrawingOrder);
    EXPECT_LT(r.travel, 0.2 * r.travelDrawingOrder);  // shuffled strokes: far shorter
    EXPECT_LE(r.travel, nn.travel + 1e-9);
    if (reversible) {
      EXPECT_LT(r.travel, 0.97 * nn.travel);
    } else {
      for (const TOrderStep& s : r.steps) EXPECT_FALSE(s.reversed);
    }
  }
}

// A drawing already in a good order is kept: the result is never longer.
TEST(CamOrder, AGoodDrawingOrderIsKept) {
  std::vector<TOrderItem> items;
  for (int i = 0; i < 50; ++i) items.push_back({{{i * 10.0, 0}, {i * 10.0 + 9, 0}}, false, true, 0});
  const TOrderResult r = OrderChains(items, {0, 0}, true);
  EXPECT_NEAR(r.travel, 49.0, 1e-9);
  EXPECT_EQ(r.travel, r.travelDrawingOrder);
  const TOrderResult kept = OrderChains(RandomStrokes(20, 3, true), {0, 0}, false);
  for (std::size_t i = 0; i < kept.steps.size(); ++i) EXPECT_EQ(kept.steps[i].item, static_cast<std::int32_t>(i));
}

// Lower stages go first; a closed chain starts at its vertex nearest the
// previous end.
TEST(CamOrder, StagesAndClosedStarts) {
  std::vector<TOrderItem> items;
  items.push_back({{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, true, false, 1});  // the container
  items.push_back({{{40, 40}, {60, 40}, {60, 60}, {40, 60}}, true, false, 0});  // inside it
  items.push_back({{{90, 95}, {95, 95}, {95, 90}}, true, false, 0});
  const TOrderResult r = OrderChains(items, {0, 0}, true);
  ASSERT_EQ(r.steps.size(), 3u);
  EXPECT_EQ(r.steps[2].item, 0);
  EXPECT_EQ(r.steps[0].item, 1);
  EXPECT_EQ(r.steps[0].vertex, 0);  // (40, 40), nearest the origin
  EXPECT_EQ(r.steps[1].item, 2);
  EXPECT_EQ(r.steps[1].vertex, 1);  // (95, 95): shortest in and out
  EXPECT_EQ(r.steps[2].vertex, 2);  // (100, 100)
}

}  // namespace
}  // namespace qm::cam
