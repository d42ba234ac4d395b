/*
 * Tests the drawing objects: arcs, chains, groups, conic spans, splines, the text dump and
 * drawing. Arcs are checked for when they count as straight and for how moving an end changes the
 * bulge. Chains are checked for direction, containment and the closing of small gaps. A group's
 * nesting is compared with a plain tree built beside it from the same random squares. Conic tests
 * turn arcs into rational quadratic spans and back, and the last tests read the text dump and the
 * calls a recording renderer receives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/conics.h"
#include "common/galaxy_fixtures.h"
#include "common/settings.h"

namespace qm {
namespace {

using fixtures::Square;

TEST(CommonArc, StraightLimits) {
  struct Case {
    const char* what;
    double unitFactor;
    float bulge;
    Vec3f p2;
    bool arc;
  };
  // The radius case: a chord of 0.0015 with bulge 1 is a half circle of radius 0.00075, under
  // 0.001; with unit factor 25.4 it becomes about 0.019 and counts as an arc.
  const Case cases[] = {
      {"bulge 1e-4 is straight", 1, 1e-4f, {100, 0, 0}, false},
      {"a larger bulge on a long chord is an arc", 1, 1.001e-4f, {100, 0, 0}, true},
      {"negative limit", 1, -1e-4f, {100, 0, 0}, false},
      {"radius below 0.001 is straight whatever the bulge", 1, 1.0f, {0.0015f, 0, 0}, false},
      {"the same radius in inches is an arc", 25.4, 1.0f, {0.0015f, 0, 0}, true},
      {"coincident ends", 1, 1.0f, {0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    TCommonArc arc({0, 0, 0}, 0, c.bulge, c.p2);
    TArcRec rec;
    EXPECT_EQ(arc.Geometry(rec, c.unitFactor), c.arc) << c.what;
    if (!c.arc) {
      // An arc that counts as straight reports its chord as its length.
      EXPECT_DOUBLE_EQ(arc.Length(), Distance3(arc.P1.D(), arc.P2.D())) << c.what;
    }
  }
}

// Moving an end keeps the centre: the bulge follows the new sweep.
TEST(CommonArc, MoveEndRecomputesTheBulge) {
  struct Case {
    const char* what;
    float bulge;
    Vec3f p2, moveTo;
    float expected;
  };
  // A bulge is tan(sweep/4), so tan(π/8) is a 90° arc from (1,0) around the origin; moving the end
  // to (−1,0) doubles the sweep to 180°, bulge tan 45° = 1.
  const float q = static_cast<float>(std::tan(Pi / 8));  // a quarter turn
  const Case cases[] = {
      {"180° counter-clockwise", q, {0, 1, 0}, {-1, 0, 0}, 1.0f},
      {"180° clockwise", -q, {0, -1, 0}, {-1, 0, 0}, -1.0f},
      {"a full turn", q, {0, 1, 0}, {1, 0, 0}, 0.0f},
  };
  for (const Case& c : cases) {
    TCommonArc arc({1, 0, 0}, 0, c.bulge, c.p2);
    arc.MoveEnd(c.moveTo);
    EXPECT_NEAR(arc.Bulge, c.expected, 1e-6) << c.what;
    EXPECT_EQ(arc.P2, c.moveTo) << c.what;
  }
}

// A drawing circle exports as two counter-clockwise half circles; chord
// angles make any closed two-entity chain +1, also traversed backwards.
TEST(CommonChain, ACircleIsPlusOneBothWays) {
  for (bool backwards : {false, true}) {
    TCommonChain c(0, 0, 0, nullptr);
    const Vec3f right{7, 2, 0}, left{3, 2, 0};
    if (!backwards) {
      c.AddEntity(std::make_unique<TCommonArc>(right, 0, 1.0f, left));
      c.AddEntity(std::make_unique<TCommonArc>(left, 0, 1.0f, right));
    } else {
      // Bulge −1 runs each half the other way round, yet the expected direction stays 1.
      c.AddEntity(std::make_unique<TCommonArc>(right, 0, -1.0f, left));
      c.AddEntity(std::make_unique<TCommonArc>(left, 0, -1.0f, right));
    }
    c.ComputeDirection();
    EXPECT_EQ(c.Direction, 1) << backwards;
  }
}

TEST(CommonChain, ComputeDirectionAndIsClosed) {
  auto ccw = Square(0, 0, 10);
  ccw->ComputeDirection();
  EXPECT_EQ(ccw->Direction, 1);
  // Square's first entity starts at the origin, so after reversal the first one runs from (0,0) up
  // to (0,10).
  ccw->SetDirection(-1);  // reverses the entities
  EXPECT_EQ(ccw->Entities()[0]->P1, (Vec3f{0, 0, 0}));
  EXPECT_EQ(ccw->Entities()[0]->P2, (Vec3f{0, 10, 0}));
  // Direction must be cleared first for ComputeDirection to report the reversed winding.
  ccw->Direction = 0;
  ccw->ComputeDirection();
  EXPECT_EQ(ccw->Direction, -1);

  TCommonChain open(0, 0, 0, nullptr);
  open.AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{1, 0, 0}));
  open.Direction = 1;
  EXPECT_FALSE(open.IsClosed(false));
  // IsClosed also clears the direction of an open chain.
  EXPECT_EQ(open.Direction, 0);
  EXPECT_TRUE(Square(0, 0, 1)->IsClosed(false));
}

TEST(CommonChain, ContainsOnTheExtentEdges) {
  auto sq = Square(0, 0, 10);
  sq->ComputeDirection();
  struct Case {
    Vec3f p;
    bool inside;
  };
  // Of the four edges of the square, only a point on the minimum x edge counts as outside.
  const Case cases[] = {
      {{5, 5, 0}, true},   {{0, 5, 0}, false},   // strict on the minimum x only
      {{10, 5, 0}, true},  {{5, 0, 0}, true},    {{5, 10, 0}, true},
      {{11, 5, 0}, false}, {{5, 10.5f, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(sq->Contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  sq->Direction = 0;  // an open chain contains nothing
  EXPECT_FALSE(sq->Contains({5, 5, 0}));
}

TEST(CommonChain, Join) {
  struct Case {
    const char* what;
    Vec3f lastEnd;
    std::int16_t direction;
    bool closes;
  };
  const Case cases[] = {
      {"a gap within the tolerance closes", {0.0005f, 0, 0}, 0, true},
      {"a gap beyond it stays open", {0.002f, 0, 0}, 0, false},
      {"a gap in z alone stays open", {0, 0, 0.002f}, 0, false},
      {"a chain with a direction always closes", {0.5f, 0, 0}, 1, true},
  };
  for (const Case& c : cases) {
    TCommonChain chain(0, 0, 0, nullptr);
    chain.AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{10, 0, 0}));
    // The second entity starts 0.0004 off the first one's end, inside the tolerance of 0.001, so
    // it is snapped onto (10,0,0) in every case.
    chain.AddEntity(std::make_unique<TCommonLine>(Vec3f{10, 0.0004f, 0}, 0, Vec3f{10, 10, 0}));
    chain.AddEntity(std::make_unique<TCommonLine>(Vec3f{10, 10, 0}, 0, c.lastEnd));
    chain.Direction = c.direction;
    chain.JoinAndStoreEnds(0.001f);
    EXPECT_EQ(chain.Entities()[1]->P1, (Vec3f{10, 0, 0})) << c.what;
    // Closing moves the first entity's start onto the last end; a set direction forces this even
    // across a gap of 0.5.
    EXPECT_EQ(chain.Entities()[0]->P1 == c.lastEnd, c.closes) << c.what;
    EXPECT_EQ(chain.P1, chain.Entities()[0]->P1) << c.what;
    EXPECT_EQ(chain.P2, c.lastEnd) << c.what;
  }
  TCommonChain one(0, 0, 0, nullptr);
  one.AddEntity(std::make_unique<TCommonArc>(Vec3f{0, 0, 0}, 0, 0.5f, Vec3f{0.0001f, 0, 0}));
  // A single entity is never joined to itself, even when its gap of 0.0001 is under the tolerance.
  one.Join(1.0f);
  EXPECT_EQ(one.Entities()[0]->P1, (Vec3f{0, 0, 0}));
}

// Squares of sizes 100 (L), 50 (S) and 10 (s), nested s in S in L, inserted
// in every order: always L → S → s with levels 1, 2, 3.
TEST(CommonGroup, NestingIsTheSameInEveryOrder) {
  // All six insertion orders; the squares span x [0,100], [10,60] and [20,30].
  std::vector<int> order{0, 1, 2};
  const float corner[] = {0, 10, 20}, size[] = {100, 50, 10};
  do {
    TCommonGroup g("G", 0, 1);
    for (int i : order) g.AddChain(Square(corner[i], corner[i], size[i]), true);
    // Nesting leaves only the largest square at the top.
    ASSERT_EQ(g.ChainTotal(), 1);
    const TCommonChain* c = &g.Root();
    for (int level = 1; level <= 3; ++level) {
      ASSERT_EQ(c->Children().size(), 1u);
      EXPECT_EQ(c->Children()[0]->GetParent(), c);
      c = c->Children()[0].get();
      EXPECT_EQ(c->Level, level);
      // Each level holds the next smaller square: widths 100, 50, 10 at levels 1, 2, 3.
      EXPECT_EQ(c->MaxPt.x - c->MinPt.x, size[level - 1]);
    }
    EXPECT_EQ(g.MaxPt.x, 100);
  } while (std::next_permutation(order.begin(), order.end()));

  // Orient(1): counter-clockwise at odd levels, clockwise at even ones.
  TCommonGroup g("G", 0, 1);
  for (int i : {2, 0, 1}) g.AddChain(Square(corner[i], corner[i], size[i]), true);
  g.Root().Orient(1);
  const TCommonChain& l = *g.Root().Children()[0];
  const TCommonChain& s = *l.Children()[0];
  EXPECT_EQ(l.Direction, 1);
  EXPECT_EQ(s.Direction, -1);
  EXPECT_EQ(s.Children()[0]->Direction, 1);
  auto probe = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  // Cloned entities in a fresh chain recompute the winding independently of the stored Direction.
  for (const auto& e : s.Entities()) probe->AddEntity(e->Clone(false));
  probe->ComputeDirection();
  EXPECT_EQ(probe->Direction, -1);  // the entities really run clockwise
  // (15,15) lies in L and S but not s: two containing chains, even parity; (25,25) lies in all
  // three.
  EXPECT_TRUE(l.InsideParity({15, 15, 0}) == false);
  EXPECT_TRUE(l.InsideParity({25, 25, 0}));
  EXPECT_EQ(l.Innermost({25, 25, 0}), s.Children()[0].get());
}

// The nesting index must give the tree of the plain algorithm: every child
// examined in list order. Random squares overlap, nest and share edges.
TEST(CommonGroup, IndexedNestingMatchesThePlainAlgorithm) {
  // A fixed seed keeps every round repeatable.
  std::mt19937 rng(5);
  // Small sets, then large ones with sizes over three orders of magnitude
  // (wide boxes, loose lists and rebuilt grids).
  for (int round = 0; round < 24; ++round) {
    const bool large = round >= 20;
    // Large rounds alternate sizes up to 300 and up to 20, and one square in ten is 0.25 wide.
    std::uniform_int_distribution<int> pos(0, large ? 300 : 60), size(1, large ? (round % 2 ? 300 : 20) : 40);
    std::uniform_int_distribution<int> tiny(0, 9);
    TCommonGroup indexed("G", 0, 1);
    TCommonChain plain(1, 0, 1, nullptr);
    for (int i = 0; i < (large ? 600 : 60); ++i) {
      const float x = static_cast<float>(pos(rng)), y = static_cast<float>(pos(rng));
      const float s = large && tiny(rng) == 0 ? 0.25f : static_cast<float>(size(rng));
      auto a = Square(x, y, s);
      a->Number = i;
      indexed.AddChain(std::move(a), true);
      auto b = Square(x, y, s);
      b->Number = i;
      b->RecalcExtent();
      b->ComputeDirection();
      // The plain tree is placed by the square's first start point: descend into the first child
      // containing it, until none does.
      const Vec3f test = b->FirstEntity()->GetStart();
      TCommonChain* p = &plain;
      for (bool descended = true; descended;) {
        descended = false;
        for (const auto& child : p->Children()) {
          if (child->Contains(test)) {
            p = child.get();
            descended = true;
            break;
          }
        }
      }
      // Then every child of the chosen parent whose start point lies in the new square moves under
      // it.
      std::vector<const TCommonChain*> taken;
      for (const auto& child : p->Children()) {
        if (b->Contains(child->FirstEntity()->GetStart())) taken.push_back(child.get());
      }
      for (const TCommonChain* t : taken) b->AddChild(p->DetachChild(t));
      p->AddChild(std::move(b));
    }
    // The shape string records each Number and its children in order, so both tree shape and child
    // order must match.
    std::function<std::string(const TCommonChain&)> shape = [&](const TCommonChain& c) {
      std::string out = std::to_string(c.Number) + "(";
      for (const auto& child : c.Children()) out += shape(*child);
      return out + ")";
    };
    ASSERT_EQ(shape(indexed.Root()), shape(plain)) << round;
  }
}

TEST(CommonGroup, WithoutNestChainsStayTopLevel) {
  TCommonGroup g("a name longer than forty characters, cut at forty", 0, 1);
  // The name is cut to 40 characters.
  EXPECT_EQ(g.Name.size(), 40u);
  g.AddChain(Square(0, 0, 100), false);
  g.AddChain(Square(10, 10, 10), false);
  EXPECT_EQ(g.ChainTotal(), 2);
  EXPECT_EQ(g.ChainCount, 2);
  EXPECT_EQ(g.Root().Children()[1]->Level, 1);
  // Without nesting the inner square stays at level 1 with no direction set.
  EXPECT_EQ(g.Root().Children()[1]->Direction, 0);
  g.RemoveChain(g.Root().Children()[0].get());
  EXPECT_EQ(g.ChainTotal(), 1);
  // Removing the 100 square shrinks the group's extent to the remaining square, whose maximum x is
  // 20.
  EXPECT_EQ(g.MaxPt.x, 20);
}

TEST(CommonConics, ArcToConicsSpans) {
  struct Case {
    double sweep;
    std::size_t spans;
  };
  // Spans cover at most a quarter turn: HalfPi + 1e-6 still fits one span, HalfPi + 2e-6 needs
  // two.
  const Case cases[] = {{Pi, 2}, {HalfPi, 1}, {HalfPi + 1e-6, 1}, {HalfPi + 2e-6, 2}, {TwoPi, 4}, {0.1, 1}};
  for (const Case& c : cases) {
    const auto spans = ArcToConics({0, 0}, 2, 0, c.sweep);
    ASSERT_EQ(spans.size(), c.spans) << c.sweep;
    // Each span's weight is the cosine of half its sweep, e.g. π in two spans gives cos 45° =
    // sqrt(0.5).
    EXPECT_NEAR(spans.front().weight, std::cos(c.sweep / (2.0 * c.spans)), 1e-12);
    EXPECT_NEAR(spans.back().p2.x, 2 * std::cos(c.sweep), 1e-12);
    EXPECT_NEAR(spans.back().p2.y, 2 * std::sin(c.sweep), 1e-12);
  }
  // 180° counter-clockwise from angle 0: two quarter spans, controls at the
  // corners of the circumscribed square.
  const auto half = ArcToConics({0, 0}, 1, 0, Pi);
  EXPECT_NEAR(half[0].weight, std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(half[0].control.x, 1, 1e-12);
  EXPECT_NEAR(half[0].control.y, 1, 1e-12);
  EXPECT_NEAR(half[1].control.x, -1, 1e-12);
  // Clockwise: the angles decrease.
  const auto cw = ArcToConics({0, 0}, -1, 0, HalfPi);
  EXPECT_NEAR(cw[0].p2.y, -1, 1e-12);
}

TEST(CommonConics, ConicToArcs) {
  // A quarter circle as a conic comes back as one arc of the circle.
  const double w = std::sqrt(0.5);
  auto spans = ConicToArcs({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, w, TConicPrecision::Coarse);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_FALSE(spans[0].line);
  EXPECT_NEAR(spans[0].radius, 1, 1e-9);
  // The bulge of a 90° arc is tan(π/8).
  EXPECT_NEAR(spans[0].bulge, std::tan(Pi / 8), 1e-9);
  // Clockwise.
  spans = ConicToArcs({0, 1, 0}, {1, 1, 0}, {1, 0, 0}, w, TConicPrecision::Coarse);
  // The reversed quarter circle runs clockwise, reported as radius −1.
  EXPECT_NEAR(spans[0].radius, -1, 1e-9);
  // A flat conic is a line: collinear, or the chord above 0.9999 of the arc.
  spans = ConicToArcs({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, 1, TConicPrecision::Coarse);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(spans[0].line);
  // A control point 0.01 off the chord of 10 makes the arc barely longer than the chord, so it is
  // still a line.
  spans = ConicToArcs({0, 0, 0}, {5, 0.01, 0}, {10, 0, 0}, 1, TConicPrecision::Coarse);
  EXPECT_TRUE(spans[0].line);
  // Unequal legs split at a / (a + b); a sharp turn gives four spans.
  EXPECT_EQ(ConicToArcs({0, 0, 0}, {3, 0, 0}, {3, 1, 0}, 0.9, TConicPrecision::Coarse).size(), 2u);  // t0 0.75
  EXPECT_EQ(ConicToArcs({0, 0, 0}, {4, 0, 0}, {4, 1, 0}, 0.9, TConicPrecision::Coarse).size(), 3u);  // t0 0.8
  EXPECT_EQ(ConicToArcs({0, 0, 0}, {1, 0, 0}, {1, 4, 0}, 0.9, TConicPrecision::Coarse).size(), 3u);  // t0 0.2
  EXPECT_EQ(ConicToArcs({0, 0, 0}, {1, 0, 0}, {0, 0.1, 0}, 0.5, TConicPrecision::Coarse).size(), 4u);
  // Fine precision cuts the same kind of conic into more spans than Coarse does.
  EXPECT_EQ(ConicToArcs({0, 0, 0}, {10, 0, 0}, {10, 1, 0}, 0.9, TConicPrecision::Fine).size(), 8u);
  // Nothing finite: lines the importer drops, and no crash.
  spans = ConicToArcs({NAN, 0, 0}, {1, 1, 0}, {0, 1, 0}, w, TConicPrecision::Fine);
  for (const auto& s : spans) EXPECT_TRUE(s.line);
}

TEST(CommonSpline, PointAtLengthIsClampedAndEnds) {
  // A straight conic: length 10, its points are where the length says.
  TCommonSpline s({0, 0, 0}, 0, 1.0f, {10, 0, 0}, {5, 0, 0});
  // Weight 1 with the control at the midpoint is the straight line from 0 to 10.
  EXPECT_NEAR(s.Length(), 10, 1e-9);
  struct Case {
    double s, x;
  };
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{2.5, 2.5}, Case{10, 10}, Case{1e9, 10}}) {
    // Lengths below 0 or past 10 are clamped to the ends.
    EXPECT_NEAR(s.PointAtLength(c.s).x, c.x, 1e-4) << c.s;
  }
  TCommonSpline nan({0, 0, 0}, 0, 1.0f, {10, 0, 0}, {5, 0, 0});
  nan.Weight = NAN;
  // With a NaN weight the call must still return.
  nan.PointAtLength(3);  // terminates
}

TEST(CommonObjects, ReverseCloneAndTransforms) {
  TCommon5XLine x({0, 0, 0}, {0, 0, 2}, {0, 0, 1}, 5, {4, 0, 0});
  x.Mark = 3;
  auto c = x.Clone(true);
  ASSERT_EQ(c->ClassKind(), kCommon5XLine);
  const auto& rx = static_cast<const TCommon5XLine&>(*c);
  EXPECT_EQ(rx.P1, (Vec3f{4, 0, 0}));
  EXPECT_EQ(rx.StartVector, (Vec3f{0, 0, 2}));
  EXPECT_EQ(rx.Tag, 5);
  // The clone keeps the Tag but resets Mark to 0.
  EXPECT_EQ(rx.Mark, 0);

  auto chain = Square(0, 0, 10);
  chain->RecalcExtent();
  chain->Translate(1, 2, 0);
  EXPECT_EQ(chain->MinPt, (Vec3f{1, 2, 0}));
  // The third entity starts at the corner opposite the origin, now (11,12).
  EXPECT_EQ(chain->Entities()[2]->P1, (Vec3f{11, 12, 0}));
  chain->Reverse();
  EXPECT_EQ(chain->Entities()[0]->P1, (Vec3f{1, 2, 0}));
  EXPECT_EQ(chain->Entities()[0]->P2, (Vec3f{1, 12, 0}));
  EXPECT_NEAR(chain->Length(), 40, 1e-9);
  // 15 along the reversed square: 10 up the left side to (1,12), then 5 along the top to (6,12).
  EXPECT_NEAR(chain->PointAtLength(15).x, 6, 1e-6);
  EXPECT_NEAR(chain->PointAtLength(15).y, 12, 1e-6);
  // Half the length of 40 is 20, the far corner at x 11.
  EXPECT_NEAR(chain->PointAtFraction(0.5).x, 11, 1e-6);

  TCommonArc arc({1, 0, 0}, 0, 1.0f, {-1, 0, 0});  // the upper half circle
  EXPECT_NEAR(arc.Length(), Pi, 1e-6);
  EXPECT_NEAR(arc.PointAtFraction(0.5).y, 1, 1e-6);
  EXPECT_NEAR(arc.StartDirection(), HalfPi, 1e-6);
  Vec3f mn, mx;
  arc.GetExtent(mn, mx);
  EXPECT_EQ(mx.y, 1.0f);
  // The upper half runs counter-clockwise, so its right side faces away from the centre and the
  // start moves from x 1 to 1.5.
  auto off = arc.Offset(0.5);  // to the right of travel: outwards
  EXPECT_NEAR(off->P1.x, 1.5, 1e-6);
  EXPECT_EQ(TCommonCircle({0, 0, 0}, 0, 2).WindingAngle({1, 0, 0}), TwoPi);
  EXPECT_EQ(TCommonPoint({1, 1, 0}, 0).PointAtFraction(0.5), kUndefinedPoint.D());
}

TEST(CommonObjects, DumpText) {
  TCommonGalaxy galaxy(0, 6.0f);
  auto group = std::make_unique<TCommonGroup>("G", 0, 1);
  auto chain = std::make_unique<TCommonChain>(0, 0, 1, nullptr);
  chain->AddEntity(std::make_unique<TCommonLine>(Vec3f{-1.5f, 0, 0}, 0, Vec3f{10, 0, 0}));
  chain->AddEntity(std::make_unique<TCommonArc>(Vec3f{10, 0, 0}, 0, 1.0f, Vec3f{-1.5f, 0, 0}));
  chain->AddEntity(std::make_unique<TCommonCircle>(Vec3f{0, 0, 0}, 0, 1.0f));  // dumps nothing
  group->AddChain(std::move(chain), false);
  galaxy.AddGroup(std::move(group));
  // The group's y range runs from −1, the circle of radius 1, to 5.75, the half circle's radius
  // ((10 + 1.5)/2), so the circle counts in the extent though it dumps no line.
  EXPECT_EQ(DumpText(galaxy),
            "Group : G\n"
            "Group : -1.500,-1.000,10.000,5.750\n"
            "Group sons count: 1 Group Entity count: 0\n"
            "Entity count :3\n"
            "Chain : -1.500,0.000,1.000,0.000\n"
            "Line : -1.500,0.000,10.000,0.000\n"
            "Arc : 10.000,0.000,-1.500,0.000\n");
}

TEST(CommonGalaxy, DrawPicksColoursAndDashes) {
  struct Recorder : TCommonRenderer {
    int PaletteSize() const override { return 4; }
    int BackgroundColour() const override { return 3; }
    void SetColour(int c) override { log += "c" + std::to_string(c) + " "; }
    void SetDash(std::uint16_t p) override { log += "d" + std::to_string(p) + " "; }
    void Line(const Vec3d&, const Vec3d&) override { log += "L "; }
    void LineStrip(const Vec3d*, std::size_t n) override { log += "S" + std::to_string(n) + " "; }
    std::string log;
  } r;
  TCommonGalaxy galaxy(0, 6.0f);
  // Colour 2 is hidden and draws nothing; colour 5 draws as 5 mod 4 = 1 with the dash of Style 3,
  // reset to 0 afterwards.
  for (int colour : {7, 2, 5}) {  // 7 mod 4 = 3 is the background: 0
    auto g = std::make_unique<TCommonGroup>("G", 0, colour);
    auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
    c->AddEntity(std::make_unique<TCommonArc>(Vec3f{1, 0, 0}, 0, 1.0f, Vec3f{-1, 0, 0}));
    g->AddChain(std::move(c), false);
    g->Visible = colour == 2 ? 0 : 1;
    g->Style = colour == 5 ? 3 : 0;
    galaxy.AddGroup(std::move(g));
  }
  galaxy.Draw(r);
  EXPECT_EQ(r.log, "c0 S65 S65 c1 d42405 S65 S65 d0 ");
}

}  // namespace
}  // namespace qm
