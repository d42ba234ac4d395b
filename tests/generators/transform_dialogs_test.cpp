/*
 * Exercises the transform dialogs' models without widgets. The mirror anchor buttons fill the
 * point fields and gate OK, the scale settings take their values from the marked frame, override
 * is enabled only while the target is New, and Request turns the fields and any picked point into
 * the operation. Every test starts from Frame(), a 10 × 5 box with an anchor set by hand.
 */
#include "generators/transform_dialogs.h"

#include <gtest/gtest.h>

namespace qm::gen {
namespace {

// A 10 × 5 frame from (2, 1), anchor by hand at (4, 2).
TMarkerRect Frame() {
  // Frame() runs from (2, 1) to (12, 6), so its centre is (7, 3.5); the anchor is set to (4, 2).
  TMarkerRect f;
  f.SetRect({2, 1}, {12, 6});
  f.SetVisible(true);
  f.SetAnchor(0, {4, 2});
  return f;
}

// Button 4 is the right middle, (12, 3.5), and button 9 the centre, (7, 3.5). Button 10 takes the
// anchor, (4, 2), and button 11 is manual. OK turns off whenever both points name the same button.
TEST(TransformDialogs, MirrorOkNeedsTwoDifferentAnchors) {
  const TMarkerRect f = Frame();
  TMirrorSettings kept;
  kept.x1 = 7;  // the kept values are shown, not the buttons' points
  TMirrorDialog d(kept, f);
  EXPECT_TRUE(d.OkEnabled());
  EXPECT_EQ(d.fields.x1, 7);
  const struct {
    int point, button;
    bool ok;
    double x, y;  // the point's fields afterwards
  } steps[] = {
      {1, 4, false, 12, 3.5},  // the same as point 2 (B204)
      {2, 10, true, 4, 2},     // point 2 on the anchor
      {1, 10, false, 4, 2},
      {1, 11, false, 4, 2},    // manual: nothing changes
      {1, 9, true, 7, 3.5},
  };
  for (const auto& s : steps) {
    d.ChooseAnchor(s.point, s.button);
    EXPECT_EQ(d.OkEnabled(), s.ok) << s.point << " " << s.button;
    EXPECT_EQ(s.point == 1 ? d.fields.x1 : d.fields.x2, s.x);
    EXPECT_EQ(s.point == 1 ? d.fields.y1 : d.fields.y2, s.y);
  }
  // The picked point replaces only the second point, so the request keeps p1 at (7, 3.5) from
  // button 9.
  d.SetPickedPoint(TToolState::PickMirror2, {1, 1});
  const auto r = std::get<TMirrorRequest>(d.Request().op);
  EXPECT_EQ(r.p1, (TPointD{7, 3.5}));
  EXPECT_EQ(r.p2, (TPointD{1, 1}));
}

// The frame's height is 5, its width 10 and 100 stands for percent. Across the cases mScale holds
// the measure for the kept single kind, sScale holds the measure for the kept multiple kind, and
// that multiple kind also becomes the single kind. Fixed point 5 puts the centre at the upper
// right, (12, 6), and fixed point 10 puts it at the anchor, (4, 2).
TEST(TransformDialogs, ScaleModesFillTheValue) {
  const TMarkerRect f = Frame();
  struct Case {
    TScaleKind single, multiple;
    int fixed;
    double sScale, mScale;
    TScaleKind singleAfter;
    TPointD centre;
  } cases[] = {
      // Kept single Height: 5 for both; the multiple kind is Height too.
      {TScaleKind::Height, TScaleKind::Height, 1, 5, 5, TScaleKind::Height, {0, 0}},
      // The single mode follows the kept multiple kind and is filled anew.
      {TScaleKind::Height, TScaleKind::Width, 1, 10, 5, TScaleKind::Width, {0, 0}},
      {TScaleKind::Width, TScaleKind::Percent, 5, 100, 10, TScaleKind::Percent, {12, 6}},
      {TScaleKind::Percent, TScaleKind::Percent, 10, 100, 100, TScaleKind::Percent, {4, 2}},
  };
  for (const Case& c : cases) {
    TScaleSettings kept;
    kept.single = c.single;
    kept.multiple = c.multiple;
    kept.fixedPoint = c.fixed;
    TScaleDialog d(kept, f);
    EXPECT_EQ(d.fields.sScale, c.sScale);
    EXPECT_EQ(d.fields.mScale, c.mScale);
    EXPECT_EQ(d.fields.single, c.singleAfter);
    EXPECT_EQ((TPointD{d.fields.cx, d.fields.cy}), c.centre);
  }
  // Width mode fills mScale with the frame's width, 10. With the manual fixed point chosen, the
  // picked (3, 3) becomes the request's fixed point.
  TScaleDialog d(TScaleSettings{}, f);
  d.SetMultipleMode(TScaleKind::Width);
  EXPECT_EQ(d.fields.mScale, 10);
  d.ChooseFixedPoint(11);  // manual: the fields stay
  d.SetPickedPoint({3, 3});
  d.multiplePage = true;
  d.fields.cnReps = 4;
  const auto r = std::get<TScaleRequest>(d.Request().op);
  EXPECT_TRUE(r.multiple);
  EXPECT_EQ(r.kind, TScaleKind::Width);
  EXPECT_EQ(r.value, 10);
  EXPECT_EQ(r.fixed, (TPointD{3, 3}));
}

// While the target is not New, SetOverride returns false and leaves the flag as it was.
TEST(TransformDialogs, OverrideChangesOnlyWithTargetNew) {
  const TMarkerRect f = Frame();
  TRotateDialog d(TRotateSettings{}, f);
  EXPECT_FALSE(d.OverrideEnabled());
  EXPECT_FALSE(d.SetOverride(true));
  d.SetTarget(TTargetLayer::New);
  EXPECT_TRUE(d.SetOverride(true));
  // Disabling keeps the state.
  d.SetTarget(TTargetLayer::Current);
  EXPECT_TRUE(d.fields.overrideOriginal);
  d.fields.reference = 10;
  // Reference 10 is the anchor, so AtReference copies (4, 2) into the centre fields.
  d.AtReference();
  EXPECT_EQ((TPointD{d.fields.cx, d.fields.cy}), (TPointD{4, 2}));
  d.fields.page = 1;
  d.fields.cnReps = 4;
  const TTransformRequest r = d.Request();
  EXPECT_EQ(std::get<TRotateRequest>(r.op).copies, 4);
  EXPECT_EQ(r.target, TTargetLayer::Current);
}

// On page 0 the picked point becomes the request's destination, and the chosen reference passes
// through unchanged.
TEST(TransformDialogs, TranslatePointAtTakesThePickedTarget) {
  const TKeptTransformSettings s = DefaultTransformSettings(25.4);
  TTranslateDialog t(s.translate);
  t.SetPickedPoint({5, 6});
  t.fields.page = 0;
  t.fields.reference = 9;
  const auto r = std::get<TTranslateRequest>(t.Request().op);
  EXPECT_EQ(r.to, (TPointD{5, 6}));
  EXPECT_EQ(r.reference, 9);
}

}  // namespace
}  // namespace qm::gen
