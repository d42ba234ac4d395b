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
#include <memory>
#include <string>

#include "app/json.h"
#include "drafting/drafting_host.h"
#include "generators/sketch.h"

namespace qm {
class TCadGroup;
class TCadLayout;
}  // namespace qm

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
  // "mail.skt" of the mail box into the active layer (message 0x659, and
  // the hand-over right after writing it): no Reset Activity of its own,
  // the layer keeps its name, one undo step "Sketcher", the tabs refreshed
  // and the file removed. Answers whether anything was imported.
  bool ImportMailSketch();

  // ---- TSketchToolControl ----
  bool Shown() const override { return sketch_ != nullptr; }
  void Click(TPointD p) override;
  void Move(TPointD p) override;

 private:
  bool HandOver(const TCommonGalaxy& galaxy);
  // The active layer before an import, and what follows the import.
  struct TLayerName {
    const TCadGroup* layer;
    std::string name;
  };
  static TLayerName NameOfActiveLayer(TCadLayout& layout);
  bool AfterImport(const TLayerName& before, bool imported);
  TWorkspace& ws_;
  std::unique_ptr<gen::TSketch> sketch_;
  std::function<void()> changed_;
};

// Zoom All: the drawing's extents, and the sketch's while it is shown.
void ZoomAllWithSketch(TWorkspace& ws);

// `sketch info`: {"shown", "mode", "arcKind", "tangentEnabled", "snap5",
// "colorIndex", "chains"}.
void WriteSketchJson(TJsonWriter& j, const TSketchTool& tool);

}  // namespace qm::app
