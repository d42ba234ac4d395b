// The built-in engines on small galaxies with known areas, extents and
// lengths, and the mail-box wrappers around them.
#include "exchange/engines/engine_cores.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "common/mailbox_file.h"
#include "common/param_block.h"
#include "exchange/engines/builtin_engines.h"
#include "test_support.h"

namespace qm::exchange {
namespace {

// Every engine call below gets this value as its chain tolerance.
constexpr double kTol = 0.001;  // chain tolerance in drawing units

// Closes the outline by joining the last point back to the first through (i + 1) % size. Three
// points give three lines.
std::unique_ptr<TCommonChain> Polygon(std::initializer_list<TPointD> pts) {
  auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  std::vector<TPointD> v(pts);
  for (std::size_t i = 0; i < v.size(); ++i)
    c->AddEntity(std::make_unique<TCommonLine>(ToF(v[i]), 0, ToF(v[(i + 1) % v.size()])));
  return c;
}
// The corners run counter-clockwise when x1 > x0 and y1 > y0.
std::unique_ptr<TCommonChain> Rect(double x0, double y0, double x1, double y1) {
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}
// Two counter-clockwise half circles, as an export writes a circle.
std::unique_ptr<TCommonChain> Circle(double cx, double cy, double r) {
  // Bulge 1 makes each arc a half circle between the two points where the circle crosses y = cy.
  auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  const Vec3f a = ToF(TPointD{cx + r, cy}), b = ToF(TPointD{cx - r, cy});
  c->AddEntity(std::make_unique<TCommonArc>(a, 0, 1.0f, b));
  c->AddEntity(std::make_unique<TCommonArc>(b, 0, 1.0f, a));
  return c;
}
std::unique_ptr<TCommonChain> OpenLine(TPointD a, TPointD b) {
  auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  c->AddEntity(std::make_unique<TCommonLine>(ToF(a), 0, ToF(b)));
  return c;
}

// Groups default to colour 3. AppendGroup takes ownership and returns a reference that chains are
// then added to.
TCommonGroup& AddGroup(TCommonGalaxy& g, const char* name, std::int16_t colour = 3) {
  auto group = std::make_unique<TCommonGroup>(name, 0, colour);
  return g.AppendGroup(std::move(group));
}

std::unique_ptr<TCommonGalaxy> Galaxy() { return std::make_unique<TCommonGalaxy>(0, 6.0f); }

// Measures of a result: region area (Green's theorem over lines and arcs,
// holes clockwise count negative), extent, arcs, lines, total length.
struct TMeasure {
  double area = 0, length = 0;
  int arcs = 0, lines = 0, chains = 0;
  // The extents start inverted, so the first entity's extent replaces them.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
};
// Area is the shoelace sum over each entity's endpoints. Every arc with positive sweep adds the
// circular segment between its chord and its curve, signed by its bulge. Anything else counts as a
// line. For example, the counter-clockwise 100×50 rectangle sums to 5000.
void MeasureChain(const TCommonChain& c, TMeasure& m) {
  ++m.chains;
  for (const auto& e : c.Entities()) {
    const double ax = e->P1.x, ay = e->P1.y, bx = e->P2.x, by = e->P2.y;
    m.area += (ax * by - bx * ay) / 2;
    Vec3f mn, mx;
    e->GetExtent(mn, mx);
    m.x0 = std::min<double>(m.x0, mn.x);
    m.y0 = std::min<double>(m.y0, mn.y);
    m.x1 = std::max<double>(m.x1, mx.x);
    m.y1 = std::max<double>(m.y1, mx.y);
    m.length += e->Length();
    if (e->ClassKind() == kCommonArc && static_cast<const TCommonArc&>(*e).Sweep() > 0) {
      const double b = static_cast<const TCommonArc&>(*e).Bulge;
      // θ is the included angle, since bulge = tan(θ/4), and r comes from chord = 2r·sin(θ/2).
      // With bulge 1, θ = π and r = chord/2, so the segment is a half disc.
      const double chord = std::hypot(bx - ax, by - ay), theta = 4 * std::atan(std::fabs(b));
      const double r = chord / (2 * std::sin(theta / 2));
      m.area += (b > 0 ? 1 : -1) * r * r / 2 * (theta - std::sin(theta));
      ++m.arcs;
    } else {
      ++m.lines;
    }
  }
  // Recursion adds nested chains too. A clockwise hole's shoelace terms come out negative and
  // subtract from the area.
  for (const auto& k : c.Children()) MeasureChain(*k, m);
}
// Starts from the chains directly under each group's root; deeper ones come through MeasureChain's
// recursion.
TMeasure Measure(const TCommonGalaxy& g) {
  TMeasure m;
  for (const auto& group : g.Groups())
    for (const auto& c : group->Root().Children()) MeasureChain(*c, m);
  return m;
}

// The 100×50 rectangle offset by 5. Outward with round corners: 5000 + 2·5·150 + 25π ≈ 6578.54,
// with four arcs. Outward with sharp corners: 110 × 60 = 6600. Inward: 90 × 40 = 3600. Each case
// gives one chain with direction 1 at level 1, and keeps the group's name and colour.
TEST(EngineCores, OffsetOfARectangleBySideAndCorners) {
  struct Case {
    bool right, sharp;
    double area, w, h;
    int arcs;
  } cases[] = {
      {true, false, 6578.54, 110, 60, 4},
      {true, true, 6600, 110, 60, 0},
      {false, false, 3600, 90, 40, 0},
  };
  for (const Case& k : cases) {
    auto in = Galaxy();
    AddGroup(*in, "A").AddChain(Rect(0, 0, 100, 50), true);
    TEngineOutput out = OffsetCore(*in, {5, k.right, k.sharp}, kTol);
    ASSERT_EQ(out.status, kEngineOk);
    const TMeasure m = Measure(*out.galaxy);
    EXPECT_NEAR(m.area, k.area, 0.05) << k.right << k.sharp;
    EXPECT_NEAR(m.x1 - m.x0, k.w, 0.01);
    EXPECT_NEAR(m.y1 - m.y0, k.h, 0.01);
    EXPECT_EQ(m.arcs, k.arcs);
    EXPECT_EQ(out.chains, 1);
    EXPECT_EQ(out.galaxy->Groups()[0]->Name, "A");
    EXPECT_EQ(out.galaxy->Groups()[0]->Colour, 3);
    const TCommonChain& c = *out.galaxy->Groups()[0]->Root().Children()[0];
    EXPECT_EQ(c.Direction, 1);
    EXPECT_EQ(c.Level, 1);
  }
}

TEST(EngineCores, OffsetDirectionDoesNotDependOnTheDrawingDirection) {
  auto in = Galaxy();
  // Drawn clockwise, yet the right offset still grows the rectangle to 6600.
  AddGroup(*in, "A").AddChain(Polygon({{0, 0}, {0, 50}, {100, 50}, {100, 0}}), false);  // clockwise
  TEngineOutput out = OffsetCore(*in, {5, true, true}, kTol);
  ASSERT_EQ(out.status, kEngineOk);
  EXPECT_NEAR(Measure(*out.galaxy).area, 6600, 0.05);
}

TEST(EngineCores, OffsetKeepsHolesAndOffsetsOpenChainsToOneSide) {
  auto in = Galaxy();
  TCommonGroup& g = AddGroup(*in, "A");
  g.AddChain(Rect(0, 0, 100, 100), false);
  g.AddChain(Rect(25, 25, 75, 75), false);
  // The outer square shrinks to 90² = 8100 and the 50² hole grows to 60² = 3600. The hole stays a
  // child of the outer chain, with direction −1 at level 2.
  TEngineOutput out = OffsetCore(*in, {5, false, true}, kTol);
  ASSERT_EQ(out.status, kEngineOk);
  // Shrinking the ring by 5: 90² − 60².
  EXPECT_NEAR(Measure(*out.galaxy).area, 8100 - 3600, 0.05);
  const TCommonChain& outer = *out.galaxy->Groups()[0]->Root().Children()[0];
  ASSERT_EQ(outer.Children().size(), 1u);
  EXPECT_EQ(outer.Children()[0]->Direction, -1);
  EXPECT_EQ(outer.Children()[0]->Level, 2);

  // For an open line along x, the right offset lies at y = −1 and the left at y = +1. The length
  // stays 10, so no caps are added at the ends.
  for (const bool right : {false, true}) {
    auto line = Galaxy();
    AddGroup(*line, "L").AddChain(OpenLine({0, 0}, {10, 0}), false);
    TEngineOutput o = OffsetCore(*line, {1, right, false}, kTol);
    ASSERT_EQ(o.status, kEngineOk);
    const TMeasure m = Measure(*o.galaxy);
    EXPECT_NEAR(m.y0, right ? -1 : 1, 1e-4);
    EXPECT_NEAR(m.length, 10, 1e-3);
  }
}

// A 10×10 square and a circle of radius 5 centred on its right edge, so 25π/2 ≈ 39.27 of the disc
// lies inside the square. Union: 100 + 78.54 − 39.27 = 139.27. Square minus circle: 60.73.
// Operation 3 gives 60.73 or 39.27 depending on group order, and each result is a single group
// named as the table says.
TEST(EngineCores, BooleanAndFillOfASquareAndACircle) {
  auto make = [](bool swapped) {
    auto in = Galaxy();
    auto sq = Rect(0, 0, 10, 10);
    auto ci = Circle(10, 5, 5);
    if (!swapped) {
      AddGroup(*in, "A", 1).AddChain(std::move(sq), false);
      AddGroup(*in, "B", 2).AddChain(std::move(ci), false);
    } else {
      AddGroup(*in, "B", 2).AddChain(std::move(ci), false);
      AddGroup(*in, "A", 1).AddChain(std::move(sq), false);
    }
    return in;
  };
  struct Case {
    int op;
    bool swapped;
    double area;
    const char* name;
  } cases[] = {{1, false, 139.27, "A"}, {-1, false, 60.73, "A"}, {3, true, 60.73, "A"}, {3, false, 39.27, "B"}};
  for (const Case& k : cases) {
    TEngineOutput out = BooleanCore(*make(k.swapped), k.op, kTol);
    ASSERT_EQ(out.status, kEngineOk) << k.op;
    const TMeasure m = Measure(*out.galaxy);
    EXPECT_NEAR(m.area, k.area, 0.05) << k.op << k.swapped;
    EXPECT_GE(m.arcs, 1);
    ASSERT_EQ(out.galaxy->GroupTotal(), 1);
    EXPECT_EQ(out.galaxy->Groups()[0]->Name, k.name);
  }
  // Fill of the same pair leaves the 39.27 overlap and keeps at least one arc.
  TEngineOutput fill = FillCore(*make(false), kTol);
  ASSERT_EQ(fill.status, kEngineOk);
  EXPECT_NEAR(Measure(*fill.galaxy).area, 39.27, 0.05);
  EXPECT_GE(Measure(*fill.galaxy).arcs, 1);
}

// Two 10×10 squares overlapping by 50. Even-odd in one group leaves 150 − 50 = 100. A group tagged
// −1 is united by winding instead, giving 150, and its output keeps Tag −1 with Style 1 and
// Visible 1.
TEST(EngineCores, BooleanOfOneGroupIsItsEvenOddRegionAndLettersUniteByWinding) {
  auto in = Galaxy();
  TCommonGroup& g = AddGroup(*in, "A");
  g.AddChain(Rect(0, 0, 10, 10), false);
  g.AddChain(Rect(5, 0, 15, 10), false);  // overlaps: the overlap is a hole by even-odd
  TEngineOutput one = BooleanCore(*in, 1, kTol);
  ASSERT_EQ(one.status, kEngineOk);
  EXPECT_NEAR(Measure(*one.galaxy).area, 100, 0.01);

  auto letter = Galaxy();
  TCommonGroup& l = AddGroup(*letter, "Letter");
  l.Tag = -1;
  l.AddChain(Rect(0, 0, 10, 10), false);
  l.AddChain(Rect(5, 0, 15, 10), false);
  TEngineOutput u = BooleanCore(*letter, 2, kTol);
  ASSERT_EQ(u.status, kEngineOk);
  EXPECT_NEAR(Measure(*u.galaxy).area, 150, 0.01);
  EXPECT_EQ(u.galaxy->Groups()[0]->Tag, -1);
  EXPECT_EQ(u.galaxy->Groups()[0]->Style, 1);
  EXPECT_EQ(u.galaxy->Groups()[0]->Visible, 1);
}

// The ridge of the 100×50 rectangle is the axis from (25, 25) to (75, 25), 50 long, plus four
// diagonals of 25√2 ≈ 35.36 each: 191.42 over five lines. A circle has no ridge and answers
// kEngineNothing.
TEST(EngineCores, RidgeOfARectangleACircleAndARoundedRectangle) {
  auto rect = Galaxy();
  AddGroup(*rect, "A").AddChain(Rect(0, 0, 100, 50), false);
  TEngineOutput r = RidgeCore(*rect, kTol);
  ASSERT_EQ(r.status, kEngineOk);
  TMeasure m = Measure(*r.galaxy);
  EXPECT_NEAR(m.length, 191.42, 0.01);
  EXPECT_EQ(m.lines, 5);
  EXPECT_EQ(m.arcs, 0);

  auto circle = Galaxy();
  AddGroup(*circle, "C").AddChain(Circle(0, 0, 10), false);
  EXPECT_EQ(RidgeCore(*circle, kTol).status, kEngineNothing);

  // 100 × 50 with corners of radius 10: the axis y = 25 from x 25 to 75 and
  // four branches from its ends to the corner centres.
  auto rounded = Galaxy();
  auto c = std::make_unique<TCommonChain>(0, 0, 0, nullptr);
  // tan(π/8) as bulge gives θ = 4·atan(b) = π/2, a quarter circle for each rounded corner.
  const float b = static_cast<float>(std::tan(Pi / 8));
  auto line = [&](double x0, double y0, double x1, double y1) {
    c->AddEntity(std::make_unique<TCommonLine>(ToF(TPointD{x0, y0}), 0, ToF(TPointD{x1, y1})));
  };
  auto arc = [&](double x0, double y0, double x1, double y1) {
    c->AddEntity(std::make_unique<TCommonArc>(ToF(TPointD{x0, y0}), 0, b, ToF(TPointD{x1, y1})));
  };
  line(10, 0, 90, 0), arc(90, 0, 100, 10), line(100, 10, 100, 40), arc(100, 40, 90, 50);
  line(90, 50, 10, 50), arc(10, 50, 0, 40), line(0, 40, 0, 10), arc(0, 10, 10, 0);
  AddGroup(*rounded, "R").AddChain(std::move(c), false);
  TEngineOutput rr = RidgeCore(*rounded, kTol);
  ASSERT_EQ(rr.status, kEngineOk);
  m = Measure(*rr.galaxy);
  // Each branch runs from an axis end, such as (25, 25), to a corner centre, such as (10, 10):
  // 15√2 long.
  EXPECT_NEAR(m.length, 50 + 4 * 15 * std::sqrt(2.0), 0.05);
  EXPECT_NEAR(m.x0, 10, 0.01);
  EXPECT_NEAR(m.y0, 10, 0.01);
}

// Too complex (status 3): more flattened vertices than the call may make.
// A small limit stands in for the 20 million of a real call; nothing is
// written, and the same input within the limit succeeds.
TEST(EngineCores, BeyondTheVertexLimitIsTooComplex) {
  auto g = Galaxy();
  AddGroup(*g, "A").AddChain(Rect(0, 0, 100, 50), false);
  AddGroup(*g, "B").AddChain(Circle(200, 25, 20), false);  // flattened into many chords
  // The third argument lowers the vertex limit to 64. The failing call returns no galaxy, and the
  // same input under the default limit succeeds.
  const TEngineOutput tight = RidgeCore(*g, kTol, 64);
  EXPECT_EQ(tight.status, kEngineTooComplex);
  EXPECT_FALSE(tight.galaxy);
  EXPECT_EQ(RidgeCore(*g, kTol).status, kEngineOk);

  // The limit lies in the flattening every region engine shares.
  TBridge bridge(64);
  ASSERT_EQ(bridge.Prepare(*g, kTol, 0), kEngineOk);
  TFlatGroup rect, circle;
  EXPECT_EQ(bridge.Flatten(*g->Groups()[0], rect), kEngineOk);
  EXPECT_EQ(bridge.Flatten(*g->Groups()[1], circle), kEngineTooComplex);
}

TEST(EngineCores, WallAndGroundShadowsOfASquare) {
  auto in = Galaxy();
  AddGroup(*in, "A").AddChain(Rect(0, 0, 10, 10), false);
  TEngineOutput wall = ShadowCore(*in, {2, -3 * Pi / 4, 10, 0}, kTol);
  ASSERT_EQ(wall.status, kEngineOk);
  EXPECT_NEAR(Measure(*wall.galaxy).area, 141.42, 0.05);

  // Standing on y = 0, the top edge thrown 10 along 45°: the shadow beside
  // the square is a right triangle of legs 5√2.
  TEngineOutput ground = ShadowCore(*in, {1, Pi / 4, 0, 10}, kTol);
  ASSERT_EQ(ground.status, kEngineOk);
  EXPECT_NEAR(Measure(*ground.galaxy).area, 25, 0.05);
  EXPECT_EQ(ShadowCore(*in, {1, 0, 10, 10}, kTol).status, kEngineNothing);  // horizontal: no ground shadow
}

// The configuration accepts any positive chain tolerance. Far below what
// single precision holds, the chord error stays at its floors (an ordinary
// tolerance is left alone), and the wall shadow of a circle still flattened
// finely enough to keep the Minkowski sum busy for seconds answers too
// complex at once. The fuzzer's seed engine2_tiny_tolerance is this input.
TEST(EngineCores, ATinyToleranceIsFlooredAndAHeavySweepIsTooComplex) {
  auto in = Galaxy();
  AddGroup(*in, "A", 1).AddChain(Rect(0, 0, 10, 10), false);
  AddGroup(*in, "B", 2).AddChain(Circle(10, 5, 5), false);
  // 4.7e-40f lies below the smallest normal float, so the tolerance is a denormal widened to
  // double.
  const double tiny = static_cast<double>(4.7e-40f);
  const TShadowRequest wall{2, 2.0, 10, 5};

  TBridge bridge;
  // The third argument is offset + length, 10 + 5 = 15. At the tiny tolerance the chord error
  // stays at or above both floors: 1e-7 of the diagonal and 45 float epsilons.
  ASSERT_EQ(bridge.Prepare(*in, tiny, wall.offset + wall.length), kEngineOk);
  EXPECT_GE(bridge.ChordError(), 1e-7 * bridge.Diagonal());
  // The farthest coordinate the call may reach: 15, and twice the 15 added.
  EXPECT_GE(bridge.ChordError(), 45 * std::numeric_limits<float>::epsilon());
  ASSERT_EQ(bridge.Prepare(*in, kTol, wall.offset + wall.length), kEngineOk);
  // An ordinary tolerance is used as is: the chord error is exactly half of it.
  EXPECT_EQ(bridge.ChordError(), kTol / 2);

  // The same shadow answers too complex, with no galaxy, at the tiny tolerance, yet succeeds at
  // kTol.
  const TEngineOutput heavy = ShadowCore(*in, wall, tiny);
  EXPECT_EQ(heavy.status, kEngineTooComplex);
  EXPECT_FALSE(heavy.galaxy);
  EXPECT_EQ(ShadowCore(*in, wall, kTol).status, kEngineOk);
}

// Refused as bad input: a NaN coordinate, a coordinate of 2e8, a shape of zero size, three groups,
// operation 7, an offset of 1e6 and a shadow value of 1e6. A zero offset and a fill of a single
// square answer nothing.
TEST(EngineCores, HostileInputIsRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TCommonGalaxy>()> make;
    std::int32_t op;
    std::int32_t expected;
  };
  auto square = [] {
    auto in = Galaxy();
    AddGroup(*in, "A").AddChain(Rect(0, 0, 10, 10), false);
    return in;
  };
  // Each case builds its galaxy anew through std::function. BooleanCore reads the dereferenced
  // temporary, which lives until the end of the full expression.
  Case cases[] = {
      {"not a number", [&] {
         auto in = Galaxy();
         AddGroup(*in, "A").AddChain(Polygon({{0, 0}, {nan, 0}, {1, 1}}), false);
         return in;
       }, 1, kEngineBadInput},
      {"beyond 1e8", [&] {
         auto in = Galaxy();
         AddGroup(*in, "A").AddChain(Rect(0, 0, 2e8, 10), false);
         return in;
       }, 1, kEngineBadInput},
      {"zero size", [&] {
         auto in = Galaxy();
         AddGroup(*in, "A").AddChain(Polygon({{1, 1}, {1, 1}, {1, 1}}), false);
         return in;
       }, 1, kEngineBadInput},
      {"three groups", [&] {
         auto in = square();
         AddGroup(*in, "B").AddChain(Rect(0, 0, 1, 1), false);
         AddGroup(*in, "C").AddChain(Rect(0, 0, 1, 1), false);
         return in;
       }, 1, kEngineBadInput},
      {"unknown operation", square, 7, kEngineBadInput},
  };
  for (const Case& k : cases) EXPECT_EQ(BooleanCore(*k.make(), k.op, kTol).status, k.expected) << k.what;
  EXPECT_EQ(OffsetCore(*square(), {1e6, true, false}, kTol).status, kEngineBadInput);
  EXPECT_EQ(ShadowCore(*square(), {2, 1, 1e6, 0}, kTol).status, kEngineBadInput);
  EXPECT_EQ(OffsetCore(*square(), {0, true, false}, kTol).status, kEngineNothing);
  EXPECT_EQ(FillCore(*square(), kTol).status, kEngineNothing);
}

// Saves a rectangle as the offset mail file. Running the engine replaces that file with the
// result, which is then reloaded and measured.
TEST(BuiltinEngines, OffsetEngineReplacesItsFileAndAFailureLeavesItAlone) {
  test::TempDir dir;
  const TEngineContext context{dir.path(), kTol, 1};
  const std::string file = (std::filesystem::path(dir.path()) / "mail.ofs").string();
  auto in = Galaxy();
  AddGroup(*in, "A").AddChain(Rect(0, 0, 100, 50), true);
  ASSERT_EQ(SaveCommonFile(file, in.get()), 0);

  OffsetArgs args;
  TParamBlock block = DefaultParamBlock();
  // The single stored at byte kParamsABytes + 16 is 10, and the result area is 6578.54, the
  // outward round offset by 5.
  PutParamSingle(block, kParamsABytes + 16, 10.0f);  // twice the distance
  block[0] = 1;                                        // right
  // The param block splits at kParamsABytes into the two argument arrays.
  std::copy(block.begin(), block.begin() + kParamsABytes, args.paramsA.begin());
  std::copy(block.begin() + kParamsABytes, block.end(), args.paramsB.begin());
  EXPECT_EQ(RunOffsetEngine(context, args), 1);
  TCommonReadResult back = LoadCommonFile(file, true);
  // The reloaded file must parse and keep header version 6.0, as Galaxy() gave it.
  ASSERT_EQ(back.result, 0);
  EXPECT_NEAR(Measure(*back.galaxy).area, 6578.54, 0.05);
  EXPECT_EQ(back.galaxy->Header.Version, 6.0);

  // A ridge of a file that is not there, and a boolean of damaged bytes.
  EXPECT_EQ(RunRidgeEngine(context), kEngineBadInput);
  const std::string uni = (std::filesystem::path(dir.path()) / "mail.uni").string();
  test::WriteFile(uni, "garbage");
  // The damaged bytes are refused, and the file is left unchanged byte for byte.
  EXPECT_EQ(RunBooleanEngine(context, {1}), kEngineBadInput);
  EXPECT_EQ(test::ReadFile(uni), "garbage");

  EngineRegistry registry;
  // The registry gets a lambda that returns the test context. Every listed engine reports itself
  // available, and a fill call with no mail file answers bad input.
  RegisterBuiltinEngines(registry, [&] { return context; });
  for (auto lib : {kZovuz, kVekRidge, kVekShadow, kVekUni, kVekFill}) EXPECT_TRUE(registry.IsAvailable(lib, 1));
  EXPECT_EQ(registry.Call(kVekFill, 1, FillArgs{}), kEngineBadInput);  // no file
}

}  // namespace
}  // namespace qm::exchange
