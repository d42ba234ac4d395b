#include "model/chains.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "geom/numerics.h"
#include "model/canvas.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/radix_sort.h"

namespace qm {

namespace {

// Ends are kept in cells of a size fixed by the tolerance; those within the
// tolerance of a point lie in the few cells its box meets. A tolerance too
// large for the coordinates puts everything in one cell; none (0, negative,
// NaN) matches nothing.
struct CellKey {
  std::int64_t x = 0, y = 0;
  bool operator==(const CellKey&) const = default;
};
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    const auto a = static_cast<std::uint64_t>(k.x), b = static_cast<std::uint64_t>(k.y);
    return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2)));
  }
};

class CellGrid {
 public:
  // Cells four tolerances wide: the box of the points within the tolerance
  // of a point (two tolerances wide) then meets one cell, or two per axis,
  // instead of three.
  explicit CellGrid(double tol) : tol_(tol), size_(4 * tol) {
    usable_ = tol > 0;  // false for NaN too
    single_ = usable_ && !(tol < 1e15);
  }
  bool Usable() const { return usable_; }
  CellKey Of(TPointD p) const {
    if (single_) return {};
    return {Coord(p.x), Coord(p.y)};
  }
  // The cells that can hold an end within the tolerance of the point. The
  // box is widened a little, so rounding never loses a cell.
  template <class F>
  void Around(TPointD p, F&& f) const {
    if (single_) {
      f(CellKey{});
      return;
    }
    const double wx = tol_ * (1 + 1e-9) + 1e-15 * std::fabs(p.x), wy = tol_ * (1 + 1e-9) + 1e-15 * std::fabs(p.y);
    // Never more than the point's cell and its neighbours: far from the
    // origin the widening outgrows a cell, and ends within the tolerance
    // are at most one cell away.
    const std::int64_t cx = Coord(p.x), cy = Coord(p.y);
    const std::int64_t x0 = std::max(Coord(p.x - wx), cx - 1), x1 = std::min(Coord(p.x + wx), cx + 1);
    const std::int64_t y0 = std::max(Coord(p.y - wy), cy - 1), y1 = std::min(Coord(p.y + wy), cy + 1);
    for (std::int64_t x = x0; x <= x1; ++x)
      for (std::int64_t y = y0; y <= y1; ++y) f(CellKey{x, y});
  }

 private:
  std::int64_t Coord(double v) const {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62: neighbours never overflow
    const double c = std::floor(v / size_);
    if (std::isnan(c)) return 0;
    if (c <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    if (c >= kLimit) return static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(c);
  }
  double tol_, size_;
  bool usable_ = false, single_ = false;
};

bool Chained(const TCadObj& e) { return e.IsChainFwd() || e.IsChainBack(); }

// An open-addressing hash table (linear probing, no node per entry): the
// chains of a million entities make a million entries, which node-based
// maps pay for with as many allocations. Erasing leaves a tombstone.
template <class K, class V, class Hash>
class FlatMap {
 public:
  void Reserve(std::size_t n) {
    std::size_t want = 16;
    while (want < 2 * n + 2) want *= 2;
    if (want > slots_.size()) Rehash(want);
  }
  V* Find(const K& k) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = Hash()(k) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.state == kEmpty) return nullptr;
      if (s.state == kFull && s.key == k) return &s.value;
    }
  }
  const V* Find(const K& k) const { return const_cast<FlatMap*>(this)->Find(k); }
  void Prefetch(const K& k) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Hash()(k) & mask_]);
  }
  V& operator[](const K& k) {
    if (V* v = Find(k)) return *v;
    if (2 * (used_ + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    for (std::size_t i = Hash()(k) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.state != kFull) {
        if (s.state == kEmpty) ++used_;
        s = {k, V{}, kFull};
        return s.value;
      }
    }
  }
  void Erase(const K& k) {
    if (slots_.empty()) return;
    for (std::size_t i = Hash()(k) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.state == kEmpty) return;
      if (s.state == kFull && s.key == k) {
        s.state = kGone;
        return;
      }
    }
  }
  void Clear() {
    slots_.clear();
    mask_ = 0;
    used_ = 0;
  }

 private:
  enum : std::uint8_t { kEmpty, kFull, kGone };
  struct Slot {
    K key{};
    V value{};
    std::uint8_t state = kEmpty;
  };
  void Rehash(std::size_t size) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    used_ = 0;
    for (Slot& s : old)
      if (s.state == kFull) (*this)[s.key] = s.value;
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0, used_ = 0;  // used_: full and gone slots
};

struct PointerHash {
  std::size_t operator()(const void* p) const {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    return static_cast<std::size_t>((v >> 4) * 0x9E3779B97F4A7C15ull >> 16);
  }
};

}  // namespace

// ---- the run ----------------------------------------------------------------------------------

void TChainRun::Regrow(std::size_t front, std::size_t back) {
  const std::size_t n = size();
  std::vector<TCadChnObj> grown(front + n + back);
  std::copy(data_.begin() + static_cast<std::ptrdiff_t>(begin_), data_.begin() + static_cast<std::ptrdiff_t>(end_),
            grown.begin() + static_cast<std::ptrdiff_t>(front));
  data_.swap(grown);
  begin_ = front;
  end_ = front + n;
}

void TChainRun::push_back(const TCadChnObj& e) {
  if (end_ == data_.size()) Regrow(begin_, std::max<std::size_t>(1, size()));
  data_[end_++] = e;
}

void TChainRun::push_front(const TCadChnObj& e) {
  if (begin_ == 0) Regrow(std::max<std::size_t>(1, size()), data_.size() - end_);
  data_[--begin_] = e;
}

// ---- elements and chains --------------------------------------------------------------------

void TCadChnObj::SetDirection(std::int16_t d) {
  Direction = d;
  if (!Entity) return;
  if (d == ofChainFwd) {
    Entity->SetChainFwd();
    Entity->ClearChainBack();
  } else if (d == ofChainBack) {
    Entity->SetChainBack();
    Entity->ClearChainFwd();
  }
  Entity->SetVisited();
}

TPointD TCadChain::ChainStart() const {
  if (elements_.empty()) return {FarValue, FarValue};
  const TCadChnObj& e = elements_.front();
  return e.Direction == ofChainBack ? e.Entity->GetEndPoint() : e.Entity->GetStartPoint();
}

TPointD TCadChain::ChainEnd() const {
  if (elements_.empty()) return {FarValue, FarValue};
  const TCadChnObj& e = elements_.back();
  return e.Direction == ofChainBack ? e.Entity->GetStartPoint() : e.Entity->GetEndPoint();
}

bool TCadChain::IsClosed() const { return !elements_.empty() && SamePoint(ChainStart(), ChainEnd(), tolerance_); }

int TCadChain::IndexOfEntity(const TCadObj* entity) const {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i].Entity == entity) return static_cast<int>(i);
  return -1;
}

void TCadChain::Append(TCadObj& entity, std::int16_t direction) {
  elements_.push_back({&entity, 0});
  elements_.back().SetDirection(direction);
}

void TCadChain::Prepend(TCadObj& entity, std::int16_t direction) {
  elements_.push_front({&entity, 0});
  elements_.front().SetDirection(direction);
}

void TCadChain::Dissolve() {
  for (TCadChnObj& e : elements_) {
    e.Entity->ClearChainFwd();
    e.Entity->ClearChainBack();
    e.Entity->ClearVisited();
  }
  elements_.clear();
}

void TCadChain::ClearVisitedChain() {
  for (TCadChnObj& e : elements_) e.Entity->ClearVisited();
}

void TCadChain::MarkChain(bool mark) {
  for (TCadChnObj& e : elements_) {
    if (mark) e.Entity->Mark();
    else e.Entity->Unmark();
  }
}

// ---- candidates with an index of their ends -------------------------------------------------

// Each cell lists the members with an end in it (position and entity, so
// a lookup goes straight to the entity), in member order; `live` skips the prefix whose entities are chained already. A bit
// per hashed cell says whether a cell may hold ends at all: most cells
// around a point are empty, and the bitmap (a few MB at most) answers that
// from the cache where the table of ranges would cost a miss each.
struct TEndCells::Cells {
  struct Range {
    std::uint32_t begin = 0, end = 0, live = 0;
  };
  explicit Cells(double tol) : grid(tol) {}
  struct Member {
    TCadObj* entity;
    std::uint32_t position;
  };
  CellGrid grid;
  std::vector<Member> members;
  FlatMap<CellKey, Range, CellHash> ranges;
  // Built at the first lookup the hints of PositionOf do not answer.
  FlatMap<const TCadObj*, std::uint32_t, PointerHash> positionOf;
  bool positionsKnown = false;
  std::vector<std::uint64_t> occupied;
  int occupiedShift = 64;

  static std::uint64_t Mix(const CellKey& k) { return CellHash()(k) * 0xFF51AFD7ED558CCDull; }
  void SizeOccupied(std::size_t cells) {
    int bits = 6;  // at least one word; eight bits per cell keep false hits near one in eight
    while (bits < 40 && (std::uint64_t{1} << bits) < 8 * static_cast<std::uint64_t>(cells)) ++bits;
    occupied.assign(std::size_t{1} << (bits - 6), 0);
    occupiedShift = 64 - bits;
  }
  void MarkOccupied(const CellKey& k) {
    const std::uint64_t b = Mix(k) >> occupiedShift;
    occupied[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  bool MayBeOccupied(const CellKey& k) const {
    const std::uint64_t b = Mix(k) >> occupiedShift;
    return (occupied[b >> 6] >> (b & 63)) & 1;
  }
};

namespace {

struct CellEntry {
  CellKey cell;
  std::uint32_t position;
};

// Orders the entries by cell and, within a cell, by position (they come in
// position order). The cells of a drawing nearly always pack into one 64-bit
// key, which a stable radix sort orders in a few linear passes; otherwise a
// comparison sort, O(n log n).
void SortByCell(std::vector<CellEntry>& entries) {
  if (entries.empty()) return;
  std::int64_t minX = entries[0].cell.x, maxX = minX, minY = entries[0].cell.y, maxY = minY;
  for (const CellEntry& e : entries) {
    minX = std::min(minX, e.cell.x), maxX = std::max(maxX, e.cell.x);
    minY = std::min(minY, e.cell.y), maxY = std::max(maxY, e.cell.y);
  }
  const auto spanX = static_cast<std::uint64_t>(maxX) - static_cast<std::uint64_t>(minX);
  const auto spanY = static_cast<std::uint64_t>(maxY) - static_cast<std::uint64_t>(minY);
  const int bitsX = std::bit_width(spanX), bitsY = std::bit_width(spanY);
  if (bitsX + bitsY > 64 || entries.size() > std::numeric_limits<std::uint32_t>::max()) {
    std::sort(entries.begin(), entries.end(), [](const CellEntry& l, const CellEntry& r) {
      if (l.cell.x != r.cell.x) return l.cell.x < r.cell.x;
      if (l.cell.y != r.cell.y) return l.cell.y < r.cell.y;
      return l.position < r.position;
    });
    return;
  }
  struct Packed {
    std::uint64_t key;
    std::uint32_t position;
  };
  const std::size_t n = entries.size();
  std::vector<Packed> a(n), b;
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<std::uint64_t>(entries[i].cell.x) - static_cast<std::uint64_t>(minX);
    const auto y = static_cast<std::uint64_t>(entries[i].cell.y) - static_cast<std::uint64_t>(minY);
    a[i] = {bitsY == 64 ? y : (x << bitsY) | y, entries[i].position};
  }
  RadixSort(a, b, [](const Packed& p) { return p.key; }, 11, 0, bitsX + bitsY);
  const std::uint64_t maskY = bitsY == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bitsY) - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t x = bitsY == 64 ? 0 : a[i].key >> bitsY, y = a[i].key & maskY;
    entries[i] = {{static_cast<std::int64_t>(static_cast<std::uint64_t>(minX) + x),
                   static_cast<std::int64_t>(static_cast<std::uint64_t>(minY) + y)},
                  a[i].position};
  }
}

}  // namespace

TEndCells::TEndCells(std::vector<TCadObj*> members, double tolerance)
    : members_(std::move(members)), tolerance_(tolerance) {
  cells_ = std::make_unique<Cells>(tolerance_);
  ends_.resize(2 * members_.size());
  for (std::size_t i = 0; i < members_.size(); ++i) {
    ends_[2 * i] = members_[i]->GetStartPoint();
    ends_[2 * i + 1] = members_[i]->GetEndPoint();
  }
  if (!cells_->grid.Usable()) return;
  // Sorted by cell, then position: one pass builds the ranges.
  std::vector<CellEntry> entries;
  entries.reserve(2 * members_.size());
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const auto pos = static_cast<std::uint32_t>(i);
    const CellKey a = cells_->grid.Of(ends_[2 * i]), b = cells_->grid.Of(ends_[2 * i + 1]);
    entries.push_back({a, pos});
    if (!(b == a)) entries.push_back({b, pos});
  }
  SortByCell(entries);
  // Most ends share their cell with another (where two entities meet), so
  // the table is sized by the cells, not the ends: half the memory to touch.
  std::size_t cellCount = entries.empty() ? 0 : 1;
  for (std::size_t i = 1; i < entries.size(); ++i) cellCount += !(entries[i].cell == entries[i - 1].cell);
  cells_->members.reserve(entries.size());
  cells_->ranges.Reserve(cellCount);
  cells_->SizeOccupied(cellCount);
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    const auto begin = static_cast<std::uint32_t>(cells_->members.size());
    for (; j < entries.size() && entries[j].cell == entries[i].cell; ++j)
      cells_->members.push_back({members_[entries[j].position], entries[j].position});
    const auto end = static_cast<std::uint32_t>(cells_->members.size());
    cells_->ranges[entries[i].cell] = Cells::Range{begin, end, begin};
    cells_->MarkOccupied(entries[i].cell);
    i = j;
  }
}

TEndCells::~TEndCells() = default;

std::int64_t TEndCells::PositionOf(const TCadObj& entity) const {
  for (const std::int64_t hint : {lastMatch_, lastAt_})
    if (hint >= 0 && hint < Count() && members_[static_cast<std::size_t>(hint)] == &entity) return hint;
  if (!cells_->positionsKnown) {
    cells_->positionOf.Reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i) cells_->positionOf[members_[i]] = static_cast<std::uint32_t>(i);
    cells_->positionsKnown = true;
  }
  const std::uint32_t* p = cells_->positionOf.Find(&entity);
  return p ? *p : -1;
}

TCadObj* TEndCells::At(std::int64_t position) const {
  if (position < 0 || position >= Count()) return nullptr;
  lastAt_ = position;
  return members_[static_cast<std::size_t>(position)];
}

bool TEndCells::MayMeet(std::int64_t position, TPointD point) const {
  if (position < 0 || position >= Count()) return false;
  const double tol = tolerance_;
  const auto i = static_cast<std::size_t>(position);
  return SamePoint(point, ends_[2 * i], tol) || SamePoint(point, ends_[2 * i + 1], tol);
}

void TEndCells::Prefetch(TPointD point) const {
  if (!cells_->grid.Usable()) return;
  const CellKey k = cells_->grid.Of(point);
  cells_->ranges.Prefetch(k);
  const std::uint64_t b = Cells::Mix(k) >> cells_->occupiedShift;
  __builtin_prefetch(&cells_->occupied[b >> 6]);
  // The neighbours of the entity just handed out.
  for (const std::int64_t hint : {lastMatch_, lastAt_})
    if (hint > 0 && hint + 1 < Count()) {
      __builtin_prefetch(&ends_[2 * static_cast<std::size_t>(hint - 1)]);
      __builtin_prefetch(&ends_[2 * static_cast<std::size_t>(hint + 1)]);
    }
}

TCadObj* TEndCells::FirstMatch(TPointD point, std::int16_t layer, TPointD& next, std::int16_t& code) {
  if (!cells_->grid.Usable()) return nullptr;
  std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
  TPointD bestNext{};
  std::int16_t bestCode = 0;
  cells_->grid.Around(point, [&](const CellKey& key) {
    if (!cells_->MayBeOccupied(key)) return;
    Cells::Range* found = cells_->ranges.Find(key);
    if (!found) return;
    Cells::Range& r = *found;
    // Chained entities never match again: the prefix of them is skipped for good.
    while (r.live < r.end && Chained(*cells_->members[r.live].entity)) ++r.live;
    for (std::uint32_t k = r.live; k < r.end; ++k) {
      const Cells::Member& m = cells_->members[k];
      const std::uint32_t pos = m.position;
      if (pos >= best) break;  // in member order: nothing better follows
      TPointD n;
      std::int16_t c = 0;
      if (m.entity->MatchEnd(point, layer, tolerance_, n, c)) {
        best = pos;
        bestNext = n;
        bestCode = c;
        break;
      }
    }
  });
  if (best == std::numeric_limits<std::uint32_t>::max()) return nullptr;
  next = bestNext;
  code = bestCode;
  lastMatch_ = best;
  return members_[best];
}

// ---- the chain group ------------------------------------------------------------------------

struct TCadChainGroup::ChainOf : FlatMap<const TCadObj*, TCadChain*, PointerHash> {};

TCadChainGroup::TCadChainGroup(const ModelSettings* settings)
    : settings_(settings), chainOf_(std::make_unique<ChainOf>()) {}

TCadChainGroup::~TCadChainGroup() { ClearChains(); }

TCadChain* TCadChainGroup::FindChainOf(const TCadObj* entity) const {
  TCadChain* const* c = chainOf_->Find(entity);
  return c ? *c : nullptr;
}

void TCadChainGroup::Track(TCadChain& chain) {
  for (const TCadChnObj& e : chain.elements_) (*chainOf_)[e.Entity] = &chain;
}

void TCadChainGroup::Untrack(const TCadChain& chain) {
  for (const TCadChnObj& e : chain.elements_) {
    TCadChain** c = chainOf_->Find(e.Entity);
    if (c && *c == &chain) chainOf_->Erase(e.Entity);
  }
}

TCadChain* TCadChainGroup::Adopt(std::unique_ptr<TCadChain> chain) {
  Track(*chain);
  chains_.push_back(std::move(chain));
  return chains_.back().get();
}

void TCadChainGroup::Remove(TCadChain* chain) {
  const auto it = std::find_if(chains_.begin(), chains_.end(), [&](const auto& c) { return c.get() == chain; });
  if (it == chains_.end()) return;
  Untrack(*chain);
  chain->Dissolve();
  chains_.erase(it);
}

void TCadChainGroup::ClearChains() {
  for (auto& c : chains_) c->Dissolve();
  chains_.clear();
  chainOf_->Clear();
}

void TCadChainGroup::ClearVisitedChains() {
  for (auto& c : chains_) c->ClearVisitedChain();
}

TCadChain* TCadChainGroup::BuildChainFrom(TChainCandidates& candidates, TCadObj& entity, TPointD start) {
  if (Chained(entity)) {
    // Asking again for a chained entity undoes its chain.
    if (TCadChain* held = FindChainOf(&entity)) Remove(held);
    return nullptr;
  }
  const double tol = Tolerance();
  auto chain = std::make_unique<TCadChain>(entity.Layer(), tol);
  TPointD next;
  std::int16_t code = 0;
  if (entity.MatchEnd(start, entity.Layer(), tol, next, code)) {
    chain->Append(entity, code);
    GrowChain(candidates, *chain, &entity, next);
  } else {
    // A circle runs forwards; an entity whose ends miss the start point has
    // no direction. Neither grows: there is no end to continue from.
    chain->elements_.push_back({&entity, 0});
    if (entity.ClassTag() == TClassTag::Circle) chain->elements_.back().SetDirection(ofChainFwd);
    else entity.SetVisited();
  }
  return Adopt(std::move(chain));
}

bool TCadChainGroup::GrowChain(TChainCandidates& candidates, TCadChain& chain, TCadObj* current, TPointD point) {
  const std::int64_t n = candidates.Count();
  const double tol = Tolerance();
  while (!chain.IsClosed()) {
    // The neighbours in the member list first: entities drawn one after the
    // other are found at once. O(1) each.
    const std::int16_t layer = current->Layer();
    TCadObj* found = nullptr;
    TPointD next;
    std::int16_t code = 0;
    const std::int64_t i = candidates.PositionOf(*current);
    if (i >= 0 && n > 0) {
      const std::int64_t b = i == 0 ? n - 1 : i - 1;
      if (candidates.MayMeet(b, point)) {
        TCadObj* before = candidates.At(b);
        if (before && before->MatchEnd(point, layer, tol, next, code)) found = before;
      }
      if (!found && i != n - 1 && candidates.MayMeet(i + 1, point)) {
        TCadObj* after = candidates.At(i + 1);
        if (after && after->MatchEnd(point, layer, tol, next, code)) found = after;
      }
    }
    if (!found) found = candidates.FirstMatch(point, layer, next, code);
    if (!found) break;
    candidates.Prefetch(next);
    if (code == ofChainBack) {
      // The entity turns round, so the chain leaves every entity pointing along it.
      found->Reverse();
      code = ofChainFwd;
    }
    chain.Append(*found, code);
    (*chainOf_)[found] = &chain;
    point = next;
    current = found;
  }
  return chain.IsClosed();
}

// One pass over the chains in group order. A chain examined and left is
// finished: later joins only recombine ends that existed when it was
// examined, and it met none of them, so nothing joins it afterwards. The
// open chains' ends are kept in cells of the tolerance (stale entries are
// told by the chain's current ends); the smaller run moves into the larger,
// so every element moves O(log n) times and the pass is O(n log n).
void TCadChainGroup::Consolidate() {
  const double tol = Tolerance();
  CellGrid grid(tol);
  // Each cell heads a list of the ends in it, linked through `next`.
  constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
  struct End {
    std::uint32_t chain;
    bool atEnd;
    std::uint32_t next;
  };
  std::vector<End> entries;
  FlatMap<CellKey, std::uint32_t, CellHash> heads;
  entries.reserve(2 * chains_.size());
  heads.Reserve(2 * chains_.size());
  auto index = [&](std::uint32_t k, bool atEnd) {
    if (!grid.Usable()) return;
    const TCadChain& c = *chains_[k];
    const CellKey cell = grid.Of(atEnd ? c.ChainEnd() : c.ChainStart());
    std::uint32_t* head = heads.Find(cell);
    entries.push_back({k, atEnd, head ? *head : kNone});
    heads[cell] = static_cast<std::uint32_t>(entries.size() - 1);
  };
  for (std::uint32_t k = 0; k < chains_.size(); ++k) {
    if (chains_[k]->Empty() || chains_[k]->IsClosed()) continue;
    index(k, false);
    index(k, true);
  }

  // The first open chain after `k` on the layer with an end at s or e; its
  // join type (0 e=qs, 1 e=qe, 2 s=qs, 3 s=qe).
  auto findJoin = [&](std::uint32_t k, int& type) -> std::int64_t {
    const TCadChain& c = *chains_[k];
    const TPointD s = c.ChainStart(), e = c.ChainEnd();
    std::int64_t best = -1;
    auto consider = [&](TPointD p) {
      grid.Around(p, [&](const CellKey& key) {
        const std::uint32_t* head = heads.Find(key);
        for (std::uint32_t n = head ? *head : kNone; n != kNone; n = entries[n].next) {
          const End& x = entries[n];
          if (x.chain <= k || (best >= 0 && x.chain >= best)) continue;
          const TCadChain* q = chains_[x.chain].get();
          if (!q || q->Layer != c.Layer || q->Empty() || q->IsClosed()) continue;
          if (SamePoint(p, x.atEnd ? q->ChainEnd() : q->ChainStart(), tol)) best = x.chain;
        }
      });
    };
    consider(e);
    consider(s);
    if (best < 0) return -1;
    const TCadChain& q = *chains_[static_cast<std::size_t>(best)];
    const TPointD qs = q.ChainStart(), qe = q.ChainEnd();
    if (SamePoint(e, qs, tol)) type = 0;
    else if (SamePoint(e, qe, tol)) type = 1;
    else if (SamePoint(s, qs, tol)) type = 2;
    else type = 3;
    return best;
  };

  auto flip = [](std::int16_t d) -> std::int16_t { return d == ofChainFwd ? ofChainBack : ofChainFwd; };
  // `to` takes the run of `from` behind (or in front of) its own; the object
  // whose run is longer survives, and it goes to slot `keep`.
  auto merge = [&](std::uint32_t first, std::uint32_t second, std::uint32_t keep) {
    // first's run, then second's.
    TCadChain& a = *chains_[first];
    TCadChain& b = *chains_[second];
    std::unique_ptr<TCadChain> survivor;
    if (a.elements_.size() >= b.elements_.size()) {
      for (const TCadChnObj& x : b.elements_) {
        a.elements_.push_back(x);
        (*chainOf_)[x.Entity] = &a;
      }
      survivor = std::move(chains_[first]);
    } else {
      for (std::size_t i = a.elements_.size(); i-- > 0;) {
        b.elements_.push_front(a.elements_[i]);
        (*chainOf_)[a.elements_[i].Entity] = &b;
      }
      survivor = std::move(chains_[second]);
    }
    chains_[first].reset();
    chains_[second].reset();
    chains_[keep] = std::move(survivor);
  };

  std::int32_t order = 0;
  for (std::uint32_t k = 0; k < chains_.size(); ++k) {
    if (!chains_[k]) continue;
    if (chains_[k]->Empty()) {
      chains_[k].reset();
      continue;
    }
    chains_[k]->Order = order;
    bool survived = true;
    while (!chains_[k]->IsClosed() && grid.Usable()) {
      int type = 0;
      const std::int64_t found = findJoin(k, type);
      if (found < 0) break;
      const auto q = static_cast<std::uint32_t>(found);
      TCadChain& qc = *chains_[q];
      if (type == 1 || type == 2) {
        // Q runs the other way: its elements turn round, in reverse order.
        std::reverse(qc.elements_.begin(), qc.elements_.end());
        for (TCadChnObj& x : qc.elements_) x.SetDirection(flip(x.Direction));
      }
      if (type == 0 || type == 1) {
        merge(k, q, k);  // C's run, then Q's
        index(k, true);
      } else if (type == 2) {
        merge(q, k, k);  // Q's (turned) run, then C's
        index(k, false);
      } else {
        // Q's run followed by C's, in Q's place; C goes.
        merge(q, k, q);
        index(q, true);
        survived = false;
        break;
      }
      chains_[k]->Order = order;
    }
    if (survived) ++order;
  }
  chains_.erase(std::remove(chains_.begin(), chains_.end(), nullptr), chains_.end());
}

void TCadChainGroup::BuildChainsOfMarked(const TMarkGroup& markGroup, bool clear) {
  if (clear) ClearChains();
  // Every export takes each marked entity that is highlighted: an earlier
  // band, a paste or a pan must not decide what is exported.
  std::vector<TCadObj*> members;
  markGroup.ForEachMember([&](TCadObj& m) {
    if (!m.IsCharacter()) members.push_back(&m);
  });
  TEndCells candidates(members, Tolerance());
  chains_.reserve(chains_.size() + members.size());
  chainOf_->Reserve(members.size());
  // Taken through the candidates, which so know the start's position.
  for (std::int64_t i = 0; i < candidates.Count(); ++i) {
    TCadObj* m = candidates.At(i);
    if (m->IsVisited() || !m->IsHighlighted()) continue;
    BuildChainFrom(candidates, *m, m->GetStartPoint());
  }
  Consolidate();
}

// ---- the chained marking ----------------------------------------------------------------------

namespace {

// A layer's members as candidates: positions from the member list, ends
// through the layer's spatial index.
class LayerCandidates : public TChainCandidates {
 public:
  LayerCandidates(TCadLayout& layout, int layer) : layout_(layout), layer_(layout.LayerAt(layer)), index_(layer) {}
  std::int64_t Count() const override { return layer_ ? layer_->Members().Count() : 0; }
  std::int64_t PositionOf(const TCadObj& e) const override { return layer_ ? layer_->Members().IndexOf(&e) : -1; }
  TCadObj* At(std::int64_t i) const override {
    return layer_ && i >= 0 && i < Count() ? layer_->Members().At(static_cast<int>(i)) : nullptr;
  }
  TCadObj* FirstMatch(TPointD p, std::int16_t layer, TPointD& next, std::int16_t& code) override {
    const double tol = layout_.Settings().chainTolerance;
    if (!layer_ || !(tol > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return nullptr;
    const double slack = tol + 1e-9 * std::max({1.0, std::fabs(p.x), std::fabs(p.y)});
    hits_.clear();
    layout_.QueryLayer(index_, {{p.x - slack, p.y - slack}, {p.x + slack, p.y + slack}}, hits_);
    for (const TLayerIndex::Hit& h : hits_)
      if (h.entity->MatchEnd(p, layer, tol, next, code)) return h.entity;
    return nullptr;
  }

 private:
  TCadLayout& layout_;
  TCadGroup* layer_;
  int index_;
  std::vector<TLayerIndex::Hit> hits_;
};

class LayoutChainMarking : public TChainMarking {
 public:
  explicit LayoutChainMarking(TCadLayout& layout) : layout_(layout), chains_(&layout.Settings()) {}
  ~LayoutChainMarking() override { chains_.ClearChains(); }

  void Treat(TCadObj& member, TCanvas& canvas, TPointD point) override {
    const bool wasMarked = member.IsMarked();
    // A chain is walked away from the end the user pointed at.
    if (Distance(point, member.GetEndPoint()) < 30 * canvas.PixelSize()) member.Reverse();
    LayerCandidates candidates(layout_, member.Layer());
    TCadChain* chain = chains_.BuildChainFrom(candidates, member, member.GetStartPoint());
    if (chain && chain->Count() == 1) {
      // Nothing follows this way: the other way round.
      chains_.Remove(chain);
      member.Reverse();
      chain = chains_.BuildChainFrom(candidates, member, member.GetStartPoint());
    }
    if (chain) chain->MarkChain(!wasMarked);
  }

  int UpdateMarkGroup(TMarkGroup& markGroup) override {
    int count = 0;
    for (const auto& chain : chains_.Chains())
      for (const TCadChnObj& e : chain->Elements()) {
        if (e.Entity->IsMarked()) markGroup.AddMarked(e.Entity);
        else markGroup.RemoveMarked(e.Entity);
        ++count;
      }
    return count;
  }

 private:
  TCadLayout& layout_;
  TCadChainGroup chains_;
};

}  // namespace

std::unique_ptr<TChainMarking> MakeChainMarking(TCadLayout& layout) {
  return std::make_unique<LayoutChainMarking>(layout);
}

}  // namespace qm
