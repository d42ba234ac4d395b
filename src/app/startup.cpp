#include "app/startup.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace qm::app {

StartupPlan PlanStartup(Configuration& config, const std::vector<std::string>& args, int waitMs) {
  StartupPlan plan;
  config.Initialise();  // module initialisation
  config.Initialise();  // the main program body repeats the globals and the system settings
  config.LoadSystemConfig();
  config.FindFamilyWindows();
  if (!config.Family().otherInstance.valid()) {
    // Found nobody: the lock decides between starts that look at the same
    // time. One that loses waits for the winner's window to appear.
    const int e = plan.lock.TryAcquire(config.RuntimeDir(), "quillmar.lock");
    if (e == EWOULDBLOCK) {
      for (int waited = 0; waited < waitMs && !config.Family().otherInstance.valid(); waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        config.FindFamilyWindows();
      }
      if (!config.Family().otherInstance.valid()) {
        plan.anotherInstance = true;
        plan.raiseError = ETIMEDOUT;
        return plan;
      }
    } else if (e != 0) {
      // Without a runtime directory the rule cannot be kept; starting is
      // still better than refusing.
      std::fprintf(stderr, "quillmar: cannot take the instance lock in %s: %s\n", config.RuntimeDir().c_str(),
                   std::strerror(e));
    }
  }
  if (config.Family().otherInstance.valid()) {
    plan.lock.Release();
    plan.anotherInstance = true;
    plan.raiseError = platform::RaiseFamilyWindow(config.Family().otherInstance);
    return plan;
  }
  if (!args.empty()) {
    if (args[0].compare(0, 2, "-Q") == 0) plan.showSplash = false;
    else plan.firstArgument = args[0];
  }
  return plan;
}

const std::vector<std::string_view>& FormCreationOrder() {
  static const std::vector<std::string_view> kOrder = {
      "TCADChild",       "TTextToolBox",       "TChamfDlg",        "TRTDeltaDlg",     "TAlterLine",
      "TLALineDlg",      "TAlterArc",          "TXYAbsoluteDlg",   "TXYGridForm",     "TRadDlg",
      "TBlenDlg",        "TFloatColorSet",     "TFloatCalcBox",    "TFloatEditBox",   "TUnionForm",
      "TAlterCirc",      "TVerifyForm",        "TXYDeltaDlg",      "TDraftToolBox",   "TRulerTypeForm",
      "TRulerCircularForm", "TRulerLinearForm", "TRulerTicksForm", "TFrameAlignForm", "TStackForm",
      "TNumeratorForm",  "TExplodeForm",       "TMeasureForm",     "TOpenFontForm",   "TFontNameForm",
      "TTypeFaceForm",   "TSketchForm",
  };
  return kOrder;
}

void ReloadConfiguration(Configuration& config) {
  config.LoadSystemConfig();
  config.LoadUserDefaults(nullptr);
}

}  // namespace qm::app
