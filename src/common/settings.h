#pragma once
// The configuration values that geometry code below the application needs:
// entities (end matching, the smallest arc), the common geometry objects and
// the chains. Each workspace (the window's, a script session's) keeps its
// own and hands it to its layout; an entity reads it through its layout,
// and code working on entities outside a layout is given it.
namespace qm {

struct ModelSettings {
  double chainTolerance = 0.001;  // Chain_Tol: end points within it match (MatchEnd)
  double unitFactor = 1;          // 1 for millimetres, 25.4 for inches (smallest arc radius)
};
// What an entity outside any layout works with.
inline constexpr ModelSettings kDefaultModelSettings{};

}  // namespace qm
