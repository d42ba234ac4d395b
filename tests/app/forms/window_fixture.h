/*
 * Builds a TCADChild against a Configuration rooted in a temporary directory, with ScriptedPrompts
 * answering whatever the window asks through TWindowPrompts. Tests queue answers and file names
 * before they act, then read back what was asked, told and chosen. A missing answer records a
 * failure and returns Cancel or no choice, so the test carries on. SetUp must run before Start,
 * which creates and shows the window, and Stop and TearDown detach the prompts before destroying
 * it. DraftingWindowTest sends mouse and key events straight to the canvas, placing them by
 * mapping world points to view pixels.
 */
#pragma once
// A main window on the offscreen platform with its own configuration and
// runtime directories, and scripted answers for its message boxes and file
// dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QPrinter>
#include <functional>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/config.h"
#include "app/document.h"
#include "app/forms/main_window.h"
#include "app/forms/window_prompts.h"
#include "app/forms/layer_tabs.h"
#include "model/line.h"
#include "qt_environment.h"
#include "view/forms/open_canvas_widget.h"
#include "test_support.h"

namespace qm::test {


class ScriptedPrompts : public app::TWindowPrompts {
 public:
  // Records each question with its caption and whether Cancel was offered, then answers from the
  // front of answers. An empty queue records a nonfatal failure and answers Cancel, so the test
  // goes on and the extra question still shows in asked.
  app::TAnswer Ask(const QString& caption, const QString& text, bool withCancel) override {
    asked.push_back(text.toStdString());
    askedCaptions.push_back(caption.toStdString());
    askedWithCancel.push_back(withCancel);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text.toStdString();
      return app::TAnswer::Cancel;
    }
    app::TAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // Keeps only the text of each note; the caption and icon are dropped.
  void Tell(const QString&, const QString& text, app::TNoteIcon) override { told.push_back(text.toStdString()); }
  std::optional<std::string> ChooseOpenFile() override { return Next(openFiles, "open"); }
  // The flag is recorded before the queue is read, so saveDrawingTypeOnly gets one entry per save
  // dialog even when the queue is empty.
  std::optional<std::string> ChooseSaveFile(bool drawingTypeOnly) override {
    saveDrawingTypeOnly.push_back(drawingTypeOnly);
    return Next(saveFiles, "save");
  }
  // These return the same value on every call, nullopt unless a test sets one.
  std::optional<int> ChooseColorIndex(int, const platform::ColorTable&, QPoint) override { return color; }
  std::optional<QString> ChooseHelpKeyword(const QStringList&) override { return keyword; }
  // Counts each call even when no answer is set; the answer function may change the printer before
  // it returns true.
  bool PrintDialog(QPrinter& printer) override {
    ++printDialogs;
    return printAnswer && printAnswer(printer);
  }
  bool PrinterSetup(QPrinter& printer) override { return setupAnswer && setupAnswer(printer); }

  // Consumed front first, one per Ask call.
  std::deque<app::TAnswer> answers;
  // A queued nullopt is returned as the choice without failing the test, unlike an empty queue.
  std::deque<std::optional<std::string>> openFiles, saveFiles;
  std::optional<int> color;
  std::optional<QString> keyword;
  // The print and printer setup dialogs: none answers Cancel.
  std::function<bool(QPrinter&)> printAnswer, setupAnswer;
  int printDialogs = 0;
  // Kept in call order; asked, askedCaptions and askedWithCancel share one index per question.
  std::vector<std::string> asked, askedCaptions, told;
  std::vector<bool> askedWithCancel, saveDrawingTypeOnly;

 private:
  // Shared by the open and save dialogs; which only names the dialog in the failure message.
  std::optional<std::string> Next(std::deque<std::optional<std::string>>& q, const char* which) {
    if (q.empty()) {
      ADD_FAILURE() << "unexpected " << which << " dialog";
      return std::nullopt;
    }
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

// Writes a drawing with one layer holding the given lines.
inline void MakeDrawing(const std::string& path, const std::vector<std::pair<TPointD, TPointD>>& lines,
                        std::int16_t color = 1) {
  // Static so the pixels outlive the preview callback, which hands out only a pointer into them,
  // sized 32 by 24.
  static const std::vector<std::uint32_t> kPixels(32 * 24, 0xFF000000u);
  app::TDrawingDocument doc;
  doc.SetPreviewSource([] { return TPreviewSource{32, 24, 32, kPixels.data()}; });
  doc.SetNewLayerColor([color] { return color; });
  doc.New();
  // The lines go in without SetLayer, unlike DrawLine below.
  for (const auto& [a, b] : lines) doc.Layout().InsertIntoLayer(std::make_unique<TCadLine>(a, b));
  // A failed ASSERT here returns only from this helper, not from the calling test.
  ASSERT_EQ(doc.Save(path, app::TFileKind::Native), 0) << path;
}

inline std::string Text(const QString& s) { return s.toStdString(); }

inline std::vector<std::string> TabNames(app::TCADChild& w) {
  std::vector<std::string> names;
  for (int i = 0; i < w.LayerTabs().count(); ++i) names.push_back(Text(w.LayerTabs().tabText(i)));
  return names;
}

// Checks the condition before each wait, so one that is already true returns at once. Otherwise it
// runs the event loop for up to 20 ms per round and returns false once more than ms milliseconds
// have passed.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class WindowTest : public ::testing::Test {
 protected:
  // The environment variables are pointed into tmp before Configuration is built, so the user's
  // own directories are not used. If mkdir fails, for instance because the directory already
  // exists, the result is ignored.
  void SetUp() override {
    configDir = tmp / "config";
    runtimeDir = tmp / "run";
    ::mkdir(runtimeDir.c_str(), 0700);
    ::setenv("QUILLMAR_CONFIG_DIR", configDir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    config = std::make_unique<app::Configuration>(configDir, runtimeDir + "/quillmar");
    config->Initialise();
  }
  // Does nothing to a window that Stop has already destroyed.
  void TearDown() override {
    if (window) window->SetPrompts(nullptr);
    window.reset();
  }

  // Creates and shows the window (which starts a new drawing).
  app::TCADChild& Start() {
    window = std::make_unique<app::TCADChild>(*config);
    window->SetPrompts(&prompts);
    window->resize(900, 600);
    window->show();
    // Runs pending events once so the show and resize take effect before the test acts.
    QCoreApplication::processEvents();
    return *window;
  }
  // Destroys the window as the program's end does (the close query is not
  // part of it).
  void Stop() {
    if (!window) return;
    window->SetPrompts(nullptr);
    window.reset();
  }
  // The settings file as written into the temporary configuration directory.
  std::string Ini() const { return ReadFile(configDir + "/quillery5.ini"); }
  std::string LayoutPath() const { return configDir + "/Quillmar.lay"; }

  // Puts a line into the active layer and records it, as a drafting tool does.
  void DrawLine(TPointD a, TPointD b) {
    // Relies on Start having run, because window is dereferenced without a check.
    auto line = std::make_unique<TCadLine>(a, b);
    line->SetLayer(window->Layout().ActiveLayer());
    window->Layout().InsertIntoLayer(std::move(line));
    window->Layout().UpdateExtents();
    window->RecordAction("Line");
    window->RedrawAll();
  }

  TempDir tmp;
  std::string configDir, runtimeDir;
  std::unique_ptr<app::Configuration> config;
  ScriptedPrompts prompts;
  std::unique_ptr<app::TCADChild> window;
};

inline void ClickIn(QWidget& d, const char* name) {
  // Looks through d's descendants for a button with this object name; a failed ASSERT stops only
  // this helper.
  auto* b = d.findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  b->click();
}

inline void TypeIn(QWidget& d, const char* name, const char* text) {
  auto* e = d.findChild<QLineEdit*>(name);
  ASSERT_NE(e, nullptr) << name;
  // Selects the text first so the typed keys replace it rather than add to it.
  e->selectAll();
  QTest::keyClicks(e, text);
}

// The window with the drafting tools: clicks and keys in the view.
class DraftingWindowTest : public WindowTest {
 protected:
  static void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers mods = {}) {
    const QPointF local(at);
    // A release carries no held buttons; a press or move carries the given one. The global
    // position is mapped from the widget-local point.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, local, w.mapToGlobal(local), button, buttons, mods);
    QApplication::sendEvent(&w, &e);
  }
  // The view pixel of a world point.
  QPoint At(TPointD p) {
    // Converts with the canvas view's own mapping, so the result is a pixel local to the canvas
    // widget.
    const view::TPixelPoint q = window->Canvas().View().WorldToPixel(p);
    return {q.x, q.y};
  }
  void Click(TPointD p, Qt::KeyboardModifiers mods = {}) {
    QWidget& c = window->Canvas();
    // Sends a move before the press so tools that follow the hover position see the point before
    // the click.
    Mouse(c, QEvent::MouseMove, At(p), Qt::NoButton, mods);
    Mouse(c, QEvent::MouseButtonPress, At(p), Qt::LeftButton, mods);
    Mouse(c, QEvent::MouseButtonRelease, At(p), Qt::LeftButton, mods);
  }
  void Key(int key) {
    // Only a press is sent, with no release.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window->Canvas(), &press);
  }
  // A view of (0, 0)–(64, 64) world units.
  void SquareView() {
    view::TOpenCanvas& v = window->Canvas().View();
    // Scales the height by the view's aspect so world units stay square: a view 800 pixels wide
    // and 400 high gives a window up to (64, 32).
    const double aspect = static_cast<double>(v.ViewHeight()) / v.ViewWidth();
    v.SetWindow({0, 0, 64, 64 * aspect});
  }
};

// Adds nothing to DraftingWindowTest.
class TransformWindowTest : public DraftingWindowTest {};

}  // namespace qm::test
