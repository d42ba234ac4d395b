/*
 * Implements the group entity in two modes: an owning group keeps its members in a TExList, while
 * the edit and mark groups only refer to entities through a TRefList, and most operations go
 * through ForEachMember to reach whichever list is set. The extents live in the entity's two
 * points and are written only through StoreExtents, which tells the owner only on a real change.
 * Scaling with unequal factors collects each member's replacement pieces in a scratch group and
 * then swaps them in with one ReplaceMembers pass per group. During TransformMarked and
 * ScaleXYMembers with an index, bulkGeometry_ holds back members' geometry reports, and the index
 * is told each new box directly.
 */
#include "model/group.h"

#include <algorithm>
#include <cstdlib>

#include "model/arc.h"
#include "model/canvas.h"
#include "model/circle.h"
#include "model/line.h"
#include "model/spatial_index.h"

namespace qm {

namespace {

// The smallest box covering both, taken corner by corner: (0,0)-(2,2) merged with (1,-1)-(3,1)
// gives (0,-1)-(3,2).
TBox Merge(TBox a, const TBox& b) {
  a.Min.x = std::min(a.Min.x, b.Min.x);
  a.Min.y = std::min(a.Min.y, b.Min.y);
  a.Max.x = std::max(a.Max.x, b.Max.x);
  a.Max.y = std::max(a.Max.y, b.Max.y);
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCadGroup
// ---------------------------------------------------------------------------

TCadGroup::TCadGroup(TCadObj* owner, std::int16_t colorIndex, std::string_view name)
    : TCadNonShape(0, owner, ofVisible, EmptyBox.Min.x, EmptyBox.Min.y, EmptyBox.Max.x, EmptyBox.Max.y),
      colorIndex_(colorIndex) {
  SetName(name);
}

TCadGroup::~TCadGroup() = default;

// substr clamps the count, so a shorter name is kept whole and a 300-byte name keeps its first 255
// bytes.
void TCadGroup::SetName(std::string_view name) { name_ = std::string(name.substr(0, 255)); }

int TCadGroup::MemberCount() const {
  return referred_ ? static_cast<int>(referred_->Count()) : members_.Count();
}

// Counts by exact ClassTag, so any class answering another tag is left out of all three counts.
TClassCounts TCadGroup::CountByClass() const {
  TClassCounts c;
  ForEachMember([&](const TCadObj& m) {
    switch (m.ClassTag()) {
      case TClassTag::Line: ++c.lines; break;
      case TClassTag::Arc: ++c.arcs; break;
      case TClassTag::Circle: ++c.circles; break;
      default: break;
    }
  });
  return c;
}

std::vector<TCadObj*> TCadGroup::MemberList() const {
  // The owned branch hands out raw pointers that the group still owns; they dangle once the member
  // is deleted.
  if (referred_) return referred_->Items();
  std::vector<TCadObj*> out;
  out.reserve(static_cast<std::size_t>(members_.Count()));
  for (TCadObj* m : members_) out.push_back(m);
  return out;
}

void TCadGroup::StoreExtents(const TBox& box) {
  // Leaving early here keeps an unchanged box from sending a Changed notice up to the owner.
  if (box.Min == P1() && box.Max == P2()) return;
  StorePoints(box.Min, box.Max);
  Changed();
}

TCadObj* TCadGroup::InsertMember(std::unique_ptr<TCadObj>&& entity, const TCadObj* after, TMarkGroup* markGroup) {
  // On refusal nothing is moved, so the caller's pointer still holds the entity.
  if (!entity || referred_) return nullptr;
  // A character only widens this group's extents and stays with the caller.
  if (entity->IsCharacter()) {
    StoreExtents(Merge(GetExtents(), entity->GetExtents()));
    return nullptr;
  }
  // Only the ofNotInserted bit is cleared; every other flag is kept.
  entity->SetFlags(entity->Flags() & static_cast<std::uint16_t>(~ofNotInserted));
  entity->SetOwner(this);
  int index = members_.Count();
  if (after) {
    const int at = members_.IndexOf(after);
    // An `after` that is not listed here leaves index at Count(), so the entity is appended.
    if (at >= 0) index = at + 1;
  }
  TCadObj* e = members_.Insert(index, std::move(entity));
  // A scratch group keeps no extents, so measuring the piece is skipped.
  if (!scratch_) StoreExtents(Merge(GetExtents(), e->GetExtents()));
  if (markGroup && e->IsMarked()) markGroup->AddMarked(e);
  MemberChanged(*e, TChange::Inserted);
  return e;
}

// On a referring group the entity is only dropped from the reference list: no mark group update,
// no notice, nothing freed.
bool TCadGroup::DeleteMember(TCadObj* entity, TMarkGroup* markGroup, bool recalc) {
  if (!entity) return false;
  bool found;
  if (referred_) {
    found = referred_->Remove(entity);
  } else {
    const int i = members_.IndexOf(entity);
    found = i >= 0;
    if (found) {
      // Both the mark group and the notice must run before Delete, because after it the pointer is
      // freed.
      if (markGroup) markGroup->RemoveMarked(entity);
      MemberChanged(*entity, TChange::Removing);
      members_.Delete(i);  // every list referring to it lets go here
    }
  }
  if (found && recalc) RecalcExtents(false);
  return found;
}

// The mark group is not touched here, and the Removing notice goes out while the member is still
// listed.
std::unique_ptr<TCadObj> TCadGroup::ExtractMember(TCadObj* entity) {
  if (referred_) return nullptr;
  const int i = members_.IndexOf(entity);
  if (i < 0) return nullptr;
  MemberChanged(*entity, TChange::Removing);
  std::unique_ptr<TCadObj> e = members_.Extract(i);
  e->SetOwner(nullptr);
  return e;
}

int TCadGroup::ReplaceMembers(std::vector<TMemberReplacement>& batch, TMarkGroup* markGroup, const TBox* kept) {
  // Every entry is marked as left out, and its pieces stay with the caller.
  if (referred_) {
    for (TMemberReplacement& r : batch) r.item = nullptr;
    return 0;
  }
  // A character is not a member: it stays in its entry.
  // The pieces are fresh but many: each pass over them asks for the next
  // ones ahead.
  std::vector<std::vector<std::unique_ptr<TCadObj>>> outside(batch.size());
  // Characters are pulled out before ReplaceMany sees the pieces; std::erase then removes the null
  // slots their moves left, and the characters are put back into their entries after the
  // replacement.
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (i + 4 < batch.size() && !batch[i + 4].pieces.empty()) __builtin_prefetch(batch[i + 4].pieces.front().get());
    bool any = false;
    for (auto& p : batch[i].pieces)
      if (p && p->IsCharacter()) {
        outside[i].push_back(std::move(p));
        any = true;
      }
    if (any) std::erase(batch[i].pieces, nullptr);
  }
  std::vector<TCadObj*> inserted;
  // With `kept`, grown starts from the union of the staying members; without it, it starts from
  // the current extents, which still include the members about to go.
  const TBox old = kept ? *kept : GetExtents();
  TBox grown = old;
  bool shrinks = false;
  auto before = [&](TCadObj& m, TMemberReplacement& r) {
    // Only a member that reached an edge of the extents can shrink them.
    if (!kept) {
      const TBox e = m.GetExtents();
      // Only a member lying strictly inside all four sides leaves shrinks false. With old
      // (0,0)-(10,10), a member at (2,2)-(10,5) touches Max.x and forces a recompute.
      shrinks = shrinks || !(e.Min.x > old.Min.x && e.Min.y > old.Min.y && e.Max.x < old.Max.x && e.Max.y < old.Max.y);
    }
    if (markGroup) markGroup->RemoveMarked(&m);
    MemberChanged(m, TChange::Removing);
    // ReplaceMany has already dropped null pieces before calling this, so p is never null here.
    for (auto& p : r.pieces) {
      p->SetFlags(p->Flags() & static_cast<std::uint16_t>(~ofNotInserted));
      p->SetOwner(this);
      inserted.push_back(p.get());
      grown = Merge(grown, p->GetExtents());
    }
  };
  std::vector<std::unique_ptr<TCadObj>> taken = members_.ReplaceMany(batch, before);
  for (std::size_t i = 0; i < batch.size(); ++i)
    for (auto& c : outside[i]) batch[i].pieces.push_back(std::move(c));
  // With nothing replaced, the extents and the mark group stay as they were, and every entry keeps
  // its pieces.
  if (taken.empty()) return 0;
  // The mark group entries and Inserted notices come only after the list holds the result, walking
  // eight pieces ahead.
  for (std::size_t i = 0; i < inserted.size(); ++i) {
    if (i + 8 < inserted.size()) __builtin_prefetch(inserted[i + 8]);
    TCadObj* e = inserted[i];
    if (markGroup && e->IsMarked()) markGroup->AddMarked(e);
    MemberChanged(*e, TChange::Inserted);
  }
  for (auto& m : taken) m.reset();  // in member order; every list referring to them lets go
  // shrinks can only be set when no `kept` box was given; otherwise the stored extents are exactly
  // kept widened by the pieces.
  if (shrinks)
    RecalcExtents(false);
  else
    StoreExtents(grown);
  return static_cast<int>(taken.size());
}

int TCadGroup::DeleteMarked() {
  int n = 0;
  if (referred_) {
    // Items() is a snapshot, so removing from the reference list while looping over it is fine;
    // the entities are not freed.
    for (TCadObj* m : referred_->Items())
      if (m->IsMarked() && referred_->Remove(m)) ++n;
  } else {
    // The Removing notice is sent inside the predicate, while DeleteIf still sees the whole list
    // unchanged.
    n = members_.DeleteIf([&](TCadObj& m) {
      if (!m.IsMarked()) return false;
      MemberChanged(m, TChange::Removing);
      return true;
    });
  }
  RecalcExtents(false);
  return n;
}

bool TCadGroup::RecalcExtents(bool onlyMarked, TBox* box) {
  // Reset first, so a caller always finds the empty box whenever the answer is false.
  if (box) *box = EmptyBox;
  // A hidden group stores nothing and keeps its old extents.
  if (!IsVisible()) return false;
  TBox b = EmptyBox;
  int counted = 0;
  ForEachMember([&](const TCadObj& m) {
    if (onlyMarked && !m.IsMarked()) return;
    b = Merge(b, m.GetExtents());
    ++counted;
  });
  if (counted == 0) {
    // Counting only marked members and finding none leaves the stored extents alone.
    if (!onlyMarked) StoreExtents(EmptyBox);
    return false;
  }
  StoreExtents(b);
  if (box) *box = b;
  return true;
}

// The extents are merged in the same pass (as RecalcExtents(false) would
// find them): each member is visited once.
void TCadGroup::MemberChanged(TCadObj& member, TChange change) {
  // Only Geometry notices are held back; Inserted and Removing always pass on.
  if (bulkGeometry_ && change == TChange::Geometry) return;
  TCadObj::MemberChanged(member, change);
}

int TCadGroup::TransformMarked(double dx, double dy, double factor, TLayerIndex* index) {
  int n = 0;
  // Only a pass that hands boxes to an index silences the members' geometry reports.
  bulkGeometry_ = index != nullptr;
  const bool visible = IsVisible();
  TBox b = EmptyBox;
  ForEachMemberPrefetched([&](TCadObj& m) {
    // The flag itself: no class answers IsMarked otherwise, and the virtual
    // call per member cost as much as the test.
    if (m.HasFlag(ofMarked)) {
      ++n;
      if (index) {
        // The layer reports the member's box: the member need not.
        const TBox e = m.TransformMeasured(dx, dy, factor);
        index->Moved(m, e);
        b = Merge(b, e);
      } else {
        m.Transform(dx, dy, factor);
        if (visible) b = Merge(b, m.GetExtents());
      }
    } else if (visible) {
      // Unmarked members are merged too, so the stored extents are a complete recount from this
      // single pass.
      b = Merge(b, m.GetExtents());
    }
  });
  bulkGeometry_ = false;
  if (visible) StoreExtents(b);
  return n;
}

TScaleXYReport TCadGroup::ScaleXYMembers(bool onlyMarked, TMarkGroup* markGroup, double dx, double dy, double sx,
                                         double sy, TLayerIndex* index) {
  TScaleXYReport report;
  auto tally = [&](std::int32_t n) {
    // A positive count means replaced, zero means scaled in place, and a negative count means not
    // scaled.
    if (n > 0)
      ++report.replaced;
    else if (n == 0)
      ++report.scaled;
    else
      ++report.notScaled;
  };
  // An entity that approximates itself puts its replacements into a scratch
  // group; they take its place in one batch per group afterwards, so k
  // replaced members cost one pass over the group, not k. The scratch group
  // gives its id back: it is never part of the drawing.
  const std::int32_t ids = IdCounter();
  // Building the scratch group takes an id; restoring the counter lets the next entity reuse it.
  TCadGroup scratch(nullptr, 0, "");
  SetIdCounter(ids);
  scratch.scratch_ = true;
  std::vector<std::pair<TCadGroup*, std::vector<TMemberReplacement>>> batches;
  auto scale = [&](TCadObj* m, TCadGroup* home) {
    // Without a home, ScaleXY gets no group to put pieces into.
    const std::int32_t n = m->ScaleXY(home ? &scratch : nullptr, markGroup, dx, dy, sx, sy);
    tally(n);
    if (n <= 0 || !home) return n;
    TMemberReplacement r;
    r.item = m;
    // The scratch group has no owner, index or extents to tell.
    r.pieces = scratch.members_.DetachAll();
    // The pieces stay ownerless until ReplaceMembers makes the target group their owner.
    for (auto& p : r.pieces) p->SetOwner(nullptr);
    // A linear search over batches, whose length is the number of distinct home groups.
    auto it = std::find_if(batches.begin(), batches.end(), [&](const auto& b) { return b.first == home; });
    if (it == batches.end()) {
      batches.emplace_back(home, std::vector<TMemberReplacement>{});
      it = batches.end() - 1;
    }
    it->second.push_back(std::move(r));
    return n;
  };
  if (referred_) {
    // The entities live in their own groups; replacements go there.
    for (TCadObj* m : referred_->Items())
      if (!onlyMarked || m->IsMarked()) scale(m, m->OwningGroup());
    RecalcExtents(false);
    return report;
  }
  // The extents are merged in the same pass, as TransformMarked does; when
  // members were replaced the pieces count too, and the members are
  // measured again afterwards.
  const bool visible = IsVisible();
  TBox b = EmptyBox;
  bulkGeometry_ = index != nullptr;
  members_.ForEachPrefetched([&](TCadObj& m) {
    const bool chosen = !onlyMarked || m.HasFlag(ofMarked);
    const std::int32_t n = chosen ? scale(&m, this) : -1;
    // A replaced member is not merged into b, because it is about to leave the list.
    if (n > 0) return;
    // Only a member scaled in place (n == 0) is reported to the index; skipped or failed members
    // are only merged.
    const bool moved = chosen && n == 0 && index;
    if (visible || moved) {
      const TBox e = m.GetExtents();
      if (moved) index->Moved(m, e);
      b = Merge(b, e);
    }
  });
  bulkGeometry_ = false;
  if (batches.empty()) {
    if (visible) StoreExtents(b);
    return report;
  }
  // Every replaced member was this group's own: b holds the union of the
  // members that stay, which the pieces widen.
  for (auto& [home, batch] : batches) home->ReplaceMembers(batch, markGroup, visible ? &b : nullptr);
  return report;
}

TScaleXYReport TCadGroup::ScaleXYMarked(TMarkGroup* markGroup, double dx, double dy, double sx, double sy,
                                        TLayerIndex* index) {
  return ScaleXYMembers(true, markGroup, dx, dy, sx, sy, index);
}

// ---- slots -----------------------------------------------------------------

void TCadGroup::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) {
  if (!IsVisible()) return;
  // With a negative mode the screen pen is set as well as the buffer pen.
  const platform::Rgb color = GroupColor(canvas, colorIndex_);
  Pen& buffer = canvas.PenOf(Surface::Buffer);
  buffer.style = PenStyle::Solid;
  buffer.color = color;
  if (mode < 0) {
    Pen& screen = canvas.PenOf(Surface::Screen);
    screen.style = PenStyle::Solid;
    screen.color = color;
  }
  ForEachMember([&](TCadObj& m) {
    // A layer's members take its index; the edit and mark groups do not
    // renumber the entities they merely list.
    if (!referred_) m.SetLayer(Layer());
    m.Draw(canvas, mode, fill);
    // Each member may change the buffer pen, so its style and width are reset before the next
    // member draws.
    Pen& b = canvas.PenOf(Surface::Buffer);
    b.style = PenStyle::Solid;
    b.width = 1;
  });
  // The fill spans gathered from every member are painted once in the group colour, then cleared
  // so the next fill starts empty.
  if (fill > 0) {
    canvas.PenOf(Surface::Buffer).color = color;
    canvas.FillSpans(mode < 0);
    canvas.ClearFillEdges();
  }
}

void TCadGroup::DrawDirection(TCanvas& canvas, std::int16_t mode) {
  if (!IsVisible()) return;
  const platform::Rgb color = GroupColor(canvas, colorIndex_);
  canvas.PenOf(Surface::Buffer).color = color;
  if (mode < 0) canvas.PenOf(Surface::Screen).color = color;
  const bool arrows = canvas.ShowArrows();
  // Members always receive a non-negative mode; the sign only chose whether the screen pen is
  // coloured.
  const std::int16_t m = static_cast<std::int16_t>(std::abs(mode));
  ForEachMember([&](TCadObj& member) {
    // The saved flags are restored right after drawing, so the forced ofShowDir never outlasts
    // this call.
    const std::uint16_t saved = member.Flags();
    if (arrows && TagCast<TCadGroup>(member.Owner())) member.SetFlag(ofShowDir, true);
    member.DrawDirection(canvas, m);
    member.SetFlags(saved);
  });
}

std::int32_t TCadGroup::DrawAnimated(TCanvas& canvas, std::int32_t phase) {
  std::int32_t n = 0;
  // Adds up the counts the members report for this phase.
  ForEachMember([&](TCadObj& m) { n += m.DrawAnimated(canvas, phase); });
  return n;
}

double TCadGroup::WindingAngle(double x, double y) const {
  double sum = 0;
  // Adds the members' angles, so an outline closed from several members gives its total winding
  // around (x, y).
  ForEachMember([&](const TCadObj& m) { sum += m.WindingAngle(x, y); });
  return sum;
}

void TCadGroup::Mark() {
  TCadObj::Mark();
  ForEachMember([](TCadObj& m) { m.Mark(); });
}

void TCadGroup::Unmark() {
  TCadObj::Unmark();
  ForEachMember([](TCadObj& m) { m.Unmark(); });
}

void TCadGroup::ClearVisited() {
  TCadObj::ClearVisited();
  ForEachMember([](TCadObj& m) { m.ClearVisited(); });
}

void TCadGroup::LayerRemoved() {
  TCadObj::LayerRemoved();
  // Referring groups do not pass this on to entities they only list.
  if (!referred_)
    for (TCadObj* m : members_) m->LayerRemoved();
}

double TCadGroup::DistanceTo(TPointD p) const {
  double best = FarValue;
  // An empty group answers FarValue.
  ForEachMember([&](const TCadObj& m) { best = std::min(best, m.DistanceTo(p)); });
  return best;
}

std::unique_ptr<TCadObj> TCadGroup::Clone() const {
  // A referring group has nothing of its own to copy.
  if (referred_) return nullptr;
  // Free, like every copy: whoever takes it in becomes its owner.
  auto copy = std::make_unique<TCadGroup>(nullptr, colorIndex_, name_);
  copy->SetLayer(Layer());
  copy->SetFlags(Flags());
  // The stored extents are copied directly rather than recomputed from the clones.
  copy->StorePoints(P1(), P2());
  for (const TCadObj* m : members_) {
    std::unique_ptr<TCadObj> c = m->Clone();
    // A member that answers no clone is left out of the copy.
    if (!c) continue;
    c->SetOwner(copy.get());
    copy->members_.Add(std::move(c));
  }
  return copy;
}

bool TCadGroup::InFrame(const TCanvas& frame, bool entirely) const {
  bool any = false, all = true;
  ForEachMember([&](const TCadObj& m) {
    const bool in = m.InFrame(frame, entirely);
    any = any || in;
    all = all && in;
  });
  // An empty group answers false in both modes, since `any` stays false.
  return entirely ? (any && all) : any;
}

void TCadGroup::Transform(double dx, double dy, double factor) {
  ForEachMember([&](TCadObj& m) { m.Transform(dx, dy, factor); });
  RecalcExtents(false);
}

std::int32_t TCadGroup::ScaleXY(TCadGroup*, TMarkGroup* markGroup, double dx, double dy, double sx, double sy) {
  const TScaleXYReport r = ScaleXYMembers(false, markGroup, dx, dy, sx, sy);
  // The group is scaled or replaced within itself, so it never asks its owner for a replacement; a
  // failure of any member answers NotAvailable.
  return r.notScaled > 0 ? NotAvailable : 0;
}

void TCadGroup::Move(double dx, double dy) {
  ForEachMember([&](TCadObj& m) { m.Move(dx, dy); });
  RecalcExtents(false);
}

void TCadGroup::Rotate(double cx, double cy, double angle) {
  ForEachMember([&](TCadObj& m) { m.Rotate(cx, cy, angle); });
  RecalcExtents(false);
}

void TCadGroup::Scale(double cx, double cy, double factor) {
  ForEachMember([&](TCadObj& m) { m.Scale(cx, cy, factor); });
  RecalcExtents(false);
}

void TCadGroup::Mirror(double x1, double y1, double x2, double y2) {
  ForEachMember([&](TCadObj& m) { m.Mirror(x1, y1, x2, y2); });
  RecalcExtents(false);
}

// Accepts any group, since the tag test also covers the edit and mark groups.
bool TCadGroup::ClassAccepts(const TCadObj& other) const { return TagCast<TCadGroup>(&other) != nullptr; }

// ---------------------------------------------------------------------------
// TEditGroup
// ---------------------------------------------------------------------------

TEditGroup::TEditGroup(TCadObj* owner) : TCadGroup(owner, 15, "Animated") { ReferTo(&edited_); }

// The ofPreview flags are cleared on entities still listed before the list goes away.
TEditGroup::~TEditGroup() { ClearEdited(); }

void TEditGroup::AddEdited(TCadObj* entity) {
  if (!entity) return;
  edited_.Add(entity);
  entity->SetFlag(ofPreview, true);
  const TBox e = entity->GetExtents(), g = GetExtents();
  // The full recount runs only when the new entity sticks out past the current extents.
  if (e.Min.x < g.Min.x || e.Min.y < g.Min.y || e.Max.x > g.Max.x || e.Max.y > g.Max.y) RecalcExtents(false);
}

void TEditGroup::ClearEdited() {
  // The flags are cleared first, because after Clear the list no longer reaches the entities.
  edited_.ForEach([](TCadObj& e) { e.SetFlag(ofPreview, false); });
  edited_.Clear();
  RecalcExtents(false);
}

bool TEditGroup::AllOfClass(const TCadObj& entity) const {
  bool all = true;
  // The test is asked of `entity`, so each listed entity must fit that entity's class.
  edited_.ForEach([&](const TCadObj& e) { all = all && entity.ClassAccepts(e); });
  return all;
}

void TEditGroup::Tick(TCanvas& canvas) {
  // The phase runs 0 to 5 and wraps.
  phase_ = (phase_ + 1) % 6;
  // Refreshing from the buffer erases the previous outline before the next one is drawn.
  canvas.RefreshFromBuffer();
  Pen& pen = canvas.PenOf(Surface::Screen);
  const platform::Rgb savedColor = pen.color;
  const PenStyle savedStyle = pen.style;
  const platform::Rgb bg = canvas.BackgroundColor(), gc = GroupColor(canvas, ColorIndex());
  pen.mode = PenMode::Xor;
  // XOR with bg ^ gc turns background pixels into the group colour: a white background
  // (255,255,255) with red (255,0,0) gives the pen (0,255,255), and white XOR that is red.
  pen.color = {static_cast<std::uint8_t>(bg.r ^ gc.r), static_cast<std::uint8_t>(bg.g ^ gc.g),
               static_cast<std::uint8_t>(bg.b ^ gc.b)};
  pen.style = PenStyle::Dotted;
  edited_.ForEach([&](TCadObj& e) { e.DrawAnimated(canvas, phase_); });
  Pen& after = canvas.PenOf(Surface::Screen);
  after.color = savedColor;
  after.style = savedStyle;
  // The mode is set to Copy rather than restored to what it was before.
  after.mode = PenMode::Copy;
}

// ---------------------------------------------------------------------------
// TMarkGroup
// ---------------------------------------------------------------------------

TMarkGroup::TMarkGroup(TCadObj* owner) : TCadGroup(owner, 15, "Marked") {
  ReferTo(&marked_);
  // The mark group carries ofMarked itself.
  SetFlag(ofMarked, true);
}

TMarkGroup::~TMarkGroup() = default;

bool TMarkGroup::AddMarked(TCadObj* entity) { return marked_.Add(entity); }
bool TMarkGroup::RemoveMarked(const TCadObj* entity) { return marked_.Remove(entity); }

void TMarkGroup::ClearMarked() {
  // Only the list empties; nothing here clears the entities' own mark flags.
  marked_.Clear();
  RecalcExtents(false);
}

}  // namespace qm
