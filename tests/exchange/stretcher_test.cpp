// The stretch envelope: construction from the dialog's shapes, the edges it
// hands on, and the handle editing.
#include "exchange/stretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "common/common_objects.h"

namespace qm::exchange {
namespace {

using P = TPointD;

// Checks both coordinates of handle h against p. The handle number goes into the failure message,
// so a table case shows which handle broke.
void ExpectAt(const TStretcher& s, int h, P p, double tol = 1e-9) {
  EXPECT_NEAR(s.Handle(h).x, p.x, tol) << "handle " << h;
  EXPECT_NEAR(s.Handle(h).y, p.y, tol) << "handle " << h;
}

// Only w and h are set. The box case below shows that the other defaults centre the box on the
// origin with no rotation.
TStretchSettings Box100x50() {
  TStretchSettings s;
  s.w = 100;
  s.h = 50;
  return s;
}

TEST(Stretcher, BuildsEachShapeFromTheDialog) {
  struct Case {
    const char* name;
    TStretchSettings settings;
    std::map<int, P> expected;
  };
  TStretchSettings skew0 = Box100x50(), skew90 = Box100x50(), skew45 = Box100x50(), section, banner = Box100x50(),
                   trapeze = Box100x50(), circle;
  skew0.shape = skew90.shape = skew45.shape = TEnvelopeShape::Skew;
  skew0.angle = 0;
  skew90.angle = 90;
  skew45.angle = 45;
  section.shape = TEnvelopeShape::Section;
  section.r = 100;
  section.h = 50;
  section.sa = 30;
  section.ea = 150;
  banner.shape = TEnvelopeShape::Banner;
  banner.h1 = 50;
  banner.h2 = 30;
  banner.d1 = 5;
  banner.d2 = 10;
  trapeze.shape = TEnvelopeShape::Trapeze;
  trapeze.angle = 45;
  circle.shape = TEnvelopeShape::Circle;
  circle.r = 10;
  // In the section, q30 = 50·cos 30°. Handle 3 is at radius r − h = 50 and angle sa = 30°, which
  // gives (q30, 25). Handle 5 is at radius 100 and the same angle, which gives (2·q30, 50). The
  // value e is the x and y of a 45° point on a circle of radius 10.
  const double q30 = 50 * std::cos(Pi / 6), e = 10 / std::sqrt(2.0);
  // Each case checks only the handles it lists, and the box shows the layout: 0 is the centre, 1–8
  // run counter-clockwise from the bottom left corner, and 9 sits 20 to the right of the centre.
  // Skew 45 shifts the bottom row left and the top row right by 25, which is half of h times tan
  // 45°. Trapeze 45 pulls each top corner inward by h·tan 45° = 50, so both meet at (0, 25).
  const Case cases[] = {
      {"box",
       Box100x50(),
       {{0, {0, 0}}, {1, {-50, -25}}, {2, {0, -25}}, {3, {50, -25}}, {4, {50, 0}}, {5, {50, 25}}, {6, {0, 25}},
        {7, {-50, 25}}, {8, {-50, 0}}, {9, {20, 0}}}},
      {"skew 0 is the box", skew0, {{2, {0, -25}}, {6, {0, 25}}, {1, {-50, -25}}, {5, {50, 25}}}},
      {"skew 90 is the box", skew90, {{2, {0, -25}}, {6, {0, 25}}, {3, {50, -25}}, {7, {-50, 25}}}},
      {"skew 45 shifts the middles", skew45, {{2, {-25, -25}}, {6, {25, 25}}, {1, {-75, -25}}, {5, {75, 25}}}},
      {"section", section, {{1, {-q30, 25}}, {3, {q30, 25}}, {2, {0, 50}}, {6, {0, 100}}, {5, {2 * q30, 50}}}},
      {"banner", banner, {{1, {-50, -25}}, {3, {50, -15}}, {2, {0, -25}}, {6, {0, 30}}, {7, {-50, 25}}}},
      {"trapeze 45", trapeze, {{1, {-50, -25}}, {7, {0, 25}}, {8, {-25, 0}}, {5, {0, 25}}, {4, {25, 0}}}},
      {"circle", circle, {{1, {-e, -e}}, {2, {0, -10}}, {4, {10, 0}}, {5, {e, e}}, {8, {-10, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TStretcher s(c.settings);
    for (const auto& [h, p] : c.expected) ExpectAt(s, h, p);
    // Building a stretcher leaves no handle gripped.
    EXPECT_EQ(s.ActiveHandle(), -1);
  }
  // The section's centre is the average of its points.
  const TStretcher s(section);
  double cy = 0;
  for (int i = 1; i <= 8; ++i) cy += s.Handle(i).y / 8;
  ExpectAt(s, 0, {0, cy});
}

TEST(Stretcher, EdgesAreConicsThroughTheMiddleHandles) {
  TStretchSettings rotated = Box100x50();
  // A rotation of 90 turns every handle a quarter turn counter-clockwise about the centre. For
  // example, handle 1 at (−50, −25) ends up at (25, −50).
  rotated.rotation = 90;
  const TStretcher box(rotated);
  ExpectAt(box, 1, {25, -50});
  ExpectAt(box, 9, {0, 20});
  EXPECT_NEAR(box.Rotation(), HalfPi, 1e-12);
  // The box has only straight edges, and each of them carries weight 1.
  for (const auto& e : box.Edges()) EXPECT_FLOAT_EQ(e->Weight, 1.0f);

  TStretchSettings c;
  c.shape = TEnvelopeShape::Circle;
  c.r = 10;
  const TStretcher circle(c);
  const auto edges = circle.Edges();
  // Bottom: from handle 1 through control handle 2 to handle 3, turning by
  // 45°.
  EXPECT_FLOAT_EQ(edges[0]->Weight, static_cast<float>(std::cos(Pi / 8)));
  EXPECT_FLOAT_EQ(edges[0]->Control.y, -10.0f);
  // The four circle edges form a closed chain: the last edge ends where the first begins.
  EXPECT_FLOAT_EQ(edges[3]->P2.x, edges[0]->P1.x);
  const auto lines = circle.EdgePolylines();
  // The second edge ends at handle 5, and its eleventh sample lands on that handle.
  EXPECT_NEAR(lines[1][10].x, circle.Handle(5).x, 1e-6);
}

TEST(Stretcher, DraggingFollowsTheLinksAndTheEdgeMode) {
  struct Case {
    const char* name;
    THandleMode mode;
    TEdgeMode edges;
    int handle;
    P d;
    // Maps handle number to offset; any of handles 1–8 not listed must stay where it was.
    std::map<int, P> moved;  // handles that move, by how much; the others of 1–8 stay
  };
  // Mirror reflects the drag across the centre, while Follow copies it. In Lines mode the whole
  // top row moves with handle 6, and in Free mode the side middles move by half the drag. In ArcsX
  // mode, raising corner 5 by 10 lifts middle 6 by 5, which keeps the top edge straight.
  const Case cases[] = {
      {"free corner", THandleMode::Free, TEdgeMode::ArcsXY, 1, {-10, 0}, {{1, {-10, 0}}}},
      {"mirror corner", THandleMode::Mirror, TEdgeMode::ArcsXY, 1, {-10, 0}, {{1, {-10, 0}}, {3, {10, 0}}}},
      {"follow corner", THandleMode::Follow, TEdgeMode::ArcsXY, 1, {-10, 0}, {{1, {-10, 0}}, {3, {-10, 0}}}},
      {"mirror top middle", THandleMode::Mirror, TEdgeMode::ArcsXY, 6, {0, 10}, {{6, {0, 10}}, {2, {0, -10}}}},
      {"mirror 5 moves 3 and 7", THandleMode::Mirror, TEdgeMode::ArcsXY, 5, {4, 2},
       {{5, {4, 2}}, {3, {-4, 2}}, {7, {-4, 2}}}},
      {"lines, mirror, top up", THandleMode::Mirror, TEdgeMode::Lines, 6, {0, 10},
       {{5, {0, 10}}, {6, {0, 10}}, {7, {0, 10}}, {1, {0, -10}}, {2, {0, -10}}, {3, {0, -10}}}},
      {"lines, free, top up", THandleMode::Free, TEdgeMode::Lines, 6, {0, 10},
       {{5, {0, 10}}, {6, {0, 10}}, {7, {0, 10}}, {4, {0, 5}}, {8, {0, 5}}}},
      {"arcs x keeps the top straight", THandleMode::Free, TEdgeMode::ArcsX, 5, {0, 10},
       {{5, {0, 10}}, {6, {0, 5}}}},
      {"arcs y, follow, right side out", THandleMode::Follow, TEdgeMode::ArcsY, 4, {10, 0},
       {{3, {10, 0}}, {4, {10, 0}}, {5, {10, 0}}, {8, {10, 0}}, {1, {10, 0}}, {7, {10, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStretchSettings s = Box100x50();
    s.handleMode = c.mode;
    s.edgeMode = c.edges;
    TStretcher env(s);
    const auto before = env.Handles();
    // A press exactly on the handle, with a tiny radius, must grip that handle and no other.
    ASSERT_TRUE(env.Pick(env.Handle(c.handle), 1e-6));
    ASSERT_EQ(env.ActiveHandle(), c.handle);
    // The drag is split into two halves to show that successive Drag offsets add up.
    env.Drag({c.d.x / 2, c.d.y / 2});
    env.Drag({c.d.x / 2, c.d.y / 2});
    for (int i = 1; i <= 8; ++i) {
      const auto it = c.moved.find(i);
      const P m = it == c.moved.end() ? P{0, 0} : it->second;
      // Handles() is indexed by handle number, so slot 0 holds the centre.
      ExpectAt(env, i, {before[static_cast<std::size_t>(i)].x + m.x, before[static_cast<std::size_t>(i)].y + m.y});
    }
    // The centre is the average of the points; handle 9 a fifth of the
    // bottom edge away from it in the rotation's direction.
    P centre{0, 0};
    for (int i = 1; i <= 8; ++i) centre = {centre.x + env.Handle(i).x / 8, centre.y + env.Handle(i).y / 8};
    ExpectAt(env, 0, centre);
    const double reach = std::hypot(env.Handle(3).x - env.Handle(1).x, env.Handle(3).y - env.Handle(1).y) / 5;
    // The rotation stays 0 here, so handle 9 lies straight to the right of the centre.
    ExpectAt(env, 9, {centre.x + reach, centre.y});
    EXPECT_TRUE(env.Release());
    // Only the first Release returns true, because the grip ends with it.
    EXPECT_FALSE(env.Release());
  }
}

TEST(Stretcher, TheRotationHandleStaysUnderThePointer) {
  TStretcher env(Box100x50());
  // The press is about 0.71 from handle 9 at (20, 0), which is inside the radius of 1.
  ASSERT_TRUE(env.Pick({20.5, 0.5}, 1));
  ASSERT_EQ(env.ActiveHandle(), 9);
  // Drag takes an offset, not a target: (20, 0) + (−20, 20) puts the pointer at (0, 20).
  env.Drag({-20, 20});  // to (0, 20): a quarter turn
  ExpectAt(env, 9, {0, 20});
  EXPECT_NEAR(env.Rotation(), HalfPi, 1e-12);
  ExpectAt(env, 1, {25, -50});
  ExpectAt(env, 3, {25, 50});
  ExpectAt(env, 0, {0, 0});

  // The centre takes everything along; the rotation stays.
  ASSERT_TRUE(env.Release());
  ASSERT_TRUE(env.Pick({0, 0}, 1));
  env.Drag({5, 5});
  // Moving the centre by (5, 5) shifts every handle by the same amount. Handle 9 goes from (0, 20)
  // to (5, 25), and handle 1 from (25, −50) to (30, −45).
  ExpectAt(env, 9, {5, 25});
  ExpectAt(env, 1, {30, -45});
  EXPECT_NEAR(env.Rotation(), HalfPi, 1e-12);

  // A press away from every handle grips nothing; its release runs nothing.
  ASSERT_TRUE(env.Release());
  EXPECT_FALSE(env.Pick({200, 200}, 5));
  EXPECT_FALSE(env.Release());
}

TEST(Stretcher, DefaultsComeFromTheMarkedExtent) {
  TStretchSettings kept;
  kept.shape = TEnvelopeShape::Section;
  kept.handleMode = THandleMode::Mirror;
  kept.sa = 20;
  // The extent is given as its two opposite corners. The centre, w, h and the shape-specific sizes
  // come from the extent, while fields such as sa and handleMode are taken from kept.
  const TStretchSettings s = StretchDefaults({{-50, -25}, {50, 25}}, kept);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
  EXPECT_EQ(s.w, 100);
  EXPECT_EQ(s.h, 50);
  EXPECT_EQ(s.r, 100);  // a section's R is twice H
  EXPECT_EQ(s.h1, 50);
  EXPECT_EQ(s.sa, 20);
  EXPECT_EQ(s.handleMode, THandleMode::Mirror);
  kept.shape = TEnvelopeShape::Circle;
  // For a circle over the same extent, R comes out at 50, half the width.
  EXPECT_EQ(StretchDefaults({{-50, -25}, {50, 25}}, kept).r, 50);
}

}  // namespace
}  // namespace qm::exchange
