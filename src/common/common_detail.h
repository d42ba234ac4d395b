#pragma once
// Small helpers the common geometry objects' files share (not for use
// outside common/): point transforms, the dump's number format and the
// walk of a chain tree.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/common_objects.h"

namespace qm::common_detail {

inline void RotateXY(Vec3f& p, double c, double s, double cx, double cy) {
  const double dx = p.x - cx, dy = p.y - cy;
  p.x = static_cast<float>(cx + dx * c - dy * s);
  p.y = static_cast<float>(cy + dx * s + dy * c);
}

inline void ScaleP(Vec3f& p, double f) {
  p.x = static_cast<float>(p.x * f);
  p.y = static_cast<float>(p.y * f);
  p.z = static_cast<float>(p.z * f);
}

inline void TranslateP(Vec3f& p, double dx, double dy, double dz) {
  p.x = static_cast<float>(p.x + dx);
  p.y = static_cast<float>(p.y + dy);
  p.z = static_cast<float>(p.z + dz);
}

// "%3.3f" numbers joined by ",".
inline std::string Numbers(std::initializer_list<double> values) {
  std::string s;
  char buf[64];
  bool first = true;
  for (double v : values) {
    std::snprintf(buf, sizeof buf, "%3.3f", v);
    if (!first) s += ',';
    s += buf;
    first = false;
  }
  return s;
}

// Pre-order walk of a chain tree with an explicit stack, children in order.
template <class Chain, class F>
inline void WalkTree(Chain& top, F&& f) {
  std::vector<Chain*> stack{&top};
  while (!stack.empty()) {
    Chain* c = stack.back();
    stack.pop_back();
    f(*c);
    const auto& kids = c->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
}

}  // namespace qm::common_detail
