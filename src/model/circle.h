#pragma once
// TCadCirc: a full circle; P1 is the centre, P2.x the radius (kept
// positive), P2.y 0.
//
// Prototype Kinds (the circle tools): 0 "Circle by 3 Points", 1 "Circle by
// 2 Points and Radius", 2 "Circle by Center and Radius", 3 "Circle by
// Center and Point on Edge".
#include "model/object.h"

namespace qm {

class TCadCirc : public TCadObj {
 public:
  enum Kinds : std::uint8_t { KindThreePoints = 0, KindPointsRadius = 1, KindCenterRadius = 2, KindCenterPoint = 3 };

  TCadCirc(std::int16_t layer, TCadObj* owner, std::uint16_t flags, TPointD center, double radius)
      : TCadObj(layer, owner, flags, center.x, center.y, std::fabs(radius), 0) {}
  // A free circle (no owner, layer 0, visible).
  TCadCirc(TPointD center, double radius) : TCadCirc(0, nullptr, ofVisible, center, radius) {}

  TPointD Center() const { return P1(); }
  double Radius() const { return P2().x; }
  void SetCircle(TPointD center, double radius) { SetPoints(center, {std::fabs(radius), 0}); }

  // ---- slots -----------------------------------------------------------------
  void DrawDirection(TCanvas& canvas, std::int16_t mode) override;
  void Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) override;
  void DrawNow(TCanvas& canvas) override { Draw(canvas, -666, 0); }
  std::int32_t DrawAnimated(TCanvas& canvas, std::int32_t phase) override;
  void Reverse() override {}
  double WindingAngle(double x, double y) const override;
  TBox GetExtents() const override;
  bool MatchEnd(TPointD, std::int16_t, double, TPointD&, std::int16_t&) const override { return false; }
  TPointD GetStartPoint() const override;
  TPointD GetEndPoint() const override;
  void SnapEnd(TPointD& p) const override;
  void SnapMid(TPointD& p) const override;
  TPointD SnapCenter() const override { return Center(); }
  bool Intersect(const TCadObj& other, TMOptions& markers, TPointD& first) const override;
  double DistanceTo(TPointD p) const override;
  std::unique_ptr<TCadObj> Clone() const override;
  TConstructResult Construct(TClicks fixed, TClicks tangent, TExList<TCadObj>& result, TPointD cursor,
                             TClicks normal, const TConstructInput& input) override;
  std::int32_t NormalFrom(TPointD p, TSegment& s1, TSegment& s2) const override;
  bool GetArcData(TArcRec& arc) const override;
  bool GetLineData(TSegment& seg) const override;
  void Edit(TEditHost& host, TEditGroup& container) override;
  // The trim, break and chamfer tools work on lines and arcs: a circle is
  // trimmed into arcs (TrimPieces), never split (0 pieces), chamfered (−4),
  // moved onto a chamfer line or a blend arc (it has no end to move) or cut
  // at a point (null).
  std::int16_t SplitBy(const TCadObj& other, TExList<TCadObj>& result) const override;
  std::int16_t TrimPieces(const TCadObj& other, TPointD cursor, TExList<TCadObj>& result) const override;
  std::int16_t ChamferLines(const TCadObj& other, double distance, TExList<TCadObj>& result) const override;
  bool SameAs(const TCadObj& other) const override;
  void Assign(const TCadObj& source) override;
  void ExtendTo(const TCadObj& blendArc) override;
  void TrimAt(const TCadObj& chamferLine, const TCadObj& other) override;
  bool InFrame(const TCanvas& frame, bool entirely) const override;
  void Transform(double dx, double dy, double factor) override;
  TBox TransformMeasured(double dx, double dy, double factor) override;
  // Equal |sx| and |sy| keep it a circle (0). Unequal ones make it an
  // ellipse: the arcs and lines that approximate it are appended to `group`
  // and counted (NotAvailable without a group).
  std::int32_t ScaleXY(TCadGroup* group, TMarkGroup* markGroup, double dx, double dy, double sx,
                       double sy) override;
  void Move(double dx, double dy) override;
  void Rotate(double cx, double cy, double angle) override;
  void Scale(double cx, double cy, double factor) override;
  void Mirror(double x1, double y1, double x2, double y2) override;
  // Two half-circle arcs of bulge 1, (cx + r, cy) → (cx − r, cy) and back:
  // a full counter-clockwise turn whichever way the chain runs.
  std::int32_t ExportCommon(TCommonChain& target) const override;
  bool IsOn(TPointD p, double tolerance) const override;
  double DistanceAlong(std::int32_t which, TPointD p) const override;
  // Not measured along a circle: its start point (= end point) and 0.
  double PointAtDistance(bool clamp, std::int32_t which, double d, TPointD& p) const override;
  std::unique_ptr<TCadObj> BreakAt(TPointD p) override;
  std::unique_ptr<TCadObj> Overlap(const TCadObj& other) const override;
  void ProjectPoint(TPointD& p) const override;
  double Length() const override { return TwoPi * Radius(); }
  bool ClassAccepts(const TCadObj& other) const override;
  static constexpr bool HasTag(TClassTag tag) { return tag == TClassTag::Circle; }
  TClassTag ClassTag() const override { return TClassTag::Circle; }

 protected:
  TCadCirc(const TCadCirc&) = default;

 private:
  TPointD Radial(TPointD p) const;
};

}  // namespace qm
