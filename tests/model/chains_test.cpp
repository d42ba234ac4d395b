// Chains: growth, consolidation, the chains of the marking and the chained
// marking of a layout.
#include "model/chains.h"

#include <algorithm>
#include <random>

#include "model/layout.h"
#include "model_fixture.h"

namespace qm::test {
namespace {

class ChainTest : public ModelTest {
 protected:
  ChainTest() {
    layout.SetSettings(&settings);
    group.SetSettings(&settings);
  }
  TCadObj* Line(TPointD a, TPointD b, int layer = 0) {
    while (layout.LayerCount() <= layer) layout.AddLayer("", 1);
    TCadObj* e = layout.LayerAt(layer)->InsertMember(std::make_unique<TCadLine>(a, b));
    e->SetLayer(static_cast<std::int16_t>(layer));
    return e;
  }
  TCadObj* Circle(TPointD c, double r) {
    if (layout.LayerCount() == 0) layout.AddLayer("", 1);
    return layout.LayerAt(0)->InsertMember(std::make_unique<TCadCirc>(c, r));
  }
  // The chain from the entity among all members of layer 0 and 1.
  TCadChain* ChainFrom(TCadObj* e) {
    std::vector<TCadObj*> all;
    for (int i = 0; i < layout.LayerCount(); ++i)
      for (TCadObj* m : layout.LayerAt(i)->MemberList()) all.push_back(m);
    candidates = std::make_unique<TEndCells>(all, settings.chainTolerance);
    return group.BuildChainFrom(*candidates, *e, e->GetStartPoint());
  }
  static std::vector<const TCadObj*> Entities(const TCadChain& c) {
    std::vector<const TCadObj*> out;
    for (const TCadChnObj& e : c.Elements()) out.push_back(e.Entity);
    return out;
  }

  TCadLayout layout;
  TCadChainGroup group;
  std::unique_ptr<TEndCells> candidates;
};

TEST_F(ChainTest, TheTriangleClosesAndTheLastSideTurnsRound) {
  TCadObj* a = Line({0, 0}, {10, 0});
  TCadObj* b = Line({10, 0}, {10, 10});
  TCadObj* c = Line({0, 0}, {10, 10});
  TCadChain* chain = ChainFrom(a);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(Entities(*chain), (std::vector<const TCadObj*>{a, b, c}));
  EXPECT_TRUE(chain->IsClosed());
  EXPECT_TRUE(Ends(*c, {10, 10}, {0, 0}));
  for (const TCadChnObj& e : chain->Elements()) {
    EXPECT_EQ(e.Direction, ofChainFwd);
    EXPECT_TRUE(e.Entity->IsChainFwd() && e.Entity->IsVisited());
  }
  // Asking again for a chained entity dissolves its chain.
  EXPECT_EQ(group.BuildChainFrom(*candidates, *b, b->GetStartPoint()), nullptr);
  EXPECT_EQ(group.Count(), 0);
  for (const TCadObj* e : {a, b, c}) EXPECT_FALSE(e->IsChainFwd() || e->IsChainBack() || e->IsVisited());
}

TEST_F(ChainTest, EndsMeetStrictlyWithinTheTolerance) {
  struct Case {
    double tolerance, gap;
    int length;
  } cases[] = {{0.001, 0.0005, 2}, {0.001, 0.002, 1}, {0.25, 0.25, 1}, {0.25, 0.125, 2}, {0, 0, 1},
                 // a tolerance beyond the coordinates: the line alone counts as closed
                 {1e300, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " gap " << c.gap);
    settings.chainTolerance = c.tolerance;
    group.ClearChains();
    layout.Clear();
    TCadObj* a = Line({0, 0}, {10, 0});
    Line({10 + c.gap, 0}, {20, 0});
    ASSERT_NE(ChainFrom(a), nullptr);
    EXPECT_EQ(group.At(0)->Count(), c.length);
  }
}

TEST_F(ChainTest, CirclesAndOtherLayersNeverContinueAChain) {
  TCadObj* a = Line({0, 0}, {10, 0});
  Circle({20, 0}, 10);                 // passes through (10, 0)
  Line({10, 0}, {10, 10}, 1);          // same point, other layer
  TCadChain* chain = ChainFrom(a);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->Count(), 1);
  // A chain started at a circle is the circle alone, running forwards.
  TCadObj* circle = layout.LayerAt(0)->MemberList()[1];
  TCadChain* round = ChainFrom(circle);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->Count(), 1);
  EXPECT_EQ(round->At(0).Direction, ofChainFwd);
}

// Every join type, each from two chains built separately: the resulting run
// and the directions its elements are traversed in.
TEST_F(ChainTest, ConsolidateJoinsChainsWhoseEndsMeet) {
  struct Case {
    const char* name;
    TPointD c1, c2, q1, q2;   // chain C (built first), chain Q
    std::vector<int> order;   // 0 C's entity, 1 Q's entity
    std::vector<std::int16_t> directions;
  } cases[] = {
      {"end to start", {0, 0}, {1, 0}, {1, 0}, {2, 0}, {0, 1}, {4, 4}},
      {"end to end", {0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 1}, {4, 8}},
      {"start to start", {1, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 0}, {8, 4}},
      {"start to end", {1, 0}, {2, 0}, {0, 0}, {1, 0}, {1, 0}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    group.ClearChains();
    layout.Clear();
    TCadObj* ce = Line(c.c1, c.c2);
    TCadObj* qe = Line(c.q1, c.q2);
    // Built apart: each is a chain of itself.
    TEndCells alone({ce}, settings.chainTolerance), other({qe}, settings.chainTolerance);
    group.BuildChainFrom(alone, *ce, ce->GetStartPoint());
    group.BuildChainFrom(other, *qe, qe->GetStartPoint());
    ASSERT_EQ(group.Count(), 2);
    group.Consolidate();
    ASSERT_EQ(group.Count(), 1);
    const TCadChain& joined = *group.At(0);
    ASSERT_EQ(joined.Count(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(joined.At(i).Entity, c.order[static_cast<std::size_t>(i)] == 0 ? ce : qe) << i;
      EXPECT_EQ(joined.At(i).Direction, c.directions[static_cast<std::size_t>(i)]) << i;
    }
    EXPECT_EQ(group.FindChainOf(ce), &joined);
    EXPECT_EQ(group.FindChainOf(qe), &joined);
    EXPECT_EQ(joined.Order, 0);
    // The run is continuous: each element ends where the next starts.
    TPointD end = joined.ChainStart();
    for (const TCadChnObj& e : joined.Elements()) {
      const TPointD from = e.Direction == ofChainBack ? e.Entity->GetEndPoint() : e.Entity->GetStartPoint();
      EXPECT_TRUE(Near(from, end));
      end = e.Direction == ofChainBack ? e.Entity->GetStartPoint() : e.Entity->GetEndPoint();
    }
  }
}

// The chains of a shuffled, half-reversed marking of polygons: each polygon
// one closed chain, whatever order the marking holds them in.
TEST_F(ChainTest, TheMarkingsChainsAreItsOutlines) {
  // Outlines side by side, and outlines so far apart that their cells span
  // more than one 64-bit key (the index then sorts its cells another way).
  for (const double spread : {10.0, 1e15}) {
    SCOPED_TRACE(testing::Message() << "spread " << spread);
    layout.Clear();
    TMarkGroup marked;
    std::vector<TCadObj*> all;
    for (int p = 0; p < 20; ++p)
      for (int k = 0; k < 12; ++k) {
        const double a0 = k * 2 * M_PI / 12, a1 = (k + 1) * 2 * M_PI / 12;
        const TPointD o{(p % 2 ? -1 : 1) * p * spread, (p % 3) * spread};
        all.push_back(Line({o.x + 100 * std::cos(a0), o.y + 100 * std::sin(a0)},
                           {o.x + 100 * std::cos(a1), o.y + 100 * std::sin(a1)}));
      }
    std::mt19937 rng(7);
    std::shuffle(all.begin(), all.end(), rng);
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i % 2) all[i]->Reverse();
      all[i]->Mark();
      marked.AddMarked(all[i]);
    }
    group.BuildChainsOfMarked(marked, true);
    ASSERT_EQ(group.Count(), 20);
    for (const auto& chain : group.Chains()) {
      EXPECT_EQ(chain->Count(), 12);
      EXPECT_TRUE(chain->IsClosed());
    }
    group.ClearChains();
    for (const TCadObj* e : all) EXPECT_FALSE(e->IsChainFwd() || e->IsChainBack() || e->IsVisited());
  }
}

}  // namespace
}  // namespace qm::test
