#pragma once
// A small drawing for the foreign-format writers' round trips, in
// millimetres (unit factor 1): a closed outline of lines and a half circle
// on "CUT" (colour 13); a circle and a lone quarter arc on "ENGRAVE"
// (colour 2).
#include <memory>

#include "common/common_objects.h"
#include "common/mailbox_file.h"

namespace qm::exchange::formats::testing {

inline std::unique_ptr<TCommonGalaxy> MakePlate() {
  auto g = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  {
    auto group = std::make_unique<TCommonGroup>("CUT", 0, 13);
    auto chain = std::make_unique<TCommonChain>(0, 0, 13, nullptr);
    chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{20, 0, 0}));
    chain->AddEntity(std::make_unique<TCommonArc>(Vec3f{20, 0, 0}, 0, 1.0f, Vec3f{20, 10, 0}));
    chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{20, 10, 0}, 0, Vec3f{0, 10, 0}));
    chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 10, 0}, 0, Vec3f{0, 0, 0}));
    group->AddChain(std::move(chain), false);
    g->AddGroup(std::move(group));
  }
  {
    auto group = std::make_unique<TCommonGroup>("ENGRAVE", 0, 2);
    auto circle = std::make_unique<TCommonChain>(0, 0, 2, nullptr);
    circle->AddEntity(std::make_unique<TCommonCircle>(Vec3f{10, 5, 0}, 0, 3.0f));
    group->AddChain(std::move(circle), false);
    auto arc = std::make_unique<TCommonChain>(0, 0, 2, nullptr);
    // A clockwise quarter arc from (30, 10) to (40, 0) about (30, 0).
    arc->AddEntity(std::make_unique<TCommonArc>(Vec3f{30, 10, 0}, 0, -0.41421356f, Vec3f{40, 0, 0}));
    group->AddChain(std::move(arc), false);
    g->AddGroup(std::move(group));
  }
  return g;
}

}  // namespace qm::exchange::formats::testing
