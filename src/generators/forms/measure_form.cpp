/*
 * Builds the "Measure" tool window and keeps its read-only fields in fields_, indexed by
 * TMeasureField. The owner pushes text with SetReadouts and toggles visibility with SetShown. Any
 * other hiding, such as Cancel or the close box, reaches hideEvent and calls the closed callback.
 * quiet_ is the only state that tells the two apart.
 */
#include "generators/forms/measure_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::gen {

TMeasureForm::TMeasureForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("MeasureForm");
  setWindowTitle(tr("Measure"));
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  column->addLayout(grid);
  // Every read-out is a read-only line edit named after its field.
  auto field = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    return e;
  };
  // Rows X, Y (and the hidden Z): minimum, "<X<", maximum, size.
  const char* const rows[3][4] = {{"XMin", "<X<", "XMax", "XSize"},
                                  {"YMin", "<Y<", "YMax", "YSize"},
                                  {"ZMin", "<Z<", "ZMax", "ZSize"}};
  for (int r = 0; r < 3; ++r) {
    QLineEdit* lo = field(rows[r][0]);
    auto* between = new QLabel(tr(rows[r][1]), this);
    QLineEdit* hi = field(rows[r][2]);
    QLineEdit* size = field(rows[r][3]);
    grid->addWidget(lo, r, 0);
    grid->addWidget(between, r, 1);
    grid->addWidget(hi, r, 2);
    grid->addWidget(size, r, 3);
    // The Z row is built and hidden but never stored in fields_, so SetReadouts never writes it.
    if (r == 2) {
      for (QWidget* w : {static_cast<QWidget*>(lo), static_cast<QWidget*>(between), static_cast<QWidget*>(hi),
                         static_cast<QWidget*>(size)})
        w->hide();
    } else {
      // Each Y slot is taken as the matching X slot plus one: for r = 1, YMin goes to index XMin +
      // 1, and the same holds for max and size.
      const int base = r == 0 ? 0 : 1;
      fields_[static_cast<std::size_t>(TMeasureField::XMin) + base] = lo;
      fields_[static_cast<std::size_t>(TMeasureField::XMax) + base] = hi;
      fields_[static_cast<std::size_t>(TMeasureField::XSize) + base] = size;
    }
  }
  grid->addWidget(new QLabel(tr("Diagonal (XY) :"), this), 3, 0, 1, 2);
  fields_[static_cast<std::size_t>(TMeasureField::Diagonal)] = field("Diagonal");
  grid->addWidget(fields_[static_cast<std::size_t>(TMeasureField::Diagonal)], 3, 2, 1, 2);
  grid->addWidget(new QLabel(tr("Angle      (XY) :"), this), 4, 0, 1, 2);
  fields_[static_cast<std::size_t>(TMeasureField::Angle)] = field("Angle");
  grid->addWidget(fields_[static_cast<std::size_t>(TMeasureField::Angle)], 4, 2, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("BBCancel");
  // Cancel only hides; the report comes from hideEvent.
  connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
}

void TMeasureForm::SetReadouts(const TMeasureReadouts& readouts) {
  // readouts.texts must hold one text per field, index for index.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const QString text = QString::fromStdString(readouts.texts[i]);
    // Skipping unchanged text keeps the user's selection and cursor, since setText resets them.
    if (fields_[i]->text() != text) fields_[i]->setText(text);
  }
}

void TMeasureForm::SetShown(bool shown) {
  // Already in that state: nothing to do and no flag to set.
  if (shown == isVisible()) return;
  quiet_ = true;
  // quiet_ is true only while setVisible runs, so the hideEvent it raises stays silent.
  setVisible(shown);
  quiet_ = false;
}

void TMeasureForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!quiet_ && closed_) closed_();
}

}  // namespace qm::gen
