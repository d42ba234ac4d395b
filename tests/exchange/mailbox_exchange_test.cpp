// The mail-box exchange: drawing entities into common geometry, the export
// of the marking and the import of a file into the drawing.
#include "exchange/mailbox_exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/galaxy_fixtures.h"
#include "common/mailbox_file.h"
#include "common/settings.h"
#include "model/arc.h"
#include "model/chains.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "test_support.h"

namespace qm {
namespace {

using test::TempDir;

// Counting SetModified calls lets the tests assert that an import that changes nothing never flags
// the drawing as modified.
struct CountingHost : TLayoutHost {
  int modified = 0;
  void SetModified() override { ++modified; }
};

class MailboxExchangeTest : public ::testing::Test {
 protected:
  // Both layout and chains read the fixture's settings. The settings member is declared before
  // them, so its address is valid here.
  MailboxExchangeTest() {
    layout.SetSettings(&settings);
    chains.SetSettings(&settings);
  }

  // Layers are only appended up to index, and only new ones get name and colour. A layer that
  // already exists keeps its own, so calling Layer(0, "L1", 3) only has an effect before anything
  // else has created layer 0.
  TCadGroup* Layer(int index, const char* name = "", std::int16_t colour = 1) {
    while (layout.LayerCount() <= index) layout.AddLayer(name, colour);
    return layout.LayerAt(index);
  }
  // An entity on the layer, marked (and in the mark group) when asked.
  TCadObj* Put(std::unique_ptr<TCadObj> e, int layer, bool mark = true) {
    Layer(layer);
    // The layer index is set on the entity itself before insertion. The mark group is passed to
    // InsertIntoLayer whether or not the entity is marked.
    e->SetLayer(static_cast<std::int16_t>(layer));
    if (mark) e->SetFlag(ofMarked, true);
    return layout.InsertIntoLayer(std::move(e), &marked);
  }
  TCadObj* PutLine(TPointD a, TPointD b, int layer = 0, bool mark = true) {
    return Put(std::make_unique<TCadLine>(a, b), layer, mark);
  }
  exchange::TExportReport Export(bool nest = false) {
    // The nest flag and the settings' chain tolerance go straight through to ExportMarked, and the
    // file goes to path as it stands at call time.
    return exchange::ExportMarked(layout, marked, chains, path, nest, settings.chainTolerance);
  }
  std::unique_ptr<TCommonGalaxy> ReadBack() {
    TCommonReadResult r = LoadCommonFile(path, true);
    // Passing true to LoadCommonFile is part of this read-back; any nonzero result fails the test
    // with the loader's message.
    EXPECT_EQ(r.result, 0) << r.message;
    return std::move(r.galaxy);
  }

  ModelSettings settings;
  CountingHost host;
  TCadLayout layout{&host};
  TMarkGroup marked;
  TCadChainGroup chains;
  TempDir dir;
  // Tests may reassign path before exporting, for example to a directory that does not exist.
  std::string path = exchange::MailBoxFile(dir.path(), exchange::kMailDat);
};

std::vector<const TCommonChain*> TopChains(const TCommonGroup& g) {
  std::vector<const TCommonChain*> out;
  // Only the root's direct children are returned. Chains nested under them, such as holes, are not
  // included.
  for (const auto& c : g.Root().Children()) out.push_back(c.get());
  return out;
}

// What each drawing entity appends to the chain being exported, both ways.
TEST(ExportCommon, EntitiesAppendTheirEquivalentInTheChainsDirection) {
  // The chain-direction bit decides the endpoint order. Going backwards swaps the ends and negates
  // an arc's bulge, because the turn reverses. The circle about (5,1) with radius 2 becomes two
  // half arcs of bulge 1, (7,1) to (3,1) and back, even with the backward bit. The return value is
  // the number of objects appended.
  struct Case {
    const char* what;
    std::unique_ptr<TCadObj> entity;
    std::uint16_t chainBit;
    // (p1, p2, bulge) of each appended object; bulge NaN for a line
    std::vector<std::array<float, 5>> expected;
  };
  const float line = std::numeric_limits<float>::quiet_NaN();
  Case cases[] = {
      {"line forwards", std::make_unique<TCadLine>(TPointD{1, 2}, TPointD{3, 4}), ofChainFwd, {{1, 2, 3, 4, line}}},
      {"line backwards", std::make_unique<TCadLine>(TPointD{1, 2}, TPointD{3, 4}), ofChainBack, {{3, 4, 1, 2, line}}},
      {"arc forwards", std::make_unique<TCadArc>(TPointD{0, 0}, TPointD{2, 0}, 0.5), ofChainFwd, {{0, 0, 2, 0, 0.5f}}},
      {"arc backwards", std::make_unique<TCadArc>(TPointD{0, 0}, TPointD{2, 0}, 0.5), ofChainBack,
       {{2, 0, 0, 0, -0.5f}}},
      {"circle", std::make_unique<TCadCirc>(TPointD{5, 1}, 2), ofChainBack, {{7, 1, 3, 1, 1}, {3, 1, 7, 1, 1}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.entity->SetFlag(c.chainBit, true);
    TCommonChain chain(0, 0, 0, nullptr);
    EXPECT_EQ(c.entity->ExportCommon(chain), static_cast<int>(c.expected.size()));
    ASSERT_EQ(chain.Entities().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const TCommonGraphObj& e = *chain.Entities()[i];
      const auto& x = c.expected[i];
      EXPECT_EQ(e.P1, (Vec3f{x[0], x[1], 0}));
      EXPECT_EQ(e.P2, (Vec3f{x[2], x[3], 0}));
      if (std::isnan(x[4])) {
        EXPECT_EQ(e.ClassKind(), kCommonLine);
      } else {
        ASSERT_EQ(e.ClassKind(), kCommonArc);
        EXPECT_EQ(static_cast<const TCommonArc&>(e).Bulge, x[4]);
      }
    }
  }
  TCadLayout layout;
  TCommonChain chain(0, 0, 0, nullptr);
  // A layout itself has no geometric equivalent, so it appends nothing and reports NotAvailable.
  EXPECT_EQ(layout.ExportCommon(chain), NotAvailable);
  EXPECT_EQ(chain.EntityCount(), 0);
}

TEST_F(MailboxExchangeTest, OneLineOnLayerL1IsTheReferenceFile) {
  Layer(0, "L1", 3);
  PutLine({1.5, 2.25}, {10, 5});
  const exchange::TExportReport r = Export();
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.chains, 1);
  const std::string bytes = test::ReadFile(path);
  // The file must match the fixture galaxy byte for byte, 1219 bytes long.
  ASSERT_EQ(bytes.size(), 1219u);
  EXPECT_EQ(bytes, WriteCommonGeometry(*fixtures::OneLineGalaxy()));
  // The chains are dissolved again.
  EXPECT_EQ(chains.Count(), 0);
  // Export builds chains only for its own duration, so no entity keeps its chain-forward flag
  // afterwards.
  EXPECT_FALSE(layout.LayerAt(0)->Members().At(0)->IsChainFwd());
}

// Every marked entity is exported, wherever it was marked from: lines
// marked by separate bands far apart (and so never in one band) both go.
TEST_F(MailboxExchangeTest, EveryMarkedEntityIsExported) {
  // Only the two marked lines count. Their distance apart shows marking, not position, selects
  // them.
  PutLine({0, 0}, {1, 0});
  PutLine({1000, 1000}, {1001, 1000});
  PutLine({500, 500}, {501, 500}, 0, false);
  EXPECT_EQ(Export().chains, 2);
  auto g = ReadBack();
  ASSERT_EQ(g->GroupTotal(), 1);
  EXPECT_EQ(g->CountEntities(), 2);
}

TEST_F(MailboxExchangeTest, GroupsFollowTheLayerOrder) {
  for (int i = 0; i < 4; ++i) Layer(i, ("Layer no " + std::to_string(i)).c_str(), static_cast<std::int16_t>(10 + i));
  PutLine({0, 0}, {1, 0}, 3);
  PutLine({5, 0}, {6, 0}, 1);
  // Layer 3's lines (0,0)–(1,0) and (6,0)–(7,0) do not touch, so they form two chains numbered 0
  // and 1. Layer 1's group still comes first, because groups follow layer index and not insertion
  // order.
  PutLine({6, 0}, {7, 0}, 3);
  Export();
  auto g = ReadBack();
  ASSERT_EQ(g->GroupTotal(), 2);
  EXPECT_EQ(g->Groups()[0]->Name, "Layer no 1");
  EXPECT_EQ(g->Groups()[0]->Colour, 11);
  EXPECT_EQ(g->Groups()[1]->Name, "Layer no 3");
  EXPECT_EQ(g->Groups()[1]->Root().ChildCount(), 2);
  EXPECT_EQ(g->Groups()[1]->Root().Children()[1]->Number, 1);
}

// The galaxy without the file is what the file holds, and building it
// dissolves the chains as the export does.
TEST_F(MailboxExchangeTest, MarkedGalaxyIsTheExportedGalaxy) {
  for (int i = 0; i < 3; ++i) Layer(i, ("L" + std::to_string(i)).c_str());
  PutLine({0, 0}, {1, 0}, 2);
  PutLine({5, 0}, {6, 0}, 1);
  PutLine({6, 0}, {7, 0}, 2);
  Export();
  const std::string file = DumpText(*ReadBack());
  // The lines (5,0)–(6,0) and (6,0)–(7,0) touch but lie on different layers, so each line is its
  // own chain and there are three.
  exchange::TMarkedGalaxy made = exchange::MarkedGalaxy(layout, marked, chains, {false, settings.chainTolerance});
  EXPECT_EQ(made.chains, 3);
  EXPECT_EQ(DumpText(*made.galaxy), file);
  EXPECT_EQ(chains.Count(), 0);
  exchange::TMarkedGalaxy two =
      exchange::MarkedGalaxyOfLayers(layout, marked, chains, {2}, {false, settings.chainTolerance});
  ASSERT_EQ(two.galaxy->GroupTotal(), 1);
  EXPECT_EQ(two.galaxy->Groups()[0]->Name, "L2");
}

// The chains are grown within the chain tolerance in drawing units, and
// joined with the same value, in inches as in millimetres.
TEST_F(MailboxExchangeTest, ASquareThatChainsClosedIsExportedClosed) {
  struct Case {
    double unitFactor, gap;
    bool closed;
  } cases[] = {{1, 0.0005, true}, {25.4, 0.0005, true}, {25.4, 0.002, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit factor " << c.unitFactor << " gap " << c.gap);
    settings.unitFactor = c.unitFactor;
    layout.Clear();
    marked.ClearMarked();
    PutLine({0, 0}, {10, 0});
    PutLine({10, 0}, {10, 10});
    PutLine({10, 10}, {0, 10});
    PutLine({0, 10}, {c.gap, 0});
    ASSERT_EQ(Export(true).result, 0);
    auto g = ReadBack();
    ASSERT_EQ(g->GroupTotal(), 1);
    const auto top = TopChains(*g->Groups()[0]);
    ASSERT_EQ(top.size(), 1u);
    // A closed chain has equal ends and a nonzero Direction, while an open one has Direction 0.
    EXPECT_EQ(top[0]->P1 == top[0]->P2, c.closed);
    EXPECT_EQ(top[0]->Direction != 0, c.closed);
  }
}

TEST_F(MailboxExchangeTest, NestedExportPutsTheHoleBelowTheOutline) {
  PutLine({0, 0}, {10, 0});
  PutLine({10, 0}, {10, 10});
  PutLine({10, 10}, {0, 10});
  PutLine({0, 10}, {0, 0});
  Put(std::make_unique<TCadCirc>(TPointD{5, 5}, 2), 0);
  ASSERT_EQ(Export(true).result, 0);
  auto g = ReadBack();
  const auto top = TopChains(*g->Groups()[0]);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0]->EntityCount(), 4);
  ASSERT_EQ(top[0]->ChildCount(), 1);
  // The circle inside the square exports as two half arcs, nested one level below the outline.
  EXPECT_EQ(top[0]->Children()[0]->EntityCount(), 2);
  EXPECT_EQ(top[0]->Children()[0]->Level, 2);
}

TEST_F(MailboxExchangeTest, AFailedWriteIsReported) {
  PutLine({0, 0}, {1, 0});
  // Writing into a directory that does not exist must fail with a message, yet still dissolve the
  // temporary chains.
  path = dir / "no such directory/mail.dat";
  const exchange::TExportReport r = Export();
  EXPECT_NE(r.result, 0);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(chains.Count(), 0);
}

// ---- import ------------------------------------------------------------------------------------

// A galaxy of groups, each a chain of lines (x, 0)–(x + 1, 0).
std::unique_ptr<TCommonGalaxy> Groups(std::vector<std::pair<std::string, int>> groups) {
  // Each group has colour 7 and a single chain of unit lines along x, starting at x = 0.
  auto g = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  for (const auto& [name, lines] : groups) {
    auto group = std::make_unique<TCommonGroup>(name, 0, 7);
    auto chain = std::make_unique<TCommonChain>(0, 0, 7, nullptr);
    for (int i = 0; i < lines; ++i)
      chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{float(i), 0, 0}, 0, Vec3f{float(i + 1), 0, 0}));
    group->AddChain(std::move(chain), false);
    g->AddGroup(std::move(group));
  }
  return g;
}

// The layer rule: where each group goes, by the state of the current layer.
TEST_F(MailboxExchangeTest, GroupsGoIntoLayersByTheLayerRule) {
  // Group Gi has i + 2 lines. A single group always goes into the current layer "Mine". Two groups
  // get new layers named after them: appended after "Mine" when it is in use, or in its place when
  // it is empty. New layers take the group colour 7.
  struct Case {
    const char* what;
    int groups;
    bool currentHasMembers;
    std::vector<std::string> layers;  // names afterwards
    std::vector<int> members;         // per layer afterwards
  } cases[] = {
      {"one group, current layer in use", 1, true, {"Mine"}, {3}},
      {"one group, empty current layer", 1, false, {"Mine"}, {2}},
      {"two groups, current layer in use", 2, true, {"Mine", "G0", "G1"}, {1, 2, 3}},
      {"two groups, empty current layer", 2, false, {"G0", "G1"}, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layout.Clear();
    marked.ClearMarked();
    Layer(0, "Mine");
    TCadObj* old = c.currentHasMembers ? PutLine({50, 50}, {60, 50}) : nullptr;
    std::vector<std::pair<std::string, int>> spec;
    for (int i = 0; i < c.groups; ++i) spec.emplace_back("G" + std::to_string(i), i + 2);
    ASSERT_EQ(SaveCommonFile(path, Groups(spec).get()), 0);
    const exchange::TImportReport r = exchange::ImportCommonFile(layout, path, marked);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(r.imported);
    ASSERT_EQ(layout.LayerCount(), static_cast<int>(c.layers.size()));
    int total = 0;
    for (int i = 0; i < layout.LayerCount(); ++i) {
      EXPECT_EQ(layout.LayerAt(i)->Name(), c.layers[i]);
      EXPECT_EQ(layout.LayerAt(i)->MemberCount(), c.members[i]);
      if (c.layers[i][0] == 'G') {
        EXPECT_EQ(layout.LayerAt(i)->ColorIndex(), 7);
      }
      total += layout.LayerAt(i)->MemberCount();
    }
    // The new entities are marked and the only ones marked.
    EXPECT_EQ(r.created, total - (old ? 1 : 0));
    EXPECT_EQ(marked.MemberCount(), r.created);
    if (old) {
      EXPECT_FALSE(old->IsMarked());
    }
    marked.ForEachMember([&](TCadObj& e) {
      // The low flag byte of an imported entity must be exactly visible plus marked. Its layer
      // index must match its owning layer.
      EXPECT_EQ(e.Flags() & 0xFF, ofVisible | ofMarked);
      EXPECT_EQ(e.Layer(), layout.IndexOfLayer(e.Owner()));
    });
  }
}

TEST_F(MailboxExchangeTest, ReimportGivesTheSameEntitiesAndCirclesAsTwoArcs) {
  PutLine({0, 0}, {10, 0});
  PutLine({10, 0}, {10, 10});
  Put(std::make_unique<TCadArc>(TPointD{10, 10}, TPointD{0, 10}, 0.3), 0);
  Put(std::make_unique<TCadCirc>(TPointD{50, 50}, 5), 0);
  ASSERT_EQ(Export().result, 0);
  TCadLayout fresh;
  TMarkGroup freshMarks;
  const exchange::TImportReport r = exchange::ImportCommonFile(fresh, path, freshMarks);
  ASSERT_TRUE(r.imported);
  ASSERT_EQ(fresh.LayerCount(), 1);
  EXPECT_EQ(r.created, 5);
  EXPECT_EQ(freshMarks.MemberCount(), 5);
  // The circle comes back as two arcs, so four entities become five, and the counts 2, 3, 0 leave
  // no circle.
  EXPECT_EQ(fresh.LayerAt(0)->CountByClass(), (TClassCounts{2, 3, 0}));
}

// Nothing the drawing can hold: no layer, no mark, no modification changes.
TEST_F(MailboxExchangeTest, AFileWithoutDrawableEntitiesChangesNothing) {
  struct Case {
    const char* what;
    std::unique_ptr<TCommonGraphObj> entity;
    int dropped;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Circles, points and 5X lines are ignored without being counted as dropped. The infinite line
  // and the NaN-bulge arc count as one drop per copy. The layout is not reset between cases, so
  // each case also checks that the earlier ones left nothing behind.
  Case cases[] = {
      {"circle", std::make_unique<TCommonCircle>(Vec3f{0, 0, 0}, 0, 2.0f), 0},
      {"point", std::make_unique<TCommonPoint>(Vec3f{1, 1, 0}, 0), 0},
      {"vectors", std::make_unique<TCommon5XLine>(Vec3f{}, Vec3f{}, Vec3f{}, 0, Vec3f{1, 0, 0}), 0},
      {"line beyond range", std::make_unique<TCommonLine>(Vec3f{inf, 0, 0}, 0, Vec3f{1, 0, 0}), 1},
      {"arc with NaN bulge", std::make_unique<TCommonArc>(Vec3f{}, 0, std::nanf(""), Vec3f{1, 0, 0}), 1},
  };
  Layer(0, "Two");
  Layer(1, "Mine");
  TCadObj* old = PutLine({0, 0}, {1, 0}, 1);
  host.modified = 0;
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCommonGalaxy g(0, kCommonVersionExport);
    for (int i = 0; i < 2; ++i) {
      auto group = std::make_unique<TCommonGroup>("G", 0, 1);
      auto chain = std::make_unique<TCommonChain>(0, 0, 1, nullptr);
      // Each of the two groups needs its own copy, since the case keeps ownership of its entity.
      chain->AddEntity(c.entity->Clone(false));
      group->AddChain(std::move(chain), false);
      g.AddGroup(std::move(group));
    }
    ASSERT_EQ(SaveCommonFile(path, &g), 0);
    const exchange::TImportReport r = exchange::ImportCommonFile(layout, path, marked);
    EXPECT_EQ(r.result, 0);
    EXPECT_FALSE(r.imported);
    EXPECT_EQ(r.created, 0);
    EXPECT_EQ(r.droppedEntities, 2 * c.dropped);
    EXPECT_EQ(layout.LayerCount(), 2);
    EXPECT_EQ(layout.LayerAt(0)->Name(), "Two");
    EXPECT_EQ(layout.CurrentLayer()->Name(), "Mine");
    EXPECT_TRUE(old->IsMarked());
    EXPECT_EQ(marked.MemberCount(), 1);
    EXPECT_EQ(host.modified, 0);
  }
}

TEST_F(MailboxExchangeTest, ADamagedFileChangesNothing) {
  Layer(0, "L1", 3);
  TCadObj* old = PutLine({1.5, 2.25}, {10, 5});
  ASSERT_EQ(Export().result, 0);
  std::string bytes = test::ReadFile(path);
  // The line's tag (byte 591 of the one-line file) becomes one no list allows.
  const std::int16_t unknown = 3001;
  // The tag is overwritten in host byte order. The loader must then name both the value 3001 and
  // the offset 591.
  std::memcpy(bytes.data() + 591, &unknown, 2);
  test::WriteFile(path, bytes);
  host.modified = 0;

  // A damaged file, a missing file and a wildcard name must all return -1 and leave layers,
  // entities, marks and the modified count unchanged.
  for (const std::string& file : {path, dir / "missing.dat", dir / "mail*.dat"}) {
    SCOPED_TRACE(file);
    const exchange::TImportReport r = exchange::ImportCommonFile(layout, file, marked);
    EXPECT_EQ(r.result, -1);
    EXPECT_FALSE(r.imported);
    EXPECT_FALSE(r.message.empty());
    EXPECT_EQ(layout.LayerCount(), 1);
    EXPECT_EQ(layout.EntityCount(), 1);
    EXPECT_TRUE(old->IsMarked());
    EXPECT_EQ(marked.MemberCount(), 1);
    EXPECT_EQ(host.modified, 0);
    if (file == path) {
      EXPECT_NE(r.message.find("3001"), std::string::npos) << r.message;
      EXPECT_NE(r.message.find("591"), std::string::npos) << r.message;
    }
  }
}

TEST_F(MailboxExchangeTest, GroupsNeedingTooManyLayersAreRefusedWhole) {
  auto g = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  // The loop makes one group more than kMaxLayers. AppendGroup is used here while the other
  // galaxies use AddGroup.
  for (int i = 0; i <= TCadLayout::kMaxLayers; ++i) {
    auto group = std::make_unique<TCommonGroup>("G", 0, 1);
    auto chain = std::make_unique<TCommonChain>(0, 0, 1, nullptr);
    chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{}, 0, Vec3f{1, 0, 0}));
    group->AddChain(std::move(chain), false);
    g->AppendGroup(std::move(group));
  }
  // The refusal is all or nothing: no layer is created at all.
  const exchange::TImportReport r = exchange::ImportGalaxy(layout, *g, marked);
  EXPECT_EQ(r.result, -1);
  EXPECT_FALSE(r.imported);
  EXPECT_EQ(layout.LayerCount(), 0);
  EXPECT_EQ(host.modified, 0);
}

TEST_F(MailboxExchangeTest, ASplineComesBackAsArcs) {
  // A quarter of the unit circle as a conic: one arc.
  auto g = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  auto group = std::make_unique<TCommonGroup>("S", 0, 1);
  auto chain = std::make_unique<TCommonChain>(0, 0, 1, nullptr);
  // The ends are (1,0) and (0,1) with control point (1,1), and the weight √0.5 is cos 45°, which
  // makes the conic exactly a quarter of the unit circle. z = 3 is dropped in the drawing.
  chain->AddEntity(std::make_unique<TCommonSpline>(Vec3f{1, 0, 3}, 0, std::sqrt(0.5f), Vec3f{0, 1, 3},
                                                   Vec3f{1, 1, 3}));
  group->AddChain(std::move(chain), false);
  g->AddGroup(std::move(group));
  const exchange::TImportReport r = exchange::ImportGalaxy(layout, *g, marked);
  ASSERT_TRUE(r.imported);
  ASSERT_EQ(layout.EntityCount(), r.created);
  TPointD at{1, 0};
  // Every imported entity is an arc, and each starts where the previous one ended, so the chain
  // runs unbroken from (1,0) to (0,1).
  layout.LayerAt(0)->ForEachMember([&](TCadObj& e) {
    ASSERT_EQ(e.ClassTag(), TClassTag::Arc);
    EXPECT_NEAR(e.P1().x, at.x, 1e-6);
    EXPECT_NEAR(e.P1().y, at.y, 1e-6);
    at = e.P2();
  });
  EXPECT_NEAR(at.x, 0, 1e-6);
  EXPECT_NEAR(at.y, 1, 1e-6);
  EXPECT_GT(host.modified, 0);
}

}  // namespace
}  // namespace qm
