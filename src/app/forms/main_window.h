#pragma once
// TCADChild, the program's main window. It owns the drawing and everything
// that belongs to it (the document with its layout and groups, the undo
// list, the view, the action log, the file commands, the recent files) and
// turns menu commands, tool buttons, keys, timers and messages from the
// program family into operations on them. The rules live in the plain C++
// controllers of app/; the window mirrors their states.
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/actions.h"
#include "app/commands.h"
#include "app/config.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/font_editor_commands.h"
#include "app/forms/window_prompts.h"
#include "app/language.h"
#include "app/recent_files.h"
#include "app/toolbar_layout.h"
#include "app/workspace.h"
#include "model/layout.h"
#include "text/stack/stack_wizard.h"
#include "persist/forms/qt_picture_decoder.h"
#include "platform/qt/family_listener.h"
#include "view/grid.h"
#include "view/forms/screen_scale_widget.h"

class QMenu;
class QPrinter;

namespace qm {
class TDraftToolBoxForm;
}

namespace qm::fonts {
class TTypeFaceForm;
}
namespace qm::text {
class TTextToolBox;
class TTextToolBoxForm;
}  // namespace qm::text
namespace qm::view {
class TOpenCanvasWidget;
class TQtLabelText;
class TLayoutContent;
}  // namespace qm::view

namespace qm::app {

class TLayerTabBar;
class TToolbars;
class TToolpathWindow;

// The window messages the main window accepts.
inline constexpr std::uint32_t kMsgFontEditorShown = 0x5F5, kMsgFontEditorLetter = 0x5F6,
                               kMsgFontEditorChar = 0x5F7, kMsgFontEditorWantsMarked = 0x5F8,
                               kMsgSketchReady = 0x659;


class TCADChild : public QMainWindow, public ScaleVisibilitySink {
  Q_OBJECT
 public:
  explicit TCADChild(Configuration& config, QWidget* parent = nullptr);
  ~TCADChild() override;

  // ---- what tests and the start-up code reach ---------------------------------------
  // The message boxes and file dialogs; null restores the desktop's.
  void SetPrompts(TWindowPrompts* prompts);
  TWorkspace& Workspace() { return *ws_; }
  TDrawingDocument& Document() { return ws_->Document(); }
  TCadLayout& Layout() { return ws_->Layout(); }
  TActionLog& Actions() { return ws_->Actions(); }
  TFileCommands& Files() { return *files_; }
  TRecentFiles& RecentFiles() { return *recent_; }
  // Created when the window is first shown.
  TUndoList* UndoList() { return ws_->UndoList(); }
  view::TOpenCanvasWidget& Canvas() { return *canvas_; }
  // The scale of one side (0 left, 1 top, 2 right, 3 bottom).
  view::TScreenScaleWidget& ScaleWidget(int which) { return *scales_[static_cast<std::size_t>(which & 3)]; }
  TLayerTabBar& LayerTabs() { return *tabs_; }
  TToolbars& Toolbars() { return *toolbars_; }
  QMenu& LayerMenu() { return *layerMenu_; }
  QAction* Action(TCommandId id) const { return actions_by_id_[static_cast<std::size_t>(id)]; }
  // The action of a tool button, by its tag in the layout file.
  QAction* ButtonAction(std::int32_t tag) const;
  // Status panels: 0 units, 1 pointer, 2 hint, 3 drawing size.
  QString StatusPanelText(int panel) const;
  const std::string& CurrentFileName() const { return files_->CurrentFileName(); }
  int CursorShape() const { return cursorShape_; }
  bool ActiveLayerOnly() const { return ws_->ActiveLayerOnly(); }
  bool Closing() const { return closing_; }
  // The drafting tools: the tool box, its form and the mouse state machine.
  TDraftToolBox& DraftToolBox() { return ws_->ToolBox(); }
  InputBoxes& DraftInputBoxes() { return ws_->Boxes(); }
  TDraftToolBoxForm* DraftToolBoxForm() { return toolBoxForm_; }
  // The text tool box window (F6); made with the window, hidden.
  text::TTextToolBoxForm* TextToolBoxForm() { return textBoxForm_; }
  bool TextToolBoxShown() const;
  // Shows or hides the text tool box with everything that goes with it.
  void ShowTextToolBox(bool show);
  TDraftingController& Drafting() { return ws_->Drafting(); }
  view::TGridSettings& Grid() { return ws_->Grid(); }
  std::int16_t CurrentColor() const { return ws_->CurrentColor(); }

  // ---- the window's operations --------------------------------------------------------
  // Runs a menu command or tool button (nothing when it is disabled).
  void RunCommand(TCommandId id);
  // The undo step of a command, named after its caption or hint.
  void RecordAction(std::string_view name);
  // A change that the next recording takes along.
  void NoteChange(std::string_view name = {});
  // Escape and "&Reset Activity".
  void ResetActivity(bool redraw);
  // A message box captioned "Error", then Reset Activity with redraw.
  void ShowError(const QString& text);
  // Reads an interchange file into the active layer (its new entities
  // marked), optionally zooms to the drawing, redraws.
  bool ImportToActiveLayer(const std::string& fileName, bool zoom);
  void SetActiveLayer(int index);
  void UpdateCommands();
  void SetCursorShape(int number);
  // The drawing is drawn again into the view's buffer and shown.
  void RedrawAll();
  // The file named first on the command line, opened as by Open; relative
  // names are taken from `workingDir` (the current directory when empty).
  void OpenCommandLine(const std::string& argument, const std::string& workingDir = {});
  // Opens the help page of a keyword (the contents when none matches).
  void ShowHelpTopic(std::string_view keyword);
  // The font chooser "Fonts" (the text tool box's font button): the
  // catalogue is rebuilt, the current text font preselected and the marked
  // text shown as the sample; on OK the chosen font becomes current and is
  // applied to marked text. False when cancelled.
  bool ChooseTextFont();
  // "Dials and Rulers Wizard...": the wizard's pages, then the scale into
  // the drawing as one undo step.
  void RulerWizardCommand();
  // "Stack Wizard" (the text tool box's SBExplode), run as its command.
  void StackWizardCommand();
  // "Position Text in Frame": "Frame Alignment", then "&Corners" waits for
  // the frame's two corners clicked in the view (tool states 31 and 32).
  void FrameAlignCommand();
  // The font editor (font_editor_window.cpp): shown as the editor ("&Font
  // Editor ...", which loads a font at once) or as the text tool box's
  // extended keyboard over the text's font; hidden.
  void ShowFontEditor(bool show, bool keyboard = false);
  fonts::TFontEditor& FontEditor() { return *fontEditor_; }
  fonts::TTypeFaceForm* FontEditorForm() { return fontEditorForm_; }

  // ---- messages ---------------------------------------------------------------------------------
  // Any of the messages the window accepts (others are ignored).
  void WindowMessage(std::uint32_t message, std::int64_t wParam, std::int64_t lParam);
  void FontEditorShown(bool shown);                 // 0x5F5
  void FontEditorLetterReady();                     // 0x5F6
  void FontEditorCharacter(std::int64_t wParam);    // 0x5F7
  void FontEditorWantsMarked();                     // 0x5F8
  void SketchReady();                               // 0x659
  void ReloadConfiguration();                       // 0x85B
  // The "Options" command: the family's settings dialog.
  void OptionsCommand();
  // Comes forward when a second instance starts.
  void BringToFront();

  TMultiLang& Language() { return *language_; }
  platform::FamilyListener& Family() { return family_; }
  void SetScaleVisible(int which, bool visible) override;
  bool ScaleVisible(int which) const { return scaleVisible_[static_cast<std::size_t>(which)]; }

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  class BusyDocument;
  class FileMessages;
  class FileDialogs;
  class WindowHost;
  class FontEditorMessages;

  void BuildCommands();
  void BuildStatusLine();
  // The view framed by its scales, with the layer tabs below it
  // (drawing_area.cpp).
  void BuildDrawingArea();
  // The windows that follow the measuring box and the sketcher.
  void BuildMeasureAndSketchForms();
  void BuildTimers();
  void FirstShow();
  void RefreshHints();
  void RefreshRecentItems();
  void UpdateCaption();
  void WriteSizePanel();
  void ApplyBackground();
  void ApplyLoadedSettings();
  void Dispatch(TCommandId id);
  bool HandleKey(QKeyEvent* e);
  // A key for the open text: editing keys and typed characters.
  bool TypeKey(QKeyEvent* e);
  QString Message(int number, std::string_view fallback) const;
  QString CaptionText(int number, std::string_view fallback) const { return Message(number, fallback); }

  // Commands.
  void NewCommand();
  void OpenCommand();
  void OpenRecentCommand(int k);
  void AfterLoad(const TFileOutcome& outcome);
  void SaveCommand();
  void SaveAsCommand();
  // "&Print ..." and "Print Setup..." on the window's printer.
  void PrintCommand();
  void PrinterSetupCommand();
  void UndoCommand();
  void EmptyLayerCommand();
  void LayerVisibleCommand();
  void LayerNameCommand();
  void LayerNameEntered(int index, const QString& name);
  void RemoveLayerCommand();
  void CompanionCommand(TCommandId id);
  void CustomizeToolbarsCommand();
  void HelpCommand(TCommandId id);
  void AboutCommand();
  void ToggleDraftToolBox();
  void BuildDrafting();
  void BuildTextToolBox();
  // The tool boxes' buttons take their rows' states (the text tool box
  // re-reads its fields too while shown).
  void ShowToolButtonStates(const TCommandStates& states);
  // A button of the text tool box, run as the script's command of it; a
  // refusal is shown as an error.
  void TextBoxCommand(const std::vector<std::string>& words);
  void TextOnEllipseCommand();
  void BuildFontEditor();

  // The drawing was replaced (New, a load, an undo step).
  void RebuildTabs();
  void SyncTab(int index);
  void LayerVisibleChecked();
  void MarkingFrameOff();
  void RegisterWindowCommands();
  // The dialogs of the commands with settings (Translate, Rotate, Scale,
  // Mirror, Stretch, Parallel, Shadow, Combine, Grid) as their settings
  // sources.
  void RegisterSettingsSources();
  void RegisterStackWizardSource();  // the stack wizard's pages
  // "Tool&path ...": its dialog, the dialog as the command's settings
  // source, and the preview drawn into the view (toolpath_window.cpp).
  void BuildToolpath();
  // Whether a visible layer holds entities or text.
  bool VisibleGeometry() const;
  // Where the text tool box first opens: in the view, clear of the drafting
  // tool box (a position kept from an earlier run wins).
  void PlaceTextToolBox();
  void TabChanged(int index);
  void SelectTab(int index);
  bool AdoptPicture(TDecodedPicture&& picture);
  void ApplyToolbarLayout(const TToolbarLayout& layout, bool write);
  void WriteToolbars();

  Configuration& config_;
  std::shared_ptr<LanguageFile> languageFile_;
  std::unique_ptr<TMultiLang> language_;
  bool languageAttached_ = false;
  platform::FamilyListener family_;

  std::unique_ptr<TQtPrompts> qtPrompts_;
  TWindowPrompts* prompts_ = nullptr;
  std::unique_ptr<TRecentFiles> recent_;
  TQtPictureDecoder pictureDecoder_;
  // The drawing and the tools, wired by the workspace over the window's view.
  std::unique_ptr<WindowHost> host_;
  // The marking frame's label text (the workspace's frame refers to it).
  std::unique_ptr<view::TQtLabelText> frameLabelText_;
  std::unique_ptr<TWorkspace> ws_;
  std::unique_ptr<BusyDocument> busyDocument_;
  std::unique_ptr<FileMessages> fileMessages_;
  std::unique_ptr<FileDialogs> fileDialogs_;
  std::unique_ptr<TFileCommands> files_;
  TDraftToolBoxForm* toolBoxForm_ = nullptr;
  std::unique_ptr<text::TTextToolBox> textBox_;
  text::TTextToolBoxForm* textBoxForm_ = nullptr;
  bool textStartValuesRead_ = false;
  // The font editor: its messages are calls of WindowMessage, whose
  // reactions are the workspace's (as for scripts).
  std::unique_ptr<fonts::TFontEditorHost> fontMessages_;
  std::unique_ptr<TWorkspaceFontHost> fontReactions_;
  std::unique_ptr<fonts::TFontEditor> fontEditor_;
  fonts::TTypeFaceForm* fontEditorForm_ = nullptr;

  // Widgets (owned by Qt's parent chain).
  QWidget* alignPanel_ = nullptr;
  view::TOpenCanvasWidget* canvas_ = nullptr;
  TLayerTabBar* tabs_ = nullptr;
  TToolbars* toolbars_ = nullptr;
  QMenu* layerMenu_ = nullptr;
  std::array<QLabel*, 4> panels_{};
  std::array<QAction*, kCommandCount> actions_by_id_{};
  QAction* chainMarkedKey_ = nullptr;

  QTimer tcTimer_, charDrawTimer_, markingFrameTimer_;
  bool caretShown_ = false;  // the blinking text cursor's phase

  // Window state.
  bool shownOnce_ = false;
  bool closing_ = false;
  bool showArrows_ = false;
  bool fontEditorShown_ = false;
  bool syncingTabs_ = false;
  bool toolbarsApplied_ = false;
  bool toolbarsFinal_ = false;
  TToolbarLayout finalToolbars_;
  int framePhase_ = 0;
  int cursorShape_ = 0, previousCursorShape_ = 0;
  std::string lastPath_;    // the file the current file command works on
  std::array<bool, 4> scaleVisible_{true, true, true, true};
  // The scales around the view: left, top, right, bottom.
  std::array<view::TScreenScaleWidget*, 4> scales_{};
  // The printer of the run: the setup dialog's choices reach the next print.
  std::unique_ptr<QPrinter> printer_;
  // The toolpath dialog and its preview (a child of the window).
  TToolpathWindow* toolpath_ = nullptr;
  int frameAlignKind_ = 3;  // "Frame Alignment"'s choice, kept for the run ("&Center" at first)
};

}  // namespace qm::app
