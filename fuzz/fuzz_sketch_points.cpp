// The sketcher's point-list reader on arbitrary bytes, feeding a sketch: it
// must stop at a bad line with its number or hand on only finite points
// below 1e30, never crash or hang; whatever the sketch then hands over is
// finished (no zero-length element, no unknown arc shape).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "generators/sketch.h"
#include "generators/sketch_points.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the sketcher's settings.
  const std::uint8_t mode = data[0];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  qm::gen::TSketch sketch(mode & 15);
  if (mode & 16) sketch.SetMode(qm::gen::TSketchMode::Arc);
  if (mode & 32) sketch.SetSnap5(true);
  int n = 0;
  const auto r = qm::gen::ReadSketchPoints(in, [&](qm::TPointD p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) >= 1e30 || std::fabs(p.y) >= 1e30) std::abort();
    sketch.Click(p);
    // Every few points one of the buttons, as a user would.
    switch (++n % 7) {
      case 3: if (mode & 64) sketch.SetArcKind(qm::gen::TSketchArcKind::Tangent); break;
      case 5: if (mode & 128) sketch.Undo(); break;
      case 6: sketch.Move({p.y, p.x}); break;
      default: break;
    }
  });
  if (!r.ok && (r.line <= 0 || r.message.empty())) std::abort();
  if (r.ok && r.count != n) std::abort();
  sketch.CloseShape();
  const auto galaxy = sketch.Finish();
  for (const auto& g : galaxy->Groups()) {
    for (const auto& chain : g->Root().Children()) {
      if (chain->Entities().empty()) std::abort();
      for (const auto& e : chain->Entities()) {
        if (e->Tag != 0) std::abort();
        if (e->ClassKind() == qm::kCommonArc &&
            !(std::fabs(static_cast<const qm::TCommonArc&>(*e).Bulge) < 1073741824.0f))
          std::abort();
      }
    }
  }
  return 0;
}
