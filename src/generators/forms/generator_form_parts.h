#pragma once
// What the two generator dialogs share: numeric fields bound to values of
// the controller (copied back when the dialog closes with anything but
// Cancel), the closing buttons, and the check before OK and "&Point At".
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "generators/forms/polygon_form.h"
#include "generators/transform_dialogs.h"

namespace qm::gen::forms_detail {

class TGeneratorForm {
  // The fields outlive the dialog whose widgets edit them.
  std::vector<std::unique_ptr<TCalcEdit>> fields_;

 public:
  TGeneratorForm(QWidget* parent, const QString& title, const char* name, const char* helpKeyword,
                 const THelpRequest& help, const TShowRefusal& refuse)
      : dialog(parent), helpKeyword_(helpKeyword), help_(help), refuse_(refuse) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    column = new QVBoxLayout(&dialog);
  }

  // A numeric field over `value`.
  TCalcEditWidget* Field(QFormLayout* form, const QString& label, const char* name, int decimals, double lo,
                         double hi, double& value) {
    fields_.push_back(std::make_unique<TCalcEdit>(name, decimals, lo, hi, value));
    TCalcEdit& f = *fields_.back();
    auto* w = new TCalcEditWidget(f, &dialog);
    w->setObjectName(name);
    form->addRow(label, w);
    widgets_.push_back(w);
    commits_.push_back([&f, &value] { value = f.Value(); });
    return w;
  }
  // A whole number over `value`, as a numeric field of no decimals.
  TCalcEditWidget* Whole(QFormLayout* form, const QString& label, const char* name, int lo, int hi, int& value) {
    wholes_.push_back(std::make_unique<double>(value));
    double& v = *wholes_.back();
    TCalcEditWidget* w = Field(form, label, name, 0, lo, hi, v);
    commits_.push_back([&v, &value] { value = static_cast<int>(std::lround(v)); });
    return w;
  }
  void OnCommit(std::function<void()> f) { commits_.push_back(std::move(f)); }
  // The check before a closing that applies: empty when sound.
  void CheckWith(std::function<std::string(int result)> check) { check_ = std::move(check); }

  // OK, Cancel and Help.
  QDialogButtonBox* Buttons() {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dialog);
    box->button(QDialogButtonBox::Help)->setObjectName("HelpButton");
    box->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
    box->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
    QObject::connect(box, &QDialogButtonBox::helpRequested, &dialog, [this] {
      if (help_) help_(helpKeyword_);
    });
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, [this] { Close(kDialogOk); });
    column->addWidget(box);
    return box;
  }
  // A button that closes with `result`.
  QPushButton* Closer(QWidget* parent, const QString& caption, const char* name, int result) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    QObject::connect(b, &QPushButton::clicked, &dialog, [this, result] { Close(result); });
    return b;
  }
  int Run() {
    const int r = dialog.exec();
    return r == QDialog::Rejected ? kDialogCancel : r;
  }

  QDialog dialog;
  QVBoxLayout* column;

 private:
  void Close(int result) {
    // A field whose text does not evaluate keeps the dialog open on it.
    for (TCalcEditWidget* w : widgets_) {
      if (!w->Field().LeaveField()) {
        w->setFocus();
        return;
      }
    }
    for (auto& c : commits_) c();
    if (check_) {
      if (const std::string bad = check_(result); !bad.empty()) {
        if (refuse_) refuse_(bad);
        else QMessageBox::critical(&dialog, QObject::tr("Error"), QString::fromStdString(bad));
        return;
      }
    }
    dialog.done(result);
  }

  std::vector<TCalcEditWidget*> widgets_;
  std::vector<std::unique_ptr<double>> wholes_;
  std::vector<std::function<void()>> commits_;
  std::function<std::string(int)> check_;
  const char* helpKeyword_;
  const THelpRequest& help_;
  const TShowRefusal& refuse_;
};

}  // namespace qm::gen::forms_detail
