// The version-4 ".cad" drawing's reader: its layer table, then groups of
// fixed-size entity records of which lines and arcs are read.
#include <algorithm>
#include <cmath>

#include "persist/drawing_file.h"
#include "persist/drawing_records.h"

namespace qm {

using namespace drawing_records;

namespace {

TLoadReport ParseV4Into(std::string_view bytes, TLoadedDrawing& out) {
  out = TLoadedDrawing{};
  TDrawingReader r(bytes);
  float version = 0;
  if (TLoadReport rep = ReadVersion(r, version); rep.result != kLoadOk) return rep;
  if (!(version < kVersion5)) return Fail(r, kLoadBadStructure, "not a version-4 drawing");
  out.version = version;
  r.version = version;

  // Layer table.
  r.Int16();
  std::int16_t active = r.Int16();
  r.Int16();
  std::int16_t layerCount = r.Int16();
  r.Int16();
  r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the layer table is damaged");
  constexpr std::size_t kLayerBytes = 2 + 2 + 4 + 16 + 41;
  if (layerCount < 0 || static_cast<std::size_t>(layerCount) > r.Remaining() / kLayerBytes) {
    r.Fail(StreamError::BadCount);
    return Fail(r, kLoadBadStructure, "the layer table is damaged");
  }
  for (int i = 0; i < layerCount; ++i) {
    r.Int16();
    int color = std::max(0, r.Int16() - 1);
    r.Int16();
    r.Int16();
    r.Double();
    r.Double();
    std::string name = r.FixedName(41);
    if (!r.ok()) return Fail(r, kLoadBadStructure, "a layer name is damaged");
    auto layer = std::make_unique<TCadGroup>(nullptr, static_cast<std::int16_t>(color), name);
    layer->SetLayer(static_cast<std::int16_t>(i));
    out.layers.push_back(std::move(layer));
  }
  auto clampLayer = [&](int index) {
    if (out.layers.empty()) return -1;
    if (index < 0 || index >= static_cast<int>(out.layers.size())) return static_cast<int>(out.layers.size()) - 1;
    return index;
  };

  // Entity section.
  r.Int16();
  r.Int32();
  r.Int16();
  r.Int16();
  r.Int16();
  std::int16_t groups = r.Int16();
  r.Int16();
  r.Int16();
  if (!r.ok()) return Fail(r, kLoadBadStructure, "the entity section is damaged");
  constexpr std::size_t kEntityBytes = 30;
  if (groups < 0 || static_cast<std::size_t>(groups) > r.Remaining() / 8) {
    r.Fail(StreamError::BadCount);
    return Fail(r, kLoadBadStructure, "the entity section is damaged");
  }
  for (int g = 0; g < groups; ++g) {
    r.Int16();
    std::int16_t count = r.Int16();
    r.Int16();
    r.Int16();
    if (!r.ok()) break;
    if (count < 0 || static_cast<std::size_t>(count) > r.Remaining() / kEntityBytes) {
      r.Fail(StreamError::BadCount);
      break;
    }
    for (int e = 0; e < count && r.ok(); ++e) {
      r.Int16();
      std::int16_t type = r.Int16();
      r.Skip(16);
      r.Int32();
      r.Skip(2);
      std::int16_t layerIndex = r.Int16();
      r.Int16();
      if (!r.ok()) break;
      std::unique_ptr<TCadObj> entity;
      bool usable = true;  // false: dropped and counted
      if (type == 1) {
        TPointD p1{r.Single(), r.Single()};
        TPointD p2{r.Single(), r.Single()};
        usable = Finite(p1) && Finite(p2);
        if (r.ok() && usable) entity = std::make_unique<TCadLine>(0, nullptr, ofVisible, p1, p2);
      } else if (type == 2) {
        TPointD c{r.Single(), r.Single()};
        double radius = r.Single();
        r.UInt8();
        double start = r.Single(), end = r.Single();
        r.UInt8();
        // An arc of radius 0 has no shape: dropped like one with a
        // non-finite number, and counted.
        usable = Finite(c) && std::isfinite(radius) && std::isfinite(start) && std::isfinite(end) && radius != 0;
        if (r.ok() && usable) {
          TArcRec rec;
          rec.Center = c;
          rec.Radius = radius;
          rec.AngleUnit = ArcAngleUnit::Radians;
          rec.StartAngle = start;
          rec.EndAngle = end;
          // A full turn cannot be an arc entity: it is a circle. The sweep is
          // tested first, since the bulge of a full turn comes out as 0. A
          // full turn: equal angles, an end one or more whole turns from the
          // start, or a sweep so near 2π that the bulge would overflow. A
          // tiny sweep is a (tiny) arc.
          const double turns = std::round((end - start) / TwoPi);
          const bool fullTurn = IsEqual(start, end) ||
                                (turns != 0 && std::fabs(end - start - turns * TwoPi) <= kFullTurnTol) ||
                                Sweep(rec) >= TwoPi - kFullTurnTol;
          if (fullTurn) {
            entity = std::make_unique<TCadCirc>(0, nullptr, ofVisible, c, std::fabs(radius));
          } else {
            const double r0 = std::fabs(radius);
            TPointD p1{c.x + r0 * std::cos(start), c.y + r0 * std::sin(start)};
            TPointD p2{c.x + r0 * std::cos(end), c.y + r0 * std::sin(end)};
            entity = std::make_unique<TCadArc>(0, nullptr, ofVisible, p1, p2, BulgeFromArc(rec));
          }
        }
      }
      if (!r.ok()) break;
      if (!usable) {
        ++out.droppedEntities;
        continue;
      }
      int target = clampLayer(layerIndex);
      if (!entity || target < 0) continue;  // other types: skipped after the fixed fields
      out.activeLayer = static_cast<std::int16_t>(target);
      entity->SetLayer(static_cast<std::int16_t>(target));
      out.layers[static_cast<std::size_t>(target)]->InsertMember(std::move(entity));
    }
  }
  if (!r.ok()) return Fail(r, kLoadBadStructure, "an entity record is damaged");
  out.activeLayer = static_cast<std::int16_t>(clampLayer(active));
  return {};
}

}  // namespace

TLoadReport ParseCadV4(std::string_view bytes, TLoadedDrawing& out) { return ParseWhole(bytes, out, ParseV4Into); }

}  // namespace qm
