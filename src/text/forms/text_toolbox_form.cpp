/*
 * Builds the text tool box window and keeps it in step with a TTextToolBox controller. Each
 * numeric field edits a TCalcEdit whose changes go to the controller through SetField, and Refresh
 * copies the controller's values back into the fields, the kerning combo and the font button; the
 * shared syncing_ flag makes the controls ignore the change signals that Refresh itself causes.
 * The buttons do nothing themselves but emit request signals, and ShowEnabled turns off any button
 * that has nobody listening. Keys pressed outside the line edits go on to a key target window, and
 * the window's position is saved in the registry when it hides and restored, within the screens,
 * when it shows.
 */
#include "text/forms/text_toolbox_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMessageBox>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "platform/registry.h"
#include "text/tools/text_buttons.h"

namespace qm::text {

namespace {

// The fields in the tool box's order, with their components; the kerning
// combo sits between the char space and the slant.
// A field's hint is its apply button's.
struct TFieldRow {
  TToolField field;
  const char* edit;
  TTextButton apply;
  const char* label;
};
// The index of a row here is also its slot in fields_ and rows_.
constexpr TFieldRow kRows[] = {
    {TToolField::Height, "CEHeight", TTextButton::ApplyHeight, "Height"},
    {TToolField::Aspect, "CEAspect", TTextButton::ApplyAspect, "Aspect"},
    {TToolField::CharSpace, "CECharSpace", TTextButton::ApplyCharSpace, "Char space %"},
    {TToolField::Slant, "CESlant", TTextButton::ApplySlant, "Slant"},
    {TToolField::Rotation, "CERotate", TTextButton::ApplyRotate, "Rotation"},
    {TToolField::WordSpace, "CEWordSpace", TTextButton::ApplyWordSpace, "Word space %"},
    {TToolField::Direction, "CEDirection", TTextButton::ApplyDirection, "Direction"},
    {TToolField::LineSpace, "CELineSpace", TTextButton::ApplyLineDist, "Line space"},
};
// The combo is added just before kRows[3], so Height, Aspect and Char space fill grid rows 0 to 2,
// the combo row 3, Slant row 4, and Line space ends on row 8.
constexpr int kKernRow = 3;  // the combo's row, before the slant

// A linear search of the controller's table; a field that is not found gets the first entry.
const TFieldInfo& InfoOf(TToolField f) {
  std::size_t n = 0;
  const TFieldInfo* all = ToolFields(n);
  for (std::size_t i = 0; i < n; ++i)
    if (all[i].field == f) return all[i];
  return all[0];
}

// It converts by length, so the view does not need a terminating null.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// 'W' maps to 1 and 'C' to 2, and anything else to 0 ("Kern"); the combo handler maps the indexes
// back, with 0 becoming 'K'.
int KernIndex(std::uint8_t mode) { return mode == 'W' ? 1 : mode == 'C' ? 2 : 0; }

// The distance from a point to a rectangle (0 inside).
int DistanceTo(const QRect& r, const QPoint& p) {
  const int dx = std::max({r.left() - p.x(), 0, p.x() - r.right()});
  const int dy = std::max({r.top() - p.y(), 0, p.y() - r.bottom()});
  // The sum of the gaps on each axis rather than a straight-line distance; for a rectangle from x
  // 0 to 99 and a point at x 120, dx is 21.
  return dx + dy;
}

}  // namespace

// Chooses the screen whose available area is nearest the wanted point; on a tie the earlier screen
// stays.
QPoint ClampToScreens(const QPoint& wanted, const QSize& size) {
  QRect best;
  int bestDistance = -1;
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect a = s->availableGeometry();
    if (a.isEmpty()) continue;
    const int d = DistanceTo(a, wanted);
    if (bestDistance < 0 || d < bestDistance) {
      best = a;
      bestDistance = d;
    }
  }
  // With no non-empty screen it falls back to the primary screen, and if that area is empty too
  // the point is returned unchanged.
  if (bestDistance < 0) {
    if (QScreen* s = QGuiApplication::primaryScreen()) best = s->availableGeometry();
    if (best.isEmpty()) return wanted;
  }
  // The whole window on that area where it fits, else its top-left corner.
  const int x = std::max(best.left(), std::min(wanted.x(), best.right() + 1 - size.width()));
  const int y = std::max(best.top(), std::min(wanted.y(), best.bottom() + 1 - size.height()));
  return {x, y};
}

TTextToolBoxForm::TTextToolBoxForm(TTextToolBox& toolBox, platform::FormRegistry& registry, QWidget* keyTarget,
                                   QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      toolBox_(toolBox),
      registry_(registry),
      keyTarget_(keyTarget),
      askText_(QStringLiteral("Should the character rotation follow the line direction?")),
      askCaption_(QStringLiteral("Confirm")) {
  setObjectName("TextToolBox");
  setWindowTitle(QStringLiteral("Text Tool Box"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(3);

  // The parameters, each with its apply button.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(2);
  column->addLayout(grid);
  int gridRow = 0;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<int>(i) == kKernRow) {
      kern_ = new QComboBox(this);
      kern_->setObjectName("CBKern");
      kern_->addItems({QStringLiteral("Kern"), QStringLiteral("Width"), QStringLiteral("Constant")});
      kern_->setToolTip(Q(TextButton(TTextButton::ApplyKern).hint));
      kern_->setStatusTip(kern_->toolTip());
      // Refresh sets the index while syncing_ is set, so only the user's choices reach the
      // controller.
      connect(kern_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing_) return;
        toolBox_.SetKernMode(index == 1 ? 'W' : index == 2 ? 'C' : 'K');
      });
      grid->addWidget(new QLabel(QStringLiteral("Spacing"), this), gridRow, 0);
      grid->addWidget(kern_, gridRow, 1);
      QToolButton* apply = Button(TTextButton::ApplyKern);
      connect(apply, &QToolButton::clicked, this, [this] { RequestApply(kParamKernMode); });
      grid->addWidget(apply, gridRow, 2);
      ++gridRow;
    }
    const TFieldRow& r = kRows[i];
    const TFieldInfo& info = InfoOf(r.field);
    // The aspect's range is its magnitude's: the field takes either sign.
    const double lo = r.field == TToolField::Aspect ? -info.hi : info.lo;
    // The field owns its range and starting value; the unique_ptr in fields_ keeps it alive for
    // the widget that edits it.
    fields_[i] = std::make_unique<TCalcEdit>(r.edit, 5, lo, info.hi, toolBox_.Value(r.field));
    Row& row = rows_[i];
    row.info = &info;
    row.field = fields_[i].get();
    row.widget = new TCalcEditWidget(*row.field, this);
    row.widget->setObjectName(r.edit);
    row.widget->setToolTip(Q(TextButton(r.apply).hint));
    row.widget->setStatusTip(row.widget->toolTip());
    // The lambda captures row by reference into the rows_ member array, which stays in place for
    // the form's lifetime.
    connect(row.widget, &TCalcEditWidget::fieldChanged, this, [this, &row](unsigned changes) {
      if (changes & kCalcValueChanged) FieldChanged(row);
    });
    auto* label = new QLabel(QString::fromUtf8(r.label), this);
    label->setBuddy(row.widget);
    grid->addWidget(label, gridRow, 0);
    grid->addWidget(row.widget, gridRow, 1);
    QToolButton* apply = Button(r.apply);
    // The field's parameter bit tells RequestApply which parameter to apply.
    const int bit = info.bit;
    connect(apply, &QToolButton::clicked, this, [this, bit] { RequestApply(bit); });
    grid->addWidget(apply, gridRow, 2);
    ++gridRow;
  }

  // Font and fetch.
  auto* fontRow = new QHBoxLayout;
  font_ = Button(TTextButton::Font);
  font_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  font_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(font_, &QToolButton::clicked, this, [this] { emit fontRequested(); });
  fetch_ = Button(TTextButton::Fetch);
  connect(fetch_, &QToolButton::clicked, this, [this] {
    // When Fetch fails nothing is reverted, but Acted still refreshes and hands focus back.
    if (toolBox_.Fetch()) {
      // The fetched values replace whatever was being typed.
      for (Row& r : rows_) r.field->RevertText();
      Refresh();
    }
    Acted();
  });
  fontRow->addWidget(font_);
  fontRow->addWidget(fetch_);
  column->addLayout(fontRow);

  // Alignment and arrangement: enabled while text is marked.
  struct TAct {
    TTextButton button;
    int align;  // the alignment kind, or 100 + the arrangement
  };
  using T = TTextButton;
  // Values -1 to 2 are horizontal alignments and 10 to 12 vertical ones; both are passed as they
  // are to alignRequested.
  static constexpr TAct kAlignRow[] = {{T::AlignLeft, -1}, {T::AlignCenter, 0}, {T::AlignRight, 1}, {T::AlignBox, 2}};
  static constexpr TAct kVerticalRow[] = {{T::AlignTop, 10}, {T::AlignMiddle, 11}, {T::AlignBottom, 12}};
  static constexpr TAct kArrangeRow[] = {
      {T::TextOnLine, 100}, {T::TextOnEllipse, 101}, {T::TextAlongCurve, 102}, {T::TextPositionFrame, 103}};
  // This captures column by reference, which holds because it is called only inside the
  // constructor.
  const auto addRow = [&](const TAct* acts, std::size_t n) {
    auto* row = new QHBoxLayout;
    for (std::size_t i = 0; i < n; ++i) {
      const TAct& a = acts[i];
      QToolButton* b = Button(a.button);
      const int kind = a.align;
      connect(b, &QToolButton::clicked, this, [this, kind] {
        switch (kind) {
          case 100: emit straightRequested(); break;
          case 101: emit ellipseRequested(); break;
          case 102: emit curveRequested(); break;
          case 103: emit frameRequested(); break;
          default: emit alignRequested(kind); break;
        }
        Acted();
      });
      row->addWidget(b);
    }
    column->addLayout(row);
  };
  addRow(kAlignRow, std::size(kAlignRow));
  addRow(kVerticalRow, std::size(kVerticalRow));
  addRow(kArrangeRow, std::size(kArrangeRow));

  // The wizards, the extended keyboard and Apply All.
  auto* last = new QHBoxLayout;
  QToolButton* rulers = Button(TTextButton::Rulers);
  connect(rulers, &QToolButton::clicked, this, [this] { emit rulersRequested(); });
  QToolButton* stack = Button(TTextButton::Stack);
  connect(stack, &QToolButton::clicked, this, [this] { emit stackRequested(); });
  QToolButton* charmap = Button(TTextButton::Charmap);
  connect(charmap, &QToolButton::clicked, this, [this] { emit charmapRequested(); });
  QToolButton* all = Button(TTextButton::ApplyAll);
  all->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(all, &QToolButton::clicked, this, [this] { RequestApply(kParamAllButFont); });
  last->addWidget(rulers);
  last->addWidget(stack);
  last->addWidget(charmap);
  last->addStretch();
  last->addWidget(all);
  column->addLayout(last);

  // Keys on anything but a numeric field go on to the main window.
  installEventFilter(this);
  for (QWidget* w : findChildren<QWidget*>())
    if (!qobject_cast<QLineEdit*>(w)) w->installEventFilter(this);
  Refresh();
}

// The fields_ member is destroyed before the QWidget base deletes its children. Without this step,
// the edit widgets would still refer to TCalcEdit objects that are already gone.
TTextToolBoxForm::~TTextToolBoxForm() {
  // The widgets go before the fields they edit.
  for (Row& r : rows_) delete r.widget;
}

// The button is stored in buttons_ under its id so ShowEnabled can reach it; a button with an
// empty caption shows its hint as its text.
QToolButton* TTextToolBoxForm::Button(TTextButton id) {
  const TTextButtonInfo& info = TextButton(id);
  const QString hint = Q(info.hint);
  auto* b = new QToolButton(this);
  b->setObjectName(Q(info.name));
  b->setToolTip(hint);
  b->setStatusTip(hint);
  b->setText(info.caption.empty() ? hint : Q(info.caption));
  b->setAutoRaise(false);
  buttons_[static_cast<std::size_t>(id)] = b;
  return b;
}

template <class Signal>
bool TTextToolBoxForm::Heard(Signal signal) const {
  return isSignalConnected(QMetaMethod::fromSignal(signal));
}

void TTextToolBoxForm::SetRotationQuestionText(QString text, QString caption) {
  askText_ = std::move(text);
  askCaption_ = std::move(caption);
}

void TTextToolBoxForm::FieldChanged(Row& row) {
  if (syncing_) return;
  // A value the controller refuses (an aspect too small) shows the kept one.
  if (!toolBox_.SetField(*row.info, row.field->Value()).empty()) {
    syncing_ = true;
    row.field->SetValue(toolBox_.Value(row.info->field));
    row.widget->Refresh();
    syncing_ = false;
  }
}

void TTextToolBoxForm::Refresh() {
  // This stays set for the whole pass, so the field and combo signals it triggers are ignored.
  syncing_ = true;
  for (Row& r : rows_) {
    const double v = toolBox_.Value(r.info->field);
    // A text the user is typing stays until the field is left.
    if (r.field->Value() != v && !r.field->Modified()) {
      r.field->SetValue(v);
      r.widget->Refresh();
    }
  }
  kern_->setCurrentIndex(KernIndex(toolBox_.Params().kernMode));
  const std::string& name = toolBox_.Params().font.Name;
  font_->setText(name.empty() ? QStringLiteral("(no font)") : QString::fromStdString(name));
  ShowEnabled();
  syncing_ = false;
}

void TTextToolBoxForm::SetRowStates(const std::array<bool, kTextButtonCount>& enabled) {
  rowStates_ = enabled;
  ShowEnabled();
}

bool TTextToolBoxForm::RowEnabled(TTextButton b) const {
  // Once SetRowStates has been called, its array decides every button and the checks below are
  // never used.
  if (rowStates_) return (*rowStates_)[static_cast<std::size_t>(b)];
  // Without a window's rows: alignments, arrangements and the stack
  // wizard work on the marked text, Fetch on the current character.
  using T = TTextButton;
  // This depends on the enum placing every alignment and arrangement button between AlignLeft and
  // TextPositionFrame.
  if ((b >= T::AlignLeft && b <= T::TextPositionFrame) || b == T::Stack) return toolBox_.AnyMarked();
  if (b == T::Fetch) return toolBox_.FetchEnabled();
  if (b == T::Charmap) return toolBox_.CharmapEnabled();
  return true;
}

bool TTextToolBoxForm::Listened(TTextButton b) const {
  // A request nobody takes leaves its button off: the dialogs behind them
  // come with their own tools, the extended keyboard too.
  using T = TTextButton;
  switch (b) {
    case T::TextAlongCurve: return Heard(&TTextToolBoxForm::curveRequested);
    case T::TextPositionFrame: return Heard(&TTextToolBoxForm::frameRequested);
    case T::Rulers: return Heard(&TTextToolBoxForm::rulersRequested);
    case T::Font: return Heard(&TTextToolBoxForm::fontRequested);
    case T::Stack: return Heard(&TTextToolBoxForm::stackRequested);
    case T::Charmap: return Heard(&TTextToolBoxForm::charmapRequested);
    default: return true;
  }
}

void TTextToolBoxForm::ShowEnabled() {
  for (std::size_t i = 0; i < kTextButtonCount; ++i) {
    const auto b = static_cast<TTextButton>(i);
    // Ids that have no button have a null slot and are skipped; a button is enabled only when its
    // row allows it and its request has a listener.
    if (QToolButton* button = buttons_[i]) button->setEnabled(RowEnabled(b) && Listened(b));
  }
}

bool TTextToolBoxForm::RequestApply(int flags) {
  // Every field is read again from its text first.
  for (Row& r : rows_) {
    // The first field whose text cannot be read takes the focus, and nothing is emitted; the
    // caller gets false.
    if (!r.field->LeaveField()) {
      r.widget->setFocus();
      return false;
    }
  }
  TTextParams& p = toolBox_.Params();
  // The question is asked only when the direction is among the flags being applied. The ask_ hook,
  // when set, takes the place of the message box.
  if ((flags & kParamDirection) && RotationQuestionArises(p.direction, p.rotation)) {
    const bool follow = ask_ ? ask_()
                             : QMessageBox::question(this, askCaption_, askText_, QMessageBox::Yes | QMessageBox::No) ==
                                   QMessageBox::Yes;
    if (follow) {
      toolBox_.SetField(InfoOf(TToolField::Rotation), ProposedRotation(p.direction));
      // The rotation that was set here is added to the flags, so it is applied together with the
      // direction.
      flags |= kParamRotation;
      Refresh();
    }
  }
  emit applyRequested(flags);
  Acted();
  return true;
}

void TTextToolBoxForm::Acted() {
  Refresh();
  // Focus goes back to the main window only while the tool box is on screen.
  if (keyTarget_ && isVisible()) keyTarget_->activateWindow();
}

bool TTextToolBoxForm::eventFilter(QObject* watched, QEvent* e) {
  if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && keyTarget_ &&
      !qobject_cast<QLineEdit*>(watched)) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab still walks through the tool box.
    if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
      // A copy is sent because the original event is still being delivered to the watched widget;
      // returning true stops it here.
      QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                     static_cast<ushort>(k->count()));
      QCoreApplication::sendEvent(keyTarget_, &copy);
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TTextToolBoxForm::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Everything else comes from the window system; a spontaneous show leaves the position as it is.
  if (e->spontaneous()) return;  // restored with the main window
  // When no value has been saved, the current position is used, so the window only moves if it is
  // off every screen.
  const QPoint kept(registry_.ReadInt("TextToolBox.Left", x()), registry_.ReadInt("TextToolBox.Top", y()));
  // The frame size is used, so the title bar is kept on screen as well.
  const QPoint at = ClampToScreens(kept, frameGeometry().size());
  if (pos() != at) move(at);
  Refresh();
}

void TTextToolBoxForm::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  if (e->spontaneous()) return;  // minimized with the main window
  // These are the same keys that showEvent reads back.
  registry_.WriteInt("TextToolBox.Left", x());
  registry_.WriteInt("TextToolBox.Top", y());
}

void TTextToolBoxForm::closeEvent(QCloseEvent* e) {
  // The main window hides it, with everything hiding the tool box does;
  // without one listening it just hides.
  if (isSignalConnected(QMetaMethod::fromSignal(&TTextToolBoxForm::closeRequested))) {
    e->ignore();
    emit closeRequested();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace qm::text
