#pragma once
// One ruler beside the view: a strip 24 pixels thick that paints a
// TScreenScale over the view's current window. It reads the window when it
// paints, so it follows every zoom, pan and resize; the owner asks it to
// repaint when the view has painted a changed window (Follow).
#include <QWidget>

#include "view/forms/frame_label_text.h"
#include "view/open_canvas.h"
#include "view/raster.h"
#include "view/screen_scale.h"

namespace qm::view {

class TScreenScaleWidget : public QWidget {
  Q_OBJECT
 public:
  // `view` shows the window; `viewWidget` is where it sits on the screen.
  TScreenScaleWidget(TScaleType type, const TOpenCanvas& view, const QWidget& viewWidget, QWidget* parent = nullptr);

  // The scale as it stands now: range and placement from the view.
  TScreenScale Scale() const;
  // Repaints when the view's window or placement changed since the last
  // paint.
  void Follow();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TScaleType type_;
  const TOpenCanvas& view_;
  const QWidget& viewWidget_;
  TQtLabelText labels_;
  TRaster raster_;
  TWindowRect painted_{};
  QPoint paintedOffset_;
  QSize paintedSize_;
};

}  // namespace qm::view
