/*
 * Tests for the ruler and dial generator. Each test fills a TRulerWizard and builds a ruler with
 * Make. It then checks the generated ticks and the outline's topology through Topology, or it
 * places labels into a recording sink, or it inserts the outline into a layout. A default wizard
 * describes a dial from 0 to 180 degrees, and Straight switches to the linear ruler.
 */
#include "text/rulers/ruler.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/layout.h"
#include "outline_check.h"
#include "text/rulers/ruler_insert.h"

namespace qm::text {
namespace {

using testing::Topology;

// The default wizard with circular cleared, so that its linear settings apply; every other field
// keeps its default.
TRulerWizard Straight() {
  TRulerWizard w;
  w.circular = false;
  return w;
}

struct TMade {
  std::unique_ptr<TRuler> ruler;
  TOutline outline;
};

// Generate runs before MakeOutline, and the outline is written into the struct's own TOutline, so
// a test reads the ticks and the outline from one object.
TMade Make(const TRulerWizard& w) {
  TMade m{MakeRuler(w), {}};
  m.ruler->Generate(w);
  m.ruler->MakeOutline(m.outline);
  return m;
}

// Distance from the origin; the dial tests take the origin as the dial's centre, as their
// Angle({0, 0}, ...) calls show.
double Radius(TPointD p) { return std::hypot(p.x, p.y); }

TEST(Ruler, DefaultStraightRulerIsOneClosedContour) {
  const TMade m = Make(Straight());
  const std::vector<TTick>& ticks = m.ruler->Ticks();
  // The default linear ruler has 181 positions: 19 on level 1, 18 on level 2 and 144 on level 3,
  // which the per-level counts below add up to.
  ASSERT_EQ(m.ruler->Positions(), 181);
  ASSERT_EQ(ticks.size(), 181u);
  // Indexed by TickLevel, which runs from 1 to 3, so slot 0 and caps[0] are never compared.
  int perLevel[4] = {};
  const double caps[4] = {0, 0.5, 0.25, 0.15};
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const TTick& t = ticks[i];
    ++perLevel[t.TickLevel];
    // Ticks stand on the band's upper edge, 100/180 apart, and point up.
    EXPECT_NEAR(t.Base.x, i * 100.0 / 180, 1e-12);
    EXPECT_DOUBLE_EQ(t.Base.y, 1);
    EXPECT_NEAR(std::fabs(t.Cap.Radius), caps[t.TickLevel], 1e-12);
  }
  EXPECT_EQ(perLevel[1], 19);
  EXPECT_EQ(perLevel[2], 18);
  EXPECT_EQ(perLevel[3], 144);
  EXPECT_EQ(ticks.back().TickLevel, 1);
  EXPECT_DOUBLE_EQ(ticks.back().Base.x, 100);

  const testing::TTopology t = Topology(m.outline);
  // 473 lines plus 181 arcs make 654 pieces, the entity count that OutlineGoesIntoTheLayer expects
  // from InsertOutline.
  EXPECT_EQ(t.lines, 473);
  EXPECT_EQ(t.arcs, 181);
  EXPECT_EQ(t.contours, 1);
  EXPECT_EQ(t.looseEnds, 0);
  EXPECT_TRUE(t.arcsTrue);
  // The band's lower edge at y = -1 and the tick bases at y = 1 show the band running from -1 to
  // 1.
  double ymin = 1e9, ymax = -1e9;
  for (const TOutlinePiece& p : m.outline)
    for (TPointD q : {p.p1, p.p2}) {
      ymin = std::min(ymin, q.y);
      ymax = std::max(ymax, q.y);
    }
  EXPECT_DOUBLE_EQ(ymin, -1);
  EXPECT_DOUBLE_EQ(ymax, 4.5);  // the tips of the longest ticks, 4 − 0.5 above the band
}

TEST(Ruler, DialsCloseTheirContours) {
  struct Case {
    const char* name;
    double start, end;
    bool ccw, outward, level1;
    int contours, circles;
  };
  // The last two fields are the expected contour and circle counts; each full dial, including 90
  // to 90, adds one whole circle piece.
  const Case cases[] = {
      {"default half dial", 0, 180, true, true, true, 1, 0},
      {"clockwise half dial", 0, 180, false, true, true, 1, 0},
      {"inward half dial", 0, 180, true, false, true, 1, 0},
      {"full dial", 0, 360, true, true, true, 1, 1},
      {"full dial without level 1", 0, 360, true, true, false, 1, 1},
      {"full inward clockwise dial", 90, 90, false, false, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRulerWizard w;
    w.dial.startDeg = c.start;
    w.dial.endDeg = c.end;
    w.dial.ccw = c.ccw;
    w.dial.outward = c.outward;
    w.active[0] = c.level1;
    // An empty message from ValidateRuler means the wizard is accepted.
    ASSERT_EQ(ValidateRuler(w), "");
    const TMade m = Make(w);
    const testing::TTopology t = Topology(m.outline);
    EXPECT_EQ(t.contours, c.contours);
    EXPECT_EQ(t.circles, c.circles);
    EXPECT_EQ(t.looseEnds, 0);
    EXPECT_TRUE(t.arcsTrue);
    for (const TOutlinePiece& p : m.outline) {
      if (p.kind == TOutlinePiece::Kind::Circle) {
        // In every case, each circle piece has radius 100.
        EXPECT_DOUBLE_EQ(p.arc.Radius, 100);
      }
    }
  }
}

TEST(Ruler, DefaultDialPutsATickOnEveryDegree) {
  TRulerWizard w;
  const TMade m = Make(w);
  ASSERT_EQ(m.ruler->Ticks().size(), 181u);
  for (std::size_t i = 0; i < m.ruler->Ticks().size(); ++i) {
    const TTick& t = m.ruler->Ticks()[i];
    // Every default tick stands at radius 102, on the band's outer edge.
    EXPECT_NEAR(Radius(t.Base), 102, 1e-12);
    // Tick i sits at i degrees; the test expects tick 0 as 360, since that is how Angle reports
    // that direction.
    EXPECT_NEAR(Angle({0, 0}, t.Base) * DegPerRad, i == 0 ? 360 : double(i), 1e-9);
  }
  // The band lies between radius 100 and 102.
  double rmin = 1e9;
  for (const TOutlinePiece& p : m.outline) rmin = std::min({rmin, Radius(p.p1), Radius(p.p2)});
  EXPECT_NEAR(rmin, 100, 1e-4);  // the band ends a half tick aside of the axis

  // Clockwise from 0 to 180 passes 270.
  w.dial.ccw = false;
  const TMade cw = Make(w);
  // Clockwise, tick 90 lies at 0 − 90 ≡ 270 degrees, and tick 180 still ends at 180.
  EXPECT_NEAR(Angle({0, 0}, cw.ruler->Ticks()[90].Base) * DegPerRad, 270, 1e-9);
  EXPECT_NEAR(Angle({0, 0}, cw.ruler->Ticks()[180].Base) * DegPerRad, 180, 1e-9);
}

TEST(Ruler, FullDialLastTickIsHiddenAndAddsNothing) {
  TRulerWizard w;
  w.dial.endDeg = 360;
  const TMade full = Make(w);
  const std::vector<TTick>& ticks = full.ruler->Ticks();
  // A full dial still has 181 positions; the tick at 360 coincides with the one at 0, is hidden,
  // and draws no cap, so only 180 small arcs remain.
  ASSERT_EQ(ticks.size(), 181u);
  EXPECT_TRUE(ticks.back().Hidden);
  EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [](const TTick& t) { return t.Hidden; }), 1);
  int caps = 0;
  for (const TOutlinePiece& p : full.outline)
    if (p.kind == TOutlinePiece::Kind::Arc && std::fabs(p.arc.Radius) < 1) ++caps;
  EXPECT_EQ(caps, 180);
}

TEST(Ruler, WithoutBaselineEveryTickIsItsOwnContour) {
  for (bool circular : {false, true}) {
    TRulerWizard w;
    w.circular = circular;
    w.linear.showBaseline = w.dial.showBaseline = false;
    w.dial.endDeg = 360;
    const TMade m = Make(w);
    const testing::TTopology t = Topology(m.outline);
    // Without a band every drawn tick closes on its own, with one cap arc and three lines; the
    // dial leaves out its hidden 360-degree tick, so it draws 180 ticks and the ruler draws 181.
    const int drawn = circular ? 180 : 181;
    EXPECT_EQ(t.contours, drawn);
    EXPECT_EQ(t.arcs, drawn);
    EXPECT_EQ(t.lines, 3 * drawn);
    EXPECT_EQ(t.looseEnds, 0);
    EXPECT_EQ(t.circles, 0);
  }
}

TEST(Ruler, TicksThickerThanTheirSpacingMergeAtCapCrossings) {
  TRulerWizard w = Straight();
  // 10 × 1 × 1 steps over a length of 10 give 11 ticks, 1 apart, each 1.5 thick.
  w.linear.length = 10;
  for (TRulerLevel& l : w.levels) {
    l.length = 3;
    l.thickness = 1.5;  // spacing 1: thicker than it, thinner than two
  }
  w.levels[0].reps = 10;
  w.levels[1].reps = 1;
  w.levels[2].reps = 1;
  ASSERT_EQ(ValidateRuler(w), "");
  const TMade m = Make(w);
  const testing::TTopology t = Topology(m.outline);
  EXPECT_EQ(t.contours, 1);
  EXPECT_EQ(t.looseEnds, 0);
  EXPECT_EQ(t.arcs, 11);
  // Consecutive caps meet: each cap ends where the next one starts.
  std::vector<TOutlinePiece> caps;
  for (const TOutlinePiece& p : m.outline)
    if (p.kind == TOutlinePiece::Kind::Arc) caps.push_back(p);
  for (std::size_t i = 1; i < caps.size(); ++i) {
    EXPECT_NEAR(caps[i - 1].p2.x, caps[i].p1.x, 1e-9);
    EXPECT_NEAR(caps[i - 1].p2.y, caps[i].p1.y, 1e-9);
    // Cap i starts at x = i − 0.5, the middle between the axes at i − 1 and i, where the two
    // overlapping ticks cross.
    EXPECT_NEAR(caps[i].p1.x, i - 0.5, 1e-9);  // half-way between the axes
  }
}

TEST(Ruler, FullDialWithoutTicksIsTwoCircles) {
  TRulerWizard w;
  w.dial.endDeg = 360;
  // No active level, so no ticks: the full band is just its inner and outer circles, at radii 100
  // and 102.
  w.active = {false, false, false};
  const TMade m = Make(w);
  ASSERT_EQ(m.outline.size(), 2u);
  EXPECT_EQ(m.outline[0].kind, TOutlinePiece::Kind::Circle);
  EXPECT_EQ(m.outline[1].kind, TOutlinePiece::Kind::Circle);
  EXPECT_DOUBLE_EQ(m.outline[0].arc.Radius, 100);
  EXPECT_DOUBLE_EQ(m.outline[1].arc.Radius, 102);
  // An open dial without ticks is a closed band.
  w.dial.endDeg = 90;
  const testing::TTopology t = Topology(Make(w).outline);
  EXPECT_EQ(t.contours, 1);
  EXPECT_EQ(t.looseEnds, 0);
  // An open band without ticks closes with its two arcs and the lines across its ends.
  EXPECT_EQ(t.arcs, 2);
}

// Records the labels as a text writer would place them: each character one
// height wide.
struct TRecordingSink : TLabelSink {
  // Counts BeginLabels calls; labels keeps each request in the order it was placed.
  int paragraphs = 0;
  std::vector<TLabelRequest> labels;
  void BeginLabels() override { ++paragraphs; }
  void PlaceLabel(const TLabelRequest& r) override { labels.push_back(r); }
};

TEST(Ruler, LabelsOfTheDefaultListsSumOrNot) {
  for (bool sum : {true, false}) {
    TRulerWizard w = Straight();
    w.sumValues = sum;
    for (TRulerLevel& l : w.levels) {
      // Each level's default From and To must produce a list, and setText makes that level's ticks
      // carry labels.
      ASSERT_TRUE(GenerateLabels(l));
      l.setText = true;
    }
    const TMade m = Make(w);
    // Position i = 1, j = 1, k = 2 is the 18th.
    EXPECT_EQ(m.ruler->Ticks()[17].Label, sum ? "17" : "2");
    EXPECT_EQ(m.ruler->Ticks()[180].Label, "180");
    // Level 2 has two entries, so its third position has none.
    EXPECT_EQ(m.ruler->Ticks()[5].Label, sum ? "5" : "5");
    TRecordingSink sink;
    // PlaceLabels returns the number of labels it placed; all 181 ticks go into a single
    // paragraph.
    const int n = PlaceLabels(*m.ruler, 0, 0, sink);
    EXPECT_EQ(sink.paragraphs, 1);
    EXPECT_EQ(n, 181);
    // Normal to an upward tick: the text runs along the ruler, 3 above the tip.
    const TLabelRequest& r = sink.labels[0];
    EXPECT_NEAR(r.lineAngle, 0, 1e-12);
    EXPECT_NEAR(r.anchorPoint.x, 0, 1e-12);
    // Band top 1, plus the level-1 length 4, minus the cap radius 0.5, plus the offset 3, gives
    // 7.5.
    EXPECT_NEAR(r.anchorPoint.y, 1 + 4 - 0.5 + 3, 1e-12);
  }
}

TEST(Ruler, LabelAnchorsShiftTheLine) {
  // Line along +x, height 2, written length 6; tick pointing up.
  struct Case {
    int anchor;
    TPointD origin;
  };
  // With the anchor point at (10, 10), height 2 and length 6: anchors 1 to 3 shift x by 0, 3 or 6;
  // 3 to 5 lower y by 0, 1 or 2; 9 is the centre (7, 9); and 0 behaves like 1.
  const Case cases[] = {{1, {10, 10}}, {2, {7, 10}},  {3, {4, 10}}, {4, {4, 9}}, {5, {4, 8}},
                        {6, {7, 8}},   {7, {10, 8}},  {8, {10, 9}}, {9, {7, 9}}, {0, {10, 10}}};
  for (const Case& c : cases) {
    TLabelRequest r;
    r.anchorPoint = {10, 10};
    r.height = 2;
    r.anchor = c.anchor;
    r.tickDirection = HalfPi;
    const TPointD o = LabelOrigin(r, 6);
    EXPECT_NEAR(o.x, c.origin.x, 1e-12) << c.anchor;
    EXPECT_NEAR(o.y, c.origin.y, 1e-12) << c.anchor;
  }
}

TEST(Ruler, OutlineGoesIntoTheLayer) {
  TCadLayout layout;
  layout.AddLayer("a", 1);
  const TMade m = Make(Straight());
  // One entity per outline piece: the straight ruler's 654, then the full dial's pieces including
  // its circle.
  EXPECT_EQ(InsertOutline(layout, 0, m.outline), 654);
  EXPECT_EQ(layout.EntityCount(), 654);
  TRulerWizard full;
  full.dial.endDeg = 360;
  const TMade d = Make(full);
  EXPECT_EQ(InsertOutline(layout, 0, d.outline), static_cast<int>(d.outline.size()));
}

}  // namespace
}  // namespace qm::text
