#pragma once
// The program's own engines behind the registry's entry points: offset,
// ridge, shadow, boolean combination and fill. Each reads its mail-box file,
// runs its core and replaces the file by the result (written whole through a
// temporary file; a failure leaves the input as it was).
#include <cstdint>
#include <string>

#include "exchange/engines.h"
#include "exchange/engines/engine_context.h"

namespace qm::exchange {

// Registers the built-in engines; each reads the context at every call.
void RegisterBuiltinEngines(EngineRegistry& registry, TEngineContextSupplier context);

// The wrappers, for tests: the engine's file in `context.mailDir`.
std::int32_t RunOffsetEngine(const TEngineContext& context, const OffsetArgs& args);
std::int32_t RunRidgeEngine(const TEngineContext& context);
std::int32_t RunShadowEngine(const TEngineContext& context, const ShadowArgs& args);
std::int32_t RunBooleanEngine(const TEngineContext& context, const CombineArgs& args);
std::int32_t RunFillEngine(const TEngineContext& context, const FillArgs& args);

}  // namespace qm::exchange
