/*
 * Drives the Qt transform forms offscreen and finds their buttons by object name. It covers the
 * nine-point panel's layout, tooltips and reports, how the scale and mirror buttons fill the
 * dialog fields, and the help keyword each dialog asks for. WhenDialogShown registers a callback
 * that acts on the shown dialog; the Run* call then returns the result the dialog closed with.
 */
#include "generators/forms/transform_forms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "generators/forms/mighty_nine.h"
#include "generators/transform_dialogs.h"
#include "qt_environment.h"

namespace qm::gen {
namespace {

// A 20 × 10 frame from (10, 10), anchor by hand at (12, 11).
TMarkerRect Frame() {
  // Frame() runs from (10, 10) to (30, 20), so its centre is (20, 15); the anchor is (12, 11).
  TMarkerRect f;
  f.SetRect({10, 10}, {30, 20});
  f.SetVisible(true);
  f.SetAnchor(0, {12, 11});
  return f;
}

using ::qm::test::WhenDialogShown;

// A failed ASSERT here returns only from this helper: the failure is recorded, but the calling
// callback goes on.
void Click(QWidget& dialog, const char* name) {
  auto* b = dialog.findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

// Codes 1 to 8 go counter-clockwise from the lower left around code 9, the centre. Codes 10 and 11
// carry hints only, and their positions are not checked.
TEST(MightyNine, NineButtonsSitWhereTheirPointsAreWithTheirHints) {
  TMightyNine panel("Reference point", 4, {0, true, "Manual Fixed Position"}, nullptr);
  panel.show();
  QApplication::processEvents();
  // Each point relative to the centre button: -1 left/below, +1 right/above.
  struct Case {
    int code, sx, sy;
    const char* hint;
  };
  const Case cases[] = {{1, -1, -1, "Lower Left of Marked Area"},  {2, 0, -1, "Bottom of Marked Area"},
                        {3, 1, -1, "Lower Right of Marked Area"},  {4, 1, 0, "Right of Marked Area"},
                        {5, 1, 1, "Upper Right of Marked Area"},   {6, 0, 1, "Top of Marked Area"},
                        {7, -1, 1, "Upper Left of Marked Area"},   {8, -1, 0, "Left of Marked Area"},
                        {9, 0, 0, "Center of Marked Area"},        {10, 0, 0, "Anchor Position"},
                        {11, 0, 0, "Manual Fixed Position"}};
  // Only the sign of each offset from the centre button is compared, so the test is independent of
  // button sizes and spacing.
  const QPoint centre = panel.Button(9)->geometry().center();
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) {
    QAbstractButton* b = panel.findChild<QAbstractButton*>(QStringLiteral("B%1").arg(c.code));
    ASSERT_NE(b, nullptr) << c.code;
    EXPECT_EQ(b->toolTip().toStdString(), c.hint);
    if (c.code > 9) continue;
    const QPoint at = b->geometry().center();
    EXPECT_EQ(sign(at.x() - centre.x()), c.sx) << c.code;
    EXPECT_EQ(sign(centre.y() - at.y()), c.sy) << c.code;  // screen y grows downwards
  }
  // One button is checked; a click reports its code (also when checked).
  EXPECT_EQ(panel.Selected(), 4);
  std::vector<int> chosen;
  panel.OnChosen([&](int code) { chosen.push_back(code); });
  panel.Button(7)->click();
  panel.Button(7)->click();
  panel.Select(2);  // not reported
  EXPECT_EQ(chosen, (std::vector<int>{7, 7}));
  EXPECT_EQ(panel.Selected(), 2);
  EXPECT_FALSE(panel.Button(7)->isChecked());
}

// The scale dialog's fixed-point buttons write the frame's point into the
// fields; the manual button leaves what was typed.
TEST(MightyNine, ScaleFixedPointButtonsFillTheFields) {
  const TMarkerRect frame = Frame();
  struct Case {
    const char* button;
    double x, y;
  };
  // B5 is the upper right, (30, 20), B2 the bottom middle, (20, 10), B9 the centre, (20, 15), and
  // B10 the anchor, (12, 11). B11 keeps the kept (−1, −2).
  const Case cases[] = {{"B5", 30, 20}, {"B2", 20, 10}, {"B9", 20, 15}, {"B10", 12, 11}, {"B11", -1, -2}};
  for (const Case& c : cases) {
    TScaleSettings kept;
    kept.fixedPoint = 11;
    kept.cx = -1;
    kept.cy = -2;
    TScaleDialog d(kept, frame);
    WhenDialogShown([&](QWidget& dialog) {
      Click(dialog, c.button);
      Click(dialog, "AbsoluteClick");  // any close but Cancel keeps the fields
    });
    // AbsoluteClick closes the dialog with the pick-scale result rather than OK, but the fields
    // stay filled.
    ASSERT_EQ(RunScaleForm(nullptr, d), DialogResult(TToolState::PickScale)) << c.button;
    EXPECT_EQ(d.fields.cx, c.x) << c.button;
    EXPECT_EQ(d.fields.cy, c.y) << c.button;
    // c.button + 1 skips the "B", so stoi reads the button's code.
    EXPECT_EQ(d.fields.fixedPoint, std::stoi(c.button + 1)) << c.button;
  }
}

// Mirror: the same point of the marked area for both points disables OK.
TEST(MightyNine, MirrorPanelsRefuseTheSamePointTwice) {
  const TMarkerRect frame = Frame();
  TMirrorDialog d(TMirrorSettings{}, frame);  // B108 and B204
  std::vector<bool> ok;
  WhenDialogShown([&](QWidget& dialog) {
    auto* b = dialog.findChild<QPushButton*>("btnOK");
    ok.push_back(b->isEnabled());
    // B104 puts point 1 on the right middle, which is where point 2 already is through B204, so OK
    // turns off. B203 then moves point 2 to the lower right and OK comes back on.
    Click(dialog, "B104");
    ok.push_back(b->isEnabled());
    Click(dialog, "B203");
    ok.push_back(b->isEnabled());
    Click(dialog, "B111");  // manual: nothing changes
    ok.push_back(b->isEnabled());
    b->click();
  });
  ASSERT_EQ(RunMirrorForm(nullptr, d), kDialogOk);
  EXPECT_EQ(ok, (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(d.fields.point1, 11);
  EXPECT_EQ(d.fields.point2, 3);
  // Point 1 now records code 11, yet its fields still hold the right middle, (30, 15), from B104.
  // Point 2 holds the lower right, (30, 10).
  EXPECT_EQ((TPointD{d.fields.x1, d.fields.y1}), (TPointD{30, 15}));
  EXPECT_EQ((TPointD{d.fields.x2, d.fields.y2}), (TPointD{30, 10}));
}

// Help asks for the dialog's topic and leaves the dialog open.
TEST(TransformForms, HelpAsksForTheTopicOfItsDialog) {
  const TMarkerRect frame = Frame();
  const TKeptTransformSettings kept = DefaultTransformSettings(1);
  std::vector<std::string> asked;
  // The help callback only records each keyword it is given.
  const THelpRequest help = [&](std::string_view keyword) { asked.emplace_back(keyword); };
  TTranslateDialog translate(kept.translate);
  TRotateDialog rotate(kept.rotate, frame);
  TScaleDialog scale(kept.scale, frame);
  TMirrorDialog mirror(kept.mirror, frame);
  struct Case {
    const char* keyword;
    std::function<int()> run;
  };
  const Case cases[] = {
      {"qmh_TranslateForm", [&] { return RunTranslateForm(nullptr, translate, help); }},
      {"qmh_RotateForm", [&] { return RunRotateForm(nullptr, rotate, help); }},
      {"qmh_ScaleForm", [&] { return RunScaleForm(nullptr, scale, help); }},
      {"qmh_MirrorForm", [&] { return RunMirrorForm(nullptr, mirror, help); }},
  };
  for (const Case& c : cases) {
    asked.clear();
    bool openAfterHelp = false;
    // Help is clicked first and the dialog's visibility is read afterwards. Closing the dialog
    // then makes the Run* call return kDialogCancel.
    WhenDialogShown([&](QWidget& dialog) {
      Click(dialog, "HelpButton");
      openAfterHelp = dialog.isVisible();
      dialog.close();
    });
    EXPECT_EQ(c.run(), kDialogCancel) << c.keyword;
    // Each dialog asks for exactly one keyword, its own.
    EXPECT_EQ(asked, std::vector<std::string>{c.keyword});
    EXPECT_TRUE(openAfterHelp) << c.keyword;
  }
}

}  // namespace
}  // namespace qm::gen
