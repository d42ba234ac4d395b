#pragma once
// The drafting tool box: which tool a left press in the view serves (mark,
// draw lines, arcs and circles, trim, blend, chamfer, delete, edit, place the
// anchor), the snap mode with its modifiers, the marking mode and the anchor
// menu.
//
// This is a state model of the buttons, menus and satellite boxes; the Qt
// form mirrors it: it builds one button per entry of DraftButtons(),
// forwards clicks and presses, and re-reads the button states, the pop-up
// menu, the mark glyph and the geometry when the change handler fires.
//
// The tool box changes only its own state. A click that concerns more than
// that (a tool, a snap button, marking, editing, delete, the anchor, the
// dialogs) is reported as a TToolChoice to one listener, the drafting
// controller, before anything changes; the controller runs the sequence
// over the drafting state and the undo list and tells the tool box, through
// the Show... operations, which buttons to show. The tool box never calls
// back into the controller while it changes.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "drafting/drafting_host.h"
#include "drafting/input_boxes.h"

namespace qm {

namespace platform {
class FormRegistry;
}

class TCadObj;

enum class TDraftButton : std::uint8_t {
  // The snap modes (one of them down at a time, all may be up).
  SBFree, SBEnd, SBMid, SBInter, SBCtr, SBTangent, SBNormal, SBXY, SBGrid,
  // The modifiers.
  SBdeltaXY, SBpolar, SBMidDist,
  // The tools (one of them down at a time, all may be up).
  LineDiag, LineHorz, LineVert, LineAngL,
  Arc3Pnts, Arc2PntR, ArcC2Pnt, ArcC2PtR,
  Circ3Pnts, Circ2PntR, CircCtrRad, CircCtrEdge,
  Trim1, Trim2, Blend, Chamfer, TrimBreak,
  btnTrash, btnMark, btnEdit,
  // Buttons of their own.
  Polygons, btnAnchor, btnText, Holes, SmartSearch, SBSketcher, BitBtn1,
  Count
};
inline constexpr std::size_t kDraftButtonCount = static_cast<std::size_t>(TDraftButton::Count);

struct TDraftButtonInfo {
  TDraftButton id;
  std::string_view name;  // the component name ("LineDiag")
  std::string_view hint;  // the hint exactly as shown; "" for the close button
  std::int16_t code;      // the tool code it selects (−1 Polygons), 0 for none
  std::int16_t snapMode;  // the snap mode of a snap button, 0 otherwise
};
const std::array<TDraftButtonInfo, kDraftButtonCount>& DraftButtons();
const TDraftButtonInfo& DraftButton(TDraftButton b);
// By hint (exact) or by component name; null when none has it.
const TDraftButtonInfo* FindDraftButton(std::string_view hintOrName);

// Tool codes besides those of the buttons.
inline constexpr std::int16_t kToolDelete = 161, kToolSetAnchor = 162;

// Marking modes and layer choices (the layout's numbers).
inline constexpr std::int32_t kMarkAllIn = 0, kMarkPartIn = 1, kMarkChained = 2;
inline constexpr std::int32_t kMarkActiveLayer = 1, kMarkAllLayers = 2;

enum class TToolBoxMenu : std::uint8_t { None, Mark, Anchor };

enum class TMarkMenuItem : std::uint8_t { MarkAllIn, MarkPartIn, MarkChain, ActiveLayer, AllLayers };
struct TMenuItemInfo {
  std::string_view name, caption;
  std::int32_t tag;  // the anchor position handed to the frame; 0 for Set Manually
};
const TMenuItemInfo& MarkMenuItem(TMarkMenuItem item);

enum class TAnchorItem : std::uint8_t {
  TopLeftItem, LeftItem, BottomLeftItem, TopItem, CenterItem, BottomItem, TopRightItem, RightItem,
  BottomRightItem, SetManuallyItem
};
const TMenuItemInfo& AnchorMenuItem(TAnchorItem item);

// What the user chose in the tool box.
enum class TToolChoiceKind : std::uint8_t {
  Tool,        // a drawing or editing tool (codes 101–154, the trim-between button) or Polygons
  Snap,        // a snap button, SBFree … SBGrid
  Mark,        // the mark button
  Edit,        // the edit button (down: editing starts)
  Delete,      // the delete button or the "&Delete" item (down: the tool is chosen)
  Anchor,      // the anchor button (down: the anchor is shown)
  AnchorItem,  // an item of the anchor menu
  Holes,
  Search,
  Sketcher,
  Text,
};
struct TToolChoice {
  TToolChoiceKind kind = TToolChoiceKind::Mark;
  TDraftButton button = TDraftButton::btnMark;
  // A button that toggles goes down with this choice.
  bool down = false;
  TAnchorItem anchorItem = TAnchorItem::BottomLeftItem;
};

// Who runs what the user chose (the drafting controller).
class TToolChoiceListener {
 public:
  virtual ~TToolChoiceListener() = default;
  virtual void ToolChosen(const TToolChoice& choice) = 0;
};

// A form's place on the screen, in pixels.
struct TFormRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const TFormRect&) const = default;
};

class TDraftToolBox {
 public:
  explicit TDraftToolBox(InputBoxes& boxes);
  TDraftToolBox(const TDraftToolBox&) = delete;
  TDraftToolBox& operator=(const TDraftToolBox&) = delete;

  // The one listener the choices go to; without one a choice only changes
  // the tool box's own buttons (ShowChoice).
  void SetListener(TToolChoiceListener* listener) { listener_ = listener; }
  // What the tool box reads of the window: whether the grid and the text
  // tool box are shown.
  void SetUi(const TDraftToolBoxUi* ui) { ui_ = ui; }
  InputBoxes& Boxes() const { return boxes_; }

  // ---- state -------------------------------------------------------------------
  std::int16_t ToolCode() const { return toolCode_; }
  std::int16_t SnapMode() const { return snapMode_; }
  TDraftButton LastSnapButton() const { return lastSnapButton_; }
  std::int32_t MarkMode() const { return markMode_; }
  std::int32_t MarkLayers() const { return markLayers_; }
  bool MidDistMode() const { return midDistMode_; }
  const std::string& StatusName() const { return statusName_; }
  std::int16_t FullHeight() const { return fullHeight_; }
  std::int32_t CompactHeight() const { return compactHeight_; }

  bool IsDown(TDraftButton b) const { return down_[Index(b)]; }
  bool IsEnabled(TDraftButton b) const {
    return OwnRulesEnable(b) && (b != TDraftButton::btnAnchor || anchorEnabled_) &&
           (b != TDraftButton::btnEdit || !textShown_);
  }
  // The tool box's own rules alone: the snap buttons while an editing tool
  // or the opposite-corners modifier is down, the grid's button while the
  // grid is hidden, the tools the program does not have. A window adds the
  // rules of the drawing and the window (the anchor with the marking frame,
  // editing while no text is written), which it takes from its command
  // table; IsEnabled adds the tool box's own view of those.
  bool OwnRulesEnable(TDraftButton b) const { return enabled_[Index(b)] && available_[Index(b)]; }
  TToolBoxMenu PopupMenu() const { return popup_; }
  // The glyph resource of the mark button for the mode and layer choice.
  std::string_view MarkGlyph() const;
  TAnchorItem CheckedAnchorItem() const { return anchorItem_; }

  // ---- buttons and menus ----------------------------------------------------------
  // A click on the button as the user makes it: false when the button is
  // disabled (nothing happens then). The modifiers (SBdeltaXY, SBpolar,
  // SBMidDist) and the close button change only the tool box and act at
  // once; every other button is reported to the listener.
  bool Click(TDraftButton b);
  // What a click on the button chooses; none for the buttons that act at
  // once.
  std::optional<TToolChoice> ChoiceOf(TDraftButton b) const;
  // A press on the mark button at (x, y) in its own pixels: the right button
  // makes the marking menu the pop-up menu; the left button on the pressed
  // button beyond its width from its top-left corner steps the marking mode
  // (all-in → part-in → chained → all-in) and answers true.
  bool PressMarkButton(int x, int y, bool rightButton);
  // Any press on the anchor button makes the anchor menu the pop-up menu.
  void PressAnchorButton();
  void ChooseMarkItem(TMarkMenuItem item);
  // Reported to the listener.
  void ChooseAnchorItem(TAnchorItem item);
  bool MarkItemChecked(TMarkMenuItem item) const;

  // ---- operations on its own state ----------------------------------------------------
  void UpdateSnapButtons();
  void ShowToolBoxes();
  void ShowToolBoxesByCode();
  // SnapMode := the mode of the snap button that is down, else 1; while
  // marking (the mark button down) it is 0: marking takes no points.
  void CurrentSnapMode();
  void SetMidDistMode(bool on);

  // ---- what the drafting controller shows after a choice ---------------------------------
  // A choice's own part alone: what the tool box shows when no controller
  // runs it.
  void ShowChoice(const TToolChoice& choice);
  // The satellite box of the tool goes above the tool box, right-aligned
  // with it.
  void PlaceToolBox(TDraftButton b);
  // The tool is chosen (codes 101–154, the trim-between button, Polygons):
  // its button down, the snap button it takes, its box shown, marking and
  // editing up, the tool code, the full height.
  void ShowTool(TDraftButton b);
  // A snap button (SBFree … SBGrid) was clicked.
  void ShowSnap(TDraftButton b);
  // Marking: the mark button down, no snap mode, editing up, ToolCode 0.
  void ShowMarking();
  // The edit button down (ToolCode 0) or up (the boxes follow the buttons,
  // the snap mode follows the snap buttons).
  void ShowEditButton(bool down);
  // The edit button was clicked: down, the middle snap; up, marking.
  void ShowEditChoice(bool down);
  // The delete tool: waiting for clicks (the middle snap, ToolCode 161) or
  // not (it deleted the marked entities at once); up, no tool name.
  void ShowDeleteTool(bool waiting);
  void ShowDeleteUp();
  void ShowAnchorButton(bool down);
  void ShowAnchorItem(TAnchorItem item);
  // The sketcher was toggled: the free snap, the compact height while shown.
  void ShowSketcher(bool shown);
  // The text tool box was toggled: the compact height.
  void ShowText(bool shown);
  // StatusName := the button's hint.
  void ShowStatusOf(TDraftButton b);
  // The edit dialog that editing keeps: the entity's class, or without an
  // entity the tool's (arcs, circles, anything else a line).
  TEditDialogKind EditDialogFor(const TCadObj* entity) const;

  // Reset Activity ends a drawing tool: the mark button down, editing off,
  // the snap buttons updated, ToolCode 0.
  void ReturnToMarking();
  // Reset Activity leaves a picking state: the trim-between button goes up,
  // the snap buttons updated, ToolCode 0, the boxes shown by code.
  void LeavePickingState();
  // A press on the frame's first drag handle forces the free snap.
  void ForceFreeSnap();
  // The anchor button is enabled exactly while the marking frame is shown.
  void SetAnchorEnabled(bool enabled);
  // A button whose tool the program does not have stays disabled, whatever
  // the other rules say; tools are available by default.
  void SetToolAvailable(TDraftButton b, bool available);
  bool ToolAvailable(TDraftButton b) const { return available_[Index(b)]; }
  // The buttons of the tools without an implementation in the drafting
  // controller and the main window: trim, blend, chamfer, trim-between,
  // entity editing, polygons, holes, the searcher, the sketcher and text.
  // They are shown disabled.
  static const std::vector<TDraftButton>& UnavailableTools();
  // The anchor was placed, or a double click ended the tool.
  void SetToolCode(std::int16_t code) {
    toolCode_ = code;
    Notify();
  }

  // ---- showing, hiding, geometry ----------------------------------------------------
  bool Visible() const { return visible_; }
  // Shown: the position is read from "DraftToolBox.Left"/"DraftToolBox.Top"
  // (the current one being the default), the height follows the text tool
  // box, the boxes are shown by code and the snap buttons updated.
  void OnShow(platform::FormRegistry& registry);
  // Hidden: the position is written back and the boxes follow the buttons.
  void OnHide(platform::FormRegistry& registry);
  const TFormRect& Bounds() const { return bounds_; }
  void MoveTo(int left, int top);
  // The client height that shows only the snap, modifier and marking rows
  // (the top of the first drawing-tool row), measured by the form.
  void SetCompactHeight(std::int32_t h) { compactHeight_ = h; }
  // The size of a satellite box as the form has it.
  void SetBoxSize(const TInputBox& box, int width, int height);
  // Where a satellite box was put last (its width included when the tool
  // box sets it); false when it was never placed.
  bool BoxPlacement(const TInputBox& box, TFormRect& rect) const;

  void SetOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }

  static constexpr int kClientWidth = 128, kClientHeight = 327;
  static constexpr int kMarkButtonWidth = 32;

 private:
  static std::size_t Index(TDraftButton b) { return static_cast<std::size_t>(b); }
  static bool IsSnapButton(TDraftButton b) { return b <= TDraftButton::SBGrid; }
  static bool IsToolButton(TDraftButton b) { return b >= TDraftButton::LineDiag && b <= TDraftButton::btnEdit; }
  void SetDown(TDraftButton b, bool down);
  void ClickSnapButton(TDraftButton b);
  void ClickXY();
  void ClickDelta(bool polar);
  bool EditingToolDown() const;
  void PlaceAbove(TInputBox& box, bool toolBoxWidth);
  void PlaceBelow(TInputBox& box, bool toolBoxWidth);
  void PlaceDeltaBoxesBelow();
  void HideDeltaBoxes();
  // A tool box that is not wired to a window sees no grid and no text
  // tool box.
  const TDraftToolBoxUi& Ui() const;
  void Notify() {
    if (onChange_) onChange_();
  }

  InputBoxes& boxes_;
  TToolChoiceListener* listener_ = nullptr;
  const TDraftToolBoxUi* ui_ = nullptr;

  std::int16_t toolCode_ = 0;
  std::int16_t snapMode_ = 1;
  TDraftButton lastSnapButton_ = TDraftButton::SBFree;
  std::int32_t markMode_ = kMarkChained;
  std::int32_t markLayers_ = kMarkAllLayers;
  bool midDistMode_ = false;
  std::string statusName_;
  std::int16_t fullHeight_ = kClientHeight;
  std::int32_t compactHeight_ = 150;
  TToolBoxMenu popup_ = TToolBoxMenu::Mark;
  TAnchorItem anchorItem_ = TAnchorItem::BottomLeftItem;

  std::array<bool, kDraftButtonCount> down_{};
  std::array<bool, kDraftButtonCount> enabled_{};
  std::array<bool, kDraftButtonCount> available_{};
  bool anchorEnabled_ = false;  // only while the marking frame is shown
  bool textShown_ = false;      // entities are not edited while text is written
  bool visible_ = false;
  TFormRect bounds_{0, 0, kClientWidth, kClientHeight};
  std::map<const TInputBox*, TFormRect> boxSizes_, placements_;
  std::function<void()> onChange_;
};

}  // namespace qm
