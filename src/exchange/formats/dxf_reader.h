#pragma once
// The DXF reader: ASCII (R12 and older up to R2018) and binary files into
// layers of lines and bulge arcs in millimetres.
//
// Model-space LINE, ARC, CIRCLE, ELLIPSE, LWPOLYLINE, 2-D and 3-D POLYLINE
// and SPLINE are read, INSERTs expanded (nested, arrays, signed scales);
// everything else is skipped and counted by kind. Nothing is kept from a
// file that fails anywhere.
#include <cstdint>
#include <optional>
#include <string_view>

#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

// Bounds against hostile files.
inline constexpr int kDxfMaxInsertDepth = 32;
inline constexpr double kDxfMaxPieces = 20'000'000;
inline constexpr double kDxfMaxCoordinate = 1e12;

// Millimetres per file unit for a `$INSUNITS` code; a unitless file (0 or a
// code outside the table) counts in drawing units, `unitFactor` mm each.
double DxfUnitScale(int insunits, double unitFactor);
// The `$INSUNITS` code of a unit name ("mm", "in", "ft", "unitless", ...).
std::optional<int> DxfUnitCode(std::string_view name);
// The unit's short name for reports ("mm", "in", ..., "unitless").
std::string_view DxfUnitName(int insunits);

// 0xRRGGBB of an AutoCAD colour index 0..255 (the default colour table).
std::uint32_t DxfAciRgb(int aci);

TConvertStatus ReadDxf(const std::filesystem::path& path, std::string_view bytes, const TReadOptions& options,
                       TForeignModel& model, TConvertReport& report);

// DXF text an outside program wrote in millimetres (pstoedit's output for
// Postscript): read with the units forced to mm, whatever the file says.
TConvertStatus ReadDxfInMillimetres(const std::filesystem::path& path, std::string_view bytes,
                                    const TReadOptions& options, TForeignModel& model, TConvertReport& report);

}  // namespace qm::exchange::formats
