#pragma once
// Qt's painting (text, PDF pages) wants an application object. The
// headless verbs make an offscreen one for as long as they draw, and only
// when the process has none: no display is needed.
#include <QGuiApplication>
#include <optional>

namespace qm::view {

class TOffscreenApp {
 public:
  TOffscreenApp() {
    if (!QCoreApplication::instance()) app_.emplace(argc_, argv_);
  }
  TOffscreenApp(const TOffscreenApp&) = delete;
  TOffscreenApp& operator=(const TOffscreenApp&) = delete;

 private:
  int argc_ = 3;
  char arg0_[13] = "quillmar-cli", arg1_[10] = "-platform", arg2_[10] = "offscreen";
  char* argv_[4] = {arg0_, arg1_, arg2_, nullptr};
  std::optional<QGuiApplication> app_;
};

}  // namespace qm::view
