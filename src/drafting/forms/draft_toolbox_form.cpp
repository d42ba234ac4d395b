/*
 * Shows a TDraftToolBox as a frameless, stay-on-top window of fixed-position tool buttons, with a
 * marking menu, an anchor menu and one TInputBoxForm per input box. The tool box is the model:
 * clicks, menu choices and presses on the mark, trash and anchor buttons go to it. Refresh, run on
 * each of its changes, copies its state back: checks, enabled states, the mark glyph, menu checks,
 * height, the places of shown boxes and visibility. Box forms report their framed sizes through
 * the event filter and are moved where the tool box places them. Show, hide and move events keep
 * the tool box's own bounds and registry entry current.
 */
#include "drafting/forms/draft_toolbox_form.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>

#include "drafting/forms/draft_icons.h"
#include "drafting/forms/input_box_form.h"

namespace qm {

namespace {

using B = TDraftButton;

// Copies by the view's size, because a string_view need not end in a null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The buttons' places in the client area, row by row: snap buttons, the
// modifiers, the marking row, then the drawing tools (the first of them,
// LineDiag, marks the compact height), the dialog buttons and Close.
struct Cell {
  B button;
  int x, y, w, h;
};

// Cells are 24 or 30 pixels with a one-pixel gap: SnapX(2) = 2 + 2 × 25 = 52 and ToolX(3) = 2 + 3
// × 31 = 95.
constexpr int kSnap = 24, kTool = 30;

constexpr int SnapX(int i) { return 2 + i * (kSnap + 1); }
constexpr int ToolX(int i) { return 2 + i * (kTool + 1); }

// The table's order is the screen order, not the enumeration's; buttons_ is indexed by the enum
// value.
constexpr Cell kLayout[] = {
    {B::SBFree, SnapX(0), 3, kSnap, kSnap},
    {B::SBEnd, SnapX(1), 3, kSnap, kSnap},
    {B::SBMid, SnapX(2), 3, kSnap, kSnap},
    {B::SBInter, SnapX(3), 3, kSnap, kSnap},
    {B::SBCtr, SnapX(4), 3, kSnap, kSnap},
    {B::SBTangent, SnapX(0), 28, kSnap, kSnap},
    {B::SBNormal, SnapX(1), 28, kSnap, kSnap},
    {B::SBXY, SnapX(2), 28, kSnap, kSnap},
    {B::SBGrid, SnapX(3), 28, kSnap, kSnap},
    {B::SBdeltaXY, SnapX(0), 53, kSnap, kSnap},
    {B::SBpolar, SnapX(1), 53, kSnap, kSnap},
    {B::SBMidDist, SnapX(2), 53, kSnap, kSnap},
    // The mark button is as wide as the distance beyond which a press
    // steps the marking mode, so that its lower-right corner does.
    {B::btnMark, 2, 83, TDraftToolBox::kMarkButtonWidth, TDraftToolBox::kMarkButtonWidth},
    {B::btnEdit, 35, 83, 22, 32},
    {B::btnTrash, 58, 83, 22, 32},
    {B::btnAnchor, 81, 83, 22, 32},
    {B::btnText, 104, 83, 22, 32},
    {B::LineDiag, ToolX(0), 123, kTool, kTool},
    {B::LineHorz, ToolX(1), 123, kTool, kTool},
    {B::LineVert, ToolX(2), 123, kTool, kTool},
    {B::LineAngL, ToolX(3), 123, kTool, kTool},
    {B::Arc3Pnts, ToolX(0), 155, kTool, kTool},
    {B::Arc2PntR, ToolX(1), 155, kTool, kTool},
    {B::ArcC2Pnt, ToolX(2), 155, kTool, kTool},
    {B::ArcC2PtR, ToolX(3), 155, kTool, kTool},
    {B::Circ3Pnts, ToolX(0), 187, kTool, kTool},
    {B::Circ2PntR, ToolX(1), 187, kTool, kTool},
    {B::CircCtrRad, ToolX(2), 187, kTool, kTool},
    {B::CircCtrEdge, ToolX(3), 187, kTool, kTool},
    {B::Trim1, SnapX(0), 219, kSnap, kTool},
    {B::Trim2, SnapX(1), 219, kSnap, kTool},
    {B::Blend, SnapX(2), 219, kSnap, kTool},
    {B::Chamfer, SnapX(3), 219, kSnap, kTool},
    {B::TrimBreak, SnapX(4), 219, kSnap, kTool},
    {B::Polygons, ToolX(0), 257, kTool, kTool},
    {B::Holes, ToolX(1), 257, kTool, kTool},
    {B::SmartSearch, ToolX(2), 257, kTool, kTool},
    {B::SBSketcher, ToolX(3), 257, kTool, kTool},
    {B::BitBtn1, 2, 295, 124, 28},
};
// Tying the table's size to the button count makes a new button without a cell fail to compile.
static_assert(std::size(kLayout) == kDraftButtonCount, "every button has its place");

// The first three items are marking modes and the last two layer choices. BuildMenus splits them
// into two groups at MarkChain by enum order.
constexpr TMarkMenuItem kMarkItems[] = {TMarkMenuItem::MarkAllIn, TMarkMenuItem::MarkPartIn, TMarkMenuItem::MarkChain,
                                        TMarkMenuItem::ActiveLayer, TMarkMenuItem::AllLayers};

}  // namespace

TDraftToolBoxForm::TDraftToolBoxForm(TDraftToolBox& toolBox, platform::FormRegistry& registry, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint),
      toolBox_(toolBox),
      registry_(registry) {
  setObjectName(QStringLiteral("DraftToolBox"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  // The window's background is painted blue behind the buttons.
  pal.setColor(QPalette::Window, QColor(0, 0, 255));
  setPalette(pal);
  setFixedSize(TDraftToolBox::kClientWidth, TDraftToolBox::kClientHeight);

  BuildButtons();
  BuildMenus();
  // The top of the LineDiag cell (123 pixels) is given to the tool box as its compact height. It
  // is given again in showEvent before OnShow.
  toolBox_.SetCompactHeight(Button(B::LineDiag)->geometry().top());

  // The input boxes' forms, hidden until their boxes are shown.
  const auto boxes = toolBox_.Boxes().All();
  // The loop stops at whichever count is smaller; later code checks each boxForms_ entry before
  // use.
  for (std::size_t i = 0; i < kBoxCount && i < boxes.size(); ++i) {
    auto* form = new TInputBoxForm(*boxes[i], this);
    boxForms_[i] = form;
    // The filter sends each box form's resize, show and move events to ReportBoxSize.
    form->installEventFilter(this);
    // The placer captures the box's index, not the form, so it always places through boxForms_.
    form->SetPlacer([this, i](TInputBoxForm&) { PlaceBox(i); });
    // The platform window exists from now on, so that its frame is known
    // (where the platform knows it before the window is shown).
    form->winId();
    // Reported once at creation, before the form has ever been shown.
    ReportBoxSize(i);
  }

  // The handler captures this and is cleared in the destructor.
  toolBox_.SetOnChange([this] { Refresh(); });
  Refresh();
}

TDraftToolBoxForm::~TDraftToolBoxForm() {
  // Hidden first, so that the position is written back.
  if (isVisible()) hide();
  toolBox_.SetOnChange(nullptr);
  for (TInputBoxForm*& form : boxForms_) {
    // Deleted while this form is still whole. Qt takes a deleted child off its parent, so the
    // QWidget base does not delete it again.
    delete form;
    form = nullptr;
  }
}

void TDraftToolBoxForm::BuildButtons() {
  for (const Cell& c : kLayout) {
    const TDraftButtonInfo& info = DraftButton(c.button);
    auto* btn = new QToolButton(this);
    btn->setObjectName(Q(info.name));
    btn->setGeometry(c.x, c.y, c.w, c.h);
    btn->setFocusPolicy(Qt::NoFocus);
    if (!info.hint.empty()) btn->setToolTip(Q(info.hint));
    // Four pixels under the cell's shorter side: 26 for a tool cell, 20 for a 24 × 30 trim cell.
    const int icon = std::min(c.w, c.h) - 4;
    // Close is the one button that is not checkable; it shows text beside a 16-pixel icon.
    if (c.button == B::BitBtn1) {
      btn->setText(tr("Close"));
      btn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      btn->setIcon(QIcon(DraftButtonPixmap(c.button, 16)));
      btn->setIconSize(QSize(16, 16));
    } else {
      btn->setCheckable(true);
      btn->setIcon(QIcon(DraftButtonPixmap(c.button, icon)));
      btn->setIconSize(QSize(icon, icon));
    }
    const B b = c.button;
    connect(btn, &QToolButton::clicked, this, [this, b] {
      toolBox_.Click(b);
      // A refused click (or one that changed nothing) still shows the
      // tool box's state rather than the button's own toggle.
      Refresh();
    });
    buttons_[static_cast<std::size_t>(b)] = btn;
  }
  // These three need the press position or the right button, which the clicked signal does not
  // carry.
  for (B b : {B::btnMark, B::btnTrash, B::btnAnchor}) Button(b)->installEventFilter(this);
}

void TDraftToolBoxForm::BuildMenus() {
  markMenu_ = new QMenu(this);
  markMenu_->setObjectName(QStringLiteral("MarkMenu"));
  auto* modes = new QActionGroup(markMenu_);
  auto* layers = new QActionGroup(markMenu_);
  for (std::size_t i = 0; i < std::size(kMarkItems); ++i) {
    const TMarkMenuItem item = kMarkItems[i];
    const TMenuItemInfo& info = MarkMenuItem(item);
    if (item == TMarkMenuItem::ActiveLayer) markMenu_->addSeparator();
    QAction* a = markMenu_->addAction(Q(info.caption));
    a->setObjectName(Q(info.name));
    a->setCheckable(true);
    (item <= TMarkMenuItem::MarkChain ? modes : layers)->addAction(a);
    connect(a, &QAction::triggered, this, [this, item] { toolBox_.ChooseMarkItem(item); });
    markActions_[i] = a;
  }

  anchorMenu_ = new QMenu(this);
  anchorMenu_->setObjectName(QStringLiteral("AnchorMenu"));
  auto* anchors = new QActionGroup(anchorMenu_);
  // The anchor items are the enum values 0 up to the array's size, in order.
  for (std::size_t i = 0; i < anchorActions_.size(); ++i) {
    const auto item = static_cast<TAnchorItem>(i);
    const TMenuItemInfo& info = AnchorMenuItem(item);
    if (item == TAnchorItem::SetManuallyItem) anchorMenu_->addSeparator();
    QAction* a = anchorMenu_->addAction(Q(info.caption));
    a->setObjectName(Q(info.name));
    a->setCheckable(true);
    anchors->addAction(a);
    connect(a, &QAction::triggered, this, [this, item] { toolBox_.ChooseAnchorItem(item); });
    anchorActions_[i] = a;
  }
  // Checks are read again whenever a menu is about to show, however it was opened.
  connect(markMenu_, &QMenu::aboutToShow, this, &TDraftToolBoxForm::ShowMenuChecks);
  connect(anchorMenu_, &QMenu::aboutToShow, this, &TDraftToolBoxForm::ShowMenuChecks);
}

TInputBoxForm* TDraftToolBoxForm::BoxForm(const TInputBox& box) const {
  for (TInputBoxForm* f : boxForms_)
    if (f && &f->Box() == &box) return f;
  return nullptr;
}

void TDraftToolBoxForm::ShowMenuChecks() {
  for (std::size_t i = 0; i < std::size(kMarkItems); ++i) {
    // Blocked so that copying the check emits nothing.
    const QSignalBlocker block(markActions_[i]);
    markActions_[i]->setChecked(toolBox_.MarkItemChecked(kMarkItems[i]));
  }
  // If this index is past the end, no anchor action is checked.
  const auto checked = static_cast<std::size_t>(toolBox_.CheckedAnchorItem());
  for (std::size_t i = 0; i < anchorActions_.size(); ++i) {
    const QSignalBlocker block(anchorActions_[i]);
    anchorActions_[i]->setChecked(i == checked);
  }
}

void TDraftToolBoxForm::ShowMenu(QMenu* menu, const QPoint& globalPos) {
  ShowMenuChecks();
  menu->popup(globalPos);
}

void TDraftToolBoxForm::Refresh() {
  // Refresh may be re-entered from within itself; the inner call only flags a second pass.
  if (syncing_) {
    // A change reported while following one (hiding the window runs
    // OnHide, which reports again): follow it once this pass is done.
    resync_ = true;
    return;
  }
  syncing_ = true;
  // Passes repeat until one finishes without a nested change; toolBoxChanged is emitted once,
  // after the last.
  do {
    resync_ = false;
    for (std::size_t i = 0; i < kDraftButtonCount; ++i) {
      const auto b = static_cast<B>(i);
      QToolButton* btn = buttons_[i];
      // Blocked so that copying the check is not taken as a click.
      const QSignalBlocker block(btn);
      if (btn->isCheckable()) btn->setChecked(toolBox_.IsDown(b));
      btn->setEnabled(ButtonEnabled(b));
    }
    // The mark icon is redrawn only when the glyph name differs from the last one drawn, at the
    // button's icon size.
    if (const std::string_view glyph = toolBox_.MarkGlyph(); glyph != glyph_) {
      glyph_ = std::string(glyph);
      QToolButton* mark = Button(B::btnMark);
      mark->setIcon(QIcon(MarkGlyphPixmap(glyph, mark->iconSize().width())));
    }
    ShowMenuChecks();
    const int h = toolBox_.Bounds().height;
    // A height of 0 leaves the size as it is.
    if (h > 0 && (height() != h || width() != TDraftToolBox::kClientWidth))
      setFixedSize(TDraftToolBox::kClientWidth, h);
    // Boxes that are shown follow where the tool box puts them.
    for (std::size_t i = 0; i < kBoxCount; ++i) {
      if (!boxForms_[i] || !boxForms_[i]->isVisible()) continue;
      TFormRect r;
      // A shown box is moved only when the tool box gives it a place that differs from the last
      // one applied, or when none has been applied yet.
      if (toolBox_.BoxPlacement(boxForms_[i]->Box(), r) && (!wasPlaced_[i] || !(r == placed_[i]))) PlaceBox(i);
    }
    // hide runs hideEvent and OnHide, which may report a change; the nested Refresh then sets
    // resync_ and this loop runs once more.
    if (!toolBox_.Visible() && isVisible()) hide();
  } while (resync_);
  syncing_ = false;
  emit toolBoxChanged();
}

// Once row states are set, a button needs both its row's state and the tool box's own rules;
// before that, the tool box alone decides.
bool TDraftToolBoxForm::ButtonEnabled(TDraftButton b) const {
  if (!rowStates_) return toolBox_.IsEnabled(b);
  return (*rowStates_)[static_cast<std::size_t>(b)] && toolBox_.OwnRulesEnable(b);
}

// Only buttons whose state differs are touched. Refresh uses the stored states too from now on.
void TDraftToolBoxForm::SetRowStates(const std::array<bool, kDraftButtonCount>& enabled) {
  rowStates_ = enabled;
  for (std::size_t i = 0; i < kDraftButtonCount; ++i) {
    const bool on = ButtonEnabled(static_cast<B>(i));
    if (buttons_[i]->isEnabled() != on) buttons_[i]->setEnabled(on);
  }
}

void TDraftToolBoxForm::PlaceBox(std::size_t i) {
  TInputBoxForm* form = boxForms_[i];
  TFormRect r;
  if (!form || !toolBox_.BoxPlacement(form->Box(), r)) return;
  const QRect frame = form->frameGeometry();
  // The tool box's width is the framed width. For example, r.width 200 with a 210-wide frame over
  // a 200-wide client gives extra 10 and a client width of 190, never below the minimum size hint;
  // a width of 0 keeps the size.
  if (r.width > 0 && r.width != frame.width()) {
    const int extra = frame.width() - form->width();
    form->resize(std::max(form->minimumSizeHint().width(), r.width - extra), form->height());
  }
  // move places the frame's top-left corner, which is what the tool box gives.
  form->move(r.left, r.top);
  // Remembered so Refresh moves the box again only when its place changes.
  placed_[i] = r;
  wasPlaced_[i] = true;
}

void TDraftToolBoxForm::ReportBoxSize(std::size_t i) {
  TInputBoxForm* form = boxForms_[i];
  if (!form) return;
  QSize size = form->frameGeometry().size();
  // While the window manager has not framed the window yet, a title bar is
  // what it will have.
  if (size == form->size()) size.rheight() += style()->pixelMetric(QStyle::PM_TitleBarHeight);
  toolBox_.SetBoxSize(form->Box(), size.width(), size.height());
}

bool TDraftToolBoxForm::eventFilter(QObject* watched, QEvent* e) {
  for (std::size_t i = 0; i < kBoxCount; ++i) {
    // Box-form events are reported but never consumed.
    if (watched == boxForms_[i]) {
      if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::Move) ReportBoxSize(i);
      return false;
    }
  }
  if (e->type() != QEvent::MouseButtonPress) return false;
  auto* me = static_cast<QMouseEvent*>(e);
  const QPoint pos = me->position().toPoint();
  const QPoint global = me->globalPosition().toPoint();
  const bool right = me->button() == Qt::RightButton;
  // Position is relative to the pressed button. Both mouse buttons reach PressMarkButton; only the
  // right press is consumed, so the left press still clicks the button.
  if (watched == Button(B::btnMark)) {
    // The right button opens the marking menu; the left button in the
    // lower-right corner of the pressed button steps the marking mode and
    // the click goes on as usual.
    toolBox_.PressMarkButton(pos.x(), pos.y(), right);
    if (right) {
      ShowMenu(markMenu_, global);
      return true;
    }
  } else if (watched == Button(B::btnTrash)) {
    // "Use Right Mouse to Set": the marking menu.
    if (right) {
      ShowMenu(markMenu_, global);
      return true;
    }
  } else if (watched == Button(B::btnAnchor)) {
    // A disabled anchor button passes no press to the tool box.
    if (!toolBox_.IsEnabled(B::btnAnchor)) return false;
    toolBox_.PressAnchorButton();
    if (right) {
      ShowMenu(anchorMenu_, global);
      return true;
    }
  }
  return false;
}

void TDraftToolBoxForm::contextMenuEvent(QContextMenuEvent* e) {
  // A menu opened by the press itself is not opened again.
  if (markMenu_->isVisible() || anchorMenu_->isVisible()) return;
  // The tool box decides which menu the right-click opens. None ignores the event, so it can go on
  // to the parent.
  switch (toolBox_.PopupMenu()) {
    case TToolBoxMenu::Mark: ShowMenu(markMenu_, e->globalPos()); break;
    case TToolBoxMenu::Anchor: ShowMenu(anchorMenu_, e->globalPos()); break;
    case TToolBoxMenu::None: e->ignore(); break;
  }
}

void TDraftToolBoxForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (e->spontaneous()) return;  // restored with the main window
  toolBox_.SetCompactHeight(Button(B::LineDiag)->geometry().top());
  toolBox_.OnShow(registry_);
  const TFormRect& r = toolBox_.Bounds();
  // The move goes through moveEvent and so is written back with MoveTo.
  if (pos() != QPoint(r.left, r.top)) move(r.left, r.top);
  Refresh();
}

void TDraftToolBoxForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (e->spontaneous()) return;  // minimized with the main window
  dragging_ = false;
  toolBox_.OnHide(registry_);
}

void TDraftToolBoxForm::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // Every move, whether by drag, the window manager or code, reaches the tool box.
  toolBox_.MoveTo(pos().x(), pos().y());
}

void TDraftToolBoxForm::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  // No caption: the background moves the window, by the window manager
  // where it can.
  if (QWindow* w = windowHandle(); w && w->startSystemMove()) return;
  dragging_ = true;
  // Keeping the cursor's offset from the top-left corner keeps the grabbed point under the cursor
  // while dragging.
  dragOffset_ = e->globalPosition().toPoint() - pos();
}

void TDraftToolBoxForm::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - dragOffset_);
  else QWidget::mouseMoveEvent(e);
}

void TDraftToolBoxForm::mouseReleaseEvent(QMouseEvent* e) {
  // Any left release ends the drag, including one after a system move.
  if (e->button() == Qt::LeftButton) dragging_ = false;
  QWidget::mouseReleaseEvent(e);
}

}  // namespace qm
