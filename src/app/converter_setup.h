#pragma once
// The engines as a front end registers them (the window and a script
// session alike): the built-in engines, the envelope stretch and the format
// converter, each reading its context at every call, so a reload of the
// configuration applies.
#include <string>

#include "exchange/engines.h"
#include "exchange/engines/engine_context.h"
#include "exchange/formats/converter.h"
#include "platform/palette.h"

namespace qm::app {

struct TConfig;

// The converter's settings from the configuration, the colour table and
// the mail box in use.
exchange::formats::TConvertSettings ConverterSettings(const TConfig& config, const platform::ColorTable& colors,
                                                      std::string mailDir);

// What the program's engines read: the mail box, chain tolerance and unit
// factor of their workspace at each call, and the converter that answers
// the converter's ordinals (it must outlive the registration).
struct TProgramEngineContext {
  exchange::TEngineContextSupplier engines;
  exchange::formats::TConverter* converter = nullptr;
};

// Registers every engine the program has into `registry`.
void RegisterProgramEngines(exchange::EngineRegistry& registry, const TProgramEngineContext& context);

}  // namespace qm::app
