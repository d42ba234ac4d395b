#include "app/converter_setup.h"

#include "app/config.h"
#include "app/layer_colors.h"

namespace qm::app {

namespace fmt = exchange::formats;

fmt::TConvertSettings ConverterSettings(const TConfig& config, const platform::ColorTable& colors,
                                        std::string mailDir) {
  fmt::TConvertSettings s;
  s.mailDir = std::move(mailDir);
  s.unitFactor = config.UnitFactor > 0 ? config.UnitFactor : 1;
  s.chainTolerance = config.ChainTolerance;
  for (const platform::Rgb& c : colors.Entries())
    s.palette.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
  s.newLayerColor = ChooseNewLayerColor(0, config.ScreenColorIndex, colors.Count(), false).layerColor;
  return s;
}

void RegisterConverterEngine(fmt::TConvertSettingsSupplier supplier) {
  fmt::RegisterConverter(exchange::Engines(), std::move(supplier));
}

void UnregisterConverterEngine() {
  for (int ordinal : {fmt::kDxfImport, fmt::kRlfImport, fmt::kEpsImport, fmt::kHpglImport, fmt::kHpglExport,
                      fmt::kCncImport, fmt::kDxfExport, fmt::kSvgImport, fmt::kSvgExport})
    exchange::Engines().Unregister(exchange::kVekConv, ordinal);
  fmt::Converter().SetSettings(nullptr);
}

}  // namespace qm::app
