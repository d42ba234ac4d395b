/*
 * Implements the entity base record: the ids, flags, pen setup and layer handling shared by all
 * entities, plus the defaults that non-shape entities give for every geometric slot. Each entity
 * heads an intrusive doubly linked chain of TRefNode back-references, and a TRefList keeps its
 * nodes both in that chain and in an indexed slot vector. Removing an entry leaves a hole and
 * keeps the node for reuse, and Add compacts the slots once the holes dominate. When an entity is
 * destroyed, it unlinks every node on its chain and tells the node's holder through TargetDied.
 */
#include "model/object.h"

#include <utility>

#include "model/canvas.h"
#include "model/group.h"
#include "model/refs.h"

namespace qm {

// A drawing may hold a million entities, each in an index: the common
// record stays compact (vtable, position in the owning list, owner, two
// points, layer, flags, id, the chain of references). 72 bytes take the
// same 80-byte heap block as 64 do (the allocator adds 8 and rounds to 16).
static_assert(sizeof(TCadObj) <= 72, "keep the entity record compact");

// Any code not listed, including success, has no message and answers nullptr.
const char* ConstructMessage(std::int16_t code) {
  switch (code) {
    case construct::ObjectProblem: return construct_msg::ObjectProblem;
    case construct::CannotTrim: return construct_msg::CannotTrim;
    case construct::CannotBlend: return construct_msg::CannotBlend;
    case construct::CannotChamfer: return construct_msg::CannotChamfer;
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------

void TRefNode::Link(TCadObj* target) {
  // Linking to the current target is a no-op. Otherwise the node leaves its old chain, and a null
  // target leaves it unlinked.
  if (target == target_) return;
  Unlink();
  if (!target) return;
  target_ = target;
  // New nodes go to the front of the target's chain, so linking costs the same however many
  // references there are.
  next_ = target->refs_;
  if (next_) next_->prev_ = this;
  target->refs_ = this;
}

void TRefNode::Unlink() {
  if (!target_) return;
  // A node without a predecessor is the chain head, so the target's head pointer moves on to the
  // next node.
  if (prev_)
    prev_->next_ = next_;
  else
    target_->refs_ = next_;
  if (next_) next_->prev_ = prev_;
  // Clearing the links makes a second Unlink a no-op.
  prev_ = next_ = nullptr;
  target_ = nullptr;
}

TRefList::Node* TRefList::Find(const TCadObj* entity) const {
  if (!entity) return nullptr;
  // The search walks the entity's own reference chain, so its cost grows with the references to
  // that entity, not with the size of this list.
  for (const TRefNode* n = entity->FirstReference(); n; n = n->NextOnTarget())
    if (n->Holder() == this) return const_cast<Node*>(static_cast<const Node*>(n));
  return nullptr;
}

bool TRefList::Add(TCadObj* entity) {
  // Null and duplicate entries are refused with false.
  if (!entity || Find(entity)) return false;
  // Compaction runs when there are more than 16 holes and they exceed half the slots; for example,
  // 21 holes in 40 slots trigger it.
  if (holes_ > 16 && holes_ * 2 > slots_.size()) Compact();
  Node* node;
  // A reused node keeps the list and holder it was created with; only new nodes set them.
  if (!free_.empty()) {
    node = free_.back();
    free_.pop_back();
  } else {
    node = &store_.emplace_back();
    node->list = this;
    node->SetHolder(this);
  }
  // The index records the node's slot so that Release can clear it directly.
  node->index = slots_.size();
  node->Link(entity);
  slots_.push_back(node);
  ++count_;
  return true;
}

bool TRefList::Remove(const TCadObj* entity) {
  Node* node = Find(entity);
  if (!node) return false;
  // The slot becomes a hole, and the node stays allocated for the next Add.
  node->Unlink();
  Release(node);
  return true;
}

void TRefList::Release(Node* node) {
  // Release does not unlink; its callers unlink first.
  slots_[node->index] = nullptr;
  --count_;
  ++holes_;
  free_.push_back(node);
}

void TRefList::Compact() {
  std::size_t out = 0;
  // Survivors keep their order and get new indexes, which keeps the index in each node valid for
  // Release.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i]) continue;
    slots_[out] = slots_[i];
    slots_[out]->index = out;
    ++out;
  }
  slots_.resize(out);
  holes_ = 0;
}

void TRefList::Clear() {
  // All nodes go to the free list for reuse rather than being destroyed.
  for (Node* node : slots_)
    if (node) {
      node->Unlink();
      free_.push_back(node);
    }
  slots_.clear();
  count_ = 0;
  holes_ = 0;
}

std::vector<TCadObj*> TRefList::Items() const {
  std::vector<TCadObj*> out;
  out.reserve(count_);
  ForEach([&](TCadObj& e) { out.push_back(&e); });
  return out;
}

// ---------------------------------------------------------------------------
// TCadObj
// ---------------------------------------------------------------------------

std::int32_t TCadObj::NextId() {
  // A hostile drawing may carry the largest id; never overflow.
  if (idCounter_ < std::numeric_limits<std::int32_t>::max()) ++idCounter_;
  // Once the counter reaches the maximum, every later entity receives that same id.
  return idCounter_;
}

TCadObj::TCadObj(std::int16_t layer, TCadObj* owner, std::uint16_t flags, double x1, double y1, double x2,
                 double y2)
    : owner_(owner), p1_{x1, y1}, p2_{x2, y2}, layer_(layer), flags_(flags), id_(NextId()) {}

// A copy starts free: only the group that takes it in (InsertMember) makes
// itself the owner. A copy that kept the original's owner would call into
// that group on every change, and the group may be freed while the copy
// lives on as a candidate.
TCadObj::TCadObj(const TCadObj& other)
    : TListPosition(),
      owner_(nullptr),
      p1_(other.p1_),
      p2_(other.p2_),
      layer_(other.layer_),
      flags_(other.flags_),
      id_(NextId()) {}

TCadObj::~TCadObj() {
  // Unlink advances refs_ to the next node, so the loop ends when the chain is empty; each holder
  // is told only after its node has left the chain.
  while (refs_) {
    TRefNode* node = refs_;
    node->Unlink();
    node->TargetDied(this);
  }
}

void TCadObj::AdoptStoredId(std::int32_t id) {
  // Raising the counter keeps later ids above every loaded id; a lower stored id leaves the
  // counter as it is.
  id_ = id;
  if (id > idCounter_) idCounter_ = id;
}

std::uint16_t TCadObj::FlagsForWriting() const {
  // ofInChar is never kept in memory; it is derived from the owner each time the flags are
  // written.
  std::uint16_t f = flags_ & static_cast<std::uint16_t>(~ofInChar);
  if (owner_ && owner_->IsCharacter()) f |= ofInChar;
  return f;
}

void TCadObj::AdoptStoredFlags(std::uint16_t flags) {
  // Loading drops ofInChar from the kept flags, and a set ofInChar also clears the owner.
  flags_ = flags & static_cast<std::uint16_t>(~ofInChar);
  if (flags & ofInChar) owner_ = nullptr;
}

TCadGroup* TCadObj::OwningGroup() const {
  // Only the owner and the owner's owner are checked, so a group further up is not found.
  if (!owner_) return nullptr;
  if (auto* g = TagCast<TCadGroup>(owner_)) return g;
  return TagCast<TCadGroup>(owner_->Owner());
}

void TCadObj::SetPoints(TPointD p1, TPointD p2) {
  p1_ = p1;
  p2_ = p2;
  // Every point change notifies through Changed, even when the points are equal.
  Changed();
}

void TCadObj::SetLayer(std::int16_t layer) {
  // Setting the same layer sends no notification.
  if (layer == layer_) return;
  layer_ = layer;
  Changed(TChange::Layer);
}

void TCadObj::CopyHeaderTo(TCadObj& target) const {
  // The target becomes free; its points and id are left alone.
  target.owner_ = nullptr;
  target.layer_ = layer_;
  target.flags_ = flags_;
}

void TCadObj::MemberChanged(TCadObj& member, TChange change) {
  // Member changes climb the owner chain one level per call until an entity without an owner is
  // reached.
  if (owner_) owner_->MemberChanged(member, change);
}

void TCadObj::PreparePen(TCanvas& canvas, std::int16_t mode) const {
  // Preview entities leave the pens as they are. Chained entities get width 3, marked ones are
  // dotted, and a negative mode also sets the screen pen.
  if (HasFlag(ofPreview)) return;
  const int width = (IsChainFwd() || IsChainBack()) ? 3 : 1;
  const PenStyle style = IsMarked() ? PenStyle::Dotted : PenStyle::Solid;
  Pen& buffer = canvas.PenOf(Surface::Buffer);
  buffer.width = width;
  buffer.style = style;
  if (mode < 0) {
    Pen& screen = canvas.PenOf(Surface::Screen);
    screen.width = width;
    screen.style = style;
  }
}

void DrawArrowhead(TCanvas& canvas, std::int16_t mode, bool highlighted, TPointD tip, double back, double pixels) {
  // The two strokes leave the tip at back ± π/8, each `pixels` times the pixel size long in world
  // units; 10 pixels at pixel size 0.5 give 5 units.
  const double len = pixels * canvas.PixelSize();
  for (double a : {back + Pi / 8, back - Pi / 8})
    canvas.DrawLine(mode < 0, highlighted, tip, {tip.x + len * std::cos(a), tip.y + len * std::sin(a)});
}

// ---- the slots ---------------------------------------------------------------

std::int32_t TCadObj::ReadFrom(TDrawingReader&) { return NotAvailable; }
std::int32_t TCadObj::WriteTo(TDrawingWriter&) const { return NotAvailable; }
// The default drawing only prepares the pen.
void TCadObj::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t) { PreparePen(canvas, mode); }

void TCadObj::Reverse() {
  // The chain flags are swapped along with the points, so a chain's direction follows the reversed
  // geometry.
  const bool fwd = IsChainFwd(), back = IsChainBack();
  SetFlag(ofChainFwd, back);
  SetFlag(ofChainBack, fwd);
  SetPoints(p2_, p1_);
}

void TCadObj::Mark() {
  flags_ |= ofMarked;
  // The mark is spread to a character owner, except while that owner is marked as visited.
  if (owner_ && owner_->IsCharacter() && !owner_->IsVisited()) owner_->SpreadMark(true);
}

void TCadObj::Unmark() {
  flags_ &= static_cast<std::uint16_t>(~ofMarked);
  if (owner_ && owner_->IsCharacter() && !owner_->IsVisited()) owner_->SpreadMark(false);
}

bool TCadObj::IsMarked() const { return HasFlag(ofMarked); }
void TCadObj::Show() { SetFlag(ofVisible, true); }
void TCadObj::Hide() { SetFlag(ofVisible, false); }
bool TCadObj::IsVisible() const { return HasFlag(ofVisible); }
void TCadObj::SetChainFwd() { SetFlag(ofChainFwd, true); }
void TCadObj::ClearChainFwd() { SetFlag(ofChainFwd, false); }
bool TCadObj::IsChainFwd() const { return HasFlag(ofChainFwd); }
void TCadObj::SetChainBack() { SetFlag(ofChainBack, true); }
void TCadObj::ClearChainBack() { SetFlag(ofChainBack, false); }
bool TCadObj::IsChainBack() const { return HasFlag(ofChainBack); }
void TCadObj::SetVisited() { SetFlag(ofVisited, true); }
void TCadObj::ClearVisited() { SetFlag(ofVisited, false); }
bool TCadObj::IsVisited() const { return HasFlag(ofVisited); }

// A hidden entity is never highlighted.
bool TCadObj::IsHighlighted() const { return IsVisible() && (IsMarked() || IsChainFwd() || IsChainBack()); }

bool TCadObj::MatchEnd(TPointD point, std::int16_t layer, double tol, TPointD& next, std::int16_t& endCode) const {
  // Entities already in a chain and those on another layer never match.
  if (IsChainFwd() || IsChainBack() || layer != layer_) return false;
  const TPointD start = GetStartPoint(), end = GetEndPoint();
  // The start is tested first, so when both ends lie on the point, the start wins with code 4 and
  // the end is returned as the next point; a match at the end gives code 8 and returns the start.
  if (SamePoint(point, start, tol)) {
    endCode = 4;
    next = end;
    return true;
  }
  if (SamePoint(point, end, tol)) {
    endCode = 8;
    next = start;
    return true;
  }
  return false;
}

TPointD TCadObj::GetStartPoint() const { return p1_; }
TPointD TCadObj::GetEndPoint() const { return p2_; }
// Every layer index shifts down by one.
void TCadObj::LayerRemoved() { SetLayer(static_cast<std::int16_t>(layer_ - 1)); }
// The straight distance between the two stored points.
double TCadObj::Length() const { return Distance(p1_, p2_); }

// ---- what an object that is not a shape answers ---------------------------------

void TCadNonShape::DrawDirection(TCanvas&, std::int16_t) {}
// Draws with the same immediate mode −666 that TCadLine::DrawNow uses.
void TCadNonShape::DrawNow(TCanvas& canvas) { Draw(canvas, -666, 0); }
std::int32_t TCadNonShape::DrawAnimated(TCanvas&, std::int32_t) { return 0; }
double TCadNonShape::WindingAngle(double, double) const { return 0; }
void TCadNonShape::SnapEnd(TPointD&) const {}
void TCadNonShape::SnapMid(TPointD&) const {}
TPointD TCadNonShape::SnapCenter() const { return MidPoint(P1(), P2()); }

bool TCadNonShape::Intersect(const TCadObj&, TMOptions& markers, TPointD&) const {
  // The markers are cleared even though no intersection is reported.
  markers.Clear();
  return false;
}

TConstructResult TCadNonShape::Construct(TClicks, TClicks, TExList<TCadObj>&, TPointD, TClicks,
                                         const TConstructInput&) {
  return TConstructResult::Refuse();
}

std::int32_t TCadNonShape::NormalFrom(TPointD, TSegment& s1, TSegment& s2) const {
  // Both segments are reset and zero normals are reported.
  s1 = s2 = TSegment{};
  return 0;
}

bool TCadNonShape::GetArcData(TArcRec& arc) const {
  arc = TArcRec{};
  return false;
}

bool TCadNonShape::GetLineData(TSegment& seg) const {
  seg = TSegment{};
  return false;
}

void TCadNonShape::Edit(TEditHost&, TEditGroup&) {}
// Splitting yields no pieces, while trimming and chamfering report codes that ConstructMessage
// turns into text.
std::int16_t TCadNonShape::SplitBy(const TCadObj&, TExList<TCadObj>&) const { return 0; }
std::int16_t TCadNonShape::TrimPieces(const TCadObj&, TPointD, TExList<TCadObj>&) const {
  return construct::CannotTrim;
}
std::int16_t TCadNonShape::ChamferLines(const TCadObj&, double, TExList<TCadObj>&) const {
  return construct::CannotChamfer;
}
bool TCadNonShape::SameAs(const TCadObj&) const { return false; }
void TCadNonShape::Assign(const TCadObj&) {}
void TCadNonShape::ExtendTo(const TCadObj&) {}
void TCadNonShape::TrimAt(const TCadObj&, const TCadObj&) {}
bool TCadNonShape::InFrame(const TCanvas&, bool) const { return false; }
void TCadNonShape::Transform(double, double, double) {}
std::int32_t TCadNonShape::ScaleXY(TCadGroup*, TMarkGroup*, double, double, double, double) { return NotAvailable; }
void TCadNonShape::Move(double, double) {}
void TCadNonShape::Rotate(double, double, double) {}
void TCadNonShape::Scale(double, double, double) {}
void TCadNonShape::Mirror(double, double, double, double) {}
std::int32_t TCadNonShape::ExportCommon(TCommonChain&) const { return NotAvailable; }
// The test is strict: a point exactly at the tolerance is not on the entity.
bool TCadNonShape::IsOn(TPointD p, double tolerance) const { return DistanceTo(p) < tolerance; }
double TCadNonShape::DistanceAlong(std::int32_t, TPointD) const { return 0; }

double TCadNonShape::PointAtDistance(bool, std::int32_t which, double, TPointD& p) const {
  // The distance and clamp are ignored; a non-negative `which` answers P1, a negative one P2.
  p = which >= 0 ? P1() : P2();
  return 0;
}

std::unique_ptr<TCadObj> TCadNonShape::BreakAt(TPointD) { return nullptr; }
std::unique_ptr<TCadObj> TCadNonShape::Overlap(const TCadObj&) const { return nullptr; }
void TCadNonShape::ProjectPoint(TPointD&) const {}

}  // namespace qm
