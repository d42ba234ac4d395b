#pragma once
// HPGL and HP-GL/2 plot files, 40 plotter units per millimetre.
//
// Reading draws IN, DF, SP (pen n becomes the layer "Pen n" of colour n),
// PU, PD, PA, PR, AA, AR, BZ, BR, CI (a closed path of two half arcs), EA
// and ER (closed rectangles) and decoded PE; applies IP, SC (all forms) and
// RO; skips LB text up to its terminator (DT). EW, WG, RA, RR, PM and IR
// fail the import, naming the command; other commands are skipped and
// counted. Numbers of more than 20 digits, coordinates beyond ±2^30 and an
// unterminated label are errors at their byte offset.
//
// Writing gives IN, then SP n per group and PU x,y;PD ...; per chain in
// integer plotter units, arcs flattened to a sagitta of at most one unit,
// and PU;SP0; at the end.
#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

inline constexpr double kHpglUnitsPerMm = 40;

TConvertStatus ReadHpgl(const std::filesystem::path& path, std::string_view bytes, const TReadOptions& options,
                        TForeignModel& model, TConvertReport& report);

TConvertStatus WriteHpgl(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                         TConvertReport& report);

}  // namespace qm::exchange::formats
