#include "generators/sketch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qm::gen {
namespace {

// One step of a sketch session, as the window's controls and the mouse give them.
struct Step {
  enum Kind { At, Hover, Line, Arc, Tangent, Corner, Snap, Undo, Close, NewShape } kind;
  double x = 0, y = 0;
};

void Play(TSketch& s, const std::vector<Step>& steps) {
  for (const Step& st : steps) {
    switch (st.kind) {
      case Step::At: s.Click({st.x, st.y}); break;
      case Step::Hover: s.Move({st.x, st.y}); break;
      case Step::Line: s.SetMode(TSketchMode::Line); break;
      case Step::Arc: s.SetMode(TSketchMode::Arc); break;
      case Step::Tangent: s.SetArcKind(TSketchArcKind::Tangent); break;
      case Step::Corner: s.SetArcKind(TSketchArcKind::Corner); break;
      case Step::Snap: s.SetSnap5(st.x != 0); break;
      case Step::Undo: s.Undo(); break;
      case Step::Close: s.CloseShape(); break;
      case Step::NewShape: s.NewShape(); break;
    }
  }
}

// The chains as text: per chain "L(x,y)-(x,y)" or "A(x,y)-(x,y)b" elements,
// finished ones only, "closed" when they return to the start.
std::string Describe(const TSketch& s) {
  std::string out;
  char buf[128];
  for (const auto& chain : s.Group().Root().Children()) {
    out += "[";
    const bool rubber = s.HasRubber(*chain);
    const auto& list = chain->Entities();
    for (std::size_t i = 0; i + (rubber ? 1 : 0) < list.size(); ++i) {
      const auto& e = *list[i];
      const Vec3f a = e.GetStart(), b = e.GetEnd();
      if (e.ClassKind() == kCommonArc) {
        std::snprintf(buf, sizeof buf, "A(%g,%g)-(%g,%g)%.4g ", a.x, a.y, b.x, b.y,
                      static_cast<const TCommonArc&>(e).Bulge);
      } else {
        std::snprintf(buf, sizeof buf, "L(%g,%g)-(%g,%g) ", a.x, a.y, b.x, b.y);
      }
      out += buf;
    }
    if (TSketch::IsShapeClosed(*chain, rubber)) out += "closed";
    if (chain.get() == s.Current()) out += "*";
    out += "]";
  }
  return out;
}

using S = Step;

TEST(SketchTest, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
  } const cases[] = {
      {"a square closed by Close Shape, the next click starts a new shape",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::At, 10, 10}, {S::At, 0, 10}, {S::Close}, {S::At, 50, 50}},
       "[L(0,0)-(10,0) L(10,0)-(10,10) L(10,10)-(0,10) L(0,10)-(0,0) closed][*]"},
      {"a click on the first point closes the shape at once",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::At, 10, 10}, {S::At, 0, 0}},
       "[L(0,0)-(10,0) L(10,0)-(10,10) L(10,10)-(0,0) closed][*]"},
      {"snap 5 turns 47.4 degrees into 45 at the same distance",
       {{S::Snap, 1}, {S::At, 0, 0}, {S::At, 10 * std::cos(47.4 * 3.141592653589793 / 180),
                                      10 * std::sin(47.4 * 3.141592653589793 / 180)}},
       "[L(0,0)-(7.07107,7.07107) *]"},
      {"a tangent arc after a horizontal line is a ccw half circle",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::Arc}, {S::Tangent}, {S::At, 10, 10}},
       "[L(0,0)-(10,0) A(10,0)-(10,10)1 *]"},
      {"a corner arc: its end, then a point on it",
       {{S::Arc}, {S::At, 0, 0}, {S::At, 10, 0}, {S::At, 5, 3}}, "[A(0,0)-(10,0)-0.6 *]"},
      {"undo after one line leaves the rubber at the line's start",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::Undo}, {S::At, 0, 5}}, "[L(0,0)-(0,5) *]"},
      {"new shape keeps the open shape",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::NewShape}, {S::At, 20, 0}, {S::At, 30, 0}},
       "[L(0,0)-(10,0) ][L(20,0)-(30,0) *]"},
      // Closing with a corner arc: the arc's point on it closes the shape.
      {"close shape with a corner arc pending",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::Arc}, {S::Close}, {S::At, 5, -5}},
       "[L(0,0)-(10,0) A(10,0)-(0,0)-1 closed][*]"},
      // Fault 2: the first arc of a shape is a corner arc even with Tangent chosen.
      {"tangent chosen, first arc of a new shape",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::Arc}, {S::Tangent}, {S::NewShape}, {S::At, 20, 0}, {S::At, 30, 0},
        {S::At, 25, 5}},
       "[L(0,0)-(10,0) ][A(20,0)-(30,0)-1 *]"},
      // Fault 3: Close Shape on a shape with no finished element does nothing.
      {"close shape on an empty shape", {{S::Close}, {S::At, 1, 1}, {S::Close}}, "[*]"},
      {"close shape ignores snap 5",
       {{S::Snap, 1}, {S::At, 0, 0}, {S::At, 10, 0}, {S::At, 10, 7}, {S::Close}},
       "[L(0,0)-(10,0) L(10,0)-(10,7) L(10,7)-(0,0) closed][*]"},
      // Fault 4: undo after closing reopens the shape; the next undo removes its last element.
      {"undo across shapes",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::At, 10, 10}, {S::At, 0, 0}, {S::Undo}, {S::Hover, 3, 3}, {S::Undo},
        {S::At, 0, 10}},
       "[L(0,0)-(10,0) L(10,0)-(10,10) L(10,10)-(0,10) *]"},
      // Fault 5: switching kind with no rubber element only changes the choice.
      {"line/arc with no rubber element", {{S::Arc}, {S::Line}, {S::At, 4, 4}, {S::At, 8, 4}},
       "[L(4,4)-(8,4) *]"},
      // Fault 6: degenerate clicks.
      {"a click on the element's start is ignored", {{S::At, 1, 1}, {S::At, 1, 1}, {S::At, 2, 1}},
       "[L(1,1)-(2,1) *]"},
      {"a corner arc's first click on its start is ignored",
       {{S::Arc}, {S::At, 1, 1}, {S::At, 1, 1}, {S::At, 5, 1}, {S::At, 3, 1}}, "[A(1,1)-(5,1)0 *]"},
      {"a collinear corner arc is straight",
       {{S::Arc}, {S::At, 0, 0}, {S::At, 10, 0}, {S::At, 20, 0}}, "[A(0,0)-(10,0)0 *]"},
  };
  for (const Case& c : cases) {
    TSketch s(3);
    Play(s, c.steps);
    EXPECT_EQ(Describe(s), c.expected) << c.name;
  }
}

TEST(SketchTest, TangentLineFromAnArcJoinsSmoothly) {
  TSketch s(1);
  Play(s, {{S::At, 0, 0}, {S::At, 10, 0}, {S::Arc}, {S::Tangent}, {S::At, 10, 10}, {S::Line}, {S::At, 0, 20}});
  const auto& list = s.Current()->Entities();
  ASSERT_EQ(list.size(), 4u);  // line, arc, tangent line, rubber
  const auto& arc = static_cast<const TCommonArc&>(*list[1]);
  const Vec3f t = list[2]->GetStart();
  EXPECT_NEAR(t.x, 13.2278, 1e-3);
  EXPECT_NEAR(t.y, 8.8185, 1e-3);
  EXPECT_EQ(arc.GetEnd(), t);
  EXPECT_NEAR(arc.EndDirection(), list[2]->StartDirection(), 1e-4);
  TArcRec circle;
  ASSERT_TRUE(arc.Geometry(circle));
  EXPECT_NEAR(circle.Center.x, 10, 1e-4);
  EXPECT_NEAR(circle.Center.y, 5, 1e-4);
}

TEST(SketchTest, BulgeRules) {
  EXPECT_NEAR(CornerArcBulge({0, 0}, {5, 3}, {10, 0}), -0.6, 1e-12);
  EXPECT_NEAR(CornerArcBulge({0, 0}, {5, -3}, {10, 0}), 0.6, 1e-12);
  EXPECT_EQ(CornerArcBulge({0, 0}, {5, 0}, {10, 0}), 0);
  EXPECT_EQ(CornerArcBulge({0, 0}, {15, 0}, {10, 0}), 0);
  // All but collinear beyond an end: a nearly full turn of a huge circle,
  // taken as straight rather than carried out with a bulge near the sentinel.
  EXPECT_EQ(CornerArcBulge({0, 0}, {1e4, 1e-3}, {10, 0}), 0);
  EXPECT_EQ(TangentArcBulge({0, 0}, 0, {-1e4, 1e-2}, nullptr), 0);
  TPointD c;
  EXPECT_NEAR(TangentArcBulge({10, 0}, 0, {10, 10}, &c), 1, 1e-12);
  EXPECT_NEAR(c.x, 10, 1e-12);
  EXPECT_NEAR(c.y, 5, 1e-12);
  EXPECT_EQ(TangentArcBulge({10, 0}, 0, {20, 0}, nullptr), 0);   // on the tangent line
  EXPECT_EQ(TangentArcBulge({10, 0}, 0, {-20, 0}, nullptr), 0);  // behind, on the line
  EXPECT_NEAR(TangentArcBulge({0, 0}, 0, {0, -10}, nullptr), -1, 1e-12);
}

// Fault 1 and the hand-over: what leaves the sketcher is finished, non-empty
// and never carries an unknown arc shape.
TEST(SketchTest, FinishDropsTheUnfinishedAndEmpty) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int chains;
    int elements;
  } const cases[] = {
      {"closed with a corner arc pending", {{S::At, 0, 0}, {S::At, 10, 0}, {S::Arc}, {S::Close}}, 1, 1},
      {"open shape with a rubber line", {{S::At, 0, 0}, {S::At, 10, 0}, {S::Hover, 5, 5}}, 1, 1},
      {"closed square, empty new shape",
       {{S::At, 0, 0}, {S::At, 10, 0}, {S::At, 10, 10}, {S::At, 0, 10}, {S::Close}}, 1, 4},
      {"a lone click", {{S::At, 3, 3}}, 0, 0},
      {"empty shapes between", {{S::At, 0, 0}, {S::At, 1, 0}, {S::NewShape}, {S::NewShape}, {S::At, 5, 5}}, 1, 1},
  };
  for (const Case& c : cases) {
    TSketch s(2);
    Play(s, c.steps);
    auto galaxy = s.Finish();
    ASSERT_EQ(galaxy->Groups().size(), 1u);
    const TCommonGroup& g = *galaxy->Groups()[0];
    EXPECT_EQ(g.Name, "Sketch");
    EXPECT_EQ(g.Colour, 2);
    EXPECT_EQ(g.Root().ChildCount(), c.chains) << c.name;
    int elements = 0;
    for (const auto& chain : g.Root().Children()) {
      for (const auto& e : chain->Entities()) {
        ++elements;
        EXPECT_GT(e->Length(), 1e-5) << c.name;
        EXPECT_EQ(e->Tag, 0) << c.name;
        if (e->ClassKind() == kCommonArc) {
          EXPECT_LT(std::fabs(static_cast<TCommonArc&>(*e).Bulge), 1 << 30);
        }
      }
    }
    EXPECT_EQ(elements, c.elements) << c.name;
  }
}

TEST(SketchTest, TangentIsOnlyChosenWhileEnabled) {
  TSketch s(1);
  EXPECT_FALSE(s.TangentEnabled());
  EXPECT_FALSE(s.SetArcKind(TSketchArcKind::Tangent));
  EXPECT_EQ(s.ArcKind(), TSketchArcKind::Corner);
  Play(s, {{S::At, 0, 0}, {S::At, 1, 0}});
  EXPECT_TRUE(s.TangentEnabled());
  EXPECT_TRUE(s.SetArcKind(TSketchArcKind::Tangent));
  s.NewShape();
  EXPECT_FALSE(s.TangentEnabled());
}

}  // namespace
}  // namespace qm::gen
