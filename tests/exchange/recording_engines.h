#pragma once
// Engine test double.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/engines.h"

namespace qm::exchange {

// A test double: registers itself for given entry points, records each call
// and answers scripted results (default: the success value of the entry point).
class RecordingEngines {
 public:
  struct Call {
    std::string library;
    int ordinal;
    EngineArgs args;
  };
  explicit RecordingEngines(EngineRegistry& registry) : registry_(registry) {}
  ~RecordingEngines();
  void Install(std::string_view library, int ordinal);
  void InstallAll();
  void SetResult(std::string_view library, int ordinal, std::int32_t result);
  const std::vector<Call>& Calls() const { return calls_; }

 private:
  EngineRegistry& registry_;
  std::vector<Call> calls_;
  std::map<std::pair<std::string, int>, std::int32_t, std::less<>> results_;
  std::vector<std::pair<std::string, int>> installed_;
};

}  // namespace qm::exchange
