#pragma once
// One form for every input box of the drafting tools (length and angle,
// radius, blend, chamfer, XY, delta XY, delta polar): a small stay-on-top
// tool window without border icons, titled with the box's caption, with a
// labelled TCalcEditWidget per field and the box's own check boxes and
// Apply button.
//
// The box is the model: the form shows and hides itself as the box's
// visible state changes, mirrors the check boxes, and passes the user's
// actions on — closing the window hides the box, the window losing the
// activation evaluates the fields (TInputBox::Deactivate), Apply runs the
// box's Apply.
//
// Child widgets carry the controller names as object names: the fields
// ("LenCalc", "XCalc", ...), the check boxes ("ForceLen", "ForceAng",
// "DoTrim") and the button "Apply".
//
// While the form lives it owns the change handlers of the box and of its
// fields; others connect to boxChanged and to the field widgets'
// fieldChanged. The box must outlive the form.
#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

#include "drafting/input_boxes.h"

class QCheckBox;
class QPushButton;

namespace qm {

class TCalcEditWidget;

class TInputBoxForm : public QWidget {
  Q_OBJECT
 public:
  explicit TInputBoxForm(TInputBox& box, QWidget* parent = nullptr);
  ~TInputBoxForm() override;
  TInputBoxForm(const TInputBoxForm&) = delete;
  TInputBoxForm& operator=(const TInputBoxForm&) = delete;

  TInputBox& Box() const { return box_; }
  // The widget of the field with that input name ("length", "x", ...).
  TCalcEditWidget* FieldWidget(std::string_view inputName) const;

  // Called just before the form shows itself because the box was shown,
  // so that the window appears where it belongs (the drafting tool box
  // form places its boxes this way).
  void SetPlacer(std::function<void(TInputBoxForm&)> placer) { placer_ = std::move(placer); }

  // Re-reads the box: check boxes and visibility.
  void Refresh();

 signals:
  // After the form has followed a change of the box (InputBoxChange flags).
  void boxChanged(unsigned changes);

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void ShowBox(unsigned changes);
  void ShowChecks();

  TInputBox& box_;
  std::vector<TCalcEditWidget*> fields_;
  // The box's check boxes with their getters and setters.
  struct Check {
    QCheckBox* widget;
    std::function<bool()> get;
    std::function<void(bool)> set;
  };
  std::vector<Check> checks_;
  QPushButton* apply_ = nullptr;
  std::function<void(TInputBoxForm&)> placer_;
  bool closing_ = false;
};

}  // namespace qm
