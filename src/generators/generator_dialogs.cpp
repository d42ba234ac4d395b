/*
 * Implements the polygon controller's state changes: switching pages, checking with or without the
 * typed position, storing picked points, and building the pieces either from the reference point
 * or from the two corners, whichever byCorners records was picked last.
 */
#include "generators/generator_dialogs.h"

namespace qm::gen {

void TPolygonDialog::SetPage(TFigurePage page) {
  fields.page = page;
  // Entering the NGon page forces anchor 9; any other page keeps the anchor that was already set.
  if (page == TFigurePage::NGon) fields.anchor = 9;
}

std::string TPolygonDialog::Check(bool withPosition) const {
  TPolygonSettings s = fields;
  // Zeroing a copy means an out-of-range typed position cannot block "&Point At"; the real fields
  // are left as they are.
  if (!withPosition) s.x = s.y = 0;
  return CheckFigure(s);
}

void TPolygonDialog::SetPickedPoint(TToolState state, TPointD p) {
  switch (state) {
    case TToolState::PickPolygon:
      fields.x = p.x;
      fields.y = p.y;
      byCorners = false;
      break;
    case TToolState::PickPolygonCorner1:
      corner1 = p;
      byCorners = true;
      break;
    case TToolState::PickPolygonCorner2:
      corner2 = p;
      byCorners = true;
      // Any other picking state leaves the dialog unchanged.
      break;
    default: break;
  }
}

bool TPolygonDialog::CornersGiveNoFigure() const {
  return MakeFigureByCorners(fields, corner1, corner2).refusal == kNoWidthOrHeight;
}

TPieces TPolygonDialog::Make() const {
  return byCorners ? MakeFigureByCorners(fields, corner1, corner2) : MakeFigure(fields, {fields.x, fields.y});
}

}  // namespace qm::gen
