#pragma once
// The sketcher's model: connected outlines of lines and arcs drawn with the
// mouse, element after element. The sketch is held in the common geometry
// (a galaxy with one group "Sketch" whose root's children are the shapes);
// the last element of the current shape is the rubber element, which follows
// the mouse; every element before it is finished. This class never touches a
// view: the caller draws the group and hands over the sketch on closing.
//
// What never leaves it (Finish): an unfinished element, an empty shape, an
// element of zero length, an arc whose shape is not yet known. A click that
// would fix an element's end on its start is ignored; a corner arc whose
// point lies on the line of its ends finishes straight.
#include <cstdint>
#include <memory>

#include "common/common_objects.h"
#include "geom/geometry.h"

namespace qm::gen {

enum class TSketchMode : std::uint8_t { Line, Arc };
enum class TSketchArcKind : std::uint8_t { Tangent, Corner };

// What the rubber element is and how many clicks it has received.
struct TSketchRubber {
  bool present = false;
  bool arc = false;
  bool corner = false;  // a corner arc (two clicks: its end, then a point on it)
  int clicks = 0;
};

// Distance within which a click counts as on a point (closing, degenerate).
inline constexpr double kSketchPointTolerance = 1e-5;

class TSketch {
 public:
  // A new sketch in colour `colour` with one empty shape.
  explicit TSketch(std::int32_t colour);
  TSketch(const TSketch&) = delete;
  TSketch& operator=(const TSketch&) = delete;
  ~TSketch();

  // ---- the mouse ----
  // A released click at the (already snapped) world point.
  void Click(TPointD p);
  // A move to the world point: reshapes the rubber element.
  void Move(TPointD p);

  // ---- the controls ----
  // "&Line" / "&Arc": with a rubber element, a new one of that kind takes
  // its place at its start; without one only the choice changes.
  void SetMode(TSketchMode mode);
  // "&Tangent" / "&Corner": the choice; a rubber arc restarts as the kind
  // that now applies. Answers false (nothing changes) for "&Tangent" while
  // it is disabled.
  bool SetArcKind(TSketchArcKind kind);
  void SetSnap5(bool on) { snap5_ = on; }
  // "&Undo": removes the element before the rubber element (the rubber
  // element then starts where that one started), or the rubber element when
  // it is alone; an emptied shape gives way to the one before it, reopened
  // with a new rubber element at its end.
  void Undo();
  // "Close &Shape": commits the start of the current shape exactly (no
  // snapping); nothing while the shape has no finished element.
  void CloseShape();
  // "&New Shape": drops the rubber element and starts a new shape.
  void NewShape();

  // ---- state ----
  TSketchMode Mode() const { return mode_; }
  TSketchArcKind ArcKind() const { return arcKind_; }
  bool TangentEnabled() const { return tangentEnabled_; }
  bool Snap5() const { return snap5_; }
  std::int32_t Colour() const { return group_->Colour; }
  const TCommonGroup& Group() const { return *group_; }
  const TCommonChain* Current() const { return current_; }
  // The rubber element of the current shape (none when it has none).
  const TCommonGraphObj* RubberElement() const;
  TSketchRubber Rubber() const;
  // Whether the finished elements of a shape return to its start.
  static bool IsShapeClosed(const TCommonChain& chain, bool hasRubber);
  bool HasRubber(const TCommonChain& chain) const { return &chain == current_ && rubber_.present; }
  // The box of everything drawn (false when nothing is).
  bool Extent(TPointD& min, TPointD& max) const;
  // The number of finished elements in all shapes.
  int FinishedCount() const;

  // Closing: drops the rubber element and every empty shape, clears the
  // tags and hands over the galaxy; the sketch is empty afterwards.
  std::unique_ptr<TCommonGalaxy> Finish();

 private:
  void Track(bool commit, TPointD p, bool snap);
  void UpdateLine(TCommonGraphObj& l, TCommonGraphObj* q, TPointD p);
  void UpdateArc(TCommonArc& l, TCommonGraphObj* q, TPointD p);
  void StartRubber(TPointD p);
  void DropRubber();
  void StartNewChain();
  bool TangentApplies() const { return arcKind_ == TSketchArcKind::Tangent && tangentEnabled_; }
  TCommonGraphObj* Last();
  TCommonGraphObj* BeforeLast();

  std::unique_ptr<TCommonGalaxy> galaxy_;
  TCommonGroup* group_ = nullptr;
  TCommonChain* current_ = nullptr;
  TSketchRubber rubber_;
  TSketchMode mode_ = TSketchMode::Line;
  TSketchArcKind arcKind_ = TSketchArcKind::Corner;
  bool tangentEnabled_ = false;
  bool snap5_ = false;
};

// The bulge of the arc from s through p to e: positive when s, p, e turn
// counter-clockwise; 0 when the three points are collinear.
double CornerArcBulge(TPointD s, TPointD p, TPointD e);
// The arc from s leaving in direction `direction` (radians) and ending at p:
// its bulge (0 when p lies on the tangent line) and its centre (false when
// there is none).
double TangentArcBulge(TPointD s, double direction, TPointD p, TPointD* centre);

}  // namespace qm::gen
