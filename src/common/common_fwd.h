#pragma once
// The common geometry objects: the exchange model for contour geometry that
// entities export into, the engines read and write and the mail-box files
// store.
namespace qm {

class TCommonGraphObj;
class TCommonArc;
class TCommonCircle;
class TCommonLine;
class TCommonPoint;
class TCommonSpline;
class TCommon5XLine;
class TCommonChain;
class TCommonGroup;
class TCommonGalaxy;

}  // namespace qm
