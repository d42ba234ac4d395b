/*
 * Tests TOpenCanvasWidget, the Qt widget around a TOpenCanvas. They check that resize and mouse
 * events reach the view before the widget's signals fire, covering zoom window, right-button pan
 * and double click. They also check that the window raster is painted unchanged, that the raster
 * wrapper shares memory, that text is drawn without antialiasing, that a PNG can be saved, and
 * that a three-layer layout renders with its colours, marks, hidden layer and fill mode.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <string>
#include <vector>

#include "qt_environment.h"
#include "test_support.h"
#include "view/forms/open_canvas_widget.h"
#include "view/forms/raster_image.h"
#include "view/layout_content.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"

namespace qm::view {
namespace {


// sendEvent delivers the event synchronously, so every handler and signal has run by the time Send
// returns.
void Send(QWidget& w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QPointF local(x, y);
  QMouseEvent e(type, local, w.mapToGlobal(local), button, buttons, mods);
  QApplication::sendEvent(&w, &e);
}

TEST(OpenCanvasWidget, ForwardsResizeAndMouseToTheViewFirst) {
  TOpenCanvasWidget w;
  TOpenCanvas& v = w.View();
  v.SetBackground({0, 0, 0});
  std::vector<std::string> log;
  QObject::connect(&w, &TOpenCanvasWidget::viewResized, [&](int width, int height) {
    log.push_back("resized " + std::to_string(width) + "x" + std::to_string(height));
  });
  QObject::connect(&w, &TOpenCanvasWidget::windowChanged, [&] { log.push_back("window"); });
  // The log records the view's state when the signal fires. "armed" and "zoomed" therefore prove
  // that the view handled the press and the release before the widget emitted them.
  QObject::connect(&w, &TOpenCanvasWidget::leftPressed, [&](int x, int y, Qt::KeyboardModifiers m) {
    log.push_back("press " + std::to_string(x) + "," + std::to_string(y) + (m & Qt::ControlModifier ? " ctrl" : "") +
                  (v.BandArmed() ? " armed" : ""));
  });
  QObject::connect(&w, &TOpenCanvasWidget::leftReleased, [&](int, int, Qt::KeyboardModifiers m) {
    log.push_back(std::string("release") + (m & Qt::ShiftModifier ? " shift" : "") +
                  (v.ZoomPending() == 0 ? " zoomed" : ""));
  });
  QObject::connect(&w, &TOpenCanvasWidget::doubleClicked,
                   [&](int, int, Qt::MouseButton, Qt::KeyboardModifiers) { log.push_back("double"); });
  w.resize(600, 300);
  w.show();
  QApplication::processEvents();
  ASSERT_EQ(v.ViewWidth(), 600);
  ASSERT_EQ(v.ViewHeight(), 300);
  ASSERT_GE(log.size(), 2u);
  // Showing the widget reports the window change before the resize, and the resize comes last.
  EXPECT_EQ(log[log.size() - 2], "window");
  EXPECT_EQ(log.back(), "resized 600x300");

  // Zoom Window through the widget: (0, 0)–(60, 30) and the band of the
  // zoom example.
  v.SetWindow({0, 0, 60, 30});
  // The window is 60 by 30 units on a 600 by 300 view, so each pixel is 0.1 units. The band from
  // (100, 50) to (250, 125) then maps to x 10 to 25, and its top edge to y 30 - 50 × 0.1 = 25,
  // since world y points up.
  v.StartZoomWindow();
  log.clear();
  Send(w, QEvent::MouseButtonPress, 100, 50, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
  Send(w, QEvent::MouseMove, 250, 125, Qt::NoButton, Qt::LeftButton);
  Send(w, QEvent::MouseButtonRelease, 250, 125, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(log, (std::vector<std::string>{"press 100,50 ctrl armed", "window", "release shift zoomed"}));
  EXPECT_NEAR(v.Window().x1, 10, 1e-9);
  EXPECT_NEAR(v.Window().y2, 25, 1e-9);

  // A right drag pans.
  log.clear();
  // The zoomed window is 15 units wide on 600 pixels. Dragging 60 pixels to the right therefore
  // moves x1 left by 60 / 600 × 15 = 1.5 units.
  Send(w, QEvent::MouseButtonPress, 300, 100, Qt::RightButton, Qt::RightButton);
  Send(w, QEvent::MouseButtonRelease, 360, 100, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(log, (std::vector<std::string>{"window"}));
  EXPECT_NEAR(v.Window().x1, 10 - 60.0 / 600 * 15, 1e-6);

  // The double click comes first; its second press is a press too.
  log.clear();
  // A double click sends a DblClick event in place of the second press. The widget emits
  // doubleClicked first and then a press, followed by the release, which gives three log entries.
  Send(w, QEvent::MouseButtonDblClick, 20, 20, Qt::LeftButton, Qt::LeftButton);
  Send(w, QEvent::MouseButtonRelease, 20, 20, Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "double");
  EXPECT_EQ(log[1].rfind("press 20,20", 0), 0u);
}

TEST(OpenCanvasWidget, PaintsTheWindowRasterAsItIs) {
  TOpenCanvasWidget w;
  TOpenCanvas& v = w.View();
  v.SetBackground({0, 0, 255});
  w.resize(64, 48);
  w.show();
  QApplication::processEvents();
  v.SetPen({255, 255, 0});
  v.PenOf(Surface::Screen).color = {255, 255, 0};
  // The line is drawn only on the screen surface, yet the grab shows it, so painting shows the
  // window raster directly. The end pixel at x 40 stays the background colour.
  v.DrawPixelLine(Surface::Screen, 5, 7, 40, 7);  // on the window only
  const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(64, 48));
  EXPECT_EQ(shown.pixel(10, 7), qRgb(255, 255, 0));
  EXPECT_EQ(shown.pixel(40, 7), qRgb(0, 0, 255));  // the last pixel is not drawn
  EXPECT_EQ(shown.pixel(10, 20), qRgb(0, 0, 255));

  // The wrapper shares the raster's memory; text and PNG go through it.
  QImage wrapped = WrapRaster(v.BufferImage());
  // Both point at the same memory, so anything drawn through the QImage lands in the view's
  // buffer.
  EXPECT_EQ(wrapped.constBits(), reinterpret_cast<const uchar*>(v.BufferImage().Data()));
  DrawRasterText(v.BufferImage(), 2, 40, QStringLiteral("Ab"), QFont(), {255, 255, 255});
  int white = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint32_t p = v.BufferImage().Pixel(x, y);
      white += p == 0xFFFFFFFFu;
      // Text may leave only pure white or the blue background, so any blended pixel fails the
      // test.
      ASSERT_TRUE(p == 0xFFFFFFFFu || p == 0xFF0000FFu) << "antialiased pixel at " << x << "," << y;
    }
  EXPECT_GT(white, 0);
  test::TempDir dir;
  ASSERT_EQ(SaveRasterPng(v.BufferImage(), dir / "view.png"), 0);
  QImage back(QString::fromStdString(dir / "view.png"));
  ASSERT_EQ(back.size(), QSize(64, 48));
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32).pixel(30, 5), qRgb(0, 0, 255));
}


// A layout of lines, an arc and a circle on three layers, as the widget
// shows it: 1 unit per pixel, world y up.
TEST(OpenCanvasWidget, ShowsALayoutAsAUserExpects) {
  TCadLayout layout;
  TCadGroup* red = layout.AddLayer("", 13);
  TCadGroup* blue = layout.AddLayer("", 16);
  TCadGroup* green = layout.AddLayer("", 14);
  red->InsertMember(std::make_unique<TCadLine>(TPointD{10, 80.2}, TPointD{190, 80.2}));  // row 20
  red->InsertMember(std::make_unique<TCadCirc>(TPointD{50, 50}, 20));
  TCadObj* marked = red->InsertMember(std::make_unique<TCadLine>(TPointD{10, 10.2}, TPointD{60, 10.2}));
  marked->Mark();
  TArcRec quarter;
  quarter.Center = {150, 50};
  quarter.Radius = 20;
  quarter.StartAngle = 0;
  quarter.EndAngle = HalfPi;
  blue->InsertMember(std::make_unique<TCadArc>(0, nullptr, ofVisible, quarter));
  blue->InsertMember(std::make_unique<TCadLine>(TPointD{100.2, 90}, TPointD{100.2, 10}));  // column 100
  green->InsertMember(std::make_unique<TCadLine>(TPointD{10, 5.2}, TPointD{190, 5.2}));
  green->Hide();

  TOpenCanvasWidget w;
  TOpenCanvas& v = w.View();
  TLayoutContent content(layout);
  v.SetContent(&content);
  w.resize(200, 100);
  w.show();
  QApplication::processEvents();
  // The window is set after the widget is shown, so 200 by 100 units fill 200 by 100 pixels, one
  // unit per pixel.
  ASSERT_TRUE(v.SetWindow({0, 0, 200, 100}));
  v.Redisplay();
  QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(200, 100));
  const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kWhite = qRgb(255, 255, 255);
  auto near = [&](int x, int y, QRgb c) {  // within a pixel (chords of curves)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (shown.pixel(x + dx, y + dy) == c) return true;
    return false;
  };
  EXPECT_EQ(shown.pixel(10, 20), kRed);   // the line's first pixel
  EXPECT_EQ(shown.pixel(189, 20), kRed);
  EXPECT_EQ(shown.pixel(190, 20), kWhite);  // its last is not drawn
  // The blue layer is drawn after the red one, so where the two lines cross the blue pixel is the
  // one that shows.
  EXPECT_EQ(shown.pixel(100, 20), kBlue);   // the later layer paints over
  EXPECT_EQ(shown.pixel(100, 89), kBlue);
  EXPECT_TRUE(near(70, 50, kRed));          // the circle: right, top, left, bottom
  EXPECT_TRUE(near(50, 30, kRed));
  EXPECT_TRUE(near(30, 50, kRed));
  EXPECT_TRUE(near(50, 70, kRed));
  EXPECT_EQ(shown.pixel(50, 50), kWhite);   // not filled
  // The arc runs from 0 to π/2 about (150, 50) with radius 20. Its middle at 45 degrees is about
  // (164.1, 64.1), which is pixel (164, 36) with y flipped.
  EXPECT_TRUE(near(164, 36, kBlue));        // the arc's middle
  EXPECT_FALSE(near(136, 64, kBlue));       // the rest of its circle
  // The marked line at y 10.2 lies on row 90 and is drawn in the highlight colour, not the layer's
  // red.
  EXPECT_EQ(shown.pixel(30, 90), qRgb(255, 127, 0));  // marked: the highlight colour
  EXPECT_EQ(shown.pixel(100, 95), kWhite);  // the hidden layer
  int hiddenPixels = 0;
  for (int x = 0; x < 200; ++x) hiddenPixels += shown.pixel(x, 95) != kWhite;
  EXPECT_EQ(hiddenPixels, 0);

  // Filled: the circle's inside takes the layer's colour.
  layout.SetFillMode(1);
  v.Redisplay();
  shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // With fill mode on, the circle's centre takes red. The point (50, 75) lies outside radius 20,
  // below the circle's bottom at row 70, so it stays white.
  EXPECT_EQ(shown.pixel(50, 50), kRed);
  EXPECT_EQ(shown.pixel(50, 75), kWhite);
  v.SetContent(nullptr);
}

}  // namespace
}  // namespace qm::view
