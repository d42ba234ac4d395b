#pragma once
// Small galaxies for the toolpath tests: polygons, rectangles, circles and
// open lines as common chains, grouped as an export groups a layer.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "common/common_objects.h"
#include "test_support.h"

namespace qm::cam::test {

inline std::unique_ptr<TCommonChain> Polygon(std::initializer_list<TPointD> pts, std::int32_t tag = 0) {
  auto c = std::make_unique<TCommonChain>(0, tag, 0, nullptr);
  std::vector<TPointD> v(pts);
  for (std::size_t i = 0; i < v.size(); ++i)
    c->AddEntity(std::make_unique<TCommonLine>(ToF(v[i]), 0, ToF(v[(i + 1) % v.size()])));
  return c;
}
// Counter-clockwise, or clockwise when `cw`.
inline std::unique_ptr<TCommonChain> Rect(double x0, double y0, double x1, double y1, std::int32_t tag = 0,
                                          bool cw = false) {
  if (cw) return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, tag);
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, tag);
}
// Two counter-clockwise half circles, as an export writes a circle.
inline std::unique_ptr<TCommonChain> Circle(double cx, double cy, double r) {
  auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  const Vec3f a = ToF(TPointD{cx + r, cy}), b = ToF(TPointD{cx - r, cy});
  c->AddEntity(std::make_unique<TCommonArc>(a, 0, 1.0f, b));
  c->AddEntity(std::make_unique<TCommonArc>(b, 0, 1.0f, a));
  return c;
}
inline std::unique_ptr<TCommonChain> OpenLine(std::initializer_list<TPointD> pts) {
  auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  std::vector<TPointD> v(pts);
  for (std::size_t i = 0; i + 1 < v.size(); ++i)
    c->AddEntity(std::make_unique<TCommonLine>(ToF(v[i]), 0, ToF(v[i + 1])));
  return c;
}

// One group ("Layer 1") holding the chains, in order.
inline std::unique_ptr<TCommonGalaxy> GalaxyOf(std::vector<std::unique_ptr<TCommonChain>> chains) {
  auto g = std::make_unique<TCommonGalaxy>(0, 6.0f);
  auto group = std::make_unique<TCommonGroup>("Layer 1", 0, 3);
  for (auto& c : chains) {
    c->JoinAndStoreEnds(0.001f);
    group->AddChain(std::move(c), false);
  }
  g->AddGroup(std::move(group));
  g->RecalcExtent(false, false);
  return g;
}

template <class... C>
std::unique_ptr<TCommonGalaxy> Galaxy(C&&... chains) {
  std::vector<std::unique_ptr<TCommonChain>> v;
  (v.push_back(std::forward<C>(chains)), ...);
  return GalaxyOf(std::move(v));
}

}  // namespace qm::cam::test
