#pragma once
// The numeric entry field on screen: a line edit over a TCalcEdit.
//
// The field is the model. What the user does goes to it — edits as whole
// texts with the caret, "=" and Backspace as keys, leaving the field for
// another control of the window — and the widget shows what the field holds
// after each change (text, caret, enabled state). A text that does not
// evaluate when the focus leaves keeps the focus.
//
// While the widget lives it owns the field's change handler; whoever else
// wants to hear of changes connects to fieldChanged. The field must outlive
// the widget.
#include <QLineEdit>

#include "drafting/calc_edit.h"

namespace qm {

class TCalcEditWidget : public QLineEdit {
  Q_OBJECT
 public:
  explicit TCalcEditWidget(TCalcEdit& field, QWidget* parent = nullptr);
  ~TCalcEditWidget() override;
  TCalcEditWidget(const TCalcEditWidget&) = delete;
  TCalcEditWidget& operator=(const TCalcEditWidget&) = delete;

  TCalcEdit& Field() const { return field_; }
  // Re-reads everything from the field, the maximum length included (the
  // field does not report a change of its maximum length).
  void Refresh();

 signals:
  // After the widget has taken over the field's change (CalcChange flags).
  void fieldChanged(unsigned changes);
  // The focus was about to leave but the text does not evaluate (or its
  // value is out of range); the focus is put back.
  void fieldRefused();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void ShowField(unsigned changes);
  void TextEdited(const QString& text);
  void CursorMoved(int oldPos, int newPos);
  std::size_t CaretBytes() const;

  TCalcEdit& field_;
  bool syncing_ = false;
};

}  // namespace qm
