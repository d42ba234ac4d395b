#pragma once
// The format converter engine: foreign files into the mail-box file
// "mail.cnv" and "mail.cnv" into foreign files, called by ordinal.
//
// Import ordinals read the file (at most 1 GiB) through the format's reader,
// scale millimetres to drawing units, join the pieces of each layer into
// chains by their end points and write "mail.cnv"; export ordinals read
// "mail.cnv", turn it into the format's bytes and replace the target
// atomically. "mail.cnv" is deleted before every import and after every
// export, also after a failed one. Results: 0, or a TConvertStatus.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/engines.h"
#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

inline constexpr std::string_view kMailCnv = "mail.cnv";
inline constexpr std::uintmax_t kMaxInputBytes = std::uintmax_t{1} << 30;

// The converter's ordinals (9 and 10 are SVG, ours).
inline constexpr int kDxfImport = 1, kRlfImport = 3, kEpsImport = 4, kHpglImport = 5, kHpglExport = 6,
                     kCncImport = 7, kDxfExport = 8, kSvgImport = 9, kSvgExport = 10;

// What the converter reads from the configuration at each call.
struct TConvertSettings {
  std::filesystem::path mailDir;
  double unitFactor = 1;          // millimetres per drawing unit
  double chainTolerance = 0.001;  // drawing units; ordinal 1 passes its own
  double curveTolerance = 0.01;   // mm
  std::vector<std::uint32_t> palette;  // the colour table, 0xRRGGBB by index
  int newLayerColor = 1;               // for files that give no colour
  std::filesystem::path pstoedit;      // empty: looked up on PATH
  int timeoutSeconds = 60;
  std::vector<std::string> layers;     // source layers to import; empty: all
  std::string dxfUnits;                // forces the DXF units
  double svgDpi = 96;
  bool texts = true;                   // DXF: texts are read for the text import
};
using TConvertSettingsSupplier = std::function<TConvertSettings()>;

// One format's reader or writer under its ordinal.
struct TFormatEntry {
  int ordinal = 0;
  std::string format;  // "dxf", "hpgl", ...
  TForeignReader reader = nullptr;  // import ordinals
  TForeignWriter writer = nullptr;  // export ordinals
};

class TFormatTable {
 public:
  // Replaces an entry of the same ordinal.
  void Add(const TFormatEntry& entry);
  const TFormatEntry* Find(int ordinal) const;

 private:
  std::vector<TFormatEntry> entries_;
};

// Each format registers its ordinals.
void RegisterDxfFormat(TFormatTable& table);
void RegisterHpglFormat(TFormatTable& table);
void RegisterSvgFormat(TFormatTable& table);
void RegisterEpsFormat(TFormatTable& table);
// Every format this build reads or writes.
TFormatTable DefaultFormatTable();

// A model in millimetres as the galaxy "mail.cnv" holds: drawing units,
// chained per layer within `chainTolerance` (drawing units), names in
// Windows-1252 (40 characters at most), colours from the colour table.
TConvertStatus ModelToGalaxy(const TForeignModel& model, const TConvertSettings& settings, double chainTolerance,
                             TCommonGalaxy& galaxy, TConvertReport& report);

// One call of the engine.
std::int32_t Convert(const TFormatTable& table, int ordinal, const ConvertArgs& args,
                     const TConvertSettings& settings, TConvertReport& report);

// The engine as both programs register it: the settings are read from the
// supplier at every call, the last call's report is kept.
class TConverter {
 public:
  explicit TConverter(TConvertSettingsSupplier settings, TFormatTable table = DefaultFormatTable());
  std::int32_t Call(int ordinal, const ConvertArgs& args);
  const TConvertReport& LastReport() const { return last_; }
  // The texts of the last import (drawing units) for the text import.
  const std::vector<TForeignText>& LastTexts() const { return last_.texts; }
  TConvertSettings Settings() const { return settings_ ? settings_() : TConvertSettings{}; }
  void SetSettings(TConvertSettingsSupplier settings) { settings_ = std::move(settings); }

 private:
  TConvertSettingsSupplier settings_;
  TFormatTable table_;
  TConvertReport last_;
};

// Registers every converter ordinal with `registry`, answered by
// `converter` (which must outlive the registration; its report says why the
// last call failed).
void RegisterConverter(EngineRegistry& registry, TConverter& converter);
// Takes the converter's ordinals away again.
void UnregisterConverter(EngineRegistry& registry);

}  // namespace qm::exchange::formats
