/*
 * Implements the shared glyph elements, contours and letters. A curve is a rational quadratic
 * whose middle Bernstein term is scaled by Weight. Its distance, length, arc-length walk and snap
 * work on 32 chords, while drawing and exploding use 64. Coordinates live as floats, so every
 * setter narrows its doubles. Reading from a TVekReader in packed mode chains the elements: each
 * element's start is the reader's current point, and each element leaves its own end there, so
 * elements must be read in contour order. A chain recomputes Closed on every append.
 */
#include "fonts/glyph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "common/common_objects.h"
#include "fonts/vek_stream.h"
#include "geom/angles.h"
#include "model/canvas.h"

namespace qm::fonts {

namespace {

// Narrows to float, so a point read back through the getters can differ from the double that was
// set.
void Set(float (&dst)[2], const TPointD& p) {
  dst[0] = static_cast<float>(p.x);
  dst[1] = static_cast<float>(p.y);
}
double Dist(const TPointD& a, const TPointD& b) { return std::hypot(a.x - b.x, a.y - b.y); }
TPointD Lerp(const TPointD& a, const TPointD& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

// Projects p onto the segment and clamps t into [0, 1], so the foot never leaves the segment. For
// example, a=(0,0), b=(2,0), p=(3,1) gives t=1.5, clamped to 1, and a distance of √2. A
// zero-length segment falls back to the point distance instead of dividing by zero.
double SegmentDistance(const TPointD& p, const TPointD& a, const TPointD& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  if (len2 == 0) return Dist(p, a);
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return Dist(p, {a.x + t * dx, a.y + t * dy});
}

// For example, kind 'L' with 0, 0, 1, 0.5 writes "L-0.000,0.000,1.000,0.500".
void DumpValues(std::ostream& out, char kind, std::initializer_list<double> values) {
  std::string line(1, kind);
  line += '-';
  bool first = true;
  char buf[64];
  for (double v : values) {
    if (!first) line += ',';
    first = false;
    std::snprintf(buf, sizeof buf, "%.3f", v);
    line += buf;
  }
  out << line << '\n';
}

Vec3f V3(const TPointD& p) { return {static_cast<float>(p.x), static_cast<float>(p.y), 0.0f}; }

}  // namespace

// ---------------------------------------------------------------------------
// The weight rule

double WeightRule(const TPointD& s, const TPointD& c, const TPointD& e) {
  // For example, s=(0,0), c=(1,0), e=(1,1) gives u=(1,0), v=(0,1), cos 0 and a weight of √0.5 ≈
  // 0.707. A straight run gives cos 1 and weight 1, and a full reversal gives cos −1 and weight 0.
  double ux = c.x - s.x, uy = c.y - s.y;
  double vx = e.x - c.x, vy = e.y - c.y;
  // A zero-length leg has direction angle 0, the direction of +x.
  if (ux == 0 && uy == 0) ux = 1;
  if (vx == 0 && vy == 0) vx = 1;
  // One square root for both lengths: glyphs are built from many curves.
  double cosTurn = (ux * vx + uy * vy) / std::sqrt((ux * ux + uy * uy) * (vx * vx + vy * vy));
  // Rounding can push the quotient just past ±1, and (1 + cos)/2 would then go negative and the
  // square root would turn NaN.
  cosTurn = std::clamp(cosTurn, -1.0, 1.0);
  return std::sqrt((1 + cosTurn) / 2);
}

// fmod keeps the sign of its dividend, so its result lies in (−2π, 2π). The two corrections fold
// it into (−π, π], where cos(turn/2) is never negative. For example, a raw turn of 3π/2 becomes
// −π/2, giving cos(−π/4) ≈ 0.707, the same as a right angle.
double WeightRuleByAngles(const TPointD& s, const TPointD& c, const TPointD& e) {
  const double a1 = Angle(s, c), a2 = Angle(c, e);
  double turn = std::fmod(a2 - a1, TwoPi);  // into (−π, π]
  if (turn <= -Pi) turn += TwoPi;
  if (turn > Pi) turn -= TwoPi;
  return std::cos(turn / 2);
}

// ---------------------------------------------------------------------------
// TLine

TLine::TLine(const TPointD& start, const TPointD& end) {
  Set(StartPt, start);
  Set(EndPt, end);
}

void TLine::SetStart(const TPointD& p) { Set(StartPt, p); }
void TLine::SetEnd(const TPointD& p) { Set(EndPt, p); }

// In packed mode only the end point is stored, and the start is the previous element's end carried
// in reader.current. Setting current afterwards is what lets the next element find its start.
void TLine::ReadFrom(TVekReader& reader) {
  if (reader.PackedPoints()) {
    Set(StartPt, reader.current);
    Set(EndPt, reader.ReadPoint());
  } else {
    Set(StartPt, reader.ReadPoint());
    Set(EndPt, reader.ReadPoint());
  }
  reader.current = GetEndPoint();
}

// The tag goes out as 16 bits. The null control pointer tells WriteElement there is no control
// point.
void TLine::WriteTo(TVekWriter& writer) const {
  writer.Out().Int16(static_cast<std::int16_t>(kTagLine));
  writer.WriteElement(GetStartPoint(), nullptr, GetEndPoint());
}

double TLine::DistanceTo(const TPointD& p) const { return SegmentDistance(p, GetStartPoint(), GetEndPoint()); }

void TLine::DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const {
  canvas.DrawLine(false, false, map(GetStartPoint()), map(GetEndPoint()));
}

void TLine::GetBounds(double& minX, double& minY, double& maxX, double& maxY) const {
  minX = std::min(StartPt[0], EndPt[0]);
  maxX = std::max(StartPt[0], EndPt[0]);
  minY = std::min(StartPt[1], EndPt[1]);
  maxY = std::max(StartPt[1], EndPt[1]);
}

// A line has no control point, so it reports the far point and FarValue in those places.
void TLine::GetGeometry(TPointD& first, TPointD& second, TPointD& third, double& weight) const {
  first = GetStartPoint();
  second = GetEndPoint();
  third = kFarPoint;
  weight = FarValue;
}

double TLine::Length() const { return Dist(GetStartPoint(), GetEndPoint()); }

// Takes the fraction d / len without clamping, so d beyond the length extrapolates past the end.
// With a length of 2, d=1 gives the midpoint. A zero-length line answers its start.
TPointD TLine::PointAtLength(double d) const {
  const double len = Length();
  if (len == 0) return GetStartPoint();
  return Lerp(GetStartPoint(), GetEndPoint(), d / len);
}

TPointD TLine::PointAtArcLength(double d) const { return PointAtLength(d); }

// Steps from p along the line's direction by d. p need not lie on the line, and a zero-length line
// returns p unchanged.
TPointD TLine::PointAtDistanceFrom(const TPointD& p, double d) const {
  const double len = Length();
  if (len == 0) return p;
  return {p.x + (EndPt[0] - StartPt[0]) / len * d, p.y + (EndPt[1] - StartPt[1]) / len * d};
}

// The aperture test uses the distance to the clamped segment. For kind 4 the projection is not
// clamped, so near an end the foot can lie past it. For kind 1 the strict < sends a tie to the end
// point.
void TLine::Snap(int kind, const TPointD& p, TPointD& result, double aperture) const {
  result = kFarPoint;
  if (DistanceTo(p) > aperture) return;
  const TPointD s = GetStartPoint(), e = GetEndPoint();
  switch (kind) {
    case 1:
      result = Dist(p, s) < Dist(p, e) ? s : e;
      break;
    case 2:
    case 3:
      result = Lerp(s, e, 0.5);
      break;
    case 4: {
      const double dx = e.x - s.x, dy = e.y - s.y, len2 = dx * dx + dy * dy;
      if (len2 == 0) {
        result = s;
      } else {
        const double t = ((p.x - s.x) * dx + (p.y - s.y) * dy) / len2;
        result = {s.x + t * dx, s.y + t * dy};
      }
      break;
    }
    default:
      break;
  }
}

void TLine::ExportCommon(TCommonChain& chain) const {
  chain.AppendEntity(std::make_unique<TCommonLine>(V3(GetStartPoint()), 0, V3(GetEndPoint())));
}

bool TLine::IsValid() const { return !SamePointEps(GetStartPoint(), GetEndPoint()); }

void TLine::ExplodeToLines(std::vector<TLine>& out) const { out.push_back(*this); }

// Goes through doubles and back, so each move rounds to float again.
void TLine::Move(double dx, double dy) {
  Set(StartPt, {StartPt[0] + dx, StartPt[1] + dy});
  Set(EndPt, {EndPt[0] + dx, EndPt[1] + dy});
}

void TLine::DumpText(std::ostream& out) const { DumpValues(out, 'L', {StartPt[0], StartPt[1], EndPt[0], EndPt[1]}); }

// ---------------------------------------------------------------------------
// TBSpline

TBSpline::TBSpline(const TPointD& start, const TPointD& ctrl, const TPointD& end, double weight) {
  // The weight is stored as given; ComputeWeight is not applied here.
  Set(StartPt, start);
  Set(CtrlPt, ctrl);
  Set(EndPt, end);
  Weight = static_cast<float>(weight);
}

// Uses the float-rounded points, so the result matches what ReadFrom recomputes after a round
// trip.
void TBSpline::ComputeWeight() {
  Weight = static_cast<float>(WeightRule(GetStartPoint(), GetCtrlPoint(), GetEndPoint()));
}

// Uses weights 1, Weight, 1 on S, C and E. At t=0.5 with Weight 1: a=0.25, b=0.5, c=0.25 and
// den=1, so the point is (S + 2C + E)/4. With Weight 0, b vanishes and the point lies on the
// chord: den = a + c is at least 0.5, so it is never zero there.
TPointD TBSpline::At(double t) const {
  const double u = 1 - t;
  const double a = u * u, b = 2 * Weight * t * u, c = t * t;
  const double den = a + b + c;
  return {(a * StartPt[0] + b * CtrlPt[0] + c * EndPt[0]) / den, (a * StartPt[1] + b * CtrlPt[1] + c * EndPt[1]) / den};
}

// The ends are copied rather than evaluated, so the chords meet the neighbouring elements exactly.
void TBSpline::ChordPoints(TPointD (&pts)[33]) const {
  pts[0] = GetStartPoint();
  for (int k = 1; k < 32; ++k) pts[k] = At(k / 32.0);
  pts[32] = GetEndPoint();
}

// The weight is not taken from the stream; it is always recomputed from the stored points. This
// matches WriteTo, which passes only the three points.
void TBSpline::ReadFrom(TVekReader& reader) {
  if (reader.PackedPoints()) {
    Set(StartPt, reader.current);
    Set(CtrlPt, reader.ReadPoint());
    Set(EndPt, reader.ReadPoint());
  } else {
    Set(StartPt, reader.ReadPoint());
    Set(CtrlPt, reader.ReadPoint());
    Set(EndPt, reader.ReadPoint());
  }
  reader.current = GetEndPoint();
  ComputeWeight();
}

void TBSpline::WriteTo(TVekWriter& writer) const {
  writer.Out().Int16(static_cast<std::int16_t>(kTagCurve));
  const TPointD c = GetCtrlPoint();
  writer.WriteElement(GetStartPoint(), &c, GetEndPoint());
}

// An approximation: the minimum over the 32 chords.
double TBSpline::DistanceTo(const TPointD& p) const {
  TPointD pts[33];
  ChordPoints(pts);
  double best = FarValue;
  for (int k = 0; k < 32; ++k) best = std::min(best, SegmentDistance(p, pts[k], pts[k + 1]));
  return best;
}

// Draws 64 chords, with the last one ending exactly at the end point.
void TBSpline::DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const {
  TPointD prev = map(GetStartPoint());
  for (int k = 1; k <= 64; ++k) {
    const TPointD next = map(k == 64 ? GetEndPoint() : At(k / 64.0));
    canvas.DrawLine(false, false, prev, next);
    prev = next;
  }
}

// The box covers only five samples, so a bulge between them can reach outside it.
void TBSpline::GetBounds(double& minX, double& minY, double& maxX, double& maxY) const {
  minX = minY = FarValue;
  maxX = maxY = -FarValue;
  for (int k = 0; k <= 4; ++k) {
    const TPointD q = k == 0 ? GetStartPoint() : (k == 4 ? GetEndPoint() : At(k / 4.0));
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
}

void TBSpline::GetGeometry(TPointD& first, TPointD& second, TPointD& third, double& weight) const {
  first = GetStartPoint();
  second = GetCtrlPoint();
  third = GetEndPoint();
  weight = Weight;
}

// A sum of 32 chords, which cannot exceed the curve's true length.
double TBSpline::Length() const {
  TPointD pts[33];
  ChordPoints(pts);
  double sum = 0;
  for (int k = 0; k < 32; ++k) sum += Dist(pts[k], pts[k + 1]);
  return sum;
}

// Maps d linearly to the parameter t, not along the arc, so equal steps in d are not equally
// spaced on the curve. t is not clamped either.
TPointD TBSpline::PointAtLength(double d) const {
  const double len = Length();
  if (len == 0) return GetStartPoint();
  return At(d / len);
}

// Walks the chords until the running sum reaches d, then steps back from that chord's end by the
// overshoot. For example, with chords of 0.1 and d=0.25, the sum first reaches 0.3 at the third
// chord, and the result is that chord's midpoint.
TPointD TBSpline::PointAtArcLength(double d) const {
  if (d <= 0) return GetStartPoint();
  TPointD pts[33];
  ChordPoints(pts);
  double sum = 0;
  for (int k = 0; k < 32; ++k) {
    const double chord = Dist(pts[k], pts[k + 1]);
    sum += chord;
    if (sum >= d) {
      if (chord == 0) return pts[k + 1];
      return Lerp(pts[k + 1], pts[k], (sum - d) / chord);
    }
  }
  return GetEndPoint();
}

// Bisection on t, which moves hi when the point is too far. It finds the point only where the
// distance from p grows along the curve, as it does from the start. Fourteen halvings narrow t to
// 1/16384. With d=0 the tolerance is 0 and can never be met, so the result is the far point.
TPointD TBSpline::PointAtDistanceFrom(const TPointD& p, double d) const {
  double lo = 0, hi = 1;
  for (int step = 0; step < 14; ++step) {
    const double t = (lo + hi) / 2;
    const TPointD q = At(t);
    const double dist = Dist(q, p);
    if (std::fabs(dist - d) < d / 100) return q;
    if (dist > d)
      hi = t;
    else
      lo = t;
  }
  return kFarPoint;
}

// The hit test checks the samples t = 1/32 … 1 in order and stops at the first one inside the
// aperture. Kind 4 returns that first sample. Kinds 1–3 use the hit only as a gate.
void TBSpline::Snap(int kind, const TPointD& p, TPointD& result, double aperture) const {
  result = kFarPoint;
  TPointD found = kFarPoint;
  bool hit = false;
  for (int k = 1; k <= 32 && !hit; ++k) {
    const TPointD q = k == 32 ? GetEndPoint() : At(k / 32.0);
    if (Dist(q, p) < aperture) {
      found = q;
      hit = true;
    }
  }
  if (!hit) return;
  const TPointD s = GetStartPoint(), e = GetEndPoint();
  switch (kind) {
    case 1:
      result = Dist(p, s) < Dist(p, e) ? s : e;
      break;
    case 2:
    case 3:
      result = At(0.5);
      break;
    case 4:
      result = found;
      break;
    default:
      break;
  }
}

void TBSpline::ExportCommon(TCommonChain& chain) const {
  chain.AppendEntity(std::make_unique<TCommonSpline>(V3(GetStartPoint()), 0, Weight, V3(GetEndPoint()), V3(GetCtrlPoint())));
}

// The control point must differ from both ends, but start and end may coincide.
bool TBSpline::IsValid() const {
  return !SamePointEps(GetStartPoint(), GetCtrlPoint()) && !SamePointEps(GetCtrlPoint(), GetEndPoint());
}

// Always appends exactly 64 lines, sampled as in DrawOnCanvas.
void TBSpline::ExplodeToLines(std::vector<TLine>& out) const {
  TPointD prev = GetStartPoint();
  for (int k = 1; k <= 64; ++k) {
    const TPointD next = k == 64 ? GetEndPoint() : At(k / 64.0);
    out.emplace_back(prev, next);
    prev = next;
  }
}

void TBSpline::Move(double dx, double dy) {
  Set(StartPt, {StartPt[0] + dx, StartPt[1] + dy});
  Set(CtrlPt, {CtrlPt[0] + dx, CtrlPt[1] + dy});
  Set(EndPt, {EndPt[0] + dx, EndPt[1] + dy});
}

void TBSpline::DumpText(std::ostream& out) const {
  DumpValues(out, 'S', {StartPt[0], StartPt[1], CtrlPt[0], CtrlPt[1], EndPt[0], EndPt[1]});
}

// ---------------------------------------------------------------------------
// TChain

void TChain::AddSegment(int kind, const TPointD& first, const TPointD& second, const TPointD& third, double weight) {
  // Kind 1 ignores third and weight.
  if (kind == 1)
    Elements.push_back(std::make_unique<TLine>(first, second));
  else if (kind == 3)
    Elements.push_back(std::make_unique<TBSpline>(first, second, third, weight));
  UpdateClosed();
}

// A null element adds nothing, but Closed is still recomputed.
void TChain::Append(std::unique_ptr<TGraphObject> element) {
  if (element) Elements.push_back(std::move(element));
  UpdateClosed();
}

// The test is per axis, with a tolerance of 0.001 in glyph space.
void TChain::UpdateClosed() {
  if (Elements.empty()) {
    Closed = false;
    return;
  }
  const TPointD s = Elements.front()->GetStartPoint(), e = Elements.back()->GetEndPoint();
  Closed = std::fabs(s.x - e.x) < 0.001 && std::fabs(s.y - e.y) < 0.001;
}

// A deep copy: every element is cloned, so the copy shares nothing.
std::unique_ptr<TChain> TChain::Clone() const {
  auto copy = std::make_unique<TChain>();
  copy->Closed = Closed;
  copy->Elements.reserve(Elements.size());
  for (const auto& e : Elements) copy->Elements.push_back(e->Clone());
  return copy;
}

// ---------------------------------------------------------------------------
// TLetter

void TLetter::DrawOnCanvas(TCanvas& canvas, const TGlyphMap& map) const {
  for (const auto& c : Contours)
    for (const auto& e : c->Elements) e->DrawOnCanvas(canvas, map);
}

void TLetter::AddContour(std::unique_ptr<TChain> chain) {
  if (chain) Contours.push_back(std::move(chain));
}

void TLetter::Move(double dx, double dy) {
  for (auto& c : Contours)
    for (auto& e : c->Elements) e->Move(dx, dy);
}

void TLetter::DumpText(std::ostream& out) const {
  for (const auto& c : Contours)
    for (const auto& e : c->Elements) e->DumpText(out);
}

// Font becomes the given font rather than the source's. KernOutline is copied by value and the
// contours are cloned.
std::unique_ptr<TLetter> TLetter::Clone(TFont* font) const {
  auto copy = std::make_unique<TLetter>(Code, font);
  copy->Width = Width;
  copy->Weight = Weight;
  copy->Italic = Italic;
  copy->Reserved = Reserved;
  copy->KernOutline = KernOutline;
  copy->Contours.reserve(Contours.size());
  for (const auto& c : Contours) copy->Contours.push_back(c->Clone());
  return copy;
}

}  // namespace qm::fonts
