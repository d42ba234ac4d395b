#pragma once
// One QApplication for a whole Qt test program: including this header in
// one of the program's test files registers it with GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qm::test {

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "quillmar-tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};

inline const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs `act` on the modal dialog that is up when the event loop next runs
// (a command shows it before the loop turns).
inline void WhenDialogShown(std::function<void(QWidget&)> act) {
  QTimer::singleShot(0, [act] {
    if (QWidget* d = QApplication::activeModalWidget()) act(*d);
  });
}

// Runs `act` on the next modal dialog that comes up, once: it watches until
// one is visible, for dialogs shown after some work.
inline void WhenShown(std::function<void(QWidget&)> act) {
  auto* t = new QTimer;
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, [t, act] {
    QWidget* d = QApplication::activeModalWidget();
    if (!d || !d->isVisible() || d->property("qmActed").toBool()) return;
    d->setProperty("qmActed", true);
    t->stop();
    t->deleteLater();
    act(*d);
  });
  t->start();
}

}  // namespace qm::test
