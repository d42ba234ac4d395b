#pragma once
// The drafting tool box on screen: a small stay-on-top tool window without
// caption (128 × 327 client pixels, blue background) with one button per
// entry of DraftButtons(), the marking menu and the anchor menu.
//
// TDraftToolBox is the model. The form passes clicks and presses on and,
// whenever the tool box reports a change, re-reads every button's down and
// enabled state, the mark button's glyph, the client height (full or
// compact) and whether the tool box is to be shown at all (the close button
// hides it). The window's own show, hide and move go to OnShow, OnHide and
// MoveTo.
//
// The form also owns the seven input box forms, one per box of
// toolBox.Boxes() (BoxForm gives them); they are windows of their own,
// created hidden, and they show themselves when their box is shown, placed
// where the tool box put them (BoxPlacement). Their measured sizes go back
// to the tool box (SetBoxSize) so that it can place them.
//
// What the main window does: wire the tool box to the drafting controller
// (which makes itself the tool box's listener), create this form once with
// the tool box and the form registry, move it to its default place and
// show it. The tool box, its boxes and the
// registry must outlive the form. While the form lives it owns the change
// handlers of the tool box, the boxes and their fields; whoever else needs
// them connects to toolBoxChanged, TInputBoxForm::boxChanged and
// TCalcEditWidget::fieldChanged. The XY box's apply handler
// (TXYAbsoluteDlg::SetOnApply) stays the main window's to set.
//
// The window has no caption: the user drags it by its background.
#include <QPoint>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "drafting/draft_toolbox.h"
// The window hooks hand entities around by unique_ptr; the entity class
// must be complete wherever the hooks are.
#include "model/object.h"

class QMenu;
class QToolButton;

namespace qm {

namespace platform {
class FormRegistry;
}

class TInputBoxForm;

class TDraftToolBoxForm : public QWidget {
  Q_OBJECT
 public:
  TDraftToolBoxForm(TDraftToolBox& toolBox, platform::FormRegistry& registry, QWidget* parent = nullptr);
  ~TDraftToolBoxForm() override;
  TDraftToolBoxForm(const TDraftToolBoxForm&) = delete;
  TDraftToolBoxForm& operator=(const TDraftToolBoxForm&) = delete;

  TDraftToolBox& ToolBox() const { return toolBox_; }
  QToolButton* Button(TDraftButton b) const { return buttons_[static_cast<std::size_t>(b)]; }
  QMenu* MarkMenu() const { return markMenu_; }
  QMenu* AnchorMenu() const { return anchorMenu_; }
  // The form of one of the tool box's input boxes; null for another box.
  TInputBoxForm* BoxForm(const TInputBox& box) const;

  // Re-reads the tool box (what the change handler does).
  void Refresh();
  // The buttons' enabled states by the window's command table, in
  // TDraftButton's order: a button is enabled when its row and the tool
  // box's own rules (OwnRulesEnable) allow it. A form no window gives them
  // shows the tool box's states (IsEnabled).
  void SetRowStates(const std::array<bool, kDraftButtonCount>& enabled);

 signals:
  // After the form has followed a change of the tool box.
  void toolBoxChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void BuildButtons();
  void BuildMenus();
  void ShowMenu(QMenu* menu, const QPoint& globalPos);
  void ShowMenuChecks();
  // Puts the box's form where the tool box placed the box.
  void PlaceBox(std::size_t i);
  void ReportBoxSize(std::size_t i);
  bool ButtonEnabled(TDraftButton b) const;

  TDraftToolBox& toolBox_;
  platform::FormRegistry& registry_;
  std::array<QToolButton*, kDraftButtonCount> buttons_{};
  std::optional<std::array<bool, kDraftButtonCount>> rowStates_;
  QMenu* markMenu_ = nullptr;
  QMenu* anchorMenu_ = nullptr;
  std::array<QAction*, 5> markActions_{};
  std::array<QAction*, 10> anchorActions_{};

  static constexpr std::size_t kBoxCount = 7;
  std::array<TInputBoxForm*, kBoxCount> boxForms_{};
  // The placement applied last to each box form.
  std::array<TFormRect, kBoxCount> placed_{};
  std::array<bool, kBoxCount> wasPlaced_{};

  std::string glyph_;  // the mark glyph shown
  bool syncing_ = false;
  bool resync_ = false;
  bool dragging_ = false;
  QPoint dragOffset_;
};

}  // namespace qm
