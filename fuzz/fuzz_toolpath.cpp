// A mail-box galaxy read from arbitrary bytes and fuzzed settings through
// the toolpath operations: each answers a result code, never crashes or
// hangs, and every program made reads back and keeps the safety rules (a
// rapid changes XY only at the safe height and never descends below it, no
// move goes below the deepest allowed, every cutting point lies within the
// geometry's extents grown by the tool's cutting radius).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "cam/estimate.h"
#include "cam/gcode_reader.h"
#include "cam/program.h"
#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "fuzz_reader.h"

namespace {

using qm::fuzz::TReader;

[[noreturn]] void Broken(const char* rule, const std::string& program) {
  std::fprintf(stderr, "toolpath breaks a rule: %s\n%s", rule, program.c_str());
  std::abort();
}

// The extent of every entity of every chain, nested ones included: a
// file's stored extents (galaxy, group, chain) are bytes like any other and
// cover only the top-level chains once recomputed.
void CutExtent(const qm::TCommonGalaxy& g, qm::Vec3f& mn, qm::Vec3f& mx) {
  mn = qm::kEmptyMin;
  mx = qm::kEmptyMax;
  std::vector<const qm::TCommonChain*> stack;
  for (const auto& group : g.Groups()) stack.push_back(&group->Root());
  while (!stack.empty()) {
    const qm::TCommonChain* c = stack.back();
    stack.pop_back();
    for (const auto& e : c->Entities()) {
      if (!qm::IsEntityKind(e->Kind)) continue;
      qm::Vec3f a, b;
      e->GetExtent(a, b);
      mn = {std::min(mn.x, a.x), std::min(mn.y, a.y), std::min(mn.z, a.z)};
      mx = {std::max(mx.x, b.x), std::max(mx.y, b.y), std::max(mx.z, b.z)};
    }
    for (const auto& kid : c->Children()) stack.push_back(kid.get());
  }
}

void CheckProgram(const qm::cam::TProgram& p, const qm::cam::TToolpathSettings& s, qm::TCommonGalaxy& g) {
  using namespace qm::cam;
  TGcodeProgram back;
  if (!ReadGcode(p.text, back).ok()) Broken("the program does not read back", p.text);
  const double safe = *s.safeZ, slack = 2e-4 * std::max(1.0, safe);
  const double deepest = std::min(s.DeepestAllowed(), s.op == TCamOp::VCarve ? s.tool.ConeHeight() : 1e300);
  qm::Vec3f mn, mx;
  CutExtent(g, mn, mx);
  const double grow = s.tool.CuttingRadius(deepest) + s.tolerance + 1e-3 * std::max(1.0, double(mx.x - mn.x));
  TPoint3 pos{0, 0, safe};
  bool first = true;
  for (const TMove& m : back.moves) {
    if (first) pos = {0, 0, m.end.z}, first = false;
    if (m.end.z < -deepest - slack) Broken("below the deepest allowed", p.text);
    if (m.kind == TMoveKind::Rapid) {
      const bool across = m.end.x != pos.x || m.end.y != pos.y;
      if (across && (pos.z < safe - slack || m.end.z < safe - slack)) Broken("a rapid across below safe Z", p.text);
      if (m.end.z < pos.z && m.end.z < safe - slack) Broken("a rapid down below safe Z", p.text);
    } else {
      auto inside = [&](double x, double y) {
        if (x < mn.x - grow || x > mx.x + grow || y < mn.y - grow || y > mx.y + grow)
          Broken("a cut outside the grown extents", p.text);
      };
      inside(m.end.x, m.end.y);
      if (m.kind != TMoveKind::Linear) {
        qm::TPointD ext[4];
        const int n = ArcExtremes({pos.x, pos.y}, {m.end.x, m.end.y}, m.centre, m.kind == TMoveKind::ArcCcw, ext);
        for (int k = 0; k < n; ++k) inside(ext[k].x, ext[k].y);
      }
    }
    pos = m.end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qm::cam;
  // 64 bytes of settings, then the galaxy.
  constexpr std::size_t kSettingsBytes = 64;
  if (size < kSettingsBytes) return 0;
  TReader r{data, kSettingsBytes};
  TToolpathSettings s;
  const auto bits = r.Take<std::uint32_t>();
  s.op = static_cast<TCamOp>(bits % 4);
  s.side = static_cast<TProfileSide>((bits >> 1) % 3);
  s.direction = static_cast<TCutDirection>((bits >> 3) % 5);
  s.tool.kind = static_cast<TToolKind>((bits >> 6) % 3);
  s.dialect = (bits >> 8) & 1 ? TDialect::LinuxCnc : TDialect::Grbl;
  s.arcs = ((bits >> 9) & 1) == 0;
  s.order = (bits >> 10) & 1 ? TCutOrder::Drawing : TCutOrder::Optimize;
  s.origin = (bits >> 11) & 1 ? TOrigin::LowerLeft : TOrigin::Drawing;
  s.units = static_cast<TOutputUnits>((bits >> 12) % 3);
  s.tool.diameter = r.Between(0, 20);
  s.tool.angle = r.Between(0, 180);
  s.tool.tip = r.Between(0, 2);
  s.depth = r.Between(0, 10);
  if ((bits >> 14) & 1) s.maxDepth = r.Between(0, 10);
  if ((bits >> 15) & 1) s.stepdown = r.Between(0, 5);
  s.tabs = static_cast<std::int32_t>((bits >> 16) % 6);
  if ((bits >> 19) & 1) s.stepover = r.Between(0, 1);
  s.tabWidth = r.Between(0, 10);
  s.tabHeight = r.Between(0, 5);
  s.feed = r.Between(0, 5000);
  s.plunge = r.Between(0, 1000);
  s.spindle = r.Between(0, 30000);
  s.safeZ = r.Between(0, 20);
  s.tolerance = r.Between(0.001, 0.5);
  s.maxMoves = 100'000;
  // Now and then one value not finite: refused before any work.
  const auto poison = r.Take<std::uint8_t>();
  const bool poisoned = poison >= 0xf0;
  if (poisoned) {
    const double bad = poison & 1 ? std::nan("") : (poison & 2 ? -1.0 : 1.0) * HUGE_VAL;
    double* fields[] = {&s.tool.diameter, &s.depth, &s.tolerance, &s.dwell,
                        &*s.feed, &*s.plunge, &*s.spindle, &*s.safeZ};
    *fields[(poison >> 1) % std::size(fields)] = bad;
  }
  const qm::TCommonReadResult in = qm::ReadCommonGeometry(
      std::string_view(reinterpret_cast<const char*>(data + kSettingsBytes), size - kSettingsBytes), true);
  if (!in.galaxy || in.galaxy->CountEntities() > 2000) return 0;
  TProgram program;
  const double unit = (bits >> 20) & 1 ? 25.4 : 1;
  const TCamResult result = MakeProgram(*in.galaxy, unit, s, program);
  if (!result.ok()) {
    if (result.message.empty()) std::abort();
    return 0;
  }
  if (poisoned) Broken("a value not finite was taken", program.text);
  CheckProgram(program, s, *in.galaxy);
  return 0;
}
