/*
 * Adapts the main window to the interfaces that the file commands and the workspace call back
 * into. BusyDocument forwards each drawing operation to the window's document and wraps Load and
 * Save in a scoped busy cursor. FileMessages and FileDialogs turn file outcomes and choices into
 * prompts. WindowHost carries the workspace's news and requests to the layer tabs, the actions,
 * the clipboard, the cursors, the status panel and the text and frame tools. Each adapter keeps
 * only a reference to the window, so the window must outlive them. FileDialogs writes lastPath_,
 * and FileMessages appends it to the errors it shows.
 */
#pragma once
// The small adapters between the controllers and the main window: the
// drawing under the busy cursor for the file commands, the file commands'
// messages and dialogs, and the workspace's host. Only main_window.cpp
// includes this.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/forms/artwork.h"
#include "app/forms/layer_tabs.h"
#include "app/forms/main_window.h"
#include "app/forms/window_text.h"
#include "app/find_command.h"
#include "app/frame_align_command.h"
#include "app/json.h"
#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "generators/forms/find_form.h"
#include "generators/forms/hole_form.h"
#include "generators/forms/polygon_form.h"
#include "text/forms/fit_on_arc_form.h"
#include "view/forms/open_canvas_widget.h"

namespace qm::app {

using window_detail::Q;


// The drawing as the file commands use it, under the busy cursor while a
// file is read or written.
class TCADChild::BusyDocument : public TDocument {
 public:
  explicit BusyDocument(TCADChild& w) : w_(w) {}
  bool IsEmpty() const override { return w_.Document().IsEmpty(); }
  bool MarkingShown() const override { return w_.Document().MarkingShown(); }
  // Activity is reset and drafting ended before the document is emptied, the same order Load keeps
  // for a drawing.
  void New() override {
    w_.ws_->ResetActivity(false);
    w_.ws_->EndDrafting();
    w_.Document().New();
  }
  // Busy holds the busy cursor until the document's result has been computed. A Picture load
  // leaves drafting running.
  int Load(const std::string& path, TFileKind kind) override {
    Busy busy(w_);
    // A drawing read in replaces every entity the drafting tools refer to.
    if (kind != TFileKind::Picture) w_.ws_->EndDrafting();
    return w_.Document().Load(path, kind);
  }
  int Save(const std::string& path, TFileKind kind) override {
    Busy busy(w_);
    return w_.Document().Save(path, kind);
  }
  void PrepareSave() override { w_.Document().PrepareSave(); }
  std::string ImportNotes() const override { return w_.Document().ImportNotes(); }

 private:
  // A scoped cursor switch. The constructor records the window's shape and sets busy both on the
  // window and as the application's override cursor. The destructor pops that override and
  // restores the recorded shape, so every exit from Load or Save puts the cursor back.
  struct Busy {
    explicit Busy(TCADChild& w) : w_(w), before_(w.cursorShape_) {
      w_.SetCursorShape(kCursorBusy);
      QApplication::setOverrideCursor(WindowCursor(kCursorBusy));
    }
    ~Busy() {
      QApplication::restoreOverrideCursor();
      w_.SetCursorShape(before_);
    }
    TCADChild& w_;
    int before_;
  };
  TCADChild& w_;
};

// Turns the file commands' outcomes into message boxes, using the document's last load report or
// save error for detail.
class TCADChild::FileMessages : public TFileMessages {
 public:
  explicit FileMessages(TCADChild& w) : w_(w) {}
  TAnswer AskSaveChanges() override {
    return w_.prompts_->Ask(w_.CaptionText(18, "Quillmar"),
                            w_.Message(101, "The drawing has been changed. Save the changes?"), true);
  }
  void ShowFileError(int code, int message, bool saving) override {
    QString text;
    // A message number picks the numbered text with an English fallback. For 110, 111 and 113 the
    // fallback also depends on saving: message 110 while saving falls back to "The DXF file could
    // not be written.".
    if (message != 0) {
      std::string_view fallback;
      switch (message) {
        case 109: fallback = "The file cannot be found or read."; break;
        case 110: fallback = saving ? "The DXF file could not be written." : "The DXF file could not be converted."; break;
        case 111: fallback = saving ? "The HPGL file could not be written." : "The HPGL file could not be converted."; break;
        case 112: fallback = "The Postscript file could not be converted."; break;
        case 113:
          fallback = saving ? "The drawing cannot be saved while the view has no size."
                            : "The CNC file could not be converted.";
          break;
        case 114: fallback = "The picture's format is not supported."; break;
        case 115: fallback = "The picture is damaged or cannot be used."; break;
        default: fallback = "The file could not be read."; break;
      }
      text = w_.Message(message, fallback);
      // A conversion says why it failed below the message.
      const std::string& why = saving ? w_.Document().LastSaveMessage() : w_.Document().LastLoadReport().message;
      // The document's reason is appended for every number except 109, 114 and 115. An empty
      // reason adds nothing.
      if (message != 109 && message != 114 && message != 115 && !why.empty()) text += "\n\n" + Q(why);
    } else if (saving) {
      // Without a message number, a save failure names kLoadNotAvailable specially. Otherwise it
      // shows the system error text for a nonzero LastSaveError, else the save message, else ends
      // with a period.
      if (code == kLoadNotAvailable) {
        text = QObject::tr("Exporting to this kind of file is not available yet.");
      } else {
        const int err = w_.Document().LastSaveError();
        const std::string& why = w_.Document().LastSaveMessage();
        text = QObject::tr("The drawing could not be saved") +
               (err ? QString(": %1").arg(QString::fromLocal8Bit(std::strerror(err)))
                    : !why.empty() ? QString(": %1").arg(QString::fromLocal8Bit(why.c_str())) : QString("."));
      }
    } else {
      // A file that is no drawing, or of a version older than 4, shows nothing.
      if (code == kLoadBadStructure || code == kLoadOldVersion) return;
      // Without a message number, other load failures show the load report's message, or a generic
      // sentence when that is empty.
      const std::string& said = w_.Document().LastLoadReport().message;
      text = said.empty() ? QObject::tr("The file could not be read.") : Q(said);
    }
    // The path last chosen through FileDialogs ends every error shown here; the two silent load
    // codes return before this.
    if (!w_.lastPath_.empty()) text += "\n\n" + Q(w_.lastPath_);
    w_.prompts_->Tell(w_.CaptionText(19, "Quillmar"), text, TNoteIcon::Exclamation);
  }
  void ShowImportNotes(const std::string& notes) override {
    w_.prompts_->Tell(w_.CaptionText(19, "Quillmar"),
                      QObject::tr("Some parts of the file were not imported:") + "\n\n" + Q(notes),
                      TNoteIcon::Information);
  }

 private:
  TCADChild& w_;
};

// Forwards the file choices to the prompts and records each chosen path in lastPath_ for the error
// texts. A cancelled choice leaves lastPath_ as it was.
class TCADChild::FileDialogs : public TFileDialogs {
 public:
  explicit FileDialogs(TCADChild& w) : w_(w) {}
  std::optional<std::string> ChooseOpenFile() override {
    auto name = w_.prompts_->ChooseOpenFile();
    if (name) w_.lastPath_ = *name;
    return name;
  }
  std::optional<std::string> ChooseSaveFile(bool drawingTypeOnly) override {
    auto name = w_.prompts_->ChooseSaveFile(drawingTypeOnly);
    // lastPath_ gets the name with the drawing extension, but the caller receives the name as
    // chosen, so the two can differ.
    if (name) w_.lastPath_ = WithDrawingExtension(*name);
    return name;
  }

 private:
  TCADChild& w_;
};

// What the workspace and the drafting tools show through the window.
class TCADChild::WindowHost : public TWorkspaceHost {
 public:
  explicit WindowHost(TCADChild& w) : w_(w) {}

  // ---- the drawing's news ----
  void LayerTabAdded(int index, TCadGroup& layer) override {
    // syncingTabs_ is true only while the tab bar is changed here from the drawing's news, and
    // false again before update(). The new tab becomes the current one.
    w_.syncingTabs_ = true;
    w_.tabs_->insertTab(index, Q(layer.Name()));
    w_.tabs_->setCurrentIndex(index);
    w_.syncingTabs_ = false;
    w_.tabs_->update();
  }
  void LayerTabRemoved(int index) override {
    w_.syncingTabs_ = true;
    w_.tabs_->removeTab(index);
    w_.syncingTabs_ = false;
  }
  // Tabs are removed from the last one down until none remain, under the same flag.
  void LayerTabsCleared() override {
    w_.syncingTabs_ = true;
    while (w_.tabs_->count() > 0) w_.tabs_->removeTab(w_.tabs_->count() - 1);
    w_.syncingTabs_ = false;
  }
  void ActiveLayerShown(int index) override { w_.SyncTab(index); }
  void LayerVisibleChecked() override { w_.LayerVisibleChecked(); }
  void MarkingFrameOff() override { w_.MarkingFrameOff(); }
  // The box itself is ignored. The timer starts only while the marking is shown, as in
  // StartFrameTimer.
  void FrameAround(const TBox&) override {
    if (w_.Document().MarkingShown()) w_.markingFrameTimer_.start();
  }
  void DrawingReplaced() override { w_.RebuildTabs(); }
  void Redrawn() override { w_.tabs_->RefreshLooks(); }
  void CommandsChanged() override { w_.UpdateCommands(); }
  // The lengths are passed with %.*s because a string_view need not end in a null character.
  void UndoStepNotRecorded(std::string_view name, std::string_view why) override {
    std::fprintf(stderr, "quillmar: the undo step \"%.*s\" was not recorded: %.*s\n", static_cast<int>(name.size()),
                 name.data(), static_cast<int>(why.size()), why.data());
  }
  void SetUndoState(bool enabled, const std::string& caption, const std::string& hint) override {
    SetState(w_.Action(TCommandId::Undo), enabled, caption, hint);
  }
  void SetRedoState(bool enabled, const std::string& caption, const std::string& hint) override {
    SetState(w_.Action(TCommandId::Redo), enabled, caption, hint);
  }

  // Calls must pair: each Busy(true) pushes an application override cursor, and each Busy(false)
  // pops one.
  void Busy(bool on) override {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  }
  void PutOnClipboard(std::string_view text) override { QGuiApplication::clipboard()->setText(Q(text)); }
  // Never empty-handed: a clipboard without text gives an empty string, not nullopt.
  std::optional<std::string> ClipboardText() const override {
    return QGuiApplication::clipboard()->text().toStdString();
  }

  // ---- feedback ----
  void CursorChanged(TCursor cursor) override { w_.SetCursorShape(CursorShapeOf(cursor)); }
  void ShowError(std::string_view text) override { w_.prompts_->Tell("Error", Q(text), TNoteIcon::Error); }
  void ShowPosition(std::string_view text) override { w_.panels_[1]->setText(Q(text)); }
  void RefreshLayerTabs() override { w_.tabs_->RefreshLooks(); }
  // x and y are canvas coordinates, mapped through global coordinates into the tab bar's. tabAt
  // gives -1 where no tab lies.
  int TabAt(int x, int y) const override {
    const QPoint global = w_.canvas_->mapToGlobal(QPoint(x, y));
    return w_.tabs_->tabAt(w_.tabs_->mapFromGlobal(global));
  }
  void StopFrameTimer() override { w_.markingFrameTimer_.stop(); }
  void StartFrameTimer() override {
    if (w_.Document().MarkingShown()) w_.markingFrameTimer_.start();
  }
  void ZoomWindowDone() override { w_.UpdateCommands(); }
  void RefreshView() override { w_.canvas_->View().Refresh(); }
  // A command waiting for a point: translate, rotate, scale, the mirror points.
  bool PointPicked(TToolState state, TPointD p) override {
    // The workspace's own picks are tried first. The ellipse-centre and text-curve states then
    // become text box commands carrying the point as JSON numbers. Any other state returns false.
    if (w_.ws_->PickPoint(state, p)) return true;
    // The ellipse's centre, the curve under the text.
    if (state == TToolState::PickEllipseCentre) {
      w_.TextBoxCommand({"textellipse", "point-at", JsonNumber(p.x), JsonNumber(p.y)});
      return true;
    }
    if (state == TToolState::PickTextCurve) {
      w_.TextBoxCommand({"textcurve", JsonNumber(p.x), JsonNumber(p.y)});
      return true;
    }
    return false;
  }
  // "Polygon Definition" and "Hole Library"; a refusal is said as ShowError says it.
  int ShowPolygonForm(gen::TPolygonDialog& d) override {
    // The help callback opens the window's help, and a refusal appears as an Error box through
    // ShowError.
    return gen::RunPolygonForm(
        &w_, d, [this](std::string_view keyword) { w_.ShowHelpTopic(keyword); },
        [this](std::string_view message) { ShowError(message); });
  }
  int ShowHoleForm(gen::THoleDialog& d) override {
    return gen::RunHoleForm(
        &w_, d, [this](std::string_view keyword) { w_.ShowHelpTopic(keyword); },
        [this](std::string_view message) { ShowError(message); });
  }
  // "Searcher": the "Find" window over the drawing's statistics, with the
  // checks kept from its last showing; "&Process" runs them.
  void RunFindDialog() override {
    // The checks are copied, edited by the form and stored back even when Process is not chosen,
    // so the next showing starts from them.
    TFindCommand& find = w_.ws_->Find();
    TFindChecks checks = find.Checks();
    const bool process = gen::RunFindForm(&w_, find.Statistics(), checks.overlaps, checks.openEnds);
    find.Checks() = checks;
    if (process) find.Process(checks);
  }
  // The text tool box.
  void SwitchTextToolBox() override { w_.ShowTextToolBox(!w_.TextToolBoxShown()); }
  bool TextToolBoxVisible() const override { return w_.TextToolBoxShown(); }
  void CloseTextToolBox() override { w_.ShowTextToolBox(false); }
  // Returns the visibility after the toggle. It stays false when the text tool box form was never
  // built, since ShowTextToolBox returns early then.
  bool ToggleTextToolBox() override {
    w_.ShowTextToolBox(!w_.TextToolBoxShown());
    return w_.TextToolBoxShown();
  }
  // The second corner of "Position Text in Frame".
  void FitTextInFrame(TPointD corner1, TPointD corner2) override {
    // Uses the frame kind chosen in FrameAlignCommand, then puts the cursor back to the arrow.
    FitMarkedTextInFrame(*w_.ws_, w_.frameAlignKind_, corner1, corner2);
    w_.SetCursorShape(kCursorArrow);
  }
  // The numeric box over the frame's width (9) or height (10) label: Enter
  // takes the value, Escape or a click elsewhere cancels.
  bool AskFrameDimension(int label, double current, double& value) override {
    // Label 9 edits the width and uses marker point 2; any other label edits the height and uses
    // point 4.
    TCalcEdit field(label == 9 ? "WidthCE" : "HeightCE", 4, 0.0001, 9999, current);
    QDialog box(&w_, Qt::Popup);
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new TCalcEditWidget(field, &box);
    layout->addWidget(edit);
    // Enter accepts only when LeaveField succeeds; otherwise the box stays open. Capturing by
    // reference holds because exec() blocks until the box closes.
    QObject::connect(edit, &QLineEdit::returnPressed, &box, [&] {
      if (field.LeaveField()) box.accept();
    });
    const TPixelXY c = w_.Workspace().Frame().Marker().PixelPoint(label == 9 ? 2 : 4);
    box.adjustSize();
    // The box is centred on the marker point after adjustSize has given its real size. An 80×24
    // box at canvas point (300,200) goes to (260,188), then into global coordinates.
    box.move(w_.canvas_->mapToGlobal(QPoint(c.x - box.width() / 2, c.y - box.height() / 2)));
    edit->setFocus();
    // Only an accepted box writes value; otherwise value keeps what the caller passed.
    if (box.exec() != QDialog::Accepted) return false;
    value = field.Value();
    return true;
  }
  // Over a grip of the marking frame its own cursor; elsewhere the window's.
  void FrameCursorChanged(int handle) override {
    // Grips get Qt's size cursors and the text area gets the I-beam. None falls back to the
    // window's current cursor shape.
    switch (FrameCursorFor(handle)) {
      case TFrameCursor::SizeBdiag: w_.canvas_->setCursor(Qt::SizeBDiagCursor); break;
      case TFrameCursor::SizeFdiag: w_.canvas_->setCursor(Qt::SizeFDiagCursor); break;
      case TFrameCursor::SizeVer: w_.canvas_->setCursor(Qt::SizeVerCursor); break;
      case TFrameCursor::SizeHor: w_.canvas_->setCursor(Qt::SizeHorCursor); break;
      case TFrameCursor::Text: w_.canvas_->setCursor(Qt::IBeamCursor); break;
      case TFrameCursor::Move: w_.canvas_->setCursor(WindowCursor(kCursorMove)); break;
      case TFrameCursor::Anchor: w_.canvas_->setCursor(WindowCursor(kCursorAnchor)); break;
      case TFrameCursor::None: w_.canvas_->setCursor(WindowCursor(w_.cursorShape_)); break;
    }
  }

  // Four cursors map to named shapes, and all others go through CursorNumber.
  static int CursorShapeOf(TCursor c) {
    switch (c) {
      case TCursor::Arrow: return kCursorArrow;
      case TCursor::Cross: return kCursorCross;
      case TCursor::NoEntry: return kCursorNoEntry;
      case TCursor::Help: return kCursorHelp;
      default: return CursorNumber(c);
    }
  }

 private:
  // A missing action is ignored. The hint serves as both tool tip and status tip, and while the
  // window is closing the action stays disabled, whatever enabled says.
  void SetState(QAction* a, bool enabled, const std::string& caption, const std::string& hint) {
    if (!a) return;
    a->setText(Q(caption));
    a->setToolTip(Q(hint));
    a->setStatusTip(Q(hint));
    a->setEnabled(enabled && !w_.closing_);
  }

  TCADChild& w_;
};

}  // namespace qm::app
