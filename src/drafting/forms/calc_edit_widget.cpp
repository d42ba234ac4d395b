#include "drafting/forms/calc_edit_widget.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>

namespace qm {

namespace {

// The field counts its caret in bytes of UTF-8, the line edit in UTF-16
// units; the expression alphabet is ASCII, but anything may be typed.
int CharIndex(const std::string& text, std::size_t bytes) {
  return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(bytes, text.size()))).size());
}

std::string ToStd(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// QLineEdit's own limit.
constexpr int kNoLimit = 32767;

}  // namespace

TCalcEditWidget::TCalcEditWidget(TCalcEdit& field, QWidget* parent) : QLineEdit(parent), field_(field) {
  setObjectName(QString::fromStdString(field_.Name()));
  connect(this, &QLineEdit::textEdited, this, &TCalcEditWidget::TextEdited);
  connect(this, &QLineEdit::cursorPositionChanged, this, &TCalcEditWidget::CursorMoved);
  field_.SetOnChange([this](const TCalcEdit&, unsigned changes) { ShowField(changes); });
  Refresh();
}

TCalcEditWidget::~TCalcEditWidget() { field_.SetOnChange(nullptr); }

void TCalcEditWidget::Refresh() {
  const std::size_t n = field_.MaxLength();
  setMaxLength(n == 0 ? kNoLimit : static_cast<int>(std::min<std::size_t>(n, kNoLimit)));
  ShowField(kCalcTextChanged | kCalcEnabledChanged);
}

std::size_t TCalcEditWidget::CaretBytes() const {
  return static_cast<std::size_t>(text().left(cursorPosition()).toUtf8().size());
}

void TCalcEditWidget::ShowField(unsigned changes) {
  if (changes & kCalcEnabledChanged) setEnabled(field_.Enabled());
  if (changes & kCalcTextChanged) {
    const bool was = syncing_;
    syncing_ = true;
    const QString t = QString::fromStdString(field_.Text());
    if (text() != t) setText(t);
    const int pos = CharIndex(field_.Text(), field_.Caret());
    if (cursorPosition() != pos && !hasSelectedText()) setCursorPosition(pos);
    syncing_ = was;
  }
  emit fieldChanged(changes);
}

void TCalcEditWidget::TextEdited(const QString& text) {
  if (syncing_) return;
  const std::string s = ToStd(text);
  field_.EditText(s, CaretBytes());
  // A refused edit (the field is disabled) or a cut to the maximum length
  // shows what the field kept.
  if (field_.Text() != s) ShowField(kCalcTextChanged);
}

void TCalcEditWidget::CursorMoved(int /*oldPos*/, int /*newPos*/) {
  if (syncing_) return;
  field_.SetCaret(CaretBytes());
}

void TCalcEditWidget::keyPressEvent(QKeyEvent* e) {
  if (isReadOnly() || !field_.Enabled()) {
    QLineEdit::keyPressEvent(e);
    return;
  }
  if (e->text() == QLatin1String("=")) {
    field_.SetCaret(CaretBytes());
    field_.TypeChar('=');
    e->accept();
    return;
  }
  // Plain Backspace goes to the field: directly after an evaluation it
  // brings back the expression less its last character.
  if (e->key() == Qt::Key_Backspace && e->modifiers() == Qt::NoModifier && !hasSelectedText()) {
    field_.SetCaret(CaretBytes());
    field_.Backspace();
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

void TCalcEditWidget::focusOutEvent(QFocusEvent* e) {
  QLineEdit::focusOutEvent(e);
  // The window losing the activation or a menu opening is not leaving the
  // field: the box evaluates its fields when it is deactivated.
  if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
  if (field_.LeaveField()) return;
  emit fieldRefused();
  QTimer::singleShot(0, this, [this] {
    if (isEnabled() && isVisible()) setFocus(Qt::OtherFocusReason);
  });
}

}  // namespace qm
