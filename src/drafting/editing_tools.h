#pragma once
// The trim, trim-two, blend and chamfer tools as prototypes of the click
// collector. Each works on the two entities its two clicks were snapped to.
//
// Construct only computes: it sees the picked entities as const, appends
// the candidates and describes in an outcome record what the controller is
// to change in the drawing (what leaves its layer while its pieces are
// chosen, what changes in place to which piece, the pair kept for the
// automatic trimming). So the prototypes are plain functions of their
// picks, and the drawing changes in one place, the controller.
//
// After two picks Construct answers candidates, a refusal (−2, −3, −4), or
// — trim two only — "done": both entities changed in place, nothing to
// choose (Outcome().done, with a count of 0).
#include <cstdint>
#include <memory>

#include "model/object.h"

namespace qm {

class InputBoxes;

// Class tags of the tools (never stored).
inline constexpr TClassTag kTagTrim = static_cast<TClassTag>(2100);
inline constexpr TClassTag kTagTrim2 = static_cast<TClassTag>(2101);
inline constexpr TClassTag kTagBlend = static_cast<TClassTag>(2102);
inline constexpr TClassTag kTagChamfer = static_cast<TClassTag>(2103);

// What the controller changes after a Construct, in this order: the pair
// is remembered, entities change in place, entities leave their layer.
struct TEditingOutcome {
  const TCadObj* first = nullptr;
  const TCadObj* second = nullptr;
  // The entity becomes this piece (Assign); it keeps its id.
  std::unique_ptr<TCadObj> firstInPlace, secondInPlace;
  // The entity leaves its layer while one of its pieces is chosen.
  bool takeOutFirst = false;
  bool takeOutSecond = false;
  // How many of the leading candidates are First's (trim two).
  std::int16_t firstCount = 0;
  // LastFirst/LastSecond := First/Second (blend, chamfer, a finished trim two).
  bool rememberPair = false;
  // Both entities changed in place: nothing to choose.
  bool done = false;
};

// The base of the four tools: the two picks, the outcome of the last
// Construct, and what a tool answers as an entity (never found by a pick).
class TCadEditingTool : public TCadNonShape {
 public:
  static constexpr bool HasTag(TClassTag tag) {
    return tag == kTagTrim || tag == kTagTrim2 || tag == kTagBlend || tag == kTagChamfer;
  }

  const TCadObj* First() const { return outcome_.first; }
  const TCadObj* Second() const { return outcome_.second; }
  const TEditingOutcome& Outcome() const { return outcome_; }

  double DistanceTo(TPointD) const override { return 2147483647.0; }
  TBox GetExtents() const override { return {P1(), P2()}; }
  bool ClassAccepts(const TCadObj& other) const override { return other.ClassTag() == ClassTag(); }
  TConstructResult Construct(TClicks fixed, TClicks tangent, TExList<TCadObj>& result, TPointD cursor,
                             TClicks normal, const TConstructInput& input) final;

 protected:
  TCadEditingTool(std::int16_t layer, std::uint16_t flags) : TCadNonShape(layer, nullptr, flags, 0, 0, 0, 0) {}
  TCadEditingTool(const TCadEditingTool& other);
  // The tool's own work on two different entities (the same one twice is
  // refused before).
  virtual TConstructResult Work(const TCadObj& first, const TCadObj& second, TPointD cursor,
                                TExList<TCadObj>& result, TEditingOutcome& outcome) const = 0;
  virtual std::int16_t SameEntityCode() const = 0;

 private:
  TEditingOutcome outcome_;
};

// 151: trim the first entity with the second.
class TCadTrim : public TCadEditingTool {
 public:
  TCadTrim(std::int16_t layer, std::uint16_t flags) : TCadEditingTool(layer, flags) {}
  std::unique_ptr<TCadObj> Clone() const override;
  TClassTag ClassTag() const override { return kTagTrim; }
  // First against Second (carriers), as the entities intersect.
  bool Intersect(const TCadObj& other, TMOptions& markers, TPointD& first) const override;

 protected:
  TConstructResult Work(const TCadObj& first, const TCadObj& second, TPointD cursor, TExList<TCadObj>& result,
                        TEditingOutcome& outcome) const override;
  std::int16_t SameEntityCode() const override { return construct::CannotTrim; }
};

// 152: trim two entities against each other.
class TCadTrim2 : public TCadTrim {
 public:
  using TCadTrim::TCadTrim;
  std::unique_ptr<TCadObj> Clone() const override;
  TClassTag ClassTag() const override { return kTagTrim2; }

 protected:
  TConstructResult Work(const TCadObj& first, const TCadObj& second, TPointD cursor, TExList<TCadObj>& result,
                        TEditingOutcome& outcome) const override;
};

// 153: the arcs of the blend box's radius tangent to both entities.
class TCadBlend : public TCadEditingTool {
 public:
  // With boxes, Radius is read from the blend box at every Construct.
  TCadBlend(std::int16_t layer, std::uint16_t flags, double radius, const InputBoxes* boxes = nullptr)
      : TCadEditingTool(layer, flags), Radius(radius), boxes_(boxes) {}
  std::unique_ptr<TCadObj> Clone() const override;
  TClassTag ClassTag() const override { return kTagBlend; }
  double Radius;

 protected:
  TConstructResult Work(const TCadObj& first, const TCadObj& second, TPointD cursor, TExList<TCadObj>& result,
                        TEditingOutcome& outcome) const override;
  std::int16_t SameEntityCode() const override { return construct::CannotBlend; }

 private:
  const InputBoxes* boxes_;
};

// 154: the chamfer lines of the chamfer box's distance.
class TCadChamfer : public TCadEditingTool {
 public:
  TCadChamfer(std::int16_t layer, std::uint16_t flags, double distance, const InputBoxes* boxes = nullptr)
      : TCadEditingTool(layer, flags), Distance(distance), boxes_(boxes) {}
  std::unique_ptr<TCadObj> Clone() const override;
  TClassTag ClassTag() const override { return kTagChamfer; }
  double Distance;

 protected:
  TConstructResult Work(const TCadObj& first, const TCadObj& second, TPointD cursor, TExList<TCadObj>& result,
                        TEditingOutcome& outcome) const override;
  std::int16_t SameEntityCode() const override { return construct::CannotChamfer; }

 private:
  const InputBoxes* boxes_;
};

// The prototype of tool 151–154 on the layer, reading its box from `boxes`
// (none: radius and distance 1); null for any other code.
std::unique_ptr<TCadObj> MakeEditingTool(int code, std::int16_t layer, const InputBoxes* boxes);

}  // namespace qm
