/*
 * Builds the Sketcher tool window and sends each control's click through Act, which applies one
 * operation to the attached sketch, re-reads every control from the sketch with Sync, then fires
 * the change callback. SetSketch attaches or detaches the sketch and shows or hides the window to
 * match. quiet_ marks that programmatic hide, so hideEvent reports a close only when the window is
 * hidden by "&Close" or its close box.
 */
#include "generators/forms/sketch_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

namespace qm::gen {

TSketchForm::TSketchForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("SketchForm");
  setWindowTitle(tr("Sketcher"));
  auto* grid = new QGridLayout(this);
  auto radio = [this](const char* name, const QString& text) {
    auto* b = new QRadioButton(text, this);
    b->setObjectName(name);
    return b;
  };
  line_ = radio("RBLine", tr("&Line"));
  arc_ = radio("RBArc", tr("&Arc"));
  tangent_ = radio("RBTangent", tr("&Tangent"));
  corner_ = radio("RBCorner", tr("&Corner"));
  // Two separate groups make Line/Arc exclusive and Tangent/Corner exclusive, independently of
  // each other.
  auto* kinds = new QButtonGroup(this);
  kinds->addButton(line_);
  kinds->addButton(arc_);
  auto* arcs = new QButtonGroup(this);
  arcs->addButton(tangent_);
  arcs->addButton(corner_);
  snap_ = new QCheckBox(tr("&Snap 5"), this);
  snap_->setObjectName("CBSnap");
  grid->addWidget(line_, 0, 0);
  grid->addWidget(arc_, 1, 0);
  grid->addWidget(tangent_, 0, 1);
  grid->addWidget(corner_, 1, 1);
  grid->addWidget(snap_, 2, 0, 1, 2);
  auto button = [this, grid](const char* name, const QString& text, int row, int column) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    grid->addWidget(b, row, column);
    return b;
  };
  QPushButton* undo = button("BBUndo", tr("&Undo"), 3, 0);
  QPushButton* closeShape = button("BBClose", tr("Close &Shape"), 3, 1);
  QPushButton* newShape = button("BBNew", tr("&New Shape"), 4, 0);
  QPushButton* close = button("SketchCloseBtn", tr("&Close"), 4, 1);

  connect(line_, &QAbstractButton::clicked, this, [this] { Act([](TSketch& s) { s.SetMode(TSketchMode::Line); }); });
  connect(arc_, &QAbstractButton::clicked, this, [this] { Act([](TSketch& s) { s.SetMode(TSketchMode::Arc); }); });
  connect(tangent_, &QAbstractButton::clicked, this,
          [this] { Act([](TSketch& s) { s.SetArcKind(TSketchArcKind::Tangent); }); });
  connect(corner_, &QAbstractButton::clicked, this,
          [this] { Act([](TSketch& s) { s.SetArcKind(TSketchArcKind::Corner); }); });
  connect(snap_, &QAbstractButton::clicked, this,
          [this](bool on) { Act([on](TSketch& s) { s.SetSnap5(on); }); });
  connect(undo, &QPushButton::clicked, this, [this] { Act([](TSketch& s) { s.Undo(); }); });
  connect(closeShape, &QPushButton::clicked, this, [this] { Act([](TSketch& s) { s.CloseShape(); }); });
  connect(newShape, &QPushButton::clicked, this, [this] { Act([](TSketch& s) { s.NewShape(); }); });
  // Close only hides; because quiet_ is false here, hideEvent then reports the close to the owner.
  connect(close, &QPushButton::clicked, this, &QWidget::hide);
}

void TSketchForm::Act(const std::function<void(TSketch&)>& op) {
  // With no sketch attached, every control does nothing and no change callback fires.
  if (!sketch_) return;
  op(*sketch_);
  // Every control is re-read from the sketch rather than trusting the clicked one, since an
  // operation such as Undo is not tied to any single button's state.
  Sync();
  if (changed_) changed_();
}

void TSketchForm::Sync() {
  if (!sketch_) return;
  (sketch_->Mode() == TSketchMode::Line ? line_ : arc_)->setChecked(true);
  (sketch_->ArcKind() == TSketchArcKind::Tangent ? tangent_ : corner_)->setChecked(true);
  // Sync uses setChecked, which does not emit clicked, so updating the controls never loops back
  // into Act.
  tangent_->setEnabled(sketch_->TangentEnabled());
  snap_->setChecked(sketch_->Snap5());
}

void TSketchForm::SetSketch(TSketch* sketch) {
  sketch_ = sketch;
  Sync();
  // A null sketch hides the window; any other sketch shows it.
  const bool shown = sketch != nullptr;
  // Visibility already matches, so there is nothing to hide or show and no reason to touch quiet_.
  if (shown == isVisible()) return;
  // quiet_ stops hideEvent from reporting this programmatic hide as the user closing the window.
  quiet_ = true;
  setVisible(shown);
  quiet_ = false;
}

void TSketchForm::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!quiet_ && closed_) closed_();
}

}  // namespace qm::gen
