#pragma once
// TCadObj: the base of every drawing entity (lines, arcs, circles, and the
// objects that share its interface: groups, the layout, and in time
// characters and the trim/blend/chamfer tools), with its flag word, the
// process-wide id counter and the virtual operations every entity class
// shares, declared in their fixed order.
//
// The operations that only a shape can answer (moving, marking in a frame,
// snapping, intersecting…) are pure here: a new entity class that forgets
// one does not compile. Groups, the layout and the tools derive from
// TCadNonShape instead, which writes down in one place what such an object
// answers.
//
// Geometry is reached through accessors so that every change goes through
// one path: Changed() tells the owner (MemberChanged), which by default
// passes the news up to its own owner. A layout can thus keep an index over
// its entities' extents without the entities knowing about it.
#include <cstdint>
#include <limits>
#include <memory>

#include "common/common_fwd.h"
#include "common/settings.h"
#include "geom/geometry.h"
#include "model/construct.h"
#include "model/exlist.h"
#include "model/markers.h"

namespace qm {

class TCanvas;
class TCadGroup;
class TEditGroup;
class TMarkGroup;
class TRefNode;
class TEditHost;
// Defined by the drawing file code.
class TDrawingReader;
class TDrawingWriter;

// Flag bits, low byte of Flags. The high byte is the construction Kind.
inline constexpr std::uint16_t ofVisible = 0x01;
inline constexpr std::uint16_t ofMarked = 0x02;
inline constexpr std::uint16_t ofChainFwd = 0x04;
inline constexpr std::uint16_t ofChainBack = 0x08;
inline constexpr std::uint16_t ofVisited = 0x10;
inline constexpr std::uint16_t ofPreview = 0x20;
inline constexpr std::uint16_t ofShowDir = 0x40;
inline constexpr std::uint16_t ofInChar = 0x80;
inline constexpr std::uint16_t ofKindMask = 0xFF00;
// What an entity may not carry into a group: the prototype's Kind, its
// preview state and chain marks.
inline constexpr std::uint16_t ofNotInserted = ofKindMask | ofPreview | ofChainFwd | ofChainBack;

// Answer of a slot that a class cannot carry out: the ReadFrom/WriteTo
// slots (drawings are read and written through the drawing file's table of
// class tags instead), ExportCommon and unequal ScaleXY of the classes that
// have nothing to convert into. Negative, so a count result reads as "not
// done".
inline constexpr std::int32_t NotAvailable = std::numeric_limits<std::int32_t>::min();


// What changed, for MemberChanged.
enum class TChange : std::uint8_t {
  Geometry,  // points, radius, bulge (every mutating operation)
  Layer,     // the Layer field
  Inserted,  // the entity became a member of the group
  Removing,  // the entity is about to leave the group (freed or extracted)
};

// What class an object is, as ClassTag() answers it; code tells the entity
// classes apart by it (TagCast below) rather than by probing the type.
// Tags below 2000 are those the object's record carries in the drawing file
// (entities 1001 to 1003, a layer 1010, the layout 1020; characters will
// answer their record's 503). Classes that are never stored count from 2000
// (the trim, break, blend and chamfer tools will take 2100 on). A class
// derived from a tagged class answers its base's tag unless it must be told
// apart, and then one its base's HasTag accepts (the edit and mark groups
// are groups).
enum class TClassTag : std::int16_t {
  Line = 1001,
  Arc = 1002,
  Circle = 1003,
  Group = 1010,  // a layer, or any other group that owns its members
  Layout = 1020,
  Character = 503,
  EditGroup = 2001,
  MarkGroup = 2002,
};

// An entity remembers its position in the member list that owns it
// (TListPosition), so a group finds a member in O(1).
class TCadObj : public TListPosition {
 public:
  TCadObj(std::int16_t layer, TCadObj* owner, std::uint16_t flags, double x1, double y1, double x2, double y2);
  TCadObj& operator=(const TCadObj&) = delete;
  // Frees the entity: every list and field that refers to it lets go first.
  virtual ~TCadObj();

  // ---- the virtual operations, in their fixed order --------------------
  // 0, 1: NotAvailable. The drawing file reads and writes entities through
  // its own table of class tags (persist/drawing_file.cpp), so a class it
  // does not know makes a save fail instead of vanishing from the file.
  virtual std::int32_t ReadFrom(TDrawingReader& reader);
  virtual std::int32_t WriteTo(TDrawingWriter& writer) const;
  // 2: with ofShowDir set, an arrowhead at the end of the outline.
  virtual void DrawDirection(TCanvas& canvas, std::int16_t mode) = 0;
  // 3: base prepares the pen; classes stroke their outline. mode < 0: onto
  // the screen as well; fill = 1: also feed the canvas' fill buffer.
  virtual void Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill);
  // 4: lines, arcs and circles: Draw(canvas, −666, 0).
  virtual void DrawNow(TCanvas& canvas) = 0;
  // 5: stroke with the canvas' moving dashes; answers the chords drawn.
  virtual std::int32_t DrawAnimated(TCanvas& canvas, std::int32_t phase) = 0;
  // 6: base swaps P1 and P2 and exchanges ofChainFwd and ofChainBack.
  virtual void Reverse();
  // 7: signed angle subtended at (x, y); ±2π summed over a closed contour
  // around the point, 0 outside.
  virtual double WindingAngle(double x, double y) const = 0;
  // 8: axis-aligned bounding box.
  virtual TBox GetExtents() const = 0;
  // 9–11
  virtual void Mark();
  virtual void Unmark();
  virtual bool IsMarked() const;
  // 12–14
  virtual void Show();
  virtual void Hide();
  virtual bool IsVisible() const;
  // 15–17
  virtual void SetChainFwd();
  virtual void ClearChainFwd();
  virtual bool IsChainFwd() const;
  // 18–20
  virtual void SetChainBack();
  virtual void ClearChainBack();
  virtual bool IsChainBack() const;
  // 21–23
  virtual void SetVisited();
  virtual void ClearVisited();
  virtual bool IsVisited() const;
  // 24: visible and (marked or chained).
  virtual bool IsHighlighted() const;
  // 25: chain step. endCode 4 (matched P1, next = P2) or 8 (matched P2,
  // next = P1); false when chained already, on another layer, or no end
  // within `tolerance` (the chain tolerance of the caller's layout).
  virtual bool MatchEnd(TPointD point, std::int16_t layer, double tolerance, TPointD& next,
                        std::int16_t& endCode) const;
  // 26, 27
  virtual TPointD GetStartPoint() const;
  virtual TPointD GetEndPoint() const;
  // 28–30: snap points.
  virtual void SnapEnd(TPointD& p) const = 0;
  virtual void SnapMid(TPointD& p) const = 0;
  virtual TPointD SnapCenter() const = 0;
  // 31: all intersections of the two outlines (carriers): the marker list
  // is emptied, one marker per point appended in the order found; `first`
  // is the first point (full precision). True when there is at least one.
  virtual bool Intersect(const TCadObj& other, TMOptions& markers, TPointD& first) const = 0;
  // 32: shortest distance from the point to the outline.
  virtual double DistanceTo(TPointD p) const = 0;
  // 33: same class, geometry, Layer and Flags; a new Id. The copy has no
  // Owner until a group takes it in (InsertMember), so nothing that
  // outlives its original's group ever calls into that group.
  virtual std::unique_ptr<TCadObj> Clone() const = 0;
  // 34: build entities from the clicks (construct.h); new entities are
  // appended to `result`.
  virtual TConstructResult Construct(TClicks fixed, TClicks tangent, TExList<TCadObj>& result, TPointD cursor,
                                     TClicks normal, const TConstructInput& input) = 0;
  // 35: perpendiculars from the point onto the outline: count 0, 1 or 2.
  virtual std::int32_t NormalFrom(TPointD p, TSegment& s1, TSegment& s2) const = 0;
  // 36, 37
  virtual bool GetArcData(TArcRec& arc) const = 0;
  virtual bool GetLineData(TSegment& seg) const = 0;
  // 38: open the entity's edit dialog through the main window.
  virtual void Edit(TEditHost& host, TEditGroup& container) = 0;
  // 39–41: pieces and candidates for the trim, break and chamfer tools:
  // the number appended, or −2 (TrimPieces) / −4 (ChamferLines). A class
  // that is never split or chamfered says so in its own answer.
  virtual std::int16_t SplitBy(const TCadObj& other, TExList<TCadObj>& result) const = 0;
  virtual std::int16_t TrimPieces(const TCadObj& other, TPointD cursor, TExList<TCadObj>& result) const = 0;
  virtual std::int16_t ChamferLines(const TCadObj& other, double distance, TExList<TCadObj>& result) const = 0;
  // 42: same class-specific geometry within Eps2 and same Layer.
  virtual bool SameAs(const TCadObj& other) const = 0;
  // 43: copy geometry, Layer and Flags from an entity of the same class.
  virtual void Assign(const TCadObj& source) = 0;
  // 44, 45: after a blend or chamfer, join this entity to it.
  virtual void ExtendTo(const TCadObj& blendArc) = 0;
  virtual void TrimAt(const TCadObj& chamferLine, const TCadObj& other) = 0;
  // 46: lies in the canvas' band (the rubber band or the marking frame).
  virtual bool InFrame(const TCanvas& frame, bool entirely) const = 0;
  // 47: p := p·factor + (dx, dy); lengths scale by |factor|.
  virtual void Transform(double dx, double dy, double factor) = 0;
  // Transform, answering the new extents, and telling no one: for a
  // layer's bulk pass, which reports its members' boxes itself. One call
  // where there were two (and the change report) matters when a drawing of
  // mixed classes is mapped, since each call's target is a coin toss.
  virtual TBox TransformMeasured(double dx, double dy, double factor) {
    Transform(dx, dy, factor);
    return GetExtents();
  }
  // 48: x := x·sx + dx, y := y·sy + dy. 0: scaled in place; n > 0: n
  // replacement entities were inserted after this one into `group` (the
  // caller deletes this one); negative (NotAvailable): not scaled.
  virtual std::int32_t ScaleXY(TCadGroup* group, TMarkGroup* markGroup, double dx, double dy, double sx,
                               double sy) = 0;
  // 49–52
  virtual void Move(double dx, double dy) = 0;
  virtual void Rotate(double cx, double cy, double angle) = 0;
  virtual void Scale(double cx, double cy, double factor) = 0;
  virtual void Mirror(double x1, double y1, double x2, double y2) = 0;
  // 53: append the common-geometry equivalent to the chain being exported
  // (TCommonChain::AppendEntity: the chain's ends and extent are settled
  // after the whole chain is in), in the direction the chain flags give
  // (ofChainBack: from P2 to P1); answers the number of objects appended,
  // or NotAvailable.
  virtual std::int32_t ExportCommon(TCommonChain& target) const = 0;
  // 54: base decrements Layer.
  virtual void LayerRemoved();
  // 55
  virtual bool IsOn(TPointD p, double tolerance) const = 0;
  // 56: distance along the entity to the point, measured from the start
  // (which ≥ 0) or from the end (which < 0). Lines, arcs and circles agree.
  virtual double DistanceAlong(std::int32_t which, TPointD p) const = 0;
  // 57: the point at distance d along a line from its start (which ≥ 0) or
  // end (which < 0); answers the distance used. Lines only: the others
  // answer the end and 0.
  virtual double PointAtDistance(bool clamp, std::int32_t which, double d, TPointD& p) const = 0;
  // 58: cut in two at the point: this keeps the first part, the answer is
  // the rest (null when nothing was cut).
  virtual std::unique_ptr<TCadObj> BreakAt(TPointD p) = 0;
  // 59: the part two coincident entities share, as a new entity, or null.
  virtual std::unique_ptr<TCadObj> Overlap(const TCadObj& other) const = 0;
  // 60: nearest point of the carrier (whole line, whole circle).
  virtual void ProjectPoint(TPointD& p) const = 0;
  // 61: base: distance P1–P2.
  virtual double Length() const;
  // ---- end of the fixed order --------------------------------------------

  // A member of this object changed (or is inserted or removing). Default:
  // pass it on to the owner. A layout overrides it to follow its entities
  // (for example an index over their extents). Free entities (clones,
  // pieces, construction candidates) have no Owner until a group inserts
  // them, so they report to nobody; a follower still ignores entities it
  // does not hold (a found overlap names the entity it covers as Owner).
  // Removing comes while the entity is still whole and listed.
  virtual void MemberChanged(TCadObj& member, TChange change);
  // Characters answer true (their outline entities have them as Owner).
  virtual bool IsCharacter() const { return false; }
  // Called on a character when one of its outline entities is marked or
  // unmarked while the character is not visited: spread the state.
  virtual void SpreadMark(bool /*marked*/) {}
  // True when `other` is of this object's class or derived from it.
  virtual bool ClassAccepts(const TCadObj& other) const = 0;
  // The class tag (TClassTag above).
  virtual TClassTag ClassTag() const = 0;
  // The settings this object hands to what it holds: a layout answers its
  // own, a character those of its text; the others none.
  virtual const ModelSettings* OwnSettings() const { return nullptr; }
  // The settings of the layout the entity belongs to, found through its
  // owners (a layer's owner is the layout); the defaults for an entity in
  // no layout (clones, pieces, candidates), for which callers that need
  // others pass them explicitly.
  const ModelSettings& Settings() const {
    for (const TCadObj* o = owner_; o; o = o->owner_)
      if (const ModelSettings* s = o->OwnSettings()) return *s;
    return kDefaultModelSettings;
  }

  // ---- fields --------------------------------------------------------------
  TCadObj* Owner() const { return owner_; }
  void SetOwner(TCadObj* owner) { owner_ = owner; }
  // Owner when it is a group, otherwise the owner's owner when that is one.
  TCadGroup* OwningGroup() const;

  const TPointD& P1() const { return p1_; }
  const TPointD& P2() const { return p2_; }
  void SetP1(TPointD p) { SetPoints(p, p2_); }
  void SetP2(TPointD p) { SetPoints(p1_, p); }
  void SetPoints(TPointD p1, TPointD p2);

  std::int16_t Layer() const { return layer_; }
  void SetLayer(std::int16_t layer);

  std::uint16_t Flags() const { return flags_; }
  void SetFlags(std::uint16_t flags) { flags_ = flags; }
  bool HasFlag(std::uint16_t bit) const { return (flags_ & bit) != 0; }
  void SetFlag(std::uint16_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
  std::uint8_t Kind() const { return static_cast<std::uint8_t>(flags_ >> 8); }
  void SetKind(std::uint8_t kind) { flags_ = static_cast<std::uint16_t>((flags_ & 0xFF) | (kind << 8)); }

  std::int32_t Id() const { return id_; }

  // ---- the id counter ------------------------------------------------------
  // Ids are drawn from a process-wide counter: the first entity gets 1.
  static std::int32_t IdCounter() { return idCounter_; }
  // The New command starts numbering again.
  static void ResetIdCounter() { idCounter_ = 0; }
  // Puts the counter back where it was (a file that was refused must not
  // leave its ids behind); negative values count as 0.
  static void SetIdCounter(std::int32_t value) { idCounter_ = value < 0 ? 0 : value; }
  // An id read from a drawing replaces the new one; the counter is raised
  // to it when it is larger, so later entities get larger ids.
  void AdoptStoredId(std::int32_t id);
  // Flags as a drawing stores them: ofInChar when the owner is a character.
  std::uint16_t FlagsForWriting() const;
  // Flags read from a drawing: ofInChar is cleared, and when it was set the
  // entity is detached from any owner (its character re-attaches it).
  void AdoptStoredFlags(std::uint16_t flags);

  // The first node of the chain of references to this entity (refs.h).
  const TRefNode* FirstReference() const { return refs_; }

 protected:
  // A copy draws a new Id, has no Owner and is referred to by nothing.
  TCadObj(const TCadObj& other);
  // Tells the owner about a change of this entity.
  void Changed(TChange change = TChange::Geometry) {
    if (owner_) owner_->MemberChanged(*this, change);
  }
  // Sets the points without telling anyone (the caller calls Changed()).
  void StorePoints(TPointD p1, TPointD p2) {
    p1_ = p1;
    p2_ = p2;
  }
  // Base pen preparation of Draw.
  void PreparePen(TCanvas& canvas, std::int16_t mode) const;
  // The fields copied into a new entity made from this one (pieces,
  // candidates): same Layer and Flags, no Owner (the entity is free until a
  // group takes it in).
  void CopyHeaderTo(TCadObj& target) const;

 private:
  friend class TRefNode;
  friend class TLayerIndex;
  static std::int32_t NextId();
  inline static std::int32_t idCounter_ = 0;

  // The entity's slot in its layer's spatial index, which checks it against
  // its own table (a stale value costs a miss, never a wrong answer).
  // Declared first, it fills the room beside the list position.
  std::uint32_t indexSlot_ = 0xFFFFFFFFu;
  TCadObj* owner_ = nullptr;
  TPointD p1_, p2_;
  std::int16_t layer_ = 0;
  std::uint16_t flags_ = 0;
  std::int32_t id_ = 0;
  TRefNode* refs_ = nullptr;  // chain of references to this entity
};

// The base of the objects that share the entity interface without being a
// shape of their own: groups (layers, the edit and mark groups), the layout,
// and the trim, break, blend and chamfer tools. What such an object answers
// to the shape operations is written down here once; a class overrides what
// it does differently (a group moves its members, for one).
class TCadNonShape : public TCadObj {
 public:
  using TCadObj::TCadObj;

  // Nothing drawn: no outline, no direction, no dashes (0 chords).
  void DrawDirection(TCanvas& canvas, std::int16_t mode) override;
  void DrawNow(TCanvas& canvas) override;  // Draw(canvas, −666, 0)
  std::int32_t DrawAnimated(TCanvas& canvas, std::int32_t phase) override;
  // 0: encloses nothing.
  double WindingAngle(double x, double y) const override;
  // The snaps leave the point alone; the centre is that of P1–P2 (for a
  // group, of its extents).
  void SnapEnd(TPointD& p) const override;
  void SnapMid(TPointD& p) const override;
  TPointD SnapCenter() const override;
  // No outline to meet: the markers are emptied, false.
  bool Intersect(const TCadObj& other, TMOptions& markers, TPointD& first) const override;
  // Refused, with no message of its own.
  TConstructResult Construct(TClicks fixed, TClicks tangent, TExList<TCadObj>& result, TPointD cursor,
                             TClicks normal, const TConstructInput& input) override;
  // No perpendicular, no arc, no line (the outputs are cleared).
  std::int32_t NormalFrom(TPointD p, TSegment& s1, TSegment& s2) const override;
  bool GetArcData(TArcRec& arc) const override;
  bool GetLineData(TSegment& seg) const override;
  // No edit dialog.
  void Edit(TEditHost& host, TEditGroup& container) override;
  // No pieces: 0, −2 (cannot trim), −4 (cannot chamfer).
  std::int16_t SplitBy(const TCadObj& other, TExList<TCadObj>& result) const override;
  std::int16_t TrimPieces(const TCadObj& other, TPointD cursor, TExList<TCadObj>& result) const override;
  std::int16_t ChamferLines(const TCadObj& other, double distance, TExList<TCadObj>& result) const override;
  // Never the same as anything; Assign, ExtendTo and TrimAt change nothing.
  bool SameAs(const TCadObj& other) const override;
  void Assign(const TCadObj& source) override;
  void ExtendTo(const TCadObj& blendArc) override;
  void TrimAt(const TCadObj& chamferLine, const TCadObj& other) override;
  // Never in a frame.
  bool InFrame(const TCanvas& frame, bool entirely) const override;
  // The transformations change nothing; ScaleXY answers NotAvailable.
  void Transform(double dx, double dy, double factor) override;
  std::int32_t ScaleXY(TCadGroup* group, TMarkGroup* markGroup, double dx, double dy, double sx,
                       double sy) override;
  void Move(double dx, double dy) override;
  void Rotate(double cx, double cy, double angle) override;
  void Scale(double cx, double cy, double factor) override;
  void Mirror(double x1, double y1, double x2, double y2) override;
  // Nothing to export: NotAvailable.
  std::int32_t ExportCommon(TCommonChain& target) const override;
  // Within `tolerance` by DistanceTo.
  bool IsOn(TPointD p, double tolerance) const override;
  // 0; PointAtDistance answers the start (which ≥ 0) or end point.
  double DistanceAlong(std::int32_t which, TPointD p) const override;
  double PointAtDistance(bool clamp, std::int32_t which, double d, TPointD& p) const override;
  // Nothing to cut or share: null.
  std::unique_ptr<TCadObj> BreakAt(TPointD p) override;
  std::unique_ptr<TCadObj> Overlap(const TCadObj& other) const override;
  // The point stays where it is.
  void ProjectPoint(TPointD& p) const override;

 protected:
  TCadNonShape(const TCadNonShape&) = default;
};

// The object as T when its class tag is one of T's (T::HasTag), else null.
template <class T>
const T* TagCast(const TCadObj* object) {
  return object && T::HasTag(object->ClassTag()) ? static_cast<const T*>(object) : nullptr;
}
template <class T>
T* TagCast(TCadObj* object) {
  return object && T::HasTag(object->ClassTag()) ? static_cast<T*>(object) : nullptr;
}

// A short arrowhead: two strokes of `pixels` from `tip`, at the directions
// back ± π/8 (back: the direction pointing back along the outline).
void DrawArrowhead(TCanvas& canvas, std::int16_t mode, bool highlighted, TPointD tip, double back, double pixels = 7);

}  // namespace qm
