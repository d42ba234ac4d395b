#pragma once
// The program's commands as data: one row per command with its menu item,
// caption, shortcut, tool button and hint, the separator after it, the
// rules that enable and check it from facts about the drawing and the
// window, whether it records an undo step, what it needs of the program,
// whether it takes settings (a settings source per front end, see
// app/command_settings.h) and the script verb that runs the same core. The
// Qt window builds its menus and buttons from this table and mirrors the
// states; the workspace runs each command's core (RegisterCommand).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {
enum class TDraftButton : std::uint8_t;  // drafting/draft_toolbox.h
namespace text {
enum class TTextButton : std::uint8_t;  // text/tools/text_buttons.h
}
}  // namespace qm

namespace qm::app {

enum class TCommandId : std::uint8_t {
  // File
  FileNew, FileOpen, FileSave, FileSaveAs, FilePrint, FilePrinterSetup, FileExit,
  RecentFile1, RecentFile2, RecentFile3, RecentFile4, RecentFile5,
  // Edit
  Undo, Redo, Cut, Copy, Paste, Delete, UnmarkAll, ResetActivity, ChainMarked, Measure,
  // View
  ZoomAll, ZoomDouble, ZoomHalf, ZoomWindow, ZoomPrevious, ZoomSelected,
  ViewFilled, ViewGrid, ViewDraftToolBox, ViewTextToolBox, ViewFontEditor, Arrows, ShowPicture,
  // Layers
  AddLayer, EmptyLayer, ShowAllLayers, HideAllLayers, ShowActiveLayer,
  // Transform
  Combine, Translate, Rotate, Scale, Mirror, Stretch, Parallel, Ridge, Shadow,
  // System
  SystemSorvel, SystemImgel, SystemTornak, Toolpath, CustomizeToolbars, SystemOptions,
  // Help
  HelpContents, HelpSearch, HelpHowToUse, HelpAbout,
  // The layer tab strip's pop-up menu
  LayerVisible, LayerSetColor, LayerSetName, LayerAdd, LayerRemove,
  // The text tool box's buttons that are commands
  StackWizard,
  Count
};
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommandId::Count);

// NoMenu: the command is reached through a tool box button only.
enum class TMenu : std::uint8_t { File, Edit, View, Layers, Transform, System, Help, LayerPopup, NoMenu };

// What a command needs of the program. A command whose feature is not in the
// facts' feature set is shown but disabled: commands without an
// implementation in a front end stay visible and cannot be chosen.
enum class TFeature : std::uint8_t {
  Shell,       // files, undo, zooms, layers, settings, companions, help, tool bars
  Printing,    // print and printer setup
  Marking,     // the marking frame and unmarking
  Exchange,    // chains and the mail-box clipboard: cut, copy, paste, chain marked
  DraftTools,  // the drafting tool box and its delete tool
  Grid,        // the grid dialog
  Measure,     // the measuring cube
  Text,        // the text tool box
  FontEditor,  // the font editor
  Picture,     // the view's background picture
  Transforms,  // translate, rotate, scale, mirror
  Processing,  // the external engines: combine, parallel, ridge, shadow
  Stretch,     // the stretch envelope
  TextWizards, // the text tool box's extended keyboard
  Stacks,      // the stack wizard
  Toolpath,    // toolpaths and G-code from the marked geometry or the layers
};
using TFeatureSet = std::uint32_t;
constexpr TFeatureSet FeatureBit(TFeature f) { return TFeatureSet{1} << static_cast<unsigned>(f); }
// What works once the main window exists: the window itself and the view's
// background picture.
inline constexpr TFeatureSet kShellFeatures = FeatureBit(TFeature::Shell) | FeatureBit(TFeature::Picture);
inline constexpr TFeatureSet kAllFeatures = (FeatureBit(TFeature::Toolpath) << 1) - 1;

// When a command is enabled, besides its feature and the window not closing.
enum class TEnableRule : std::uint8_t {
  Always,
  NotEmpty,           // the drawing holds entities or text
  CanUndo,            // the undo list has a step back
  CanRedo,            // ... and one forward
  Marked,             // the marking frame is shown
  MarkedNoText,       // marked, and the text tool box not shown
  MarkedNoTextLayer,  // marked, the text tool box not shown, and a layer exists
  HasLayer,           // at least one layer
  SeveralLayers,      // more than one layer
  NoSketcher,         // the sketcher is not shown
  NoText,             // the text tool box is not shown
  Picture,            // the view has a background picture
  RecentShown,        // the recent file's item has a name
  NoFontEditor,       // the font editor is not shown
  TextMarked,         // text is marked
  TextCurrentChar,    // the text has a current character
  TextCurrentLine,    // the text has a current line
  MarkedOrVisible,    // marked, or a visible layer holds entities or text
};
// What shows a checkable command checked; None: the command is not checkable.
enum class TCheckRule : std::uint8_t {
  None, FontEditorShown, TextOpen, Filled, Arrows, PictureShown, ActiveLayerVisible,
  MeasureActive,  // measuring is on
};

// A row's flags.
inline constexpr std::uint8_t kSeparatorAfter = 1;  // a separator follows the item in its menu
inline constexpr std::uint8_t kKeyOnly = 2;         // the item is hidden; its shortcut reaches it
inline constexpr std::uint8_t kHasSettings = 4;     // the core asks a settings source (a dialog, a verb's words)

struct TCommand {
  TCommandId id;
  TMenu menu;
  std::string_view item;        // component name of the menu item ("FileNewItem")
  std::string_view caption;     // the caption with its "&" ("&New"); the recent files' is the file name
  std::string_view shortcut;    // portable key text ("Ctrl+N", "Shift+Alt+Backspace", "Del"), "" for none
  std::string_view button;      // the tool button that runs the same handler ("SBFileNew"), "" for none
  std::int32_t buttonTag;       // the button's tag in the toolbar layout file, 0 for none
  std::string_view fixedHint;   // the button's own hint; "" when it follows the item's caption
  TFeature feature;
  bool records;                 // ends with one undo step named ActionName()
  TEnableRule enable;
  TCheckRule check;
  std::uint8_t flags;           // kSeparatorAfter, kKeyOnly, kHasSettings
  std::string_view verb;        // the script verb that runs the same core, "" for none; its row in the
                                // verb table holds the argument schema (CommandVerb, app/script_verbs.h)
};

constexpr bool Checkable(const TCommand& c) { return c.check != TCheckRule::None; }
constexpr bool SeparatorAfter(const TCommand& c) { return (c.flags & kSeparatorAfter) != 0; }
constexpr bool HasSettings(const TCommand& c) { return (c.flags & kHasSettings) != 0; }

const std::array<TCommand, kCommandCount>& CommandTable();
const TCommand& Command(TCommandId id);
const TCommand* FindCommandByItem(std::string_view item);
const TCommand* FindCommandByButton(std::string_view button);
const TCommand* FindCommandByButtonTag(std::int32_t tag);
// The command a script verb runs; null when no row names the verb.
const TCommand* FindCommandByVerb(std::string_view verb);
// Keys that run a command besides its own: the ones users of other desktop
// programs reach for first (Ctrl+Z beside Alt+Backspace). Menus show the
// row's own key. None of them has another meaning in the window or while
// text is typed.
struct TSecondKey {
  TCommandId id;
  std::string_view key;  // portable key text, as a row's shortcut
};
std::span<const TSecondKey> SecondKeys();

// The tags of all tool buttons in ascending order.
const std::array<std::int32_t, 50>& ButtonTags();

// The hint of the command's tool button: its own, or the (possibly
// translated) caption reduced; `caption` empty means the table's caption.
std::string ButtonHint(const TCommand& command, std::string_view caption = {});
// The name of the undo step the command records ("Save &As..." → "Save As";
// the recent files record "Open").
std::string ActionName(const TCommand& command);

// The buttons of the two tool boxes as rows: the box, the button (its
// TDraftButton or TTextButton; the tool boxes' own tables, DraftButtons()
// and TextButtons(), hold its component name, hint and caption), what it
// needs of the program and what enables it. The drafting tool box's rows
// come first, in TDraftButton's order, then the text tool box's. A tool box
// adds rules of its own over the drawing's tools (a snap mode while
// editing, the grid's button while the grid is hidden), and the drafting
// tools the program does not have stay disabled (UnavailableTools).
enum class TToolBox : std::uint8_t { Draft, Text };
struct TToolButtonRow {
  TToolBox box;
  std::uint8_t button;  // TDraftButton or TTextButton
  TFeature feature;
  TEnableRule enable;
};
inline constexpr std::size_t kDraftButtonRows = 39, kTextButtonRows = 26;
inline constexpr std::size_t kToolButtonCount = kDraftButtonRows + kTextButtonRows;
const std::array<TToolButtonRow, kToolButtonCount>& ToolButtonTable();
const TToolButtonRow& ToolButton(TDraftButton b);
const TToolButtonRow& ToolButton(text::TTextButton b);
// The row's place in ToolButtonTable().
std::size_t ToolButtonIndex(const TToolButtonRow& row);

// Facts about the drawing and the window that the states depend on.
struct TCommandFacts {
  TFeatureSet features = kShellFeatures;
  bool closing = false;
  bool marked = false;             // the marking frame is shown
  bool textOpen = false;           // the text tool box is visible
  bool drawingEmpty = true;        // no entity in any layer and no paragraph of text
  int layerCount = 0;
  bool activeLayerVisible = true;
  bool canUndo = false, canRedo = false;  // as the undo list says
  bool sketcherShown = false;
  bool measureActive = false;      // "&Measure" is on
  bool fontEditorShown = false;
  bool filled = false;             // the layout draws filled
  bool showArrows = false;
  bool pictureExists = false, pictureShown = false;
  std::array<bool, 5> recentFileShown{};  // the recent item has a name
  bool textMarked = false;         // text is marked
  bool textCurrentChar = false;    // the text has a current character
  bool textCurrentLine = false;    // the text has a current line
  bool visibleGeometry = false;    // a visible layer holds entities or text
};

struct TCommandState {
  bool enabled = false;
  bool checked = false;
  bool visible = true;
};

struct TCommandStates {
  std::array<TCommandState, kCommandCount> commands{};
  std::array<bool, kToolButtonCount> toolButtons{};  // enabled, by ToolButtonTable()'s rows
  const TCommandState& operator[](TCommandId id) const { return commands[static_cast<std::size_t>(id)]; }
  bool Enabled(TDraftButton b) const { return toolButtons[ToolButtonIndex(ToolButton(b))]; }
  bool Enabled(text::TTextButton b) const { return toolButtons[ToolButtonIndex(ToolButton(b))]; }
};

// The command states of UpdateCommands. Tool-bar buttons take the state of
// their command; the tool boxes' buttons have rows of their own.
TCommandStates ComputeCommandStates(const TCommandFacts& facts);

// Status panel 3: "W: 10.0000 H: 5.0000" for a drawing of 10 by 5 units,
// empty for empty extents.
std::string SizePanelText(bool extentsEmpty, double width, double height);

}  // namespace qm::app
