#pragma once
// The drawing the layout, view and editing benchmarks share.
#include <cstdint>
#include <memory>
#include <random>

#include "model/arc.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"

namespace qm::bench {

// n entities on a w × h sheet in `layers` layers: a third each lines (up to
// 25 long), circles (radius 0.5–20) and arcs.
inline std::unique_ptr<TCadLayout> MakeDrawing(int n, double w, double h, int layers, std::uint32_t seed = 42) {
  auto layout = std::make_unique<TCadLayout>();
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(0, w), y(0, h), len(-25, 25), r(0.5, 20), a(0, 6.283);
  for (int l = 0; l < layers; ++l) layout->AddLayer("", static_cast<std::int16_t>(l + 1));
  for (int i = 0; i < n; ++i) {
    TCadGroup* layer = layout->LayerAt(i % layers);
    const TPointD c{x(rng), y(rng)};
    switch (i % 3) {
      case 0: layer->InsertMember(std::make_unique<TCadLine>(c, TPointD{c.x + len(rng), c.y + len(rng)})); break;
      case 1: layer->InsertMember(std::make_unique<TCadCirc>(c, r(rng))); break;
      default: {
        TArcRec rec;
        rec.Center = c;
        rec.Radius = r(rng);
        rec.StartAngle = a(rng);
        rec.EndAngle = rec.StartAngle + 0.3 + a(rng) * 0.8;
        layer->InsertMember(std::make_unique<TCadArc>(0, nullptr, ofVisible, rec));
      }
    }
  }
  layout->UpdateExtents();
  return layout;
}

}  // namespace qm::bench
