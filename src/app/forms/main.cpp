// quillmar: the desktop program.
#include "app/converter_setup.h"
#include <QApplication>
#include <QScreen>
#include <QSplashScreen>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "app/forms/main_window.h"
#include "app/forms/splash.h"
#include "app/startup.h"
#include "exchange/engines.h"
#include "platform/qt/settings_dialog.h"
#include "platform/qt/termination.h"

namespace {
// Steady-clock milliseconds truncated to 32 bits, so the value wraps; it is used only to time the
// splash screen.
std::uint32_t TickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

// The start-up plan is made before any Qt object exists, so a second instance can report and leave
// without building an application.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qm::app::Configuration config;
  qm::app::StartupPlan plan = qm::app::PlanStartup(config, args);
  if (plan.anotherInstance) {
    // ETIMEDOUT is told apart from other errors: the other instance exists but has not yet shown
    // its window.
    if (plan.raiseError == ETIMEDOUT)
      std::fprintf(stderr, "quillmar: another instance is starting but has not shown its window\n");
    else if (plan.raiseError)
      std::fprintf(stderr, "quillmar: another instance is running but did not answer: %s\n",
                   std::strerror(plan.raiseError));
    else
      std::fprintf(stderr, "quillmar: already running; the running window was brought to the front\n");
    // Every branch here exits with 0, whether or not the running instance answered.
    return 0;
  }

  QApplication app(argc, argv);
  // Numbers in files and the configuration always use '.'.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Quillmar");
  QApplication::setApplicationVersion(QM_VERSION);
  QGuiApplication::setDesktopFileName("org.quillmar.Quillmar");
  // The wait cursor stays until the window is built and about to be shown.
  QApplication::setOverrideCursor(Qt::WaitCursor);

  std::unique_ptr<QSplashScreen> splash;
  // The splash is painted once by processEvents, then this thread sleeps in 10 ms steps until
  // SplashTimeElapsed says enough time has passed; events are not processed during that wait.
  if (plan.showSplash) {
    std::uint32_t start = TickCount();
    splash = std::make_unique<QSplashScreen>(qm::app::SplashPicture());
    splash->show();
    app.processEvents();
    while (!qm::app::SplashTimeElapsed(start, TickCount()))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  qm::app::TCADChild mainWindow(config);
  // The window's workspace has the program's engines; the settings dialog
  // is the window's own.
  qm::exchange::EngineRegistry& engines = mainWindow.Workspace().Engines();
  // The lambda keeps references to config and mainWindow, both of which live in main until exec
  // returns.
  engines.Register(qm::exchange::kSysSetup, 1, [&](const qm::exchange::EngineArgs&) {
    return qm::platform::RunSettingsDialog(config.Profile(), &mainWindow);
  });
  // The format converter reads the configuration at every call.
  mainWindow.Workspace().Converter().SetSettings([&config] {
    return qm::app::ConverterSettings(config.Record(), config.Colors(), config.Record().MailDir);
  });
  // A termination request goes through the window's normal close handling, which can still ask
  // about unsaved work.
  qm::platform::InstallTerminationHandler(&app, [&] { mainWindow.close(); });

  if (splash) {
    // finish hides the splash once the main window is shown; reset frees it.
    splash->finish(&mainWindow);
    splash.reset();
  }
  QApplication::restoreOverrideCursor();
  mainWindow.show();
  // A drawing named on the command line opens once the window is up.
  if (!plan.firstArgument.empty())
    QTimer::singleShot(0, &mainWindow, [&] { mainWindow.OpenCommandLine(plan.firstArgument); });
  return app.exec();
}
