/*
 * Builds the four transformation dialogs on a shared Form helper that owns the QDialog and binds
 * widgets to controller fields by reference. Field, Count and Choice each register a commit
 * closure. On OK or "&Point At", Close first makes every calc field leave its text, stopping at
 * the first one that does not evaluate. It then runs all commits in registration order and ends
 * the dialog with the result. Cancel rejects without committing, so the controller keeps its
 * earlier values. Some controls call the controller while the dialog is open (rotation centre,
 * scale mode, fixed and mirror points), and Form::Show writes the recomputed values back into the
 * fields.
 */
#include "generators/forms/transform_forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "generators/forms/mighty_nine.h"
#include "generators/transform_dialogs.h"

namespace qm::gen {

namespace {

// One modal dialog with its numeric fields bound to the controller's
// values; the values are copied back when it closes with anything but
// Cancel.
class Form {
  // The fields outlive the dialog whose widgets edit them.
  std::vector<std::unique_ptr<TCalcEdit>> fields_;

 public:
  // help_ stores only a reference, so the THelpRequest passed in must outlive the Form; each Run
  // function's own argument does.
  Form(QWidget* parent, const QString& title, const char* name, const char* helpKeyword, const THelpRequest& help)
      : dialog(parent), helpKeyword_(helpKeyword), help_(help) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    // Every section a Run function adds goes into this vertical layout, top to bottom, and Buttons
    // adds the button box last.
    column = new QVBoxLayout(&dialog);
  }

  // A numeric field with 4 decimals over `value`.
  TCalcEditWidget* Field(QFormLayout* form, const QString& label, const char* name, double lo, double hi,
                         double& value) {
    // The edit starts from value, with 4 decimals and limits lo..hi. It is held by unique_ptr, so
    // its address stays fixed while fields_ grows, and both the widget and the commit closure
    // point at it.
    fields_.push_back(std::make_unique<TCalcEdit>(name, 4, lo, hi, value));
    TCalcEdit& f = *fields_.back();
    auto* w = new TCalcEditWidget(f, &dialog);
    w->setObjectName(name);
    form->addRow(label, w);
    widgets_.push_back(w);
    // The field's evaluated value is copied into the controller only when Close runs, that is, on
    // OK or "&Point At".
    commits_.push_back([&f, &value] { value = f.Value(); });
    return w;
  }
  // Shows a value the controller changed.
  static void Show(TCalcEditWidget* w, double v) {
    // The field is set first and the widget redrawn after, so a value the controller recomputed
    // shows immediately.
    w->Field().SetValue(v);
    w->Refresh();
  }
  // A count from 1 to 9999 over `value`.
  QSpinBox* Count(QFormLayout* form, const QString& label, const char* name, int& value) {
    auto* s = new QSpinBox(&dialog);
    s->setObjectName(name);
    // QSpinBox clamps to this range, so a stored count of 0 shows and commits as 1.
    s->setRange(1, 9999);
    s->setValue(value);
    form->addRow(label, s);
    commits_.push_back([s, &value] { value = s->value(); });
    return s;
  }
  // A reference point panel.
  TMightyNine* Nine(const QString& title, const char* name, int current, const TMightyNine::TOptions& options) {
    // Nine only builds the panel; callers place it in a layout and read Selected() in their own
    // commit.
    auto* n = new TMightyNine(title, current, options, &dialog);
    n->setObjectName(name);
    return n;
  }
  // "Transform" and "Target Layer".
  void Choice(TTransformMode& mode, TTargetLayer& target, std::function<void(TTargetLayer)> onTarget = {}) {
    auto* row = new QHBoxLayout;
    auto* transform = new QGroupBox(QObject::tr("Transform"), &dialog);
    auto* tl = new QVBoxLayout(transform);
    auto* copy = new QRadioButton(QObject::tr("&Copy"), transform);
    auto* move = new QRadioButton(QObject::tr("&Move"), transform);
    copy->setObjectName("TransformCopy");
    move->setObjectName("TransformMove");
    (mode == TTransformMode::Move ? move : copy)->setChecked(true);
    tl->addWidget(copy);
    tl->addWidget(move);
    auto* layer = new QGroupBox(QObject::tr("Target Layer"), &dialog);
    auto* ll = new QVBoxLayout(layer);
    QRadioButton* targets[3] = {new QRadioButton(QObject::tr("&Original"), layer),
                                new QRadioButton(QObject::tr("Cu&rrent"), layer),
                                new QRadioButton(QObject::tr("&New"), layer)};
    const char* names[3] = {"TargetLayerOriginal", "TargetLayerCurrent", "TargetLayerNew"};
    for (int i = 0; i < 3; ++i) {
      targets[i]->setObjectName(names[i]);
      ll->addWidget(targets[i]);
      // The three radio buttons share one parent, so Qt keeps them mutually exclusive. Only the
      // button turning on calls onTarget, passing its index cast to TTargetLayer.
      QObject::connect(targets[i], &QRadioButton::toggled, &dialog, [onTarget, i](bool on) {
        if (on && onTarget) onTarget(static_cast<TTargetLayer>(i));
      });
    }
    // This check happens after the connections are made, so it already calls onTarget once for the
    // stored target; Rotate relies on that to set the controller and the Override state.
    targets[static_cast<int>(target)]->setChecked(true);
    row->addWidget(transform);
    row->addWidget(layer);
    column->addLayout(row);
    // targets is a C array captured by value, which copies the three button pointers into the
    // closure.
    commits_.push_back([move, targets, &mode, &target] {
      mode = move->isChecked() ? TTransformMode::Move : TTransformMode::Copy;
      for (int i = 0; i < 3; ++i)
        if (targets[i]->isChecked()) target = static_cast<TTargetLayer>(i);
    });
  }
  // OK, Cancel, Help and "&Point At" asking for the picking state `pick`.
  QPushButton* Buttons(TToolState pick) {
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dialog);
    box->button(QDialogButtonBox::Help)->setObjectName("HelpButton");
    // Help leaves the dialog open.
    QObject::connect(box, &QDialogButtonBox::helpRequested, &dialog, [this] {
      if (help_) help_(helpKeyword_);
    });
    auto* at = box->addButton(QObject::tr("&Point At"), QDialogButtonBox::ActionRole);
    at->setObjectName("AbsoluteClick");
    // "&Point At" goes through Close like OK, so fields are validated and committed, but the
    // dialog ends with DialogResult(pick) instead of kDialogOk.
    QObject::connect(at, &QPushButton::clicked, &dialog, [this, pick] { Close(DialogResult(pick)); });
    column->addWidget(box);
    // Cancel rejects directly without Close, so no commit runs.
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, [this] { Close(kDialogOk); });
    return box->button(QDialogButtonBox::Ok);
  }
  void OnCommit(std::function<void()> f) { commits_.push_back(std::move(f)); }
  int Run() {
    const int r = dialog.exec();
    // Escape, the close box and Cancel all yield QDialog::Rejected and map to kDialogCancel; any
    // other result passes through unchanged.
    return r == QDialog::Rejected ? kDialogCancel : r;
  }

  QDialog dialog;
  QVBoxLayout* column;

 private:
  void Close(int result) {
    // A field whose text does not evaluate keeps the dialog open on it.
    for (TCalcEditWidget* w : widgets_) {
      // A field whose text fails to evaluate takes the focus, and nothing is committed, so the
      // controller is never left half written.
      if (!w->Field().LeaveField()) {
        w->setFocus();
        return;
      }
    }
    // Commits run in registration order: the bound fields and counts first, then Choice, then the
    // extra OnCommit closures.
    for (auto& c : commits_) c();
    dialog.done(result);
  }

  std::vector<TCalcEditWidget*> widgets_;
  std::vector<std::function<void()>> commits_;
  const char* helpKeyword_;
  const THelpRequest& help_;
};

// The order of the Page calls fixes the tab indexes that the settings store as page.
QFormLayout* Page(QTabWidget* tabs, const QString& title, const char* name) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  auto* form = new QFormLayout(page);
  tabs->addTab(page, title);
  return form;
}

}  // namespace

int RunTranslateForm(QWidget* parent, TTranslateDialog& d, const THelpRequest& help) {
  Form f(parent, QObject::tr("Translate & Multiply Entities"), "TranslateForm", "qmh_TranslateForm", help);
  TTranslateSettings& s = d.fields;
  auto* tabs = new QTabWidget(&f.dialog);
  QFormLayout* abs = Page(tabs, QObject::tr("Absolute"), "AbsolutePage");
  f.Field(abs, QObject::tr("X:"), "AXCalc", -9999, 9999, s.ax);
  f.Field(abs, QObject::tr("Y:"), "AYCalc", -9999, 9999, s.ay);
  // The reference point is read from the frame when the command is applied.
  TMightyNine* ref = f.Nine(QObject::tr("Reference point"), "MightyNine", s.reference, {});
  abs->addRow(ref);
  QFormLayout* xy = Page(tabs, QObject::tr("Relative XY"), "RelativeXYPage");
  f.Field(xy, QObject::tr("by &X:"), "RXCalc", -9999, 9999, s.rx);
  f.Field(xy, QObject::tr("by &Y:"), "RYCalc", -9999, 9999, s.ry);
  f.Count(xy, QObject::tr("# &Copies:"), "RNreps", s.rnReps);
  QFormLayout* la = Page(tabs, QObject::tr("Relative LA"), "RelativeLAPage");
  f.Field(la, QObject::tr("&Distance :"), "RLCalc", -9999, 9999, s.rl);
  f.Field(la, QObject::tr("At &Angle:"), "RACalc", -360, 360, s.ra);
  f.Count(la, QObject::tr("# &Copies:"), "LNReps", s.lnReps);
  QFormLayout* mx = Page(tabs, QObject::tr("Matrix XY"), "MatrixXYPage");
  f.Field(mx, QObject::tr("by &X:"), "MXCalc", -9999, 9999, s.mx);
  f.Field(mx, QObject::tr("by &Y:"), "MYCalc", -9999, 9999, s.my);
  f.Count(mx, QObject::tr("NX:"), "XNReps", s.xnReps);
  f.Count(mx, QObject::tr("NY:"), "YNReps", s.ynReps);
  // The tab index follows the order of the Page calls: Absolute 0, Relative XY 1, Relative LA 2,
  // Matrix XY 3.
  tabs->setCurrentIndex(s.page);
  f.column->addWidget(tabs);
  f.Choice(s.mode, s.target);
  // The current tab and the reference point are not bound fields, so this extra commit copies
  // them.
  f.OnCommit([&s, tabs, ref] {
    s.page = tabs->currentIndex();
    s.reference = ref->Selected();
  });
  f.Buttons(TToolState::PickTranslate);
  return f.Run();
}

int RunRotateForm(QWidget* parent, TRotateDialog& d, const THelpRequest& help) {
  Form f(parent, QObject::tr("Rotate Entities"), "RotateForm", "qmh_RotateForm", help);
  TRotateSettings& s = d.fields;
  auto* tabs = new QTabWidget(&f.dialog);
  QFormLayout* lim = Page(tabs, QObject::tr("Limited Angle"), "LimitedAnglePage");
  f.Field(lim, QObject::tr("Deg."), "LAngCalc", -360, 360, s.lAng);
  f.Count(lim, QObject::tr("# &Copies:"), "LNReps", s.lnReps);
  // The check boxes are not bound through Form; their states reach the settings only through the
  // OnCommit near the end.
  auto* total = new QCheckBox(QObject::tr("&Absolute Angle (off: &Delta Angle)"), &f.dialog);
  total->setObjectName("TotalAng");
  total->setChecked(s.totalAng);
  lim->addRow(total);
  QFormLayout* full = Page(tabs, QObject::tr("Full Circle"), "FullCirclePage");
  f.Count(full, QObject::tr("# &Repetitions:"), "CNReps", s.cnReps);
  auto* over = new QCheckBox(QObject::tr("&Override Original Items"), &f.dialog);
  over->setObjectName("OverrideOriginal");
  over->setChecked(s.overrideOriginal);
  over->setEnabled(d.OverrideEnabled());
  // Each toggle reaches the controller immediately; the final commit writes s.overrideOriginal
  // again from the box.
  QObject::connect(over, &QCheckBox::toggled, &f.dialog, [&d](bool on) { d.SetOverride(on); });
  full->addRow(over);
  QFormLayout* mat = Page(tabs, QObject::tr("Rot-Matrix"), "RotMatrixPage");
  // Unlike the other lengths, the lower limit of 0.0001 keeps L above zero.
  f.Field(mat, QObject::tr("&L:"), "MRLCalc", 0.0001, 9999, s.mrl);
  f.Field(mat, QObject::tr("&A:"), "MRACalc", -360, 360, s.mra);
  f.Count(mat, QObject::tr("# L"), "MRLReps", s.mrlReps);
  f.Count(mat, QObject::tr("# A"), "MRAReps", s.mraReps);
  auto* each = new QCheckBox(QObject::tr("&Scale Each"), &f.dialog);
  each->setObjectName("ScaleEach");
  each->setChecked(s.scaleEach);
  mat->addRow(each);
  tabs->setCurrentIndex(s.page);
  f.column->addWidget(tabs);
  auto* centre = new QFormLayout;
  TCalcEditWidget* cx = f.Field(centre, QObject::tr("Rotation Center X:"), "CXCalc", -9999, 9999, s.cx);
  TCalcEditWidget* cy = f.Field(centre, QObject::tr("Y:"), "CYCalc", -9999, 9999, s.cy);
  TMightyNine* ref = f.Nine(QObject::tr("Reference point"), "MightyNine", s.reference, {});
  centre->addRow(ref);
  auto* atRef = new QPushButton(QObject::tr("At Reference"), &f.dialog);
  atRef->setObjectName("RefPoint");
  // The panel's current choice is stored before AtReference, so the controller computes the centre
  // from it; X and Y then show the result.
  QObject::connect(atRef, &QPushButton::clicked, &f.dialog, [&d, ref, cx, cy] {
    d.fields.reference = ref->Selected();
    d.AtReference();
    Form::Show(cx, d.fields.cx);
    Form::Show(cy, d.fields.cy);
  });
  centre->addRow(atRef);
  auto* indiv = new QCheckBox(QObject::tr("&Rotate"), &f.dialog);
  indiv->setObjectName("RotIndividuals");
  indiv->setChecked(s.rotIndividuals);
  centre->addRow(QObject::tr("Individuals"), indiv);
  f.column->addLayout(centre);
  // A new target layer goes to the controller at once, and Override is enabled or disabled by what
  // the controller then allows.
  f.Choice(s.mode, s.target, [&d, over](TTargetLayer t) {
    d.SetTarget(t);
    over->setEnabled(d.OverrideEnabled());
  });
  f.OnCommit([&s, tabs, ref, total, over, each, indiv] {
    s.page = tabs->currentIndex();
    s.reference = ref->Selected();
    s.totalAng = total->isChecked();
    s.overrideOriginal = over->isChecked();
    s.scaleEach = each->isChecked();
    s.rotIndividuals = indiv->isChecked();
  });
  f.Buttons(TToolState::PickRotate);
  return f.Run();
}

int RunScaleForm(QWidget* parent, TScaleDialog& d, const THelpRequest& help) {
  Form f(parent, QObject::tr("Scale Entities"), "ScaleForm", "qmh_ScaleForm", help);
  TScaleSettings& s = d.fields;
  auto* tabs = new QTabWidget(&f.dialog);
  QFormLayout* single = Page(tabs, QObject::tr("Single Scale"), "SingleScalePage");
  TCalcEditWidget* sv = f.Field(single, QObject::tr("Value"), "SScaleCalc", 0.0001, 9999, s.sScale);
  QFormLayout* multi = Page(tabs, QObject::tr("Multiple Scale"), "MultipleScalePage");
  f.Count(multi, QObject::tr("# &Stages:"), "CNReps", s.cnReps);
  TCalcEditWidget* mv = f.Field(multi, QObject::tr("Final value"), "MScaleCalc", 0.0001, 9999, s.mScale);
  // The mode buttons fill the value field.
  auto modes = [&f, &d](QFormLayout* form, bool multiple, TScaleKind current, TCalcEditWidget* value) {
    // The multiple flag indexes the row: row 0 holds the single-scale buttons, row 1 the
    // multiple-scale ones.
    const char* captions[2][3] = {{"by &Height", "by &Width", "by &Percents"},
                                  {"Final &Height", "Final &Width", "Final &Percents"}};
    const char* names[2][3] = {{"SingleByHeight", "SingleByWidth", "SinglebyPercents"},
                               {"MultiByHeight", "MultiByWidth", "MultiByPercents"}};
    for (int k = 0; k < 3; ++k) {
      auto* b = new QRadioButton(QObject::tr(captions[multiple][k]), &f.dialog);
      b->setObjectName(names[multiple][k]);
      // The button whose index equals the stored kind starts checked; for example, kind 2 checks
      // the Percents button.
      b->setChecked(static_cast<int>(current) == k);
      form->addRow(b);
      // Using clicked rather than toggled means only a user click calls the controller. The page's
      // value field then shows the value the controller now holds.
      QObject::connect(b, &QRadioButton::clicked, &f.dialog, [&d, multiple, k, value] {
        const auto kind = static_cast<TScaleKind>(k);
        if (multiple) d.SetMultipleMode(kind);
        else d.SetSingleMode(kind);
        Form::Show(value, multiple ? d.fields.mScale : d.fields.sScale);
      });
    }
  };
  modes(single, false, s.single, sv);
  modes(multi, true, s.multiple, mv);
  // Single Scale is tab 0 and Multiple Scale is tab 1; the commit turns the current tab back into
  // multiplePage.
  tabs->setCurrentIndex(d.multiplePage ? 1 : 0);
  f.column->addWidget(tabs);
  auto* fixed = new QFormLayout;
  TCalcEditWidget* cx = f.Field(fixed, QObject::tr("Fixed point X:"), "CXCalc", -9999, 9999, s.cx);
  TCalcEditWidget* cy = f.Field(fixed, QObject::tr("Y:"), "CYCalc", -9999, 9999, s.cy);
  TMightyNine* ref = f.Nine(QObject::tr("Fixed point"), "MightyNine", s.fixedPoint, {0, true, "Manual Fixed Position"});
  fixed->addRow(ref);
  // A chosen point lets the controller compute the fixed point, and X and Y refresh; the commit
  // later copies whatever the fields show.
  ref->OnChosen([&d, cx, cy](int button) {
    d.ChooseFixedPoint(button);
    Form::Show(cx, d.fields.cx);
    Form::Show(cy, d.fields.cy);
  });
  f.column->addLayout(fixed);
  f.Choice(s.mode, s.target);
  f.OnCommit([&d, tabs] { d.multiplePage = tabs->currentIndex() == 1; });
  f.Buttons(TToolState::PickScale);
  return f.Run();
}

int RunMirrorForm(QWidget* parent, TMirrorDialog& d, const THelpRequest& help) {
  Form f(parent, QObject::tr("Mirror Entities"), "MirrorForm", "qmh_MirrorForm", help);
  TMirrorSettings& s = d.fields;
  auto* form = new QFormLayout;
  TCalcEditWidget* x1 = f.Field(form, QObject::tr("Mirror Point #1 X:"), "XCalc1", -9999, 9999, s.x1);
  TCalcEditWidget* y1 = f.Field(form, QObject::tr("Y:"), "YCalc1", -9999, 9999, s.y1);
  TMightyNine* p1 = f.Nine(QObject::tr("Mirror Point #1"), "MightyNine1", s.point1, {100, true, "Manual to Mirror Point 1"});
  form->addRow(p1);
  TCalcEditWidget* x2 = f.Field(form, QObject::tr("Mirror Point #2 X:"), "XCalc2", -9999, 9999, s.x2);
  TCalcEditWidget* y2 = f.Field(form, QObject::tr("Y:"), "YCalc2", -9999, 9999, s.y2);
  TMightyNine* p2 = f.Nine(QObject::tr("Mirror Point #2"), "MightyNine2", s.point2, {200, true, "Manual to Mirror Point 2"});
  form->addRow(p2);
  f.column->addLayout(form);
  f.Choice(s.mode, s.target);
  // Mirror's "&Point At" asks for the state that picks the first mirror point.
  QPushButton* ok = f.Buttons(TToolState::PickMirror1);
  ok->setObjectName("btnOK");
  // OK starts enabled only if the controller allows it, and every anchor choice re-evaluates this.
  ok->setEnabled(d.OkEnabled());
  // Builds one handler per point: point 1 refreshes the x1 and y1 fields, point 2 refreshes x2 and
  // y2.
  auto choose = [&d, ok](int point, TCalcEditWidget* x, TCalcEditWidget* y) {
    return [&d, ok, point, x, y](int button) {
      d.ChooseAnchor(point, button);
      Form::Show(x, point == 1 ? d.fields.x1 : d.fields.x2);
      Form::Show(y, point == 1 ? d.fields.y1 : d.fields.y2);
      ok->setEnabled(d.OkEnabled());
    };
  };
  p1->OnChosen(choose(1, x1, y1));
  p2->OnChosen(choose(2, x2, y2));
  return f.Run();
}

}  // namespace qm::gen
