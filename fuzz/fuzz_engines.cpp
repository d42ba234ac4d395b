// Every built-in engine core on a mail-box file read from arbitrary bytes,
// with fuzzed parameters, operation and distances: each must answer one of
// its statuses, never crash, hang or read out of bounds, and a success must
// come with a galaxy whose bytes read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/mailbox_file.h"
#include "fuzz_reader.h"
#include "exchange/engines/engine_cores.h"

namespace {

using qm::fuzz::TReader;

void Check(const qm::exchange::TEngineOutput& out) {
  using namespace qm::exchange;
  if (out.status < kEngineOk || out.status > kEngineLibraryFailure) std::abort();
  if ((out.status == kEngineOk) != static_cast<bool>(out.galaxy)) std::abort();
  if (out.galaxy) {
    const qm::TCommonReadResult back = qm::ReadCommonGeometry(qm::WriteCommonGeometry(*out.galaxy), true);
    if (back.result != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm::exchange;
  TReader r{data, size};
  const auto which = r.Take<std::uint8_t>();
  const auto op = r.Take<std::int8_t>();
  const auto flags = r.Take<std::uint8_t>();
  const auto a = static_cast<double>(r.Take<float>());
  const auto b = static_cast<double>(r.Take<float>());
  const auto c = static_cast<double>(r.Take<float>());
  double tolerance = static_cast<double>(r.Take<float>());
  if (!(std::fabs(tolerance) < 1e6)) tolerance = 0.001;
  const qm::TCommonReadResult in =
      qm::ReadCommonGeometry(std::string_view(reinterpret_cast<const char*>(r.p), r.n), true);
  if (!in.galaxy || in.galaxy->CountEntities() > 5000) return 0;
  const qm::TCommonGalaxy& g = *in.galaxy;
  switch (which % 5) {
    case 0: Check(OffsetCore(g, {a, (flags & 1) != 0, (flags & 2) != 0}, tolerance)); break;
    case 1: Check(RidgeCore(g, tolerance)); break;
    case 2: Check(ShadowCore(g, {1 + (flags & 1), a, b, c}, tolerance)); break;
    case 3: Check(BooleanCore(g, op, tolerance)); break;
    default: Check(FillCore(g, tolerance)); break;
  }
  return 0;
}
