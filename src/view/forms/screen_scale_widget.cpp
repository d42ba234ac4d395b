/*
 * Paints one ruler strip from the view's current window. The widget remembers the window, offset
 * and size it last painted, so Follow repaints only when one of them has changed.
 */
#include "view/forms/screen_scale_widget.h"

#include <QPainter>

#include "view/forms/raster_image.h"

namespace qm::view {

TScreenScaleWidget::TScreenScaleWidget(TScaleType type, const TOpenCanvas& view, const QWidget& viewWidget,
                                       QWidget* parent)
    : QWidget(parent), type_(type), view_(view), viewWidget_(viewWidget), labels_(ScaleLabelFont()) {
  const bool vertical = type == TScaleType::Left || type == TScaleType::Right;
  // Only the thickness is fixed; the length follows the layout.
  if (vertical)
    setFixedWidth(TScreenScale::kThickness);
  else
    setFixedHeight(TScreenScale::kThickness);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TScreenScale TScreenScaleWidget::Scale() const {
  TScreenScale s;
  s.SetScaleType(type_);
  s.SetSize(width(), height());
  // Where the view's pixel 0 lies along this strip.
  const QPoint origin = viewWidget_.mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
  const TWindowRect& w = view_.Window();
  // Example: a view whose top lies 24 pixels below this ruler's top gives origin.y() 24, so the
  // ruler's ticks meet the view's rows.
  if (s.Vertical())
    s.SetRange(w.y1, w.y2, origin.y(), view_.ViewHeight());
  else
    s.SetRange(w.x1, w.x2, origin.x(), view_.ViewWidth());
  return s;
}

void TScreenScaleWidget::Follow() {
  const QPoint offset = viewWidget_.mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
  if (view_.Window() == painted_ && offset == paintedOffset_ && size() == paintedSize_) return;
  update();
}

void TScreenScaleWidget::paintEvent(QPaintEvent*) {
  const TScreenScale s = Scale();
  s.Paint(raster_, labels_);
  // Recorded after painting, these are what Follow compares against.
  painted_ = view_.Window();
  paintedOffset_ = viewWidget_.mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0));
  paintedSize_ = size();
  QPainter p(this);
  p.drawImage(0, 0, WrapRaster(static_cast<const TRaster&>(raster_)));
}

}  // namespace qm::view
