#pragma once
// Commands with settings (the rows flagged kHasSettings): the command's core
// runs once, in the workspace, for every front end; only where its settings
// come from differs. The window registers its dialog as the command's
// settings source, a script the words of its verb. A source answers the
// settings at once, or a picking state whose clicks in the view complete
// them (the points of Translate, Rotate, Scale and Mirror; the ellipse's
// centre; the frame's corners; the curve under the text). A workspace
// without a source for a command runs it with the kept settings.
//
// Adding a command with a dialog and a verb: its row in commands.cpp, its
// core registered in the workspace (it asks AskSettings for its settings
// type), a source per front end: the window's dialog (RegisterSettings-
// Source) and the verb's word parsing.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "app/commands.h"
#include "model/tool_state.h"

namespace qm::gen {
class TTransformDialog;
}

namespace qm::app {

enum class TSettingsReply : std::uint8_t {
  Cancelled,  // nothing runs
  Ready,      // the settings are complete: the core runs now
  Picking,    // the core waits in `pickState` for points clicked in the view
};

struct TSettingsAnswer {
  TSettingsReply reply = TSettingsReply::Cancelled;
  TToolState pickState = TToolState::Normal;

  static TSettingsAnswer Cancel() { return {}; }
  static TSettingsAnswer Ready() { return {TSettingsReply::Ready, TToolState::Normal}; }
  static TSettingsAnswer Pick(TToolState state) { return {TSettingsReply::Picking, state}; }
};

// Any settings source, as the workspace keeps it by command.
class TAnySettingsSource {
 public:
  virtual ~TAnySettingsSource() = default;
};

// The source of one settings type. `settings` comes in with the kept values
// (what a dialog shows first) and goes out as the user chose them.
template <class TSettings>
class TSettingsSource : public TAnySettingsSource {
 public:
  virtual TSettingsAnswer Ask(TSettings& settings) = 0;
};

// A source made of a function (the window's dialogs).
template <class TSettings>
std::unique_ptr<TAnySettingsSource> SettingsSource(std::function<TSettingsAnswer(TSettings&)> ask) {
  class TFunctionSource final : public TSettingsSource<TSettings> {
   public:
    explicit TFunctionSource(std::function<TSettingsAnswer(TSettings&)> f) : f_(std::move(f)) {}
    TSettingsAnswer Ask(TSettings& settings) override { return f_(settings); }

   private:
    std::function<TSettingsAnswer(TSettings&)> f_;
  };
  return std::make_unique<TFunctionSource>(std::move(ask));
}

// The settings of Translate, Rotate, Scale and Mirror: the dialog's model
// of the command (over the kept values and the marking frame), which takes
// the points picked in the view.
struct TTransformSettings {
  TCommandId command = TCommandId::Translate;
  gen::TTransformDialog* dialog = nullptr;
};

// The sources a front end registered, by command.
class TSettingsSources {
 public:
  void Register(TCommandId id, std::unique_ptr<TAnySettingsSource> source) {
    sources_[static_cast<std::size_t>(id)] = std::move(source);
  }
  bool Has(TCommandId id) const { return sources_[static_cast<std::size_t>(id)] != nullptr; }
  // The source of `id` for settings of type TSettings; null when none (or
  // one of another type) is registered.
  template <class TSettings>
  TSettingsSource<TSettings>* Find(TCommandId id) const {
    return dynamic_cast<TSettingsSource<TSettings>*>(sources_[static_cast<std::size_t>(id)].get());
  }

 private:
  std::array<std::unique_ptr<TAnySettingsSource>, kCommandCount> sources_;
};

}  // namespace qm::app
