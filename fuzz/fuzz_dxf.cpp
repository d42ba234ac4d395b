// The DXF reader on arbitrary bytes, ASCII or binary (a first byte of 1
// puts the binary sentinel before the rest): it must answer a status, never
// crash, hang or read out of bounds. What it reads goes through the
// converter's chaining and the R12 writer, whose output must read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/formats/converter.h"
#include "exchange/formats/dxf_reader.h"
#include "exchange/formats/dxf_writer.h"

using namespace qm::exchange::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty() && bytes[0] == '\x01')
    bytes = std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + bytes.substr(1);
  TForeignModel model;
  TConvertReport report;
  if (ReadDxf({}, bytes, {}, model, report) != TConvertStatus::Ok) {
    if (report.message.empty()) std::abort();  // a failure always says why
    return 0;
  }
  TConvertSettings settings;
  qm::TCommonGalaxy galaxy(0, qm::kCommonVersionExport);
  TConvertReport chained;
  if (ModelToGalaxy(model, settings, 0.001, galaxy, chained) != TConvertStatus::Ok) return 0;
  std::string dxf;
  TConvertReport written;
  if (WriteDxf(galaxy, {}, dxf, written) != TConvertStatus::Ok) return 0;
  TForeignModel again;
  TConvertReport reread;
  const TConvertStatus s = ReadDxf({}, dxf, {}, again, reread);
  // Our own output always reads; it may hold nothing when every piece
  // vanished in single precision.
  if (s != TConvertStatus::Ok && s != TConvertStatus::NothingConvertible) std::abort();
  return 0;
}
