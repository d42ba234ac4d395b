#include "model/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/canvas.h"
#include "model_fixture.h"

namespace qm {
namespace {

using test::Circle;
using test::Line;

// Records what the layout tells the main window.
struct Host : TLayoutHost {
  std::vector<std::string> log;
  int modified = 0;
  std::int16_t color = 4;
  TPickToolState tool;
  void SetModified() override { ++modified; }
  void LayerTabAdded(int i, TCadGroup& l) override { log.push_back("add " + std::to_string(i) + " " + l.Name()); }
  void LayerTabRemoved(int i) override { log.push_back("remove " + std::to_string(i)); }
  void LayerTabSelected(int i) override { log.push_back("select " + std::to_string(i)); }
  void LayerVisibleChecked() override { log.push_back("visible"); }
  void ResetActivity(bool redraw) override { log.push_back(redraw ? "reset redraw" : "reset"); }
  void RecordAction(std::string_view name) override { log.push_back("record " + std::string(name)); }
  std::int16_t CurrentColor() const override { return color; }
  TPickToolState PickToolState() const override { return tool; }
  void MarkingFrameOff() override { log.push_back("frame off"); }
  void FrameAround(const TBox& b) override {
    log.push_back("frame " + std::to_string(b.Min.x) + "," + std::to_string(b.Max.x));
  }
  void Redraw() override { log.push_back("redraw"); }
};

class LayoutTest : public test::ModelTest {
 protected:
  // Appends an entity to layer i and answers it.
  TCadObj* Put(int i, std::unique_ptr<TCadObj> e) { return layout.LayerAt(i)->InsertMember(std::move(e)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < layout.LayerCount(); ++i) out.push_back(layout.LayerAt(i)->Name());
    return out;
  }

  Host host;
  TCadLayout layout{&host};
};

// ---------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------

TEST_F(LayoutTest, LayersAreNamedAfterTheirCount) {
  layout.NewLayerCommand(1);
  layout.NewLayerCommand(2);
  layout.NewLayerCommand(3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"reset redraw", "add 0 Layer 1", "visible", "reset redraw",
                                                "record Add Layer", "add 1 Layer 2", "visible", "reset redraw",
                                                "record Add Layer", "add 2 Layer 3", "visible"}));
  EXPECT_EQ(layout.ActiveLayer(), 2);
  EXPECT_EQ(layout.CurrentLayer(), layout.LayerAt(2));
  EXPECT_EQ(layout.LayerAt(2)->ColorIndex(), 3);

  ASSERT_TRUE(layout.EmptyLayer(1));
  layout.AddLayer("", 0);  // two layers: named after the count again
  layout.AddLayer("Frame", 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Layer 1", "Layer 3", "Layer 3", "Frame"}));
  for (int i = 0; i < layout.LayerCount(); ++i) EXPECT_EQ(layout.LayerAt(i)->Layer(), i);
  EXPECT_FALSE(layout.EmptyLayer(4));
  EXPECT_FALSE(layout.EmptyLayer(-1));
}

TEST_F(LayoutTest, EmptyingTheOnlyLayerKeepsIt) {
  TCadGroup* layer = layout.AddLayer("Cuts", 5);
  TCadObj* a = Put(0, Line(0, 0, 10, 0));
  TCadObj* b = Put(0, Circle(5, 5, 2));
  // Still referred to by the mark and edit groups when freed.
  TMarkGroup marks;
  TEditGroup edits;
  a->Mark();
  marks.AddMarked(a);
  edits.AddEdited(b);
  host.log.clear();

  ASSERT_TRUE(layout.EmptyLayer(0));
  ASSERT_EQ(layout.LayerCount(), 1);
  EXPECT_EQ(layout.LayerAt(0), layer);
  EXPECT_EQ(layer->Name(), "Cuts");
  EXPECT_EQ(layer->ColorIndex(), 5);
  EXPECT_EQ(layer->Layer(), 0);
  EXPECT_EQ(layer->MemberCount(), 0);
  EXPECT_EQ(layer->GetExtents(), EmptyBox);
  EXPECT_EQ(marks.MemberCount(), 0);
  EXPECT_EQ(edits.MemberCount(), 0);
  EXPECT_EQ(layout.EntityCount(), 0);
  EXPECT_EQ(layout.CurrentLayer(), layer);
  EXPECT_EQ(host.log, (std::vector<std::string>{"select 0"}));
  EXPECT_EQ(layout.FindNearest(nullptr, 1, {5, 0}), nullptr);
}

TEST_F(LayoutTest, RemovingALayerRenumbersTheLayersBehindIt) {
  for (int i = 0; i < 3; ++i) {
    layout.AddLayer("", static_cast<std::int16_t>(i));
    Put(i, Line(0, i, 10, i));
    Put(i, Line(0, i + 0.5, 10, i + 0.5));
  }
  TMarkGroup marks;
  for (int i = 0; i < 3; ++i)
    layout.LayerAt(i)->ForEachMember([&](TCadObj& m) {
      m.Mark();
      marks.AddMarked(&m);
    });
  TCadGroup* third = layout.LayerAt(2);
  host.log.clear();

  ASSERT_TRUE(layout.EmptyLayer(1));
  ASSERT_EQ(layout.LayerCount(), 2);
  EXPECT_EQ(layout.LayerAt(1), third);
  EXPECT_EQ(third->Layer(), 1);
  third->ForEachMember([](TCadObj& m) { EXPECT_EQ(m.Layer(), 1); });
  EXPECT_EQ(marks.MemberCount(), 4);  // the freed ones left by themselves
  EXPECT_EQ(layout.CurrentLayer(), layout.LayerAt(0));
  EXPECT_EQ(host.log, (std::vector<std::string>{"remove 1", "select 0"}));
  // The pick still finds the renumbered layer's entities, and not the freed.
  TCadObj* hit = layout.FindNearest(nullptr, 0.1, {5, 2});
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Owner(), third);
  EXPECT_EQ(layout.FindNearest(nullptr, 0.1, {5, 1}), nullptr);

  // Removing the first layer makes the last one current.
  ASSERT_TRUE(layout.EmptyLayer(0));
  EXPECT_EQ(layout.CurrentLayer(), third);
  EXPECT_EQ(third->Layer(), 0);
  third->ForEachMember([](TCadObj& m) { EXPECT_EQ(m.Layer(), 0); });
}

TEST_F(LayoutTest, EntityCountAndExtentsOverTheLayers) {
  EXPECT_EQ(layout.EntityCount(), 0);
  TBox box;
  EXPECT_FALSE(layout.RecalcExtents(false, box));
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  EXPECT_EQ(layout.EntityCount(), 0);  // layers only
  Put(0, Line(0, 0, 10, 5));
  Put(1, Circle(20, 0, 3));
  Put(1, Line(-5, 1, 0, 1));
  EXPECT_EQ(layout.EntityCount(), 3);
  ASSERT_TRUE(layout.UpdateExtents());
  EXPECT_EQ(layout.GetExtents(), (TBox{{-5, -3}, {23, 5}}));
  layout.LayerAt(1)->Hide();  // hidden layers do not count
  ASSERT_TRUE(layout.RecalcExtents(false, box));
  EXPECT_EQ(box, (TBox{{0, 0}, {10, 5}}));
}

// A transformation settles each layer's index once: a wholly marked layer
// under an increasing map keeps its tree with mapped boxes, anything else
// (part of a layer, a mirroring factor, a stretch that replaces members)
// starts over. Either way every entity is found where it went, and the
// extents are exact.
TPointD PointOn(const TCadObj& e) {
  TPointD p{e.P1().x + 1, e.P1().y + 0.3};  // a circle projects it onto itself
  e.SnapMid(p);
  return p;
}

TEST_F(LayoutTest, TransformsKeepTheIndexFindingEveryEntity) {
  struct Case {
    const char* what;
    bool allMarked;
    double dx, dy, f;
  } cases[] = {
      {"whole layer, growing", true, 3, -2, 2},
      {"whole layer, shrinking", true, -100, 7, 0.25},
      {"part of the layer", false, 5, 5, 3},
      {"mirroring factor", true, 1, 1, -1.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Host h;
    TCadLayout l(&h);
    TCadGroup* layer = l.AddLayer("", 1);
    std::vector<TCadObj*> entities;
    for (int i = 0; i < 300; ++i) {
      const double x = (i % 20) * 10.0, y = (i / 20) * 10.0;
      if (i % 3 == 0)
        entities.push_back(layer->InsertMember(Line(x, y, x + 4, y + 1)));
      else if (i % 3 == 1)
        entities.push_back(layer->InsertMember(std::make_unique<TCadArc>(TPointD{x, y}, TPointD{x + 4, y}, 0.7)));
      else
        entities.push_back(layer->InsertMember(Circle(x + 2, y + 2, 1.5)));
    }
    for (std::size_t i = 0; i < entities.size(); ++i)
      if (k.allMarked || i % 2 == 0) entities[i]->Mark();
    l.UpdateExtents();
    ASSERT_NE(l.FindNearest(nullptr, 0.01, entities[0]->P1()), nullptr);  // the index is built
    l.Transform(k.dx, k.dy, k.f);
    TBox exact = EmptyBox;
    for (TCadObj* e : entities) {
      exact = MergeBoxes(exact, e->GetExtents());
      EXPECT_EQ(l.FindNearest(nullptr, 1e-6, PointOn(*e)), e);
    }
    EXPECT_EQ(l.GetExtents(), exact);
    // A stretch of the same layer, in place or by approximations.
    l.ScaleXYAll(1, 2, 2, 3);
    for (TCadObj* e : layer->Members()) EXPECT_EQ(l.FindNearest(nullptr, 1e-6, PointOn(*e)), e);
  }
}

// The tree keeps its packing through a run of maps, in place and by
// stretches, while the members' boxes are measured anew each time. Arcs below
// the smallest radius count as their chord; grown past it, their extents
// leave the image of their old box, and they must still be found. The marked
// extents, which pass over members whose box lies within the union so far,
// and the layer's extents stay exact all along.
TEST_F(LayoutTest, RunsOfMapsKeepTheIndexAndExtentsExact) {
  TCadGroup* layer = layout.AddLayer("", 1);
  std::vector<TCadObj*> entities;
  for (int i = 0; i < 400; ++i) {
    const double x = (i % 20) * 7.3, y = (i / 20) * 5.1;
    if (i % 4 == 0)
      entities.push_back(layer->InsertMember(Line(x, y, x + 3, y + 1)));
    else if (i % 4 == 1)
      entities.push_back(layer->InsertMember(std::make_unique<TCadArc>(TPointD{x, y}, TPointD{x + 2.5, y + 0.5}, 0.6)));
    else if (i % 4 == 2)  // a half circle of radius 0.0008: only its chord counts
      entities.push_back(layer->InsertMember(std::make_unique<TCadArc>(TPointD{x, y}, TPointD{x + 0.0016, y}, 1.0)));
    else
      entities.push_back(layer->InsertMember(Circle(x + 1, y + 1, 0.7)));
    entities.back()->Mark();
  }
  layout.UpdateExtents();
  ASSERT_NE(layout.FindNearest(nullptr, 0.01, entities[0]->P1()), nullptr);  // the index is built
  struct Step {
    bool stretch;
    double dx, dy, sx, sy;
  } steps[] = {{false, 3, -2, 10, 10},   {false, -7, 1, 0.5, 0.5}, {true, 1, 2, 2, 3},
               {false, 0, 0, 1.01, 1.01}, {true, -4, 0, 0.5, 0.25}, {false, 1e4, -1e4, 1, 1},
               {false, -1e4, 1e4, 3, 3}};
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(++n);
    if (s.stretch)
      layout.ScaleXYAll(s.dx, s.dy, s.sx, s.sy);
    else
      layout.Transform(s.dx, s.dy, s.sx);
    TBox exact = EmptyBox;
    for (TCadObj* e : layer->Members()) {
      exact = MergeBoxes(exact, e->GetExtents());
      EXPECT_EQ(layout.FindNearest(nullptr, 1e-6, PointOn(*e)), e);
    }
    EXPECT_EQ(layout.GetExtents(), exact);
    EXPECT_EQ(layer->GetExtents(), exact);
    TBox marked;
    ASSERT_TRUE(layout.RecalcExtentsWithText(true, marked));
    EXPECT_EQ(marked, exact);
    // Part of the layer marked, with the tree current: the marked union
    // opens only the nodes it must, and still misses no member.
    // (A stretch replaces the circles: the members are asked anew.)
    const std::vector<TCadObj*> members = layer->MemberList();
    for (std::size_t part = 0; part < 3; ++part) {
      TBox want = EmptyBox;
      for (std::size_t i = 0; i < members.size(); ++i) {
        const bool on = (i * 7 + part) % 3 == 0 || i == members.size() - 1 - part;
        members[i]->SetFlag(ofMarked, on);
        if (on) want = MergeBoxes(want, members[i]->GetExtents());
      }
      ASSERT_TRUE(layout.RecalcExtentsWithText(true, marked));
      EXPECT_EQ(marked, want);
    }
    for (TCadObj* e : members) e->SetFlag(ofMarked, true);
  }
}

// ---------------------------------------------------------------------------
// The pick
// ---------------------------------------------------------------------------

TEST_F(LayoutTest, FindNearestKeepsToTheScanRules) {
  struct Case {
    const char* what;
    TPointD p;
    double tolerance;
    const char* want;  // label, or "" for none
  };
  // Layer 0: a, b (b a copy of a), c. Layer 1: d (another copy of a), e, g.
  // Layer 2 (hidden): f, right on the pick point of the hidden case.
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  layout.AddLayer("", 3);
  std::map<TCadObj*, std::string> label;
  label[Put(0, Line(0, 0, 10, 0))] = "a";
  label[Put(0, Line(0, 0, 10, 0))] = "b";
  label[Put(0, Line(0, 2, 10, 2))] = "c";
  label[Put(1, Line(0, 0, 10, 0))] = "d";
  label[Put(1, Line(0, 1.5, 10, 1.5))] = "e";
  // g lies nearer to the last point than c, in a later layer.
  label[Put(1, Line(0, 2 - 1e-12, 10, 2 - 1e-12))] = "g";
  label[Put(2, Line(0, 1.2, 10, 1.2))] = "f";
  layout.LayerAt(2)->Hide();

  const Case cases[] = {
      // a, b and d at the same distance: the earlier layer, the earlier member.
      {"tie", {5, 0.3}, 0.5, "a"},
      // The aperture is tolerance + 1e-5, strictly.
      {"inside aperture", {5, 0.3}, 0.3 - 1e-5 + 1e-9, "a"},
      {"edge of aperture", {5, 0.25}, 0.25 - 1e-5, ""},
      // A later layer's member replaces only when strictly nearer.
      {"later layer nearer", {5, 1.4}, 1, "e"},
      // The hidden layer's f lies on the point.
      {"hidden skipped", {5, 1.2}, 0.5, "e"},
      {"nothing near", {50, 50}, 1, ""},
      // c at 1e-12, e nearer still in a later layer: the scan stops at c.
      {"stop below 1e-11", {5, 2 - 1e-12}, 1, "c"},
  };
  ASSERT_EQ(0.25 - 1e-5 + 1e-5, 0.25);  // the edge case lies exactly on the aperture
  for (const Case& c : cases) {
    TCadObj* got = layout.FindNearest(nullptr, c.tolerance, c.p);
    EXPECT_EQ(got ? label[got] : "", c.want) << c.what;
  }

  // Visited members are passed over (the trim-between walk relies on it).
  for (TCadObj* m : layout.LayerAt(0)->MemberList())
    if (label[m] == "a") m->SetVisited();
  TCadObj* got = layout.FindNearest(nullptr, 0.5, {5, 0.3});
  EXPECT_EQ(got ? label[got] : "", "b");
}

TEST_F(LayoutTest, FindNearestSkipsLayersOutsideTheWindowByCurrentExtents) {
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  TCadObj* far = Put(0, Line(100, 100, 110, 100));
  TCadObj* near = Put(1, Line(0, 0.3, 10, 0.3));
  RecordingCanvas canvas;
  canvas.window[0] = -10, canvas.window[1] = -10, canvas.window[2] = 10, canvas.window[3] = 10;
  // The far layer lies outside the window: without a canvas it would win.
  EXPECT_EQ(layout.FindNearest(nullptr, 1, {105, 100.1}), far);
  EXPECT_EQ(layout.FindNearest(&canvas, 1, {105, 100.1}), nullptr);
  // Moved into the window by the layout's Transform and by an edit of the
  // entity itself: each time the layer's extents follow.
  far->Mark();
  layout.Transform(-100, -100, 1);
  EXPECT_EQ(layout.FindNearest(&canvas, 1, {5, 0.1}), far);
  far->SetPoints({100, 100}, {110, 100});
  EXPECT_EQ(layout.FindNearest(&canvas, 1, {5, 0.1}), near);
  far->SetPoints({0, 0}, {10, 0});
  EXPECT_EQ(layout.FindNearest(&canvas, 1, {5, 0.1}), far);
  EXPECT_EQ(layout.LayerExtents(0), (TBox{{0, 0}, {10, 0}}));
}

TEST(LayoutTextPick, TheToolStateDecidesWhetherTextIsSearched) {
  struct Case {
    TPickToolState s;
    bool allowed;
  } cases[] = {
      {{}, true},
      {{kToolTrim, false, false, TToolState::Normal}, true},
      {{kToolTrim, true, false, TToolState::Normal}, false},
      {{0, false, true, TToolState::Normal}, false},
      {{0, false, false, TToolState::TrimBreak}, false},
      {{kToolTrim2, false, false, TToolState::Normal}, false},
      {{kToolBlend, false, false, TToolState::Normal}, false},
      {{kToolChamfer, false, false, TToolState::Normal}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextPickAllowed(c.s), c.allowed) << c.s.toolCode << " " << static_cast<int>(c.s.toolState);
}

// ---------------------------------------------------------------------------
// Inserting, removing, moving
// ---------------------------------------------------------------------------

TEST_F(LayoutTest, InsertIntoLayerSetsOwnerAndLayer) {
  // No layer yet: one is made, with the host's current colour.
  auto first = Line(0, 0, 1, 1);
  first->SetLayer(3);
  TCadObj* e = layout.InsertIntoLayer(std::move(first));
  ASSERT_EQ(layout.LayerCount(), 1);
  EXPECT_EQ(layout.LayerAt(0)->Name(), "Layer 1");
  EXPECT_EQ(layout.LayerAt(0)->ColorIndex(), 4);
  EXPECT_EQ(e->Owner(), layout.LayerAt(0));
  EXPECT_EQ(e->Layer(), 0);

  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  layout.SetActiveLayer(2);
  struct Case {
    std::int16_t layer;
    int into;
  } cases[] = {{1, 1}, {0, 0}, {7, 2}, {-1, 2}};
  for (const Case& c : cases) {
    auto line = Line(20, 20, 30, 25);
    line->SetLayer(c.layer);
    TCadObj* in = layout.InsertIntoLayer(std::move(line));
    EXPECT_EQ(in->Owner(), layout.LayerAt(c.into)) << c.layer;
    EXPECT_EQ(in->Layer(), c.into) << c.layer;
  }
  EXPECT_EQ(layout.GetExtents(), (TBox{{0, 0}, {30, 25}}));

  // A marked entity joins the mark group; RemoveEntity hands it back.
  TMarkGroup marks;
  auto marked = Line(5, 5, 6, 6);
  marked->Mark();
  TCadObj* m = layout.InsertIntoLayer(std::move(marked), &marks);
  EXPECT_TRUE(marks.Contains(m));
  std::unique_ptr<TCadObj> out = layout.RemoveEntity(m);
  ASSERT_EQ(out.get(), m);
  EXPECT_EQ(out->Owner(), nullptr);
  EXPECT_EQ(layout.RemoveEntity(out.get()), nullptr);  // not in the drawing any more
  EXPECT_EQ(layout.FindNearest(nullptr, 0.1, {5.5, 5.5}), nullptr);
}

// Copies, pieces and candidates made from a layer's members belong to
// whoever made them, not to the layer: they outlive it (a tool keeps them
// while the layer is removed or the drawing replaced) and change without
// calling into it. Inserted, one joins the layer its Layer names.
TEST_F(LayoutTest, FreeEntitiesOutliveTheLayerTheyCameFrom) {
  const struct {
    const char* name;
    std::function<void(TCadLayout&)> freeLayer;
  } ways[] = {
      {"the layer removed", [](TCadLayout& l) { ASSERT_TRUE(l.EmptyLayer(1)); }},
      {"the drawing cleared", [](TCadLayout& l) { l.Clear(); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    layout.Clear();
    layout.AddLayer("", 1);
    TCadGroup* layer = layout.AddLayer("", 2);
    auto put = [&](std::unique_ptr<TCadObj> e) {
      e->SetLayer(1);
      return layout.InsertIntoLayer(std::move(e));
    };
    TCadObj* line = put(Line(0, 0, 10, 0));
    TCadObj* arc = put(test::ArcOf({0, 0}, 5, 0, Pi));
    TCadObj* circle = put(Circle(5, 0, 2));
    ASSERT_EQ(line->Owner(), layer);

    TExList<TCadObj> made;
    for (const TCadObj* m : {line, arc, circle}) made.Add(m->Clone());
    line->SplitBy(*circle, made);
    line->TrimPieces(*circle, {}, made);
    line->ChamferLines(*circle, 0.5, made);
    arc->SplitBy(*line, made);
    arc->TrimPieces(*circle, {}, made);
    arc->ChamferLines(*line, 0.5, made);
    circle->TrimPieces(*line, {}, made);
    made.Add(line->BreakAt({8, 0}));
    made.Add(arc->BreakAt({0, 5}));
    {
      // Prototypes as a drafting tool builds them, naming the layer.
      TConstructInput in;
      in.radius = 5;
      TCadLine lineTool(1, layer, ofVisible, {0, 0}, {0, 0});
      EXPECT_EQ(test::Clicks().F(0, 0).F(1, 1).Run(lineTool, made).code, 1);
      TCadArc arcTool(1, layer, ofVisible, {0, 0}, {1, 0}, 1);
      arcTool.SetKind(TCadArc::KindPointsRadius);
      EXPECT_EQ(test::Clicks().F(0, 0).F(10, 0).Run(arcTool, made, in).code, 2);
      TCadCirc circleTool(1, layer, ofVisible, {0, 0}, 1);
      circleTool.SetKind(TCadCirc::KindCenterRadius);
      EXPECT_EQ(test::Clicks().F(2, 2).Run(circleTool, made, in).code, 1);
    }
    ASSERT_GT(made.Count(), 20);
    for (const TCadObj* e : made) EXPECT_EQ(e->Owner(), nullptr);

    w.freeLayer(layout);
    for (TCadObj* e : made) {  // under AddressSanitizer: nothing reaches the freed layer
      e->Transform(1, 1, 2);
      e->Move(-1, 0);
    }
    TCadObj* in = layout.InsertIntoLayer(made.Extract(0));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->Owner(), layout.LayerAt(in->Layer()));
  }
}

TEST_F(LayoutTest, MoveMarkedToLayerKeepsVisibilityAndUpdatesMarksAndExtents) {
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  TCadObj* shown = Put(0, Line(0, 0, 10, 0));
  TCadObj* hidden = Put(0, Line(0, 5, 10, 5));
  TCadObj* stays = Put(0, Line(-20, 0, -10, 0));
  Put(1, Line(50, 50, 60, 60));
  hidden->SetFlag(ofVisible, false);
  TMarkGroup marks;
  for (TCadObj* m : {shown, hidden}) {
    m->Mark();
    m->SetVisited();
    marks.AddMarked(m);
  }
  ASSERT_TRUE(layout.UpdateExtents());

  // A copy first: visible and unmarked clones; the sources stay as they are.
  EXPECT_EQ(layout.MoveMarkedToLayer(1, true, &marks), 2);
  ASSERT_EQ(layout.LayerAt(1)->MemberCount(), 3);
  for (int k = 1; k < 3; ++k) {
    const TCadObj* c = layout.LayerAt(1)->Members().At(k);
    EXPECT_EQ(c->Flags(), ofVisible);
    EXPECT_EQ(c->Owner(), layout.LayerAt(1));
    EXPECT_EQ(c->Layer(), 1);
  }
  EXPECT_EQ(marks.MemberCount(), 2);
  EXPECT_TRUE(shown->IsMarked());

  // Then a move to layer 1.
  EXPECT_EQ(layout.MoveMarkedToLayer(1, false, &marks), 2);
  EXPECT_EQ(shown->Flags(), ofVisible);
  EXPECT_EQ(hidden->Flags(), 0);
  for (TCadObj* m : {shown, hidden}) {
    EXPECT_EQ(m->Owner(), layout.LayerAt(1));
    EXPECT_EQ(m->Layer(), 1);
  }
  EXPECT_EQ(marks.MemberCount(), 0);
  EXPECT_EQ(layout.LayerAt(0)->MemberCount(), 1);
  EXPECT_EQ(layout.LayerAt(0)->GetExtents(), stays->GetExtents());
  EXPECT_EQ(layout.LayerAt(1)->GetExtents(), (TBox{{0, 0}, {60, 60}}));
  EXPECT_EQ(layout.GetExtents(), (TBox{{-20, 0}, {60, 60}}));
  EXPECT_EQ(layout.FindNearest(nullptr, 0.1, {5, 0})->Owner(), layout.LayerAt(1));
  EXPECT_EQ(layout.MoveMarkedToLayer(5, false, &marks), -1);
}

// Marked members of hidden layers take part in every operation on the
// marks; the hidden layer's stored extents (which a drawing file records)
// follow as a visible layer's do, while the drawing's extents still leave
// hidden layers out.
TEST_F(LayoutTest, HiddenLayersKeepCurrentExtents) {
  const struct {
    const char* name;
    std::function<void(TCadLayout&, TMarkGroup&, TCadObj*)> op;
  } ops[] = {
      {"MoveMarkedToLayer", [](TCadLayout& l, TMarkGroup& m, TCadObj*) { l.MoveMarkedToLayer(0, false, &m); }},
      {"Transform", [](TCadLayout& l, TMarkGroup&, TCadObj*) { l.Transform(5, 0, 1); }},
      {"ScaleXYAll", [](TCadLayout& l, TMarkGroup& m, TCadObj*) { l.ScaleXYAll(0, 0, 2, 1, &m); }},
      {"DeleteMarked", [](TCadLayout& l, TMarkGroup& m, TCadObj*) { l.DeleteMarked(m); }},
      {"RemoveEntity", [](TCadLayout& l, TMarkGroup&, TCadObj* e) { EXPECT_TRUE(l.RemoveEntity(e)); }},
  };
  auto unionOf = [](const TCadGroup& g) {
    TBox b = EmptyBox;
    g.ForEachMember([&](const TCadObj& m) { b = MergeBoxes(b, m.GetExtents()); });
    return b;
  };
  for (const auto& o : ops) {
    SCOPED_TRACE(o.name);
    layout.Clear();
    layout.AddLayer("", 1);
    TCadGroup* hidden = layout.AddLayer("", 2);
    Put(0, Line(0, 0, 1, 1));
    TCadObj* marked = Put(1, Line(10, 10, 20, 20));
    Put(1, Line(30, 30, 31, 31));
    ASSERT_TRUE(layout.UpdateExtents());
    ASSERT_EQ(hidden->GetExtents(), (TBox{{10, 10}, {31, 31}}));
    hidden->Hide();
    TMarkGroup marks;
    marked->Mark();
    marks.AddMarked(marked);
    host.modified = 0;

    o.op(layout, marks, marked);
    EXPECT_EQ(hidden->GetExtents(), unionOf(*hidden));
    EXPECT_NE(hidden->GetExtents(), (TBox{{10, 10}, {31, 31}}));
    EXPECT_EQ(layout.LayerAt(0)->GetExtents(), unionOf(*layout.LayerAt(0)));
    EXPECT_EQ(layout.GetExtents(), unionOf(*layout.LayerAt(0)));
    EXPECT_GT(host.modified, 0);
  }
}

// The layout's text stand-in with marked characters that MoveMarkedToLayer
// moves.
struct MarkedText : TLayoutText {
  bool marked = true;
  int moved = 0;
  bool Extents(bool onlyMarked, TBox& box) const override {
    box = {{0, 0}, {1, 1}};
    return !onlyMarked || marked;
  }
  void MoveMarkedToLayer(std::int16_t, bool) override {
    ++moved;
    marked = false;
  }
};

TEST_F(LayoutTest, MovingOnlyMarkedTextModifiesTheDrawing) {
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  Put(0, Line(0, 0, 1, 1));
  auto text = std::make_unique<MarkedText>();
  const MarkedText* t = text.get();
  layout.SetText(std::move(text));
  host.modified = 0;
  EXPECT_EQ(layout.MoveMarkedToLayer(1, false, nullptr), 0);  // no member moved
  EXPECT_EQ(t->moved, 1);
  EXPECT_EQ(host.modified, 1);
  // Nothing marked at all: the drawing is as it was.
  host.modified = 0;
  EXPECT_EQ(layout.MoveMarkedToLayer(0, true, nullptr), 0);
  EXPECT_EQ(host.modified, 0);
}

// ---------------------------------------------------------------------------
// The band
// ---------------------------------------------------------------------------

TEST_F(LayoutTest, MarkInWindowRebuildsTheMarkGroupFromAllLayers) {
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  layout.AddLayer("", 3);
  TCadObj* kept = Put(0, Line(100, 0, 110, 0));      // marked before, outside the band
  TCadObj* inside = Put(1, Line(1, 1, 2, 2));       // entirely in the band
  TCadObj* across = Put(1, Line(1, 1, 20, 1));      // partly in it
  TCadObj* onHidden = Put(2, Line(1, 1, 2, 1));     // hidden layer, marked before
  layout.LayerAt(2)->Hide();
  for (TCadObj* m : {kept, onHidden}) m->Mark();
  layout.SetActiveLayer(1);
  RecordingCanvas canvas;
  canvas.band[0] = 0, canvas.band[1] = 0, canvas.band[2] = 5, canvas.band[3] = 5;
  TMarkGroup marks;

  struct Step {
    int layerChoice, mode;
    bool result;
    std::vector<TCadObj*> marked;  // the mark group afterwards, in order
  } steps[] = {
      // Entirely in: only `inside` toggles on; the marks elsewhere stay listed.
      {TCadLayout::kLayerCurrent, TCadLayout::kMarkAllIn, true, {kept, inside, onHidden}},
      // Partly in: both toggle (inside off, across on).
      {TCadLayout::kLayerCurrent, TCadLayout::kMarkPartIn, true, {kept, across, onHidden}},
      {TCadLayout::kLayerAll, TCadLayout::kMarkPartIn, true, {kept, inside, onHidden}},
      // Nothing of the scanned layers marked afterwards: false, although
      // other layers hold marks.
      {TCadLayout::kLayerCurrent, TCadLayout::kMarkAllIn, false, {kept, onHidden}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(layout.MarkInWindow(canvas, false, {3, 3}, s.layerChoice, s.mode, marks), s.result);
    EXPECT_EQ(marks.MemberList(), s.marked);
  }
  layout.LayerAt(1)->ForEachMember([](TCadObj& m) { EXPECT_FALSE(m.IsVisited()); });
}

TEST_F(LayoutTest, ChainedMarkingGoesThroughItsHook) {
  struct Chains : TChainMarking {
    std::vector<TCadObj*>* seen;
    explicit Chains(std::vector<TCadObj*>* s) : seen(s) {}
    void Treat(TCadObj& m, TCanvas&, TPointD) override {
      seen->push_back(&m);
      m.SetVisited();  // a chain takes its members: they are not treated again
    }
    int UpdateMarkGroup(TMarkGroup& g) override {
      for (TCadObj* m : *seen) g.AddMarked(m);
      return static_cast<int>(seen->size());
    }
  };
  layout.AddLayer("", 1);
  TCadObj* a = Put(0, Line(1, 1, 2, 2));
  TCadObj* b = Put(0, Line(2, 2, 3, 1));
  Put(0, Line(50, 50, 60, 60));
  RecordingCanvas canvas;
  canvas.band[0] = 0, canvas.band[1] = 0, canvas.band[2] = 5, canvas.band[3] = 5;
  TMarkGroup marks;
  // Without a chain builder each touched member is a chain of its own.
  EXPECT_TRUE(layout.MarkInWindow(canvas, false, {1, 1}, TCadLayout::kLayerAll, TCadLayout::kMarkChained, marks));
  EXPECT_EQ(marks.MemberList(), (std::vector<TCadObj*>{a, b}));
  layout.Unmark();
  marks.ClearMarked();
  std::vector<TCadObj*> seen;
  layout.SetChainMarking([&](TCadLayout&) { return std::make_unique<Chains>(&seen); });
  EXPECT_TRUE(layout.MarkInWindow(canvas, false, {1, 1}, TCadLayout::kLayerAll, TCadLayout::kMarkChained, marks));
  EXPECT_EQ(seen, (std::vector<TCadObj*>{a, b}));
  EXPECT_EQ(marks.MemberList(), seen);
  EXPECT_FALSE(a->IsVisited());
}

// ---------------------------------------------------------------------------
// The find commands
// ---------------------------------------------------------------------------

TEST_F(LayoutTest, FindOverlapsLeavesNothingDanglingWhenTheCoveredEntityGoes) {
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  TCadObj* a = Put(0, Line(0, 0, 10, 0));
  TCadObj* partly = Put(0, Line(5, 0, 20, 0));
  TCadObj* copy = Put(1, Line(10, 0, 0, 0));  // a again, drawn the other way
  Put(1, Line(0, 5, 10, 5));
  TMarkGroup marks;
  TOverlapList found;
  host.log.clear();
  layout.FindOverlaps(found, marks);
  // Pairs in scan order: (a, partly) shares 5–10, (a, copy) covers a, then
  // (partly, copy) shares 5–10 again.
  ASSERT_EQ(found.Count(), 3);
  EXPECT_EQ(found.Covered(0), nullptr);
  EXPECT_EQ(found.Covered(1), a);
  EXPECT_EQ(found.Part(1)->Owner(), a);
  EXPECT_EQ(found.Covered(2), nullptr);
  EXPECT_TRUE(test::Ends(*found.Part(0), {5, 0}, {10, 0}) || test::Ends(*found.Part(0), {10, 0}, {5, 0}));
  EXPECT_TRUE(a->IsMarked());
  EXPECT_FALSE(partly->IsMarked());
  EXPECT_FALSE(copy->IsMarked());
  EXPECT_EQ(marks.MemberList(), (std::vector<TCadObj*>{a}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"frame off", "frame 0.000000,10.000000", "redraw"}));

  // The user deletes the covered entity: the part lets go of it.
  layout.DeleteMarked(marks);
  EXPECT_EQ(found.Covered(1), nullptr);
  EXPECT_EQ(found.Part(1)->Owner(), nullptr);
  found.Clear();
  EXPECT_TRUE(found.Empty());
}

// Past the list's limit only marks are sought: every member that a later one
// covers is marked all the same, whichever way its copy is drawn.
TEST_F(LayoutTest, FindOverlapsPastTheLimitStillMarksEveryCoveredMember) {
  layout.AddLayer("", 1);
  std::vector<TCadObj*> want;
  auto keep = [&](TCadObj* e) { want.push_back(e); };
  keep(Put(0, Line(0, 0, 10, 0)));
  Put(0, Line(5, 0, 20, 0));  // shares 5–10 with it, covers nothing
  keep(Put(0, test::ArcOf({0, 0}, 5, 0, HalfPi)));
  keep(Put(0, Circle(3, 3, 2)));
  keep(Put(0, Line(10, 0, 0, 0)));  // the line drawn backwards
  Put(0, Line(0, 0, 10, 0));
  keep(Put(0, test::ArcOf({0, 0}, -5, HalfPi, 0)));  // the arc drawn backwards: bulge negated
  Put(0, test::ArcOf({0, 0}, 5, 0, HalfPi));
  Put(0, Circle(3, 3, 2));
  Put(0, Line(0, 0, 0, 10));  // alone
  TMarkGroup unlimited;
  TOverlapList all;
  layout.FindOverlaps(all, unlimited);
  ASSERT_EQ(unlimited.MemberList(), want);
  EXPECT_FALSE(all.Capped());

  for (int limit : {1, 2, all.Count() - 1, all.Count(), all.Count() + 1}) {
    SCOPED_TRACE(limit);
    TMarkGroup marks;
    TOverlapList found;
    found.SetLimit(limit);
    layout.FindOverlaps(found, marks);
    EXPECT_EQ(found.Count(), std::min(limit, all.Count()));
    EXPECT_EQ(found.Capped(), limit < all.Count());
    EXPECT_EQ(marks.MemberList(), want);
    found.Clear();
    EXPECT_FALSE(found.Capped());
    EXPECT_EQ(found.Limit(), limit);
  }
}

// 200,000 copies of one line: each copy but the last is covered by the next;
// the list keeps its limit's worth of parts and says it was cut. Jittered
// copies find no exact copy and still stop at their first covering one.
TEST_F(LayoutTest, FindOverlapsOnManyCopiesOfOneLineIsCapped) {
  constexpr int kCopies = 200'000;
  for (const double jitter : {0.0, 1e-7}) {
    SCOPED_TRACE(jitter);
    TCadLayout copies;
    copies.AddLayer("", 1);
    std::mt19937 rng(29);
    std::uniform_real_distribution<double> shift(-jitter, jitter);
    for (int i = 0; i < kCopies; ++i) {
      auto j = [&] { return jitter > 0 ? shift(rng) : 0.0; };
      const double x1 = j(), y1 = j(), x2 = 100 + j(), y2 = j();
      copies.LayerAt(0)->InsertMember(Line(x1, y1, x2, y2));
    }
    TMarkGroup marks;
    TOverlapList found;
    copies.FindOverlaps(found, marks);
    EXPECT_EQ(found.Count(), TOverlapList::kDefaultLimit);
    EXPECT_TRUE(found.Capped());
    EXPECT_EQ(marks.MemberCount(), kCopies - 1);
    EXPECT_FALSE(copies.LayerAt(0)->Members().At(kCopies - 1)->IsMarked());
    marks.ClearMarked();
  }
}

TEST_F(LayoutTest, FindOpenEndsMarksEndsThatMeetNoOtherMember) {
  settings.chainTolerance = 0.25;  // exact in binary: the strict test is seen as is
  layout.SetSettings(&settings);
  layout.AddLayer("", 1);
  layout.AddLayer("", 2);
  layout.AddLayer("", 3);
  Put(0, Line(0, 0, 10, 0));
  Put(0, Line(10, 10, 0, 10));
  Put(0, Line(0, 10.25, -5, 20));  // misses the end before by exactly the tolerance
  Put(0, Circle(0, 0, 3));         // not tested itself
  Put(0, Line(20, 20, 20, 20));    // a point: its two ends are its own
  Put(1, Line(10.125, 0.125, 10, 10));  // joins the first two, from another layer
  Put(2, Line(0, 10.125, 5, 5));        // hidden: joins nothing
  layout.LayerAt(2)->Hide();
  TMarkerList ends;
  layout.FindOpenEnds(ends);
  std::vector<TPointD> got;
  for (const TMarker* m : ends) got.push_back(m->point);
  EXPECT_EQ(got, (std::vector<TPointD>{{0, 0}, {0, 10}, {0, 10.25}, {-5, 20}, {20, 20}, {20, 20}}));
}

}  // namespace
}  // namespace qm
