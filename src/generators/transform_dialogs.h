#pragma once
// The logic of the four transformation dialogs, without widgets: their
// fields, the kept settings they open with and store back, the reference
// point buttons ("MightyNine") that fill point fields from the marking
// frame, the mode buttons that fill the scale value, the rule of the
// "&Override Original Items" box, the mirror dialog's OK test, and the
// request each one hands to the apply. The Qt dialogs in forms/ mirror
// these controllers; "&Point At" closes a dialog with the result of the
// picking state it asks for (model/tool_state.h) and the point picked in
// the view comes back through SetPickedPoint.
#include "generators/transform.h"
#include "model/marker_rect.h"
#include "model/tool_state.h"

namespace qm::gen {

// Results of the dialogs: OK, Cancel, and DialogResult of the picking
// states PickTranslate, PickRotate, PickScale and PickMirror1.
inline constexpr int kDialogOk = 1, kDialogCancel = 2;

// What every dialog has: Copy or Move, and the target layer.
struct TTransformChoice {
  TTransformMode mode = TTransformMode::Copy;
  TTargetLayer target = TTargetLayer::Original;
};

// What the main window keeps of a dialog while it waits for a point picked
// in the view (the states PickTranslate to PickMirror2).
class TTransformDialog {
 public:
  virtual ~TTransformDialog() = default;
  // The point picked in the view for the picking state.
  virtual void SetPickedPoint(TToolState state, TPointD p) = 0;
  // The fields copied back into the kept record.
  virtual void StoreKept(TKeptTransformSettings& kept) const = 0;
  virtual TTransformRequest Request() const = 0;
};

class TTranslateDialog final : public TTransformDialog {
 public:
  // The fields from the kept record.
  explicit TTranslateDialog(const TTranslateSettings& kept);
  TTranslateSettings fields;
  // The point picked for "&Point At": the target point.
  void SetPickedPoint(TPointD p);
  void SetPickedPoint(TToolState, TPointD p) override { SetPickedPoint(p); }
  void Store(TTranslateSettings& kept) const { kept = fields; }
  void StoreKept(TKeptTransformSettings& kept) const override { Store(kept.translate); }
  // The reference point is read from the frame when the request is applied.
  TTransformRequest Request() const override;
};

class TRotateDialog final : public TTransformDialog {
 public:
  TRotateDialog(const TRotateSettings& kept, const TMarkerRect& frame);
  TRotateSettings fields;
  // Choosing a target: "&Override Original Items" can be changed only while
  // the target is New; disabling keeps its state.
  void SetTarget(TTargetLayer target) { fields.target = target; }
  bool OverrideEnabled() const { return fields.target == TTargetLayer::New; }
  // False (nothing changes) while the box is disabled.
  bool SetOverride(bool on);
  // "At Reference": the selected reference point becomes the centre.
  void AtReference();
  void SetPickedPoint(TPointD p);  // the centre
  void SetPickedPoint(TToolState, TPointD p) override { SetPickedPoint(p); }
  void Store(TRotateSettings& kept) const { kept = fields; }
  void StoreKept(TKeptTransformSettings& kept) const override { Store(kept.rotate); }
  TTransformRequest Request() const override;

 private:
  const TMarkerRect& frame_;
};

class TScaleDialog final : public TTransformDialog {
 public:
  // The rules on opening: the fixed point from the kept values, then its
  // button (a kept button other than B1 fills the fields from the frame);
  // the single value filled for the kept single mode and the multiple value
  // the same; then the single mode follows the kept multiple mode's kind
  // and is filled anew when that changed it.
  TScaleDialog(const TScaleSettings& kept, const TMarkerRect& frame);
  TScaleSettings fields;
  // Mode buttons fill the value: Height with H, Width with W, Percents 100.
  void SetSingleMode(TScaleKind kind);
  void SetMultipleMode(TScaleKind kind);
  // A fixed-point button: 1–10 fill the fields from the frame, 11 (manual)
  // leaves them.
  void ChooseFixedPoint(int button);
  bool multiplePage = false;
  void SetPickedPoint(TPointD p);  // the centre
  void SetPickedPoint(TToolState, TPointD p) override { SetPickedPoint(p); }
  void Store(TScaleSettings& kept) const { kept = fields; }
  void StoreKept(TKeptTransformSettings& kept) const override { Store(kept.scale); }
  TTransformRequest Request() const override;

 private:
  double Fill(TScaleKind kind) const;
  const TMarkerRect& frame_;
};

class TMirrorDialog final : public TTransformDialog {
 public:
  // The anchor buttons first, then the kept point values.
  TMirrorDialog(const TMirrorSettings& kept, const TMarkerRect& frame);
  TMirrorSettings fields;
  // Anchor button k (1–10, 11 manual) for point 1 or 2: writes that frame
  // point into the point's fields; OK is enabled exactly when the other
  // point does not have the same anchor.
  void ChooseAnchor(int point, int button);
  bool OkEnabled() const { return okEnabled_; }
  void SetPickedPoint(TToolState state, TPointD p) override;  // PickMirror1: point 1, PickMirror2: point 2
  void Store(TMirrorSettings& kept) const { kept = fields; }
  void StoreKept(TKeptTransformSettings& kept) const override { Store(kept.mirror); }
  TTransformRequest Request() const override;

 private:
  const TMarkerRect& frame_;
  bool okEnabled_ = true;
};

// Rotate, scale and mirror open only while the marking frame is shown; the
// answer is then Cancel without showing anything.
inline bool DialogMayOpen(const TMarkerRect& frame) { return frame.Visible(); }

}  // namespace qm::gen
