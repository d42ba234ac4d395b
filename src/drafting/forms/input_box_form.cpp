/*
 * Builds the window for one drafting input box and keeps it in step with that box. The constructor
 * lays out one row per field of the box (a label, or a Force check box for the length/angle box,
 * next to a TCalcEditWidget), adds the trim check box or the Apply button for the boxes that have
 * one, sizes the window and installs the box's change handler. Each change of the box comes back
 * through ShowBox, which mirrors the check boxes, shows or hides the window and then emits
 * boxChanged. Check box clicks, closing the window and losing the activation are passed back to
 * the box.
 */
#include "drafting/forms/input_box_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "drafting/forms/calc_edit_widget.h"

namespace qm {

namespace {

// Copies exactly size() bytes, so the view need not end in a NUL.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TInputBoxForm::TInputBoxForm(TInputBox& box, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      box_(box) {
  setObjectName(Q(box_.ClassName()));
  setWindowTitle(Q(box_.Caption()));
  // The tool box shows its boxes while the user works in the view; the
  // keyboard stays there until the user clicks into a box.
  setAttribute(Qt::WA_ShowWithoutActivating);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  int row = 0;

  auto addCheck = [&](std::string_view name, std::string_view caption, std::string_view hint,
                      std::function<bool()> get, std::function<void(bool)> set) {
    auto* cb = new QCheckBox(Q(caption), this);
    cb->setObjectName(Q(name));
    if (!hint.empty()) cb->setToolTip(Q(hint));
    // The box may refuse or adjust the new value, so after the setter runs every check box is
    // re-read from its getter instead of keeping what the user clicked.
    connect(cb, &QCheckBox::clicked, this, [this, set](bool on) {
      set(on);
      ShowChecks();  // whatever the box made of it
    });
    checks_.push_back({cb, std::move(get), std::move(set)});
    return cb;
  };

  // Non-null only for the length/angle box; its LenCalc and AngCalc rows get a check box in the
  // label column instead of a QLabel.
  auto* la = dynamic_cast<TLALineDlg*>(&box_);
  for (const TInputBox::FieldEntry& f : box_.Fields()) {
    auto* w = new TCalcEditWidget(*f.field, this);
    w->setMinimumWidth(40);
    if (!f.hint.empty()) w->setToolTip(Q(f.hint));
    fields_.push_back(w);
    QWidget* label = nullptr;
    // The length/angle box labels its fields with their Force check boxes.
    if (la && f.field == &la->LenCalc) {
      label = addCheck("ForceLen", TLALineDlg::kForceLenCaption, TLALineDlg::kForceLenHint,
                       [la] { return la->ForceLen(); }, [la](bool on) { la->SetForceLen(on); });
    } else if (la && f.field == &la->AngCalc) {
      label = addCheck("ForceAng", TLALineDlg::kForceAngCaption, TLALineDlg::kForceAngHint,
                       [la] { return la->ForceAng(); }, [la](bool on) { la->SetForceAng(on); });
    } else {
      auto* l = new QLabel(Q(f.label), this);
      l->setBuddy(w);
      if (!f.hint.empty()) l->setToolTip(Q(f.hint));
      label = l;
    }
    grid->addWidget(label, row, 0);
    grid->addWidget(w, row, 1);
    ++row;
  }

  if (auto* blend = dynamic_cast<TBlenDlg*>(&box_)) {
    // The trim check box has no field of its own, so it takes a row of its own and spans both
    // columns (column 0, column span 2).
    grid->addWidget(addCheck("DoTrim", TBlenDlg::kDoTrimCaption, {}, [blend] { return blend->DoTrim(); },
                             [blend](bool on) { blend->SetDoTrim(on); }),
                    row++, 0, 1, 2);
  } else if (auto* chamfer = dynamic_cast<TChamfDlg*>(&box_)) {
    grid->addWidget(addCheck("DoTrim", TChamfDlg::kDoTrimCaption, {}, [chamfer] { return chamfer->DoTrim(); },
                             [chamfer](bool on) { chamfer->SetDoTrim(on); }),
                    row++, 0, 1, 2);
  } else if (auto* xy = dynamic_cast<TXYAbsoluteDlg*>(&box_)) {
    apply_ = new QPushButton(tr("Apply"), this);
    apply_->setObjectName(QStringLiteral("Apply"));
    apply_->setToolTip(Q(TXYAbsoluteDlg::kApplyHint));
    // The fields keep the focus: Apply evaluates them itself.
    apply_->setFocusPolicy(Qt::NoFocus);
    apply_->setAutoDefault(false);
    // Only the XY box gets this button; the click calls the box's Apply directly.
    connect(apply_, &QPushButton::clicked, this, [xy] { xy->Apply(); });
    grid->addWidget(apply_, row++, 0, 1, 2);
  }
  // Extra width goes to the field column, not to the labels.
  grid->setColumnStretch(1, 1);

  // The size is fixed here, before the handler is installed and the first Refresh can show the
  // window, so the placer already sees the final size.
  adjustSize();
  box_.SetOnChange([this](TInputBox&, unsigned changes) { ShowBox(changes); });
  Refresh();
}

// The handler captures this; clearing it keeps later box changes from reaching a destroyed form.
TInputBoxForm::~TInputBoxForm() { box_.SetOnChange(nullptr); }

// Returns null both when the box knows no field by that name and when no widget in fields_ shows
// that field; the match is by the field's address.
TCalcEditWidget* TInputBoxForm::FieldWidget(std::string_view inputName) const {
  const TCalcEdit* f = box_.FindField(inputName);
  if (!f) return nullptr;
  for (TCalcEditWidget* w : fields_)
    if (&w->Field() == f) return w;
  return nullptr;
}

void TInputBoxForm::Refresh() { ShowBox(kBoxVisibilityChanged | kBoxCheckChanged); }

// The blocker silences toggled and stateChanged while a value read from the box is written back,
// so listeners only see changes the user made.
void TInputBoxForm::ShowChecks() {
  for (Check& c : checks_) {
    const QSignalBlocker block(c.widget);
    c.widget->setChecked(c.get());
  }
}

void TInputBoxForm::ShowBox(unsigned changes) {
  ShowChecks();
  // The placer runs only on the hidden-to-shown transition and before show(), so the window first
  // appears where it was placed; a box that is already visible is not moved again.
  if (box_.Visible() && !isVisible()) {
    if (placer_) placer_(*this);
    show();
  } else if (!box_.Visible() && isVisible() && !closing_) {
    hide();
  }
  // Emitted on every change, including those that changed neither the check boxes nor the
  // visibility.
  emit boxChanged(changes);
}

bool TInputBoxForm::event(QEvent* e) {
  // The user went on in another window: a typed but unconfirmed number is
  // what the next click reads.
  if (e->type() == QEvent::WindowDeactivate && box_.Visible()) box_.Deactivate();
  return QWidget::event(e);
}

// The box is hidden first so that its state already says hidden when the window goes away.
void TInputBoxForm::closeEvent(QCloseEvent* e) {
  closing_ = true;
  box_.Hide();
  closing_ = false;
  e->accept();
}

}  // namespace qm
