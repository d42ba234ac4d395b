/*
 * Runs translate, rotate, scale and mirror requests through ApplyTransform on a real layout. It
 * checks where the copies land, which layer they go to, that refusals leave the drawing unchanged,
 * and that FinishMove deletes the sources. The fixture holds layers A and B and one marked line on
 * A from (0, 0) to (10, 5), with the marker frame fitted to the extents. Copies are told from
 * sources by their missing mark.
 */
#include "generators/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "model/marker_rect.h"

namespace qm::gen {
namespace {

constexpr double kPi = std::numbers::pi;

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layout.AddLayer("A", 1);
    layout.AddLayer("B", 2);
    // The marked area: one line on layer A, 10 wide and 5 high.
    source = Mark(0, {0, 0}, {10, 5});
  }
  // The line is inserted visible and marked and is added to the mark group; the frame is then
  // refitted so it covers every marked entity.
  TCadObj* Mark(int layer, TPointD a, TPointD b) {
    TCadObj* e = layout.LayerAt(layer)->InsertMember(
        std::make_unique<TCadLine>(static_cast<std::int16_t>(layer), nullptr, ofVisible | ofMarked, a, b));
    marks.AddMarked(e);
    Reframe();
    return e;
  }
  // A drawing with one layer and one marked line.
  void Fresh(TPointD a, TPointD b) {
    // The marks are cleared before the layout is, so the mark group does not keep naming entities
    // that the layout is about to drop.
    marks.ClearMarked();
    layout.Clear();
    layout.AddLayer("A", 1);
    source = Mark(0, a, b);
  }
  void Reframe() {
    TBox box;
    layout.RecalcExtentsWithText(true, box);
    frame.SetRect(box.Min, box.Max);
    frame.SetVisible(true);
  }
  // The copies made, in insertion order (every member after the sources).
  std::vector<const TCadObj*> Copies(int layer = 0) const {
    // This relies on copies being inserted unmarked while the sources keep ofMarked.
    std::vector<const TCadObj*> out;
    for (const TCadObj* e : layout.LayerAt(layer)->Members())
      if (!e->IsMarked()) out.push_back(e);
    return out;
  }
  TApplyResult Apply(const TTransformRequest& r, TCadGroup* target = nullptr, TApplyLimits limits = {}) {
    return ApplyTransform(r, layout, marks, frame, target, limits);
  }

  TCadLayout layout;
  TMarkGroup marks;
  TMarkerRect frame;
  TCadObj* source = nullptr;
};

::testing::AssertionResult At(const TCadObj* e, TPointD p1, TPointD p2, double tol = 1e-9) {
  // Both ends must lie within tol of the expected points. On failure the message prints the actual
  // ends.
  if (std::hypot(e->P1().x - p1.x, e->P1().y - p1.y) <= tol && std::hypot(e->P2().x - p2.x, e->P2().y - p2.y) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << e->P1().x << "," << e->P1().y << ")-(" << e->P2().x << ","
                                       << e->P2().y << ")";
}

// Turns p counter-clockwise about the origin by deg degrees.
TPointD Turned(TPointD p, double deg) {
  const double a = deg * kPi / 180;
  return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

// Rotations about the origin: the copies' far ends, by the angles expected.
TEST_F(TransformTest, RotationAnglesFollowThePage) {
  using P = TRotateRequest::Page;
  struct Case {
    const char* name;
    TRotateRequest r;
    std::vector<double> degrees;
  } cases[] = {
      {"full circle 4", {.page = P::FullCircle, .copies = 4}, {90, 180, 270}},
      {"full circle 4 override", {.page = P::FullCircle, .copies = 4, .overrideOriginal = true}, {90, 180, 270, 360}},
      {"full circle 1", {.page = P::FullCircle, .copies = 1}, {}},
      {"limited absolute", {.page = P::LimitedAngle, .angleDeg = 90, .copies = 3, .absolute = true}, {30, 60, 90}},
      {"limited delta", {.page = P::LimitedAngle, .angleDeg = 90, .copies = 3}, {90, 180, 270}},
      {"limited zero", {.page = P::LimitedAngle, .angleDeg = 0, .copies = 3}, {}},
  };
  // With a full circle of 4, the original takes 0°, leaving copies at 90°, 180° and 270°; override
  // adds a fourth copy at 360°. A limited absolute angle of 90° is split into three steps of 30°,
  // while a delta angle turns each copy a further 90°. An angle of zero yields no copies and no
  // refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh() per case, so Copies() sees only this case's copies.
    Fresh({0, 0}, {10, 5});
    const TApplyResult res = Apply({.op = c.r});
    EXPECT_FALSE(res.refused) << res.message;
    const auto copies = Copies();
    ASSERT_EQ(copies.size(), c.degrees.size());
    for (std::size_t k = 0; k < copies.size(); ++k) EXPECT_TRUE(At(copies[k], {0, 0}, Turned({10, 5}, c.degrees[k]), 1e-9));
  }
}

TEST_F(TransformTest, WithoutRotateTheCopyKeepsItsOrientation) {
  // R = the bottom-left corner (0, 0), C = (10, 0).
  TRotateRequest r{.page = TRotateRequest::Page::LimitedAngle, .angleDeg = 90, .copies = 1, .centre = {10, 0},
                   .reference = 1, .individuals = false};
  // With reference 1 at (0, 0), the copy is only shifted by (10, −10) and not turned, so the far
  // end (10, 5) lands on (20, −5).
  Apply({.op = r});
  const auto copies = Copies();
  ASSERT_EQ(copies.size(), 1u);
  // R travels from angle 180° to 270° about C at distance 10: to (10, −10).
  EXPECT_TRUE(At(copies[0], {10, -10}, {20, -5}, 1e-9));
}

TEST_F(TransformTest, MatrixGoesColumnByColumn) {
  // A 3 × 2 grid gives 6 cells, minus the original at (0, 0), which leaves 5 copies. They are
  // filled a column at a time: (0, 10), then (20, 0), and so on.
  Apply({.op = TTranslateRequest{.page = TTranslateRequest::Page::MatrixXY, .mx = 20, .my = 10, .columns = 3,
                                 .rows = 2}});
  const auto copies = Copies();
  const TPointD order[] = {{0, 10}, {20, 0}, {20, 10}, {40, 0}, {40, 10}};
  ASSERT_EQ(copies.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_TRUE(At(copies[k], order[k], {order[k].x + 10, order[k].y + 5}));
}

TEST_F(TransformTest, TranslationsPlaceTheirCopies) {
  using P = TTranslateRequest::Page;
  // Absolute with the centre (5, 2.5) brought to the origin.
  Apply({.op = TTranslateRequest{.page = P::Absolute, .reference = 9, .to = {0, 0}}});
  // Reference 9 is the centre, (5, 2.5), so bringing it to the origin shifts the line by (−5,
  // −2.5).
  EXPECT_TRUE(At(Copies().back(), {-5, -2.5}, {5, 2.5}));
  Apply({.op = TTranslateRequest{.page = P::RelativeXY, .dx = 1, .dy = 2, .copies = 2}});
  // The last of the two copies sits at 2 · (1, 2) = (2, 4).
  EXPECT_TRUE(At(Copies().back(), {2, 4}, {12, 9}));
  Apply({.op = TTranslateRequest{.page = P::RelativeLA, .distance = 2, .angleDeg = 90, .copies = 1}});
  // A distance of 2 at 90° gives (0, 2). The 1e-12 tolerance absorbs cos(90°) not being exactly
  // zero.
  EXPECT_TRUE(At(Copies().back(), {0, 2}, {10, 7}, 1e-12));
  EXPECT_EQ(Copies().size(), 4u);
}

TEST_F(TransformTest, RotMatrixRings) {
  using P = TRotateRequest::Page;
  // R = (0, 0) (B1) and C = (−3, 0): d = 3, φ0 = 0.
  for (bool individuals : {true, false}) {
    for (bool scaleEach : {false, true}) {
      SCOPED_TRACE(std::to_string(individuals) + std::to_string(scaleEach));
      Fresh({0, 0}, {10, 5});
      TRotateRequest r{.page = P::RotMatrix, .ringL = 4, .ringADeg = 90, .rings = 2, .perRing = 4,
                       .scaleEach = scaleEach, .centre = {-3, 0}, .reference = 1, .individuals = individuals};
      Apply({.op = r});
      const auto copies = Copies();
      // Ring 2 starts at copy index 3. With scaleEach, ring 2's copy is twice as long: 2 ·
      // hypot(10, 5).
      ASSERT_EQ(copies.size(), 7u);  // 3 on ring 1, 4 on ring 2
      // The first copy of ring 2 (j = 0): its reference point on the x axis.
      const TCadObj* ring2 = copies[3];
      const double length = std::hypot(ring2->P2().x - ring2->P1().x, ring2->P2().y - ring2->P1().y);
      EXPECT_NEAR(length, std::hypot(10, 5) * (scaleEach ? 2 : 1), 1e-9);
      if (!scaleEach) {
        // Checked: ring i at d + (i − 1)·L = 7; unchecked: at i·L = 8.
        EXPECT_NEAR(ring2->P1().x - -3, individuals ? 7 : 8, 1e-9);
        EXPECT_NEAR(ring2->P1().y, 0, 1e-9);
      }
    }
  }
}

TEST_F(TransformTest, StagesGrowLinearly) {
  // A marked area 10 high: final height 20 in 4 stages.
  Fresh({0, 0}, {4, 10});
  // The height goes from 10 to 20 in 4 stages, so the factors step by 0.25 about (0, 0).
  Apply({.op = TScaleRequest{.multiple = true, .kind = TScaleKind::Height, .value = 20, .stages = 4}});
  const auto copies = Copies();
  ASSERT_EQ(copies.size(), 4u);
  const double factors[] = {1.25, 1.5, 1.75, 2};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(At(copies[k], {0, 0}, {4 * factors[k], 10 * factors[k]}));
  // Single scale by width 20: twice the size; by percents 50: half.
  Apply({.op = TScaleRequest{.kind = TScaleKind::Width, .value = 8}});
  // A value of 8 on the 4-wide area is a factor of 2, which takes (4, 10) to (8, 20).
  EXPECT_TRUE(At(Copies().back(), {0, 0}, {8, 20}));
  Apply({.op = TScaleRequest{.kind = TScaleKind::Percent, .value = 50, .fixed = {4, 10}}});
  // Halving about (4, 10) takes (0, 0) to (2, 5).
  EXPECT_TRUE(At(Copies().back(), {2, 5}, {4, 10}));
}

TEST_F(TransformTest, MirrorReflectsAcrossTheLine) {
  // Reflecting across y = −1 maps y to −2 − y: (0, 0) goes to (0, −2) and (10, 5) to (10, −7).
  Apply({.op = TMirrorRequest{{0, -1}, {10, -1}}});
  EXPECT_TRUE(At(Copies().back(), {0, -2}, {10, -7}));
}

TEST_F(TransformTest, TargetsDecideTheLayer) {
  // A second marked line on layer B, so the sources span two layers.
  Mark(1, {0, 10}, {1, 11});
  const TTransformRequest r{.op = TTranslateRequest{.page = TTranslateRequest::Page::RelativeXY, .dx = 1, .copies = 1}};
  // Original: each copy on its entity's layer, unmarked and visible.
  Apply(r);
  ASSERT_EQ(Copies(0).size(), 1u);
  ASSERT_EQ(Copies(1).size(), 1u);
  EXPECT_EQ(Copies(1)[0]->Layer(), 1);
  EXPECT_EQ(Copies(1)[0]->Flags(), ofVisible);
  // A target takes every copy.
  Apply(r, layout.LayerAt(1));
  EXPECT_EQ(Copies(0).size(), 1u);
  EXPECT_EQ(Copies(1).size(), 3u);
  for (const TCadObj* e : Copies(1)) EXPECT_EQ(e->Layer(), 1);
}

// Every case is refused and the layout keeps its single entity. A 9999 × 9999 grid has 99,980,001
// cells; minus the original, that is 99,980,000 copies. Eleven copies break a limit lowered to 10.
// The point-like line has no height or width for a multiple scale. 1e4, NaN and zero copies each
// fall outside a field's range.
TEST_F(TransformTest, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    TTransformRequest r;
    std::int64_t limit;
    std::string message;
  } cases[] = {
      {"copy limit",
       {.op = TTranslateRequest{.page = TTranslateRequest::Page::MatrixXY, .mx = 1, .my = 1, .columns = 9999,
                                .rows = 9999}},
       kDefaultCopyLimit,
       "This would create 99,980,000 entities; at most 10,000,000 can be made at once"},
      {"lowered limit",
       {.op = TTranslateRequest{.page = TTranslateRequest::Page::RelativeXY, .dx = 1, .copies = 11}},
       10,
       "This would create 11 entities; at most 10 can be made at once"},
      {"no height", {.op = TScaleRequest{.multiple = true, .kind = TScaleKind::Height, .value = 2, .stages = 2}},
       kDefaultCopyLimit, "The marked area has no height"},
      {"no width", {.op = TScaleRequest{.multiple = true, .kind = TScaleKind::Width, .value = 2, .stages = 2}},
       kDefaultCopyLimit, "The marked area has no width"},
      {"out of range", {.op = TTranslateRequest{.page = TTranslateRequest::Page::RelativeXY, .dx = 1e4}},
       kDefaultCopyLimit, "A value lies outside its field's range"},
      {"not finite", {.op = TMirrorRequest{{NAN, 0}, {1, 1}}}, kDefaultCopyLimit,
       "A value lies outside its field's range"},
      {"no copies", {.op = TRotateRequest{.page = TRotateRequest::Page::FullCircle, .copies = 0}},
       kDefaultCopyLimit, "A value lies outside its field's range"},
  };
  // A marked area without width or height: a single point-like line.
  Fresh({1, 1}, {1, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TApplyResult res = Apply(c.r, nullptr, {c.limit});
    EXPECT_TRUE(res.refused);
    EXPECT_EQ(res.message, c.message);
    EXPECT_EQ(layout.EntityCount(), 1);
  }
}

TEST_F(TransformTest, NonFiniteImagesAreRefused) {
  // Scaling 1.5e307 by 9999% gives about 1.5e309, beyond the largest double, so the images cannot
  // be finite.
  Fresh({1e307, 0}, {1.5e307, 1});
  const TApplyResult res = Apply({.op = TScaleRequest{.kind = TScaleKind::Percent, .value = 9999}});
  EXPECT_TRUE(res.refused);
  EXPECT_EQ(res.message, "The result would lie out of range");
  EXPECT_EQ(layout.EntityCount(), 1);
}

TEST_F(TransformTest, NewTargetNeedsALayer) {
  // The drawing holds as many layers as it can (lowered to 4 here).
  layout.AddLayer("C", 1);
  layout.AddLayer("D", 1);
  const TApplyLimits limits{.maxLayers = 4};
  const TTransformRequest r{.op = TMirrorRequest{{0, 0}, {0, 1}}, .target = TTargetLayer::New};
  // A and B from SetUp plus C and D make 4 layers. ValidateTransform returns an empty string when
  // the request is allowed.
  EXPECT_EQ(ValidateTransform(r, layout, marks, frame, limits), "No layer can be added: the drawing holds 4 layers already");
  EXPECT_EQ(ValidateTransform(r, layout, marks, frame, {.maxLayers = 5}), "");
  EXPECT_TRUE(Apply(r, nullptr, limits).refused);
  EXPECT_EQ(layout.EntityCount(), 1);
}

TEST_F(TransformTest, MoveDeletesTheSources) {
  Apply({.op = TTranslateRequest{.page = TTranslateRequest::Page::RelativeXY, .dx = 3, .copies = 1}});
  // FinishMove deletes the marked source, leaving only the copy shifted by 3, and empties the mark
  // group.
  FinishMove(layout, marks);
  ASSERT_EQ(layout.EntityCount(), 1);
  EXPECT_TRUE(At(layout.LayerAt(0)->Members().At(0), {3, 0}, {13, 5}));
  EXPECT_EQ(marks.MemberCount(), 0);
}

}  // namespace
}  // namespace qm::gen
