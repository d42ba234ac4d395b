/*
 * Runs the stack wizard's two modal pages, "Stack Definition" and "Explode Stack", over a
 * TStackWizard, with the numerator dialog and text-file loading reached from the first. Each page
 * fills its widgets from the wizard's edited stack and kept settings, calls the wizard's methods
 * as buttons are pressed and then rebuilds its lists from the wizard's state; hooks can replace
 * file choice, the remove question, refusals, help and the final apply. RunStackWizard loops on
 * the wizard's Page() until a page ends with OK or Cancel.
 */
#include "text/forms/stack_forms.h"

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "text/stack/stack_wizard.h"

namespace qm::text {

namespace {

// Page results within this file: kPageOk ends the wizard, kPageNext moves between the pages (the
// explode page also uses it for Back), and 0 stands for Cancel.
constexpr int kPageOk = 1;
constexpr int kPageNext = 4;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The item list: an item dropped onto another exchanges the two (a drop
// outside the items takes the nearest end).
class TItemList : public QListWidget {
 public:
  // Called with the dragged row and the row it was dropped on; the owner exchanges the two and
  // rebuilds the list.
  std::function<void(int, int)> swap;
  explicit TItemList(QWidget* parent) : QListWidget(parent) {
    setDragDropMode(QAbstractItemView::InternalMove);
  }

 protected:
  // The drop is accepted with IgnoreAction, so Qt's own internal move does not reorder the rows
  // and the exchange happens only through swap. Example: dragging row 0 onto row 3 calls swap(0,
  // 3); a drop below the last item targets the last row.
  void dropEvent(QDropEvent* e) override {
    const int from = currentRow();
    QListWidgetItem* at = itemAt(e->position().toPoint());
    int to = at ? row(at) : (e->position().toPoint().y() < 0 ? 0 : count() - 1);
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (swap && from >= 0 && to >= 0 && from != to) swap(from, to);
  }
};

// A refusal goes to the hook when one is set, otherwise to a warning box over parent.
void Refuse(QWidget* parent, const TStackFormHooks& h, const std::string& message) {
  if (h.refuse) h.refuse(parent, message);
  else QMessageBox::warning(parent, QStringLiteral("Error"), Q(message));
}

QPushButton* Button(QDialog& d, QHBoxLayout* row, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, &d);
  b->setObjectName(name);
  row->addWidget(b);
  return b;
}

void HelpButton(QDialog& d, QHBoxLayout* row, const TStackFormHooks& h, const char* keyword) {
  // h is captured by reference; it outlives the dialog because each page runs inside
  // RunStackWizard's call, and every keyword passed is a string literal.
  QObject::connect(Button(d, row, QObject::tr("&Help"), "BBHelp"), &QPushButton::clicked, &d, [&h, keyword] {
    if (h.help) h.help(keyword);
  });
}

// "Numerator": true on OK (the generated lines are then distributed).
bool RunNumeratorForm(QWidget* parent, TStackWizard& w, const TStackFormHooks& h) {
  // n refers into the wizard's kept settings, so commit writes there directly rather than into a
  // copy.
  TNumeratorSetup& n = w.Kept().numerator;
  QDialog d(parent);
  d.setObjectName("TNumeratorForm");
  d.setWindowTitle(QStringLiteral("Numerator"));
  auto* col = new QVBoxLayout(&d);
  auto* list = new QListWidget(&d);
  list->setObjectName("LBData");
  col->addWidget(new QLabel(QStringLiteral("Serial numbers"), &d));
  col->addWidget(list);
  // Rebuilds the list from numeratorLines; runs on opening and after each Generate.
  auto fill = [&] {
    list->clear();
    for (const std::string& l : w.Kept().numeratorLines) list->addItem(Q(l));
  };
  fill();
  auto* setup = new QGroupBox(QStringLiteral("Setup"), &d);
  auto* form = new QFormLayout(setup);
  auto* picture = new QLineEdit(Q(n.mask), setup);
  picture->setObjectName("Picture");
  picture->setToolTip(QStringLiteral("Example : K##.##"));
  form->addRow(QStringLiteral("&Mask:"), picture);
  auto* leading = new QCheckBox(QStringLiteral("&Leading Zeros"), setup);
  leading->setObjectName("CBLeading");
  leading->setChecked(n.leading);
  auto* trailing = new QCheckBox(QStringLiteral("T&railing Zeros"), setup);
  trailing->setObjectName("CBTrailing");
  trailing->setChecked(n.trailing);
  form->addRow(leading);
  form->addRow(trailing);
  // Each number box allows 5 decimals within ±kNumeratorMaxValue.
  auto number = [&](const char* name, const QString& label, double v, double lo) {
    auto* s = new QDoubleSpinBox(setup);
    s->setObjectName(name);
    s->setDecimals(5);
    s->setRange(lo, kNumeratorMaxValue);
    s->setValue(v);
    form->addRow(label, s);
    return s;
  };
  QDoubleSpinBox* from = number("CEFrom", QStringLiteral("&From:"), n.from, -kNumeratorMaxValue);
  QDoubleSpinBox* to = number("CETo", QStringLiteral("&To:"), n.to, -kNumeratorMaxValue);
  QDoubleSpinBox* step = number("CEStep", QStringLiteral("&Step:"), n.step, -kNumeratorMaxValue);
  auto* generate = new QToolButton(setup);
  generate->setObjectName("SBGenerate");
  generate->setText(QStringLiteral("Generate"));
  generate->setToolTip(QStringLiteral("Generate serial numbers"));
  form->addRow(generate);
  col->addWidget(setup);
  // Copies the setup widgets into n; used before each Generate and again when the dialog closes.
  auto commit = [&] {
    n.mask = picture->text().toStdString();
    n.leading = leading->isChecked();
    n.trailing = trailing->isChecked();
    n.from = from->value();
    n.to = to->value();
    n.step = step->value();
  };
  QObject::connect(generate, &QToolButton::clicked, &d, [&] {
    // Committing first makes Generate work from what is on screen; a non-empty message is shown as
    // a refusal, and the list is refreshed either way.
    commit();
    if (std::string m = w.Generate(); !m.empty()) Refuse(&d, h, m);
    fill();
  });
  auto* row = new QHBoxLayout;
  QObject::connect(Button(d, row, QObject::tr("OK"), "BBOk"), &QPushButton::clicked, &d, &QDialog::accept);
  QObject::connect(Button(d, row, QObject::tr("Cancel"), "BBCancel"), &QPushButton::clicked, &d, &QDialog::reject);
  HelpButton(d, row, h, "qmh_NumeratorForm");
  col->addLayout(row);
  const bool ok = d.exec() == QDialog::Accepted;
  // The setup is written back on Cancel too; only the return value, which decides whether the
  // caller distributes the lines, tells OK from Cancel.
  commit();
  return ok;
}

// The field alignment's radio buttons (right, left, centre, none), shown
// centre first.
QGroupBox* AlignmentBox(QDialog& d, QRadioButton* (&radios)[4]) {
  auto* align = new QGroupBox(&d);
  align->setToolTip(QStringLiteral("Set field alignment"));
  auto* alignRow = new QHBoxLayout(align);
  const char* names[4] = {"RBRight", "RBLeft", "RBCenter", "RBNone"};
  const QString captions[4] = {QStringLiteral("&Right"), QStringLiteral("&Left"), QStringLiteral("&Center"),
                               QStringLiteral("&None")};
  // radios[i] stands for alignment i + 1 (1 right, 2 left, 3 centre, 4 none); adding them in the
  // order 2, 1, 0, 3 changes only their screen order.
  for (int i : {2, 1, 0, 3}) {
    radios[i] = new QRadioButton(captions[i], align);
    radios[i]->setObjectName(names[i]);
    alignRow->addWidget(radios[i]);
  }
  return align;
}

// "&Text": the selected field's items from a text file the user picks;
// false when nothing changed.
bool LoadTextItems(QDialog& d, TStackWizard& w, const TStackFormHooks& h) {
  // The chooser hook returns a path directly; without it a file dialog offering .txt files is
  // shown. An empty path means nothing was chosen, and nothing changes.
  const std::string path =
      h.chooseFile ? h.chooseFile(&d)
                   : QFileDialog::getOpenFileName(&d, QStringLiteral("Get Stack Items from Text File"), QStringLiteral("*.txt"),
                                                  QStringLiteral("Text Files (*.txt);;All Files (*.*)"))
                         .toStdString();
  if (path.empty()) return false;
  std::string bytes;
  // The read is capped at kMaxDataBytes + 1 bytes, and any nonzero status is reported as
  // unreadable.
  if (platform::ReadWholeFile(path, bytes, kMaxDataBytes + 1) != 0) {
    Refuse(&d, h, "cannot read " + path);
    return false;
  }
  std::vector<std::string> names;
  for (const auto& f : w.Edited().Fields()) names.push_back(platform::AnyTextToUtf8(f.name));
  // The reader gets every field's name in UTF-8 and the zero-based index of the selected field,
  // since Selected() counts from 1.
  const TDataForFields got = ReadDataForFields(bytes, false, {}, names, static_cast<std::size_t>(w.Selected() - 1));
  if (!got.ok) {
    Refuse(&d, h, got.message);
    return false;
  }
  // Only the selected field's items are distributed; this runs only while a field is selected, as
  // the Text button is disabled otherwise.
  w.Distribute(got.items[static_cast<std::size_t>(w.Selected() - 1)]);
  return true;
}

// "Stack Definition": kPageOk, kPageNext or 0 (Cancel).
int RunStackForm(QWidget* parent, TStackWizard& w, const TStackFormHooks& h) {
  QDialog d(parent);
  d.setObjectName("TStackForm");
  d.setWindowTitle(QStringLiteral("Stack Definition"));
  auto* col = new QVBoxLayout(&d);
  auto* lists = new QHBoxLayout;
  auto* fields = new QListWidget(&d);
  fields->setObjectName("LBDataFields");
  fields->setToolTip(QStringLiteral("Data Fields"));
  auto* items = new TItemList(&d);
  items->setObjectName("CBDataItems");
  items->setToolTip(QStringLiteral("Data Items"));
  lists->addWidget(fields);
  lists->addWidget(items);
  col->addLayout(lists);
  auto* data = new QLineEdit(&d);
  data->setObjectName("DataItem");
  col->addWidget(data);
  auto* tools = new QHBoxLayout;
  auto tool = [&](const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(&d);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    tools->addWidget(b);
    return b;
  };
  QToolButton* plus = tool("SBPlus", QStringLiteral("+"), QStringLiteral("Add New Item to the Above Selected Stack"));
  QToolButton* modify = tool("SBInsert", QStringLiteral("="), QStringLiteral("Modify Item of the Above Selected Stack"));
  QToolButton* minus = tool("SBMinus", QStringLiteral("-"), QStringLiteral("Delete Item from the Above Selected Stack"));
  auto* numerator = new QPushButton(QStringLiteral("&1,2,3 ..."), &d);
  numerator->setObjectName("BBNumerator");
  numerator->setToolTip(QStringLiteral("Serial number generator"));
  auto* load = new QPushButton(QStringLiteral("&Text"), &d);
  load->setObjectName("BBLoad");
  load->setToolTip(QStringLiteral("Load text file as data"));
  auto* share = new QCheckBox(QStringLiteral("ShareTo &Groups"), &d);
  share->setObjectName("cbShareToGroups");
  share->setChecked(w.Kept().shareToGroups);
  tools->addWidget(numerator);
  tools->addWidget(load);
  tools->addWidget(share);
  col->addLayout(tools);
  // AlignmentBox fills these; index i stands for alignment i + 1.
  QRadioButton* radios[4];  // right, left, centre, none
  col->addWidget(AlignmentBox(d, radios));

  // Rebuilds both lists from the wizard: the fields, then the selected field's items and current
  // item (Selected() is 1-based, 0 when none), and the alignment radio of that field or, with none
  // selected, of the kept settings. The item tools, numerator, Text and ShareTo Groups are enabled
  // only while a field is selected.
  auto refresh = [&] {
    fields->clear();
    for (const TStackField& f : w.Edited().Fields()) fields->addItem(Q(platform::AnyTextToUtf8(f.name)));
    items->clear();
    const int sel = w.Selected();
    if (sel > 0) {
      fields->setCurrentRow(sel - 1);
      for (const std::string& i : w.Edited().Field(sel).items) items->addItem(Q(platform::AnyTextToUtf8(i)));
      if (w.SelectedItem() >= 0) items->setCurrentRow(w.SelectedItem());
      // An effective alignment of 3, for instance, checks radios[2], Center.
      radios[EffectiveAlignment(w.Edited().Field(sel).alignment) - 1]->setChecked(true);
    } else {
      radios[EffectiveAlignment(w.Kept().alignment) - 1]->setChecked(true);
    }
    const bool any = sel > 0;
    for (QWidget* b : std::initializer_list<QWidget*>{plus, modify, minus, numerator, load, share}) b->setEnabled(any);
  };
  // Asks only when the wizard reports it is waiting for an answer, then hands the yes or no back
  // through Answer.
  auto askRemove = [&] {
    if (!w.AskingToRemove()) return;
    const bool yes = h.askRemove ? h.askRemove(&d)
                                 : QMessageBox::question(&d, QString(), QStringLiteral("Remove Empty Stack"),
                                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    w.Answer(yes);
  };
  QObject::connect(fields, &QListWidget::itemClicked, &d, [&](QListWidgetItem* it) {
    // List rows count from 0 and the wizard's fields from 1, hence + 1; the data editor then shows
    // the wizard's current item and both lists are rebuilt for the new field.
    w.Select(fields->row(it) + 1);
    data->setText(Q(w.DataItem()));
    refresh();
  });
  QObject::connect(items, &QListWidget::itemClicked, &d, [&](QListWidgetItem* it) {
    w.SelectItem(items->row(it));
    data->setText(Q(w.DataItem()));
  });
  // A drag exchange goes through the wizard, and the rebuild keeps the list in step with its data.
  items->swap = [&](int a, int b) {
    w.Swap(a, b);
    refresh();
  };
  QObject::connect(plus, &QToolButton::clicked, &d, [&] {
    // The editor text passes through CleanItem before the wizard takes it as its data item; Add
    // and Modify both act on that item.
    w.SetDataItem(CleanItem(data->text().toStdString()));
    w.Add();
    refresh();
  });
  QObject::connect(modify, &QToolButton::clicked, &d, [&] {
    w.SetDataItem(CleanItem(data->text().toStdString()));
    w.Modify();
    refresh();
  });
  QObject::connect(minus, &QToolButton::clicked, &d, [&] {
    // The remove question is asked only when Delete returns true.
    if (w.Delete()) askRemove();
    refresh();
  });
  QObject::connect(share, &QCheckBox::toggled, &d, [&](bool on) { w.SetShareToGroups(on); });
  // Alignment clicks reach the wizard at once; i + 1 is the alignment value of radios[i].
  for (int i = 0; i < 4; ++i)
    QObject::connect(radios[i], &QRadioButton::clicked, &d,
                     [&w, i] { w.SetAlignment(static_cast<std::int16_t>(i + 1)); });
  QObject::connect(numerator, &QPushButton::clicked, &d, [&] {
    // The numerator's lines are distributed only on its OK; the lists are rebuilt either way.
    if (RunNumeratorForm(&d, w, h)) w.Distribute(w.Kept().numeratorLines);
    refresh();
  });
  QObject::connect(load, &QPushButton::clicked, &d, [&] {
    // A cancelled or refused load leaves the lists as they were.
    if (LoadTextItems(d, w, h)) refresh();
  });
  auto* row = new QHBoxLayout;
  int result = 0;
  QObject::connect(Button(d, row, QObject::tr("OK"), "BBOk"), &QPushButton::clicked, &d, [&] {
    std::string message;
    // A failing apply hook keeps the dialog open and shows its message; with no hook, OK always
    // closes.
    if (h.apply && !h.apply(message)) return Refuse(&d, h, message);
    result = kPageOk;
    d.accept();
  });
  QObject::connect(Button(d, row, QObject::tr("&Next"), "BBNext"), &QPushButton::clicked, &d, [&] {
    // w.Next() is called before the dialog closes; RunStackWizard then shows whichever page the
    // wizard's Page() reports.
    w.Next();
    result = kPageNext;
    d.accept();
  });
  QObject::connect(Button(d, row, QObject::tr("Cancel"), "BBCancel"), &QPushButton::clicked, &d, &QDialog::reject);
  HelpButton(d, row, h, "qmh_StackForm");
  col->addLayout(row);
  data->setText(Q(w.DataItem()));
  data->selectAll();
  refresh();
  data->setFocus();
  // result stays 0 unless OK or Next set it, and any rejection gives 0 regardless.
  return d.exec() == QDialog::Accepted ? result : 0;
}

// "Explode Stack": kPageOk, kPageNext (Back) or 0 (Cancel).
int RunExplodeForm(QWidget* parent, TStackWizard& w, const TStackFormHooks& h) {
  // e refers into the kept explode settings, so commit and showTotal write there directly.
  TExplodeSettings& e = w.Kept().explode;
  QDialog d(parent);
  d.setObjectName("TExplodeForm");
  d.setWindowTitle(QStringLiteral("Explode Stack"));
  auto* col = new QVBoxLayout(&d);
  auto* form = new QFormLayout;
  auto* total = new QLineEdit(&d);
  total->setObjectName("CETotal");
  total->setReadOnly(true);
  form->addRow(QStringLiteral("Total Parts:"), total);
  auto distance = [&](const char* name, const QString& label, double v) {
    auto* s = new QDoubleSpinBox(&d);
    s->setObjectName(name);
    s->setDecimals(4);
    s->setRange(-9999, 9999);
    s->setValue(v);
    form->addRow(label, s);
    return s;
  };
  QDoubleSpinBox* dx = distance("CEDistX", QStringLiteral("Distance &X:"), e.dx);
  QDoubleSpinBox* dy = distance("CEDistY", QStringLiteral("Distance &Y:"), e.dy);
  // Columns and rows each run from 1 to kMaxGrid.
  auto grid = [&](const char* name, const QString& label, int v) {
    auto* s = new QSpinBox(&d);
    s->setObjectName(name);
    s->setRange(1, kMaxGrid);
    s->setValue(v);
    form->addRow(label, s);
    return s;
  };
  QSpinBox* columns = grid("CECol", QStringLiteral("# &Columns:"), e.columns);
  QSpinBox* rows = grid("CERow", QStringLiteral("# &Rows:"), e.rows);
  col->addLayout(form);
  auto* combine = new QCheckBox(QStringLiteral("&Combine items"), &d);
  combine->setObjectName("CBCombine");
  combine->setChecked(e.combine);
  col->addWidget(combine);
  auto* target = new QGroupBox(QStringLiteral("Target Layer"), &d);
  auto* targetRow = new QHBoxLayout(target);
  auto* current = new QRadioButton(QStringLiteral("Cu&rrent"), target);
  current->setObjectName("TargetLayerCurrent");
  current->setToolTip(QStringLiteral("Bring all translated entities to current layer"));
  auto* fresh = new QRadioButton(QStringLiteral("&New"), target);
  fresh->setObjectName("TargetLayerNew");
  fresh->setToolTip(QStringLiteral("Open new layer for translated entities"));
  (e.targetNew ? fresh : current)->setChecked(true);
  targetRow->addWidget(current);
  targetRow->addWidget(fresh);
  col->addWidget(target);
  // Writes the combine box into e before asking Total(), shows the total and sets the rows from
  // the columns through GridFollow. It runs on opening and on each click of Combine, so that
  // choice reaches the settings even if the page is then cancelled.
  auto showTotal = [&] {
    e.combine = combine->isChecked();
    total->setText(QString::number(w.Total()));
    rows->setValue(GridFollow(w.Total(), columns->value()));
  };
  QObject::connect(combine, &QCheckBox::clicked, &d, showTotal);
  // Finishing an edit of the columns recomputes the rows, and the rows the columns, each through
  // GridFollow over the current total.
  QObject::connect(columns, &QSpinBox::editingFinished, &d,
                   [&] { rows->setValue(GridFollow(w.Total(), columns->value())); });
  QObject::connect(rows, &QSpinBox::editingFinished, &d,
                   [&] { columns->setValue(GridFollow(w.Total(), rows->value())); });
  auto commit = [&] {
    e.dx = dx->value();
    e.dy = dy->value();
    e.columns = columns->value();
    e.rows = rows->value();
    e.combine = combine->isChecked();
    e.targetNew = fresh->isChecked();
  };
  auto* row = new QHBoxLayout;
  int result = 0;
  // OK commits before calling apply, so the hook sees the entered settings; a failed apply keeps
  // the page open with those settings already written.
  QObject::connect(Button(d, row, QObject::tr("OK"), "BBOk"), &QPushButton::clicked, &d, [&] {
    commit();
    std::string message;
    if (h.apply && !h.apply(message)) return Refuse(&d, h, message);
    result = kPageOk;
    d.accept();
  });
  QObject::connect(Button(d, row, QObject::tr("Cancel"), "BBCancel"), &QPushButton::clicked, &d, &QDialog::reject);
  HelpButton(d, row, h, "qmh_ExplodeForm");
  // Back writes the settings and returns kPageNext; RunStackWizard then calls the wizard's Back.
  QObject::connect(Button(d, row, QObject::tr("&Back"), "BBBack"), &QPushButton::clicked, &d, [&] {
    commit();
    result = kPageNext;
    d.accept();
  });
  col->addLayout(row);
  showTotal();
  // Fills the total and the rows before the dialog first shows.
  return d.exec() == QDialog::Accepted ? result : 0;
}

}  // namespace

// Loops until a page ends with OK, giving true, or Cancel, giving false; any other result shows
// the page that Page() then reports.
bool RunStackWizard(QWidget* parent, TStackWizard& wizard, const TStackFormHooks& hooks) {
  for (;;) {
    if (wizard.Page() == 0) {
      const int r = RunStackForm(parent, wizard, hooks);
      if (r == kPageOk) return true;
      if (r == 0) return false;
    } else {
      const int r = RunExplodeForm(parent, wizard, hooks);
      if (r == kPageOk) return true;
      if (r == 0) return false;
      // The explode page's Back result moves the wizard back before the loop asks Page() again.
      wizard.Back();
    }
  }
}

}  // namespace qm::text
