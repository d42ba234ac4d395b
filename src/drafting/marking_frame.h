#pragma once
// TMarkingFrame: the real marking frame behind TMarkingFrameControl. It
// holds the frame (model/marker_rect.h), maps it through the view, shows it
// as the view's MarkingFrame overlay, and applies drops to the marked
// entities of the layout. During a drag the marked extents are taken once,
// at the start; every mouse move maps that box with the drop's own function
// and refreshes the window, without redrawing the drawing.
#include "drafting/drafting_host.h"
#include "model/marker_rect.h"
#include "view/frame_overlay.h"

namespace qm {

class TCadLayout;
class TMarkGroup;
namespace view {
class TOpenCanvas;
}

class TMarkingFrame final : public TMarkingFrameControl {
 public:
  // All four must outlive the frame. The overlay is installed here and
  // taken out by the destructor.
  TMarkingFrame(TCadLayout& layout, TMarkGroup& markGroup, view::TOpenCanvas& view, TDraftingWindow& window);
  ~TMarkingFrame() override;
  TMarkingFrame(const TMarkingFrame&) = delete;
  TMarkingFrame& operator=(const TMarkingFrame&) = delete;

  const TMarkerRect& Marker() const { return marker_; }
  // ShowMarkDimensions of the configuration: the size labels are shown.
  void SetShowDimensions(bool on) { showDimensions_ = on; }
  bool ShowDimensions() const { return showDimensions_; }
  // The label text service (none: fixed metrics); not owned.
  void SetLabelText(const view::TLabelText* text);
  // The anchor button is down: the anchor is drawn and can be dragged.
  void SetAnchorShown(bool shown) { anchorShown_ = shown; }
  bool AnchorShown() const { return anchorShown_; }
  // An item of the anchor menu: the anchor sits on that point (1–9).
  void SetAnchorTag(int tag);
  // One step of the animation (the frame timer): the dots run on.
  void Tick();
  bool Dragging() const { return dragging_; }
  const TFrameFeedback& Feedback() const { return feedback_; }

  // ---- TMarkingFrameControl ----
  bool Shown() const override { return marker_.Visible(); }
  void ShowAround(const TBox& extents) override;
  void Hide() override;
  TBox Rect() const override { return {marker_.PointD(1), marker_.PointD(5)}; }
  int HitTest(int x, int y, bool withAnchor) const override;
  void Hover(int x, int y) override;
  void BeginDrag(int handle, TPointD p) override;
  void DragHandle(int handle, TPointD p, bool shift) override;
  void MoveHandle(int handle, TPointD from, TPointD to, bool shift) override;
  void SetSize(double width, double height) override;
  bool ScaleMarkedToFrame(int handle) override;
  bool StretchMarkedToFrame(int handle) override;
  void SetAnchorManually(TPointD p) override;
  std::optional<TPointD> ReferencePoint() const override {
    if (!Shown()) return std::nullopt;
    return marker_.Anchor().Widened();
  }
  void EndDrag() override;

 private:
  void Place();
  void Reframe();
  void StartDrag(int handle, TPointD p);

  TCadLayout& layout_;
  TMarkGroup& markGroup_;
  view::TOpenCanvas& view_;
  TDraftingWindow& window_;
  view::TFixedLabelText fixedText_;
  const view::TLabelText* text_ = &fixedText_;
  TMarkerRect marker_;
  bool showDimensions_ = false;
  mutable bool anchorShown_ = false;
  int hover_ = -1;
  bool dragging_ = false;
  int dragHandle_ = 0;
  TPointD dragFrom_{};
  TBox dragMarked_ = EmptyBox;
  TFrameFeedback feedback_{};
};

}  // namespace qm
