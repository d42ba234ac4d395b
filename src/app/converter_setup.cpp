/*
 * Builds the format converter's settings from the configuration and colour table, and registers
 * the program's engines (built-in, stretch and, when given, the converter) into one registry.
 */
#include "app/converter_setup.h"

#include "app/config.h"
#include "app/layer_colors.h"
#include "exchange/engines/builtin_engines.h"
#include "exchange/engines/stretch_engine.h"

namespace qm::app {

namespace fmt = exchange::formats;

fmt::TConvertSettings ConverterSettings(const TConfig& config, const platform::ColorTable& colors,
                                        std::string mailDir) {
  fmt::TConvertSettings s;
  s.mailDir = std::move(mailDir);
  // A zero or negative unit factor in the configuration falls back to 1, so the converter never
  // scales by zero or flips sign.
  s.unitFactor = config.UnitFactor > 0 ? config.UnitFactor : 1;
  s.chainTolerance = config.ChainTolerance;
  for (const platform::Rgb& c : colors.Entries())
    s.palette.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
  s.newLayerColor = ChooseNewLayerColor(0, config.ScreenColorIndex, colors.Count(), false).layerColor;
  return s;
}

void RegisterProgramEngines(exchange::EngineRegistry& registry, const TProgramEngineContext& context) {
  exchange::RegisterBuiltinEngines(registry, context.engines);
  exchange::RegisterStretchEngine(registry, context.engines);
  // Without a converter its ordinals get no engine in the registry.
  if (context.converter) fmt::RegisterConverter(registry, *context.converter);
}

}  // namespace qm::app
