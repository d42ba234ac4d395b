#pragma once
// A verb's words as the settings source of its command (app/command_settings.h):
// while the command's core runs for the verb, the words fill the same
// settings the window's dialog fills, and the same core runs on them. Words
// that do not fit cancel the command; the verb says why.
#include <functional>
#include <memory>
#include <utility>

#include "app/command_settings.h"
#include "app/script_args.h"
#include "app/workspace.h"

namespace qm::app {

template <class TSettings>
class TScriptWordsSource final : public TSettingsSource<TSettings> {
 public:
  // Fills the settings from the words; a status other than 0 refuses them.
  using TParse = std::function<TStop(TSettings&)>;
  explicit TScriptWordsSource(TParse parse) : parse_(std::move(parse)) {}

  TSettingsAnswer Ask(TSettings& settings) override {
    asked_ = true;
    stop_ = parse_(settings);
    return stop_.status == 0 ? TSettingsAnswer::Ready() : TSettingsAnswer::Cancel();
  }
  bool OpensDialog() const override { return false; }

  bool Asked() const { return asked_; }
  const TStop& Stop() const { return stop_; }

 private:
  TParse parse_;
  bool asked_ = false;
  TStop stop_;
};

// Runs `core` with the words (`parse`) as the settings source of `id`; a
// source registered before is back afterwards. Answers what the words said
// was wrong, and in `asked` whether the core asked for them at all.
template <class TSettings, class TCore>
TStop RunWithWords(TWorkspace& ws, TCommandId id, typename TScriptWordsSource<TSettings>::TParse parse, TCore core,
                   bool* asked = nullptr) {
  auto source = std::make_unique<TScriptWordsSource<TSettings>>(std::move(parse));
  TScriptWordsSource<TSettings>& words = *source;
  std::unique_ptr<TAnySettingsSource> before = ws.TakeSettingsSource(id);
  ws.RegisterSettingsSource(id, std::move(source));
  struct TRestore {
    TWorkspace& ws;
    TCommandId id;
    std::unique_ptr<TAnySettingsSource>& before;
    ~TRestore() { ws.RegisterSettingsSource(id, std::move(before)); }
  } restore{ws, id, before};
  core();
  if (asked) *asked = words.Asked();
  return words.Stop();
}

}  // namespace qm::app
