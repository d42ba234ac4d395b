// A drawing, a view and the drafting controller wired together headless.
//
// The view is 1024 × 1024 pixels over the world (0, 0)–(64, 64): a pixel
// is exactly 1/16 unit, so world points on the 1/16 grid map to pixels and
// back without rounding, and tests can press at exact positions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drafting/draft_toolbox.h"
#include "drafting/drafting_controller.h"
#include "drafting/input_boxes.h"
#include "geom/geometry.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/line.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"

namespace qm::test {

// The window as the controller sees it: the undo bookkeeping reduced to
// its flags and a list of the recorded step names, and a log of what was
// shown.
class FakeWindow : public TDraftingWindow, public TDraftingUndo {
 public:
  bool changePending = false;
  bool redrawPending = false;
  std::vector<std::string> steps;
  std::vector<std::string> errors;
  std::vector<TPointD> textLines;
  std::vector<std::pair<TToolState, TPointD>> picked;
  bool takesPicks = true;  // a dialog waits for the picked points
  std::vector<TEditDialogKind> hiddenDialogs;
  TCursor cursor = TCursor::Arrow;
  bool textToolBoxShown = false;
  bool gridShown = false;
  // The frame box answer: accept with this value, or cancel.
  bool frameBoxAccepts = true;
  double frameBoxValue = 0;
  // Runs as each step is recorded.
  std::function<void(std::string_view)> onRecord;

  bool ChangePending() const override { return changePending; }
  void NoteChange() override { changePending = true; }
  bool RedrawPending() const override { return redrawPending; }
  void SetRedrawPending(bool pending) override { redrawPending = pending; }
  bool RecordAction(std::string_view name) override {
    if (name.empty()) return false;
    if (onRecord) onRecord(name);
    steps.emplace_back(name);
    changePending = false;
    return true;
  }
  void CursorChanged(TCursor c) override { cursor = c; }
  void ShowError(std::string_view text) override { errors.emplace_back(text); }
  bool GridShown() const override { return gridShown; }
  bool TextToolBoxVisible() const override { return textToolBoxShown; }
  bool ToggleTextToolBox() override { return textToolBoxShown = !textToolBoxShown; }
  void CloseTextToolBox() override { textToolBoxShown = false; }
  void StartTextLine(TPointD p, int, std::int16_t) override { textLines.push_back(p); }
  bool PointPicked(TToolState state, TPointD p) override {
    picked.emplace_back(state, p);
    return takesPicks;
  }
  void HideEditDialog(TEditDialogKind kind) override { hiddenDialogs.push_back(kind); }
  bool AskFrameDimension(int, double, double& value) override {
    value = frameBoxValue;
    return frameBoxAccepts;
  }
};

// A marking frame that keeps its rectangle and reports what was asked.
class FakeFrame : public TMarkingFrameControl {
 public:
  bool shown = false;
  TBox rect = EmptyBox;
  int handleAtPress = 0;
  std::vector<std::string> calls;

  bool Shown() const override { return shown; }
  void ShowAround(const TBox& extents) override {
    shown = true;
    rect = extents;
  }
  void Hide() override { shown = false; }
  TBox Rect() const override { return rect; }
  int HitTest(int, int, bool) const override { return handleAtPress; }
  void SetSize(double w, double h) override {
    rect.Max = {rect.Min.x + w, rect.Min.y + h};
    calls.push_back("SetSize");
  }
  bool ScaleMarkedToFrame(int) override {
    calls.push_back("Scale");
    return true;
  }
  bool StretchMarkedToFrame(int) override {
    calls.push_back("Stretch");
    return true;
  }
  void SetAnchorManually(TPointD p) override {
    anchor = p;
    calls.push_back("Anchor");
  }
  TPointD anchor{};
};

// A rectangular grid of the given spacing through the origin.
class FakeGrid : public TGridSnap {
 public:
  explicit FakeGrid(double spacing) : spacing_(spacing) {}
  bool Shown() const override { return true; }
  TPointD GridPoint(TPointD p) const override {
    return {std::round(p.x / spacing_) * spacing_, std::round(p.y / spacing_) * spacing_};
  }

 private:
  double spacing_;
};

class DraftingTest : public ::testing::Test {
 protected:
  DraftingTest() {
    layout.AddLayer("", 1);
    view.SetViewBounds(0, 0, 1024, 1024);
    view.SetWindow({0, 0, 64, 64});
    view.SetContent(&content);
    controller.SetFrame(&frame);
    controller.AttachToView();
  }
  ~DraftingTest() override { view.SetContent(nullptr); }

  // The pixel of a world point.
  static int Px(double x) { return static_cast<int>(std::lround(x * 16)); }
  static int Py(double y) { return static_cast<int>(std::lround(1024 - y * 16)); }

  // A left click (press and release) at the world point.
  void Click(double x, double y, TMouseMods mods = {}) {
    controller.LeftPress(Px(x), Py(y), mods);
    controller.LeftRelease(Px(x), Py(y), mods);
  }
  // A left drag from one world point to another.
  void Drag(double x1, double y1, double x2, double y2, TMouseMods mods = {}) {
    controller.LeftPress(Px(x1), Py(y1), mods);
    controller.MouseMove(Px(x2), Py(y2), mods);
    controller.LeftRelease(Px(x2), Py(y2), mods);
  }
  void Tool(TDraftButton b) { ASSERT_TRUE(toolBox.Click(b)); }

  TCadObj* Put(std::unique_ptr<TCadObj> e, int layer = 0) {
    e->SetLayer(static_cast<std::int16_t>(layer));
    return layout.InsertIntoLayer(std::move(e));
  }
  TCadObj* PutLine(double x1, double y1, double x2, double y2, int layer = 0) {
    return Put(std::make_unique<TCadLine>(TPointD{x1, y1}, TPointD{x2, y2}), layer);
  }
  TCadObj* PutCircle(double x, double y, double r, int layer = 0) {
    return Put(std::make_unique<TCadCirc>(TPointD{x, y}, r), layer);
  }

  // The members of a layer in order.
  std::vector<TCadObj*> Members(int layer = 0) const { return layout.LayerAt(layer)->MemberList(); }

  TCadLayout layout;
  TMarkGroup markGroup;
  TEditGroup editGroup;
  view::TOpenCanvas view;
  view::TLayoutContent content{layout};
  InputBoxes boxes;
  TDraftToolBox toolBox{boxes};
  FakeWindow window;
  FakeFrame frame;
  TDraftingController controller{layout, markGroup, editGroup, view, toolBox, window, window};
};

inline ::testing::AssertionResult NearPoint(TPointD actual, TPointD expected, double tol = 1e-9) {
  if (std::fabs(actual.x - expected.x) <= tol && std::fabs(actual.y - expected.y) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not within " << tol << " of ("
                                       << expected.x << ", " << expected.y << ")";
}

}  // namespace qm::test
