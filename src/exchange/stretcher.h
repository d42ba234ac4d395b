#pragma once
// The stretch envelope and the Stretch command's edit.
//
// TStretcher is the envelope: ten handles (0 the centre, 1–8 the envelope
// points counter-clockwise from the bottom-left corner, 9 the rotation
// handle), a rotation, a handle mode and an edge mode. It is built from one
// of six shapes, hands its four edges to the stretch engine as conics, and
// is edited by dragging its handles.
//
// TStretchEdit is the Stretch command over the drawing: it exports the
// marked entities once, runs the engine with the envelope's edges, and
// after every handle drag runs it again on the same input, replacing the
// entities its previous run produced (each result group goes back to the
// layer its source came from). The edit records one undo step "Stretch"
// when it ends, if it changed the drawing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/common_fwd.h"
#include "exchange/engines.h"
#include "geom/numerics.h"
#include "model/refs.h"

namespace qm {
class TCadLayout;
class TCadChainGroup;
class TMarkGroup;
}  // namespace qm

namespace qm::exchange {

enum class TEnvelopeShape : std::uint8_t { Box, Circle, Section, Skew, Trapeze, Banner };
enum class THandleMode : std::uint8_t { Free = 0, Follow = 1, Mirror = 2 };
enum class TEdgeMode : std::uint8_t { ArcsXY = 0, ArcsX = 1, ArcsY = 2, Lines = 3 };

// The fields of the "Stretch Parameters" dialog. Angles in degrees.
struct TStretchSettings {
  TEnvelopeShape shape = TEnvelopeShape::Box;
  double cx = 0, cy = 0;
  double rotation = 0;
  THandleMode handleMode = THandleMode::Free;
  TEdgeMode edgeMode = TEdgeMode::ArcsXY;
  double w = 0, h = 0;      // box, skew, trapeze, banner (W only), section (H only)
  double r = 0;             // circle, section
  double h1 = 0, h2 = 0;    // banner heights, left and right
  double d1 = 0, d2 = 0;    // banner bends, bottom and top
  double sa = 30, ea = 150; // section start and end angle
  double angle = 60;        // skew angle, trapeze base angle
};

// The dialog's fields for a marked extent: the centre, W and H from it, R
// from its larger side (a section's from twice H), H1 and H2 from H; the
// shape, the modes, the rotation and the angles and bends from `kept`.
TStretchSettings StretchDefaults(const TBox& extent, const TStretchSettings& kept);

class TStretcher {
 public:
  static constexpr int kHandles = 10;

  // Builds the envelope from the dialog's fields.
  explicit TStretcher(const TStretchSettings& settings);

  const std::array<TPointD, kHandles>& Handles() const { return h_; }
  TPointD Handle(int i) const { return h_[static_cast<std::size_t>(i)]; }
  double Rotation() const { return rotation_; }
  THandleMode HandleMode() const { return handleMode_; }
  TEdgeMode EdgeMode() const { return edgeMode_; }
  int ActiveHandle() const { return active_; }

  // The edges bottom (1, 2, 3), right (3, 4, 5), top (5, 6, 7) and left
  // (7, 8, 1) as conics: the middle handle is the control point and the
  // weight cos(δ/2), δ the turn from S→M to M→E.
  std::array<std::unique_ptr<TCommonSpline>, 4> Edges() const;
  // Each edge as a polyline through its conic at t = 0, 0.1, …, 1.
  std::array<std::array<TPointD, 11>, 4> EdgePolylines() const;

  // A press: the first handle (0 to 9) within `aperture` becomes active;
  // answers whether one did.
  bool Pick(TPointD p, double aperture);
  // The active handle moves by d, with its links and the edge mode.
  void Drag(TPointD d);
  // The button was released: answers whether a handle was active (the
  // stretch then runs again); no handle is active afterwards.
  bool Release();

 private:
  void DragCentre(TPointD d);
  void DragRotation(TPointD d);
  void DragPoint(int h, TPointD d);
  TPointD& At(int i) { return h_[static_cast<std::size_t>(i)]; }

  std::array<TPointD, kHandles> h_{};
  double rotation_ = 0;  // radians
  THandleMode handleMode_ = THandleMode::Free;
  TEdgeMode edgeMode_ = TEdgeMode::ArcsXY;
  int active_ = -1;
};

// What the stretch edit needs from the program.
class TStretchHost {
 public:
  virtual ~TStretchHost() = default;
  // The "Error" box (scripts: a message on the error stream).
  virtual void ShowError(std::string_view /*text*/) {}
  // The drawing's entities changed: redraw, frame the marking.
  virtual void DrawingChanged() {}
  // The envelope changed: the overlay is drawn again.
  virtual void EnvelopeChanged() {}
  // One undo step.
  virtual void RecordAction(std::string_view name) = 0;
};

enum class TStretchStart : std::uint8_t {
  Started,       // the envelope is open (the first run may have failed)
  NothingMarked, // the command is disabled
  NotAvailable,  // no stretch engine
  CannotExport,  // the marking could not be written
};

class TStretchEdit {
 public:
  TStretchEdit(TCadLayout& layout, TMarkGroup& marked, TCadChainGroup& chains, TStretchHost& host,
               const EngineRegistry& engines);
  ~TStretchEdit();
  TStretchEdit(const TStretchEdit&) = delete;
  TStretchEdit& operator=(const TStretchEdit&) = delete;

  bool Open() const { return envelope_ != nullptr; }
  const TStretcher* Envelope() const { return envelope_.get(); }
  // The settings the dialog shows again.
  const TStretchSettings& Kept() const { return kept_; }

  // The Stretch command after the dialog's OK: an open edit ends, the
  // marked entities go to the mail box's "mail.stc", the envelope is built
  // and the stretch runs once.
  TStretchStart Start(const TStretchSettings& settings, const std::string& mailDir);
  // The edit ends; its step "Stretch" is recorded when it changed the
  // drawing. Nothing happens when no edit is open.
  void End();

  // The stretch tool's mouse: a press at a world point (answers whether a
  // handle was gripped), the pointer's moves, the release (runs the stretch
  // again when a handle was dragged; answers whether it did).
  bool Grip(TPointD p, double aperture);
  void Follow(TPointD p);
  bool Release();

  // Runs the engine on the envelope as it is; answers the engine's status.
  std::int32_t RunStretch();

 private:
  TCadLayout& layout_;
  TMarkGroup& marked_;
  TCadChainGroup& chains_;
  TStretchHost& host_;
  const EngineRegistry& engines_;
  std::unique_ptr<TStretcher> envelope_;
  TStretchSettings kept_;
  std::string mailDir_;
  // The groups of the exported file and the layer each came from.
  std::vector<std::pair<std::string, int>> sources_;
  // What the last run produced (empty before the first run succeeded: the
  // marked entities are then the ones to replace).
  std::unique_ptr<TRefList> produced_;
  bool ran_ = false;
  bool changed_ = false;
  TPointD last_{};
};

}  // namespace qm::exchange
