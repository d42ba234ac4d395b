#include "cam/regions.h"

#include <algorithm>
#include <map>

#include "common/common_objects.h"

namespace qm::cam {

void ToOutputUnits(TCommonGalaxy& galaxy, double scale, TOrigin origin) {
  if (scale != 1) galaxy.Scale(scale);
  galaxy.RecalcExtent(false, false);
  if (origin == TOrigin::LowerLeft && galaxy.GroupTotal() > 0) {
    Vec3f min, max;
    galaxy.GetExtent(min, max);
    galaxy.Translate(-static_cast<double>(min.x), -static_cast<double>(min.y), 0);
    galaxy.RecalcExtent(false, false);
  }
}

ClipperLib::Paths RegionOf(const exchange::TBridge& bridge, const std::vector<exchange::TFlatPath>& closed) {
  ClipperLib::Paths all;
  std::map<std::int32_t, ClipperLib::Paths> characters;
  for (const exchange::TFlatPath& p : closed) {
    if (p.tag > 0) characters[p.tag].push_back(bridge.ToClipper(p));
    else all.push_back(bridge.ToClipper(p));
  }
  for (auto& [tag, paths] : characters) {
    if (paths.size() == 1) {
      all.push_back(std::move(paths.front()));
      continue;
    }
    ClipperLib::Paths united;
    if (exchange::NormaliseRegion(paths, ClipperLib::pftNonZero, united))
      all.insert(all.end(), united.begin(), united.end());
  }
  ClipperLib::Paths region;
  if (!all.empty()) exchange::NormaliseRegion(all, ClipperLib::pftEvenOdd, region);
  return region;
}

TCamResult BuildGeometry(const TCommonGalaxy& galaxy, double tolerance, double addedDistance, TCamGeometry& out) {
  const std::int32_t prepared = out.bridge.Prepare(galaxy, tolerance / 2, addedDistance);
  if (prepared != exchange::kEngineOk)
    return TCamResult::Fail(TCamStatus::BadGeometry,
                            "The geometry cannot be cut: coordinates out of range, not finite, or of zero size");
  out.groups.clear();
  out.regions.clear();
  for (const auto& group : galaxy.Groups()) {
    exchange::TFlatGroup flat;
    if (out.bridge.Flatten(*group, flat) != exchange::kEngineOk)
      return TCamResult::Fail(TCamStatus::TooMuchWork, "The geometry has too many vertices to cut");
    out.regions.push_back(RegionOf(out.bridge, flat.closed));
    out.groups.push_back(std::move(flat));
  }
  return {};
}

}  // namespace qm::cam
