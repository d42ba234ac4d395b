/*
 * Answers every operation TCadObj requires with an inert result: nothing is drawn or changed,
 * counts and distances are 0, tests answer false, and clones, pieces and overlaps are nullptr. Its
 * extents and its snap and along-the-path points come only from the two constructor points. Class
 * matching compares tags, so fakes accept each other and nothing else.
 */
#pragma once
// A test double for an entity class: it answers every operation an entity
// must supply with the least it can (nothing drawn, moved or found), so a
// test overrides only what it looks at. Its class tag is one no real class
// uses, so the drawing file has no record for it.
#include <memory>

#include "model/object.h"

namespace qm::test {

// A constexpr constant, so tests can compare ClassTag() results with it directly.
inline constexpr TClassTag kFakeEntityTag = static_cast<TClassTag>(4242);

class FakeEntity : public TCadObj {
 public:
  // The defaults give a visible object on layer 0 spanning (0,0) to (1,1); nullptr is passed as
  // the base's second argument.
  FakeEntity(std::int16_t layer = 0, std::uint16_t flags = ofVisible, TPointD p1 = {0, 0}, TPointD p2 = {1, 1})
      : TCadObj(layer, nullptr, flags, p1.x, p1.y, p2.x, p2.y) {}

  TClassTag ClassTag() const override { return kFakeEntityTag; }
  // Accepts exactly the objects whose tag equals kFakeEntityTag, which is every FakeEntity and
  // only those.
  bool ClassAccepts(const TCadObj& other) const override { return other.ClassTag() == ClassTag(); }

  void DrawDirection(TCanvas&, std::int16_t) override {}
  // Goes through the base Draw with the fixed arguments -666 and 0, so anything Draw does also
  // happens on DrawNow.
  void DrawNow(TCanvas& canvas) override { Draw(canvas, -666, 0); }
  std::int32_t DrawAnimated(TCanvas&, std::int32_t) override { return 0; }
  double WindingAngle(double, double) const override { return 0; }
  // The box is built from P1() and P2(), which come from the constructor's p1 and p2.
  TBox GetExtents() const override { return {P1(), P2()}; }
  void SnapEnd(TPointD&) const override {}
  void SnapMid(TPointD&) const override {}
  TPointD SnapCenter() const override { return P1(); }
  // Clears markers before refusing, so a caller never reads marks left over from an earlier
  // intersection.
  bool Intersect(const TCadObj&, TMOptions& markers, TPointD&) const override {
    markers.Clear();
    return false;
  }
  double DistanceTo(TPointD) const override { return 0; }
  // Answers nullptr, so a test that copies entities must override Clone.
  std::unique_ptr<TCadObj> Clone() const override { return nullptr; }
  // Always refuses, so interactive construction never yields a fake.
  TConstructResult Construct(TClicks, TClicks, TExList<TCadObj>&, TPointD, TClicks, const TConstructInput&) override {
    return TConstructResult::Refuse();
  }
  std::int32_t NormalFrom(TPointD, TSegment&, TSegment&) const override { return 0; }
  bool GetArcData(TArcRec&) const override { return false; }
  bool GetLineData(TSegment&) const override { return false; }
  void Edit(TEditHost&, TEditGroup&) override {}
  std::int16_t SplitBy(const TCadObj&, TExList<TCadObj>&) const override { return 0; }
  std::int16_t TrimPieces(const TCadObj&, TPointD, TExList<TCadObj>&) const override { return 0; }
  std::int16_t ChamferLines(const TCadObj&, double, TExList<TCadObj>&) const override { return 0; }
  bool SameAs(const TCadObj&) const override { return false; }
  void Assign(const TCadObj&) override {}
  void ExtendTo(const TCadObj&) override {}
  void TrimAt(const TCadObj&, const TCadObj&) override {}
  bool InFrame(const TCanvas&, bool) const override { return false; }
  void Transform(double, double, double) override {}
  std::int32_t ScaleXY(TCadGroup*, TMarkGroup*, double, double, double, double) override { return 0; }
  void Move(double, double) override {}
  void Rotate(double, double, double) override {}
  void Scale(double, double, double) override {}
  void Mirror(double, double, double, double) override {}
  // Adds nothing to the chain and reports NotAvailable.
  std::int32_t ExportCommon(TCommonChain&) const override { return NotAvailable; }
  bool IsOn(TPointD, double) const override { return false; }
  double DistanceAlong(std::int32_t, TPointD) const override { return 0; }
  // Sets p to P1() so the caller always gets a defined point, and answers a distance of 0.
  double PointAtDistance(bool, std::int32_t, double, TPointD& p) const override {
    p = P1();
    return 0;
  }
  std::unique_ptr<TCadObj> BreakAt(TPointD) override { return nullptr; }
  std::unique_ptr<TCadObj> Overlap(const TCadObj&) const override { return nullptr; }
  void ProjectPoint(TPointD&) const override {}
};

}  // namespace qm::test
