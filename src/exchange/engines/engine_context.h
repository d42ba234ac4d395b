#pragma once
// What the built-in engines read from the configuration at each call. The
// program keeps one current (a reload of the configuration replaces it); the
// script runner uses its private session directory as the mail box.
#include <filesystem>
#include <functional>

#include "exchange/engines.h"

namespace qm::exchange {

struct TEngineContext {
  std::filesystem::path mailDir;
  double chainTolerance = 0.001;  // drawing units (Chain_Tol)
  double unitFactor = 1;         // millimetres per drawing unit
};

// Engines read the context through this supplier at every call, so a
// reload applies without registering again.
using TEngineContextSupplier = std::function<TEngineContext()>;

}  // namespace qm::exchange
