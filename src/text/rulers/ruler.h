#pragma once
// Straight rulers and circular dials with up to three levels of ticks.
//
// Ticks and the baseline are drawn as outlines of their true width: a tick
// is a bar with a rounded end, the baseline a band, and where neighbours
// overlap the outlines are joined (JoinPrevious) so that the scale is one
// closed contour. Generate lays out the tick positions, MakeOutline turns
// them into lines, arcs and circles, and the labels are handed to a label
// sink that writes them with real text.
//
// A ruler lives only while one scale is made; the wizard record
// (ruler_wizard.h) holds what the user set.
#include <memory>
#include <string>
#include <vector>

#include "geom/geometry.h"
#include "text/rulers/ruler_wizard.h"

namespace qm::text {

// One entity of a scale's outline.
struct TOutlinePiece {
  enum class Kind { Line, Arc, Circle };
  Kind kind = Kind::Line;
  TPointD p1, p2;  // line ends; arc ends (start, end)
  TArcRec arc;     // arcs: centre, signed radius (negative clockwise), angles in radians; circles: centre, radius
};
using TOutline = std::vector<TOutlinePiece>;

class TRuler;

struct TTick {
  TPointD Base, Tip;
  TPointD CornerA, CornerB, CornerC, CornerD;
  double Direction = 0;   // Base → Tip, (0, 2π]
  double AxisLength = 0;
  TArcRec Cap;            // the rounded end, from B to C
  int TickLevel = 1;
  double Thickness = 0;
  std::string Label;
  bool Hidden = false;    // a full dial's closing tick: it coincides with the first
  bool CapGone = false;   // the joins left nothing of the cap
};

class TRuler {
 public:
  virtual ~TRuler() = default;

  // Reads the wizard and lays out every tick position.
  virtual void Generate(const TRulerWizard& w) = 0;
  // Joins neighbours and appends the scale's entities to `list`.
  virtual void MakeOutline(TOutline& list) = 0;

  const std::vector<TTick>& Ticks() const { return ticks_; }
  // Positions laid out by the last Generate (made or not).
  long Positions() const { return positions_; }
  int Orientation() const { return orientation_; }
  int Outward() const { return outward_; }
  bool BaselineShown() const { return active_[0]; }
  TPointD Origin() const { return origin_; }

  // Per level (1..3): text height, distance, anchor, normal to tick.
  double TextHeight(int lv) const { return textHeight_[lv]; }
  double TextDistance(int lv) const { return textDistance_[lv]; }
  int Anchor(int lv) const { return anchor_[lv]; }
  bool NormalToTick(int lv) const { return normal_[lv]; }

 protected:
  void ReadCommon(const TRulerWizard& w);
  // The level loop: every position advanced to Start + n·Step.
  void LevelLoop(const TRulerWizard& w, double start);
  virtual void AddTick(bool last) = 0;
  // The corners and cap of a new tick from its base and tip.
  void Shape(TTick& t) const;
  // Merges the overlap of tick t with its predecessor p.
  void JoinPair(TTick& p, TTick& t, bool dial) const;

  int orientation_ = 1;
  int outward_ = 1;
  bool sumValues_ = false;
  std::array<double, 4> tickLength_{};
  std::array<double, 4> tickThickness_{};
  std::array<bool, 4> active_{};
  std::array<int, 4> reps_{};
  std::array<bool, 4> setText_{};
  std::array<double, 4> textHeight_{};
  std::array<double, 4> textDistance_{};
  std::array<int, 4> anchor_{};
  std::array<bool, 4> normal_{};
  TPointD origin_;
  std::vector<TTick> ticks_;
  double position_ = 0;
  double step_ = 0;
  int currentLevel_ = 1;
  std::string label_;
  long positions_ = 0;
  double radiusBase_ = 0;  // dials: the radius of the tick bases
};

class TLinearRuler : public TRuler {
 public:
  void Generate(const TRulerWizard& w) override;
  void MakeOutline(TOutline& list) override;

 private:
  void AddTick(bool last) override;
  double length_ = 0, angle_ = 0;
};

class TCircularRuler : public TRuler {
 public:
  void Generate(const TRulerWizard& w) override;
  void MakeOutline(TOutline& list) override;
  bool FullTurn() const { return full_; }

 private:
  void AddTick(bool last) override;
  // The tick before ticks_[i] as the joins and band arcs see it; −1 for none.
  int Predecessor(std::size_t i) const;
  double radius_ = 0, start_ = 0, end_ = 0;
  bool full_ = false;
};

// The ruler the wizard's type asks for.
std::unique_ptr<TRuler> MakeRuler(const TRulerWizard& w);

// ---- the labels ----
// One label to write: the characters go on a new line of their own at angle
// `lineAngle` with rotation `rotation` (radians) and height `height`; the
// writer measures the written line (t) and moves its origin to LabelOrigin.
struct TLabelRequest {
  std::string text;
  TPointD anchorPoint;  // Tip + distance · dir(tick direction)
  double lineAngle = 0;
  double rotation = 0;
  double height = 0;
  int anchor = 9;
  double tickDirection = 0;
};

// The point the written line's origin goes to for a line of length t.
TPointD LabelOrigin(const TLabelRequest& r, double t);

// Writes labels as text. The text module implements it with a paragraph of
// its own; tests record the calls.
class TLabelSink {
 public:
  virtual ~TLabelSink() = default;
  // Called once before the first label of a scale.
  virtual void BeginLabels() {}
  virtual void PlaceLabel(const TLabelRequest& r) = 0;
};

// The labels of the ruler's ticks in list order; `toolDirectionDeg` and
// `toolRotationDeg` are the text tool box's direction and rotation.
// Answers how many were placed.
int PlaceLabels(const TRuler& ruler, double toolDirectionDeg, double toolRotationDeg, TLabelSink& sink);

}  // namespace qm::text
