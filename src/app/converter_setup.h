#pragma once
// The format converter as a program registers it: its settings come from
// the configuration at every call, so a reload of the configuration applies.
#include <string>

#include "exchange/formats/converter.h"
#include "platform/palette.h"

namespace qm::app {

struct TConfig;

// The converter's settings from the configuration, the colour table and
// the mail box in use.
exchange::formats::TConvertSettings ConverterSettings(const TConfig& config, const platform::ColorTable& colors,
                                                      std::string mailDir);

// Registers every converter ordinal with the process's engines.
void RegisterConverterEngine(exchange::formats::TConvertSettingsSupplier supplier);
// Takes them away again (a headless session that ends).
void UnregisterConverterEngine();

}  // namespace qm::app
