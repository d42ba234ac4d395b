#pragma once
// The DXF writer: a common galaxy as an R12 (AC1009) ASCII file, the one
// version every cutter, laser and router program reads. Coordinates are in
// drawing units (R12 has no unit variable).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

// The nearest colour index to 0xRRGGBB; black and white are 7.
int NearestAci(std::uint32_t rgb);

// Layer names as R12 takes them: <>/\":;?*|=` become '_', at most 31
// characters, duplicates (in any case) numbered "_2", "_3", ..., an empty
// name "0". Answers the names in the order given.
std::vector<std::string> DxfLayerNames(const std::vector<std::string>& names);

TConvertStatus WriteDxf(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                        TConvertReport& report);

}  // namespace qm::exchange::formats
