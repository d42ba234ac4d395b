#pragma once
// TCharIndex keeps the characters of a text findable by the boxes they are
// drawn in, as a layer's index keeps its members: every character's current
// box in single precision rounded outwards (the box of its corners and of
// its outline entities, which may reach beyond the corners), a packed R-tree
// over the boxes as they were when it was last built, and a short list of
// characters added or grown since, which every query scans. When that list,
// or the number of characters gone, grows past a fraction of the text, the
// tree is packed again on the next query.
//
// Characters report to the index that holds them (each remembers its slot):
// after their geometry changed and when they go. The text tells it about
// characters it adds. The index also keeps the exact union of the
// characters' corner boxes (the text's extents) and the dirty region: the
// boxes where characters were and are since it was last taken, which is what
// the view must draw again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geom/geometry.h"
#include "model/spatial_index.h"

namespace qm::text {

class TCadChar;

class TCharIndex {
 public:
  TCharIndex() = default;
  TCharIndex(const TCharIndex&) = delete;
  TCharIndex& operator=(const TCharIndex&) = delete;

  bool Built() const { return built_; }
  // Forgets every character (they are taken again by the next Build); the
  // whole text counts as dirty.
  void Reset();
  // Takes the characters (the text's every character).
  void Build(const std::vector<TCadChar*>& chars);

  // ---- what happened to the characters (ignored until built) -----------
  void Inserted(TCadChar& c);
  void Changed(TCadChar& c);
  void Removing(TCadChar& c);
  // Whether the character is held (reports of others are ignored).
  bool Holds(const TCadChar& c) const;

  // ---- lookups (the index must be built) ---------------------------------
  // Appends every character whose box meets q (and those without a proper
  // box), in no particular order.
  void Query(const TBox& q, std::vector<TCadChar*>& out);
  // The same with each character's box (which holds all it draws).
  struct Hit {
    TCadChar* entity;
    TBox box;
  };
  void Query(const TBox& q, std::vector<Hit>& out);
  // The union of the characters' corner boxes; the empty extent for none.
  TBox Extents();
  std::size_t Count() const { return live_; }

  // ---- the dirty region -------------------------------------------------
  // Moves the boxes changed since the last call into `boxes` (replacing its
  // contents); false when the whole text must be taken as changed (nothing
  // was recorded: after a Reset).
  bool TakeDirty(std::vector<TBox>& boxes);
  // The whole text counts as changed.
  void AllDirty() { dirtyAll_ = true; }

 private:
  struct Slot {
    TFloatBox box;        // where the character is drawn (corners and outline)
    TBox corners;         // its corner box, exactly
    TCadChar* entity = nullptr;  // null once removed
    std::int32_t pending = -1;   // position in pending_, −1 when not there
  };
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

  std::uint32_t SlotOf(const TCadChar& c) const;
  template <class F>
  void Visit(const TBox& q, F&& f);
  void Measure(const TCadChar& c, Slot& slot) const;
  void RebuildTree();
  void AddPending(std::uint32_t s);
  void DropPending(std::uint32_t s);
  void CheckBudget();
  void Shrinking(const TBox& old);
  void Dirty(const TFloatBox& box);

  bool built_ = false;
  bool treeStale_ = false;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> pending_;
  TBoxTree tree_;
  std::size_t live_ = 0, dead_ = 0;
  TBox union_ = EmptyBox;
  bool unionExact_ = true;
  bool dirtyAll_ = true;
  std::vector<TBox> dirty_;
};

}  // namespace qm::text
