#pragma once
// Trim between: everything along the run of connected entities through a
// picked entity is removed, from the picked point up to the first entity
// that crosses the run on each side.
#include <cstdint>
#include <memory>
#include <vector>

#include "geom/geometry.h"
#include "model/refs.h"

namespace qm {

class TCadLayout;
class TCadObj;

// The entities a walk marked visited, so only they are cleared again.
using TVisitedList = std::vector<TEntityRef<TCadObj>>;

// The entity connected at the point: the nearest one within Tol4 that is
// not visited, marked visited now (and listed). `which` is 1 when the walk
// goes on from its start, −1 from its end; null (which 0) when no entity
// lies there or neither of its ends does.
TCadObj* FindConnected(TCadLayout& layout, TPointD p, std::int32_t& which, TVisitedList& visited);

struct TTrimBreakResult {
  bool changed = false;
  TBox region = EmptyBox;  // what was removed or inserted
};

// Trim between in its two stages. The walk leaves the layers' member lists
// as they were (only the picked entity may be broken in place) and keeps
// what it deletes and inserts waiting; Apply puts that into the layers in
// one ReplaceMembers pass per layer touched (the destructor does, when
// nobody did) and clears the visited marks. A walk sees the drawing as if
// every change were made already.
class TTrimBreak {
 public:
  explicit TTrimBreak(TCadLayout& layout);
  ~TTrimBreak();
  TTrimBreak(const TTrimBreak&) = delete;
  TTrimBreak& operator=(const TTrimBreak&) = delete;
  // One walk per run: trim between on `entity` at `p`, as TrimBreak.
  TTrimBreakResult Walk(TCadObj& entity, TPointD p);
  void Apply();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Runs trim between on `entity` at `p` (the press point; it is brought onto
// the entity, never beyond its ends). Only the visible layers cut the run.
// The visited marks the walk set are cleared before it returns.
TTrimBreakResult TrimBreak(TCadLayout& layout, TCadObj& entity, TPointD p);

}  // namespace qm
