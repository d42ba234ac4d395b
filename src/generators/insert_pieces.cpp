/*
 * Turns each piece into a drawing entity on the current layer, making a layer in colorIndex first
 * when none is current. A refused result inserts nothing and answers 0.
 */
#include "generators/insert_pieces.h"

#include <algorithm>
#include <memory>

#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"

namespace qm::gen {

namespace {

constexpr std::uint16_t kNewFlags = 1;  // visible, not marked

std::unique_ptr<TCadObj> EntityOf(const TPiece& p, std::int16_t layer, TCadObj* owner) {
  switch (p.kind) {
    case TPieceKind::Line: return std::make_unique<TCadLine>(layer, owner, kNewFlags, p.p1, p.p2);
    case TPieceKind::Arc: return std::make_unique<TCadArc>(layer, owner, kNewFlags, p.p1, p.p2, p.bulge);
    case TPieceKind::Circle: break;
  }
  // A Circle piece breaks out of the switch and becomes a circle from its centre and radius.
  return std::make_unique<TCadCirc>(layer, owner, kNewFlags, p.center, p.radius);
}

}  // namespace

int InsertPieces(TCadLayout& layout, const TPieces& pieces, std::int16_t colorIndex) {
  if (pieces.Refused()) return 0;
  if (!layout.CurrentLayer()) layout.AddLayer("", colorIndex);
  TCadGroup* group = layout.CurrentLayer();
  // The layer index is clamped at 0, so a negative answer from IndexOfLayer becomes layer 0.
  const auto layer = static_cast<std::int16_t>(std::max(layout.IndexOfLayer(group), 0));
  for (const TPiece& p : pieces.pieces) layout.InsertIntoLayer(EntityOf(p, layer, group));
  return static_cast<int>(pieces.pieces.size());
}

}  // namespace qm::gen
