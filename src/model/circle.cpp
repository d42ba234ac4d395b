/*
 * Models a full circle whose centre and radius are held in the base object's two points; the
 * radius is stored in P2.x. Drawing, animation, intersection and frame tests first describe the
 * circle as a 0 to 2π radian arc record through GetArcData, then hand it to the shared curve
 * helpers. Most transforms rebuild it through SetCircle, which keeps the radius non-negative.
 * Trimming turns the circle into arcs, and export writes it as two half-circle arcs. Operations
 * that need distinct ends either refuse or do nothing.
 */
#include "model/circle.h"

#include "common/common_objects.h"

#include "model/arc.h"
#include "model/canvas.h"
#include "model/curve.h"
#include "model/edit_host.h"
#include "model/shape_util.h"

namespace qm {

using namespace shape;

// Projects p onto the circle along the ray from the centre. For example, with centre (0,0), radius
// 2 and p (3,4), the result is (1.2,1.6).
TPointD TCadCirc::Radial(TPointD p) const { return Polar(Center(), Radius(), Angle(Center(), p)); }

bool TCadCirc::GetArcData(TArcRec& arc) const {
  // The record is reset before it is filled, so no fields are left over from the caller. The call
  // always succeeds.
  arc = TArcRec{};
  arc.Center = Center();
  arc.Radius = Radius();
  arc.AngleUnit = ArcAngleUnit::Radians;
  arc.StartAngle = 0;
  arc.EndAngle = TwoPi;
  return true;
}

bool TCadCirc::GetLineData(TSegment& seg) const {
  // Always reports "not a line", so curve::Intersect treats a circle through its arc branch.
  seg = TSegment{};
  return false;
}

void TCadCirc::DrawDirection(TCanvas& canvas, std::int16_t mode) {
  if (!HasFlag(ofShowDir)) return;
  // Start and end coincide at the rightmost point, so the arrow is drawn there at a fixed −π/2
  // angle.
  DrawArrowhead(canvas, mode, IsMarked(), GetEndPoint(), -HalfPi);
}

void TCadCirc::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) {
  PreparePen(canvas, mode);
  TArcRec rec;
  GetArcData(rec);
  // 12 is the minimum chord count, however small the circle appears on screen.
  curve::Draw(canvas, mode, fill, IsMarked(), curve::PathOf(rec), 12, nullptr, nullptr);
}

std::int32_t TCadCirc::DrawAnimated(TCanvas& canvas, std::int32_t phase) {
  TArcRec rec;
  GetArcData(rec);
  return curve::DrawAnimated(canvas, phase, curve::PathOf(rec), 12, nullptr, nullptr);
}

double TCadCirc::WindingAngle(double x, double y) const {
  // A point strictly inside gives a full turn. A point on the rim or outside gives 0: with r 5, a
  // point at distance 5 gives 0.
  return Distance({x, y}, Center()) >= Radius() ? 0 : TwoPi;
}

TBox TCadCirc::GetExtents() const {
  const TPointD c = Center();
  const double r = Radius();
  return {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
}

TPointD TCadCirc::GetStartPoint() const { return {Center().x + Radius(), Center().y}; }
TPointD TCadCirc::GetEndPoint() const { return GetStartPoint(); }
void TCadCirc::SnapEnd(TPointD& p) const { p = Radial(p); }
void TCadCirc::SnapMid(TPointD& p) const { p = Radial(p); }

bool TCadCirc::Intersect(const TCadObj& other, TMOptions& markers, TPointD& first) const {
  TArcRec rec;
  GetArcData(rec);
  return curve::Intersect(rec, other, markers, first);
}

// Gives the gap to the rim on either side. The centre itself gives exactly the radius.
double TCadCirc::DistanceTo(TPointD p) const { return std::fabs(Distance(p, Center()) - Radius()); }

std::unique_ptr<TCadObj> TCadCirc::Clone() const { return std::unique_ptr<TCadCirc>(new TCadCirc(*this)); }

TConstructResult TCadCirc::Construct(TClicks fixed, TClicks tangent, TExList<TCadObj>& result, TPointD,
                                     TClicks normal, const TConstructInput& input) {
  return curve::Construct(false, *this, fixed, tangent, result, normal, input);
}

std::int32_t TCadCirc::NormalFrom(TPointD p, TSegment& s1, TSegment& s2) const {
  const double theta = Angle(Center(), p);
  s1 = {p, Polar(Center(), Radius(), theta)};
  s2 = {p, Polar(Center(), -Radius(), theta)};
  // A negative radius passed to Polar gives the diametrically opposite point. With centre (0,0), r
  // 1 and p (3,0), s1 ends at (1,0) and s2 ends at (−1,0).
  return 2;
}

void TCadCirc::Edit(TEditHost& host, TEditGroup& container) { host.EditCircle(*this, container); }

std::int16_t TCadCirc::TrimPieces(const TCadObj& other, TPointD, TExList<TCadObj>& result) const {
  if (&other == this) return construct::CannotTrim;
  TMOptions markers;
  TPointD first;
  // Exactly two crossings are required. A tangent touch, no crossing, or the circle itself cannot
  // be trimmed.
  if (!Intersect(other, markers, first) || markers.Count() != 2) return construct::CannotTrim;
  const TPointD I1 = markers.At(0)->point, I2 = markers.At(1)->point;
  // Both arcs run counter-clockwise about the centre, I1→I2 and then I2→I1, so together they cover
  // the whole circle. The cursor is not used to pick between them; both pieces are returned.
  for (const auto& [a, b] : {std::pair{I1, I2}, std::pair{I2, I1}})
    result.Add(std::make_unique<TCadArc>(Layer(), nullptr, Flags(), a, b, BulgeBetween(Center(), true, a, b)));
  return 2;
}

bool TCadCirc::SameAs(const TCadObj& other) const {
  const auto* o = TagCast<TCadCirc>(&other);
  // Flags are not compared, so two circles that differ only in visibility or mark count as the
  // same.
  return o && IsEqual(o->Center().x, Center().x) && IsEqual(o->Center().y, Center().y) &&
         IsEqual(o->Radius(), Radius()) && o->Layer() == Layer();
}

void TCadCirc::Assign(const TCadObj& source) {
  const auto* o = TagCast<TCadCirc>(&source);
  if (!o) return;
  // A non-circle source leaves this object unchanged.
  SetFlags(o->Flags());
  SetLayer(o->Layer());
  SetCircle(o->Center(), o->Radius());
}

bool TCadCirc::InFrame(const TCanvas& frame, bool entirely) const {
  TArcRec rec;
  GetArcData(rec);
  return curve::InFrame(frame, entirely, curve::PathOf(rec), GetExtents(), 72);
}

void TCadCirc::Transform(double dx, double dy, double f) {
  // The radius scales by |f|. With f = −2 and r 3, the new radius is 6, while Affine alone moves
  // the centre.
  SetCircle(Affine(Center(), dx, dy, f), Radius() * std::fabs(f));
}

TBox TCadCirc::TransformMeasured(double dx, double dy, double f) {
  // Points are written through StorePoints, bypassing SetCircle, so the absolute value keeps the
  // radius positive here as well. The qualified call fixes the extents to the circle formula.
  StorePoints(Affine(Center(), dx, dy, f), {std::fabs(Radius() * std::fabs(f)), 0});
  return TCadCirc::GetExtents();
}

std::int32_t TCadCirc::ScaleXY(TCadGroup* group, TMarkGroup*, double dx, double dy, double sx, double sy) {
  // A stretched circle is an ellipse: arcs and lines take its place, from
  // its two half circles as its export gives them.
  if (!curve::SameMagnitude(sx, sy))
    return curve::ScaleUnequally(*this, group, Center(), std::fabs(Radius()), 0, 2 * M_PI, dx, dy, sx, sy);
  // When |sx| equals |sy|, the circle scales by |sx|. With sx 2 and sy −2, the centre becomes
  // (2x+dx, −2y+dy) and the radius doubles.
  SetCircle({Center().x * sx + dx, Center().y * sy + dy}, Radius() * std::fabs(sx));
  return 0;
}

void TCadCirc::Move(double dx, double dy) { SetCircle({Center().x + dx, Center().y + dy}, Radius()); }

void TCadCirc::Rotate(double cx, double cy, double angle) { SetCircle(RotateAbout(Center(), cx, cy, angle), Radius()); }

void TCadCirc::Scale(double cx, double cy, double f) {
  SetCircle(ScaleAbout(Center(), cx, cy, f), Radius() * std::fabs(f));
}

void TCadCirc::Mirror(double x1, double y1, double x2, double y2) {
  SetCircle(MirrorPoint(Center(), x1, y1, x2, y2), Radius());
}

bool TCadCirc::IsOn(TPointD p, double t) const { return DistanceTo(p) < t; }

double TCadCirc::DistanceAlong(std::int32_t which, TPointD p) const {
  const double theta = Angle(Center(), p);
  // Angular travel is measured from angle 0, the start point. A negative `which` measures from p
  // back to the start instead. Multiplying by the radius turns the travel into a length.
  return Radius() * (which < 0 ? Travel(theta, 0, true) : Travel(0, theta, true));
}

std::unique_ptr<TCadObj> TCadCirc::Overlap(const TCadObj& other) const {
  TArcRec ot;
  // Any object whose arc record has the same centre (within Tol5) and the same |radius| overlaps.
  // A circle yields a full-circle copy, and an arc yields a copy of that arc.
  if (!other.GetArcData(ot) || !SamePoint(ot.Center, Center(), Tol5) || !IsEqual(std::fabs(ot.Radius), Radius()))
    return nullptr;
  if (TagCast<TCadCirc>(&other))
    return std::make_unique<TCadCirc>(Layer(), nullptr, ofChainFwd, Center(), Radius());
  if (const auto* a = TagCast<TCadArc>(&other))
    return std::make_unique<TCadArc>(Layer(), nullptr, ofChainFwd, a->P1(), a->P2(), a->Bulge());
  return nullptr;
}

void TCadCirc::ProjectPoint(TPointD& p) const { p = Radial(p); }

std::int16_t TCadCirc::SplitBy(const TCadObj&, TExList<TCadObj>&) const { return 0; }
std::int16_t TCadCirc::ChamferLines(const TCadObj&, double, TExList<TCadObj>&) const {
  return construct::CannotChamfer;
}
void TCadCirc::ExtendTo(const TCadObj&) {}
void TCadCirc::TrimAt(const TCadObj&, const TCadObj&) {}

double TCadCirc::PointAtDistance(bool, std::int32_t, double, TPointD& p) const {
  p = GetStartPoint();
  return 0;
}

std::unique_ptr<TCadObj> TCadCirc::BreakAt(TPointD) { return nullptr; }
// Both halves have bulge 1, which is why exactly two entities are reported.
std::int32_t TCadCirc::ExportCommon(TCommonChain& target) const {
  const TPointD c = Center();
  const double r = Radius();
  const Vec3f right = ToF(TPointD{c.x + r, c.y}), left = ToF(TPointD{c.x - r, c.y});
  target.AppendEntity(std::make_unique<TCommonArc>(right, 0, 1.0f, left));
  target.AppendEntity(std::make_unique<TCommonArc>(left, 0, 1.0f, right));
  return 2;
}

// Only other circles are accepted, not arcs that share its carrier.
bool TCadCirc::ClassAccepts(const TCadObj& other) const { return TagCast<TCadCirc>(&other) != nullptr; }

}  // namespace qm
