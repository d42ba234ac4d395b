// The entity edit dialogs as plain controllers: fields loaded from the
// edited entities, the force and pick buttons, and what they record.
#include "drafting/alter_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drafting_fixture.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/line.h"

namespace qm::test {
namespace {

// Records each Changed step name and each hidden dialog kind in call order, so tests can compare
// them with exact vectors; the box passed to Changed is ignored.
struct FakeAlterHost : TAlterHost {
  std::vector<std::string> steps;
  std::vector<TEditDialogKind> hidden;
  void Changed(std::string_view name, const TBox&) override { steps.emplace_back(name); }
  void DialogHidden(TEditDialogKind k) override { hidden.push_back(k); }
};

class AlterTest : public ::testing::Test {
 protected:
  // Fills the edit group in the order given before Show, so the fields a test reads right after
  // Open are the ones loaded from those entities, and the first one given becomes the displayed
  // entity.
  template <class D>
  void Open(D& d, std::initializer_list<TCadObj*> entities) {
    d.SetHost(&host);
    for (TCadObj* e : entities) group.AddEdited(e);
    d.SetSourceGroup(&group);
    d.Show();
  }
  // Being a gtest ASSERT inside a helper, a failed entry ends only this helper and the test goes
  // on; the message names the field and the text so the failing case can be told apart.
  static void Type(TAlterDialog& d, const char* field, const char* text) {
    ASSERT_EQ(d.FieldNamed(field)->EnterText(text), CalcError::None) << field << " " << text;
  }
  TEditGroup group;
  FakeAlterHost host;
};

// The lines share a start point and a length, so those fields are filled; they differ in end X (1
// against 0) and in angle (0 against 90), so those stay blank. SetLen keeps each start point and
// moves each end along its own direction.
TEST_F(AlterTest, TwoLinesShowWhatTheyShareAndSetLenLengthensEach) {
  TCadLine a({0, 0}, {1, 0}), b({0, 0}, {0, 1});
  TAlterLine d;
  Open(d, {&a, &b});
  EXPECT_EQ(d.FieldNamed("StartX")->Text(), "0");
  EXPECT_EQ(d.FieldNamed("Length")->Text(), "1");
  EXPECT_EQ(d.FieldNamed("EndX")->Text(), "");
  EXPECT_EQ(d.FieldNamed("angle")->Text(), "");
  EXPECT_EQ(d.Displayed(), &a);
  Type(d, "Length", "2");
  EXPECT_EQ(d.Press("SetLen"), TAlterDialog::TPress::Done);
  EXPECT_TRUE(NearPoint(a.P2(), {2, 0}));
  EXPECT_TRUE(NearPoint(b.P2(), {0, 2}, 1e-12));
  EXPECT_EQ(host.steps, (std::vector<std::string>{"Force Specified Line Length"}));
  // An emptied field makes its button do nothing, and records nothing.
  d.FieldNamed("Length")->ClearText();
  // Once the Length field is cleared, pressing SetLen leaves the single recorded step as it was.
  d.Press("SetLen");
  EXPECT_EQ(host.steps.size(), 1u);
}

// A horizontal line shows its angle as 360, not 0. Forcing 90 turns the end about the start to (0,
// 1); a length of -1 then puts the end on the other side of the start, at (0, -1).
TEST_F(AlterTest, ALineShowsTheAngle360AndForcesAngleAndLength) {
  TCadLine a({0, 0}, {1, 0});
  TAlterLine d;
  Open(d, {&a});
  EXPECT_EQ(d.FieldNamed("Angle")->Text(), "360");
  Type(d, "Angle", "90");
  d.Press("Force Specified Line Angle");
  EXPECT_TRUE(NearPoint(a.P2(), {0, 1}, 1e-12));
  EXPECT_EQ(d.FieldNamed("Angle")->Text(), "90");
  Type(d, "Length", "-1");
  d.Press("SetLen");
  EXPECT_TRUE(NearPoint(a.P2(), {0, -1}, 1e-12));
  // A button name the dialog does not know returns Unknown instead of acting.
  EXPECT_EQ(d.Press("SetNothing"), TAlterDialog::TPress::Unknown);
}

TEST_F(AlterTest, ArcForces) {
  struct Case {
    const char* name;
    const char* field;
    const char* value;
    const char* button;
    TPointD p1, p2;
    double bulge;
  };
  // The starting arc is a quarter circle about the origin, so its bulge is tan(90°/4) = tan(pi/8);
  // the complement's 270° gives tan(3pi/8), a half circle gives tan(45°) = 1, and a length of pi
  // on radius 1 is that half circle. Each refused case expects the starting arc unchanged.
  const double q = std::tan(Pi / 8);
  const Case cases[] = {
      {"complement", nullptr, nullptr, "btnComp", {0, 1}, {1, 0}, std::tan(3 * Pi / 8)},
      {"radius 2", "Radius", "2", "SetRad", {2, 0}, {0, 2}, q},
      {"radius -2", "Radius", "-2", "SetRad", {2, 0}, {0, 2}, -q},
      {"radius 0 refused", "Radius", "0", "SetRad", {1, 0}, {0, 1}, q},
      {"start angle at the end: refused", "StartAng", "90", "SetStartAng", {1, 0}, {0, 1}, q},
      {"included 0: refused", "IncAng", "0", "SetIncAng", {1, 0}, {0, 1}, q},
      {"included 360: refused", "IncAng", "360", "SetIncAng", {1, 0}, {0, 1}, q},
      {"included 180", "IncAng", "180", "SetIncAng", {1, 0}, {-1, 0}, 1},
      {"centre moves", "CentreX", "5", "SetCenter", {6, 0}, {5, 1}, q},
      {"length pi", "Length", "3.14159265358979", "SetLen", {1, 0}, {-1, 0}, 1},
  };
  // Each case builds its own arc, group and dialog, so a refused force can be checked against the
  // untouched starting values; only the host is shared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditGroup g;
    TCadArc arc({1, 0}, {0, 1}, q);
    TAlterArc d;
    d.SetHost(&host);
    g.AddEdited(&arc);
    d.SetSourceGroup(&g);
    d.Show();
    if (c.field) Type(d, c.field, c.value);
    d.Press(c.button);
    EXPECT_TRUE(NearPoint(arc.P1(), c.p1, 1e-9));
    EXPECT_TRUE(NearPoint(arc.P2(), c.p2, 1e-9));
    EXPECT_NEAR(arc.Bulge(), c.bulge, 1e-9);
  }
  // Complement twice gives the quarter back.
  TCadArc arc({1, 0}, {0, 1}, q);
  TAlterArc d;
  TEditGroup g;
  g.AddEdited(&arc);
  d.SetSourceGroup(&g);
  d.Show();
  // The comma operator runs both presses in order; the second complement must undo the first,
  // ending at the quarter's bulge and start point.
  d.Press("btnComp"), d.Press("btnComp");
  EXPECT_NEAR(arc.Bulge(), q, 1e-12);
  EXPECT_TRUE(NearPoint(arc.P1(), {1, 0}, 1e-12));
}

TEST_F(AlterTest, APickedStartPointReshapesTheArcAndAHiddenDialogTakesNoPoint) {
  TCadArc arc({1, 0}, {0, 1}, std::tan(Pi / 8));
  TAlterArc d;
  Open(d, {&arc});
  // Before any pick button is pressed, a picked point is refused.
  EXPECT_FALSE(d.TakePickedPoint(3, 3));  // nothing requested
  d.Press("Click for Start Point");
  // The start-point button leaves one pick pending; the picked point (2, 0) then moves only the
  // start, keeping the bulge, and records one step named after the button.
  EXPECT_EQ(d.PendingPick(), 1);
  ASSERT_TRUE(d.TakePickedPoint(2, 0));
  EXPECT_TRUE(NearPoint(arc.P1(), {2, 0}));
  EXPECT_NEAR(arc.Bulge(), std::tan(Pi / 8), 1e-15);
  EXPECT_EQ(host.steps, (std::vector<std::string>{"Click for Start Point"}));
  // A request left when the dialog closes goes with it.
  d.Press("StartClick");
  // Hiding with a pick still pending clears it, refuses later points, leaves no preview flag on
  // the arc and reports the arc dialog to the host.
  d.Hide();
  EXPECT_EQ(d.PendingPick(), 0);
  EXPECT_FALSE(d.TakePickedPoint(5, 5));
  EXPECT_FALSE(arc.HasFlag(ofPreview));
  EXPECT_EQ(host.hidden, (std::vector<TEditDialogKind>{TEditDialogKind::Arc}));
}

TEST_F(AlterTest, CircleLengthAndRefusedRadii) {
  TCadCirc c({0, 0}, 5);
  TAlterCirc d;
  Open(d, {&c});
  // The length is shown as 2·pi·5 to five decimals; typing twice that sets the radius to 10 within
  // 1e-5.
  EXPECT_EQ(d.FieldNamed("Length")->Text(), "31.41593");
  Type(d, "Length", "62.83185");
  d.Press("SetLen");
  EXPECT_NEAR(c.Radius(), 10, 1e-5);
  // A zero and a negative radius are both refused: the radius stays 10 and no step is added beyond
  // the length's.
  for (const char* r : {"0", "-3"}) {
    Type(d, "Radius", r);
    d.Press("SetRad");
    EXPECT_NEAR(c.Radius(), 10, 1e-5);
  }
  EXPECT_EQ(host.steps.size(), 1u);
  // The circle dialog has no start-point field, so the lookup returns null.
  EXPECT_EQ(d.FieldNamed("StartX"), nullptr);
}

// Freeing an edited entity takes it out of the edited list; the displayed entity becomes null, yet
// a forced length still reaches the remaining line.
TEST_F(AlterTest, AFreedEntityDropsOutOfTheList) {
  auto a = std::make_unique<TCadLine>(TPointD{0, 0}, TPointD{1, 0});
  TCadLine b({0, 0}, {0, 1});
  TAlterLine d;
  Open(d, {a.get(), &b});
  a.reset();
  EXPECT_EQ(d.Edited().Count(), 1u);
  EXPECT_EQ(d.Displayed(), nullptr);
  Type(d, "Length", "3");
  d.Press("SetLen");
  EXPECT_TRUE(NearPoint(b.P2(), {0, 3}, 1e-12));
}

}  // namespace
}  // namespace qm::test
