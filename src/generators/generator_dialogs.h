#pragma once
// The logic of "Polygon Definition" and "Hole Library" without widgets:
// their fields (from the kept settings, stored back unless cancelled), the
// page switch, the check OK and "&Point At" run with the dialog open, the
// points picked in the view, and the pieces the apply inserts. The Qt
// dialogs in forms/ mirror these controllers; a script fills the same
// fields. "&Point At" and "&2 Clicks" close a dialog with the result of the
// picking state they ask for (model/tool_state.h).
#include <string>

#include "generators/figures.h"
#include "generators/holes.h"
// kDialogOk and kDialogCancel, the results every generator dialog shares.
#include "generators/transform_dialogs.h"
#include "model/tool_state.h"

namespace qm::gen {

class TPolygonDialog {
 public:
  explicit TPolygonDialog(const TPolygonSettings& kept) : fields(kept) {}
  TPolygonSettings fields;

  // The page shown. The regular polygon is always placed by its centre:
  // showing its page selects B9 and disables the anchor buttons; leaving it
  // enables them again, B9 still selected.
  void SetPage(TFigurePage page);
  bool AnchorsEnabled() const { return fields.page != TFigurePage::NGon; }

  // The check of OK and "&Point At" (the position is not checked for the
  // latter: the click gives it). Empty when sound.
  std::string Check(bool withPosition = true) const;

  // A point picked in the view: PickPolygon the reference point (written
  // into the position fields), PickPolygonCorner1 and 2 the two corners.
  void SetPickedPoint(TToolState state, TPointD p);
  // The second click would give no figure (the view does not take it).
  bool CornersGiveNoFigure() const;
  bool byCorners = false;
  TPointD corner1, corner2;

  // The pieces: by the reference point, or by the corners after "&2 Clicks".
  TPieces Make() const;
  void Store(TPolygonSettings& kept) const { kept = fields; }
};

class THoleDialog {
 public:
  explicit THoleDialog(const THoleSettings& kept) : fields(kept), centre{kept.x, kept.y} {}
  THoleSettings fields;
  // The centre the hole is made at: the fields' on OK, the picked point
  // after "&Point At" (the fields stay).
  TPointD centre;

  void SetPage(THolePage page) { fields.page = page; }
  std::string Check() const { return CheckHole(fields); }
  // OK: the centre from the fields.
  void TakeCentreFields() { centre = {fields.x, fields.y}; }
  void SetPickedPoint(TPointD p) { centre = p; }
  TPieces Make() const { return MakeHole(fields, centre); }
  void Store(THoleSettings& kept) const { kept = fields; }
};

}  // namespace qm::gen
