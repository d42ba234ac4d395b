#pragma once
// The Stretch command and its envelope tool, as the window and scripts run
// them: the workspace owns one; its host hands it to the drafting controller
// (which routes the view's presses to it while an edit is open) and ends it
// at Reset Activity; every other command ends it first.
#include <iosfwd>
#include <string>

#include "drafting/drafting_host.h"
#include "exchange/stretcher.h"

namespace qm::app {

class TWorkspace;

class TStretchTool final : public TStretchToolControl, public exchange::TStretchHost {
 public:
  explicit TStretchTool(TWorkspace& ws);
  ~TStretchTool() override;
  TStretchTool(const TStretchTool&) = delete;
  TStretchTool& operator=(const TStretchTool&) = delete;

  // The dialog's fields for the marking now: its extent, the kept choices.
  exchange::TStretchSettings Defaults() const;
  exchange::TStretchSettings Defaults(exchange::TEnvelopeShape shape) const;
  // "Stret&ch ..." after OK (an open edit ends first).
  exchange::TStretchStart Run(const exchange::TStretchSettings& settings);
  // The edit ends, recording "Stretch" when it changed the drawing.
  void End();
  const exchange::TStretcher* Envelope() const { return edit_.Envelope(); }

  // ---- TStretchToolControl ----
  bool Running() const override { return edit_.Open(); }
  bool Grip(TPointD p, double aperture) override;
  void Follow(TPointD p) override;
  void Release(TPointD p) override;

  // ---- exchange::TStretchHost ----
  void ShowError(std::string_view text) override;
  void DrawingChanged() override;
  void EnvelopeChanged() override;
  void RecordAction(std::string_view name) override;

 private:
  TWorkspace& ws_;
  exchange::TStretchEdit edit_;
};

// The open envelope as one JSON line: {"handles": [[x, y] ×10], "rotation":
// r, "handleMode": "free", "edgeMode": "arcs-xy"}.
void WriteEnvelopeJson(std::ostream& out, const exchange::TStretcher& envelope);

}  // namespace qm::app
