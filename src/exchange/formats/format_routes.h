#pragma once
// The converter's side of the format table (persist/file_formats.h): for
// each foreign kind, the ordinal that imports or exports it and the result
// code its failure gives (the codes of persist/drawing_file.h, which the
// window shows as its file messages).
#include "persist/file_formats.h"

namespace qm::exchange::formats {

struct TConverterRoute {
  int ordinal = 0;  // 0: the converter does not go this way
  int failure = 0;  // the load or save result of a failed conversion
};

TConverterRoute ImportRouteOf(FileKind kind);
TConverterRoute ExportRouteOf(FileKind kind);

}  // namespace qm::exchange::formats
