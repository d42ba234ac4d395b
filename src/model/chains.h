#pragma once
// Chains: ordered runs of entities connected end to end within the chain
// tolerance, each taken in a direction. They serve the chained marking (one
// click marks a whole outline), every export of the marked geometry (as
// directed chains grouped by layer) and "&Chain Marked" (the chains of the
// marking shown in bold). While an entity is in a chain its chain flag is
// set, which draws it bold; chains are built on demand and dissolved right
// after use.
//
// Costs: a step of a chain finds its continuation in O(1) (the neighbours in
// the member list, then an index of the candidates' ends), so building the
// chains of n entities is O(n log n) at most; consolidation looks the open
// chains' ends up in an index of its own and runs once over the chains.
#include <cstdint>
#include <memory>
#include <vector>

#include "geom/geometry.h"
#include "model/object.h"

namespace qm {

class TCadGroup;
class TCadLayout;
class TCanvas;
class TChainMarking;
class TMarkGroup;

// One element: the chained entity (not owned) and the direction it is
// traversed in: 4 from P1 to P2 (the value of ofChainFwd), 8 from P2 to P1
// (ofChainBack), 0 not set.
struct TCadChnObj {
  TCadObj* Entity = nullptr;
  std::int16_t Direction = 0;
  // Direction := d; the entity takes the chain bit d (and loses the other,
  // so an element flipped twice still reads the way it runs) and is
  // visited.
  void SetDirection(std::int16_t d);
};

// A run of elements that grows at both ends in amortised O(1): one block,
// with room kept in front as well as behind. (A chain of one element, the
// commonest, costs one small allocation.)
class TChainRun {
 public:
  std::size_t size() const { return end_ - begin_; }
  bool empty() const { return begin_ == end_; }
  TCadChnObj& operator[](std::size_t i) { return data_[begin_ + i]; }
  const TCadChnObj& operator[](std::size_t i) const { return data_[begin_ + i]; }
  TCadChnObj& front() { return data_[begin_]; }
  TCadChnObj& back() { return data_[end_ - 1]; }
  const TCadChnObj& front() const { return data_[begin_]; }
  const TCadChnObj& back() const { return data_[end_ - 1]; }
  TCadChnObj* begin() { return data_.data() + begin_; }
  TCadChnObj* end() { return data_.data() + end_; }
  const TCadChnObj* begin() const { return data_.data() + begin_; }
  const TCadChnObj* end() const { return data_.data() + end_; }
  void push_back(const TCadChnObj& e);
  void push_front(const TCadChnObj& e);
  void clear() {
    data_.clear();
    begin_ = end_ = 0;
  }

 private:
  void Regrow(std::size_t front, std::size_t back);
  std::vector<TCadChnObj> data_;
  std::size_t begin_ = 0, end_ = 0;
};

class TCadChain {
 public:
  // `tolerance`: the chain tolerance its ends are matched within.
  explicit TCadChain(std::int16_t layer, double tolerance = kDefaultModelSettings.chainTolerance)
      : Layer(layer), tolerance_(tolerance) {}
  TCadChain(const TCadChain&) = delete;
  TCadChain& operator=(const TCadChain&) = delete;

  std::int16_t Layer;  // the layer of its first entity
  std::int32_t Order = 0;  // its position at the last consolidation

  int Count() const { return static_cast<int>(elements_.size()); }
  bool Empty() const { return elements_.empty(); }
  const TCadChnObj& At(int i) const { return elements_[static_cast<std::size_t>(i)]; }
  const TChainRun& Elements() const { return elements_; }

  // The far point (1e30, 1e30) for an empty chain.
  TPointD ChainStart() const;
  TPointD ChainEnd() const;
  // Not empty, and start and end coincide within the chain tolerance.
  bool IsClosed() const;
  int IndexOfEntity(const TCadObj* entity) const;

  // Appends (or puts in front) an element taking the direction.
  void Append(TCadObj& entity, std::int16_t direction);
  void Prepend(TCadObj& entity, std::int16_t direction);
  // Every entity loses its chain bits and its visit; the elements go.
  void Dissolve();
  void ClearVisitedChain();
  // Marks (or unmarks) every entity.
  void MarkChain(bool mark);

 private:
  friend class TCadChainGroup;
  TChainRun elements_;
  double tolerance_;
};

// Where a chain looks for its continuation: the candidates in member order.
class TChainCandidates {
 public:
  virtual ~TChainCandidates() = default;
  virtual std::int64_t Count() const = 0;
  // The entity's position among the candidates, −1 when it is none of them.
  virtual std::int64_t PositionOf(const TCadObj& entity) const = 0;
  virtual TCadObj* At(std::int64_t position) const = 0;
  // The candidate at the lowest position whose MatchEnd takes the point on
  // the layer; none when no candidate does.
  virtual TCadObj* FirstMatch(TPointD point, std::int16_t layer, TPointD& next, std::int16_t& code) = 0;
  // False when the candidate at the position surely has no end within the
  // tolerance of the point, so a caller need not touch the entity; true when
  // it may have one.
  virtual bool MayMeet(std::int64_t /*position*/, TPointD /*point*/) const { return true; }
  // A hint that the next lookups are about the point: the memory they need
  // can be fetched while the caller does other work.
  virtual void Prefetch(TPointD /*point*/) const {}
};

// A list of candidates with an index of their ends in cells of the chain
// tolerance (the few cells around a point hold every end within it). Ends of
// chained entities drop out of the index as they are met, so a point where
// many ends meet is not searched again and again.
class TEndCells : public TChainCandidates {
 public:
  // The members in order (none may be null); ends match within `tolerance`.
  TEndCells(std::vector<TCadObj*> members, double tolerance);
  ~TEndCells() override;
  std::int64_t Count() const override { return static_cast<std::int64_t>(members_.size()); }
  std::int64_t PositionOf(const TCadObj& entity) const override;
  TCadObj* At(std::int64_t position) const override;
  TCadObj* FirstMatch(TPointD point, std::int16_t layer, TPointD& next, std::int16_t& code) override;
  bool MayMeet(std::int64_t position, TPointD point) const override;
  void Prefetch(TPointD point) const override;

 private:
  struct Cells;
  std::vector<TCadObj*> members_;
  // Both ends of each member as they were at construction, side by side:
  // checking a neighbour here spares a visit to an entity that is far away
  // in memory. Turning an entity round keeps the pair.
  std::vector<TPointD> ends_;
  double tolerance_;
  std::unique_ptr<Cells> cells_;
  // The positions handed out last: a chain grows from the entity found just
  // before, so its position is nearly always one of these.
  mutable std::int64_t lastAt_ = -1, lastMatch_ = -1;
};

class TCadChainGroup {
 public:
  // `settings` (the owner's, which must outlive the group; none: the
  // defaults) give the chain tolerance, read at each operation.
  explicit TCadChainGroup(const ModelSettings* settings = nullptr);
  TCadChainGroup(const TCadChainGroup&) = delete;
  TCadChainGroup& operator=(const TCadChainGroup&) = delete;
  // Dissolves what it still holds.
  ~TCadChainGroup();

  void SetSettings(const ModelSettings* settings) { settings_ = settings; }
  double Tolerance() const { return (settings_ ? *settings_ : kDefaultModelSettings).chainTolerance; }

  int Count() const { return static_cast<int>(chains_.size()); }
  TCadChain* At(int i) const { return chains_[static_cast<std::size_t>(i)].get(); }
  const std::vector<std::unique_ptr<TCadChain>>& Chains() const { return chains_; }

  // The chain holding the entity, none when it is in no chain here. O(1).
  TCadChain* FindChainOf(const TCadObj* entity) const;

  // The chain from the entity, grown from the start point; none when the
  // entity was chained already (its chain is dissolved instead). A circle,
  // or an entity whose ends miss the start point, makes a chain of itself
  // (a circle runs forwards).
  TCadChain* BuildChainFrom(TChainCandidates& candidates, TCadObj& entity, TPointD start);
  // Grows the chain from its current last entity at the point; answers
  // whether the chain is closed.
  bool GrowChain(TChainCandidates& candidates, TCadChain& chain, TCadObj* current, TPointD point);
  // Joins chains whose ends meet (same layer, open): in one pass in group
  // order; empty chains go.
  void Consolidate();
  // Dissolves and frees the chain.
  void Remove(TCadChain* chain);
  void ClearChains();
  void ClearVisitedChains();

  // The chains of the marked entities: every member of the mark group in
  // order that is no character, not visited and highlighted starts a chain
  // among the marked entities; then Consolidate. With `clear` the group is
  // emptied first.
  void BuildChainsOfMarked(const TMarkGroup& markGroup, bool clear);

 private:
  TCadChain* Adopt(std::unique_ptr<TCadChain> chain);
  void Track(TCadChain& chain);
  void Untrack(const TCadChain& chain);

  struct ChainOf;
  const ModelSettings* settings_;
  std::vector<std::unique_ptr<TCadChain>> chains_;
  std::unique_ptr<ChainOf> chainOf_;  // entity -> its chain
};

// The chained marking of a layout (mark mode 2): each member the band or
// click meets is chained among its layer's members through the layer's
// index, in the direction away from the end the user pointed at, and the
// chain's entities take the opposite of the member's mark.
std::unique_ptr<TChainMarking> MakeChainMarking(TCadLayout& layout);

}  // namespace qm
