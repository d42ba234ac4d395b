/*
 * Implements the engine double: Install registers a closure per library and ordinal that appends
 * each call and answers with the result set by SetResult, else 1 for entry points whose rule is
 * Positive and 0 otherwise; only registrations that succeeded are remembered, and the destructor
 * unregisters exactly those.
 */
#include "exchange/recording_engines.h"

namespace qm::exchange {

RecordingEngines::~RecordingEngines() {
  for (const auto& [lib, ord] : installed_) registry_.Unregister(lib, ord);
}

void RecordingEngines::Install(std::string_view library, int ordinal) {
  std::string lib(library);
  // The result is looked up at call time, so SetResult works before or after Install.
  bool ok = registry_.Register(library, ordinal, [this, lib, ordinal](const EngineArgs& args) {
    calls_.push_back({lib, ordinal, args});
    auto it = results_.find({lib, ordinal});
    if (it != results_.end()) return it->second;
    const EngineSpec* spec = FindEngineSpec(lib, ordinal);
    return spec && spec->rule == SuccessRule::Positive ? 1 : 0;
  });
  if (ok) installed_.emplace_back(lib, ordinal);
}

void RecordingEngines::InstallAll() {
  for (const auto& spec : EngineTable()) Install(spec.library, spec.ordinal);
}

void RecordingEngines::SetResult(std::string_view library, int ordinal, std::int32_t result) {
  results_[{std::string(library), ordinal}] = result;
}

}  // namespace qm::exchange
