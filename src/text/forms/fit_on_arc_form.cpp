/*
 * Builds and runs the modal "Position On Ellipse" dialog over a TEllipseSettings record. The
 * constructor lays out nine anchor radio buttons plus a free one, five numeric fields bound to
 * settings members, the two exclusive force boxes, the side and stretch choices and the buttons;
 * each numeric field is a TCalcEdit owned by the form and edited by a TCalcEditWidget. Close
 * evaluates every field, runs the stored commit callbacks, copies the buttons' states into the
 * settings and ends exec with its result, which Run passes out, turning a rejection into
 * kFitOnArcCancel.
 */
#include "text/forms/fit_on_arc_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <array>
#include <memory>
#include <vector>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "text/tools/ellipse.h"

namespace qm::text {

namespace {

// One anchor radio button: its button-group id, its cell in the 3 × 3 grid and its tooltip; e.g.
// anchor 4, "Right", sits at row 1, column 2.
struct TAnchorButton {
  int anchor;
  int row, column;  // in the 3 × 3 grid, row 0 at the top
  const char* hint;
};
// B1..B9 sit where their points of the marked area are.
constexpr TAnchorButton kAnchorButtons[] = {
    {1, 2, 0, "Lower Left of Marked Area"},  {2, 2, 1, "Bottom of Marked Area"},
    {3, 2, 2, "Lower Right of Marked Area"}, {4, 1, 2, "Right of Marked Area"},
    {5, 0, 2, "Upper Right of Marked Area"}, {6, 0, 1, "Top of Marked Area"},
    {7, 0, 0, "Upper Left of Marked Area"},  {8, 1, 0, "Left of Marked Area"},
    {9, 1, 1, "Center of Marked Area"},
};

class FitOnArcForm {
 public:
  // The settings are bound by reference and written only from Close; help is copied, and an empty
  // one makes the Help button do nothing.
  FitOnArcForm(QWidget* parent, TEllipseSettings& s, const std::function<void(std::string_view)>& help)
      : dialog_(parent), s_(s), help_(help) {
    dialog_.setObjectName("TFitOnArcForm");
    dialog_.setWindowTitle(QStringLiteral("Position On Ellipse"));
    auto* column = new QVBoxLayout(&dialog_);
    auto* top = new QHBoxLayout;
    column->addLayout(top);

    // The anchor of the text on the ellipse.
    auto* anchors = new QGroupBox(QStringLiteral("Anchor"), &dialog_);
    auto* grid = new QGridLayout(anchors);
    group_ = new QButtonGroup(&dialog_);
    for (const TAnchorButton& a : kAnchorButtons) {
      auto* b = new QRadioButton(anchors);
      b->setObjectName(QStringLiteral("B%1").arg(a.anchor));
      b->setToolTip(QString::fromUtf8(a.hint));
      b->setStatusTip(b->toolTip());
      grid->addWidget(b, a.row, a.column, Qt::AlignCenter);
      // The anchor number doubles as the group id, so checkedId reads back directly as the
      // settings' anchor.
      group_->addButton(b, a.anchor);
    }
    auto* free = new QRadioButton(QStringLiteral("Anchor Position"), anchors);
    free->setObjectName("B10");
    free->setToolTip(QStringLiteral("Anchor Position"));
    grid->addWidget(free, 3, 0, 1, 3);
    // The free position gets id 0, outside the 1..9 of the grid.
    group_->addButton(free, 0);
    // An anchor outside 0..9 is shown as 2, Bottom; e.g. a stored 12 checks B2.
    if (QAbstractButton* b = group_->button(s_.anchor >= 0 && s_.anchor <= 9 ? s_.anchor : 2)) b->setChecked(true);
    top->addWidget(anchors);

    // Centre, size and angle.
    auto* fields = new QGridLayout;
    top->addLayout(fields);
    int row = 0;
    // These fields take rows 0 to 4 and the two force rows follow at 5 and 6; the last argument is
    // the settings member each field shows now and receives on close.
    Field(fields, row++, "&X:", "CEx", -1e6, 1e6, s_.x);
    Field(fields, row++, "&Y:", "CEy", -1e6, 1e6, s_.y);
    Field(fields, row++, "&Width:", "CEWidth", 0.001, 999, s_.width);
    Field(fields, row++, "&Height:", "CEHeight", 0.001, 999, s_.height);
    Field(fields, row++, "&Angle:", "CEAngle", -360, 360, s_.angleDeg);

    // The forced length, by length or by included angle (one at a time).
    forceLength_ = new QCheckBox(QStringLiteral("&Force length:"), &dialog_);
    forceLength_->setObjectName("CBForceLength");
    forceLength_->setChecked(s_.forceLength);
    forceAngle_ = new QCheckBox(QStringLiteral("Force &Included angle:"), &dialog_);
    forceAngle_->setObjectName("CBForceAngle");
    // When both force flags are stored as set, the length wins and the angle box starts clear.
    forceAngle_->setChecked(s_.forceAngle && !s_.forceLength);
    // Here the check box itself fills the label cell, so this field gets no buddy.
    Field(fields, row, forceLength_, "CELen", 0.001, 9999, s_.length);
    ++row;
    Field(fields, row, forceAngle_, "CEIncAng", 0.001, 9999, s_.includedDeg);
    ++row;
    // Checking one force box clears the other; clearing one leaves the other as it is.
    QObject::connect(forceLength_, &QCheckBox::toggled, &dialog_, [this](bool on) {
      if (on) forceAngle_->setChecked(false);
    });
    QObject::connect(forceAngle_, &QCheckBox::toggled, &dialog_, [this](bool on) {
      if (on) forceLength_->setChecked(false);
    });

    // Side and stretch.
    auto* sides = new QHBoxLayout;
    in_ = new QRadioButton(QStringLiteral("&In"), &dialog_);
    in_->setObjectName("RBIn");
    out_ = new QRadioButton(QStringLiteral("&Out"), &dialog_);
    out_->setObjectName("RBOut");
    (s_.inward ? in_ : out_)->setChecked(true);
    stretch_ = new QCheckBox(QStringLiteral("&Stretch Chars"), &dialog_);
    stretch_->setObjectName("ToStretch");
    stretch_->setChecked(s_.stretch);
    sides->addWidget(in_);
    sides->addWidget(out_);
    sides->addStretch();
    sides->addWidget(stretch_);
    column->addLayout(sides);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dialog_);
    box->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
    box->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
    box->button(QDialogButtonBox::Help)->setObjectName("HelpBtn");
    auto* at = box->addButton(QStringLiteral("&Point At"), QDialogButtonBox::ActionRole);
    at->setObjectName("AbsoluteClick");
    // Point At goes through the same evaluation and write-back as OK, so the settings hold the
    // entered values when the caller goes on to pick the centre in the view.
    QObject::connect(at, &QPushButton::clicked, &dialog_,
                     [this] { Close(DialogResult(TToolState::PickEllipseCentre)); });
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog_, [this] { Close(kFitOnArcOk); });
    // Cancel rejects directly, without Close, so nothing is written back.
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
    QObject::connect(box, &QDialogButtonBox::helpRequested, &dialog_, [this] {
      if (help_) help_("qmh_FitOnArcForm");
    });
    column->addWidget(box);
  }

  int Run() {
    const int r = dialog_.exec();
    // QDialog::Rejected is 0; it becomes kFitOnArcCancel, while the values passed to done
    // (kFitOnArcOk or the Point At result) come back unchanged.
    return r == QDialog::Rejected ? kFitOnArcCancel : r;
  }

 private:
  void Field(QGridLayout* grid, int row, const char* label, const char* name, double lo, double hi, double& value) {
    auto* l = new QLabel(QString::fromUtf8(label), &dialog_);
    // The label goes on as a plain QWidget to the overload below, which places it; it then gets
    // the editor as buddy, so the label's & shortcut focuses the field.
    TCalcEditWidget* w = Field(grid, row, static_cast<QWidget*>(l), name, lo, hi, value);
    l->setBuddy(w);
  }
  TCalcEditWidget* Field(QGridLayout* grid, int row, QWidget* label, const char* name, double lo, double hi,
                         double& value) {
    // Each TCalcEdit sits behind a unique_ptr, so its address stays fixed while fields_ grows and
    // the widget and the commit lambda can keep referring to it; 4 is its number of decimals.
    fields_.push_back(std::make_unique<TCalcEdit>(name, 4, lo, hi, value));
    TCalcEdit& f = *fields_.back();
    auto* w = new TCalcEditWidget(f, &dialog_);
    w->setObjectName(name);
    grid->addWidget(label, row, 0);
    grid->addWidget(w, row, 1);
    widgets_.push_back(w);
    // The commit copies the field's value into the bound settings member; it runs only from Close,
    // after every field has passed LeaveField.
    commits_.push_back([&f, &value] { value = f.Value(); });
    return w;
  }

  // Fields are left in the order they were added; the first that fails takes focus and the dialog
  // stays open with nothing written.
  void Close(int result) {
    // A field whose text does not evaluate keeps the dialog open on it.
    for (TCalcEditWidget* w : widgets_) {
      if (!w->Field().LeaveField()) {
        w->setFocus();
        return;
      }
    }
    for (auto& c : commits_) c();
    // checkedId gives -1 when no button is checked; that case falls back to anchor 2, as the
    // constructor does for an out-of-range anchor.
    s_.anchor = group_->checkedId() >= 0 ? group_->checkedId() : 2;
    s_.forceLength = forceLength_->isChecked();
    // The angle is stored as forced only while the length is not, the same rule the constructor
    // uses when showing the boxes.
    s_.forceAngle = forceAngle_->isChecked() && !s_.forceLength;
    s_.inward = in_->isChecked();
    s_.stretch = stretch_->isChecked();
    // done ends exec with this result, which Run then returns.
    dialog_.done(result);
  }

  // The fields outlive the dialog whose widgets edit them.
  std::vector<std::unique_ptr<TCalcEdit>> fields_;
  // Members are destroyed in reverse order of declaration, so dialog_ and the widgets it owns go
  // before fields_, which is declared above it.
  QDialog dialog_;
  TEllipseSettings& s_;
  std::function<void(std::string_view)> help_;
  QButtonGroup* group_ = nullptr;
  QCheckBox *forceLength_ = nullptr, *forceAngle_ = nullptr, *stretch_ = nullptr;
  QRadioButton *in_ = nullptr, *out_ = nullptr;
  std::vector<TCalcEditWidget*> widgets_;
  std::vector<std::function<void()>> commits_;
};

}  // namespace

// The form lives only for this call: built, run modally and destroyed before the result is
// returned.
int RunFitOnArcForm(QWidget* parent, TEllipseSettings& settings, const std::function<void(std::string_view)>& help) {
  FitOnArcForm form(parent, settings, help);
  return form.Run();
}

}  // namespace qm::text
