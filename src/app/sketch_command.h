#pragma once
// The sketcher as the window and scripts run it: the workspace owns one.
// Showing creates a new sketch in the current colour (and switches
// measuring off); hiding hands the sketch over to the drawing at once:
// written to the mail box's "mail.skt", imported into the active layer as
// one undo step "Sketcher" and the file removed, so that the sketch is in
// the drawing before whatever hid the sketcher (New, Open, an import) goes
// on. When the file cannot be written the sketch is imported from memory
// and the error shown.
#include <functional>
#include <functional>
#include <memory>

#include "app/json.h"
#include "drafting/drafting_host.h"
#include "generators/sketch.h"

namespace qm::app {

class TWorkspace;

class TSketchTool final : public TSketchToolControl {
 public:
  explicit TSketchTool(TWorkspace& ws);
  ~TSketchTool() override;
  TSketchTool(const TSketchTool&) = delete;
  TSketchTool& operator=(const TSketchTool&) = delete;

  // Shown → hidden hands the sketch over; answers whether anything was
  // imported.
  bool SetShown(bool shown);
  // The sketch while shown (none when hidden).
  gen::TSketch* Sketch() { return sketch_.get(); }
  const gen::TSketch* Sketch() const { return sketch_.get(); }
  // After any operation on the sketch: the view and the form follow.
  void Changed();
  void SetOnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // The box of the sketch (false when hidden or empty): Zoom All takes it in.
  bool Extent(TBox& box) const;

  // ---- TSketchToolControl ----
  bool Shown() const override { return sketch_ != nullptr; }
  void Click(TPointD p) override;
  void Move(TPointD p) override;

 private:
  bool HandOver(const TCommonGalaxy& galaxy);
  TWorkspace& ws_;
  std::unique_ptr<gen::TSketch> sketch_;
  std::function<void()> changed_;
};

// `sketch info`: {"shown", "mode", "arcKind", "tangentEnabled", "snap5",
// "colorIndex", "chains"}.
void WriteSketchJson(TJsonWriter& j, const TSketchTool& tool);

}  // namespace qm::app
