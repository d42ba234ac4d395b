#pragma once
// TExList: the owning list most of the drawing model uses (layer members,
// construction candidates, result lists, marker lists). Removing or deleting
// an item frees it; reading an index outside the list answers none.
//
// Finding an item's position (IndexOf, and what is built on it) is O(1) for
// items that derive from TListPosition (every entity): an item keeps its
// position in the list that owns it. Appending keeps the positions exact; a
// change in the middle (insert, extract, delete, replace) only marks the
// positions behind it stale, and the next lookup that needs one renumbers
// them once, O(n). An answer is always checked against the list, so a stale
// position costs time, never a wrong answer. Other items are searched for
// linearly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace qm {

template <class T>
class TExList;

// The position of an item in the TExList that owns it (an item is owned by
// one list at a time). Only the list reads or writes it; a copy starts
// with none.
class TListPosition {
 protected:
  TListPosition() = default;
  TListPosition(const TListPosition&) {}
  TListPosition& operator=(const TListPosition&) { return *this; }
  ~TListPosition() = default;

 private:
  template <class>
  friend class TExList;
  mutable std::int32_t listPosition_ = -1;
};

template <class T>
class TExList {
  using Storage = std::vector<std::unique_ptr<T>>;
  static constexpr bool kKeepsPositions = std::is_base_of_v<TListPosition, T>;

 public:
  // One item of a batch replacement and what takes its place.
  struct Replacement {
    const T* item = nullptr;                 // a listed item
    std::vector<std::unique_ptr<T>> pieces;  // in order; none: the item just goes
  };

  // Iterates the items as plain pointers (never null).
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;
    const_iterator() = default;
    explicit const_iterator(typename Storage::const_iterator it) : it_(it) {}
    T* operator*() const { return it_->get(); }
    const_iterator& operator++() {
      ++it_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const const_iterator&) const = default;

   private:
    typename Storage::const_iterator it_;
  };

  TExList() = default;
  TExList(const TExList&) = delete;
  TExList& operator=(const TExList&) = delete;
  TExList(TExList&& other) noexcept
      : items_(std::move(other.items_)), numbered_(std::exchange(other.numbered_, 0)) {
    other.items_.clear();
  }
  TExList& operator=(TExList&& other) noexcept {
    if (this != &other) {
      Clear();
      items_ = std::move(other.items_);
      other.items_.clear();
      numbered_ = std::exchange(other.numbered_, 0);
    }
    return *this;
  }
  // Frees the items as Clear does: whatever their destruction notifies
  // (the owning layer, lists referring to them) finds this list already
  // empty, never half destroyed.
  ~TExList() { Clear(); }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  // None (nullptr) outside the list.
  T* At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
  }
  T* operator[](int index) const { return At(index); }
  T* First() const { return At(0); }
  T* Last() const { return At(Count() - 1); }

  // Appends and answers the item (null items are refused).
  T* Add(std::unique_ptr<T> item) {
    if (!item) return nullptr;
    const std::size_t at = items_.size();
    items_.push_back(std::move(item));
    Placed(at);
    return items_.back().get();
  }
  // Inserts before `index` (clamped to 0..Count()).
  T* Insert(int index, std::unique_ptr<T> item) {
    if (!item) return nullptr;
    index = std::clamp(index, 0, Count());
    auto it = items_.insert(items_.begin() + index, std::move(item));
    Placed(static_cast<std::size_t>(index));
    return it->get();
  }

  // The item's position, −1 when it is not listed. `item` must be null or a
  // live object (its remembered position is read). O(1) while the positions
  // are current; the first lookup after a change in the middle renumbers.
  int IndexOf(const T* item) const {
    if (!item) return -1;
    if constexpr (kKeepsPositions) {
      if (const int at = Checked(item); at >= 0 || numbered_ >= items_.size()) return at;
      Renumber();
      return Checked(item);
    } else {
      for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
      return -1;
    }
  }

  // Frees the item; false when the index is outside the list.
  bool Delete(int index) { return Extract(index) != nullptr; }
  // Frees the item when it is listed.
  bool Remove(const T* item) { return Delete(IndexOf(item)); }

  // Takes the item off the list without freeing it.
  std::unique_ptr<T> Extract(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    auto it = items_.begin() + index;
    std::unique_ptr<T> item = std::move(*it);
    items_.erase(it);
    Stale(static_cast<std::size_t>(index));
    Forget(*item);
    return item;
  }
  std::unique_ptr<T> Extract(const T* item) { return Extract(IndexOf(item)); }

  // Frees every item for which pred(item) holds, keeping the order of the
  // others; answers the number freed. The predicate sees the whole list
  // unchanged, and the items are freed only once the list holds just the
  // survivors, so whatever an item's destruction notifies never finds a
  // half-compacted list. Linear in the list length.
  template <class Pred>
  int DeleteIf(Pred pred) {
    std::vector<bool> doomed(items_.size());
    std::size_t freed = 0;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (pred(*items_[i])) {
        doomed[i] = true;
        ++freed;
      }
    if (freed == 0) return 0;
    Storage dead;
    dead.reserve(freed);
    std::size_t out = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (doomed[i]) {
        Stale(out);
        dead.push_back(std::move(items_[i]));
      } else if (out++ != i) {
        items_[out - 1] = std::move(items_[i]);
      }
    }
    items_.resize(out);
    for (auto& item : dead) item.reset();  // in list order
    return static_cast<int>(freed);
  }

  // Replaces, in one pass over the list, every listed item the batch names
  // by its pieces, which take its place in their order (no pieces: the item
  // just goes). First before(item, entry) is called for each of them in list
  // order, while the list is still unchanged. Answers the items taken out,
  // in list order: the list already holds the result when they are handed
  // over, so whatever freeing them notifies never finds a half-built list.
  // An entry whose item is not listed, or is named by an earlier entry, is
  // left out: its item becomes null and it keeps its pieces (null pieces are
  // dropped). O(n + pieces + k log k) for k entries.
  template <class Before>
  Storage ReplaceMany(std::vector<Replacement>& batch, Before before) {
    struct At {
      std::size_t position, entry;
    };
    std::vector<At> order;
    order.reserve(batch.size());
    std::size_t added = 0;
    for (std::size_t e = 0; e < batch.size(); ++e) {
      const int position = IndexOf(batch[e].item);
      if (position < 0) {
        batch[e].item = nullptr;
        continue;
      }
      order.push_back({static_cast<std::size_t>(position), e});
    }
    std::stable_sort(order.begin(), order.end(), [](const At& a, const At& b) { return a.position < b.position; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (kept > 0 && order[kept - 1].position == order[i].position) {
        batch[order[i].entry].item = nullptr;  // named twice: the first entry counts
        continue;
      }
      order[kept++] = order[i];
    }
    order.resize(kept);
    Storage taken;
    if (order.empty()) return taken;
    for (const At& a : order) {
      Replacement& r = batch[a.entry];
      std::erase(r.pieces, nullptr);
      added += r.pieces.size();
      before(*items_[a.position], r);
    }
    Storage result;
    result.reserve(items_.size() - order.size() + added);
    taken.reserve(order.size());
    std::size_t next = 0;
    for (const At& a : order) {
      for (; next < a.position; ++next) result.push_back(std::move(items_[next]));
      taken.push_back(std::move(items_[next++]));
      for (auto& piece : batch[a.entry].pieces) result.push_back(std::move(piece));
      batch[a.entry].pieces.clear();
    }
    for (; next < items_.size(); ++next) result.push_back(std::move(items_[next]));
    items_.swap(result);
    Stale(order.front().position);
    for (auto& item : taken) Forget(*item);
    return taken;
  }

  // Frees all items (in list order); the list is already empty while they
  // are freed.
  void Clear() {
    Storage dead;
    dead.swap(items_);
    numbered_ = 0;
    for (auto& item : dead) item.reset();
  }
  // Empties the list without freeing: the items go to the caller.
  Storage DetachAll() {
    Storage out;
    out.swap(items_);
    numbered_ = 0;
    for (auto& item : out) Forget(*item);
    return out;
  }

  void Reserve(std::size_t n) { items_.reserve(n); }

  // Calls f(item) for every item in order, asking the cache for the item
  // `kAhead` places on (its first two lines) meanwhile. A pass over many
  // items that reads each one otherwise waits on memory once per item: the
  // list holds pointers, which no hardware prefetcher follows.
  template <class F>
  void ForEachPrefetched(F&& f) const {
    constexpr std::size_t kAhead = 8;
    const std::size_t n = items_.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const char* next = reinterpret_cast<const char*>(items_[i + kAhead].get());
        __builtin_prefetch(next);
        __builtin_prefetch(next + 64);
      }
      f(*items_[i]);
    }
  }

  const_iterator begin() const { return const_iterator(items_.cbegin()); }
  const_iterator end() const { return const_iterator(items_.cend()); }

 private:
  // The item now at `at` was just put there (the items behind it moved up
  // by one unless it was appended).
  void Placed(std::size_t at) {
    if constexpr (kKeepsPositions) {
      items_[at]->listPosition_ = static_cast<std::int32_t>(at);
      if (numbered_ == at && at + 1 == items_.size())
        numbered_ = at + 1;
      else
        Stale(at);
    }
  }
  // The positions from `at` on may be wrong.
  void Stale(std::size_t at) { numbered_ = std::min(numbered_, at); }
  // The item left the list.
  static void Forget(const T& item) {
    if constexpr (kKeepsPositions) item.listPosition_ = -1;
  }
  // The position the item remembers, when the list agrees; else −1.
  int Checked(const T* item) const {
    const std::int32_t at = item->listPosition_;
    if (at < 0 || static_cast<std::size_t>(at) >= items_.size() || items_[static_cast<std::size_t>(at)].get() != item)
      return -1;
    return at;
  }
  void Renumber() const {
    for (std::size_t i = numbered_; i < items_.size(); ++i)
      items_[i]->listPosition_ = static_cast<std::int32_t>(i);
    numbered_ = items_.size();
  }

  Storage items_;
  // Positions of items_[0, numbered_) are exact.
  mutable std::size_t numbered_ = 0;
};

}  // namespace qm
