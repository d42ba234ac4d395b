#pragma once
// SVG drawings in and out.
//
// Reading (expat, with no external entities and its amplification limits
// on; path data by hand) takes path, line, polyline, polygon, rect, circle,
// ellipse and use within nested svg and g, applies transform lists, honours
// display:none and visibility:hidden, and counts what it skips (text,
// images, clips, masks, style sheets, unknown elements). Coordinates become
// millimetres through the root's width, height and viewBox (px at
// options.svgDpi; mm, cm, in, pt, pc), with y flipped about the user-space
// origin: user point (u, v) lands at (u·s, −v·s). A top-level g with
// inkscape:groupmode="layer" names its layer; elements outside layers take
// the file's name. Each layer holds one colour (the stroke, else the fill);
// further colours in it make layers "NAME #rrggbb". Circular arcs under a
// similarity transform stay exact; other curves become arcs and lines
// within options.curveTolerance. A path with an error keeps its part
// before the error and the error is reported as a warning. Depth,
// element, use-expansion and segment counts are bounded, and use cycles
// are skipped with a warning.
//
// Writing gives sizes in millimetres with y flipped, one inkscape layer g
// per group (stroked in the group's colour, fill="none", hairline), one
// path (M/L/A/Z) per chain and a circle per full circle.
#include "exchange/formats/foreign_model.h"

namespace qm::exchange::formats {

TConvertStatus ReadSvg(const std::filesystem::path& path, std::string_view bytes, const TReadOptions& options,
                       TForeignModel& model, TConvertReport& report);

TConvertStatus WriteSvg(const TCommonGalaxy& galaxy, const TWriteOptions& options, std::string& out,
                        TConvertReport& report);

}  // namespace qm::exchange::formats
