#pragma once
// "&Measure": the measuring box over the view. The workspace owns one; the
// view draws the box as an overlay, and while measuring is on the drafting
// controller hands the mouse to it (TMeasureToolControl).
#include <functional>

#include "app/json.h"
#include "drafting/drafting_host.h"
#include "generators/measure.h"

namespace qm::app {

class TWorkspace;

class TMeasureTool final : public TMeasureToolControl {
 public:
  explicit TMeasureTool(TWorkspace& ws);
  ~TMeasureTool() override;
  TMeasureTool(const TMeasureTool&) = delete;
  TMeasureTool& operator=(const TMeasureTool&) = delete;

  // On: the sketcher closes, the box becomes the middle half of the view's
  // world window. Off: no handle is dragged. Both redraw.
  void SetActive(bool on);
  // The box set from two corners / moved by a handle (1..12); false for
  // another handle number. Both redraw and tell the form.
  void SetBox(double x1, double y1, double x2, double y2);
  bool SetByHandle(int handle, double x, double y);
  const gen::TMeasureCube& Cube() const { return cube_; }
  int DraggedHandle() const { return dragged_; }
  // The form follows every change of the box and of the state.
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // Whether the pointer, moving with no handle dragged, is over a handle
  // (1..12): the window shows the finger there and its usual cursor
  // elsewhere. Told on every change; measuring off leaves no handle.
  bool OverHandle() const { return overHandle_; }
  void SetOnHandleHover(std::function<void(bool over)> hover) { hover_ = std::move(hover); }

  // ---- TMeasureToolControl ----
  bool Active() const override { return cube_.Active; }
  void Press(int x, int y) override;
  void Move(int x, int y, TPointD world) override;
  void Release(bool snapped, TPointD world) override;

 private:
  void Changed();
  void Hover(bool over);
  TWorkspace& ws_;
  gen::TMeasureCube cube_;
  int dragged_ = 0;
  std::function<void()> changed_;
  bool overHandle_ = false;
  std::function<void(bool)> hover_;
};

// `measure info`: {"active", "corners", "clickCount", "fields", "values"}.
void WriteMeasureJson(TJsonWriter& j, const TMeasureTool& tool);

}  // namespace qm::app
