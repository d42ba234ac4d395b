// The common geometry file reader on arbitrary bytes: it must answer a
// result, never crash, hang or read out of bounds. What it reads must write
// back, read again and write again to the very same bytes, the geometry
// operations an import runs must survive whatever values it read, and the
// import into a fresh drawing must create and mark exactly what it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "common/conics.h"
#include "common/mailbox_file.h"
#include "exchange/mailbox_exchange.h"
#include "model/group.h"
#include "model/layout.h"

namespace {

struct NullBuffer : std::streambuf {
  int overflow(int c) override { return c; }
};

// The geometry an import and the exchange run over a file's chains, on at
// most a bounded number of entities per input.
void Exercise(qm::TCommonGalaxy& galaxy) {
  NullBuffer nb;
  std::ostream null(&nb);
  galaxy.Dump(null);
  int budget = 20000;
  for (const auto& group : galaxy.Groups()) {
    std::vector<qm::TCommonChain*> stack{&group->Root()};
    while (!stack.empty() && budget > 0) {
      qm::TCommonChain* c = stack.back();
      stack.pop_back();
      c->RecalcExtent();
      c->ComputeDirection();
      (void)c->Length();
      if (const qm::TCommonGraphObj* first = c->FirstEntity()) (void)c->Contains(first->GetStart());
      for (const auto& e : c->Entities()) {
        if (--budget <= 0) break;
        (void)e->PointAtLength(e->Length() / 2);
        if (auto* s = dynamic_cast<const qm::TCommonSpline*>(e.get())) {
          (void)qm::ConicToArcs(s->P1.D(), s->Control.D(), s->P2.D(), s->Weight, qm::TConicPrecision::Coarse);
        }
      }
      c->Join(0.001f);
      for (const auto& child : c->Children()) stack.push_back(child.get());
    }
  }
  galaxy.RecalcExtent(false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)qm::ReadCommonGeometry(bytes, false);
  qm::TCommonReadResult r = qm::ReadCommonGeometry(bytes, true);
  if (!r.galaxy) return 0;
  const std::string first = qm::WriteCommonGeometry(*r.galaxy);
  qm::TCommonReadResult again = qm::ReadCommonGeometry(first, true);
  if (!again.galaxy) std::abort();  // our own file did not read back
  if (qm::WriteCommonGeometry(*again.galaxy) != first) std::abort();
  {
    qm::TCadLayout layout;
    qm::TMarkGroup marked;
    const qm::exchange::TImportReport report = qm::exchange::ImportGalaxy(layout, *r.galaxy, marked);
    if (report.imported != (report.created > 0)) std::abort();
    if (report.created != layout.EntityCount() || report.created != marked.MemberCount()) std::abort();
  }
  Exercise(*r.galaxy);
  return 0;
}
