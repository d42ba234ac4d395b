// The stretch engine on arbitrary input: the first 100 bytes give the four
// envelope edges (for each: three points and a weight as Singles, any
// value), the rest is read as a mail-box file. The engine must answer a
// status, never crash, hang or write outside its result; a result must hold
// only finite points.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/engines/stretch_engine.h"

namespace {

float FloatAt(const std::uint8_t* data, std::size_t i) {
  float f = 0;
  std::memcpy(&f, data + 4 * i, 4);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kEdgeBytes = 4 * 7 * 4;
  if (size < kEdgeBytes) return 0;
  std::array<std::unique_ptr<qm::TCommonSpline>, 4> edges;
  std::array<const qm::TCommonSpline*, 4> ptrs{};
  for (std::size_t k = 0; k < 4; ++k) {
    const std::size_t b = 7 * k;
    edges[k] = std::make_unique<qm::TCommonSpline>(
        qm::Vec3f{FloatAt(data, b), FloatAt(data, b + 1), 0}, 0, FloatAt(data, b + 6),
        qm::Vec3f{FloatAt(data, b + 2), FloatAt(data, b + 3), 0}, qm::Vec3f{FloatAt(data, b + 4), FloatAt(data, b + 5), 0});
    ptrs[k] = edges[k].get();
  }
  const std::string_view rest(reinterpret_cast<const char*>(data) + kEdgeBytes, size - kEdgeBytes);
  qm::TCommonReadResult r = qm::ReadCommonGeometry(rest, true);
  if (!r.galaxy) return 0;
  // A small vertex budget keeps each input fast; the status for going
  // beyond it is part of what is checked.
  const qm::exchange::TStretchResult s = qm::exchange::StretchGalaxy(*r.galaxy, ptrs, 0.001, 1, 200000);
  if (s.status == qm::exchange::kEngineOk) {
    if (!s.galaxy) std::abort();
    for (const auto& g : s.galaxy->Groups()) {
      for (const auto& c : g->Root().Children()) {
        for (const auto& e : c->Entities()) {
          if (!std::isfinite(e->P1.x) || !std::isfinite(e->P1.y) || !std::isfinite(e->P2.x) ||
              !std::isfinite(e->P2.y))
            std::abort();
        }
      }
    }
    (void)qm::WriteCommonGeometry(*s.galaxy);
  } else if (s.galaxy) {
    std::abort();
  }
  return 0;
}
