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
#include <optional>
#include <utility>

#include "app/commands.h"
#include "generators/transform.h"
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
  // A dialog takes the user from the view: what the drafting tool was doing
  // ends (one level back) and a pick left over from an earlier dialog goes
  // before it opens. A script's words leave the tools as they are.
  virtual bool OpensDialog() const { return true; }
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
// the points picked in the view. A source that answers the whole request
// at once (a script's words) fills `request` instead, with its limits; the
// kept values then stay as they were.
struct TTransformSettings {
  TCommandId command = TCommandId::Translate;
  gen::TTransformDialog* dialog = nullptr;
  std::optional<gen::TTransformRequest> request;
  gen::TApplyLimits limits;
};

// The sources a front end registered, by command.
class TSettingsSources {
 public:
  void Register(TCommandId id, std::unique_ptr<TAnySettingsSource> source) {
    sources_[static_cast<std::size_t>(id)] = std::move(source);
  }
  // The source of `id`, no longer registered.
  std::unique_ptr<TAnySettingsSource> Take(TCommandId id) { return std::move(sources_[static_cast<std::size_t>(id)]); }
  bool Has(TCommandId id) const { return sources_[static_cast<std::size_t>(id)] != nullptr; }
  // Whether asking `id` opens a dialog (so without a source: the kept
  // settings are the window's).
  bool OpensDialog(TCommandId id) const {
    const TAnySettingsSource* s = sources_[static_cast<std::size_t>(id)].get();
    return !s || s->OpensDialog();
  }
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
