#pragma once
// Topology of a scale's outline: how many closed contours its lines and
// arcs form, and whether every end meets exactly one other end.
#include <cmath>
#include <map>
#include <vector>

#include "text/rulers/ruler.h"

namespace qm::text::testing {

struct TTopology {
  int lines = 0, arcs = 0, circles = 0;
  int contours = 0;     // connected pieces of lines and arcs
  int looseEnds = 0;    // ends met by no other end, or by more than one
  bool arcsTrue = true; // every arc's ends lie on its circle
};

inline TTopology Topology(const TOutline& outline) {
  TTopology t;
  std::vector<TPointD> vertex;
  const auto id = [&](TPointD p) {
    for (std::size_t i = 0; i < vertex.size(); ++i)
      if (std::hypot(vertex[i].x - p.x, vertex[i].y - p.y) < 1e-6) return static_cast<int>(i);
    vertex.push_back(p);
    return static_cast<int>(vertex.size()) - 1;
  };
  std::vector<std::pair<int, int>> edges;
  for (const TOutlinePiece& p : outline) {
    if (p.kind == TOutlinePiece::Kind::Circle) {
      ++t.circles;
      continue;
    }
    if (p.kind == TOutlinePiece::Kind::Line) ++t.lines;
    else {
      ++t.arcs;
      const double r = std::fabs(p.arc.Radius);
      for (TPointD e : {p.p1, p.p2})
        if (std::fabs(std::hypot(e.x - p.arc.Center.x, e.y - p.arc.Center.y) - r) > 1e-6) t.arcsTrue = false;
    }
    edges.push_back({id(p.p1), id(p.p2)});
  }
  std::vector<int> degree(vertex.size()), parent(vertex.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
  const auto find = [&](int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  for (auto [a, b] : edges) {
    ++degree[a];
    ++degree[b];
    parent[find(a)] = find(b);
  }
  std::map<int, int> roots;
  for (std::size_t i = 0; i < vertex.size(); ++i) {
    roots[find(static_cast<int>(i))] = 1;
    if (degree[i] != 2) ++t.looseEnds;
  }
  t.contours = static_cast<int>(roots.size());
  return t;
}

}  // namespace qm::text::testing
