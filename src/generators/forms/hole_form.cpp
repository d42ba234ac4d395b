/*
 * Builds "Hole Library" on the shared TGeneratorForm: two tab pages of hole sizes, a row of
 * position and drill-circle fields, and the closing buttons. Every field is bound to a member of
 * d.fields and written back on any closing other than Cancel, before the check runs. The order of
 * registration matters: field commits first, then the page commit, then the check, so d.Check()
 * sees the values and page just entered. When the check returns text, the refusal is shown and the
 * dialog stays open, but d.fields already holds the entered values.
 */
#include "generators/forms/hole_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>

#include "generators/forms/generator_form_parts.h"
#include "generators/generator_dialogs.h"

namespace qm::gen {

namespace {

// Each tab page gets its own QFormLayout, with the page parented to the tab widget.
QFormLayout* Page(QTabWidget* tabs, const QString& title, const char* name) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  auto* form = new QFormLayout(page);
  tabs->addTab(page, title);
  return form;
}

// The group box is parented to owner and placed in the given layout; its fields go into the
// returned form.
QFormLayout* Group(QDialog& owner, QLayout* into, const QString& title, const char* name) {
  auto* g = new QGroupBox(title, &owner);
  g->setObjectName(name);
  into->addWidget(g);
  return new QFormLayout(g);
}

}  // namespace

int RunHoleForm(QWidget* parent, THoleDialog& d, const THelpRequest& help, const TShowRefusal& refuse) {
  forms_detail::TGeneratorForm f(parent, QObject::tr("Hole Library"), "HoleLibForm", "qmh_HoleLibForm", help, refuse);
  THoleSettings& s = d.fields;
  auto* tabs = new QTabWidget(&f.dialog);
  tabs->setObjectName("PageControl");
  QFormLayout* ob = Page(tabs, QObject::tr("&Obround"), "ObroundPage");
  f.Field(ob, QObject::tr("&W:"), "CEOw", 5, 0.001, 9999, s.w)->setToolTip(QObject::tr("Hole Width"));
  f.Field(ob, QObject::tr("&H:"), "CEOh", 5, 0.001, 9999, s.h)->setToolTip(QObject::tr("Hole Height"));
  f.Field(ob, QObject::tr("&R:"), "CEOr", 5, 0.001, 9999, s.r)->setToolTip(QObject::tr("Hole Corner Radius"));
  f.Field(ob, QObject::tr("&B:"), "CEOang", 5, -89.9, 89.9, s.b)->setToolTip(QObject::tr("Hole Trapeze Angle"));
  QFormLayout* dh = Page(tabs, QObject::tr("D-Hole"), "DHolePage");
  f.Field(dh, QObject::tr("&R:"), "CEDr", 5, 0.001, 9999, s.dr)->setToolTip(QObject::tr("Hole Radius"));
  f.Field(dh, QObject::tr("d&1:"), "CEDd1", 5, 0.001, 9999, s.d1)->setToolTip(QObject::tr("Depth of Hole Slot"));
  f.Field(dh, QObject::tr("d&2:"), "CEDd2", 5, 0.001, 9999, s.d2)->setToolTip(QObject::tr("Width of Hole Slot"));
  // s.page picks the starting tab, so its values must follow the tab order: Obround 0, D-Hole 1.
  tabs->setCurrentIndex(static_cast<int>(s.page));
  f.column->addWidget(tabs);

  auto* row = new QHBoxLayout;
  QFormLayout* pos = Group(f.dialog, row, QObject::tr("Position &Orientation"), "PositionGroup");
  f.Field(pos, QObject::tr("&Center X :"), "CECtrX", 5, -99999, 99999, s.x);
  f.Field(pos, QObject::tr("&Center Y :"), "CECtrY", 5, -99999, 99999, s.y);
  f.Field(pos, QObject::tr("&Rotation :"), "CERot", 5, -360, 360, s.rotation)
      ->setToolTip(QObject::tr("Hole Angle to X axis"));
  // Closes with the pick-hole result after the same field writes and check as OK, so picking
  // starts only from settings that passed the check.
  QPushButton* at = f.Closer(&f.dialog, QObject::tr("&Point At"), "AbsoluteClick", DialogResult(TToolState::PickHole));
  at->setToolTip(QObject::tr("Click for Hole Center"));
  pos->addRow(at);
  QFormLayout* drills = Group(f.dialog, row, QObject::tr("Drill Holes"), "DrillGroup");
  f.Field(drills, QObject::tr("&Start angle:"), "CEsa", 5, 0, 360, s.drillStart)
      ->setToolTip(QObject::tr("Angle from Hole Center to First Drill"));
  f.Field(drills, QObject::tr("&Radius:"), "CERadius", 5, 0.001, 9999, s.drillRadius)
      ->setToolTip(QObject::tr("Distance from Hole Center to Drill Holes"));
  // The drill count is a whole number 0..999; Whole rounds the field's value with lround when
  // committing.
  f.Whole(drills, QObject::tr("&Number:"), "CENum", 0, 999, s.drillCount)
      ->setToolTip(QObject::tr("Number of Drill Holes"));
  f.Field(drills, QObject::tr("&Drill Size (D):"), "CEsize", 5, 0.001, 9999, s.drillSize);
  f.column->addLayout(row);

  // Registered after every field, so it runs after their values are stored; the tab shown at
  // closing becomes the page.
  f.OnCommit([&d, tabs] { d.SetPage(static_cast<THolePage>(tabs->currentIndex())); });
  f.CheckWith([&d](int result) -> std::string {
    // Only OK and "&Point At" are checked; any other result closes without it.
    if (result == kDialogOk || result == DialogResult(TToolState::PickHole)) return d.Check();
    return {};
  });
  f.Buttons();
  // Run() turns a rejected dialog into kDialogCancel and passes every other result through.
  return f.Run();
}

}  // namespace qm::gen
