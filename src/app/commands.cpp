/*
 * Holds the table of commands (one constant row per TCommandId, giving its menu place, caption,
 * keys, tool button, feature, enable and check rules, flags and script verb) and the table of
 * tool-box buttons, each checked at compile time to sit in the order of its ids. Lookups go by id
 * directly, or by item name, button name, button tag or verb through a linear scan that returns
 * the first match. ComputeCommandStates turns one snapshot of facts into the enabled, checked and
 * visible state of every command and every tool button, from the same rules. Hints and action
 * names are taken from the captions.
 */
#include "app/commands.h"

#include <algorithm>
#include <cstdio>

#include "app/actions.h"
#include "drafting/draft_toolbox.h"
#include "text/tools/text_buttons.h"

namespace qm::app {

namespace {

using C = TCommandId;
using M = TMenu;
using F = TFeature;
using E = TEnableRule;
using K = TCheckRule;

// A row: id, menu, item, caption, shortcut, button, button tag, own hint,
// feature, records; enabled when, checked when, flags, script verb.
constexpr std::array<TCommand, kCommandCount> kTable{{
    {C::FileNew, M::File, "FileNewItem", "&New", "Ctrl+N", "SBFileNew", 9, "", F::Shell, true,
     E::Always, K::None, 0, "new"},
    {C::FileOpen, M::File, "FileOpenItem", "&Open", "Ctrl+O", "SBFileOpen", 10, "", F::Shell, true,
     E::Always, K::None, 0, "open"},
    {C::FileSave, M::File, "FileSaveItem", "&Save", "Ctrl+S", "SBFileSave", 11, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::FileSaveAs, M::File, "FileSaveAsItem", "Save &As...", "", "SBFileSaveAs", 12, "", F::Shell, false,
     E::NotEmpty, K::None, kSeparatorAfter, "save"},
    {C::FilePrint, M::File, "FilePrintItem", "&Print ...", "", "SBPrint", 13, "", F::Printing, false,
     E::Always, K::None, 0, ""},
    {C::FilePrinterSetup, M::File, "FilePrinterSetupItem", "Print Setup...", "", "SBPrinterSetup", 14, "",
     F::Printing, false,
     E::Always, K::None, kSeparatorAfter, ""},
    {C::FileExit, M::File, "FileExitItem", "E&xit", "Alt+F4", "SBExit", 15, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::RecentFile1, M::File, "N1File1", "", "Ctrl+1", "", 0, "", F::Shell, true,
     E::RecentShown, K::None, 0, ""},
    {C::RecentFile2, M::File, "N1File2", "", "Ctrl+2", "", 0, "", F::Shell, true,
     E::RecentShown, K::None, 0, ""},
    {C::RecentFile3, M::File, "N1File3", "", "Ctrl+3", "", 0, "", F::Shell, true,
     E::RecentShown, K::None, 0, ""},
    {C::RecentFile4, M::File, "N1File4", "", "Ctrl+4", "", 0, "", F::Shell, true,
     E::RecentShown, K::None, 0, ""},
    {C::RecentFile5, M::File, "N1File5", "", "Ctrl+5", "", 0, "", F::Shell, true,
     E::RecentShown, K::None, kSeparatorAfter, ""},

    {C::Undo, M::Edit, "UndoItem", "&Undo", "Alt+Backspace", "SBUndo", 16, "", F::Shell, false,
     E::CanUndo, K::None, 0, "undo"},
    {C::Redo, M::Edit, "RedoItem", "&Redo", "Shift+Alt+Backspace", "SBRedo", 17, "", F::Shell, false,
     E::CanRedo, K::None, kSeparatorAfter, "redo"},
    {C::Cut, M::Edit, "CutItem", "Cu&t", "Ctrl+X", "SBCut", 31, "", F::Exchange, true,
     E::Marked, K::None, 0, "cut"},
    {C::Copy, M::Edit, "CopyItem", "&Copy", "Ctrl+C", "SBCopy", 32, "", F::Exchange, false,
     E::Marked, K::None, 0, "copy"},
    {C::Paste, M::Edit, "PasteItem", "&Paste", "Ctrl+V", "SBPaste", 33, "", F::Exchange, true,
     E::Always, K::None, 0, "paste"},
    // The "Delete" button selects the delete tool, as the menu item does.
    {C::Delete, M::Edit, "DeleteItem", "&Delete", "Del", "SBDelete", 34, "Delete", F::DraftTools, true,
     E::Always, K::None, kSeparatorAfter, "delete"},
    {C::UnmarkAll, M::Edit, "UnmarkAllItem", "&Unmark All", "Ctrl+U", "SBUnmarkAll", 44, "", F::Marking, false,
     E::Marked, K::None, 0, "unmark"},
    {C::ResetActivity, M::Edit, "EscapeItem", "&Reset Activity", "Esc", "SBResetActivity", 56, "Reset Activity",
     F::Shell, false,
     E::Always, K::None, kSeparatorAfter, "escape"},
    {C::ChainMarked, M::Edit, "ChainMarked1", "&Chain Marked", "F7", "", 0, "", F::Exchange, false,
     E::Always, K::None, kKeyOnly, "chain-marked"},
    {C::Measure, M::Edit, "MeasureItem", "&Measure", "", "SBMeasure", 41, "", F::Measure, false,
     E::Always, K::MeasureActive, 0, "measure"},

    {C::ZoomAll, M::View, "ZoomAllItem", "Zoom &All", "Ctrl+A", "SBZoomAll", 20, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::ZoomDouble, M::View, "ZoomDoubleItem", "Zoom &Double", "Ctrl+D", "SBZoomDouble", 18, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::ZoomHalf, M::View, "ZoomHalfItem", "Zoom &Half", "Ctrl+H", "SBZoomHalf", 19, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::ZoomWindow, M::View, "ZoomWindowItem", "Zoom &Window", "Ctrl+W", "SBZoomWindow", 22, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::ZoomPrevious, M::View, "ZoomPreviousItem", "Zoom &Previous", "Ctrl+P", "SBZoomPrev", 21, "", F::Shell,
     false,
     E::Always, K::None, 0, ""},
    {C::ZoomSelected, M::View, "ZoomSelectedItem", "Zoom S&elected", "Ctrl+E", "SBZoomSelected", 23, "", F::Shell,
     false,
     E::Always, K::None, kSeparatorAfter, ""},
    {C::ViewFilled, M::View, "ViewFilledItem", "&Filled", "", "", 0, "", F::Shell, false,
     E::Always, K::Filled, 0, ""},
    {C::ViewGrid, M::View, "ViewGridItem", "&Grid ...", "", "SBGrid", 42, "", F::Grid, false,
     E::Always, K::None, kSeparatorAfter | kHasSettings, "grid"},
    {C::ViewDraftToolBox, M::View, "ViewDraftToolBoxItem", "Draft ToolBox ...", "F9", "SBViewToolbox", 35, "",
     F::DraftTools, false,
     E::Always, K::None, 0, ""},
    {C::ViewTextToolBox, M::View, "ViewTextToolBoxItem", "&Text Parameters ...", "F6", "SBTextToolBox", 40, "",
     F::Text, false,
     E::NoSketcher, K::TextOpen, 0, ""},
    {C::ViewFontEditor, M::View, "ViewFontEditorItem", "&Font Editor ...", "", "SBFontEditor", 43, "",
     F::FontEditor, false,
     E::NoText, K::FontEditorShown, kSeparatorAfter, ""},
    {C::Arrows, M::View, "Arrows1", "&Arrows", "", "SBArrowsOnOff", 57, "Show Arrows", F::Shell, false,
     E::Always, K::Arrows, 0, ""},
    {C::ShowPicture, M::View, "Background1", "&Show Picture On/Off", "Ctrl+B", "SBShowPict", 58, "Show Picture",
     F::Picture, false,
     E::Picture, K::PictureShown, 0, ""},

    {C::AddLayer, M::Layers, "AddLayerItem", "&Add Layer", "", "SBAddLayer", 49, "", F::Shell, true,
     E::Always, K::None, 0, ""},
    {C::EmptyLayer, M::Layers, "DeleteEntitiesItem", "&Empty Layer ...", "Ctrl+Del", "SBClearLayer", 45, "",
     F::Shell, true,
     E::HasLayer, K::None, kSeparatorAfter, ""},
    {C::ShowAllLayers, M::Layers, "ShowAllLayersItem", "&Show All Layers", "", "SBshowAllLayers", 48, "", F::Shell,
     false,
     E::Always, K::None, 0, ""},
    {C::HideAllLayers, M::Layers, "HideAllLayersItem", "&Hide All Layers", "", "SBHideAllLayers", 46, "", F::Shell,
     false,
     E::Always, K::None, 0, ""},
    {C::ShowActiveLayer, M::Layers, "ShowActiveLayerItem", "Show &Active Layer Only", "", "SBShowActiveLayer", 47,
     "", F::Shell, false,
     E::Always, K::None, 0, ""},

    {C::Combine, M::Transform, "CombineItem", "&Combine ...", "", "SBCombine", 55, "", F::Processing, true,
     E::MarkedNoTextLayer, K::None, kSeparatorAfter | kHasSettings, "combine"},
    {C::Translate, M::Transform, "TranslateItem", "&Translate ...", "", "SBTranslate", 36, "", F::Transforms, true,
     E::Marked, K::None, kHasSettings, "translate"},
    {C::Rotate, M::Transform, "RotateItem", "&Rotate ...", "", "SBRotate", 37, "", F::Transforms, true,
     E::Marked, K::None, kHasSettings, "rotate"},
    {C::Scale, M::Transform, "ScaleItem", "&Scale ...", "", "SBScale", 38, "", F::Transforms, true,
     E::Marked, K::None, kHasSettings, "scale"},
    {C::Mirror, M::Transform, "MirrorItem", "&Mirror ...", "", "SBMirror", 39, "", F::Transforms, true,
     E::Marked, K::None, kSeparatorAfter | kHasSettings, "mirror"},
    {C::Stretch, M::Transform, "StretchItem", "Stret&ch ...", "", "SBStretch", 50, "", F::Stretch, true,
     E::MarkedNoText, K::None, kHasSettings, "stretch"},
    {C::Parallel, M::Transform, "ParallelItem", "&Parallel ...", "", "SBParallel", 52, "", F::Processing, true,
     E::MarkedNoText, K::None, kHasSettings, "parallel"},
    {C::Ridge, M::Transform, "RidgeItem", "R&idge", "", "SBRidge", 53, "", F::Processing, true,
     E::MarkedNoText, K::None, 0, "ridge"},
    {C::Shadow, M::Transform, "ShadowItem", "S&hadow...", "", "SBshadow", 51, "", F::Processing, true,
     E::MarkedNoText, K::None, kHasSettings, "shadow"},

    {C::SystemSorvel, M::System, "SystemSorvelItem", "&Sorvel", "", "SBSorvel", 1, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::SystemImgel, M::System, "SystemImgelItem", "&Imgel", "", "SBImgel", 4, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::SystemTornak, M::System, "SystemTornakItem", "&Tornak", "", "SBTornak", 3, "", F::Shell, false,
     E::Always, K::None, kSeparatorAfter, ""},
    // Toolpaths have no tool button: stored toolbars keep their 50 tags.
    {C::Toolpath, M::System, "ToolpathItem", "Tool&path ...", "Alt+P", "", 0, "", F::Toolpath, false,
     E::MarkedOrVisible, K::None, kSeparatorAfter | kHasSettings, "toolpath"},
    {C::CustomizeToolbars, M::System, "CustomizeToolbars", "&Customize Toolbars ...", "", "", 0, "", F::Shell,
     false,
     E::Always, K::None, 0, ""},
    {C::SystemOptions, M::System, "SystemOptionsItem", "&Options ...", "", "SBoptions", 54, "", F::Shell, false,
     E::Always, K::None, 0, ""},

    {C::HelpContents, M::Help, "HelpContentsItem", "&Contents ...", "", "SBHelp", 26, "", F::Shell, false,
     E::Always, K::None, 0, ""},
    {C::HelpSearch, M::Help, "HelpSearchforItem", "&Search for Help On ...", "", "SBHelpSearch", 27, "", F::Shell,
     false,
     E::Always, K::None, 0, ""},
    {C::HelpHowToUse, M::Help, "HelpHowToUseHelpItem", "&How to Use Help ...", "", "SBHelpOnHelp", 28, "",
     F::Shell, false,
     E::Always, K::None, kSeparatorAfter, ""},
    {C::HelpAbout, M::Help, "HelpAboutItem", "&About ...", "", "SBAbout", 25, "", F::Shell, false,
     E::Always, K::None, 0, ""},

    {C::LayerVisible, M::LayerPopup, "LayerVisibleItem", "&Visible", "", "", 0, "", F::Shell, true,
     E::HasLayer, K::ActiveLayerVisible, 0, ""},
    {C::LayerSetColor, M::LayerPopup, "LayerColorItem", "Set &Color", "", "", 0, "", F::Shell, true,
     E::HasLayer, K::None, kHasSettings, "layercolor"},
    {C::LayerSetName, M::LayerPopup, "LayerNameItem", "Set Name ...", "", "", 0, "", F::Shell, true,
     E::HasLayer, K::None, kSeparatorAfter, ""},
    {C::LayerAdd, M::LayerPopup, "LayerAddItem", "Add Layer", "", "", 0, "", F::Shell, true,
     E::Always, K::None, kSeparatorAfter, ""},
    {C::LayerRemove, M::LayerPopup, "LayerRemoveItem", "Remove!", "", "", 0, "", F::Shell, true,
     E::SeveralLayers, K::None, 0, ""},

    // The text tool box's "Stack Wizard" button (SBExplode); the wizard's
    // pages are its settings, "stack begin" … "stack ok" their words.
    {C::StackWizard, M::NoMenu, "StackWizardItem", "Stack Wizard", "", "", 0, "", F::Stacks, true,
     E::TextMarked, K::None, kHasSettings, "stack"},
}};

// Command(id) and ComputeCommandStates index kTable by the id's value, so row i must carry id i. A
// row out of place or left out fails the static_assert below at compile time, rather than letting
// an id answer with another command's row.
constexpr bool TableInOrder() {
  for (std::size_t i = 0; i < kTable.size(); ++i)
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  return true;
}
static_assert(TableInOrder(), "the command table follows TCommandId");

// Gathers the button tags in ascending order by trying each tag from 1 to 99 against every row.
// Rows without a button carry 0 and are never taken. With the present rows exactly 50 tags match,
// so the array is full and starts 1, 3, 4, 9, 10. A tag shared by two rows would be taken twice.
constexpr std::array<std::int32_t, 50> CollectTags() {
  std::array<std::int32_t, 50> tags{};
  std::size_t n = 0;
  for (std::int32_t t = 1; t < 100; ++t)
    for (const auto& c : kTable)
      if (c.buttonTag == t) tags[n++] = t;
  return tags;
}
// Evaluated once at compile time; ButtonTags hands out this array.
constexpr std::array<std::int32_t, 50> kButtonTags = CollectTags();

// The tool boxes' buttons: box, button, feature; enabled when.
constexpr std::uint8_t D(TDraftButton b) { return static_cast<std::uint8_t>(b); }
// T, like D above, stores a button's enum value as the byte kept in a row's `button` field;
// ToolButtonsInOrder reads it back as the row's place.
constexpr std::uint8_t T(text::TTextButton b) { return static_cast<std::uint8_t>(b); }
using DB = TDraftButton;
using TB = text::TTextButton;
// Short names for the two boxes, so each row below fits on half a line.
constexpr TToolBox kDraft = TToolBox::Draft, kText = TToolBox::Text;
// One row per tool-box button: every drafting button first, then every text button, each box in
// the order of its enum. ToolButton indexes this array by the enum value, and ComputeCommandStates
// keeps the same index in toolButtons. A button is enabled only when its feature is on and its
// rule holds. Enabled is called here with row 0, so RecentShown would always answer false for a
// button.
constexpr std::array<TToolButtonRow, kToolButtonCount> kToolButtons{{
    // The snap modes and their modifiers.
    {kDraft, D(DB::SBFree), F::DraftTools, E::Always},    {kDraft, D(DB::SBEnd), F::DraftTools, E::Always},
    {kDraft, D(DB::SBMid), F::DraftTools, E::Always},     {kDraft, D(DB::SBInter), F::DraftTools, E::Always},
    {kDraft, D(DB::SBCtr), F::DraftTools, E::Always},     {kDraft, D(DB::SBTangent), F::DraftTools, E::Always},
    {kDraft, D(DB::SBNormal), F::DraftTools, E::Always},  {kDraft, D(DB::SBXY), F::DraftTools, E::Always},
    {kDraft, D(DB::SBGrid), F::DraftTools, E::Always},    {kDraft, D(DB::SBdeltaXY), F::DraftTools, E::Always},
    {kDraft, D(DB::SBpolar), F::DraftTools, E::Always},   {kDraft, D(DB::SBMidDist), F::DraftTools, E::Always},
    // The tools.
    {kDraft, D(DB::LineDiag), F::DraftTools, E::Always},  {kDraft, D(DB::LineHorz), F::DraftTools, E::Always},
    {kDraft, D(DB::LineVert), F::DraftTools, E::Always},  {kDraft, D(DB::LineAngL), F::DraftTools, E::Always},
    {kDraft, D(DB::Arc3Pnts), F::DraftTools, E::Always},  {kDraft, D(DB::Arc2PntR), F::DraftTools, E::Always},
    {kDraft, D(DB::ArcC2Pnt), F::DraftTools, E::Always},  {kDraft, D(DB::ArcC2PtR), F::DraftTools, E::Always},
    {kDraft, D(DB::Circ3Pnts), F::DraftTools, E::Always}, {kDraft, D(DB::Circ2PntR), F::DraftTools, E::Always},
    {kDraft, D(DB::CircCtrRad), F::DraftTools, E::Always}, {kDraft, D(DB::CircCtrEdge), F::DraftTools, E::Always},
    {kDraft, D(DB::Trim1), F::DraftTools, E::Always},     {kDraft, D(DB::Trim2), F::DraftTools, E::Always},
    {kDraft, D(DB::Blend), F::DraftTools, E::Always},     {kDraft, D(DB::Chamfer), F::DraftTools, E::Always},
    {kDraft, D(DB::TrimBreak), F::DraftTools, E::Always}, {kDraft, D(DB::btnTrash), F::DraftTools, E::Always},
    {kDraft, D(DB::btnMark), F::DraftTools, E::Always},
    // Entities are not edited while text is written.
    {kDraft, D(DB::btnEdit), F::DraftTools, E::NoText},
    {kDraft, D(DB::Polygons), F::DraftTools, E::Always},
    // The anchor belongs to the marking frame; text is not written while
    // the font editor is open.
    {kDraft, D(DB::btnAnchor), F::DraftTools, E::Marked}, {kDraft, D(DB::btnText), F::Text, E::NoFontEditor},
    {kDraft, D(DB::Holes), F::DraftTools, E::Always},     {kDraft, D(DB::SmartSearch), F::DraftTools, E::Always},
    {kDraft, D(DB::SBSketcher), F::DraftTools, E::Always}, {kDraft, D(DB::BitBtn1), F::DraftTools, E::Always},

    // The text tool box: the apply buttons of the fields and the font.
    {kText, T(TB::ApplyHeight), F::Text, E::Always},      {kText, T(TB::ApplyAspect), F::Text, E::Always},
    {kText, T(TB::ApplyCharSpace), F::Text, E::Always},   {kText, T(TB::ApplyKern), F::Text, E::Always},
    {kText, T(TB::ApplySlant), F::Text, E::Always},       {kText, T(TB::ApplyRotate), F::Text, E::Always},
    {kText, T(TB::ApplyWordSpace), F::Text, E::Always},   {kText, T(TB::ApplyDirection), F::Text, E::Always},
    {kText, T(TB::ApplyLineDist), F::Text, E::Always},    {kText, T(TB::Font), F::Text, E::Always},
    {kText, T(TB::Fetch), F::Text, E::TextCurrentChar},
    // Aligning and arranging work on the marked text.
    {kText, T(TB::AlignLeft), F::Text, E::TextMarked},    {kText, T(TB::AlignCenter), F::Text, E::TextMarked},
    {kText, T(TB::AlignRight), F::Text, E::TextMarked},   {kText, T(TB::AlignBox), F::Text, E::TextMarked},
    {kText, T(TB::AlignTop), F::Text, E::TextMarked},     {kText, T(TB::AlignMiddle), F::Text, E::TextMarked},
    {kText, T(TB::AlignBottom), F::Text, E::TextMarked},  {kText, T(TB::TextOnLine), F::Text, E::TextMarked},
    {kText, T(TB::TextOnEllipse), F::Text, E::TextMarked}, {kText, T(TB::TextAlongCurve), F::Text, E::TextMarked},
    {kText, T(TB::TextPositionFrame), F::Text, E::TextMarked},
    {kText, T(TB::Rulers), F::Text, E::Always},
    // The stack wizard explodes the marked text.
    {kText, T(TB::Stack), F::Stacks, E::TextMarked},      {kText, T(TB::Charmap), F::TextWizards, E::TextCurrentLine},
    {kText, T(TB::ApplyAll), F::Text, E::Always},
}};
// The row counts kept for the two boxes must match the buttons their enums declare, so neither box
// has a button without a row.
static_assert(kDraftButtonRows == kDraftButtonCount && kTextButtonRows == text::kTextButtonCount,
              "a row for each button of the tool boxes");

// Each row's place is its button value, or kDraftButtonRows plus that value for a text row, and it
// must equal the row's index. The drafting rows must also be exactly the first kDraftButtonRows.
// For example, the text button whose value is 2 must sit at index kDraftButtonRows + 2.
constexpr bool ToolButtonsInOrder() {
  for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
    const TToolButtonRow& r = kToolButtons[i];
    const std::size_t place = r.box == kDraft ? r.button : kDraftButtonRows + r.button;
    if ((r.box == kDraft) != (i < kDraftButtonRows) || place != i) return false;
  }
  return true;
}
static_assert(ToolButtonsInOrder(), "the drafting tool box's rows, then the text tool box's, each in its order");

// The five recent-file ids are consecutive (TableInOrder fixes them to the adjacent rows 7 to 11),
// so a range test finds all of them.
constexpr bool IsRecentFile(TCommandId id) { return id >= C::RecentFile1 && id <= C::RecentFile5; }

}  // namespace

// Returns the compile-time table itself, which lives for the whole program, so the reference never
// dangles.
const std::array<TCommand, kCommandCount>& CommandTable() { return kTable; }

// Keys a command answers besides the shortcut in its row. A command may appear more than once:
// Redo has both Ctrl+Shift+Z and Ctrl+Y. The span points into a static array.
std::span<const TSecondKey> SecondKeys() {
  static constexpr TSecondKey kKeys[] = {
      {C::Undo, "Ctrl+Z"},         {C::Redo, "Ctrl+Shift+Z"}, {C::Redo, "Ctrl+Y"},
      {C::FileSaveAs, "Ctrl+Shift+S"}, {C::FileExit, "Ctrl+Q"},
  };
  return kKeys;
}

// Has no range check: `id` must be a real command, below kCommandCount.
const TCommand& Command(TCommandId id) { return kTable[static_cast<std::size_t>(id)]; }

// Needs no empty-name guard, since every row has an item name and an empty name therefore matches
// nothing.
const TCommand* FindCommandByItem(std::string_view item) {
  for (const auto& c : kTable)
    if (c.item == item) return &c;
  return nullptr;
}

// The guard matters: many rows have no button, and without it an empty name would return the first
// of them, RecentFile1.
const TCommand* FindCommandByButton(std::string_view button) {
  if (button.empty()) return nullptr;
  for (const auto& c : kTable)
    if (c.button == button) return &c;
  return nullptr;
}

// Rows without a button carry tag 0, so without this guard a tag of 0 would return RecentFile1.
// Negative tags match no row either.
const TCommand* FindCommandByButtonTag(std::int32_t tag) {
  if (tag <= 0) return nullptr;
  for (const auto& c : kTable)
    if (c.buttonTag == tag) return &c;
  return nullptr;
}

// Many rows have no verb, so an empty verb would otherwise return FileSave, the first of them.
const TCommand* FindCommandByVerb(std::string_view verb) {
  if (verb.empty()) return nullptr;
  for (const auto& c : kTable)
    if (c.verb == verb) return &c;
  return nullptr;
}

// The 50 tags in ascending order, built by CollectTags.
const std::array<std::int32_t, 50>& ButtonTags() { return kButtonTags; }

const std::array<TToolButtonRow, kToolButtonCount>& ToolButtonTable() { return kToolButtons; }

// Direct index; ToolButtonsInOrder guarantees that the row at a drafting button's value is that
// button's row.
const TToolButtonRow& ToolButton(TDraftButton b) { return kToolButtons[static_cast<std::size_t>(b)]; }

// Text rows follow the drafting rows, so the text button with value v sits at kDraftButtonRows +
// v.
const TToolButtonRow& ToolButton(text::TTextButton b) {
  return kToolButtons[kDraftButtonRows + static_cast<std::size_t>(b)];
}

// Recovers the index from the row's address. `row` must be a reference into kToolButtons (from
// ToolButton or ToolButtonTable), or the result means nothing. The index is the one used in
// TCommandStates::toolButtons.
std::size_t ToolButtonIndex(const TToolButtonRow& row) {
  return static_cast<std::size_t>(&row - kToolButtons.data());
}

// A fixed hint wins: Delete gives "Delete", and Arrows gives "Show Arrows" whatever the caption.
// Otherwise the caption passed in, or the row's own when none is passed, goes through
// ReduceCaption.
std::string ButtonHint(const TCommand& command, std::string_view caption) {
  if (!command.fixedHint.empty()) return std::string(command.fixedHint);
  return ReduceCaption(caption.empty() ? command.caption : caption);
}

// The recent-file rows have an empty caption, since their text is the file name, so each of them
// is named "Open".
std::string ActionName(const TCommand& command) {
  if (IsRecentFile(command.id)) return "Open";
  return ReduceCaption(command.caption);
}

namespace {

// `row` is read only by RecentShown, to find the entry in recentFileShown: RecentFile3 is row 9,
// giving k = 9 - 7 = 2. A k beyond the list answers false.
bool Enabled(TEnableRule rule, const TCommandFacts& f, std::size_t row) {
  using E = TEnableRule;
  switch (rule) {
    case E::Always: return true;
    // A drawing holding only text is not empty: it can be saved under a name.
    case E::NotEmpty: return !f.drawingEmpty;
    case E::CanUndo: return f.canUndo;
    case E::CanRedo: return f.canRedo;
    case E::Marked: return f.marked;
    case E::MarkedNoText: return f.marked && !f.textOpen;
    // Combine also needs a layer to hold its result, besides the Marked and NoText tests.
    case E::MarkedNoTextLayer: return f.marked && !f.textOpen && f.layerCount >= 1;
    case E::HasLayer: return f.layerCount >= 1;
    // Only LayerRemove uses this rule: it needs at least two layers, so the last layer is never
    // offered for removal.
    case E::SeveralLayers: return f.layerCount > 1;
    case E::NoSketcher: return !f.sketcherShown;
    case E::NoText: return !f.textOpen;
    case E::Picture: return f.pictureExists;
    // Row 0, as the tool buttons pass it, wraps k to a huge unsigned value, which fails the size
    // test.
    case E::RecentShown: {
      const std::size_t k = row - static_cast<std::size_t>(C::RecentFile1);
      return k < f.recentFileShown.size() && f.recentFileShown[k];
    }
    case E::NoFontEditor: return !f.fontEditorShown;
    case E::TextMarked: return f.textMarked;
    case E::TextCurrentChar: return f.textCurrentChar;
    case E::TextCurrentLine: return f.textCurrentLine;
    // Toolpath runs on the marked entities or, with none marked, on the visible geometry.
    case E::MarkedOrVisible: return f.marked || f.visibleGeometry;
  }
  // Reached only for a value outside the listed rules, which counts as disabled.
  return false;
}

// The checked state has no gate of its own: it ignores closing and the feature bits, so a disabled
// item can still show its check.
bool Checked(TCheckRule rule, const TCommandFacts& f) {
  using K = TCheckRule;
  switch (rule) {
    case K::None: return false;
    case K::FontEditorShown: return f.fontEditorShown;
    case K::TextOpen: return f.textOpen;
    case K::Filled: return f.filled;
    case K::Arrows: return f.showArrows;
    // A picture flagged as shown but not existing is not checked.
    case K::PictureShown: return f.pictureExists && f.pictureShown;
    // Without any layer, the Visible item is never checked.
    case K::ActiveLayerVisible: return f.layerCount >= 1 && f.activeLayerVisible;
    case K::MeasureActive: return f.measureActive;
  }
  return false;
}

}  // namespace

// For each command, enabled needs all three of: not closing, the row's feature among f.features,
// and its enable rule. Only the recent-file and key-only rows change `visible`; the others keep
// TCommandState's default. For example, RecentFile2 with recentFileShown = {true} gives k = 1,
// which is past the list, so it is disabled and hidden. ChainMarked is hidden but stays enabled
// for its F7 key.
TCommandStates ComputeCommandStates(const TCommandFacts& f) {
  TCommandStates s;
  for (const auto& c : kTable) {
    const auto row = static_cast<std::size_t>(c.id);
    TCommandState& st = s.commands[row];
    st.enabled = !f.closing && (f.features & FeatureBit(c.feature)) != 0 && Enabled(c.enable, f, row);
    st.checked = Checked(c.check, f);
    // A recent file's item shows only with a name; a key-only item never.
    if (c.enable == TEnableRule::RecentShown) st.visible = Enabled(c.enable, f, row);
    if (c.flags & kKeyOnly) st.visible = false;
  }
  // The tool buttons get only an enabled flag, indexed like kToolButtons, and pass row 0 because
  // none of them uses RecentShown.
  for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
    const TToolButtonRow& b = kToolButtons[i];
    s.toolButtons[i] = !f.closing && (f.features & FeatureBit(b.feature)) != 0 && Enabled(b.enable, f, 0);
  }
  return s;
}

// Empty extents give an empty panel. Otherwise each value has four decimals: width 12.5 and height
// 3 give "W: 12.5000 H: 3.0000". Text too long for the 96-byte buffer is cut off by snprintf.
std::string SizePanelText(bool extentsEmpty, double width, double height) {
  if (extentsEmpty) return {};
  char buf[96];
  std::snprintf(buf, sizeof buf, "W: %3.4f H: %3.4f", width, height);
  return buf;
}

}  // namespace qm::app
