#pragma once
// Small galaxies for the tests and the fuzzer's seeds.
#include <memory>

#include "common/common_objects.h"
#include "common/mailbox_file.h"

namespace qm::fixtures {

// A chain built as an export builds it: entities appended, joined, ends
// stored.
inline std::unique_ptr<TCommonChain> ExportedChain(const TCommonGroup& g) {
  return std::make_unique<TCommonChain>(g.ChainTotal(), 0, g.Colour, nullptr);
}

// One line (1.5, 2.25) → (10, 5) on layer "L1" of colour 3, as Copy writes
// it: 1219 bytes.
inline std::unique_ptr<TCommonGalaxy> OneLineGalaxy() {
  auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  auto group = std::make_unique<TCommonGroup>("L1", 0, 3);
  auto chain = ExportedChain(*group);
  chain->AppendEntity(std::make_unique<TCommonLine>(Vec3f{1.5f, 2.25f, 0}, 0, Vec3f{10, 5, 0}));
  chain->JoinAndStoreEnds(0.001f);
  group->AddChain(std::move(chain), false);
  galaxy->AddGroup(std::move(group));
  galaxy->RecalcExtent(false, false);
  return galaxy;
}

// A closed axis-parallel square of lines, counter-clockwise.
inline std::unique_ptr<TCommonChain> Square(float x0, float y0, float size, std::int32_t colour = 0) {
  auto c = std::make_unique<TCommonChain>(0, 0, colour, nullptr);
  const Vec3f a{x0, y0, 0}, b{x0 + size, y0, 0}, d{x0 + size, y0 + size, 0}, e{x0, y0 + size, 0};
  c->AddEntity(std::make_unique<TCommonLine>(a, 0, b));
  c->AddEntity(std::make_unique<TCommonLine>(b, 0, d));
  c->AddEntity(std::make_unique<TCommonLine>(d, 0, e));
  c->AddEntity(std::make_unique<TCommonLine>(e, 0, a));
  return c;
}

// Two groups: a nested tree of squares (levels 1–3), and a chain holding
// every entity kind with lead-in and lead-out lists; odd field values
// everywhere, so a reader or writer that drops one shows.
inline std::unique_ptr<TCommonGalaxy> EveryKindGalaxy() {
  auto galaxy = std::make_unique<TCommonGalaxy>(7, kCommonVersionExport);
  auto nested = std::make_unique<TCommonGroup>("Nested", 0, 5);
  nested->AddChain(Square(0, 0, 100), true);
  nested->AddChain(Square(10, 10, 50), true);
  nested->AddChain(Square(20, 20, 10), true);
  nested->AddChain(Square(200, 0, 10), true);
  nested->Style = 2;
  nested->Visible = 1;
  galaxy->AddGroup(std::move(nested));

  auto kinds = std::make_unique<TCommonGroup>("Every kind \xE9", -1, 12);
  auto chain = std::make_unique<TCommonChain>(0, 4, 12, nullptr);
  chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 1, Vec3f{10, 0, 0.5f}));
  chain->AddEntity(std::make_unique<TCommonArc>(Vec3f{10, 0, 0.5f}, 2, 0.41421356f, Vec3f{20, 10, 0}));
  chain->AddEntity(std::make_unique<TCommonSpline>(Vec3f{20, 10, 0}, 3, 0.7071f, Vec3f{30, 0, 0}, Vec3f{25, 15, 0}));
  chain->AddEntity(std::make_unique<TCommonCircle>(Vec3f{40, 0, 0}, 4, -2.5f));
  chain->AddEntity(std::make_unique<TCommonPoint>(Vec3f{50, 1, 2}, 5));
  chain->AddEntity(std::make_unique<TCommon5XLine>(Vec3f{50, 1, 2}, Vec3f{0, 0, -1}, Vec3f{0, 0, 1}, 6,
                                                   Vec3f{60, 1, 2}));
  chain->LeadIn().push_back(std::make_unique<TCommonLine>(Vec3f{-5, 0, 0}, 7, Vec3f{0, 0, 0}));
  chain->LeadOut().push_back(std::make_unique<TCommonArc>(Vec3f{60, 1, 2}, 8, -0.2f, Vec3f{65, 1, 2}));
  chain->LeadOut().push_back(std::make_unique<TCommonPoint>(Vec3f{65, 1, 2}, 9));
  chain->Entities()[0]->Ref = 11;
  chain->Entities()[1]->Mark = 12;
  kinds->AddChain(std::move(chain), false);
  kinds->Spare1 = 1;
  kinds->Spare2 = -2;
  kinds->Spare3 = 3;
  kinds->Ref = 99;
  kinds->Mark = -7;
  PutParamDouble(kinds->Params, 132, 2.0);
  galaxy->AddGroup(std::move(kinds));
  galaxy->Header.Reserved1[0] = 0xAB;
  galaxy->Header.Reserved2[23] = 0xCD;
  return galaxy;
}

}  // namespace qm::fixtures
