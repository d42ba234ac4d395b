#pragma once
// Clearing an area with closed rings at one depth, as pocketing and the
// V-carve's flat bottoms do: region offsets (round joins), the test that
// keeps the tool down between two rings only where the straight link stays
// inside the area the tool centre may visit, and the cuts themselves.
#include <cstdint>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "cam/toolpath.h"
#include "exchange/engines/engine_geometry.h"

namespace qm::cam {

// The region (normalised: outer contours positive, holes negative) grown by
// `delta` integer units (< 0 shrinks), round joins within `arcTolerance`;
// normalised again.
ClipperLib::Paths OffsetRegion(const ClipperLib::Paths& region, double delta, double arcTolerance);

// The area of a normalised region (holes count negative).
double RegionArea(const ClipperLib::Paths& region);

// Whether the segment a–b lies inside the normalised area: it crosses none
// of its edges and its middle lies inside.
bool SegmentInside(const ClipperLib::Paths& area, const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b);

// Cuts each closed ring in turn at height z, starting at its vertex nearest
// the tool. From the end of one cut to the start of the next the tool stays
// at z when the straight link lies inside `area` (and it is already at z);
// otherwise it lifts. Answers the rings cut.
int CutRings(TToolpathBuilder& builder, const exchange::TBridge& bridge, const ClipperLib::Paths& rings, double z,
             const ClipperLib::Paths& area, std::int32_t chain);

// A run of cuts: from its first point (reached by a rapid and a plunge,
// or by staying down when the tool is already there) along the rest.
void CutRun(TToolpathBuilder& builder, const std::vector<TPoint3>& run, std::int32_t chain);

// The XY length of the rapids after the first cut (the approach left out).
double TravelAfterFirstCut(const std::vector<TMove>& moves);

// "6 mm", "0.25 in": a length as messages show it.
std::string FormatLength(double value, bool inches);

}  // namespace qm::cam
