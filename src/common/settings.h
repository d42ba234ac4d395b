#pragma once
// The configuration values that geometry code below the application needs:
// entities (end matching, the smallest arc), the common geometry objects and
// the chains. One process-wide record, so the model and the common geometry
// read one value; the workspace copies the configuration into it at start-up
// and after every reload, and tests set it directly.
namespace qm {

struct ModelSettings {
  double chainTolerance = 0.001;  // Chain_Tol: end points within it match (MatchEnd)
  double unitFactor = 1;          // 1 for millimetres, 25.4 for inches (smallest arc radius)
};
ModelSettings& CurrentModelSettings();

}  // namespace qm
