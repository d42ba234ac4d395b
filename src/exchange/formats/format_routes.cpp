/*
 * Maps each foreign FileKind to the converter route that imports it and the one that exports it,
 * with the failure code each route reports. Lookup is a linear scan of a small constant table. A
 * kind with no entry, or a direction left as {}, gives a route with ordinal 0, meaning the
 * converter does not go that way.
 */
#include "exchange/formats/format_routes.h"

#include "exchange/formats/converter.h"
#include "persist/drawing_file.h"

namespace qm::exchange::formats {

namespace {

// Holds one table row: a file kind with its import route and its export route.
struct TKindRoutes {
  FileKind kind;
  TConverterRoute import, export_;
};

// 7, SVG, is ours.
constexpr TKindRoutes kRoutes[] = {
    {FileKind::Dxf, {kDxfImport, kLoadDxfFailed}, {kDxfExport, kSaveDxfFailed}},
    {FileKind::Hpgl, {kHpglImport, kLoadHpglFailed}, {kHpglExport, kSaveHpglFailed}},
    {FileKind::Eps, {kEpsImport, kLoadEpsFailed}, {}},
    {FileKind::Cnc, {kCncImport, kLoadCncFailed}, {}},
    {FileKind::Rlf, {kRlfImport, kLoadRlfFailed}, {}},
    {FileKind::Svg, {kSvgImport, kLoadSvgFailed}, {kSvgExport, kSaveSvgFailed}},
};

}  // namespace

TConverterRoute ImportRouteOf(FileKind kind) {
  for (const TKindRoutes& r : kRoutes)
    if (r.kind == kind) return r.import;
  return {};
}

TConverterRoute ExportRouteOf(FileKind kind) {
  for (const TKindRoutes& r : kRoutes)
    if (r.kind == kind) return r.export_;
  return {};
}

}  // namespace qm::exchange::formats
