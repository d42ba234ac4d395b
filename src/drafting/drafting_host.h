#pragma once
// What the drafting controllers need of the main window, as interfaces.
//
// The drafting tool box (draft_toolbox.h) and the mouse state machine
// (drafting_controller.h) are plain C++. Everything that shows something or
// waits for the user — cursors, message boxes, modal boxes, timers, the
// layer tab strip, the undo bookkeeping and the dialogs of the editing and
// text tools — comes in through the interfaces below. The Qt window
// implements them; the tests and the script runner implement them headless.
// Every hook of a tool has an empty default, so a host overrides only what
// it has.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "geom/geometry.h"
// The hooks hand entities around by unique_ptr.
#include "model/object.h"
#include "model/tool_state.h"

namespace qm {

class TEditHost;

// The cursors of the drafting tools. The numbered ones are the program's
// own cursor resources (their numbers in CursorNumber); the others are the
// system's.
enum class TCursor : std::uint8_t {
  Arrow,    // system arrow
  Cross,    // system cross-hair
  NoEntry,  // system no-entry: a pick found nothing
  Help,     // system help (question mark): a choice is pending
  Finger,   // FINGER
  Finger2,  // FINGER2: one point given
  Finger3,  // FINGER3: two points given
  Hand,     // HAND: panning
  Approve,  // APPROVE: over a candidate or an option marker
  Delete,   // DELETE: the delete tool
};
// The resource number of a program cursor; 0 for the system cursors.
int CursorNumber(TCursor cursor);

// The three entity edit dialogs.
enum class TEditDialogKind : std::uint8_t { Line, Arc, Circle };

// What the choices of the drafting tool box ask of the window beyond the
// drafting state: the edit dialogs, the text tool box, the sketcher, the
// dialogs its buttons open, the marking frame's anchor and the grid. The
// drafting controller runs the choices; the tool box itself only reads
// whether the grid and the text tool box are shown.
class TDraftToolBoxUi {
 public:
  virtual ~TDraftToolBoxUi() = default;

  // The grid is shown (the grid snap button is enabled only then).
  virtual bool GridShown() const { return false; }

  // Entity edit dialogs.
  virtual bool EditDialogVisible(TEditDialogKind /*kind*/) const { return false; }
  virtual void HideEditDialog(TEditDialogKind /*kind*/) {}
  // The view shows the drawing again (without rebuilding it).
  virtual void RefreshView() {}

  // The text tool box: shown?, closed, toggled (answers whether it is shown
  // afterwards).
  virtual bool TextToolBoxVisible() const { return false; }
  virtual void CloseTextToolBox() {}
  virtual bool ToggleTextToolBox() { return false; }
  // The sketcher window: toggled (answers whether it is shown afterwards).
  virtual bool ToggleSketcher() { return false; }
  virtual bool SketcherShown() const { return false; }

  // "Polygon Definition": any dialog left from an earlier pick is freed, a
  // new one is run; the answer is its result (1 OK, 27 and 28 picking
  // requests, 2 Cancel). ApplyPolygon applies the dialog kept alive.
  virtual int RunPolygonDialog() { return 2; }
  virtual void ApplyPolygon() {}
  virtual void FreePolygonDialog() {}
  // "Hole Library": result 1 OK, 34 a pick request, else cancelled.
  virtual int RunHoleDialog() { return 2; }
  virtual void ApplyHole() {}
  virtual void FreeHoleDialog() {}
  // The find dialog, modal; OK runs the search.
  virtual void RunFindDialog() {}

  // The marking frame's anchor: the anchor button went down or up (erase it,
  // refresh, draw it when down); an anchor position item was chosen (its tag).
  virtual void AnchorButtonChanged(bool /*down*/) {}
  virtual void SetAnchorPosition(int /*tag*/) {}
  // The main window's SBDelete button takes the delete button's state.
  virtual void DeleteButtonChanged(bool /*down*/) {}
};

// The undo bookkeeping the drafting tools drive: the workspace keeps it for
// whichever window shows the drawing.
class TDraftingUndo {
 public:
  virtual ~TDraftingUndo() = default;
  virtual bool ChangePending() const = 0;
  // A change happened that is recorded later (under the tool's hint).
  virtual void NoteChange() = 0;
  virtual bool RedrawPending() const = 0;
  virtual void SetRedrawPending(bool pending) = 0;
  // One undo step under `name` (an empty name records nothing); true when
  // a step was recorded.
  virtual bool RecordAction(std::string_view name) = 0;
};

// The stretch envelope's tool while a stretch edit is open: the press goes
// to it instead of the drafting tools, then the moves and the release.
// Points are world points; the aperture is 5 pixels in world units.
inline constexpr double kStretchAperturePixels = 5;
class TStretchToolControl {
 public:
  virtual ~TStretchToolControl() = default;
  virtual bool Running() const = 0;
  // True when a handle was gripped.
  virtual bool Grip(TPointD p, double aperture) = 0;
  virtual void Follow(TPointD p) = 0;
  virtual void Release(TPointD p) = 0;
};

// The measuring box while measuring is on: the press (pixels: a handle is
// taken within 4 pixels) and the moves go to it instead of the drafting
// tools, and the release with its point (unsnapped with the mark tool,
// else snapped; `snapped` false when snapping found no point).
class TMeasureToolControl {
 public:
  virtual ~TMeasureToolControl() = default;
  virtual bool Active() const = 0;
  virtual void Press(int x, int y) = 0;
  virtual void Move(int x, int y, TPointD world) = 0;
  virtual void Release(bool snapped, TPointD world) = 0;
};

// The sketcher while it is shown: the release's snapped point is a click,
// every move (unsnapped) reshapes the rubber element.
class TSketchToolControl {
 public:
  virtual ~TSketchToolControl() = default;
  virtual bool Shown() const = 0;
  virtual void Click(TPointD p) = 0;
  virtual void Move(TPointD p) = 0;
};

// What the mouse state machine asks of the window.
class TDraftingWindow : public TDraftToolBoxUi {
 public:
  // ---- feedback ------------------------------------------------------------
  virtual void CursorChanged(TCursor /*cursor*/) {}
  // A message box with the caption "Error" and an OK button.
  virtual void ShowError(std::string_view /*text*/) {}
  // Status panel 1: the mouse's world position, "(%3.4f,%3.4f)".
  virtual void ShowPosition(std::string_view /*text*/) {}
  virtual void RefreshLayerTabs() {}
  // The layer tab under a view pixel, −1 when there is none.
  virtual int TabAt(int /*x*/, int /*y*/) const { return -1; }
  // A tab change: the layer becomes the selected tab and the active layer.
  virtual void SelectLayerTab(int /*index*/) {}
  // CurrentColor: the colour of new entities (the active layer's).
  virtual std::int16_t CurrentColor() const { return 0; }
  // The marking frame's animation timer (80 ms).
  virtual void StopFrameTimer() {}
  virtual void StartFrameTimer() {}
  // The view's zoom window completed: the scales and the drawing follow.
  virtual void ZoomWindowDone() {}

  // ---- modal boxes -------------------------------------------------------------
  // The numeric box laid over the marking frame's width (label 9) or height
  // (label 10) label, showing `current`; false when cancelled.
  virtual bool AskFrameDimension(int /*label*/, double /*current*/, double& /*value*/) { return false; }

  // ---- the editing, picking and text tools ---------------------------------------
  // The edit dialogs are offered a picked point in the order line, arc,
  // circle; true when one took it.
  virtual bool OfferEditPoint(TPointD /*p*/) { return false; }
  // Where an entity's Edit opens its dialog; none: nothing opens.
  virtual TEditHost* EditHost() { return nullptr; }
  // A dialog waiting in a picking state takes the picked point: translate,
  // rotate, scale, the mirror points, the polygon's position or corners, the
  // ellipse centre, the hole, the curve start. The dialog applies itself
  // where the state completes it. False when no dialog took the point
  // (none is waiting for it, or the polygon's second corner would give no
  // figure: the view then waits for another).
  virtual bool PointPicked(TToolState /*state*/, TPointD /*p*/) { return false; }
  // The frame's second corner: the marked text is fitted into the frame
  // with these corners.
  virtual void FitTextInFrame(TPointD /*corner1*/, TPointD /*corner2*/) {}
  // The layer of a text character at the point, −1 when none lies there.
  virtual int CharacterLayerAt(TPointD /*p*/) const { return -1; }
  // A new text line at the point, on the layer, in the colour, with the
  // text tool box's word spacing, direction and line spacing.
  virtual void StartTextLine(TPointD /*p*/, int /*layer*/, std::int16_t /*color*/) {}
  // Reset Activity hides the sketcher and ends a running stretch tool.
  virtual void EndSketchAndStretch() {}
  // The stretch tool (none when the window has none).
  virtual TStretchToolControl* StretchTool() { return nullptr; }
  // Reset Activity empties the find command's overlap and gap lists.
  virtual void ClearFindLists() {}
  // The measuring box and the sketcher (none when the window has none).
  virtual TMeasureToolControl* MeasureTool() { return nullptr; }
  virtual TSketchToolControl* SketchTool() { return nullptr; }
  // The cursor over a marking frame grip (its handle code; 0 none): the
  // size cursors, the text cursor over the labels, 15 "MoveNSEW" over the
  // move grip and 17 "ANCHOR" over the anchor.
  virtual void FrameCursorChanged(int /*handle*/) {}
};

// The marking frame as the mouse handlers use it. Until the frame exists
// the default is a frame that is never shown.
class TMarkingFrameControl {
 public:
  virtual ~TMarkingFrameControl() = default;
  virtual bool Shown() const { return false; }
  // Put around the extents and shown, or hidden.
  virtual void ShowAround(const TBox& /*extents*/) {}
  virtual void Hide() {}
  // The frame's world rectangle.
  virtual TBox Rect() const { return EmptyBox; }
  // The handle at a view pixel (1–8 corners and edges, 9 and 10 the width
  // and height labels, 11 and 12 the drag handles), 0 none; the anchor
  // counts when `withAnchor`.
  virtual int HitTest(int /*x*/, int /*y*/, bool /*withAnchor*/) const { return 0; }
  // The hover cursor over handles and labels.
  virtual void Hover(int /*x*/, int /*y*/) {}
  virtual void BeginDrag(int /*handle*/, TPointD /*p*/) {}
  virtual void DragHandle(int /*handle*/, TPointD /*p*/, bool /*shift*/) {}
  // Moves the handle to the point (from where it was taken up); with Shift
  // the opposite side moves the other way (symmetric about the centre).
  virtual void MoveHandle(int /*handle*/, TPointD /*from*/, TPointD /*to*/, bool /*shift*/) {}
  // Resizes with the bottom-left corner fixed.
  virtual void SetSize(double /*width*/, double /*height*/) {}
  // The marked entities follow the frame after the handle (or label) moved
  // it: proportionally (moves 11 and 12 by exactly 1), or stretched in the
  // handle's direction. False when nothing changed: the drop is no step.
  virtual bool ScaleMarkedToFrame(int /*handle*/) { return false; }
  virtual bool StretchMarkedToFrame(int /*handle*/) { return false; }
  virtual void SetAnchorManually(TPointD /*p*/) {}
  // The anchor point (the frame's reference point for other tools); none
  // while the frame is not shown, and the caller takes the centre of what
  // it works on instead.
  virtual std::optional<TPointD> ReferencePoint() const { return std::nullopt; }
  // The drag ended without a drop: the feedback goes.
  virtual void EndDrag() {}
};

}  // namespace qm
