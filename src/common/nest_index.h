#pragma once
// The index a chain keeps of its children while chains are nested into it
// (TCommonGroup::InsertChain); the chains drop it when their children
// change otherwise. Internal to common/.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "common/common_objects.h"

namespace qm {

// The children of one parent, for nesting: a grid of square cells (about
// the size of a typical child) holding each child's box in every cell it
// overlaps and each first point in its cell. Boxes over more than 64 cells
// are "wide" and chains whose box or first point cannot be placed are
// "loose"; every query examines those two lists, and the grid is rebuilt
// with the children's upper-quartile size when they grow past an eighth of
// the children (at most once per doubling, so adding stays O(1) amortised).
struct TNestIndex {
  double cell = 0;  // 0 until a child with a size is placed
  std::unordered_map<std::uint64_t, std::vector<TCommonChain*>> boxCells;
  std::unordered_map<std::uint64_t, std::vector<TCommonChain*>> firstCells;
  std::vector<TCommonChain*> wide;
  std::vector<TCommonChain*> loose;
  std::size_t count = 0;
  std::size_t countAtBuild = 0;
  std::uint64_t nextOrder = 0;

  static constexpr double kMaxCoord = 1e9;  // cell coordinates stay within Int32
  static constexpr double kMaxCells = 64;

  static Vec3f FirstPoint(const TCommonChain& c) {
    const TCommonGraphObj* f = c.FirstEntity();
    return f ? f->GetStart() : kUndefinedPoint;
  }
  static double SizeOf(const TCommonChain& c) {
    const double w = static_cast<double>(c.MaxPt.x) - c.MinPt.x, h = static_cast<double>(c.MaxPt.y) - c.MinPt.y;
    const double s = std::max(w, h);
    return std::isfinite(s) && s > 0 ? s : 0;
  }
  bool CellOf(double x, double y, std::int64_t& ix, std::int64_t& iy) const {
    if (!(cell > 0)) return false;
    const double fx = std::floor(x / cell), fy = std::floor(y / cell);
    if (!(std::fabs(fx) < kMaxCoord) || !(std::fabs(fy) < kMaxCoord)) return false;
    ix = static_cast<std::int64_t>(fx);
    iy = static_cast<std::int64_t>(fy);
    return true;
  }
  static std::uint64_t Key(std::int64_t ix, std::int64_t iy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) | static_cast<std::uint32_t>(iy);
  }
  // The cells of c's box; false when it has none (not finite, or empty).
  bool BoxCells(const TCommonChain& c, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1, std::int64_t& y1) const {
    if (!(c.MinPt.x <= c.MaxPt.x && c.MinPt.y <= c.MaxPt.y)) return false;
    return CellOf(c.MinPt.x, c.MinPt.y, x0, y0) && CellOf(c.MaxPt.x, c.MaxPt.y, x1, y1);
  }

  // Where a chain goes; Remove recomputes the same from the same fields.
  template <class Op>
  void Place(TCommonChain* c, Op&& op) {
    bool isLoose = false;
    std::int64_t x0, y0, x1, y1;
    if (!BoxCells(*c, x0, y0, x1, y1)) {
      isLoose = true;
    } else if (static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) > kMaxCells) {
      op(wide, c);
    } else {
      for (std::int64_t ix = x0; ix <= x1; ++ix)
        for (std::int64_t iy = y0; iy <= y1; ++iy) op(boxCells[Key(ix, iy)], c);
    }
    const Vec3f f = FirstPoint(*c);
    std::int64_t fx, fy;
    if (CellOf(f.x, f.y, fx, fy)) op(firstCells[Key(fx, fy)], c);
    else isLoose = true;
    if (isLoose) op(loose, c);
  }

  void Insert(TCommonChain* c) {
    if (!(cell > 0)) cell = SizeOf(*c);
    Place(c, [](std::vector<TCommonChain*>& v, TCommonChain* x) { v.push_back(x); });
  }

  void Add(TCommonChain* c, const std::vector<std::unique_ptr<TCommonChain>>& all) {
    c->nestOrder_ = nextOrder++;
    ++count;
    Insert(c);
    const std::size_t odd = wide.size() + loose.size();
    if (odd > 64 && odd * 8 > count && count >= 2 * countAtBuild) Rebuild(all);
  }

  void Remove(TCommonChain* c) {
    --count;
    Place(c, [](std::vector<TCommonChain*>& v, TCommonChain* x) { std::erase(v, x); });
  }

  // A new grid for the children as they are now (their order kept).
  void Rebuild(const std::vector<std::unique_ptr<TCommonChain>>& all) {
    std::vector<double> sizes;
    for (const auto& c : all) {
      if (!c) continue;
      if (const double s = SizeOf(*c); s > 0) sizes.push_back(s);
    }
    if (!sizes.empty()) {
      const std::size_t at = sizes.size() * 3 / 4;
      std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(at), sizes.end());
      cell = sizes[at];
    }
    boxCells.clear();
    firstCells.clear();
    wide.clear();
    loose.clear();
    countAtBuild = count;
    for (const auto& c : all) {
      if (c) Insert(c.get());
    }
  }

  static void InListOrder(std::vector<TCommonChain*>& v) {
    std::sort(v.begin(), v.end(), [](const TCommonChain* a, const TCommonChain* b) {
      return a->nestOrder_ < b->nestOrder_;
    });
    v.erase(std::unique(v.begin(), v.end()), v.end());
  }

  // The children whose box passes Contains' box test for t, in list order.
  std::vector<TCommonChain*> BoxesHolding(const Vec3f& t) const {
    std::vector<TCommonChain*> out;
    auto take = [&](const std::vector<TCommonChain*>& v) {
      for (TCommonChain* c : v) {
        if (c->MinPt.x < t.x && t.x <= c->MaxPt.x && c->MinPt.y <= t.y && t.y <= c->MaxPt.y) out.push_back(c);
      }
    };
    std::int64_t ix, iy;
    if (CellOf(t.x, t.y, ix, iy)) {
      if (auto it = boxCells.find(Key(ix, iy)); it != boxCells.end()) take(it->second);
    }
    take(wide);
    take(loose);
    InListOrder(out);
    return out;
  }

  // The children whose first point passes the box test of `c`'s Contains,
  // in list order.
  std::vector<TCommonChain*> FirstPointsIn(const TCommonChain& c) const {
    std::vector<TCommonChain*> out;
    auto take = [&](const std::vector<TCommonChain*>& v) {
      for (TCommonChain* child : v) {
        const Vec3f f = FirstPoint(*child);
        if (c.MinPt.x < f.x && f.x <= c.MaxPt.x && c.MinPt.y <= f.y && f.y <= c.MaxPt.y) out.push_back(child);
      }
    };
    std::int64_t x0, y0, x1, y1;
    if (BoxCells(c, x0, y0, x1, y1) &&
        static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1) <= static_cast<double>(firstCells.size())) {
      for (std::int64_t ix = x0; ix <= x1; ++ix)
        for (std::int64_t iy = y0; iy <= y1; ++iy) {
          if (auto it = firstCells.find(Key(ix, iy)); it != firstCells.end()) take(it->second);
        }
    } else {
      for (const auto& [key, v] : firstCells) take(v);
    }
    take(loose);
    InListOrder(out);
    return out;
  }
};

}  // namespace qm
