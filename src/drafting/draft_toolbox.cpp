/*
 * Keeps the drafting tool box's buttons, menus and satellite boxes as a state model that the form
 * reads back. Static tables describe each button and each mark-menu and anchor-menu item, and are
 * indexed by their enum values. Click turns a button into a TToolChoice through ChoiceOf and hands
 * it to the listener, or to ShowChoice when there is none. The Show... operations then set the
 * down and enabled flags, the snap mode, the tool code, and where the boxes sit and whether they
 * are shown. SetDown keeps at most one snap button and one tool button down, and UpdateSnapButtons
 * and CurrentSnapMode read those flags, so they run after the buttons are set. Notify calls the
 * change handler so the form can re-read the model.
 */
#include "drafting/draft_toolbox.h"

#include <algorithm>
#include <cmath>

#include "model/arc.h"
#include "model/circle.h"
#include "platform/registry.h"

namespace qm {

namespace {

using B = TDraftButton;

// DraftButton indexes this table by the enum value, so the rows must follow TDraftButton's order
// exactly. The code column is the tool code ShowTool stores. The last column is the snap mode that
// ClickSnapButton and CurrentSnapMode take.
constexpr std::array<TDraftButtonInfo, kDraftButtonCount> kButtons{{
    {B::SBFree, "SBFree", "Point freely", 0, 1},
    {B::SBEnd, "SBEnd", "Edge of entity", 0, 2},
    {B::SBMid, "SBMid", "Middle of entity", 0, 3},
    {B::SBInter, "SBInter", "Intersection point", 0, 4},
    {B::SBCtr, "SBCtr", "Center of entity", 0, 5},
    {B::SBTangent, "SBTangent", "Tangent to...", 0, 6},
    {B::SBNormal, "SBNormal", "Normal to...", 0, 7},
    {B::SBXY, "SBXY", "Enter XY coordinates", 0, 8},
    {B::SBGrid, "SBGrid", "Pick grid point", 0, 9},
    {B::SBdeltaXY, "SBdeltaXY", "Add delta XY", 0, 0},
    {B::SBpolar, "SBpolar", "Add delta polar", 0, 0},
    {B::SBMidDist, "SBMidDist", "Pick opposite corners", 0, 0},
    {B::LineDiag, "LineDiag", "Diagonal Straight Line", 101, 0},
    {B::LineHorz, "LineHorz", "Horizontal Line", 102, 0},
    {B::LineVert, "LineVert", "Vertical Line", 103, 0},
    {B::LineAngL, "LineAngL", "Line with Defined Length / Angle", 104, 0},
    {B::Arc3Pnts, "Arc3Pnts", "Arc Defined by 3 points", 121, 0},
    {B::Arc2PntR, "Arc2PntR", "Arc Defined by 2 Points and Radius", 122, 0},
    {B::ArcC2Pnt, "ArcC2Pnt", "Arc by Center, 1st point/rad and second", 123, 0},
    {B::ArcC2PtR, "ArcC2PtR", "Arc by Center, Radius and edges", 124, 0},
    {B::Circ3Pnts, "Circ3Pnts", "Circle by 3 Points", 141, 0},
    {B::Circ2PntR, "Circ2PntR", "Circle by 2 Points and Radius", 142, 0},
    {B::CircCtrRad, "CircCtrRad", "Circle by Center and Radius", 143, 0},
    {B::CircCtrEdge, "CircCtrEdge", "Circle by Center and Point on Edge", 144, 0},
    {B::Trim1, "Trim1", "Trim first entity with second entity", 151, 0},
    {B::Trim2, "Trim2", "Trim two entities", 152, 0},
    {B::Blend, "Blend", "Blend specified radius", 153, 0},
    {B::Chamfer, "Chamfer", "Chamfer specified length", 154, 0},
    {B::TrimBreak, "TrimBreak", "Trim all entities between two entities", 0, 0},
    {B::btnTrash, "btnTrash", "Delete Entities. Use Right Mouse to Set.", kToolDelete, 0},
    {B::btnMark, "btnMark", "Mark (Ctrl to add). Use right mouse to select marking mode.", 0, 0},
    {B::btnEdit, "btnEdit", "Edit Entity", 0, 0},
    {B::Polygons, "Polygons", "Frames and Polygons ...", -1, 0},
    {B::btnAnchor, "btnAnchor", "Show Anchor. Use Right Mouse to Set.", 0, 0},
    {B::btnText, "btnText", "Write text", 0, 0},
    {B::Holes, "Holes", "Obround and D-holes", 0, 0},
    {B::SmartSearch, "SmartSearch", "Searcher", 0, 0},
    {B::SBSketcher, "SBSketcher", "Sketcher", 0, 0},
    {B::BitBtn1, "BitBtn1", "", 0, 0},
}};

// Rows follow TMarkMenuItem's order, because MarkMenuItem indexes by the enum value.
constexpr std::array<TMenuItemInfo, 5> kMarkItems{{
    {"MarkAllIn", "&All-In Window", 0},
    {"MarkPartIn", "&Part-In Window", 1},
    {"MarkChain", "&Chained Entities", 2},
    {"ActiveLayer", "Active &Layer", 1},
    {"AllLayers", "All La&yers", 2},
}};

// Rows follow TAnchorItem's order, because AnchorMenuItem indexes by the enum value. The tag
// column is the anchor position the header describes.
constexpr std::array<TMenuItemInfo, 10> kAnchorItems{{
    {"TopLeftItem", "Top-L&eft", 7},
    {"LeftItem", "&Left", 8},
    {"BottomLeftItem", "B&ottom-Left", 1},
    {"TopItem", "&Top", 6},
    {"CenterItem", "&Center", 9},
    {"BottomItem", "&Bottom", 2},
    {"TopRightItem", "To&p-Right", 5},
    {"RightItem", "&Right", 4},
    {"BottomRightItem", "Bottom-R&ight", 3},
    {"SetManuallyItem", "Set &Manually", 0},
}};

// Covers the line, arc and circle codes (101–144). The editing tools (151–154), Polygons (−1),
// TrimBreak (0) and kToolDelete (161) all fall outside.
bool IsDrawingTool(std::int16_t code) { return code >= 101 && code <= 144; }

}  // namespace

// Gives the form one entry per button, in enum order, to build its buttons from.
const std::array<TDraftButtonInfo, kDraftButtonCount>& DraftButtons() { return kButtons; }

// Indexes without a bounds check, so b must be below TDraftButton::Count.
const TDraftButtonInfo& DraftButton(TDraftButton b) { return kButtons[static_cast<std::size_t>(b)]; }

// The empty-string check keeps an empty query from matching BitBtn1, whose hint is empty. Hints
// are searched before names, so a string that is one button's hint and another's name returns the
// first of these.
const TDraftButtonInfo* FindDraftButton(std::string_view hintOrName) {
  if (hintOrName.empty()) return nullptr;
  for (const TDraftButtonInfo& b : kButtons)
    if (b.hint == hintOrName) return &b;
  for (const TDraftButtonInfo& b : kButtons)
    if (b.name == hintOrName) return &b;
  return nullptr;
}

// Both lookups index without a bounds check and rely on the tables' row order.
const TMenuItemInfo& MarkMenuItem(TMarkMenuItem item) { return kMarkItems[static_cast<std::size_t>(item)]; }
const TMenuItemInfo& AnchorMenuItem(TAnchorItem item) { return kAnchorItems[static_cast<std::size_t>(item)]; }

// ---------------------------------------------------------------------------
// Construction and plumbing
// ---------------------------------------------------------------------------

TDraftToolBox::TDraftToolBox(InputBoxes& boxes) : boxes_(boxes) {
  // Every button starts enabled and available. UpdateSnapButtons and SetToolAvailable narrow this
  // later.
  enabled_.fill(true);
  available_.fill(true);
  // The tool box starts in marking with the free snap, matching snapMode_ = 1 and lastSnapButton_
  // = SBFree.
  down_[Index(B::SBFree)] = true;
  down_[Index(B::btnMark)] = true;
  // Until the form measures its boxes.
  for (TInputBox* box : boxes_.All()) boxSizes_[box] = {0, 0, kClientWidth, 60};
}

// Falls back to a default-built TDraftToolBoxUi when SetUi was never called or was given null.
const TDraftToolBoxUi& TDraftToolBox::Ui() const {
  static const TDraftToolBoxUi null;
  return ui_ ? *ui_ : null;
}

// Works like a radio group. Pressing a snap button (SBFree…SBGrid) lifts the other snap buttons,
// and pressing a tool button (LineDiag…btnEdit, which includes btnMark) lifts the other tools.
// Lifting a button, or pressing a modifier or one of the separate buttons, touches only that
// button. For example, SetDown(btnTrash, true) lifts btnMark.
void TDraftToolBox::SetDown(TDraftButton b, bool down) {
  if (down && (IsSnapButton(b) || IsToolButton(b))) {
    const bool snap = IsSnapButton(b);
    for (std::size_t i = 0; i < kDraftButtonCount; ++i) {
      const auto other = static_cast<TDraftButton>(i);
      if (snap ? IsSnapButton(other) : IsToolButton(other)) down_[i] = false;
    }
  }
  down_[Index(b)] = down;
}

// TrimBreak counts with the codes 151–154. While any of these is down, UpdateSnapButtons leaves
// only the end and middle snaps enabled.
bool TDraftToolBox::EditingToolDown() const {
  return IsDown(B::Trim1) || IsDown(B::Trim2) || IsDown(B::TrimBreak) || IsDown(B::Blend) || IsDown(B::Chamfer);
}

// markMode_ is clamped into the tables' range, so 5 picks the chained glyph and −1 the all-in
// glyph. Only kMarkActiveLayer (1) selects the active-layer set; any other value shows the
// all-layers glyph.
std::string_view TDraftToolBox::MarkGlyph() const {
  static constexpr std::string_view kAll[] = {"MARKALLALL", "MARKPARTALL", "MARKCHAINALL"};
  static constexpr std::string_view kActive[] = {"MARKALLACTIVE", "MARKPARTACTIVE", "MARKCHAINACTIVE"};
  const auto mode = static_cast<std::size_t>(std::clamp(markMode_, 0, 2));
  return markLayers_ == kMarkActiveLayer ? kActive[mode] : kAll[mode];
}

// Mode items and layer items are checked independently, so one of each can be checked at the same
// time.
bool TDraftToolBox::MarkItemChecked(TMarkMenuItem item) const {
  switch (item) {
    case TMarkMenuItem::MarkAllIn: return markMode_ == kMarkAllIn;
    case TMarkMenuItem::MarkPartIn: return markMode_ == kMarkPartIn;
    case TMarkMenuItem::MarkChain: return markMode_ == kMarkChained;
    case TMarkMenuItem::ActiveLayer: return markLayers_ == kMarkActiveLayer;
    case TMarkMenuItem::AllLayers: return markLayers_ == kMarkAllLayers;
  }
  // Reached only for a value outside the enum.
  return false;
}

// ---------------------------------------------------------------------------
// The rules
// ---------------------------------------------------------------------------

void TDraftToolBox::UpdateSnapButtons() {
  // Reads the tool buttons, so it must run after SetDown has set them.
  const bool editing = EditingToolDown();
  for (B b : {B::SBFree, B::SBCtr, B::SBInter, B::SBXY, B::SBdeltaXY, B::SBpolar, B::SBMidDist})
    enabled_[Index(b)] = !editing;
  // Tangent and normal stay off while the opposite-corners modifier is on.
  enabled_[Index(B::SBTangent)] = enabled_[Index(B::SBNormal)] = !editing && !midDistMode_;
  // End and middle stay enabled even while editing, because the editing tools and the delete tool
  // snap to them.
  enabled_[Index(B::SBEnd)] = enabled_[Index(B::SBMid)] = true;
  // The grid snap also needs the window to show the grid. Without a wired Ui it stays disabled.
  enabled_[Index(B::SBGrid)] = !editing && Ui().GridShown();
  Notify();
}

// Shows each satellite box from the tool buttons that are down, unlike ShowToolBoxesByCode, which
// goes by toolCode_.
void TDraftToolBox::ShowToolBoxes() {
  boxes_.LALineDlg.SetVisible(IsDown(B::LineAngL));
  boxes_.RadDlg.SetVisible(IsDown(B::Arc2PntR) || IsDown(B::ArcC2PtR) || IsDown(B::Circ2PntR) ||
                           IsDown(B::CircCtrRad));
  boxes_.BlenDlg.SetVisible(IsDown(B::Blend));
  boxes_.ChamfDlg.SetVisible(IsDown(B::Chamfer));
  Notify();
}

// Shows the same four boxes from toolCode_ instead of the buttons. It also shows the delta box
// whose modifier is down (XY before polar) and the absolute-XY box while SBXY is down.
void TDraftToolBox::ShowToolBoxesByCode() {
  const int c = toolCode_;
  boxes_.ChamfDlg.SetVisible(c == 154);
  boxes_.BlenDlg.SetVisible(c == 153);
  boxes_.RadDlg.SetVisible(c == 122 || c == 124 || c == 142 || c == 143);
  boxes_.LALineDlg.SetVisible(c == 104);
  if (IsDown(B::SBdeltaXY)) boxes_.XYDeltaDlg.Show();
  else if (IsDown(B::SBpolar)) boxes_.RTDeltaDlg.Show();
  else {
    boxes_.XYDeltaDlg.Hide();
    boxes_.RTDeltaDlg.Hide();
  }
  boxes_.XYAbsoluteDlg.SetVisible(IsDown(B::SBXY));
  Notify();
}

// Only the snaps from SBEnd onward are scanned, so SBFree and SBXY both leave mode 1. For example,
// SBTangent down gives 6, and btnMark down gives 0 whatever snap is down.
void TDraftToolBox::CurrentSnapMode() {
  std::int16_t mode = 1;
  if (IsDown(B::btnMark)) {
    mode = 0;
  } else {
    for (B b : {B::SBEnd, B::SBMid, B::SBInter, B::SBCtr, B::SBTangent, B::SBNormal, B::SBGrid})
      if (IsDown(b)) mode = DraftButton(b).snapMode;
  }
  snapMode_ = mode;
  Notify();
}

// The button mirrors the flag, and UpdateSnapButtons reapplies the tangent/normal rule at once.
void TDraftToolBox::SetMidDistMode(bool on) {
  midDistMode_ = on;
  down_[Index(B::SBMidDist)] = on;
  UpdateSnapButtons();
}

// An entity decides by its class (arc, circle, else line). Without one, toolCode_ decides. For
// example, 143 (CircCtrRad) gives Circle, and 104 or 0 gives Line.
TEditDialogKind TDraftToolBox::EditDialogFor(const TCadObj* entity) const {
  TEditDialogKind keep = TEditDialogKind::Line;
  if (entity) {
    if (TagCast<TCadArc>(entity)) keep = TEditDialogKind::Arc;
    else if (TagCast<TCadCirc>(entity)) keep = TEditDialogKind::Circle;
  } else if (toolCode_ >= 121 && toolCode_ <= 124) {
    keep = TEditDialogKind::Arc;
  } else if (toolCode_ >= 141 && toolCode_ <= 144) {
    keep = TEditDialogKind::Circle;
  }
  return keep;
}

// Going down clears toolCode_, and SetDown lifts the other tool buttons, btnMark included.
void TDraftToolBox::ShowEditButton(bool down) {
  if (down) {
    SetDown(B::btnEdit, true);
    toolCode_ = 0;
  } else {
    // Going up lifts only btnEdit, leaving any other tool button down. The boxes and the snap mode
    // are then recomputed from the buttons as they stand.
    ShowToolBoxes();
    down_[Index(B::btnEdit)] = false;
    CurrentSnapMode();
  }
  Notify();
}

// ---------------------------------------------------------------------------
// Placement of the satellite boxes
// ---------------------------------------------------------------------------

void TDraftToolBox::SetBoxSize(const TInputBox& box, int width, int height) {
  // Negative sizes are stored as 0. Only width and height are kept; the Place... helpers set the
  // position.
  boxSizes_[&box] = {0, 0, std::max(0, width), std::max(0, height)};
}

bool TDraftToolBox::BoxPlacement(const TInputBox& box, TFormRect& rect) const {
  auto it = placements_.find(&box);
  if (it == placements_.end()) return false;
  rect = it->second;
  return true;
}

// Bottom edge meets the tool box's top, and right edges align. For example, bounds at left 100,
// top 200, width 128 with a 60×40 box give top 160 and left 168. At tool-box width the left
// becomes 100. A left that would be negative is clamped to 0.
void TDraftToolBox::PlaceAbove(TInputBox& box, bool toolBoxWidth) {
  TFormRect r = boxSizes_[&box];
  if (toolBoxWidth) r.width = bounds_.width;
  r.top = bounds_.top - r.height;
  r.left = std::max(0, bounds_.left + bounds_.width - r.width);
  placements_[&box] = r;
}

// Top edge meets the tool box's bottom, and left edges align. There is no clamping here.
void TDraftToolBox::PlaceBelow(TInputBox& box, bool toolBoxWidth) {
  TFormRect r = boxSizes_[&box];
  if (toolBoxWidth) r.width = bounds_.width;
  r.top = bounds_.top + bounds_.height;
  r.left = bounds_.left;
  placements_[&box] = r;
}

void TDraftToolBox::PlaceDeltaBoxesBelow() {
  PlaceBelow(boxes_.XYDeltaDlg, false);
  PlaceBelow(boxes_.RTDeltaDlg, false);
}

// Lifting the buttons matters because ShowToolBoxesByCode would otherwise show the boxes again
// from them.
void TDraftToolBox::HideDeltaBoxes() {
  boxes_.XYDeltaDlg.Hide();
  boxes_.RTDeltaDlg.Hide();
  // The buttons follow their boxes, so that showing the boxes by the
  // buttons later does not bring them back unasked.
  down_[Index(B::SBdeltaXY)] = down_[Index(B::SBpolar)] = false;
}

// Only the position changes. Width and height keep their values.
void TDraftToolBox::MoveTo(int left, int top) {
  bounds_.left = left;
  bounds_.top = top;
  Notify();
}

// The stored position falls back to the current bounds. The height is compact while the window's
// text tool box shows.
void TDraftToolBox::OnShow(platform::FormRegistry& registry) {
  bounds_.left = registry.ReadInt("DraftToolBox.Left", bounds_.left);
  bounds_.top = registry.ReadInt("DraftToolBox.Top", bounds_.top);
  bounds_.height = Ui().TextToolBoxVisible() ? compactHeight_ : fullHeight_;
  visible_ = true;
  ShowToolBoxesByCode();
  UpdateSnapButtons();
}

// Clearing visible_ before ShowToolBoxes leaves the box visibility following the buttons for the
// next show.
void TDraftToolBox::OnHide(platform::FormRegistry& registry) {
  registry.WriteInt("DraftToolBox.Left", bounds_.left);
  registry.WriteInt("DraftToolBox.Top", bounds_.top);
  visible_ = false;
  ShowToolBoxes();
}

// ---------------------------------------------------------------------------
// Clicks and choices
// ---------------------------------------------------------------------------

std::optional<TToolChoice> TDraftToolBox::ChoiceOf(TDraftButton b) const {
  using K = TToolChoiceKind;
  // For the toggling buttons, down carries the state after the click, that is, the opposite of
  // IsDown now. SBdeltaXY, SBpolar, SBMidDist, BitBtn1 and Count return nothing, because Click
  // handles them itself.
  switch (b) {
    case B::SBFree: case B::SBEnd: case B::SBMid: case B::SBInter: case B::SBCtr:
    case B::SBTangent: case B::SBNormal: case B::SBXY: case B::SBGrid:
      return TToolChoice{K::Snap, b};
    case B::SBdeltaXY: case B::SBpolar: case B::SBMidDist: case B::BitBtn1: case B::Count:
      return std::nullopt;
    case B::btnMark: return TToolChoice{K::Mark, b};
    case B::btnEdit: return TToolChoice{K::Edit, b, !IsDown(b)};
    case B::btnTrash: return TToolChoice{K::Delete, b, !IsDown(b)};
    case B::btnAnchor: return TToolChoice{K::Anchor, b, !IsDown(b)};
    case B::Holes: return TToolChoice{K::Holes, b};
    case B::SmartSearch: return TToolChoice{K::Search, b};
    case B::SBSketcher: return TToolChoice{K::Sketcher, b};
    case B::btnText: return TToolChoice{K::Text, b};
    default: return TToolChoice{K::Tool, b};  // the drawing and editing tools, Polygons
  }
}

bool TDraftToolBox::Click(TDraftButton b) {
  // The Count guard comes first because IsEnabled indexes the flag arrays.
  if (b >= TDraftButton::Count || !IsEnabled(b)) return false;
  if (const std::optional<TToolChoice> choice = ChoiceOf(b)) {
    // Reported before anything changes here: the listener runs the choice
    // and says what to show.
    if (listener_) listener_->ToolChosen(*choice);
    else ShowChoice(*choice);
  } else {
    switch (b) {
      // Only the modifiers and BitBtn1 reach this switch, since Count was rejected above.
      case B::SBdeltaXY: ClickDelta(false); break;
      case B::SBpolar: ClickDelta(true); break;
      case B::SBMidDist: SetMidDistMode(!midDistMode_); break;
      default: visible_ = false; break;  // the close button
    }
  }
  Notify();
  return true;
}

// Goes through the listener like a click. Without a listener, only the checked item and possibly
// the tool code change.
void TDraftToolBox::ChooseAnchorItem(TAnchorItem item) {
  const TToolChoice choice{TToolChoiceKind::AnchorItem, B::btnAnchor, false, item};
  if (listener_) listener_->ToolChosen(choice);
  else ShowChoice(choice);
  Notify();
}

void TDraftToolBox::ShowChoice(const TToolChoice& choice) {
  using K = TToolChoiceKind;
  switch (choice.kind) {
    case K::Tool:
      // Placing comes before ShowTool, which shows the boxes, so a box is never shown at its old
      // place.
      PlaceToolBox(choice.button);
      ShowTool(choice.button);
      break;
    case K::Snap: ShowSnap(choice.button); break;
    case K::Mark: ShowMarking(); break;
    case K::Edit:
      ShowEditButton(choice.down);
      ShowEditChoice(choice.down);
      break;
    case K::Delete:
      // Going down here always means waiting for clicks. Going up clears the status name.
      if (choice.down) ShowDeleteTool(true);
      else ShowDeleteUp();
      UpdateSnapButtons();
      break;
    case K::Anchor: ShowAnchorButton(choice.down); break;
    case K::AnchorItem: ShowAnchorItem(choice.anchorItem); break;
    case K::Holes: case K::Search: UpdateSnapButtons(); break;
    // Without a window there is neither a sketcher nor a text tool box.
    case K::Sketcher: ShowSketcher(false); break;
    case K::Text:
      ShowMarking();
      ShowText(false);
      break;
  }
}

// ---------------------------------------------------------------------------
// What a choice shows
// ---------------------------------------------------------------------------

void TDraftToolBox::PlaceToolBox(TDraftButton b) {
  // Only the radius, length/angle, blend and chamfer tools have boxes. Every other button leaves
  // the placements unchanged.
  if (b == B::LineAngL) PlaceAbove(boxes_.LALineDlg, false);
  if (b == B::Arc2PntR || b == B::ArcC2PtR || b == B::Circ2PntR || b == B::CircCtrRad) PlaceAbove(boxes_.RadDlg, true);
  if (b == B::Blend) PlaceAbove(boxes_.BlenDlg, true);
  if (b == B::Chamfer) PlaceAbove(boxes_.ChamfDlg, true);
}

void TDraftToolBox::ShowTool(TDraftButton b) {
  const TDraftButtonInfo& info = DraftButton(b);
  const std::int16_t code = info.code;
  popup_ = TToolBoxMenu::None;
  statusName_ = std::string(info.hint);
  // Pressing btnMark lifts whatever tool was down. It is lifted again further on, so in the end no
  // tool button is down.
  if (b == B::Polygons) {
    // No tool button stays down; the snap button chosen last goes down.
    SetDown(B::btnMark, true);
    UpdateSnapButtons();
    SetDown(lastSnapButton_, true);
  } else {
    SetDown(b, true);
    UpdateSnapButtons();
    // Lines, arcs and circles snap as the user last chose; the editing
    // tools snap to ends (and that becomes the last choice, so a drawing
    // tool chosen next keeps it).
    if (IsDrawingTool(code)) {
      SetDown(lastSnapButton_, true);
      if (lastSnapButton_ != B::SBXY) boxes_.XYAbsoluteDlg.Hide();
    } else {
      SetDown(B::SBEnd, true);
      lastSnapButton_ = B::SBEnd;
      boxes_.XYAbsoluteDlg.Hide();
      HideDeltaBoxes();
    }
  }
  ShowToolBoxes();
  // btnMark must be up before ShowEditButton(false) runs CurrentSnapMode, or the snap mode would
  // come out 0.
  down_[Index(B::btnMark)] = false;
  // Editing is off: the snap mode now follows the snap button that is down.
  ShowEditButton(false);
  // Set after the edit button goes up. For Polygons this stores −1.
  toolCode_ = code;
  bounds_.height = fullHeight_;
  PlaceDeltaBoxesBelow();
  Notify();
}

void TDraftToolBox::ShowSnap(TDraftButton b) {
  if (b == B::SBXY) ClickXY();
  else ClickSnapButton(b);
  Notify();
}

// Unlike ForceFreeSnap, this also records the button as the last snap choice and closes the
// absolute-XY box.
void TDraftToolBox::ClickSnapButton(TDraftButton b) {
  SetDown(b, true);
  snapMode_ = DraftButton(b).snapMode;
  lastSnapButton_ = b;
  boxes_.XYAbsoluteDlg.Hide();
}

void TDraftToolBox::ClickXY() {
  if (!IsDown(B::SBXY)) {
    SetDown(B::SBXY, true);
    // The SBXY entry's snap mode.
    snapMode_ = 8;
    lastSnapButton_ = B::SBXY;
    // The box sits to the left of the tool box with its top aligned. For example, left 100 and box
    // width 90 give 10, and left 50 gives 0 after clamping.
    TFormRect r = boxSizes_[&boxes_.XYAbsoluteDlg];
    r.top = bounds_.top;
    r.left = std::max(0, bounds_.left - r.width);
    placements_[&boxes_.XYAbsoluteDlg] = r;
    boxes_.XYAbsoluteDlg.Show();
  } else {
    // Going up leaves no point source: the free snap takes over.
    down_[Index(B::SBXY)] = false;
    boxes_.XYAbsoluteDlg.Hide();
    ClickSnapButton(B::SBFree);
  }
}

void TDraftToolBox::ClickDelta(bool polar) {
  const B self = polar ? B::SBpolar : B::SBdeltaXY;
  const B other = polar ? B::SBdeltaXY : B::SBpolar;
  TInputBox& box = polar ? static_cast<TInputBox&>(boxes_.RTDeltaDlg) : boxes_.XYDeltaDlg;
  TInputBox& otherBox = polar ? static_cast<TInputBox&>(boxes_.XYDeltaDlg) : boxes_.RTDeltaDlg;
  // The two delta modifiers exclude each other. Pressing one lifts the other and hides its box,
  // then this one toggles. Going down places its box below the tool box at tool-box width.
  const bool down = !IsDown(self);
  down_[Index(self)] = down;
  otherBox.Hide();
  down_[Index(other)] = false;
  if (down) {
    PlaceBelow(box, true);
    box.Show();
  } else {
    box.Hide();
  }
}

// Zeroing the snap mode first agrees with CurrentSnapMode, which ShowEditButton(false) runs with
// btnMark down.
void TDraftToolBox::ShowMarking() {
  popup_ = TToolBoxMenu::Mark;
  SetDown(B::btnMark, true);
  snapMode_ = 0;
  UpdateSnapButtons();
  ShowToolBoxes();
  ShowEditButton(false);
  toolCode_ = 0;
  Notify();
}

bool TDraftToolBox::PressMarkButton(int x, int y, bool rightButton) {
  if (rightButton) {
    popup_ = TToolBoxMenu::Mark;
    Notify();
    return false;
  }
  // Only a left press on the already pressed button counts, and only more than 32 pixels from the
  // corner. For example, (20, 30) is about 36.1 away and steps the mode, while (20, 20), about
  // 28.3 away, does not.
  if (!IsDown(B::btnMark) || !(std::hypot(x, y) > kMarkButtonWidth)) return false;
  // Cycles 0 → 1 → 2 → 0, that is, all-in, part-in, chained.
  markMode_ = (markMode_ + 1) % 3;
  Notify();
  return true;
}

void TDraftToolBox::ChooseMarkItem(TMarkMenuItem item) {
  switch (item) {
    case TMarkMenuItem::MarkAllIn: markMode_ = kMarkAllIn; break;
    case TMarkMenuItem::MarkPartIn: markMode_ = kMarkPartIn; break;
    case TMarkMenuItem::MarkChain: markMode_ = kMarkChained; break;
    case TMarkMenuItem::ActiveLayer: markLayers_ = kMarkActiveLayer; break;
    case TMarkMenuItem::AllLayers: markLayers_ = kMarkAllLayers; break;
  }
  Notify();
}

void TDraftToolBox::ShowEditChoice(bool down) {
  statusName_ = std::string(DraftButton(B::btnEdit).hint);
  // When editing starts, the snap goes to middle: btnEdit is down, so CurrentSnapMode yields
  // SBMid's 3. When it ends, btnMark goes down, which yields 0.
  SetDown(down ? B::SBMid : B::btnMark, true);
  CurrentSnapMode();
  UpdateSnapButtons();
  Notify();
}

// Pressing btnTrash lifts btnMark and any other tool button.
void TDraftToolBox::ShowDeleteTool(bool waiting) {
  popup_ = TToolBoxMenu::Mark;
  statusName_ = std::string(DraftButton(B::btnTrash).hint);
  SetDown(B::btnTrash, true);
  if (waiting) {
    SetDown(B::SBMid, true);
    snapMode_ = 3;
    // CurrentSnapMode, run here, again reads SBMid's 3, since btnMark is up. toolCode_ is set
    // afterwards because ShowEditButton does not touch it when lifting.
    ShowEditButton(false);
    toolCode_ = kToolDelete;
  } else {
    // Going down and straight up leaves no tool button down, because btnMark was already lifted by
    // the press.
    down_[Index(B::btnTrash)] = false;  // the tool ended at once
  }
  Notify();
}

void TDraftToolBox::ShowDeleteUp() {
  popup_ = TToolBoxMenu::Mark;
  down_[Index(B::btnTrash)] = false;
  statusName_.clear();
  Notify();
}

void TDraftToolBox::ShowAnchorButton(bool down) {
  popup_ = TToolBoxMenu::Anchor;
  down_[Index(B::btnAnchor)] = down;
  Notify();
}

void TDraftToolBox::PressAnchorButton() {
  popup_ = TToolBoxMenu::Anchor;
  Notify();
}

// IsEnabled reads this for btnAnchor alone, on top of the tool box's own rules.
void TDraftToolBox::SetAnchorEnabled(bool enabled) {
  anchorEnabled_ = enabled;
  Notify();
}

void TDraftToolBox::SetToolAvailable(TDraftButton b, bool available) {
  // Ignores out-of-range buttons instead of indexing past the array.
  if (b >= TDraftButton::Count) return;
  available_[Index(b)] = available;
  Notify();
}

// Built once on first use, holding the sketcher and text buttons.
const std::vector<TDraftButton>& TDraftToolBox::UnavailableTools() {
  static const std::vector<TDraftButton> kTools = {B::SBSketcher, B::btnText};
  return kTools;
}

// Any other item only records which item is checked and leaves toolCode_ as it is.
void TDraftToolBox::ShowAnchorItem(TAnchorItem item) {
  anchorItem_ = item;
  // Set Manually: the next click places the anchor; the snap mode stays.
  if (item == TAnchorItem::SetManuallyItem) toolCode_ = kToolSetAnchor;
  Notify();
}

void TDraftToolBox::ShowSketcher(bool shown) {
  popup_ = TToolBoxMenu::None;
  statusName_ = std::string(DraftButton(B::SBSketcher).hint);
  // The free snap is chosen before the buttons are updated, so lastSnapButton_ becomes SBFree as
  // well.
  ClickSnapButton(B::SBFree);
  down_[Index(B::SBSketcher)] = shown;
  UpdateSnapButtons();
  ShowToolBoxes();
  bounds_.height = shown ? compactHeight_ : fullHeight_;
  Notify();
}

void TDraftToolBox::ShowText(bool shown) {
  // The height is compact whether the text tool box is shown or hidden. textShown_ also disables
  // the edit button through IsEnabled.
  PlaceDeltaBoxesBelow();
  bounds_.height = compactHeight_;
  statusName_ = std::string(DraftButton(B::btnText).hint);
  down_[Index(B::btnText)] = shown;
  textShown_ = shown;
  Notify();
}

void TDraftToolBox::ShowStatusOf(TDraftButton b) {
  statusName_ = std::string(DraftButton(b).hint);
  Notify();
}

// ---------------------------------------------------------------------------
// For the drafting controller
// ---------------------------------------------------------------------------

void TDraftToolBox::ReturnToMarking() {
  // btnMark goes down before ShowEditButton(false), so the recomputed snap mode is 0.
  SetDown(B::btnMark, true);
  ShowEditButton(false);
  UpdateSnapButtons();
  toolCode_ = 0;
  Notify();
}

void TDraftToolBox::LeavePickingState() {
  // Lifting TrimBreak directly lets UpdateSnapButtons re-enable the snaps. With code 0,
  // ShowToolBoxesByCode then hides the four tool boxes.
  down_[Index(B::TrimBreak)] = false;
  UpdateSnapButtons();
  toolCode_ = 0;
  ShowToolBoxesByCode();
}

// The snap mode is set directly and lastSnapButton_ is kept, so a later drawing tool still
// restores the user's own snap.
void TDraftToolBox::ForceFreeSnap() {
  SetDown(B::SBFree, true);
  snapMode_ = 1;
  Notify();
}

}  // namespace qm
