/*
 * Hosts a TOpenCanvas in a widget: the view's invalidations schedule repaints that copy its window
 * raster to the screen. Each mouse event goes first to the view, unless that is switched off, and
 * then out as a signal.
 */
#include "view/forms/open_canvas_widget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "view/forms/raster_image.h"

namespace qm::view {

TOpenCanvasWidget::TOpenCanvasWidget(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the window raster: no background erase.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // update() only schedules a paint, so several invalidations in one pass end in one repaint.
  view_.SetInvalidateHandler([this] { update(); });
  view_.SetWindowChangedHandler([this] { emit windowChanged(); });
}

// The handlers capture this; clearing them keeps the view from calling into the widget while it is
// being taken down.
TOpenCanvasWidget::~TOpenCanvasWidget() {
  view_.SetInvalidateHandler({});
  view_.SetWindowChangedHandler({});
}

void TOpenCanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // The const overload is used, and only the exposed rectangle is copied; a null image leaves the
  // area unpainted.
  const QImage image = WrapRaster(std::as_const(view_).WindowImage());
  if (!image.isNull()) p.drawImage(e->rect(), image, e->rect());
}

void TOpenCanvasWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  view_.SetViewBounds(x(), y(), height(), width());
  emit viewResized(view_.ViewWidth(), view_.ViewHeight());
}

void TOpenCanvasWidget::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  // Only the left and right buttons go on to the view and the signals; other presses are dropped.
  if (e->button() == Qt::LeftButton) {
    if (viewHandlesMouse_) view_.LeftPress(pos.x(), pos.y());
    emit leftPressed(pos.x(), pos.y(), e->modifiers());
  } else if (e->button() == Qt::RightButton) {
    if (viewHandlesMouse_) view_.RightPress(pos.x(), pos.y());  // the widget keeps the mouse while pressed
    emit rightPressed(pos.x(), pos.y(), e->modifiers());
  }
}

void TOpenCanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (viewHandlesMouse_) view_.MouseMove(pos.x(), pos.y());
  emit mouseMoved(pos.x(), pos.y(), e->buttons(), e->modifiers());
}

void TOpenCanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (e->button() == Qt::LeftButton) {
    if (viewHandlesMouse_) view_.LeftRelease(pos.x(), pos.y());
    emit leftReleased(pos.x(), pos.y(), e->modifiers());
  } else if (e->button() == Qt::RightButton) {
    if (viewHandlesMouse_) view_.RightRelease(pos.x(), pos.y());
    emit rightReleased(pos.x(), pos.y(), e->modifiers());
  }
}

void TOpenCanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // The double click itself, then its second press, which is still a press
  // (its release follows).
  const QPoint pos = e->position().toPoint();
  emit doubleClicked(pos.x(), pos.y(), e->button(), e->modifiers());
  // Reusing the press handler hands the second press to the view and the receivers as well, after
  // the double click signal.
  mousePressEvent(e);
}

}  // namespace qm::view
