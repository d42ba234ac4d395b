// The offset engine: grown or shrunk regions, one-sided curves of open chains.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include <geos_c.h>

#include "exchange/engines/engine_cores.h"

namespace qm::exchange {

// The float at byte 16 of paramsB is halved, so 10.0f gives a distance of 5. paramsA[0] equal to 1
// picks the right side, and a non-zero paramsA[3] picks mitred joins.
TOffsetRequest OffsetRequestOf(const std::uint8_t* paramsA, const std::uint8_t* paramsB) {
  TOffsetRequest r;
  float twice = 0;
  std::memcpy(&twice, paramsB + 16, sizeof twice);
  r.distance = static_cast<double>(twice) / 2;
  r.right = paramsA[0] == 1;
  r.sharp = paramsA[3] != 0;
  return r;
}

namespace {

// A GEOS context for one call.
class TGeos {
 public:
  // GEOS_init_r may answer null, so the destructor finishes only a real handle; copying is deleted
  // so that the handle is finished once.
  TGeos() : h_(GEOS_init_r()) {}
  ~TGeos() {
    if (h_) GEOS_finish_r(h_);
  }
  TGeos(const TGeos&) = delete;
  TGeos& operator=(const TGeos&) = delete;
  GEOSContextHandle_t get() const { return h_; }

 private:
  GEOSContextHandle_t h_;
};

// The reentrant destroy call needs the context, so the deleter carries it along with the geometry.
struct TGeomDeleter {
  GEOSContextHandle_t h;
  void operator()(GEOSGeometry* g) const {
    if (g) GEOSGeom_destroy_r(h, g);
  }
};
using TGeomPtr = std::unique_ptr<GEOSGeometry, TGeomDeleter>;

// The one-sided offset of an open path (width > 0: left of travel), as
// polylines in drawing units. False when the library fails.
bool OpenOffset(const TGeos& geos, const TFlatPath& path, TPointD centre, double width, bool sharp, double e,
                std::vector<std::vector<TPointD>>& out) {
  GEOSContextHandle_t h = geos.get();
  GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(path.pts.size()), 2);
  if (!seq) return false;
  for (std::size_t i = 0; i < path.pts.size(); ++i)
    GEOSCoordSeq_setXY_r(h, seq, static_cast<unsigned>(i), path.pts[i].x - centre.x, path.pts[i].y - centre.y);
  TGeomPtr line(GEOSGeom_createLineString_r(h, seq), TGeomDeleter{h});
  if (!line) return false;
  const double d = std::fabs(width);
  // A step of 2·acos(1 − e/d) on a circle of radius d leaves a sagitta of e. For example, with d =
  // 1 and e = 0.001 the step is 0.0894 rad, giving ceil(1.5708/0.0894) = 18 segments per quadrant.
  // When e > 2d the argument is clamped to −1 and the count becomes 1; the upper clamp bounds the
  // work when e/d is tiny.
  const double step = 2 * std::acos(std::max(-1.0, 1 - e / d));
  int quadrants = step > 0 ? static_cast<int>(std::ceil((Pi / 2) / step)) : 1;
  quadrants = std::clamp(quadrants, 1, 10000);
  TGeomPtr curve(GEOSOffsetCurve_r(h, line.get(), width, quadrants,
                                   sharp ? GEOSBUF_JOIN_MITRE : GEOSBUF_JOIN_ROUND, 10.0),
                 TGeomDeleter{h});
  if (!curve) return false;
  const int parts = GEOSGetNumGeometries_r(h, curve.get());
  for (int k = 0; k < parts; ++k) {
    const GEOSGeometry* part = GEOSGetGeometryN_r(h, curve.get(), k);
    // A result can hold several parts; parts that are not line strings, or that have fewer than
    // two points, are skipped.
    if (!part || GEOSGeomTypeId_r(h, part) != GEOS_LINESTRING) continue;
    const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(h, part);
    unsigned n = 0;
    if (!cs || !GEOSCoordSeq_getSize_r(h, cs, &n) || n < 2) continue;
    std::vector<TPointD> pts;
    pts.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
      double x = 0, y = 0;
      GEOSCoordSeq_getXY_r(h, cs, i, &x, &y);
      pts.push_back({x + centre.x, y + centre.y});
    }
    out.push_back(std::move(pts));
  }
  return true;
}

// True when no two paths' boxes meet: then every path is a region of its
// own, and orienting each one counter-clockwise is the even-odd region
// without a union. Gives up (false) when the sweep grows beyond a bounded
// number of box tests.
bool DisjointBoxes(const ClipperLib::Paths& paths) {
  struct Box {
    ClipperLib::cInt x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  boxes.reserve(paths.size());
  for (const auto& p : paths) {
    if (p.empty()) continue;
    Box b{p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (const auto& q : p) {
      b.x0 = std::min(b.x0, q.X);
      b.y0 = std::min(b.y0, q.Y);
      b.x1 = std::max(b.x1, q.X);
      b.y1 = std::max(b.y1, q.Y);
    }
    boxes.push_back(b);
  }
  // Boxes are swept in order of their left edge, and the inner loop stops at the first box that
  // starts past box i's right edge. Equal edges count as meeting. Running out of budget answers
  // false, which only sends the caller to the full union.
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  std::size_t budget = 64 * boxes.size() + 1024;
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size() && boxes[j].x0 <= boxes[i].x1; ++j) {
      if (budget-- == 0) return false;
      if (boxes[j].y0 <= boxes[i].y1 && boxes[i].y0 <= boxes[j].y1) return false;
    }
  return true;
}

TEngineOutput Offset(const TCommonGalaxy& in, const TOffsetRequest& request, double chainTolerance) {
  TEngineOutput out;
  // A distance of zero or less, or one that is not finite, answers kEngineNothing before the input
  // check. Prepare receives the distance so that the scale leaves room for the grown result.
  if (!(request.distance > 0) || !std::isfinite(request.distance)) return out;  // nothing
  TBridge bridge;
  out.status = bridge.Prepare(in, chainTolerance, request.distance);
  if (out.status != kEngineOk) return out;
  const double e = bridge.ChordError(), s = bridge.Scale();
  auto galaxy = NewResultGalaxy();
  TGeos geos;
  for (const auto& g : in.Groups()) {
    TFlatGroup flat;
    if ((out.status = bridge.Flatten(*g, flat)) != kEngineOk) return out;
    auto result = ResultGroupLike(*g);
    if (!flat.closed.empty()) {
      ClipperLib::Paths region = bridge.ToClipper(flat.closed);
      AssertClipperRange(region);
      // Boxes that are apart mean no path lies inside another, so making each one
      // counter-clockwise is enough. Otherwise the region is normalised from a copy, because its
      // input and output are the same vector.
      if (DisjointBoxes(region)) {
        for (auto& p : region)
          if (!ClipperLib::Orientation(p)) std::reverse(p.begin(), p.end());
      } else if (!NormaliseRegion(ClipperLib::Paths(region), ClipperLib::pftEvenOdd, region)) {
        out.status = kEngineLibraryFailure;
        return out;
      }
      // The arc tolerance e·S keeps round joins within the chord error in integer units.
      ClipperLib::ClipperOffset co(10.0, e * s);
      co.AddPaths(region, request.sharp ? ClipperLib::jtMiter : ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      ClipperLib::PolyTree tree;
      // Outer contours are positive, so a positive delta (right) grows the region and a negative
      // one (left) shrinks it.
      co.Execute(tree, (request.right ? 1 : -1) * request.distance * s);
      bridge.AddTree(tree, *result);
    }
    for (const TFlatPath& path : flat.open) {
      std::vector<std::vector<TPointD>> curves;
      // GEOS offsets to the left of travel for a positive width, so the right side passes a
      // negative width.
      if (!OpenOffset(geos, path, bridge.Centre(), request.right ? -request.distance : request.distance,
                      request.sharp, e, curves)) {
        out.status = kEngineLibraryFailure;
        return out;
      }
      for (const auto& c : curves) bridge.AddPolyline(c, false, *result);
    }
    // A group with no result is left out, and the chain count sums over the groups written.
    out.chains += AddIfNotEmpty(*galaxy, std::move(result));
  }
  out.status = out.chains > 0 ? kEngineOk : kEngineNothing;
  if (out.chains > 0) out.galaxy = std::move(galaxy);
  return out;
}

}  // namespace

TEngineOutput OffsetCore(const TCommonGalaxy& in, const TOffsetRequest& request, double chainTolerance) {
  try {
    return Offset(in, request, chainTolerance);
  } catch (...) {  // the libraries' exceptions and std::bad_alloc alike
    TEngineOutput out;
    out.status = kEngineLibraryFailure;
    return out;
  }
}

}  // namespace qm::exchange
