/*
 * Builds a straight ruler or a dial from the wizard record in passes. Generate reads the per-level
 * settings (index 0 the baseline, 1 to 3 the tick levels), sets the step and runs the level loop,
 * which calls the subclass's AddTick once per position to push a shaped tick into ticks_.
 * MakeOutline then joins overlapping neighbours in place, moving corners and trimming caps, and
 * emits the ticks' sides and caps with the baseline band as lines, arcs and circles. PlaceLabels
 * afterwards reads the finished ticks and hands each label to the sink.
 */
#include "text/rulers/ruler.h"

#include <algorithm>
#include <cmath>

namespace qm::text {

namespace {

TPointD Dir(double a) { return {std::cos(a), std::sin(a)}; }
TPointD Add(TPointD p, TPointD v, double k) { return {p.x + k * v.x, p.y + k * v.y}; }
double Dist(TPointD a, TPointD b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Angle in [0, 2π).
double Wrap(double a) {
  // fmod keeps the sign of its argument, so a negative result gets one turn added: −π/2 becomes
  // 3π/2.
  a = std::fmod(a, TwoPi);
  return a < 0 ? a + TwoPi : a;
}

// How far `angle` lies from the arc's start, measured in the arc's
// direction, in [0, 2π).
double FromStart(const TArcRec& arc, double angle) {
  // A negative radius runs clockwise, so the difference is then taken the other way round.
  return arc.Radius >= 0 ? Wrap(angle - arc.StartAngle) : Wrap(arc.StartAngle - angle);
}

// The sweep of a cap. Joins only shrink a cap (from π), so what wraps
// round to nearly a full turn has shrunk below nothing.
double CapSweep(const TArcRec& cap) {
  const double s = FromStart(cap, cap.EndAngle);
  return s > 1.5 * Pi ? 0 : s;
}

bool CapLive(const TTick& t) {
  return !t.CapGone && std::fabs(t.Cap.Radius) > 1e-6 && CapSweep(t.Cap) > 1e-12;
}

constexpr double kOnCap = Tol6;

// The points where the segment meets the tick's cap.
int CapEdge(const TTick& t, TPointD a, TPointD b, TPointD out[2]) {
  if (!CapLive(t)) return 0;
  const IntersectResult r = LineCircle(LineCircleMode::Segment, t.Cap.Center, std::fabs(t.Cap.Radius), {a, b});
  int n = 0;
  if (r.status != GeomStatus::Ok) return 0;
  const TPointD pts[2] = {r.p1, r.p2};
  // Only crossings on the cap's own arc, within kOnCap, count; the others lie on the circle's
  // unused part.
  for (int i = 0; i < r.count && i < 2; ++i)
    if (IsOnArc(t.Cap, pts[i], kOnCap)) out[n++] = pts[i];
  return n;
}

void Emit(TOutline& list, TPointD a, TPointD b) {
  if (Dist(a, b) <= 1e-9) return;  // corners made equal by a join leave nothing to draw
  TOutlinePiece p;
  p.kind = TOutlinePiece::Kind::Line;
  p.p1 = a;
  p.p2 = b;
  list.push_back(p);
}

// An arc about `centre` from a to b with the given signed radius; its end
// points are a and b themselves, so contours close exactly.
void EmitArc(TOutline& list, TPointD centre, double radius, TPointD a, TPointD b) {
  if (Dist(a, b) <= 1e-9) return;
  TOutlinePiece p;
  p.kind = TOutlinePiece::Kind::Arc;
  p.p1 = a;
  p.p2 = b;
  p.arc.Center = centre;
  p.arc.Radius = radius;
  p.arc.AngleUnit = ArcAngleUnit::Radians;
  p.arc.StartAngle = Angle(centre, a);
  p.arc.EndAngle = Angle(centre, b);
  list.push_back(p);
}

void EmitCap(TOutline& list, const TTick& t) {
  if (!CapLive(t)) return;
  TOutlinePiece p;
  p.kind = TOutlinePiece::Kind::Arc;
  p.arc = t.Cap;
  const double r = std::fabs(t.Cap.Radius);
  // The cap's ends are the corners it meets.
  p.p1 = t.CornerB;
  p.p2 = t.CornerC;
  // A corner straying more than 1e-6 from the arc's end is replaced by that end, computed from
  // centre, radius and angle, so the piece's ends agree with its arc.
  if (Dist(p.p1, Add(t.Cap.Center, Dir(t.Cap.StartAngle), r)) > 1e-6) p.p1 = Add(t.Cap.Center, Dir(t.Cap.StartAngle), r);
  if (Dist(p.p2, Add(t.Cap.Center, Dir(t.Cap.EndAngle), r)) > 1e-6) p.p2 = Add(t.Cap.Center, Dir(t.Cap.EndAngle), r);
  list.push_back(p);
}

void EmitCircle(TOutline& list, TPointD centre, double radius) {
  TOutlinePiece p;
  p.kind = TOutlinePiece::Kind::Circle;
  p.arc.Center = centre;
  p.arc.Radius = radius;
  p.p1 = p.p2 = Add(centre, {1, 0}, radius);
  list.push_back(p);
}

}  // namespace

// ---------------------------------------------------------------------------
// The base: parameters, level loop, tick shape and joins
// ---------------------------------------------------------------------------

void TRuler::ReadCommon(const TRulerWizard& w) {
  sumValues_ = w.sumValues;
  // Index 0 is the baseline: it has no tick length, label or anchor; its thickness and active flag
  // are set by the subclass's Generate.
  tickLength_[0] = 0;
  setText_[0] = false;
  textHeight_[0] = textDistance_[0] = 0;
  anchor_[0] = 0;
  normal_[0] = false;
  for (int i = 1; i <= 3; ++i) {
    const TRulerLevel& l = w.levels[i - 1];
    active_[i] = w.active[i - 1];
    reps_[i] = l.reps;
    tickLength_[i] = l.length;
    tickThickness_[i] = l.thickness;
    setText_[i] = l.setText;
    textHeight_[i] = l.textHeight;
    textDistance_[i] = l.textDistance;
    // Anchors are kept to 1–9, the cases LabelOrigin places.
    anchor_[i] = std::clamp(l.anchor, 1, 9);
    normal_[i] = l.normalToTick;
  }
  ticks_.clear();
  positions_ = 0;
}

void TRuler::LevelLoop(const TRulerWizard& w, double start) {
  // Repetitions below 1 count as 1. The product is formed in double, so a large count is compared
  // with the limit without overflowing long.
  const long r1 = std::max(reps_[1], 1), r2 = std::max(reps_[2], 1), r3 = std::max(reps_[3], 1);
  // A scale beyond the limit is not laid out at all (the wizard refuses it
  // before it gets here).
  if (static_cast<double>(r1) * r2 * r3 > kMaxPositions) return;
  const auto entry = [&](int level, long i) -> const std::string& {
    static const std::string empty;
    const std::vector<std::string>& l = w.levels[level - 1].labels;
    // Levels with fewer labels than positions give an empty string for the rest; the static empty
    // string lets the lambda return a reference.
    return i < static_cast<long>(l.size()) ? l[static_cast<std::size_t>(i)] : empty;
  };
  long n = 0;
  // i runs one past r1, and in that last pass only j = k = 0 gets through, the closing position.
  // With r1 2, r2 5, r3 1 this gives 2·5 + 1 = 11 positions, n 0 to 10, and the level is 3 on any
  // k above 0, 2 on j above 0, else 1.
  for (long i = 0; i <= r1; ++i) {
    for (long j = 0; j < r2; ++j) {
      for (long k = 0; k < r3; ++k) {
        currentLevel_ = k > 0 ? 3 : j > 0 ? 2 : 1;
        const bool last = i == r1;
        if (last && (j > 0 || k > 0)) break;
        label_.clear();
        if (active_[currentLevel_] && setText_[currentLevel_])
          label_ = PositionLabel(entry(1, i), entry(2, j), entry(3, k), currentLevel_, sumValues_);
        // The n-th position is Start + n·Step, so the last one lands on the end.
        position_ = start + static_cast<double>(n) * step_;
        // AddTick is called for every position, inactive levels included, and decides itself
        // whether a tick is made, so positions_ counts them all.
        AddTick(last);
        ++n;
      }
    }
  }
  positions_ = n;
  currentLevel_ = 1;
}

void TRuler::Shape(TTick& t) const {
  const int o = orientation_, w = outward_;
  const double T = t.Thickness;
  t.AxisLength = Dist(t.Base, t.Tip);
  const TPointD back = Dir(t.Direction + Pi);
  // B and C are the tip's corners, half a thickness to either side, and A and D lie one edge
  // length back. The cap runs from B's direction to C's with its radius signed by o·w, so it
  // sweeps through the tick's direction and bulges beyond the tip.
  t.CornerB = Add(t.Tip, Dir(t.Direction - o * w * HalfPi), T / 2);
  t.CornerC = Add(t.Tip, Dir(t.Direction + o * w * HalfPi), T / 2);
  double edge = t.AxisLength;
  if (radiusBase_ > 0) {
    // Dials: the edges end exactly on the circle of the tick bases.
    const double rb = radiusBase_;
    // The edges, T/2 off the axis, meet the base circle a little further along the axis than Base
    // does, by rb − √(rb² − T²/4): rb 10 and T 4 give 10 − 9.798 = 0.202, added for outward ticks
    // and taken off for inward ones.
    edge += w * (rb - std::sqrt(std::max(0.0, rb * rb - T * T / 4)));
  }
  t.CornerA = Add(t.CornerB, back, edge);
  t.CornerD = Add(t.CornerC, back, edge);
  t.Cap.Center = t.Tip;
  t.Cap.AngleUnit = ArcAngleUnit::Radians;
  t.Cap.Radius = o * w > 0 ? T / 2 : -T / 2;
  t.Cap.StartAngle = NormalizeAngle(t.Direction - o * w * HalfPi);
  t.Cap.EndAngle = NormalizeAngle(t.Direction + o * w * HalfPi);
}

namespace {

// The box around a tick's corners and cap.
TBox TickBox(const TTick& t) {
  const double r = std::fabs(t.Cap.Radius);
  // The box takes the cap's whole circle as a square, which covers the cap however far it sweeps.
  TBox b{{t.Tip.x - r, t.Tip.y - r}, {t.Tip.x + r, t.Tip.y + r}};
  for (TPointD c : {t.CornerA, t.CornerB, t.CornerC, t.CornerD}) {
    b.Min = {std::min(b.Min.x, c.x), std::min(b.Min.y, c.y)};
    b.Max = {std::max(b.Max.x, c.x), std::max(b.Max.y, c.y)};
  }
  return b;
}

bool Apart(const TBox& a, const TBox& b) {
  constexpr double m = 1e-9;
  // Boxes count as apart only with a gap above 1e-9, so touching ticks are still joined.
  return a.Max.x + m < b.Min.x || b.Max.x + m < a.Min.x || a.Max.y + m < b.Min.y || b.Max.y + m < a.Min.y;
}

}  // namespace

void TRuler::JoinPair(TTick& p, TTick& t, bool dial) const {
  // Ticks whose boxes do not meet have nothing to join.
  if (Apart(TickBox(p), TickBox(t))) return;
  // 1. The facing edges cross.
  const SegmentIntersection x = IntersectSegments({p.CornerC, p.CornerD}, {t.CornerA, t.CornerB});
  // Crossing edges settle the join at once: the caps stay whole and the later steps are skipped.
  if (x.status == GeomStatus::Ok) {
    p.CornerD = x.point;
    t.CornerA = x.point;
    return;
  }
  // 2. The previous cap runs into this tick's backward edge: it ends at the
  // first crossing along it.
  TPointD pts[2];
  int n = CapEdge(p, t.CornerA, t.CornerB, pts);
  if (n > 0) {
    TPointD X = pts[0];
    // Of two crossings the one with the smaller FromStart comes first along p's cap; the cap ends
    // there and p's forward edge C–D collapses onto that point.
    if (n == 2 && FromStart(p.Cap, Angle(p.Tip, pts[1])) < FromStart(p.Cap, Angle(p.Tip, X))) X = pts[1];
    p.Cap.EndAngle = Angle(p.Tip, X);
    if (CapSweep(p.Cap) <= 1e-12) p.CapGone = true;
    p.CornerC = p.CornerD = X;
    t.CornerA = X;
  }
  // 3. This cap runs out of the previous tick's forward edge: it starts at
  // the last crossing along it.
  n = CapEdge(t, p.CornerC, p.CornerD, pts);
  // This step sees the corners step 2 left; of two crossings the one with the larger FromStart is
  // the last along t's cap.
  if (n > 0) {
    TPointD Y = pts[0];
    if (n == 2 && FromStart(t.Cap, Angle(t.Tip, pts[1])) > FromStart(t.Cap, Angle(t.Tip, Y))) Y = pts[1];
    t.Cap.StartAngle = Angle(t.Tip, Y);
    if (CapSweep(t.Cap) <= 1e-12) t.CapGone = true;
    t.CornerA = t.CornerB = Y;
    p.CornerD = Y;
  }
  // 4. The caps cross each other.
  if (CapLive(p) && CapLive(t)) {
    const IntersectResult c = ArcArc(p.Cap, t.Cap);
    // A dial joins caps only on a single crossing, a straight ruler on one or two; of two, the one
    // farther from t.CornerA is taken.
    if (c.status == GeomStatus::Ok && (dial ? c.count == 1 : c.count >= 1)) {
      TPointD Z = c.p1;
      if (c.count == 2 && Dist(c.p2, t.CornerA) > Dist(c.p1, t.CornerA)) Z = c.p2;
      p.Cap.EndAngle = Angle(p.Tip, Z);
      t.Cap.StartAngle = Angle(t.Tip, Z);
      if (CapSweep(p.Cap) <= 1e-12) p.CapGone = true;
      if (CapSweep(t.Cap) <= 1e-12) t.CapGone = true;
      t.CornerA = t.CornerB = Z;
      p.CornerC = p.CornerD = Z;
    }
  }
}

// ---------------------------------------------------------------------------
// Straight ruler
// ---------------------------------------------------------------------------

void TLinearRuler::Generate(const TRulerWizard& w) {
  ReadCommon(w);
  const TLinearPage& l = w.linear;
  outward_ = 1;
  orientation_ = l.ticksRight ? 1 : -1;
  length_ = l.length;
  angle_ = l.angleDeg * RadPerDeg;
  tickThickness_[0] = l.thickness;
  active_[0] = l.showBaseline;
  origin_ = {l.x, l.y};
  radiusBase_ = 0;
  const double positions = static_cast<double>(std::max(reps_[1], 1)) * std::max(reps_[2], 1) * std::max(reps_[3], 1);
  // Length 100 with repetitions 10, 2 and 1 gives step 5 and 21 positions, the last at 100.
  step_ = length_ / positions;
  LevelLoop(w, 0);
}

void TLinearRuler::AddTick(bool /*last*/) {
  const int lv = currentLevel_;
  // Ticks point a quarter turn off the ruler's direction, to the side orientation_ selects.
  const double phi = angle_ - orientation_ * HalfPi;
  const double T = tickThickness_[lv];
  const TPointD P = Add(origin_, Dir(angle_), position_);
  if (!active_[lv]) return;
  TTick t;
  // The base sits half a baseline thickness off the axis and the tip half a tick thickness short
  // of the tick length, so the cap's front ends at the full length: length 5 and thickness 1 put
  // the tip 4.5 from the base.
  t.Base = Add(P, Dir(phi), tickThickness_[0] / 2);
  t.Tip = Add(t.Base, Dir(phi), tickLength_[lv] - T / 2);
  t.Direction = NormalizeAngle(phi);
  t.TickLevel = lv;
  t.Thickness = T;
  if (setText_[lv]) t.Label = label_;
  Shape(t);
  ticks_.push_back(std::move(t));
}

void TLinearRuler::MakeOutline(TOutline& list) {
  const bool band = active_[0];
  list.reserve(list.size() + 4 * ticks_.size() + 4);
  // All joins run before any emission, since they move corners that the loop below reads from both
  // neighbours.
  if (band)
    for (std::size_t i = 1; i < ticks_.size(); ++i) JoinPair(ticks_[i - 1], ticks_[i], false);
  for (std::size_t i = 0; i < ticks_.size(); ++i) {
    const TTick& t = ticks_[i];
    // With a band, the band's edge is drawn between the previous tick's D and this tick's A;
    // without one, each tick closes its own foot from A to D.
    if (band) {
      if (i > 0) Emit(list, t.CornerA, ticks_[i - 1].CornerD);
    } else {
      Emit(list, t.CornerA, t.CornerD);
    }
    Emit(list, t.CornerB, t.CornerA);
    EmitCap(list, t);
    Emit(list, t.CornerD, t.CornerC);
  }
  if (!band) return;
  // The band is closed behind the ticks: from the last tick's D a baseline thickness back, along
  // to the point behind the first tick's A, and up to it. Without ticks the band is a rectangle of
  // its own from origin_ to the ruler's end.
  const double b = tickThickness_[0];
  if (!ticks_.empty()) {
    const TTick& F = ticks_.front();
    const TTick& L = ticks_.back();
    const TPointD E = Add(L.CornerD, Dir(L.Direction + Pi), b);
    const TPointD S = Add(F.CornerA, Dir(F.Direction + Pi), b);
    Emit(list, L.CornerD, E);
    Emit(list, E, S);
    Emit(list, S, F.CornerA);
  } else {
    const TPointD end = Add(origin_, Dir(angle_), length_);
    const TPointD n = Dir(angle_ + orientation_ * HalfPi);
    const TPointD o2 = Add(origin_, n, b), e2 = Add(end, n, b);
    Emit(list, end, origin_);
    Emit(list, origin_, o2);
    Emit(list, o2, e2);
    Emit(list, e2, end);
  }
}

// ---------------------------------------------------------------------------
// Dial
// ---------------------------------------------------------------------------

void TCircularRuler::Generate(const TRulerWizard& w) {
  ReadCommon(w);
  const TCircularPage& d = w.dial;
  outward_ = d.outward ? 1 : -1;
  orientation_ = d.ccw ? 1 : -1;
  origin_ = {d.x, d.y};
  tickThickness_[0] = d.thickness;
  active_[0] = d.showBaseline;
  radius_ = d.radius;
  start_ = d.startDeg * RadPerDeg;
  end_ = d.endDeg * RadPerDeg;
  // The end is brought to the running direction, less than a turn away.
  double sweep = std::fmod(end_ - start_, TwoPi);
  // Start 0° and end −90° counter-clockwise: fmod gives −π/2, which becomes 3π/2, so the dial runs
  // three quarters of a turn.
  if (orientation_ > 0 && sweep < 0) sweep += TwoPi;
  if (orientation_ < 0 && sweep > 0) sweep -= TwoPi;
  end_ = start_ + sweep;
  // An end equal to the start, 0° and 360° alike, means a full turn in the orientation's
  // direction.
  full_ = std::fabs(AngleDiff(start_, end_)) < 1e-6;
  if (full_) end_ = start_ + orientation_ * TwoPi;
  // The ticks stand on the band's far side: radius_ plus the baseline thickness for outward ticks,
  // minus it for inward ones.
  radiusBase_ = radius_ + outward_ * tickThickness_[0];
  const double positions = static_cast<double>(std::max(reps_[1], 1)) * std::max(reps_[2], 1) * std::max(reps_[3], 1);
  step_ = (end_ - start_) / positions;
  LevelLoop(w, start_);
}

void TCircularRuler::AddTick(bool last) {
  const int lv = currentLevel_;
  if (!active_[lv]) return;
  const double psi = position_;
  const double phi = outward_ == 1 ? psi : psi + Pi;
  const double T = tickThickness_[lv];
  TTick t;
  t.Base = Add(origin_, Dir(psi), std::fabs(radius_ + outward_ * tickThickness_[0]));
  t.Tip = Add(t.Base, Dir(phi), tickLength_[lv] - T / 2);
  t.Direction = NormalizeAngle(phi);
  t.TickLevel = lv;
  t.Thickness = T;
  // On a full dial the closing position lies a whole turn from the start, on top of the first
  // tick, so it is kept only as a hidden tick.
  t.Hidden = last && full_;
  if (setText_[lv]) t.Label = label_;
  Shape(t);
  ticks_.push_back(std::move(t));
}

int TCircularRuler::Predecessor(std::size_t i) const {
  // Only the closing tick can be hidden, so a tick with i above 0 always has i − 1, which is never
  // hidden.
  if (ticks_[i].Hidden) return -1;
  if (i > 0) return static_cast<int>(i) - 1;
  if (!full_) return -1;
  // On a full dial the first tick follows the last one that is drawn.
  for (std::size_t k = ticks_.size(); k-- > 1;)
    if (!ticks_[k].Hidden) return static_cast<int>(k);
  return -1;
}

void TCircularRuler::MakeOutline(TOutline& list) {
  const bool band = active_[0];
  list.reserve(list.size() + 4 * ticks_.size() + 4);
  if (band)
    for (std::size_t i = 0; i < ticks_.size(); ++i) {
      const int p = Predecessor(i);
      if (p >= 0) JoinPair(ticks_[static_cast<std::size_t>(p)], ticks_[i], true);
    }
  // Band arcs carry the orientation's sign, positive counter-clockwise, as EmitArc's signed
  // radius.
  const double sign = orientation_ < 0 ? -1 : 1;
  for (std::size_t i = 0; i < ticks_.size(); ++i) {
    const TTick& t = ticks_[i];
    if (band) {
      const int p = Predecessor(i);
      if (p >= 0) {
        const TPointD pd = ticks_[static_cast<std::size_t>(p)].CornerD;
        // Corners a join brought within 0.001 of each other need no arc between them.
        if (std::fabs(pd.x - t.CornerA.x) >= 0.001 || std::fabs(pd.y - t.CornerA.y) >= 0.001)
          EmitArc(list, origin_, sign * Dist(origin_, pd), pd, t.CornerA);
      }
    } else if (!t.Hidden) {
      Emit(list, t.CornerA, t.CornerD);
    }
    if (t.Hidden) continue;
    Emit(list, t.CornerB, t.CornerA);
    EmitCap(list, t);
    Emit(list, t.CornerD, t.CornerC);
  }
  if (!band) return;
  const double b = tickThickness_[0];
  const double R = radius_;
  const TTick* F = nullptr;
  const TTick* L = nullptr;
  for (const TTick& t : ticks_)
    if (!t.Hidden) {
      if (!F) F = &t;
      L = &t;
    }
  // On a full dial the arcs between ticks already go round the tick side of the band, and the
  // circle of radius_ is its other edge; without visible ticks a second circle b further out
  // closes the band.
  if (full_) {
    EmitCircle(list, origin_, R);
    if (!F) EmitCircle(list, origin_, R + b);  // no ticks: both edges of the band
    return;
  }
  TPointD E, S, E0, S0;
  // With visible ticks the band ends in straight pieces behind the first and last ones, joined by
  // an arc through the points a baseline thickness behind them; without them the band runs from
  // start_ to end_ on radius_ and reaches b further out along the end directions.
  if (F) {
    E0 = L->CornerD;
    S0 = F->CornerA;
    E = Add(L->CornerD, Dir(L->Direction + Pi), b);
    S = Add(F->CornerA, Dir(F->Direction + Pi), b);
  } else {
    E0 = Add(origin_, Dir(end_), R);
    S0 = Add(origin_, Dir(start_), R);
    E = Add(E0, Dir(end_), b);
    S = Add(S0, Dir(start_), b);
    EmitArc(list, origin_, sign * R, S0, E0);
  }
  Emit(list, E0, E);
  EmitArc(list, origin_, sign * Dist(origin_, S), S, E);
  Emit(list, S, S0);
}

std::unique_ptr<TRuler> MakeRuler(const TRulerWizard& w) {
  if (w.circular) return std::make_unique<TCircularRuler>();
  return std::make_unique<TLinearRuler>();
}

// ---------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------

TPointD LabelOrigin(const TLabelRequest& r, double t) {
  const TPointD u = Dir(r.lineAngle), down = Dir(r.lineAngle - HalfPi);
  const double h = r.height;
  TPointD s{0, 0};
  // u runs along the written line and down a quarter turn clockwise from it. The anchor moves the
  // origin back along the line by 0, t/2 or t and down by 0, h/2 or h; anchor 7 instead goes h
  // back against the tick direction. With line angle 0, t 20 and h 4, anchor 5 gives s = (−20,
  // −4).
  switch (r.anchor) {
    case 1: break;
    case 2: s = Add(s, u, -t / 2); break;
    case 3: s = Add(s, u, -t); break;
    case 4: s = Add(Add(s, u, -t), down, h / 2); break;
    case 5: s = Add(Add(s, u, -t), down, h); break;
    case 6: s = Add(Add(s, u, -t / 2), down, h); break;
    case 7: s = Add(s, Dir(r.tickDirection - Pi), h); break;
    case 8: s = Add(s, down, h / 2); break;
    case 9: s = Add(Add(s, u, -t / 2), down, h / 2); break;
    default: break;
  }
  return {r.anchorPoint.x + s.x, r.anchorPoint.y + s.y};
}

int PlaceLabels(const TRuler& ruler, double toolDirectionDeg, double toolRotationDeg, TLabelSink& sink) {
  int placed = 0;
  for (const TTick& t : ruler.Ticks()) {
    if (t.Label.empty()) continue;
    const int lv = t.TickLevel;
    double d = toolDirectionDeg * RadPerDeg, r = toolRotationDeg * RadPerDeg;
    // Labels normal to the tick turn the tool's direction and rotation by the tick direction less
    // a quarter turn: a tick pointing at π/2 leaves them as set, one at π turns them by π/2.
    if (ruler.NormalToTick(lv)) {
      r = r - HalfPi + t.Direction;
      d = t.Direction + d - HalfPi;
    }
    TLabelRequest q;
    q.text = t.Label;
    q.anchorPoint = Add(t.Tip, Dir(t.Direction), ruler.TextDistance(lv));
    q.lineAngle = d;
    q.rotation = r;
    q.height = ruler.TextHeight(lv);
    q.anchor = ruler.Anchor(lv);
    q.tickDirection = t.Direction;
    // BeginLabels comes just before the first label placed, so a ruler without labels never calls
    // it.
    if (placed == 0) sink.BeginLabels();
    sink.PlaceLabel(q);
    ++placed;
  }
  return placed;
}

}  // namespace qm::text
