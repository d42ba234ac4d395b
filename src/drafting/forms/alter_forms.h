#pragma once
// The entity edit dialogs on screen: "Edit Line Data", "Edit Circular Arc
// Data" and "Edit Circle Data" as stay-on-top tool windows with a close box
// only, one form over each plain controller (drafting/alter_dialogs.h).
//
// The controller is the model. The form shows and hides itself as the
// controller does, its fields are TCalcEditWidgets over the controller's
// fields, and its buttons press the controller's buttons by name, as the
// script's `alter` does. A button first lets every field evaluate what was
// typed into it (as leaving the field would); a field that refuses keeps
// the focus and nothing is pressed. The close box is the controller's
// Close.
//
// Child widgets carry the controller's names as object names: the fields
// ("StartX", "Length", ...) and the buttons ("SetLen", "StartClick",
// "btnReverse", ...); the form itself is named after its class
// ("TAlterLine", "TAlterArc", "TAlterCirc").
//
// While the dialog is shown the form's 80 ms timer calls the tick it was
// given (the edit group's dashed outline runs on). The controller must
// outlive the form; while the form lives it owns the controller's change
// handler.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "drafting/alter_dialogs.h"

class QPushButton;

namespace qm {

class TCalcEditWidget;

class TAlterForm : public QWidget {
  Q_OBJECT
 public:
  explicit TAlterForm(TAlterDialog& dialog, QWidget* parent = nullptr);
  ~TAlterForm() override;
  TAlterForm(const TAlterForm&) = delete;
  TAlterForm& operator=(const TAlterForm&) = delete;

  TAlterDialog& Dialog() const { return dialog_; }
  TCalcEditWidget* FieldWidget(std::string_view name) const;
  QPushButton* ButtonWidget(std::string_view name) const;
  // Called every 80 ms while the dialog is shown.
  void SetTick(std::function<void()> tick) { tick_ = std::move(tick); }
  QTimer& Timer() { return timer_; }

  // Re-reads the controller: visibility, the buttons' enabled states.
  void Refresh();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void PressButton(const char* name);

  TAlterDialog& dialog_;
  std::vector<TCalcEditWidget*> fields_;
  std::vector<QPushButton*> buttons_;
  QTimer timer_;
  std::function<void()> tick_;
  bool closing_ = false;
};

}  // namespace qm
