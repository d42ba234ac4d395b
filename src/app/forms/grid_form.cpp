/*
 * Builds and runs the modal Grid Parameters dialog. Four calculator fields edit local copies of
 * the grid's origins and spacings, three check boxes hold its display flags, and a combo box picks
 * its colour from the colour table, shown as swatches. OK first makes each field evaluate its text
 * and stays open on the first one that fails. Only after acceptance are the values copied back
 * into the grid.
 */
#include "app/forms/grid_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "drafting/calc_edit.h"
#include "drafting/forms/calc_edit_widget.h"

namespace qm::app {

namespace {

// A 24×14 swatch filled with the colour, with a 1-pixel black border drawn along its last column
// and row.
QIcon Swatch(platform::Rgb c) {
  QPixmap pm(24, 14);
  pm.fill(QColor(c.r, c.g, c.b));
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 23, 13);
  return QIcon(pm);
}

}  // namespace

bool RunGridForm(QWidget* parent, view::TGridSettings& grid, const platform::ColorTable& colors) {
  // Origins have no range; the spacings keep the grid drawable.
  TCalcEdit xorg("XorgCE", 5, 0, 0, grid.xOrigin), yorg("YorgCE", 5, 0, 0, grid.yOrigin);
  // The spacings are held between kGridMinSpacing and kGridMaxSpacing.
  TCalcEdit xsp("XSpaceCE", 5, view::kGridMinSpacing, view::kGridMaxSpacing, grid.xSpacing);
  TCalcEdit ysp("YSpaceCE", 5, view::kGridMinSpacing, view::kGridMaxSpacing, grid.ySpacing);

  QDialog dialog(parent);
  dialog.setObjectName("XYGridForm");
  dialog.setWindowTitle(QObject::tr("Grid Parameters"));
  auto* column = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  column->addLayout(form);
  // The label is the field's buddy, so its mnemonic focuses the field. The widget's object name is
  // taken from the TCalcEdit's name.
  auto field = [&](TCalcEdit& f, const QString& label) {
    auto* w = new TCalcEditWidget(f, &dialog);
    w->setObjectName(QString::fromStdString(f.Name()));
    auto* l = new QLabel(label, &dialog);
    l->setBuddy(w);
    form->addRow(l, w);
    return w;
  };
  TCalcEditWidget* fields[] = {field(xorg, QObject::tr("&X origin :")), field(yorg, QObject::tr("&Y origin :")),
                               field(xsp, QObject::tr("X &spacing :")), field(ysp, QObject::tr("Y s&pacing :"))};
  auto* show = new QCheckBox(QObject::tr("Show &Grid"), &dialog);
  show->setObjectName("ShowCB");
  show->setChecked(grid.show);
  auto* net = new QCheckBox(QObject::tr("&Net display"), &dialog);
  net->setObjectName("NetGridCB");
  net->setChecked(grid.net);
  auto* iso = new QCheckBox(QObject::tr("&Isometric grid"), &dialog);
  iso->setObjectName("IsoGridCB");
  iso->setChecked(grid.isometric);
  auto* color = new QComboBox(&dialog);
  color->setObjectName("Colors");
  color->setToolTip(QObject::tr("Grid Color"));
  for (int i = 0; i < colors.Count(); ++i) color->addItem(Swatch(colors.At(i)), QString::number(i));
  // Wraps colorIndex into the table, negatives included: with 16 colours, -1 gives ((-1 % 16) +
  // 16) % 16 = 15 and 20 gives 4. An empty table leaves nothing selected (-1).
  color->setCurrentIndex(colors.Count() > 0 ? ((grid.colorIndex % colors.Count()) + colors.Count()) % colors.Count() : -1);
  column->addWidget(show);
  column->addWidget(net);
  column->addWidget(iso);
  column->addWidget(color);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  column->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // A field whose text does not evaluate keeps the dialog open on it.
    for (TCalcEditWidget* w : fields) {
      if (!w->Field().LeaveField()) {
        w->setFocus();
        return;
      }
    }
    dialog.accept();
  });
  // Cancel or closing the window returns before anything is written, so the grid keeps its values.
  if (dialog.exec() != QDialog::Accepted) return false;
  grid.xOrigin = xorg.Value();
  grid.yOrigin = yorg.Value();
  grid.xSpacing = xsp.Value();
  grid.ySpacing = ysp.Value();
  grid.show = show->isChecked();
  grid.net = net->isChecked();
  grid.isometric = iso->isChecked();
  // With no colour selected (an empty table), the old colorIndex stays.
  if (color->currentIndex() >= 0) grid.colorIndex = color->currentIndex();
  return true;
}

}  // namespace qm::app
