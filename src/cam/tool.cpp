/*
 * Maps each tool kind to its option word and back; ParseToolKind matches against ToolKindName, so
 * both directions use the same words.
 */
#include "cam/tool.h"

namespace qm::cam {

std::string_view ToolKindName(TToolKind kind) {
  switch (kind) {
    case TToolKind::Flat: return "flat";
    case TToolKind::Ball: return "ball";
    case TToolKind::VBit: return "vbit";
  }
  // Reached only for a value outside the enumerators.
  return "flat";
}

bool ParseToolKind(std::string_view word, TToolKind& kind) {
  for (TToolKind k : {TToolKind::Flat, TToolKind::Ball, TToolKind::VBit})
    if (word == ToolKindName(k)) {
      kind = k;
      return true;
    }
  return false;
}

}  // namespace qm::cam
