#pragma once
// The common geometry objects: the exchange model for contour geometry.
//
// Entities (arc, circle, line, point, conic spline, segment with vectors)
// are collected into chains; chains nest into a containment tree below a
// group's root chain; groups are collected in a galaxy, the root object of a
// common geometry file (common/mailbox_file.h).
//
// Points are Singles in memory (Vec3f); lengths are drawing units. No
// operation throws or fails: degenerate arcs behave as straight segments,
// undefined results are the undefined point (1e30, 1e30, 1e30), and an
// operation a class has no meaning for answers a neutral value (0, the
// undefined point, no intersection).
//
// Ownership: a galaxy owns its groups, a group its root chain, a chain its
// children, entities and lead lists. Parent links are never owned. Every walk
// over the chain tree (freeing included) uses an explicit stack, so the
// nesting depth is bounded only by memory.
#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/common_canvas.h"
#include "common/common_fwd.h"
#include "common/object_pool.h"
#include "common/param_block.h"
#include "common/vec3.h"
#include "geom/geometry.h"

namespace qm {

// Kind codes. Kinds 1 to 6 are entities; chain walks act only on members of
// those kinds.
enum TCommonKind : std::int32_t {
  kCommonArc = 1,
  kCommonCircle = 2,
  kCommonLine = 3,
  kCommonPoint = 4,
  kCommonSpline = 5,
  kCommon5XLine = 6,
  kCommonChain = 11,
  kCommonGroup = 12,
  kCommonGalaxy = 13,
};
inline bool IsEntityKind(std::int32_t kind) { return kind >= 1 && kind <= 6; }

// Up to two intersection points.
struct TCommonIntersection {
  int count = 0;
  Vec3d first;
  Vec3d second;
};

using TCommonList = std::vector<std::unique_ptr<TCommonGraphObj>>;
struct TNestIndex;

class TCommonGraphObj {
 public:
  TCommonGraphObj(const TCommonGraphObj&) = delete;
  TCommonGraphObj& operator=(const TCommonGraphObj&) = delete;
  virtual ~TCommonGraphObj() = default;
  // Entities are many and small: they live in the object pool.
  static void* operator new(std::size_t size) {
    return pool::kPoolEntities ? pool::Allocate(size) : ::operator new(size);
  }
  static void operator delete(void* block, std::size_t size) noexcept {
    if (pool::kPoolEntities) pool::Free(block, size);
    else ::operator delete(block);
  }

  // The kind of the class (the Kind field may differ after reading a
  // hostile file; walks go by the field, files by the class).
  virtual std::int32_t ClassKind() const = 0;

  virtual void DrawOnCanvas(TCommonView& view) const;
  // Arc length (3-D distance for a line) from P1 to the point.
  virtual double LengthTo(const Vec3d& point) const;
  virtual void GetExtent(Vec3f& min, Vec3f& max) const;
  virtual Vec3f GetStart() const;
  virtual Vec3f GetEnd() const;
  Vec3d GetStartD() const { return GetStart().D(); }
  Vec3d GetEndD() const { return GetEnd().D(); }
  virtual void MoveEnd(const Vec3f& point);
  virtual Vec3d PointAtFraction(double t) const;
  virtual Vec3d PointAtLength(double s) const;
  // The signed turn of the direction from `point` along this entity.
  virtual double WindingAngle(const Vec3f& point) const;
  virtual void Reverse();
  virtual void MoveStart(const Vec3f& point);
  virtual TCommonIntersection IntersectLine(const TCommonLine& line) const;
  virtual TCommonIntersection IntersectArc(const TCommonArc& arc) const;
  virtual TCommonIntersection Intersect(const TCommonGraphObj& other) const;
  virtual double StartDirection() const;
  virtual double EndDirection() const;
  virtual void Scale(double f);
  virtual void Translate(double dx, double dy, double dz);
  virtual void Dump(std::ostream& out) const;
  virtual void Draw(TCommonRenderer& renderer) const;
  // mid: the entity's middle; off: mid moved by d to the right of travel.
  virtual void MidAndNormal(double d, Vec3d& mid, Vec3d& off) const;
  // This entity ends at the point; the answer runs from it to the old end
  // (none when the entity cannot be split).
  virtual std::unique_ptr<TCommonGraphObj> SplitAt(const Vec3f& point);
  virtual void Rotate(double angle, double cx, double cy);
  virtual double Length() const;
  // A new object of the same class with the same points, Tag and shape
  // (Ref −1, Mark 0).
  virtual std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const;
  // A copy moved by d to the right of its direction of travel (none when the
  // class has no offset).
  virtual std::unique_ptr<TCommonGraphObj> Offset(double d) const;
  virtual void SetStart(const Vec3f& point);
  virtual void SetEnd(const Vec3f& point);
  virtual void ClearTags();

  std::int32_t Tag = 0;
  std::int32_t Ref = -1;
  std::int32_t Kind;
  Vec3f P1;
  Vec3f P2;
  std::int32_t Mark = 0;

 protected:
  TCommonGraphObj(std::int32_t kind, std::int32_t tag) : Tag(tag), Kind(kind) {}
  // Clone's last step: reversed when asked.
  template <class T>
  static std::unique_ptr<TCommonGraphObj> Finish(std::unique_ptr<T> copy, bool reversed) {
    if (reversed) copy->Reverse();
    return copy;
  }
};

// OffsetJoin's pieces: this entity's offset, the next one's, and the
// connecting line when the offsets do not meet.
struct TOffsetJoin {
  std::unique_ptr<TCommonGraphObj> offset;
  std::unique_ptr<TCommonGraphObj> nextOffset;
  std::unique_ptr<TCommonGraphObj> connector;
};
// Offsets `a` and `next` (lines and arcs) by d and joins them: the nearest
// intersection within 20·d of the end of a's offset (of two, the one nearer
// the middle of the gap) becomes its end, otherwise a connecting line.
// Empty pieces when either entity has no offset.
TOffsetJoin OffsetJoin(const TCommonGraphObj& a, const TCommonGraphObj& next, double d);

class TCommonLine : public TCommonGraphObj {
 public:
  TCommonLine(const Vec3f& p1, std::int32_t tag, const Vec3f& p2);
  std::int32_t ClassKind() const override { return kCommonLine; }

  void DrawOnCanvas(TCommonView& view) const override;
  double LengthTo(const Vec3d& point) const override;
  void GetExtent(Vec3f& min, Vec3f& max) const override;
  void MoveEnd(const Vec3f& point) override;
  Vec3d PointAtFraction(double t) const override;
  Vec3d PointAtLength(double s) const override;
  double WindingAngle(const Vec3f& point) const override;
  void MoveStart(const Vec3f& point) override;
  TCommonIntersection IntersectLine(const TCommonLine& line) const override;
  TCommonIntersection IntersectArc(const TCommonArc& arc) const override;
  TCommonIntersection Intersect(const TCommonGraphObj& other) const override;
  void Dump(std::ostream& out) const override;
  void Draw(TCommonRenderer& renderer) const override;
  void MidAndNormal(double d, Vec3d& mid, Vec3d& off) const override;
  std::unique_ptr<TCommonGraphObj> SplitAt(const Vec3f& point) override;
  double Length() const override;
  std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const override;
  std::unique_ptr<TCommonGraphObj> Offset(double d) const override;

 protected:
  TCommonLine(std::int32_t kind, const Vec3f& p1, std::int32_t tag, const Vec3f& p2);
};

// A circular arc from P1 to P2; Bulge = tan(sweep/4), positive
// counter-clockwise. A bulge of magnitude 1e-4 or less, or a radius of
// 0.001 / unitFactor or less, makes it a straight segment: the unit factor
// (millimetres per drawing unit) is given to Geometry by callers that know
// their drawing's; the other operations work in millimetres.
class TCommonArc : public TCommonGraphObj {
 public:
  TCommonArc(const Vec3f& p1, std::int32_t tag, float bulge, const Vec3f& p2);
  std::int32_t ClassKind() const override { return kCommonArc; }

  // The arc's circle (radians, signed radius); false for a straight arc.
  bool Geometry(TArcRec& arc, double unitFactor = 1) const;
  // The swept angle, ≥ 0 (0 for a straight arc).
  double Sweep() const;

  void DrawOnCanvas(TCommonView& view) const override;
  double LengthTo(const Vec3d& point) const override;
  void GetExtent(Vec3f& min, Vec3f& max) const override;
  void MoveEnd(const Vec3f& point) override;
  Vec3d PointAtFraction(double t) const override;
  Vec3d PointAtLength(double s) const override;
  double WindingAngle(const Vec3f& point) const override;
  void Reverse() override;
  void MoveStart(const Vec3f& point) override;
  TCommonIntersection IntersectLine(const TCommonLine& line) const override;
  TCommonIntersection IntersectArc(const TCommonArc& arc) const override;
  TCommonIntersection Intersect(const TCommonGraphObj& other) const override;
  double StartDirection() const override;
  double EndDirection() const override;
  void Dump(std::ostream& out) const override;
  void Draw(TCommonRenderer& renderer) const override;
  void MidAndNormal(double d, Vec3d& mid, Vec3d& off) const override;
  std::unique_ptr<TCommonGraphObj> SplitAt(const Vec3f& point) override;
  double Length() const override;
  std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const override;
  std::unique_ptr<TCommonGraphObj> Offset(double d) const override;
  void SetStart(const Vec3f& point) override { MoveStart(point); }
  void SetEnd(const Vec3f& point) override { MoveEnd(point); }

  float Bulge = 0;

 private:
  void MoveEndPoint(const Vec3f& point, bool start);
};

// A full circle; its start and end point is (cx + |r|, cy, cz). P1 and P2
// are not used.
class TCommonCircle : public TCommonGraphObj {
 public:
  TCommonCircle(const Vec3f& centre, std::int32_t tag, float radius);
  std::int32_t ClassKind() const override { return kCommonCircle; }

  void GetExtent(Vec3f& min, Vec3f& max) const override;
  Vec3f GetStart() const override;
  Vec3f GetEnd() const override;
  void MoveEnd(const Vec3f& point) override;
  double WindingAngle(const Vec3f& point) const override;
  void Reverse() override;
  void MoveStart(const Vec3f& point) override { MoveEnd(point); }
  Vec3d PointAtFraction(double) const override { return kUndefinedPoint.D(); }
  Vec3d PointAtLength(double) const override { return kUndefinedPoint.D(); }
  void Scale(double f) override;
  void Translate(double dx, double dy, double dz) override;
  void Rotate(double angle, double cx, double cy) override;
  double Length() const override;
  std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const override;
  void Dump(std::ostream&) const override {}
  void Draw(TCommonRenderer&) const override {}

  Vec3f Centre;
  float Radius = 0;  // positive counter-clockwise
};

class TCommonPoint : public TCommonGraphObj {
 public:
  TCommonPoint(const Vec3f& point, std::int32_t tag);
  std::int32_t ClassKind() const override { return kCommonPoint; }

  void GetExtent(Vec3f& min, Vec3f& max) const override;
  void MoveEnd(const Vec3f& point) override;
  void MoveStart(const Vec3f& point) override;
  Vec3d PointAtFraction(double) const override { return kUndefinedPoint.D(); }
  Vec3d PointAtLength(double) const override { return kUndefinedPoint.D(); }
  double WindingAngle(const Vec3f&) const override { return 0; }
  void Reverse() override {}
  double Length() const override { return 0; }
  std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const override;
  void Dump(std::ostream&) const override {}
  void Draw(TCommonRenderer&) const override {}
};

// The rational quadratic Bézier curve
//   C(t) = ((1−t)²·P1 + 2t(1−t)·w·Control + t²·P2) / ((1−t)² + 2t(1−t)·w + t²).
// With w = cos(φ/2) and an isosceles control triangle it is a circular arc
// turning by φ.
class TCommonSpline : public TCommonGraphObj {
 public:
  TCommonSpline(const Vec3f& p1, std::int32_t tag, float weight, const Vec3f& p2, const Vec3f& control);
  std::int32_t ClassKind() const override { return kCommonSpline; }

  Vec3d At(double t) const;

  void GetExtent(Vec3f& min, Vec3f& max) const override;
  Vec3d PointAtFraction(double t) const override { return At(t); }
  Vec3d PointAtLength(double s) const override;
  double WindingAngle(const Vec3f& point) const override;
  double StartDirection() const override;
  double EndDirection() const override;
  void Scale(double f) override;
  void Translate(double dx, double dy, double dz) override;
  void Rotate(double angle, double cx, double cy) override;
  void Dump(std::ostream&) const override {}
  void Draw(TCommonRenderer& renderer) const override;
  double Length() const override;
  std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const override;

  Vec3f Control;
  float Weight = 1;
};

// A straight segment with a vector attached to each end. The program reads
// and writes these and ignores them on import.
class TCommon5XLine : public TCommonLine {
 public:
  TCommon5XLine(const Vec3f& p1, const Vec3f& endVector, const Vec3f& startVector, std::int32_t tag,
                const Vec3f& p2);
  std::int32_t ClassKind() const override { return kCommon5XLine; }
  void Reverse() override;
  std::unique_ptr<TCommonGraphObj> Clone(bool reversed) const override;

  Vec3f StartVector;
  Vec3f EndVector;
};

// A path of entities with nested chains below it.
class TCommonChain : public TCommonGraphObj {
 public:
  TCommonChain(std::int32_t number, std::int32_t tag, std::int32_t colour, TCommonChain* parent);
  ~TCommonChain() override;  // frees the subtree without recursion
  std::int32_t ClassKind() const override { return kCommonChain; }

  // --- members ---
  TCommonList& Entities() { return entities_; }
  const TCommonList& Entities() const { return entities_; }
  TCommonList& LeadIn() { return leadIn_; }
  const TCommonList& LeadIn() const { return leadIn_; }
  TCommonList& LeadOut() { return leadOut_; }
  const TCommonList& LeadOut() const { return leadOut_; }
  const std::vector<std::unique_ptr<TCommonChain>>& Children() const {
    if (holes_) Compact();
    return children_;
  }
  std::int32_t ChildCount() const { return static_cast<std::int32_t>(children_.size() - holes_); }

  // Appends an entity: the first sets P1 to its start, each sets P2 to its
  // end, and the extent grows by it (kinds 1–6).
  void AddEntity(std::unique_ptr<TCommonGraphObj> entity);
  // Appends without touching P1, P2 or the extent: how a drawing entity
  // exports itself ("the chain being exported"); AddChain recomputes the
  // extent, JoinAndStoreEnds the ends.
  void AppendEntity(std::unique_ptr<TCommonGraphObj> entity) { entities_.push_back(std::move(entity)); }
  // Appends a child and makes this chain its parent.
  TCommonChain& AddChild(std::unique_ptr<TCommonChain> chain);
  // Removes a child without freeing it (none when it is not a child).
  std::unique_ptr<TCommonChain> DetachChild(const TCommonChain* chain);
  void RecalcExtent();
  // Moves every entity's start onto the previous entity's end; closes the
  // chain exactly when it has a direction or its ends lie within the
  // tolerance in x, y and z.
  void Join(float tolerance);
  // Join, then P1 and P2 := the first entity's start and the last one's end:
  // what an export does with each chain before AddChain.
  void JoinAndStoreEnds(float tolerance);
  void RemoveEntity(const TCommonGraphObj* entity);
  // Mode 0: no direction; 1: odd levels counter-clockwise, even clockwise;
  // 2: the opposite. Chains without a direction keep it; the whole subtree
  // is visited.
  void Orient(int mode);
  // Frees every descendant.
  void ClearDescendants();
  std::int32_t DirectionSign() const { return Direction > 0 ? 1 : (Direction < 0 ? -1 : 0); }
  TCommonChain* GetParent() const { return parent_; }
  std::int32_t GetLevel() const { return Level; }
  // This chain, then repeatedly the first child that contains the point.
  const TCommonChain* Innermost(const Vec3f& point) const;
  // d = 0 clears the direction; otherwise, when d differs from the current
  // one, the entities are reversed in place and in order.
  void SetDirection(std::int32_t d);
  void SetParent(TCommonChain* parent) { parent_ = parent; }
  // Level := n, every descendant one more per generation.
  void SetLevel(std::int32_t n);
  // Winding test: a closed (directed) chain whose extent holds the point
  // (strict on the minimum x only) and around which the entities turn by a
  // full turn.
  bool Contains(const Vec3f& point) const;
  std::int32_t EntityCount() const { return static_cast<std::int32_t>(entities_.size()); }
  void GrowExtent(const Vec3f& min, const Vec3f& max) { GrowBy(MinPt, MaxPt, min, max); }
  // An odd number of chains of the subtree (this one included) contain it.
  bool InsideParity(const Vec3f& point) const;

  // The start (end) of the path: of the lead-in (lead-out) when asked and
  // present, else of the first (last) entity, then also stored in P1 (P2).
  // The undefined point for a chain without entities.
  Vec3f StartPoint(bool useLeads);
  Vec3f EndPoint(bool useLeads);
  // Closed when the ends lie within 1e-5 in x, y and z; an open chain loses
  // its direction, a closed one without a direction gets one.
  bool IsClosed(bool useLeads);
  // Direction from the chord angles: 0 when open (ends more than 0.001
  // apart), else the sign of the summed chord turns (≥ 0 counts as +1), or
  // the first circle's sense. Not an orientation test: any closed chain of
  // two entities comes out +1.
  void ComputeDirection();

  // The first and last member of an entity kind (none when there is none).
  const TCommonGraphObj* FirstEntity() const;
  const TCommonGraphObj* LastEntity() const;

  void DrawOnCanvas(TCommonView& view) const override;
  void GetExtent(Vec3f& min, Vec3f& max) const override;
  Vec3d PointAtFraction(double t) const override;
  Vec3d PointAtLength(double s) const override;
  void Reverse() override;
  void Scale(double f) override;
  void Translate(double dx, double dy, double dz) override;
  void Rotate(double angle, double cx, double cy) override;
  void Dump(std::ostream& out) const override;
  void Draw(TCommonRenderer& renderer) const override;
  double Length() const override;
  void ClearTags() override;

  std::int32_t Level = 0;
  std::int32_t Number = 0;
  std::int32_t Colour = 0;
  Vec3f MinPt = kEmptyMin;
  Vec3f MaxPt = kEmptyMax;
  std::int16_t Direction = 0;  // 0 open or unknown, +1 counter-clockwise, −1 clockwise

 private:
  friend class TCommonGroup;
  friend struct TNestIndex;
  // The parent's index of its children no longer matches this chain's
  // extent or first point.
  void ForgetInParent() const;
  // Applies f to the chain itself and to every entity and lead of the
  // subtree, parents first.
  template <class F>
  void ForSubtree(F&& f);
  // Frees chains and their subtrees without recursion.
  static void FreeTree(std::vector<std::unique_ptr<TCommonChain>>&& chains);

  // Closes the holes nesting leaves in the child list.
  void Compact() const;

  TCommonChain* parent_ = nullptr;
  // Nesting takes children out of the middle of the list; it leaves holes
  // (empty entries) and closes them when they reach half the list or the
  // list is looked at, so each step costs O(1) amortised, not O(children).
  mutable std::vector<std::unique_ptr<TCommonChain>> children_;
  mutable std::size_t holes_ = 0;
  std::size_t listPos_ = 0;  // this chain's entry in its parent's list
  // Nesting's index of the children (built when first needed, kept by
  // AddChild and InsertChain, dropped by anything that moves a child) and
  // this chain's place in its parent's list.
  mutable std::unique_ptr<TNestIndex> nestIndex_;
  std::uint64_t nestOrder_ = 0;
  TCommonList entities_;
  TCommonList leadIn_;
  TCommonList leadOut_;
};

// A named collection of chains nested below a root chain.
class TCommonGroup : public TCommonGraphObj {
 public:
  // Style 0, Visible 0, an empty extent, a root chain, ChainCount 0, the
  // default parameter block, spares 0. The name is cut to 40 characters.
  TCommonGroup(std::string_view name, std::int32_t tag, std::int32_t colour);
  std::int32_t ClassKind() const override { return kCommonGroup; }

  TCommonChain& Root() { return *root_; }
  const TCommonChain& Root() const { return *root_; }

  // Inserts below `parent` (a chain of this group). Without nest the chain
  // becomes parent's last child. With nest it descends into the first child
  // (in list order) that contains its first point, and takes under itself,
  // in order, the children whose first point it contains. Answers the chain
  // back when `parent` does not accept it (a parent with entities that does
  // not contain it).
  //
  // Cost: a per-parent index of the children's extents (by minimum x) and
  // first points (by x) hands each step only the children whose box can
  // match, O(log n + k); Contains then costs the entities of each chain
  // asked. Children whose boxes share x ranges widely (one wide child
  // among many) make k approach the child count.
  //
  // The index holds extents and first points as the chains' own operations
  // leave them; code that edits a child's entities or extent fields
  // directly must not nest into its parent afterwards.
  std::unique_ptr<TCommonChain> InsertChain(std::unique_ptr<TCommonChain> chain, TCommonChain& parent, bool nest);
  // RecalcExtent of the chain, ComputeDirection when nesting, InsertChain
  // below the root.
  void AddChain(std::unique_ptr<TCommonChain> chain, bool nest);
  // Recomputes the extent from the top-level chains; false (and nothing
  // changes) when filtered out by Visible ≠ 1 or Style ≠ 1.
  bool RecalcExtent(bool onlyVisible, bool onlyStyleOne);
  void RemoveChain(const TCommonChain* chain);
  std::int32_t ChainTotal() const { return root_->ChildCount(); }
  void GrowExtent(const Vec3f& min, const Vec3f& max) { GrowBy(MinPt, MaxPt, min, max); }

  void DrawOnCanvas(TCommonView& view) const override { root_->DrawOnCanvas(view); }
  void GetExtent(Vec3f& min, Vec3f& max) const override;
  void Reverse() override { root_->Reverse(); }
  void Scale(double f) override;
  void Translate(double dx, double dy, double dz) override;
  void Rotate(double angle, double cx, double cy) override;
  void Dump(std::ostream& out) const override;
  void Draw(TCommonRenderer& renderer) const override { root_->Draw(renderer); }
  void ClearTags() override;

  std::string Name;  // at most 40 bytes, no zero byte
  std::int16_t Style = 0;
  std::int16_t Visible = 0;
  std::int16_t Colour = 0;
  Vec3f MinPt = kEmptyMin;
  Vec3f MaxPt = kEmptyMax;
  std::int32_t ChainCount = 0;
  TParamBlock Params;
  std::int32_t Spare1 = 0;
  std::int32_t Spare2 = 0;
  std::int16_t Spare3 = 0;

 private:
  std::unique_ptr<TCommonChain> root_;
};

inline constexpr std::size_t kCommonNameBytes = 40;

// The file header: the version decides the layout of the file's records
// (the new layout from 5.0 on); the reserved blocks are carried unchanged.
struct TCommonHeader {
  double Version = 5.0;
  std::array<std::uint8_t, 48> Reserved1{};
  std::array<std::uint8_t, 24> Reserved2{};
};

// The root object of a file.
class TCommonGalaxy : public TCommonGraphObj {
 public:
  TCommonGalaxy(std::int32_t tag, float version);
  ~TCommonGalaxy() override;
  std::int32_t ClassKind() const override { return kCommonGalaxy; }

  const std::vector<std::unique_ptr<TCommonGroup>>& Groups() const { return groups_; }
  // The group's RecalcExtent(false, false), append, grow the extent.
  TCommonGroup& AddGroup(std::unique_ptr<TCommonGroup> group);
  // Appends as read: no extent is recomputed.
  TCommonGroup& AppendGroup(std::unique_ptr<TCommonGroup> group);
  void RecalcExtent(bool onlyVisible, bool onlyStyleOne);
  void RemoveGroup(const TCommonGroup* group);
  std::int32_t GroupTotal() const { return static_cast<std::int32_t>(groups_.size()); }
  void GrowExtent(const Vec3f& min, const Vec3f& max) { GrowBy(MinPt, MaxPt, min, max); }
  void DropEmptyGroups();
  // The first group with exactly this name (case-sensitive), or none.
  TCommonGroup* FindGroup(std::string_view name) const;
  // Entities, lead-ins and lead-outs of every chain of every group.
  std::int64_t CountEntities() const;

  void GetExtent(Vec3f& min, Vec3f& max) const override;
  void Scale(double f) override;
  void Translate(double dx, double dy, double dz) override;
  void Rotate(double angle, double cx, double cy) override;
  void Dump(std::ostream& out) const override;
  // Every visible group in its palette colour (skipping the background
  // colour) and dash pattern, between the renderer's Begin and End.
  void Draw(TCommonRenderer& renderer) const override;
  void ClearTags() override;

  Vec3f MinPt = kEmptyMin;
  Vec3f MaxPt = kEmptyMax;
  TCommonHeader Header;

 private:
  std::vector<std::unique_ptr<TCommonGroup>> groups_;
};

// The Dump text of any object as a string.
std::string DumpText(const TCommonGraphObj& obj);

}  // namespace qm
