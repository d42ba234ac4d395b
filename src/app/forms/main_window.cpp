/*
 * Builds the main drawing window: menus, layer pop-up, status line, timers, tab strip, mouse
 * handling and tool boxes, all feeding a workspace (ws_) that holds the drawing and runs commands.
 * A menu item, key or button triggers a QAction, RunCommand checks that the action is enabled and
 * hands the id to the workspace, and then caption and command states are refreshed. UpdateCommands
 * recomputes the enabled, checked and visible state of every action from a snapshot of document,
 * view and tool-box facts. The constructor follows the dependencies (view, workspace, file
 * commands, actions, tool bars), and the destructor drops the forms, overlays and callbacks that
 * point back at the window before the workspace goes.
 */
#include "app/forms/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QGridLayout>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <sstream>
#include <unistd.h>
#include <utility>

#include "app/forms/artwork.h"
#include "app/forms/window_adapters.h"
#include "app/forms/help.h"
#include "app/forms/layer_tabs.h"
#include "app/forms/toolbars.h"
#include "app/layer_colors.h"
#include "app/exchange_commands.h"
#include "app/startup.h"
#include "app/text_commands.h"
#include "app/textbox_commands.h"
#include "app/json.h"
#include "app/measure_command.h"
#include "app/sketch_command.h"
#include "generators/forms/measure_form.h"
#include "generators/forms/sketch_form.h"
#include "text/forms/fit_on_arc_form.h"
#include "text/forms/text_toolbox_form.h"
#include "text/tools/text_toolbox.h"
#include "drafting/forms/alter_forms.h"
#include "drafting/forms/draft_toolbox_form.h"
#include "exchange/engines.h"
#include "fonts/forms/type_face_form.h"
#include "platform/paths.h"
#include "view/forms/frame_label_text.h"
#include "view/forms/open_canvas_widget.h"
#include "view/forms/print_page.h"
#include "view/layout_content.h"
#include "view/screen_color.h"
#include "fonts/vek_file.h"

namespace qm::app {

namespace {

using window_detail::Q;

// A file name as a menu caption: "&" would be taken for a mnemonic.
QString MenuText(const std::string& name) { return Q(name).replace('&', "&&"); }

// BuildCommands fills menus[i] from this order and later looks menus up by
// static_cast<std::size_t>(c.menu), so entries must stay in the order of those TMenu values.
constexpr std::array<std::pair<TMenu, std::string_view>, 7> kMenus{{
    {TMenu::File, "&File"},
    {TMenu::Edit, "&Edit"},
    {TMenu::View, "&View"},
    {TMenu::Layers, "&Layers"},
    {TMenu::Transform, "&Transform"},
    {TMenu::System, "&System"},
    {TMenu::Help, "&Help"},
}};
// Parallel to kMenus by index: each entry is the menu's object name and its key in the language
// file.
constexpr std::array<std::string_view, 7> kMenuItems{"FileItem",      "EditItem",   "ViewItem", "LayersItem",
                                                     "TransformItem", "SystemItem", "HelpItem"};

// One-based: RecentFile1 gives 1. Like RefreshRecentItems, this relies on RecentFile1 to
// RecentFile5 being consecutive ids.
int RecentIndex(TCommandId id) { return static_cast<int>(id) - static_cast<int>(TCommandId::RecentFile1) + 1; }

}  // namespace

// ---- creation and destruction -------------------------------------------------------------------

TCADChild::TCADChild(Configuration& config, QWidget* parent)
    : QMainWindow(parent), config_(config), languageFile_(std::make_shared<LanguageFile>()) {
  setObjectName("CADChild");
  setWindowTitle("Quillmar");
  setWindowIcon(ProgramIcon());
  resize(1024, 700);

  // Creation: the language file, the settings once more, the help file.
  languageFile_->Load(LanguageFilePath());
  language_ = std::make_unique<TMultiLang>("TCADChild");
  language_->SetLanguageFile(languageFile_);
  // System settings, then user defaults, then the derived settings; files_ and ws_ are still null
  // here, so ApplyLoadedSettings only sets the help path, and the mail box is handed over below.
  config_.LoadSystemConfig();
  config_.LoadUserDefaults(nullptr);
  ApplyLoadedSettings();

  // Qt message boxes serve by default; SetPrompts can swap in another TWindowPrompts.
  qtPrompts_ = std::make_unique<TQtPrompts>(this);
  prompts_ = qtPrompts_.get();
  recent_ = std::make_unique<TRecentFiles>(config_.Profile(), "Quillmar");

  // canvas_ must exist before the workspace is built over its view.
  BuildDrawingArea();

  // The drawing and its tools over the window's view.
  host_ = std::make_unique<WindowHost>(*this);
  ws_ = std::make_unique<TWorkspace>(canvas_->View(), *host_);
  frameLabelText_ = std::make_unique<view::TQtLabelText>();
  ws_->Frame().SetLabelText(frameLabelText_.get());
  ws_->ApplyConfiguration(config_.Record());
  ws_->SetMailDir(config_.Record().MailDir);
  BuildMeasureAndSketchForms();
  // The entity edit dialogs' windows follow the workspace's dialogs.
  for (TEditDialogKind k : {TEditDialogKind::Line, TEditDialogKind::Arc, TEditDialogKind::Circle})
    new TAlterForm(ws_->AlterDialog(k), this);
  busyDocument_ = std::make_unique<BusyDocument>(*this);
  fileMessages_ = std::make_unique<FileMessages>(*this);
  fileDialogs_ = std::make_unique<FileDialogs>(*this);
  // The adapters hand the window to the file commands, so files_ is built only after all three
  // exist.
  files_ = std::make_unique<TFileCommands>(*busyDocument_, Actions(), *recent_, *fileMessages_, *fileDialogs_);
  files_->SetMailDir(config_.Record().MailDir);

  Document().SetPictureDecoder(&pictureDecoder_);
  // The name passed with a decoded picture is ignored; the sink's result is AdoptPicture's.
  Document().SetPictureSink(
      [this](TDecodedPicture&& picture, const std::string&) { return AdoptPicture(std::move(picture)); });
  view::TOpenCanvas& v = canvas_->View();
  v.SetHighlightColour({255, 127, 0});
  // The text cursor: drawn over the picture, never into it, so blinking
  // needs no exclusive-or.
  v.SetOverlay(view::Overlay::TextCursor, [this](view::TOpenCanvas& c) {
    TPointD p;
    double angle = 0, height = 0;
    // Nothing is drawn in the blink's off phase, when no text is open, or when the text has no
    // caret position.
    if (!caretShown_ || !Document().TextOpen() || !Document().Text().CaretAt(p, angle, height)) return;
    Pen& pen = c.PenOf(Surface::Screen);
    // The screen pen is saved and restored, so other painting does not inherit the 3-wide caret
    // pen.
    const Pen saved = pen;
    pen = Pen{};
    pen.width = 3;
    const TPointD along{std::cos(angle), std::sin(angle)};
    // A stroke of length height along the angle, then a tick five pixels long at right angles; for
    // angle 0 they run to (p.x + height, p.y) and (p.x, p.y + 5 pixels).
    c.DrawLineOnScreen(p, {p.x + along.x * height, p.y + along.y * height});
    const double tick = 5 * c.PixelSize();
    c.DrawLineOnScreen(p, {p.x - along.y * tick, p.y + along.x * tick});
    pen = saved;
  });
  // These overlays act as hooks that run during view painting and keep the caption, size panel and
  // command states current with each redraw.
  v.SetOverlay(view::Overlay::CaptionAndLayout, [this](view::TOpenCanvas&) { UpdateCaption(); });
  v.SetOverlay(view::Overlay::StatusPanel, [this](view::TOpenCanvas&) { WriteSizePanel(); });
  v.SetOverlay(view::Overlay::CommandStates, [this](view::TOpenCanvas&) { UpdateCommands(); });

  // An index with no layer keeps its stored text with default colours; otherwise the colour is the
  // configured table entry at the layer's colour index.
  tabs_->SetLookProvider([this](int index) {
    TTabLook look;
    TCadGroup* layer = Layout().LayerAt(index);
    if (!layer) {
      look.name = tabs_->tabText(index);
      return look;
    }
    look.name = Q(layer->Name());
    const platform::Rgb c = config_.Colors().At(layer->ColorIndex());
    look.color = QColor(c.r, c.g, c.b);
    look.hasContent = layer->MemberCount() > 0;
    look.hidden = !layer->IsVisible();
    return look;
  });
  connect(tabs_, &QTabBar::currentChanged, this, &TCADChild::TabChanged);
  // The tab is already current when rightPressed arrives, so the menu acts on that layer.
  connect(tabs_, &TLayerTabBar::rightPressed, this, [this](int, const QPoint& at) { layerMenu_->popup(at); });
  connect(tabs_, &TLayerTabBar::nameEntered, this, &TCADChild::LayerNameEntered);

  // Actions must exist before the tool bars, whose buttons look them up by tag through
  // ButtonAction.
  BuildCommands();
  toolbars_ = new TToolbars(*this, [this](std::int32_t tag) { return ButtonAction(tag); });
  BuildStatusLine();
  BuildTimers();
  BuildDrafting();
  BuildTextToolBox();
  BuildFontEditor();
  RegisterWindowCommands();

  connect(&family_, &platform::FamilyListener::messageReceived, this, [this](quint32 m, qint64 w, qint64 l) {
    // Only the settings notice travels between processes; the font editor's
    // and the sketcher's messages are calls inside this process.
    if (m == kMsgSettingsChanged) WindowMessage(m, w, l);
  });
  connect(&family_, &platform::FamilyListener::raiseRequested, this, &TCADChild::BringToFront);
  // A non-zero result is an error number; the window still runs, only the message exchange with
  // other processes is missing.
  if (int err = family_.Open(config_.RuntimeDir(), "Quillmar", "TCADChild")) {
    const std::string& why = family_.Endpoint().ErrorText();
    std::fprintf(stderr, "quillmar: cannot publish the window to the program family: %s\n",
                 why.empty() ? std::strerror(err) : why.c_str());
  }

  ApplyBackground();
  // The unit panel reads "Inch" for any unit factor other than 1.0, and "mm" otherwise.
  panels_[0]->setText(config_.Record().UnitFactor != 1.0 ? "Inch" : "mm");
  for (int i = 0; i < 4; ++i) SetScaleVisible(i, config_.Record().ScaleVisible[static_cast<std::size_t>(i)]);
  // Redraws on reactivation only after the first show, when the drawing has been set up.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s == Qt::ApplicationActive && shownOnce_) RedrawAll();
  });
  // UpdateCommands needs both ws_ and files_; both exist now.
  UpdateCommands();
}

TCADChild::~TCADChild() {
  // Timers stop first, so no tick touches the workspace or view while they go away.
  tcTimer_.stop();
  charDrawTimer_.stop();
  markingFrameTimer_.stop();
  // Failures while going away are not reported to anyone but the log.
  try {
    WriteToolbars();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmar: %s\n", e.what());
  }
  // The tool box form refers to the tool box; the workspace lets go of the
  // view before the view goes.
  delete toolBoxForm_;
  toolBoxForm_ = nullptr;
  // So does the text tool box's, to its controller over the drawing's text.
  delete textBoxForm_;
  textBoxForm_ = nullptr;
  // The font editor's window, before the editor it shows.
  delete std::exchange(fontEditorForm_, nullptr);
  // And the edit dialogs' windows, to the workspace's dialogs.
  qDeleteAll(findChildren<TAlterForm*>(Qt::FindDirectChildrenOnly));
  // Each overlay captures this; clearing them stops the view from calling back into a window being
  // destroyed.
  canvas_->View().SetOverlay(view::Overlay::TextCursor, {});
  canvas_->View().SetOverlay(view::Overlay::CaptionAndLayout, {});
  canvas_->View().SetOverlay(view::Overlay::StatusPanel, {});
  canvas_->View().SetOverlay(view::Overlay::CommandStates, {});
  // The look provider captures this too, and any tab signal sent during teardown would reach the
  // window's slots.
  tabs_->SetLookProvider({});
  disconnect(tabs_, nullptr, this, nullptr);
  files_.reset();
  // The picture sink captures this as well.
  Document().SetPictureSink({});
  // The undo list deletes its snapshot files; the drawing goes last.
  ws_.reset();
  // The host goes after the workspace, which was built over it.
  host_.reset();
}

// A null argument restores the window's own Qt prompts.
void TCADChild::SetPrompts(TWindowPrompts* prompts) { prompts_ = prompts ? prompts : qtPrompts_.get(); }

// Can run before files_ and ws_ exist; the null checks skip whichever is missing.
void TCADChild::ApplyLoadedSettings() {
  // The help is the program's own pages.
  config_.Record().HelpFilePath = HelpContentsPath();
  // Only files of the mail box are undo snapshots.
  if (files_) files_->SetMailDir(config_.Record().MailDir);
  if (ws_) ws_->SetMailDir(config_.Record().MailDir);
}

void TCADChild::BuildCommands() {
  std::array<QMenu*, 7> menus{};
  for (std::size_t i = 0; i < kMenus.size(); ++i) {
    QMenu* m = menuBar()->addMenu(Q(kMenus[i].second));
    m->setObjectName(Q(kMenuItems[i]));
    m->setSeparatorsCollapsible(true);
    // Each menu title is registered with its built-in caption as the default; the callback
    // replaces it when a language is applied.
    language_->Register(std::string(kMenuItems[i]), "Caption", std::string(kMenus[i].second),
                        [m](const std::string& t) { m->setTitle(QString::fromStdString(t)); });
    menus[i] = m;
  }
  // Holds the LayerPopup commands; it is opened by a right press on a tab.
  layerMenu_ = new QMenu(this);
  layerMenu_->setObjectName("LayerMenu");

  // One QAction per command-table row, stored at the command id's value.
  for (const TCommand& c : CommandTable()) {
    auto* a = new QAction(this);
    a->setObjectName(Q(c.item));
    a->setText(Q(c.caption));
    if (!c.shortcut.empty()) a->setShortcut(QKeySequence::fromString(Q(c.shortcut), QKeySequence::PortableText));
    if (c.buttonTag) a->setIcon(ButtonIcon(c.buttonTag));
    if (Checkable(c)) a->setCheckable(true);
    const TCommandId id = c.id;
    // Triggering always goes through RunCommand, which checks the enabled state again.
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    actions_by_id_[static_cast<std::size_t>(c.id)] = a;
    // Undo, Redo and rows without a caption keep their text outside the language file.
    if (c.id != TCommandId::Undo && c.id != TCommandId::Redo && !c.caption.empty())
      language_->Register(std::string(c.item), "Caption", std::string(c.caption),
                          [a](const std::string& t) { a->setText(QString::fromStdString(t)); });
    // A tool box button's command has no item: its button triggers it.
    if (c.menu == TMenu::NoMenu) continue;
    QMenu* menu = c.menu == TMenu::LayerPopup ? layerMenu_ : menus[static_cast<std::size_t>(c.menu)];
    menu->addAction(a);
    if (SeparatorAfter(c)) menu->addSeparator();
  }
  // The usual desktop keys beside the rows' own, which the menus show.
  for (const TSecondKey& k : SecondKeys()) {
    // The extra key is appended, so the table's own key stays first and is the one the menu shows.
    QAction* a = Action(k.id);
    QList<QKeySequence> keys = a->shortcuts();
    keys.append(QKeySequence::fromString(Q(k.key), QKeySequence::PortableText));
    a->setShortcuts(keys);
  }
  // The hidden "&Chain Marked" item is reached through its key only, which
  // a hidden action does not take: a twin on the window carries the key.
  chainMarkedKey_ = new QAction(this);
  chainMarkedKey_->setShortcut(QKeySequence(Qt::Key_F7));
  connect(chainMarkedKey_, &QAction::triggered, this, [this] { RunCommand(TCommandId::ChainMarked); });
  addAction(chainMarkedKey_);
  // Without this, the key would be bound to two actions, and Qt reports such a key as ambiguous
  // instead of triggering either.
  Action(TCommandId::ChainMarked)->setShortcut({});
  // Help on the hint shown in the status line.
  auto* f1 = new QAction(this);
  f1->setShortcut(QKeySequence::HelpContents);
  // F1 asks help for panel 2's text, the current hint; without the panel the topic is empty.
  connect(f1, &QAction::triggered, this, [this] { ShowHelpTopic(panels_[2] ? panels_[2]->text().toStdString() : ""); });
  addAction(f1);
  // Hints are built from the action texts, so this runs after every action exists.
  RefreshHints();
}

void TCADChild::BuildStatusLine() {
  QStatusBar* line = statusBar();
  line->setObjectName("StatusLine");
  // Panel 0 shows the unit, 2 the hints and 3 the drawing size; panels 1 and 2 are fixed-width,
  // and only panel 3 stretches into the rest.
  const std::array<int, 4> widths{50, 130, 350, 50};
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto* label = new QLabel(line);
    label->setObjectName(QString("StatusPanel%1").arg(i));
    label->setMinimumWidth(widths[i]);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    if (i == 1 || i == 2) label->setFixedWidth(widths[i]);
    line->addWidget(label, i == 3 ? 1 : 0);
    panels_[i] = label;
  }
}

void TCADChild::BuildTimers() {
  // The text cursor blinks only while the text tool box is shown; until the
  // tool box was first used the timer barely runs.
  tcTimer_.setObjectName("TCTimer");
  // The caret blinks every 500 ms.
  tcTimer_.setInterval(500);
  connect(&tcTimer_, &QTimer::timeout, this, [this] {
    // Nothing to do when no text is open and the caret is already off, so an idle tick refreshes
    // nothing.
    if (!Document().TextOpen() && !caretShown_) return;
    // Toggles while text is open; if text closes while the caret is shown, it turns off with one
    // last refresh. Trace: open and off gives on, the next tick off; closed and on gives off, then
    // the early return.
    caretShown_ = Document().TextOpen() && !caretShown_;
    canvas_->View().Refresh();
  });
  tcTimer_.start();
  charDrawTimer_.setObjectName("charDrawtimer");
  charDrawTimer_.setInterval(250);
  // HandleKey restarts this single-shot timer on every key, so it fires 250 ms after the last key
  // of a burst.
  charDrawTimer_.setSingleShot(true);
  connect(&charDrawTimer_, &QTimer::timeout, this, [this] {
    // Only where characters were placed since the last tick.
    ws_->RedrawTextChanges();
    tabs_->update();
  });
  markingFrameTimer_.setObjectName("MarkingFrameTimer");
  // Runs only while marks are shown and stops itself as soon as they are not.
  markingFrameTimer_.setInterval(80);
  connect(&markingFrameTimer_, &QTimer::timeout, this, [this] {
    if (!Document().MarkingShown()) {
      markingFrameTimer_.stop();
      return;
    }
    // framePhase_ cycles through 0 to 5.
    framePhase_ = (framePhase_ + 1) % 6;
    // The dots of the frame run on.
    ws_->Frame().Tick();
  });
}

// ---- showing, closing, keys ---------------------------------------------------------------------

void TCADChild::showEvent(QShowEvent* e) {
  // Attach: the form shows the configured language while it is visible.
  if (!languageAttached_) {
    // The configured language is attached on the first show after each detach, and the hints are
    // rebuilt from the new texts.
    config_.AttachLanguage(*language_, languageFile_);
    languageAttached_ = true;
    RefreshHints();
  }
  // FirstShow runs once per window, however often it is shown.
  if (!shownOnce_) {
    shownOnce_ = true;
    FirstShow();
  }
  QMainWindow::showEvent(e);
}

void TCADChild::FirstShow() {
  recent_->Load();
  RefreshRecentItems();
  // An unreadable file is only logged: whatever layout the read returned is still applied, but not
  // rewritten.
  const TLayoutReadResult read = ReadToolbarLayout(config_.Record().ToolbarLayoutPath);
  if (read.source == TLayoutSource::Unreadable)
    std::fprintf(stderr, "quillmar: cannot read the toolbar layout %s: %s\n", config_.Record().ToolbarLayoutPath.c_str(),
                 std::strerror(read.error));
  // The default arrangement is written at once, so a bad file does not stay.
  ApplyToolbarLayout(read.layout, read.source == TLayoutSource::Missing || read.source == TLayoutSource::Invalid);
  // Applied again here after the configuration was attached on showing.
  ApplyBackground();
  panels_[0]->setText(config_.Record().UnitFactor != 1.0 ? "Inch" : "mm");
  double dpi = 96;
  if (QScreen* s = screen()) dpi = s->logicalDotsPerInch();
  // Icons are 24 pixels at 96 dpi, scaled and rounded, at least 16: 144 dpi gives 36; 48 dpi gives
  // 12, raised to 16.
  toolbars_->SetIconSize(std::max(16, static_cast<int>(24 * dpi / 96 + 0.5)));

  if (int err = platform::EnsureDirectory(config_.Record().MailDir))
    std::fprintf(stderr, "quillmar: cannot create the mail box %s: %s\n", config_.Record().MailDir.c_str(),
                 std::strerror(err));
  // The undo list lives in the mail box, keyed by this process's id.
  ws_->OpenUndoList(config_.Record().MailDir, std::to_string(::getpid()));
  UpdateCaption();
  // The drafting tool box, at its place from the last run (by default at
  // the top right of the view, clear of the tool bars around it, with room
  // above it for the input boxes that open there).
  if (toolBoxForm_) {
    // Shown once the window itself is on the screen and laid out, so that it
    // stands over it.
    QTimer::singleShot(0, toolBoxForm_, [this, form = toolBoxForm_] {
      // The layout is activated first so canvas_ has its final geometry.
      if (QLayout* l = layout()) l->activate();
      const QRect view(canvas_->mapToGlobal(QPoint(0, 0)), canvas_->size());
      // Top is 96 below the view's top unless that leaves less than the box's height, then the box
      // ends at the view's bottom, but never above the view's top. View 100–700 with height 300:
      // 196; view 100–350: 100.
      const int top = std::max(view.top(), std::min(view.top() + 96, view.bottom() - TDraftToolBox::kClientHeight));
      // The box's right edge is 16 pixels in from the view's right edge, clamped at the screen's
      // left.
      form->move(std::max(0, view.right() - TDraftToolBox::kClientWidth - 16), top);
      form->show();
    });
  }
  // The previous run's drawing, when it ended without tidying up.
  if (UndoList()->RecoverLatest()) {
    files_->RecoveredDrawing();
    Layout().Unmark();
    Document().MarkGroup().ClearMarked();
    view::ZoomAll(canvas_->View(), Layout());
    RedrawAll();
  } else {
    NewCommand();
  }
  UpdateCaption();
  UpdateCommands();
}

void TCADChild::hideEvent(QHideEvent* e) {
  // Detach: back to the built-in texts until it is shown again.
  if (languageAttached_ && !e->spontaneous()) {
    Configuration::DetachLanguage(*language_);
    languageAttached_ = false;
    RefreshHints();
  }
  QMainWindow::hideEvent(e);
}

void TCADChild::closeEvent(QCloseEvent* e) {
  // QueryExit is asked only once; after it agreed, closing_ lets later close events through.
  if (!closing_ && !files_->QueryExit()) {
    e->ignore();
    return;
  }
  closing_ = true;
  UpdateCommands();
  if (toolbarsApplied_) {
    // The arrangement is captured before HideFloating changes it, so the destructor writes it as
    // it was when closing.
    finalToolbars_ = toolbars_->Current();
    toolbarsFinal_ = true;
  }
  toolbars_->HideFloating();
  e->accept();
}

bool TCADChild::HandleKey(QKeyEvent* e) {
  // Every key restarts the 250 ms redraw timer.
  charDrawTimer_.start();
  if (e->key() == Qt::Key_Escape) {
    ResetActivity(true);
    return true;
  }
  // Keys go to the text only while text is open; TypeKey returns false for keys it leaves to
  // shortcuts.
  if (Document().TextOpen() && TypeKey(e)) {
    Layout().UpdateExtents();
    // The character typed shows at once; the tick draws its surroundings
    // (and whatever moved) again.
    text::TTextLayout& t = Document().Text();
    // The current character is drawn only when CurrentChar indexes a real character of the line.
    if (const text::TBaseLine* line = t.CurrentLine();
        line && line->CurrentChar >= 0 && line->CurrentChar < static_cast<int>(line->Chars.size()))
      t.DrawCharacter(canvas_->View(), *line->Chars[static_cast<std::size_t>(line->CurrentChar)], 1,
                      Layout().FillMode());
    canvas_->View().Refresh();
    return true;
  }
  // Unhandled keys still refresh the view before going to the base class.
  canvas_->View().Refresh();
  return false;
}

bool TCADChild::TypeKey(QKeyEvent* e) {
  text::TTextLayout& t = Document().Text();
  // The key is recorded only when the text accepted it, Delete as 127; edit returns true even when
  // refused, so the key is still consumed.
  auto edit = [&](std::uint16_t code) {
    if (t.Key(code)) Actions().TypedKey(code == text::kKeyDelete ? 127 : code);
    return true;
  };
  switch (e->key()) {
    case Qt::Key_Backspace: return edit(text::kKeyBackspace);
    case Qt::Key_Return:
    case Qt::Key_Enter: return edit(text::kKeyEnter);
    case Qt::Key_Delete: return edit(text::kKeyDelete);
    // Cursor movement is consumed but not recorded as an edit.
    case Qt::Key_Left: t.MoveCursor(-1); return true;
    case Qt::Key_Right: t.MoveCursor(1); return true;
    case Qt::Key_Up: t.LineUpDown(-1); return true;
    case Qt::Key_Down: t.LineUpDown(1); return true;
    case Qt::Key_Home: t.CursorHome(); return true;
    case Qt::Key_End: t.CursorEnd(); return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      // PageUp goes back one paragraph, PageDown forward one; the active layer follows the new
      // paragraph and its first line becomes current.
      t.NextParagraph(e->key() == Qt::Key_PageUp ? -1 : 1);
      if (text::TParagraph* p = t.Current()) {
        ws_->SetActiveLayer(p->Layer);
        if (!p->Lines.empty()) p->CurrentLine = 0;
      }
      return true;
    default: break;
  }
  // Whole characters, as the keyboard or an input method delivers them.
  const std::u32string typed = e->text().toStdU32String();
  // Keys without text, or with Ctrl or Alt, return false so shortcuts can take them.
  if (typed.empty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
  fonts::TFont* font = t.Fonts() ? t.Fonts()->Find(t.Params.font) : nullptr;
  // Without a font the key is consumed; the status line message appears only if a printable
  // character was typed.
  if (!font) {
    // Without a font nothing can be made of the key: the status line says so.
    if (std::any_of(typed.begin(), typed.end(), [](char32_t ch) { return ch >= 32; }))
      panels_[2]->setText(QStringLiteral("No font is chosen: the typed character is not inserted"));
    return true;
  }
  const std::uint8_t charSet = TextCharSet(font);
  for (char32_t ch : typed) {
    // Control characters below 32 are skipped; TypedCode returning 0 means the character has no
    // code in the font's set and is dropped.
    if (ch < 32) continue;
    if (const std::uint16_t code = TypedCode(ch, charSet)) edit(code);
  }
  return true;
}

void TCADChild::keyPressEvent(QKeyEvent* e) {
  if (!HandleKey(e)) QMainWindow::keyPressEvent(e);
}

// Keys reaching the canvas get the same handling as the window's own; a consumed key stops here.
bool TCADChild::eventFilter(QObject* watched, QEvent* e) {
  if (watched == canvas_ && e->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(e))) return true;
  // Every window the view paints, whichever command changed it, reaches
  // the scales.
  if (watched == canvas_ && e->type() == QEvent::Paint)
    for (view::TScreenScaleWidget* s : scales_)
      if (s && s->isVisible()) s->Follow();
  return QMainWindow::eventFilter(watched, e);
}

// Returning true keeps the status bar from also showing the tip as a temporary message over the
// panels.
bool TCADChild::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // The hint of whatever is under the mouse goes to panel 2.
    if (panels_[2]) panels_[2]->setText(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

// ---- texts, captions, states -------------------------------------------------------------------

QString TCADChild::Message(int number, std::string_view fallback) const {
  return QString::fromStdString(language_->Message(number, fallback));
}

// Undo, Redo and the recent files are skipped; the recent items get their file name as tip in
// RefreshRecentItems.
void TCADChild::RefreshHints() {
  for (const TCommand& c : CommandTable()) {
    QAction* a = Action(c.id);
    if (!a || c.id == TCommandId::Undo || c.id == TCommandId::Redo) continue;
    if (c.id >= TCommandId::RecentFile1 && c.id <= TCommandId::RecentFile5) continue;
    std::string hint;
    // A fixed hint is looked up by button under "Hint"; otherwise it is built from the action's
    // current text, so it follows language changes.
    if (!c.fixedHint.empty())
      hint = language_->Text(c.button, "Hint", c.fixedHint);
    else
      hint = ButtonHint(c, a->text().toStdString());
    a->setToolTip(QString::fromStdString(hint));
    a->setStatusTip(QString::fromStdString(hint));
  }
}

// Items with an empty name are hidden; "&" is doubled in the menu text but not in the status tip.
void TCADChild::RefreshRecentItems() {
  for (int k = 1; k <= TRecentFiles::kCount; ++k) {
    QAction* a = Action(static_cast<TCommandId>(static_cast<int>(TCommandId::RecentFile1) + k - 1));
    const std::string& name = recent_->Name(k);
    a->setText(MenuText(name));
    a->setStatusTip(Q(name));
    a->setVisible(!name.empty());
  }
}

// Before the file commands exist, the caption is "Quillmar"; the title is set only when it
// changed, the family title always.
void TCADChild::UpdateCaption() {
  const std::string caption = files_ ? files_->Caption() : "Quillmar";
  const QString title = Q(caption);
  if (windowTitle() != title) setWindowTitle(title);
  family_.SetTitle(caption);
}

void TCADChild::WriteSizePanel() {
  const TBox b = Layout().GetExtents();
  // Extents count as empty when Min.x is not below FarValue or Max.x lies below Min.x; otherwise
  // the panel gets width and height.
  const bool empty = !(b.Min.x < FarValue) || b.Max.x < b.Min.x;
  panels_[3]->setText(QString::fromStdString(SizePanelText(empty, b.Max.x - b.Min.x, b.Max.y - b.Min.y)));
}

QString TCADChild::StatusPanelText(int panel) const {
  // An index outside the four panels gives an empty string.
  if (panel < 0 || panel >= static_cast<int>(panels_.size())) return {};
  return panels_[static_cast<std::size_t>(panel)]->text();
}

// Null when no command carries the tag.
QAction* TCADChild::ButtonAction(std::int32_t tag) const {
  const TCommand* c = FindCommandByButtonTag(tag);
  return c ? Action(c->id) : nullptr;
}

void TCADChild::UpdateCommands() {
  // Does nothing until both the workspace and the file commands exist.
  if (!ws_ || !files_) return;
  TCommandFacts f;
  // The feature set is fixed here; only the facts below vary between calls.
  f.features = kShellFeatures | FeatureBit(TFeature::DraftTools) | FeatureBit(TFeature::Marking) |
               FeatureBit(TFeature::Grid) | FeatureBit(TFeature::Exchange) | FeatureBit(TFeature::Transforms) |
               FeatureBit(TFeature::Stretch) | FeatureBit(TFeature::Processing) | FeatureBit(TFeature::Text) |
               FeatureBit(TFeature::Printing) | FeatureBit(TFeature::Measure) | FeatureBit(TFeature::FontEditor) |
               FeatureBit(TFeature::TextWizards) | FeatureBit(TFeature::Stacks) |
               FeatureBit(TFeature::Toolpath);
  f.closing = closing_;
  f.marked = Document().MarkingShown();
  f.drawingEmpty = Document().IsEmpty();
  f.visibleGeometry = VisibleGeometry();
  f.layerCount = Layout().LayerCount();
  TCadGroup* current = Layout().CurrentLayer();
  f.activeLayerVisible = current && current->IsVisible();
  f.canUndo = UndoList() && UndoList()->CanUndo();
  f.canRedo = UndoList() && UndoList()->CanRedo();
  f.fontEditorShown = fontEditorShown_;
  f.filled = Layout().FillMode() == 1;
  f.showArrows = showArrows_;
  f.pictureExists = canvas_->View().HasPicture();
  f.pictureShown = canvas_->View().PictureShown();
  f.recentFileShown = recent_->VisibleItems();
  f.textOpen = Document().TextOpen();
  f.textCurrentLine = textBox_ && textBox_->CharmapEnabled();
  f.measureActive = ws_->Measure().Active();
  f.sketcherShown = ws_->Host().SketcherShown();
  f.textMarked = textBox_ && textBox_->AnyMarked();
  f.textCurrentChar = textBox_ && textBox_->FetchEnabled();
  const TCommandStates s = ComputeCommandStates(f);
  for (const TCommand& c : CommandTable()) {
    QAction* a = Action(c.id);
    const TCommandState& st = s[c.id];
    // Each property is set only when it differs, so unchanged actions send no change signals.
    if (a->isEnabled() != st.enabled) a->setEnabled(st.enabled);
    if (a->isCheckable() && a->isChecked() != st.checked) a->setChecked(st.checked);
    if (a->isVisible() != st.visible) a->setVisible(st.visible);
  }
  // RunCommand judges ChainMarked by this twin, so it must follow the command's computed enabled
  // state.
  chainMarkedKey_->setEnabled(s[TCommandId::ChainMarked].enabled);
  ShowToolButtonStates(s);
}

void TCADChild::SetCursorShape(int number) {
  // The previous shape is kept, and the cursor is set on both the window and the canvas.
  previousCursorShape_ = cursorShape_;
  cursorShape_ = number;
  const QCursor c = WindowCursor(number);
  setCursor(c);
  canvas_->setCursor(c);
}

void TCADChild::ApplyBackground() {
  const int index = config_.Record().ScreenColorIndex;
  const platform::Rgb c = config_.Colors().At(index);
  view::TOpenCanvas& v = canvas_->View();
  // The view gets the colour table before the screen colour is chosen by index from it.
  v.SetColors(config_.Colors());
  view::SetScreenColor(v, index);
  // The panel around the view is filled with the same background colour.
  QPalette pal = alignPanel_->palette();
  pal.setColor(QPalette::Window, QColor(c.r, c.g, c.b));
  alignPanel_->setPalette(pal);
  alignPanel_->setAutoFillBackground(true);
}

void TCADChild::SetScaleVisible(int which, bool visible) {
  // Indices outside 0 to 3 are ignored; the flag is kept even when that scale widget does not
  // exist.
  if (which < 0 || which >= 4) return;
  scaleVisible_[static_cast<std::size_t>(which)] = visible;
  if (view::TScreenScaleWidget* s = scales_[static_cast<std::size_t>(which)]) s->setVisible(visible);
}

void TCADChild::PrinterSetupCommand() {
  // One printer, made on first use, serves setup and printing, so the choices made in setup carry
  // over.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  prompts_->PrinterSetup(*printer_);
}

void TCADChild::PrintCommand() {
  // An empty drawing (nothing visible) prints nothing and shows no dialog.
  TBox box;
  if (!view::PrintExtents(Layout(), box)) return;
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // A cancelled dialog ends the command without printing.
  if (!prompts_->PrintDialog(*printer_)) return;
  view::TPrintColors colors;
  colors.table = config_.Colors();
  colors.backgroundIndex = config_.Record().ScreenColorIndex;
  // The drawing is printed in the configured units, with the screen colour as background index.
  const view::TPrintJobResult r = view::PrintToPrinter(Layout(), *printer_, config_.Record().UnitFactor, colors);
  if (r.Failed()) prompts_->Tell("Print", QString::fromStdString(r.error), TNoteIcon::Error);
}

// ---- the operations -----------------------------------------------------------------------------

void TCADChild::RunCommand(TCommandId id) {
  // A hidden action is also disabled: the hidden "&Chain Marked" item is
  // judged by the twin that carries its key.
  QAction* a = id == TCommandId::ChainMarked ? chainMarkedKey_ : Action(id);
  // Nothing runs while closing or for a disabled action; an id without an action is not blocked
  // here.
  if (closing_ || (a && !a->isEnabled())) return;
  try {
    // A command without a handler is disabled and never reaches here.
    ws_->RunCommand(id);
  } catch (const std::exception& e) {
    // A command that failed leaves the window usable.
    prompts_->Tell("Quillmar", QString::fromLocal8Bit(e.what()), TNoteIcon::Error);
  }
  // Caption and states are refreshed even after a failed command.
  UpdateCaption();
  UpdateCommands();
}

void TCADChild::RegisterWindowCommands() {
  // The commands of the drawing itself (undo, marking, zoom, layers shown,
  // the exchange, the engines, the transformations) are the workspace's;
  // the window adds those that need its files and widgets.
  using C = TCommandId;
  TWorkspace& w = *ws_;
  w.RegisterCommand(C::FileNew, [this] { NewCommand(); });
  w.RegisterCommand(C::FileOpen, [this] { OpenCommand(); });
  w.RegisterCommand(C::FileSave, [this] { SaveCommand(); });
  w.RegisterCommand(C::FileSaveAs, [this] { SaveAsCommand(); });
  w.RegisterCommand(C::FilePrint, [this] { PrintCommand(); });
  w.RegisterCommand(C::FilePrinterSetup, [this] { PrinterSetupCommand(); });
  w.RegisterCommand(C::FileExit, [this] { close(); });
  for (C id : {C::RecentFile1, C::RecentFile2, C::RecentFile3, C::RecentFile4, C::RecentFile5})
    w.RegisterCommand(id, [this, id] { OpenRecentCommand(RecentIndex(id)); });
  w.RegisterCommand(C::ViewDraftToolBox, [this] { ToggleDraftToolBox(); });
  w.RegisterCommand(C::Arrows, [this] {
    // The flag and the view's setting flip together, and UpdateCommands reads the flag for the
    // checked state.
    showArrows_ = !showArrows_;
    canvas_->View().SetShowArrows(showArrows_);
    RedrawAll();
  });
  w.RegisterCommand(C::ShowPicture, [this] {
    canvas_->View().SetPictureShown(!canvas_->View().PictureShown());
    RedrawAll();
  });
  w.RegisterCommand(C::EmptyLayer, [this] { EmptyLayerCommand(); });
  for (C id : {C::SystemSorvel, C::SystemImgel, C::SystemTornak})
    w.RegisterCommand(id, [this, id] { CompanionCommand(id); });
  w.RegisterCommand(C::CustomizeToolbars, [this] { CustomizeToolbarsCommand(); });
  w.RegisterCommand(C::SystemOptions, [this] { OptionsCommand(); });
  for (C id : {C::HelpContents, C::HelpSearch, C::HelpHowToUse}) w.RegisterCommand(id, [this, id] { HelpCommand(id); });
  w.RegisterCommand(C::HelpAbout, [this] { AboutCommand(); });
  w.RegisterCommand(C::LayerVisible, [this] { LayerVisibleCommand(); });
  w.RegisterCommand(C::LayerSetName, [this] { LayerNameCommand(); });
  w.RegisterCommand(C::LayerRemove, [this] { RemoveLayerCommand(); });
  // The commands with settings run their cores once, in the workspace; the
  // window's dialogs are their settings sources.
  RegisterSettingsSources();
  RegisterStackWizardSource();
  // Registered last, after the other commands exist.
  BuildToolpath();
}

// States are refreshed at once so Undo, Redo and the caption follow the new action.
void TCADChild::RecordAction(std::string_view name) {
  Actions().RecordAction(name);
  UpdateCommands();
}

void TCADChild::NoteChange(std::string_view name) {
  Actions().NoteChange(name);
  UpdateCommands();
}

void TCADChild::ResetActivity(bool redraw) { ws_->ResetActivity(redraw); }

// Every error shown also ends the current activity with a redraw.
void TCADChild::ShowError(const QString& text) {
  prompts_->Tell("Error", text, TNoteIcon::Error);
  ResetActivity(true);
}

bool TCADChild::ImportToActiveLayer(const std::string& fileName, bool zoom) {
  // The busy cursor is replaced by whatever shape was current before, not by a fixed one.
  const int before = cursorShape_;
  SetCursorShape(kCursorBusy);
  const exchange::TImportReport r = ws_->ImportToActiveLayer(fileName, zoom);
  // Imported entities can change a tab's bold look.
  tabs_->update();
  SetCursorShape(before);
  // Any non-zero result is reported, and the imported flag is still returned.
  if (r.result != 0) prompts_->Tell("Quillmar", Q("Cannot read " + fileName + ": " + r.message), TNoteIcon::Exclamation);
  return r.imported;
}

void TCADChild::SetActiveLayer(int index) { ws_->SetActiveLayer(index); }

void TCADChild::RedrawAll() { ws_->Redraw(); }

void TCADChild::OpenCommandLine(const std::string& argument, const std::string& workingDir) {
  lastPath_ = argument;
  // Without a working directory, the process's current directory resolves the argument.
  const std::string dir = workingDir.empty() ? QDir::currentPath().toStdString() : workingDir;
  AfterLoad(files_->OpenCommandLine(argument, dir));
  UpdateCaption();
  UpdateCommands();
}

// ---- file commands ------------------------------------------------------------------------------

void TCADChild::NewCommand() {
  const TFileOutcome out = files_->NewDrawing();
  // Picture and view reset only when a new drawing was actually made; the redraw and caption
  // happen either way.
  if (out == TFileResult::Done) {
    canvas_->View().DropPicture();
    canvas_->View().SetPictureShown(false);
    ws_->AfterLoad();
    LayerVisibleChecked();
  }
  RedrawAll();
  UpdateCaption();
}

void TCADChild::OpenCommand() {
  lastPath_.clear();
  AfterLoad(files_->OpenDrawing());
}

void TCADChild::OpenRecentCommand(int k) {
  lastPath_ = recent_->Name(k);
  AfterLoad(files_->OpenRecent(k));
}

// Snapshots keep the current zoom; pictures skip the workspace's post-load step; the recent list
// and caption refresh even when the load failed.
void TCADChild::AfterLoad(const TFileOutcome& out) {
  if (out == TFileResult::Done) {
    if (out.kind != TFileKind::Snapshot) {
      Layout().UpdateExtents();
      ZoomAllWithSketch(*ws_);
    }
    if (out.kind != TFileKind::Picture) ws_->AfterLoad();
    RedrawAll();
  }
  RefreshRecentItems();
  UpdateCaption();
}

void TCADChild::SaveCommand() {
  // The file must hold every entity a pending trim took out of its layer.
  ws_->Drafting().AbandonTrimChoice();
  // lastPath_ takes the current file name before saving; SaveAs clears it instead.
  lastPath_ = files_->CurrentFileName();
  files_->Save();
  RefreshRecentItems();
  UpdateCaption();
}

void TCADChild::SaveAsCommand() {
  ws_->Drafting().AbandonTrimChoice();
  lastPath_.clear();
  files_->SaveAs();
  RefreshRecentItems();
  UpdateCaption();
}

// ---- edit and view ------------------------------------------------------------------------------

void TCADChild::ToggleDraftToolBox() {
  if (!toolBoxForm_) return;
  toolBoxForm_->setVisible(!toolBoxForm_->isVisible());
  // Raised when shown so it stands above the window.
  if (toolBoxForm_->isVisible()) toolBoxForm_->raise();
}


// ---- the drafting tools -------------------------------------------------------------------------

void TCADChild::BuildDrafting() {
  // The grid is rebuilt from the unit factor, screen colour and the number of table colours.
  ws_->Grid() = view::DefaultGridSettings(config_.Record().UnitFactor, config_.Record().ScreenColorIndex,
                                          config_.Colors().Count());
  // The view's mouse goes to the drafting controller, which does the view's
  // own part (band, pan) first.
  canvas_->SetViewHandlesMouse(false);
  // Only Ctrl and Shift reach the drafting controller.
  auto mods = [](Qt::KeyboardModifiers m) {
    return TMouseMods{(m & Qt::ControlModifier) != 0, (m & Qt::ShiftModifier) != 0};
  };
  connect(canvas_, &view::TOpenCanvasWidget::leftPressed, this, [this, mods](int x, int y, Qt::KeyboardModifiers m) {
    // Presses and releases refresh the command states; moves and right-button events do not.
    Drafting().LeftPress(x, y, mods(m));
    UpdateCommands();
  });
  connect(canvas_, &view::TOpenCanvasWidget::leftReleased, this, [this, mods](int x, int y, Qt::KeyboardModifiers m) {
    Drafting().LeftRelease(x, y, mods(m));
    UpdateCommands();
  });
  connect(canvas_, &view::TOpenCanvasWidget::mouseMoved, this,
          [this, mods](int x, int y, Qt::MouseButtons, Qt::KeyboardModifiers m) { Drafting().MouseMove(x, y, mods(m)); });
  connect(canvas_, &view::TOpenCanvasWidget::rightPressed, this,
          [this](int x, int y, Qt::KeyboardModifiers) { Drafting().RightPress(x, y); });
  connect(canvas_, &view::TOpenCanvasWidget::rightReleased, this,
          [this](int x, int y, Qt::KeyboardModifiers) { Drafting().RightRelease(x, y); });
  connect(canvas_, &view::TOpenCanvasWidget::doubleClicked, this,
          [this, mods](int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m) {
            // Only left double-clicks go to the drafting controller.
            if (b == Qt::LeftButton) Drafting().DoubleClick(x, y, mods(m));
          });

  toolBoxForm_ = new TDraftToolBoxForm(ws_->ToolBox(), config_.Registry(), this);
  toolBoxForm_->setObjectName("DraftToolBox");
  // Tool box changes refresh the command states.
  connect(toolBoxForm_, &TDraftToolBoxForm::toolBoxChanged, this, [this] { UpdateCommands(); });
}

// ---- pictures and tool bars ---------------------------------------------------------------------

bool TCADChild::AdoptPicture(TDecodedPicture&& picture) {
  // Empty or negative sizes are refused; rows are width × 4 bytes apart.
  if (picture.width <= 0 || picture.height <= 0) return false;
  view::TRaster raster = view::TRaster::FromPixels(picture.width, picture.height, picture.pixels.data(),
                                                   static_cast<std::size_t>(picture.width) * 4);
  // Dots per inch as pixels per drawing unit (millimetres or inches).
  const double dpi = picture.dpiX > 0 ? picture.dpiX : 300.0;
  // With 300 dpi and a unit factor of 1.0, this gives 300 / 25.4 ≈ 11.8 pixels per drawing unit.
  const double perUnit = dpi / 25.4 * config_.Record().UnitFactor;
  // A picture the view refuses is not shown, and false goes back to the sink.
  if (!canvas_->View().SetPicture(std::move(raster), perUnit)) return false;
  canvas_->View().SetPictureShown(true);
  return true;
}

void TCADChild::ApplyToolbarLayout(const TToolbarLayout& layout, bool write) {
  toolbars_->Apply(layout, TToolbars::ScreenRects());
  // A layout is now applied, and any snapshot from closing no longer holds; the next write takes
  // the current arrangement.
  toolbarsApplied_ = true;
  toolbarsFinal_ = false;
  if (write) {
    if (int err = WriteToolbarLayout(config_.Record().ToolbarLayoutPath, toolbars_->Applied()))
      std::fprintf(stderr, "quillmar: cannot write the toolbar layout %s: %s\n",
                   config_.Record().ToolbarLayoutPath.c_str(), std::strerror(err));
  }
}

void TCADChild::WriteToolbars() {
  // Nothing to keep from a window that never arranged its tool bars.
  if (!toolbarsApplied_) return;
  // The snapshot from closeEvent wins over the tool bars' current state.
  const TToolbarLayout layout = toolbarsFinal_ ? finalToolbars_ : toolbars_->Current();
  if (int err = WriteToolbarLayout(config_.Record().ToolbarLayoutPath, layout))
    std::fprintf(stderr, "quillmar: cannot write the toolbar layout %s: %s\n", config_.Record().ToolbarLayoutPath.c_str(),
                 std::strerror(err));
}

// ---- settings -----------------------------------------------------------------------------------

void TCADChild::OptionsCommand() {
  std::int32_t r = ws_->Engines().Call(exchange::kSysSetup, 1, exchange::NoArgs{});
  // Only an engine that is not registered gets a message; failure or cancellation ends the command
  // silently.
  if (r == exchange::kEngineNotAvailable) {
    prompts_->Tell("Quillmar", tr("The settings dialog is not available."), TNoteIcon::Information);
    return;
  }
  if (!exchange::EngineSucceeded(exchange::kSysSetup, r)) return;
  config_.ApplyLanguage(language_.get());
  config_.FindFamilyWindows();
  // Only valid companion windows get the settings notice.
  for (const auto* w : {&config_.Family().sorvel, &config_.Family().imgel, &config_.Family().tornak})
    if (w->valid()) platform::SendFamilyMessage(*w, kMsgSettingsChanged, 0, 0);
  ReloadConfiguration();
}

// ---- messages -----------------------------------------------------------------------------------

void TCADChild::WindowMessage(std::uint32_t message, std::int64_t wParam, std::int64_t) {
  // wParam carries the shown flag and the character; lParam is not used.
  switch (message) {
    case kMsgFontEditorShown: FontEditorShown(wParam != 0); break;
    case kMsgFontEditorLetter: FontEditorLetterReady(); break;
    case kMsgFontEditorChar: FontEditorCharacter(wParam); break;
    case kMsgFontEditorWantsMarked: FontEditorWantsMarked(); break;
    case kMsgSketchReady: SketchReady(); break;
    case kMsgSettingsChanged: ReloadConfiguration(); break;
    default: break;
  }
}

void TCADChild::SketchReady() {
  // The same import as the sketcher's hand-over, which calls it directly
  // after writing the file.
  ws_->Sketcher().ImportMailSketch();
  tabs_->update();
}

void TCADChild::ReloadConfiguration() {
  app::ReloadConfiguration(config_);
  // Reload first, then the mail box, then the model, so each step sees the new record.
  ApplyLoadedSettings();
  // The chain tolerance and the unit factor reach the model at once.
  ws_->ApplyConfiguration(config_.Record());
  panels_[0]->setText(config_.Record().UnitFactor != 1.0 ? "Inch" : "mm");
  RefreshHints();
  ApplyBackground();
  for (int i = 0; i < 4; ++i) SetScaleVisible(i, config_.Record().ScaleVisible[static_cast<std::size_t>(i)]);
  // Marks are dropped and the marking frame stops; the index is invalidated and extents recomputed
  // before the redraw.
  Layout().Unmark();
  Document().MarkGroup().ClearMarked();
  MarkingFrameOff();
  Layout().InvalidateIndex();
  Layout().UpdateExtents();
  RedrawAll();
  update();
}

}  // namespace qm::app
