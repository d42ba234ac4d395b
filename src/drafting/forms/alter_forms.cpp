/*
 * Builds the on-screen window over a TAlterDialog controller. The constructor walks kRows and
 * keeps only the rows and buttons the controller has. It names every child after the controller's
 * field or button, which is how FieldWidget, ButtonWidget and Refresh find them again. Refresh
 * runs from the controller's change handler and once at construction: it copies the buttons'
 * enabled states and shows or hides the window with the controller, and the timer that calls the
 * tick runs only while the window is shown. A button press first makes each field evaluate, then
 * presses the controller's button by name, and the close box goes to the controller's Close.
 */
#include "drafting/forms/alter_forms.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <cstring>

#include "drafting/forms/calc_edit_widget.h"

namespace qm {

namespace {

// Copies by the view's size, because a string_view need not end in a null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The rows of the three dialogs: a label, one or two fields and the buttons
// that act on them. A row whose first field the dialog lacks is left out,
// and so is a button it lacks.
struct TRow {
  const char* label;
  const char* fields[2];
  const char* buttons[2];
};
// Grid rows are counted only over the rows kept, so a missing row leaves no gap. A null second
// field or button makes a one-field row such as Radius.
constexpr TRow kRows[] = {
    {"Start Point", {"StartX", "StartY"}, {"SetStart", "StartClick"}},
    {"End Point", {"EndX", "EndY"}, {"SetEnd", "EndClick"}},
    {"Center Point", {"CenterX", "CenterY"}, {"SetCenter", "CenterClick"}},
    {"&Radius:", {"Radius", nullptr}, {"SetRad", nullptr}},
    {"&Start Ang:", {"StartAng", nullptr}, {"SetStartAng", nullptr}},
    {"&End Ang:", {"EndAng", nullptr}, {"SetEndAng", nullptr}},
    {"&Inc Ang:", {"IncAng", nullptr}, {"SetIncAng", nullptr}},
    {"&Length:", {"Length", nullptr}, {"SetLen", nullptr}},
    {"&Angle:", {"Angle", nullptr}, {"SetAng", nullptr}},
};

// The captions of the buttons: the force buttons set, the pick buttons
// wait for a click in the view.
const char* CaptionOf(std::string_view name) {
  if (name == "btnReverse") return "Re&verse";
  if (name == "btnComp") return "&Comp.";
  // For example, "StartClick" gives "Pick" and "SetLen" falls through to "Set".
  if (name.ends_with("Click")) return "Pick";
  return "Set";
}

}  // namespace

TAlterForm::TAlterForm(TAlterDialog& dialog, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      dialog_(dialog) {
  // Any kind other than Line or Arc gets "TAlterCirc".
  const char* className = dialog_.Kind() == TEditDialogKind::Line  ? "TAlterLine"
                          : dialog_.Kind() == TEditDialogKind::Arc ? "TAlterArc"
                                                                   : "TAlterCirc";
  setObjectName(className);
  setWindowTitle(Q(dialog_.Caption()));
  // The user works on in the view; the keyboard stays there until a field
  // is clicked.
  setAttribute(Qt::WA_ShowWithoutActivating);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  // When the controller has no button of that name, nothing is created and null is returned. The
  // name captured by the click lambda points into kRows or at a string literal, so it stays valid.
  auto addButton = [&](const char* name) -> QPushButton* {
    const TAlterDialog::Button* b = dialog_.ButtonNamed(name);
    if (!b) return nullptr;
    auto* w = new QPushButton(tr(CaptionOf(name)), this);
    w->setObjectName(name);
    w->setToolTip(Q(b->hint));
    w->setAutoDefault(false);
    connect(w, &QPushButton::clicked, this, [this, name] { PressButton(name); });
    buttons_.push_back(w);
    return w;
  };
  int row = 0;
  for (const TRow& r : kRows) {
    // The row is kept or dropped by its first field alone.
    if (!dialog_.FieldNamed(r.fields[0])) continue;
    auto* label = new QLabel(tr(r.label), this);
    grid->addWidget(label, row, 0);
    // Columns: label 0, fields 1 and 2, buttons 3 and 4.
    for (int k = 0; k < 2; ++k) {
      if (!r.fields[k]) continue;
      TCalcEdit* f = dialog_.FieldNamed(r.fields[k]);
      auto* w = new TCalcEditWidget(*f, this);
      w->setObjectName(r.fields[k]);
      w->setMinimumWidth(70);
      fields_.push_back(w);
      // The label's "&" mnemonic, as in "&Radius:", moves the focus to the first field.
      if (k == 0) label->setBuddy(w);
      grid->addWidget(w, row, 1 + k);
    }
    for (int k = 0; k < 2; ++k)
      if (r.buttons[k])
        if (QPushButton* b = addButton(r.buttons[k])) grid->addWidget(b, row, 3 + k);
    ++row;
  }
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  for (const char* name : {"btnReverse", "btnComp"})
    if (QPushButton* b = addButton(name)) bottom->addWidget(b);
  // Reverse and Comp sit under all five columns, pushed right by the stretch.
  grid->addLayout(bottom, row, 0, 1, 5);
  // Only the two field columns take extra width when the window widens.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(2, 1);
  adjustSize();

  timer_.setObjectName("Timer");
  timer_.setInterval(80);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (tick_) tick_();
  });
  // The form takes over the controller's single change handler. The Refresh after it brings the
  // window to the controller's current state, which may show it.
  dialog_.SetOnChanged([this] { Refresh(); });
  Refresh();
}

// The handler captures this, so it is cleared before the form goes away.
TAlterForm::~TAlterForm() { dialog_.SetOnChanged(nullptr); }

TCalcEditWidget* TAlterForm::FieldWidget(std::string_view name) const {
  for (TCalcEditWidget* w : fields_)
    if (w->objectName() == Q(name)) return w;
  return nullptr;
}

QPushButton* TAlterForm::ButtonWidget(std::string_view name) const {
  for (QPushButton* b : buttons_)
    if (b->objectName() == Q(name)) return b;
  return nullptr;
}

void TAlterForm::Refresh() {
  for (QPushButton* b : buttons_) {
    // A button the controller no longer reports is disabled rather than removed.
    const TAlterDialog::Button* c = dialog_.ButtonNamed(b->objectName().toStdString());
    b->setEnabled(c && c->enabled);
  }
  if (dialog_.Visible()) {
    if (!isVisible()) show();
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
    // While closeEvent runs, Close may report a change; the close itself hides the window, so no
    // hide is requested then.
    if (isVisible() && !closing_) hide();
  }
}

void TAlterForm::PressButton(const char* name) {
  // What was typed counts, as when the focus left the field for the button.
  for (TCalcEditWidget* w : fields_) {
    // Fields are asked in creation order. The first that refuses takes the focus and nothing is
    // pressed, though the fields before it have already evaluated.
    if (!w->Field().LeaveField()) {
      w->setFocus();
      return;
    }
  }
  dialog_.Press(name);
}

void TAlterForm::closeEvent(QCloseEvent* e) {
  closing_ = true;
  // closing_ is true only for the duration of Close.
  dialog_.Close();
  closing_ = false;
  e->accept();
}

}  // namespace qm
