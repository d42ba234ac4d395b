/*
 * Shows the dials and rulers wizard as a chain of modal pages over a TRulerWizard record. Page is
 * the shared frame: it owns the dialog, the numeric TCalcEdit fields and a list of commit
 * callbacks that copy widget states out, runs them in registration order when the page closes with
 * Next, OK or Back, then runs an optional check. The type page writes the record directly; the
 * linear and circular pages edit local copies that a commit registered last writes into the
 * record, and the tick page edits a copy of the whole record, one LevelPage per level, and copies
 * it back unless cancelled. RunRulerWizard steps between pages by their results.
 */
#include "text/forms/ruler_forms.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <memory>
#include <vector>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"
#include "text/rulers/ruler_wizard.h"

namespace qm::text {

namespace {

// Values the numeric fields accept (the script command's ranges).
constexpr double kBig = 1e6;

// Builds the QString from pointer and length, so the view needs no terminating null.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// One modal page. The fields write into the record only when the page
// closes with Next, OK or Back, and only when every field evaluates.
class Page {
  // The fields outlive the dialog whose widgets edit them.
  std::vector<std::unique_ptr<TCalcEdit>> fields_;

 public:
  // The page stacks three parts top to bottom: body, which the Run functions fill, the status
  // text, and the button row that Buttons adds last.
  Page(QWidget* parent, const QString& title, const char* name, const QString& status) : dialog(parent) {
    dialog.setObjectName(name);
    dialog.setWindowTitle(title);
    column = new QVBoxLayout(&dialog);
    body = new QVBoxLayout;
    column->addLayout(body);
    auto* note = new QLabel(status, &dialog);
    note->setObjectName("StatusText");
    column->addWidget(note);
  }

  // A numeric field with 4 decimals over `value`.
  TCalcEditWidget* Field(QFormLayout* form, const QString& label, const char* name, double lo, double hi,
                         double& value) {
    // The TCalcEdit sits behind a unique_ptr so its address survives growth of fields_; the widget
    // and the commit lambda both keep referring to it.
    fields_.push_back(std::make_unique<TCalcEdit>(name, 4, lo, hi, value));
    TCalcEdit& f = *fields_.back();
    auto* w = new TCalcEditWidget(f, &dialog);
    w->setObjectName(name);
    form->addRow(label, w);
    widgets_.push_back(w);
    // Commits are kept in the order fields are added, so values are written in that order.
    commits_.push_back([&f, &value] { value = f.Value(); });
    return w;
  }
  QCheckBox* Check(const QString& caption, const char* name, bool& value, QWidget* parent = nullptr) {
    auto* b = new QCheckBox(caption, parent ? parent : &dialog);
    b->setObjectName(name);
    b->setChecked(value);
    // The box is captured by pointer; commits run only from Close, while the dialog that owns the
    // box is still alive.
    commits_.push_back([b, &value] { value = b->isChecked(); });
    return b;
  }
  // Two radio buttons in a group box; `second` checked when `value`.
  QGroupBox* Pair(const QString& title, const QString& first, const char* firstName, const QString& second,
                  const char* secondName, bool& value) {
    auto* g = new QGroupBox(title, &dialog);
    auto* l = new QHBoxLayout(g);
    auto* a = new QRadioButton(first, g);
    auto* b = new QRadioButton(second, g);
    a->setObjectName(firstName);
    b->setObjectName(secondName);
    (value ? b : a)->setChecked(true);
    l->addWidget(a);
    l->addWidget(b);
    // Only the second button is read back; as the two radio buttons share a parent, exactly one is
    // checked, so the first needs no commit of its own.
    commits_.push_back([b, &value] { value = b->isChecked(); });
    return g;
  }
  void OnCommit(std::function<void()> f) { commits_.push_back(std::move(f)); }
  // After the values were written, before the page closes with Next or
  // OK: false keeps the page open.
  void OnCheck(std::function<bool()> f) { check_ = std::move(f); }

  // The buttons: `next` ("&Next" or "&OK"), "&Back" when `back`, Cancel,
  // and Help when a keyword is given.
  void Buttons(const QString& next, bool back, const char* helpKeyword, const TRulerFormHooks* hooks) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    if (back) {
      auto* b = new QPushButton(QObject::tr("&Back"), &dialog);
      b->setObjectName("BBBack");
      // Back writes the values but skips the check, so a scale that cannot be made yet can still
      // be taken back to the previous page.
      QObject::connect(b, &QPushButton::clicked, &dialog, [this] { Close(kRulerBack, false); });
      row->addWidget(b);
    }
    auto* ok = new QPushButton(next, &dialog);
    ok->setObjectName("BBNext");
    ok->setDefault(true);
    // Next or OK writes the values and then runs the check.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [this] { Close(kRulerNext, true); });
    row->addWidget(ok);
    auto* cancel = new QPushButton(back ? QObject::tr("&Cancel") : QObject::tr("Cancel"), &dialog);
    cancel->setObjectName("BBCancel");
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    row->addWidget(cancel);
    if (helpKeyword) {
      auto* help = new QPushButton(QObject::tr("&Help"), &dialog);
      help->setObjectName("BBHelp");
      // The lambda keeps the hooks pointer and the keyword pointer; the Run functions pass their
      // caller's hooks and string literals, both of which outlive the page.
      QObject::connect(help, &QPushButton::clicked, &dialog, [hooks, helpKeyword] {
        if (hooks && hooks->help) hooks->help(helpKeyword);
      });
      row->addWidget(help);
    }
    column->addLayout(row);
  }

  int Run() {
    const int r = dialog.exec();
    // A rejection (Cancel, Escape or closing the window) gives 0 and becomes kRulerCancel, so
    // kRulerNext and kRulerBack, passed to done, are the only other results.
    return r == QDialog::Rejected ? kRulerCancel : r;
  }

  QDialog dialog;
  QVBoxLayout* column;
  QVBoxLayout* body;

 private:
  void Close(int result, bool check) {
    // A field whose text does not evaluate, or lies outside its range,
    // keeps the page open on it.
    for (TCalcEditWidget* w : widgets_) {
      if (!w->Field().LeaveField()) {
        w->setFocus();
        return;
      }
    }
    // All commits run before the check so the check sees the values just entered; a failed check
    // therefore leaves them written to the record or copy but the page open.
    for (auto& c : commits_) c();
    // The check runs only when Close is asked to check, which is the Next or OK button, and only
    // if one was set.
    if (check && check_ && !check_()) return;
    dialog.done(result);
  }

  std::vector<TCalcEditWidget*> widgets_;
  std::vector<std::function<void()>> commits_;
  std::function<bool()> check_;
};

// The tooltip of anchor button a is kAnchorHints[a - 1]; the order runs from lower left
// counterclockwise round the edge to the left middle, then the centre.
const char* const kAnchorHints[9] = {
    "Lower Left of Marked Area",  "Bottom of Marked Area", "Lower Right of Marked Area",
    "Right of Marked Area",       "Upper Right of Marked Area", "Top of Marked Area",
    "Upper Left of Marked Area",  "Left of Marked Area",   "Center of Marked Area"};
// Grid cells (row, column) of anchor buttons 1..9, laid out as the points.
constexpr int kAnchorCell[9][2] = {{2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};

// One level page of the tick dialog. The list box shows `level.labels` of
// the page's working copy; the list buttons edit that copy.
class LevelPage {
 public:
  // Builds one tab over one TRulerLevel held by reference. Numeric fields and check boxes go
  // through the page's Field and Check, so they commit with the page; the spin boxes, text fields
  // and anchor are read by the OnCommit registered at the end, while the list buttons change
  // level.labels at once.
  LevelPage(Page& page, QTabWidget* tabs, int n, TRulerLevel& level) : level_(level) {
    const std::string k = std::to_string(n);
    names_.reserve(16);  // the names stay where they are while in use
    // Object names get the level number appended, e.g. "CETickLen" on level 2 becomes
    // "CETickLen2", so the widgets of the three tabs have distinct names.
    auto name = [&](const char* base) {
      names_.push_back(base + k);
      return names_.back().c_str();
    };
    auto* w = new QWidget(tabs);
    w->setObjectName(Q("Level" + k));
    tabs->addTab(w, Q("Level &" + k));
    auto* grid = new QHBoxLayout(w);
    auto* left = new QFormLayout;
    grid->addLayout(left);

    reps_ = new QSpinBox(w);
    reps_->setObjectName(name("SETickReps"));
    reps_->setRange(1, 9999);
    reps_->setValue(level.reps);
    reps_->setToolTip(QObject::tr("Number of Additional Copies"));
    left->addRow(QObject::tr("&Repetitions"), reps_);
    page.Field(left, QObject::tr("&Length"), name("CETickLen"), 0, kBig, level.length);
    page.Field(left, QObject::tr("&Thickness"), name("CETickThick"), 0, kBig, level.thickness);
    // Level 2 labels its text box "&Add Text"; levels 1 and 3 use "&SetText".
    const char* setText = n == 2 ? "&Add Text" : "&SetText";
    left->addRow(page.Check(QObject::tr(setText), name("CBSetText"), level.setText, w));
    page.Field(left, QObject::tr("&Text Height"), name("CETextHeight"), 0.0001, kBig, level.textHeight);
    page.Field(left, QObject::tr("&Distance"), name("CETextDist"), -kBig, kBig, level.textDistance);
    left->addRow(page.Check(QObject::tr("&Normal to Tick"), name("CBNormal"), level.normalToTick, w));

    // The label anchor: nine buttons laid out as the points they stand for.
    auto* anchorBox = new QGroupBox(w);
    auto* anchors = new QGridLayout(anchorBox);
    anchorGroup_ = new QButtonGroup(anchorBox);
    // Buttons are numbered 1..9 like the anchors and that number is also their group id;
    // kAnchorCell places button a at its point, e.g. a = 4 at row 1, column 2.
    for (int a = 1; a <= 9; ++a) {
      auto* b = new QToolButton(anchorBox);
      b->setObjectName(Q("Anchor" + k + "_" + std::to_string(a)));
      b->setCheckable(true);
      b->setToolTip(QObject::tr(kAnchorHints[a - 1]));
      // Only the button matching the stored anchor is checked; a stored value outside 1..9 leaves
      // all nine clear.
      b->setChecked(a == level.anchor);
      anchorGroup_->addButton(b, a);
      anchors->addWidget(b, kAnchorCell[a - 1][0], kAnchorCell[a - 1][1]);
    }
    anchorGroup_->setExclusive(true);
    left->addRow(anchorBox);

    auto* right = new QFormLayout;
    grid->addLayout(right);
    mask_ = Text(w, right, QObject::tr("&Mask"), name("MaskEdit"), level.mask);
    mask_->setToolTip("##.##");
    from_ = Text(w, right, QObject::tr("&From"), name("CEFrom"), level.from);
    to_ = Text(w, right, QObject::tr("&To"), name("CETo"), level.to);
    repeats_ = new QSpinBox(w);
    repeats_->setObjectName(name("SEReps"));
    // The lowest allowed repeat count is set per level by MinRepeats.
    repeats_->setRange(MinRepeats(n), 9999);
    repeats_->setValue(level.repeats);
    repeats_->setToolTip(QObject::tr("Number of Additional Copies"));
    right->addRow(QObject::tr("&Repeats"), repeats_);
    reverse_ = new QCheckBox(QObject::tr("Rever&se"), w);
    reverse_->setObjectName(name("CBReverse"));
    reverse_->setChecked(level.reverse);
    right->addRow(reverse_);
    // The unlabelled item editor holds the text that Replace and Add put into the list; it starts
    // empty.
    item_ = Text(w, right, QString(), name("ItemEdit"), std::string());
    list_ = new QListWidget(w);
    list_->setObjectName(name("ListBox"));
    right->addRow(list_);
    auto* buttons = new QHBoxLayout;
    const std::array<std::pair<const char*, const char*>, 4> kButtons{
        {{"SBGenerate", "Generate"}, {"SBLoadFix", "Replace"}, {"SBAdd", "Add"}, {"SBRemove", "Remove"}}};
    for (int b = 0; b < 4; ++b) {
      auto* t = new QToolButton(w);
      t->setObjectName(name(kButtons[static_cast<std::size_t>(b)].first));
      t->setText(QObject::tr(kButtons[static_cast<std::size_t>(b)].second));
      QObject::connect(t, &QToolButton::clicked, w, [this, b] { ListButton(b); });
      buttons->addWidget(t);
    }
    right->addRow(buttons);
    ShowList();

    // Registered after this level's fields and check boxes, so it runs after their commits. It
    // reads the list fields, the repetitions and the anchor; with no anchor button checked,
    // checkedId gives -1 and the stored anchor stays.
    page.OnCommit([this] {
      ReadListFields();
      level_.reps = reps_->value();
      level_.anchor = anchorGroup_->checkedId() > 0 ? anchorGroup_->checkedId() : level_.anchor;
    });
  }

 private:
  static QLineEdit* Text(QWidget* w, QFormLayout* form, const QString& label, const char* name,
                         const std::string& value) {
    auto* e = new QLineEdit(Q(value), w);
    e->setObjectName(name);
    // Typing is capped at kMaxLabelChars; ReadListFields clips again when it copies into the
    // level.
    e->setMaxLength(static_cast<int>(kMaxLabelChars));
    if (label.isEmpty()) form->addRow(e);
    else form->addRow(label, e);
    return e;
  }
  void ReadListFields() {
    level_.mask = mask_->text().toStdString().substr(0, kMaxLabelChars);
    level_.from = from_->text().toStdString().substr(0, kMaxLabelChars);
    level_.to = to_->text().toStdString().substr(0, kMaxLabelChars);
    level_.repeats = repeats_->value();
    level_.reverse = reverse_->isChecked();
  }
  void ShowList() {
    list_->clear();
    for (const std::string& s : level_.labels) list_->addItem(Q(s));
  }
  // Generate, Replace, Add, Remove; the same on every level.
  void ListButton(int which) {
    const std::string item = item_->text().toStdString();
    const int row = list_->currentRow();
    const int keep = row;
    // The cases follow the button order: 0 Generate, 1 Replace, 2 Add, 3 Remove. Generate reads
    // the mask, from, to, repeats and reverse fields first so the labels follow what is on screen;
    // Replace and Remove act only while a row is selected, since currentRow is -1 otherwise.
    switch (which) {
      case 0:
        ReadListFields();
        GenerateLabels(level_);
        break;
      case 1:
        if (row >= 0) ReplaceLabel(level_, static_cast<std::size_t>(row), item);
        break;
      case 2:
        AddLabel(level_, item);
        break;
      default:
        if (row >= 0) RemoveLabel(level_, static_cast<std::size_t>(row));
        break;
    }
    ShowList();
    // The rebuild clears the selection, so it is restored: Replace keeps the same row, and Remove
    // keeps the same index clamped to the new last row, e.g. removing row 4 of five labels selects
    // row 3.
    if (which == 1 && keep >= 0) list_->setCurrentRow(keep);
    else if (which == 3 && list_->count() > 0) list_->setCurrentRow(std::min(keep, list_->count() - 1));
  }

  // The level belongs to the tick page's working copy, so list edits reach the caller's record
  // only when that page does not end with Cancel.
  TRulerLevel& level_;
  std::vector<std::string> names_{};
  QSpinBox* reps_ = nullptr;
  QButtonGroup* anchorGroup_ = nullptr;
  QLineEdit *mask_ = nullptr, *from_ = nullptr, *to_ = nullptr, *item_ = nullptr;
  QSpinBox* repeats_ = nullptr;
  QCheckBox* reverse_ = nullptr;
  QListWidget* list_ = nullptr;
};

}  // namespace

// The type page has no Back and no Help; its one commit stores whether Circular is checked.
int RunRulerTypeForm(QWidget* parent, TRulerWizard& w) {
  Page p(parent, QObject::tr("Ruler Type"), "RulerTypeForm", QObject::tr("Select ruler type"));
  bool circular = w.circular;
  auto* linear = new QRadioButton(QObject::tr("&Linear"), &p.dialog);
  auto* dial = new QRadioButton(QObject::tr("&Circular"), &p.dialog);
  linear->setObjectName("RBLinear");
  dial->setObjectName("RBCircular");
  (circular ? dial : linear)->setChecked(true);
  p.body->addWidget(linear);
  p.body->addWidget(dial);
  p.OnCommit([&w, dial] { w.circular = dial->isChecked(); });
  p.Buttons(QObject::tr("&Next"), false, nullptr, nullptr);
  return p.Run();
}

int RunRulerLinearForm(QWidget* parent, TRulerWizard& w, const TRulerFormHooks& hooks) {
  Page p(parent, QObject::tr("Linear Ruler Parameters"), "RulerLinearForm",
         QObject::tr("Setup the linear ruler parameters"));
  // Fields, the check box and the pair edit the copy v; the commit registered last assigns it to
  // w.linear after the others have filled it, so the record changes only when the page closes.
  TLinearPage v = w.linear;
  auto* form = new QFormLayout;
  p.body->addLayout(form);
  p.Field(form, QObject::tr("Start &X"), "CEx", -kBig, kBig, v.x);
  p.Field(form, QObject::tr("Start &Y"), "CEy", -kBig, kBig, v.y);
  p.Field(form, QObject::tr("&Length"), "CELength", 0, kBig, v.length);
  p.Field(form, QObject::tr("&Angle"), "CEangle", -360, 360, v.angleDeg);
  p.Field(form, QObject::tr("&Thickness"), "CEBThick", 0, kBig, v.thickness);
  form->addRow(p.Check(QObject::tr("&Show Baseline"), "CBShowBL", v.showBaseline));
  // A true ticksRight checks Right.
  p.body->addWidget(p.Pair(QObject::tr("&Ticks"), QObject::tr("&Left"), "RBleft", QObject::tr("&Right"), "RBright",
                           v.ticksRight));
  p.OnCommit([&w, &v] { w.linear = v; });
  p.Buttons(QObject::tr("&Next"), true, "qmh_RulerLinearForm", &hooks);
  return p.Run();
}

int RunRulerCircularForm(QWidget* parent, TRulerWizard& w, const TRulerFormHooks& hooks) {
  Page p(parent, QObject::tr("Circular Dial Parameters"), "RulerCircularForm",
         QObject::tr("Setup the circular dial parameters"));
  // As on the linear page, the copy reaches w.dial only through the last commit.
  TCircularPage v = w.dial;
  auto* form = new QFormLayout;
  p.body->addLayout(form);
  p.Field(form, QObject::tr("Center &X"), "CEx", -kBig, kBig, v.x);
  p.Field(form, QObject::tr("Center &Y"), "CEy", -kBig, kBig, v.y);
  p.Field(form, QObject::tr("&Radius"), "CERadius", 0, kBig, v.radius);
  p.Field(form, QObject::tr("&Start angle"), "CEsa", -360, 360, v.startDeg);
  p.Field(form, QObject::tr("&End angle"), "CEea", -360, 360, v.endDeg);
  p.Field(form, QObject::tr("&Thickness"), "CEBThick", 0, kBig, v.thickness);
  form->addRow(p.Check(QObject::tr("&Show Baseline"), "CBShowBL", v.showBaseline));
  // A true outward checks Out, and on the next pair a true ccw checks CCLW.
  p.body->addWidget(p.Pair(QObject::tr("&Ticks"), QObject::tr("&In"), "RBin", QObject::tr("&Out"), "RBOut", v.outward));
  p.body->addWidget(
      p.Pair(QObject::tr("&Direction"), QObject::tr("C&LW"), "RBclw", QObject::tr("&CCLW"), "RBcclw", v.ccw));
  p.OnCommit([&w, &v] { w.dial = v; });
  p.Buttons(QObject::tr("&Next"), true, "qmh_RulerCircularForm", &hooks);
  return p.Run();
}

int RunRulerTicksForm(QWidget* parent, TRulerWizard& w, const TRulerFormHooks& hooks) {
  Page p(parent, QObject::tr("Ruler Tick Control"), "RulerTicksForm", QString());
  // The page edits a copy: OK writes it back once the scale can be made,
  // Back writes it back as it is, Cancel drops it.
  TRulerWizard work = w;
  auto* row = new QHBoxLayout;
  p.body->addLayout(row);
  auto* tabs = new QTabWidget(&p.dialog);
  tabs->setObjectName("LevelPages");
  row->addWidget(tabs);
  // The level pages are kept alive for the whole run because their list buttons and commits
  // capture them by this.
  std::vector<std::unique_ptr<LevelPage>> levels;
  for (int n = 1; n <= 3; ++n)
    levels.push_back(std::make_unique<LevelPage>(p, tabs, n, work.levels[static_cast<std::size_t>(n - 1)]));
  auto* active = new QGroupBox(QObject::tr("Active Levels"), &p.dialog);
  auto* al = new QVBoxLayout(active);
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "CBActiveLevel" + std::to_string(n);
    bool& on = work.active[static_cast<std::size_t>(n - 1)];
    auto* b = new QCheckBox(Q("Level &" + std::to_string(n)), active);
    b->setObjectName(Q(name));
    b->setChecked(on);
    // Each box commits into work.active[n - 1] of the copy.
    p.OnCommit([b, &on] { on = b->isChecked(); });
    al->addWidget(b);
  }
  al->addWidget(p.Check(QObject::tr("S&um Numerical Values"), "CBAddPreviousValues", work.sumValues, active));
  row->addWidget(active);
  // After every commit, OK validates the copy: an empty reason accepts it, any other text is shown
  // through hooks.refuse or a warning box and the page stays open with its values.
  p.OnCheck([&] {
    const std::string why = ValidateRuler(work);
    if (why.empty()) return true;
    const std::string message = "The scale cannot be made: " + why;
    if (hooks.refuse) hooks.refuse(message);
    else QMessageBox::warning(&p.dialog, QObject::tr("Error"), Q(message));
    return false;
  });
  p.Buttons(QObject::tr("&OK"), true, "qmh_RulerTicksForm", &hooks);
  const int r = p.Run();
  // Back as well as OK copies the work back, so values set on this page survive a trip to the
  // previous page; only Cancel drops them.
  if (r != kRulerCancel) w = work;
  return r;
}

// Page 0 is the type, 1 the linear or circular page as w.circular stands at that moment, 2 the
// ticks. Example: Next, Next, Back, Next, OK shows pages 0, 1, 2, 1, 2 and returns true.
bool RunRulerWizard(QWidget* parent, TRulerWizard& w, const TRulerFormHooks& hooks) {
  int page = 0;
  for (;;) {
    int r = kRulerCancel;
    if (page == 0) r = RunRulerTypeForm(parent, w);
    else if (page == 1) r = w.circular ? RunRulerCircularForm(parent, w, hooks) : RunRulerLinearForm(parent, w, hooks);
    else r = RunRulerTicksForm(parent, w, hooks);
    if (r == kRulerCancel) return false;
    if (r == kRulerBack) {
      // The type page shows no Back, and any Back there would stay on page 0.
      page = page > 0 ? page - 1 : 0;
      continue;
    }
    // A Next result on page 2 is the tick page's OK, which has passed ValidateRuler, so the wizard
    // ends with true.
    if (page == 2) return true;
    ++page;
  }
}

}  // namespace qm::text
