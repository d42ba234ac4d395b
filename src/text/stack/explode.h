#pragma once
// The stack's explode: copies of the marked text (the template) in a grid
// of rows and columns, every placeholder filled with its own field's item
// for that copy, optionally each copy on a new layer named after its data.
// The template's marked characters go afterwards, the stack is emptied and
// no character keeps a field number.
//
// Copy k (0-based) takes one item index per field: combined, the digits of
// k with the last field fastest; else k itself (past a field's end its
// end-of-data item). Every placeholder is filled from its own FieldNo, so
// a field's placeholder may appear anywhere, any number of times.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "text/stack.h"

namespace qm {
class TCadLayout;
}

namespace qm::text {

class TTextLayout;

inline constexpr int kMaxGrid = 9999;
inline constexpr std::int64_t kMaxExplodeCharacters = 1000000;
inline constexpr std::int64_t kMaxTotal = INT64_MAX;

struct TExplodeSettings {
  double dx = 0, dy = 0;
  int columns = 1, rows = 1;
  bool combine = true;
  bool targetNew = true;
};

struct TExplodeReport {
  bool done = false;
  std::string message;  // why nothing was done
  std::int64_t total = 0;
  int rows = 0, columns = 0;
  std::int64_t copies = 0;
  std::int64_t layers = 0;      // layers added
  std::int64_t characters = 0;  // characters in the copies
  std::int64_t endOfData = 0;   // placeholders filled with the end-of-data item
  std::int64_t unwritable = 0;  // item characters the placeholder's font lacks, left out
};

// The number of copies: the product of the item counts when combined
// (saturating), else the largest count; at least 1.
std::int64_t StackTotal(const TStack& stack, bool combine);
// The item index of each field for copy k.
std::vector<std::int64_t> ItemIndexes(const TStack& stack, bool combine, std::int64_t k);
// Rows for the columns (and columns for the rows): ⌈total / n⌉, clamped to
// 1..kMaxGrid.
int GridFollow(std::int64_t total, int other);

// Called after every copy with (copy, total); the window repaints.
using TExplodeProgress = std::function<void(std::int64_t, std::int64_t)>;

// Explodes the text's stack. `layout` adds the new layers (and names the
// current layer's colour). Refused, nothing changed, when nothing is
// marked, the stack has no field, rows × columns < total, the new layers
// would pass the layout's limit, or the copies would be more than
// `maxCharacters` or hold more characters (copies of empty items are
// paragraphs all the same).
TExplodeReport ExplodeStack(TTextLayout& text, TCadLayout& layout, const TExplodeSettings& settings,
                            const TExplodeProgress& progress = {},
                            std::int64_t maxCharacters = kMaxExplodeCharacters);

}  // namespace qm::text
