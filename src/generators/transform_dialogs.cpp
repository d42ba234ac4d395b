/*
 * Holds the field logic of the translate, rotate, scale and mirror dialogs. Each dialog starts
 * from a copy of its kept settings, changes those fields through buttons and picked points, and
 * builds a TTransformRequest from them together with the mode and target. Rotate, scale and mirror
 * read frame points when a button is chosen. Translate leaves the reference point to the apply.
 */
#include "generators/transform_dialogs.h"

namespace qm::gen {

namespace {
// Buttons 1 to 10 name frame points; any other value, such as 11 for manual entry, leaves the
// point fields alone.
bool Anchor(int button) { return button >= 1 && button <= 10; }
}  // namespace

// ---- translate --------------------------------------------------------------------------------

TTranslateDialog::TTranslateDialog(const TTranslateSettings& kept) : fields(kept) {}

void TTranslateDialog::SetPickedPoint(TPointD p) {
  fields.ax = p.x;
  fields.ay = p.y;
}

TTransformRequest TTranslateDialog::Request() const {
  using P = TTranslateRequest::Page;
  TTranslateRequest r;
  const P pages[] = {P::Absolute, P::RelativeXY, P::RelativeLA, P::MatrixXY};
  // A page index out of range falls back to the first page.
  r.page = pages[fields.page >= 0 && fields.page < 4 ? fields.page : 0];
  r.reference = fields.reference;
  r.to = {fields.ax, fields.ay};
  r.dx = fields.rx;
  r.dy = fields.ry;
  r.distance = fields.rl;
  r.angleDeg = fields.ra;
  // RelativeXY reads its own copy field; every other page reads lnReps, though only RelativeLA
  // uses it.
  r.copies = r.page == P::RelativeXY ? fields.rnReps : fields.lnReps;
  r.mx = fields.mx;
  r.my = fields.my;
  r.columns = fields.xnReps;
  r.rows = fields.ynReps;
  return {r, fields.mode, fields.target};
}

// ---- rotate -----------------------------------------------------------------------------------

TRotateDialog::TRotateDialog(const TRotateSettings& kept, const TMarkerRect& frame) : fields(kept), frame_(frame) {}

bool TRotateDialog::SetOverride(bool on) {
  // While the target is not New nothing changes and false is returned.
  if (!OverrideEnabled()) return false;
  fields.overrideOriginal = on;
  return true;
}

void TRotateDialog::AtReference() {
  const TPointD p = FramePoint(frame_, fields.reference);
  fields.cx = p.x;
  fields.cy = p.y;
}

void TRotateDialog::SetPickedPoint(TPointD p) {
  fields.cx = p.x;
  fields.cy = p.y;
}

TTransformRequest TRotateDialog::Request() const {
  using P = TRotateRequest::Page;
  TRotateRequest r;
  const P pages[] = {P::LimitedAngle, P::FullCircle, P::RotMatrix};
  r.page = pages[fields.page >= 0 && fields.page < 3 ? fields.page : 0];
  r.angleDeg = fields.lAng;
  // FullCircle has its own repetition field; the other pages use lnReps.
  r.copies = r.page == P::FullCircle ? fields.cnReps : fields.lnReps;
  r.absolute = fields.totalAng;
  r.overrideOriginal = fields.overrideOriginal;
  r.ringL = fields.mrl;
  r.ringADeg = fields.mra;
  r.rings = fields.mrlReps;
  r.perRing = fields.mraReps;
  r.scaleEach = fields.scaleEach;
  r.centre = {fields.cx, fields.cy};
  r.reference = fields.reference;
  r.individuals = fields.rotIndividuals;
  return {r, fields.mode, fields.target};
}

// ---- scale ------------------------------------------------------------------------------------

TScaleDialog::TScaleDialog(const TScaleSettings& kept, const TMarkerRect& frame) : fields(kept), frame_(frame) {
  // The form preselects B1: only another kept button fills the fields.
  if (kept.fixedPoint != 1) ChooseFixedPoint(kept.fixedPoint);
  // The kept scale values are replaced: both take the fill for the kept single kind. With single
  // Height and multiple Percent, both become H, then the single kind becomes Percent and sScale
  // 100, while mScale keeps H.
  fields.sScale = Fill(kept.single);
  fields.mScale = fields.sScale;
  if (kept.multiple != fields.single) SetSingleMode(kept.multiple);
}

double TScaleDialog::Fill(TScaleKind kind) const {
  switch (kind) {
    // The same points as PlanScale uses, so a filled value equals the marked extent and gives
    // factor 1.
    case TScaleKind::Height: return frame_.PointD(7).y - frame_.PointD(1).y;
    case TScaleKind::Width: return frame_.PointD(3).x - frame_.PointD(1).x;
    case TScaleKind::Percent: return 100;
  }
  return 100;
}

void TScaleDialog::SetSingleMode(TScaleKind kind) {
  fields.single = kind;
  fields.sScale = Fill(kind);
}

void TScaleDialog::SetMultipleMode(TScaleKind kind) {
  fields.multiple = kind;
  fields.mScale = Fill(kind);
}

void TScaleDialog::ChooseFixedPoint(int button) {
  fields.fixedPoint = button;
  // The button is stored even when it is manual, so it is kept for the next opening.
  if (!Anchor(button)) return;
  const TPointD p = FramePoint(frame_, button);
  fields.cx = p.x;
  fields.cy = p.y;
}

void TScaleDialog::SetPickedPoint(TPointD p) {
  fields.cx = p.x;
  fields.cy = p.y;
}

TTransformRequest TScaleDialog::Request() const {
  TScaleRequest r;
  // The page alone decides which kind and which value the request carries.
  r.multiple = multiplePage;
  r.kind = multiplePage ? fields.multiple : fields.single;
  r.value = multiplePage ? fields.mScale : fields.sScale;
  r.stages = fields.cnReps;
  r.fixed = {fields.cx, fields.cy};
  return {r, fields.mode, fields.target};
}

// ---- mirror -----------------------------------------------------------------------------------

TMirrorDialog::TMirrorDialog(const TMirrorSettings& kept, const TMarkerRect& frame) : fields(kept), frame_(frame) {
  // The anchor buttons fill the point fields from the frame, then the kept values overwrite them.
  // OK's state from the second call remains.
  ChooseAnchor(1, kept.point1);
  ChooseAnchor(2, kept.point2);
  // The kept values are what the fields show.
  fields.x1 = kept.x1;
  fields.y1 = kept.y1;
  fields.x2 = kept.x2;
  fields.y2 = kept.y2;
}

void TMirrorDialog::ChooseAnchor(int point, int button) {
  (point == 1 ? fields.point1 : fields.point2) = button;
  // Button k is stored first, so the OK test against it still sees a manual choice made earlier.
  if (!Anchor(button)) return;  // manual entry: the fields are not touched
  const TPointD p = FramePoint(frame_, button);
  (point == 1 ? fields.x1 : fields.x2) = p.x;
  (point == 1 ? fields.y1 : fields.y2) = p.y;
  // With kept buttons 8 and 4 OK stays enabled; choosing the same anchor for both points disables
  // it.
  okEnabled_ = (point == 1 ? fields.point2 : fields.point1) != button;
}

void TMirrorDialog::SetPickedPoint(TToolState state, TPointD p) {
  (state == TToolState::PickMirror1 ? fields.x1 : fields.x2) = p.x;
  (state == TToolState::PickMirror1 ? fields.y1 : fields.y2) = p.y;
}

TTransformRequest TMirrorDialog::Request() const {
  return {TMirrorRequest{{fields.x1, fields.y1}, {fields.x2, fields.y2}}, fields.mode, fields.target};
}

}  // namespace qm::gen
