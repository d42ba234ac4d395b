// The entity base: ids, flags, chain steps, the change notifications and
// the pen preparation of Draw.
#include <functional>
#include <limits>

#include "fake_entity.h"
#include "model/layout.h"
#include "model_fixture.h"

namespace qm::test {
namespace {

using Object = ModelTest;

// Stands in for a layout or a character: records what its members report.
class Recorder : public TCadGroup {
 public:
  // No owner above it, so notifications stop here and the tests read them from events.
  Recorder() : TCadGroup(nullptr, 0, "recorder") {}
  // Appends every notification in arrival order. Tests clear events before an operation and then
  // read the last entry or the count, since one operation may report more than once.
  void MemberChanged(TCadObj& member, TChange change) override { events.push_back({&member, change}); }
  struct Event {
    TCadObj* member;
    TChange change;
  };
  std::vector<Event> events;
};

// A character stand-in: an owner of outline entities.
class FakeChar : public FakeEntity {
 public:
  bool IsCharacter() const override { return true; }
  // Records each spread request and marks the character visited. That visited state is what keeps
  // a later Unmark of the same outline from spreading a second time.
  void SpreadMark(bool marked) override {
    spread.push_back(marked);
    SetVisited();
  }
  std::vector<bool> spread;
};

TEST_F(Object, IdsCountFromOneAndFollowStoredIds) {
  // The counter is shared by all entities, so it is reset first; ids then start at 1 whatever
  // earlier tests created.
  TCadObj::ResetIdCounter();
  TCadLine first({0, 0}, {1, 0});
  EXPECT_EQ(first.Id(), 1);
  auto copy = first.Clone();
  EXPECT_EQ(copy->Id(), 2);  // a clone is a new entity

  TCadLine read({0, 0}, {1, 0});
  // AdoptStoredId sets this entity's id and raises the counter, so after 500 the next new entity
  // gets 501.
  read.AdoptStoredId(500);
  EXPECT_EQ(read.Id(), 500);
  EXPECT_EQ(TCadLine({0, 0}, {1, 0}).Id(), 501);
  read.AdoptStoredId(7);  // smaller ids do not lower the counter
  EXPECT_EQ(TCadLine({0, 0}, {1, 0}).Id(), 502);

  // A hostile file with the largest id does not make the counter overflow.
  read.AdoptStoredId(std::numeric_limits<std::int32_t>::max());
  // The counter stays at the largest Int32 instead of wrapping, so the next new entity gets that
  // same value.
  EXPECT_EQ(TCadLine({0, 0}, {1, 0}).Id(), std::numeric_limits<std::int32_t>::max());
  // Without this reset the counter would stay at its ceiling for every later test.
  TCadObj::ResetIdCounter();
  EXPECT_EQ(TCadLine({0, 0}, {1, 0}).Id(), 1);
}

// Code tells the classes apart by their tags: a class derived from a tagged
// one counts as its base, the edit and mark groups count as groups, and a
// group accepts them while they accept only their own kind.
TEST_F(Object, ClassTagsTellTheClassesApart) {
  // Has no tag of its own, so it must report TClassTag::Line and pass TagCast to TCadLine.
  struct DerivedLine : TCadLine {
    using TCadLine::TCadLine;
  };
  TCadLine line({0, 0}, {1, 0});
  DerivedLine derived({0, 0}, {1, 0});
  TCadArc arc({0, 0}, {2, 0}, 1);
  TCadCirc circle({0, 0}, 1);
  TCadGroup group(nullptr, 1, "L");
  TEditGroup edited;
  TMarkGroup marked;
  TCadLayout layout;
  FakeEntity fake;
  struct Case {
    const TCadObj* object;
    TClassTag tag;
    bool isLine, isArc, isCircle, isGroup, isLayout;
  };
  const Case cases[] = {
      {&line, TClassTag::Line, true, false, false, false, false},
      {&derived, TClassTag::Line, true, false, false, false, false},
      {&arc, TClassTag::Arc, false, true, false, false, false},
      {&circle, TClassTag::Circle, false, false, true, false, false},
      {&group, TClassTag::Group, false, false, false, true, false},
      {&edited, TClassTag::EditGroup, false, false, false, true, false},
      {&marked, TClassTag::MarkGroup, false, false, false, true, false},
      {&layout, TClassTag::Layout, false, false, false, false, true},
      {&fake, kFakeEntityTag, false, false, false, false, false},
  };
  // Each row checks the reported tag, TagCast to five classes, and ClassAccepts on a line, a plain
  // group and an edit group. SCOPED_TRACE names a failing row by the tag's number.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tag));
    EXPECT_EQ(c.object->ClassTag(), c.tag);
    EXPECT_EQ(TagCast<TCadLine>(c.object) != nullptr, c.isLine);
    EXPECT_EQ(TagCast<TCadArc>(c.object) != nullptr, c.isArc);
    EXPECT_EQ(TagCast<TCadCirc>(c.object) != nullptr, c.isCircle);
    EXPECT_EQ(TagCast<TCadGroup>(c.object) != nullptr, c.isGroup);
    EXPECT_EQ(TagCast<TCadLayout>(c.object) != nullptr, c.isLayout);
    EXPECT_EQ(line.ClassAccepts(*c.object), c.isLine);
    EXPECT_EQ(group.ClassAccepts(*c.object), c.isGroup);
    // An edit group accepts only another edit group, while the plain group accepts all three group
    // kinds.
    EXPECT_EQ(edited.ClassAccepts(*c.object), c.tag == TClassTag::EditGroup);
  }
  // TagCast on a null pointer yields null rather than reading a tag.
  EXPECT_EQ(TagCast<TCadLine>(static_cast<const TCadObj*>(nullptr)), nullptr);
}

TEST_F(Object, ReverseExchangesEndsAndChainDirection) {
  // Starts chained forward. One Reverse must swap both ends and turn forward into backward, and a
  // second one must restore both.
  TCadLine l(0, nullptr, ofVisible | ofChainFwd, {0, 0}, {1, 2});
  l.Reverse();
  EXPECT_TRUE(l.IsChainBack());
  EXPECT_FALSE(l.IsChainFwd());
  EXPECT_TRUE(Ends(l, {1, 2}, {0, 0}));
  l.Reverse();
  EXPECT_TRUE(l.IsChainFwd());
  EXPECT_FALSE(l.IsChainBack());

  // An arc keeps its curve: the bulge changes sign.
  TCadArc a(0, nullptr, ofVisible | ofChainBack, {1, 0}, {0, 1}, 0.4142);
  // 0.4142 is about tan(π/8), the bulge of a quarter turn from (1,0) to (0,1) round the origin,
  // which the record's centre confirms. After Reverse the same curve runs the other way, so the
  // bulge is negated and the record's radius turns negative.
  a.Reverse();
  EXPECT_TRUE(Ends(a, {0, 1}, {1, 0}));
  EXPECT_DOUBLE_EQ(a.Bulge(), -0.4142);
  EXPECT_TRUE(a.IsChainFwd());
  const TArcRec r = RecordOf(a);
  EXPECT_TRUE(Near(r.Center, {0, 0}, 1e-4));
  EXPECT_LT(r.Radius, 0);
}

TEST_F(Object, MatchEndStepsAlongChains) {
  const struct {
    const char* name;
    std::uint16_t flags;
    TPointD p2;
    std::int16_t layer;
    TPointD probe;
    bool match;
    std::int16_t code;
    TPointD next;
  } cases[] = {
      {"at P1", ofVisible, {5, 0}, 0, {0.0009, -0.0009}, true, 4, {5, 0}},
      {"at P2", ofVisible, {5, 0}, 0, {5, 0.0005}, true, 8, {0, 0}},
      {"tolerance is strict", ofVisible, {5, 0}, 0, {0.001, 0}, false, 0, {}},
      {"very short: P1 first", ofVisible, {0.0005, 0}, 0, {0.0003, 0}, true, 4, {0.0005, 0}},
      {"chained forward", ofVisible | ofChainFwd, {5, 0}, 0, {0, 0}, false, 0, {}},
      {"chained backward", ofVisible | ofChainBack, {5, 0}, 0, {0, 0}, false, 0, {}},
      {"other layer", ofVisible, {5, 0}, 1, {0, 0}, false, 0, {}},
  };
  // The tolerance is 0.001 throughout. Code 4 means the probe met P1 and next is P2; code 8 means
  // it met P2 and next is P1. The first probe is 0.0009 off on each axis, about 0.00127 away, yet
  // matches, so the tolerance holds per coordinate, and exactly 0.001 fails. On a line shorter
  // than the tolerance both ends match and P1 wins.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TCadLine l(0, nullptr, c.flags, {0, 0}, c.p2);
    // Preset to a value no case expects, so a match that fails to write next is caught.
    TPointD next{-1, -1};
    std::int16_t code = 0;
    EXPECT_EQ(l.MatchEnd(c.probe, c.layer, 0.001, next, code), c.match);
    if (c.match) {
      EXPECT_EQ(code, c.code);
      EXPECT_TRUE(Near(next, c.next));
    }
  }
  TPointD next;
  std::int16_t code;
  EXPECT_FALSE(TCadCirc({0, 0}, 1).MatchEnd({1, 0}, 0, 0.001, next, code));  // never taken into a chain
}

TEST_F(Object, EveryGeometryChangeReachesTheOwner) {
  Recorder owner;
  using Op = std::function<void(TCadObj&)>;
  const struct {
    const char* name;
    Op op;
  } ops[] = {
      {"Move", [](TCadObj& e) { e.Move(1, 2); }},
      {"Rotate", [](TCadObj& e) { e.Rotate(0, 0, 0.5); }},
      {"Scale", [](TCadObj& e) { e.Scale(0, 0, 2); }},
      {"Mirror", [](TCadObj& e) { e.Mirror(0, 0, 1, 1); }},
      {"Transform", [](TCadObj& e) { e.Transform(1, 1, 3); }},
      {"ScaleXY", [](TCadObj& e) { e.ScaleXY(nullptr, nullptr, 1, 1, 2, 2); }},
      {"Reverse", [](TCadObj& e) { e.Reverse(); }},
      {"SetPoints", [](TCadObj& e) { e.SetPoints({0, 0}, {3, 0}); }},
      {"Assign", [](TCadObj& e) { e.Assign(*e.Clone()); }},
  };
  std::vector<std::unique_ptr<TCadObj>> entities;
  entities.push_back(Line(0, 0, 4, 0));
  entities.push_back(ArcOf({0, 0}, 2, 0, 1));
  for (auto& e : entities) {
    e->SetOwner(&owner);
    for (const auto& o : ops) {
      SCOPED_TRACE(o.name);
      // Cleared per operation so that the check sees only this operation's events.
      owner.events.clear();
      o.op(*e);
      // The last event must name the entity and report Geometry; earlier events of the same
      // operation are not checked.
      ASSERT_FALSE(owner.events.empty());
      EXPECT_EQ(owner.events.back().member, e.get());
      EXPECT_EQ(owner.events.back().change, TChange::Geometry);
    }
  }
  // A circle reverses to itself, so only the others are checked for Reverse.
  TCadCirc c(0, &owner, ofVisible, {0, 0}, 1);
  owner.events.clear();
  c.Move(1, 1);
  c.Scale(0, 0, 2);
  // One event per call: two calls give two events.
  EXPECT_EQ(owner.events.size(), 2u);

  // Layer changes are told apart; BreakAt changes this entity too.
  TCadLine l(0, &owner, ofVisible, {0, 0}, {4, 0});
  owner.events.clear();
  // Only the first of the two equal calls changes the layer and reports.
  l.SetLayer(3);
  l.SetLayer(3);  // unchanged: no news
  // LayerRemoved also reports and leaves the entity on layer 2, one below the 3 it had. The two
  // events are therefore the first SetLayer and this call.
  l.LayerRemoved();
  ASSERT_EQ(owner.events.size(), 2u);
  EXPECT_EQ(owner.events[0].change, TChange::Layer);
  EXPECT_EQ(l.Layer(), 2);
  owner.events.clear();
  // BreakAt returns the piece beyond the break point and shortens this line, which is reported
  // once.
  auto rest = l.BreakAt({1, 0});
  ASSERT_TRUE(rest);
  EXPECT_EQ(owner.events.size(), 1u);
}

TEST_F(Object, GroupsPassMemberNewsToTheirOwner) {
  Recorder layout;
  TCadGroup layer(&layout, 1, "Layer 1");
  // The layer keeps ownership; the raw pointer stays valid while the member is in it.
  TCadObj* l = layer.InsertMember(Line(0, 0, 1, 0));
  ASSERT_TRUE(l);
  bool inserted = false;
  // Insertion may send several events up, so the test only asks that one of them names the new
  // member as Inserted.
  for (const auto& e : layout.events) inserted = inserted || (e.member == l && e.change == TChange::Inserted);
  EXPECT_TRUE(inserted);
  layout.events.clear();
  // The member's news reaches the layout through the layer, and the first event names the member
  // itself, not the layer.
  l->Move(1, 0);
  ASSERT_FALSE(layout.events.empty());
  EXPECT_EQ(layout.events.front().member, l);
  // A copy of the layer is not the layout's member: the layout hears
  // nothing of it.
  layer.SetLayer(2);
  layout.events.clear();
  std::unique_ptr<TCadObj> copy = layer.Clone();
  EXPECT_TRUE(layout.events.empty());
  EXPECT_EQ(copy->Owner(), nullptr);  // free until something takes it in
  EXPECT_EQ(copy->Layer(), 2);
  layout.events.clear();
  // Removal is announced once, as Removing.
  layer.DeleteMember(l, nullptr, false);
  ASSERT_EQ(layout.events.size(), 1u);
  EXPECT_EQ(layout.events[0].change, TChange::Removing);
}

TEST_F(Object, CharacterOutlinesSpreadMarksAndCarryInCharInFiles) {
  FakeChar ch;
  TCadLine outline(0, &ch, ofVisible, {0, 0}, {1, 0});
  // Marking an outline whose owner is a character asks the character to spread the mark, with
  // true, exactly once.
  outline.Mark();
  EXPECT_TRUE(outline.IsMarked());
  ASSERT_EQ(ch.spread, std::vector<bool>{true});
  outline.Unmark();  // the character is visited now: no second spread
  EXPECT_EQ(ch.spread.size(), 1u);

  // FlagsForWriting adds ofInChar for an entity a character owns; a free line's written flags lack
  // it.
  EXPECT_EQ(outline.FlagsForWriting() & ofInChar, ofInChar);
  EXPECT_EQ(TCadLine({0, 0}, {1, 0}).FlagsForWriting() & ofInChar, 0);
  // Adopting stored flags keeps ofInChar out of the working flags, and the outline is left with no
  // owner.
  outline.AdoptStoredFlags(ofVisible | ofMarked | ofInChar);
  EXPECT_EQ(outline.Flags(), ofVisible | ofMarked);
  EXPECT_EQ(outline.Owner(), nullptr);
}

TEST_F(Object, DrawPreparesThePenUnlessPreviewed) {
  const struct {
    const char* name;
    std::uint16_t flags;
    std::int16_t mode;
    int width;
    PenStyle style;
    bool screenToo;
  } cases[] = {
      {"plain", ofVisible, 0, 1, PenStyle::Solid, false},
      {"marked", ofVisible | ofMarked, 0, 1, PenStyle::Dotted, false},
      {"chained", ofVisible | ofChainBack, -1, 3, PenStyle::Solid, true},
      {"marked and chained", ofVisible | ofMarked | ofChainFwd, -666, 3, PenStyle::Dotted, true},
  };
  // Both pens start at width 7 so that a pen Draw leaves alone stays recognisable. A plain line
  // gets width 1, and marking makes the style dotted and sets the highlight. A chained line gets
  // width 3 on the buffer pen and the same pen on screen, while an unchained line leaves the
  // screen pen at 7.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCanvas canvas;
    canvas.PenOf(Surface::Buffer).width = 7;
    canvas.PenOf(Surface::Screen).width = 7;
    TCadLine l(0, nullptr, c.flags, {0, 0}, {1, 0});
    l.Draw(canvas, c.mode, 0);
    ASSERT_EQ(canvas.LineCount(), 1);
    EXPECT_EQ(canvas.records[0].bufferPen.width, c.width);
    EXPECT_EQ(canvas.records[0].bufferPen.style, c.style);
    EXPECT_EQ(canvas.records[0].toScreen, c.screenToo);
    EXPECT_EQ(canvas.records[0].highlighted, (c.flags & ofMarked) != 0);
    EXPECT_EQ(canvas.records[0].screenPen.width, c.screenToo ? c.width : 7);
  }
  RecordingCanvas canvas;
  canvas.PenOf(Surface::Buffer).width = 5;
  // A preview entity keeps the caller's buffer pen width even when it is chained.
  TCadLine preview(0, nullptr, ofVisible | ofPreview | ofChainFwd, {0, 0}, {1, 0});
  preview.Draw(canvas, 0, 0);
  EXPECT_EQ(canvas.records[0].bufferPen.width, 5);  // the caller's pen
}

}  // namespace
}  // namespace qm::test
