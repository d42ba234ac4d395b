// The entity edit dialogs: loading the edited entities into the fields, and
// the force and pick buttons of the line, arc and circle dialogs.
#include "drafting/alter_dialogs.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "model/arc.h"
#include "model/circle.h"
#include "model/group.h"
#include "model/line.h"
#include "model/spatial_index.h"

namespace qm {

namespace {

// Fills the fields of an arc that has no circle. In ShowValues, a non-finite value the field
// refuses empties that field.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Fields show degrees, while the geometry works in radians.
constexpr double kDeg = 180.0 / Pi;
constexpr double kRad = Pi / 180.0;

// Case-insensitive comparison. Equal lengths are required, and each char goes through unsigned
// char before std::tolower.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// An angle in [0, 2π).
double Wrap(double a) {
  // fmod keeps the sign of a, so a negative rest is lifted by 2π. For example, −π/2 becomes 3π/2,
  // and 2π itself becomes 0.
  a = std::fmod(a, TwoPi);
  return a < 0 ? a + TwoPi : a;
}

// An arc's circle: centre, |radius|, and the directions of its ends.
struct TArcShape {
  TPointD c;
  double r = 0;   // |radius|
  double a1 = 0;  // direction of P1 from the centre
  double a2 = 0;
  bool ccw = true;
  // The sweep in the arc's own direction, in (0, 2π).
  double Sweep() const { return ccw ? Wrap(a2 - a1) : Wrap(a1 - a2); }
};

// Fails for a non-arc, for an arc without arc data, and for a zero or non-finite radius. The end
// angles are measured from the centre to the actual end points, and a bulge of zero counts as
// counter-clockwise.
bool ShapeOf(const TCadObj& e, TArcShape& s) {
  const auto* arc = TagCast<TCadArc>(&e);
  TArcRec rec;
  if (!arc || !arc->GetArcData(rec)) return false;
  s.c = rec.Center;
  s.r = std::fabs(rec.Radius);
  s.a1 = std::atan2(e.P1().y - s.c.y, e.P1().x - s.c.x);
  s.a2 = std::atan2(e.P2().y - s.c.y, e.P2().x - s.c.x);
  s.ccw = arc->Bulge() >= 0;
  return s.r > 0 && std::isfinite(s.r);
}

// For example, centre (1, 1), radius 2 and angle 0 give (3, 1).
TPointD At(TPointD c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }

// The arc from p1 to p2 with the bulge; refused (unchanged, false) when the
// result would have no circle: the ends together or the bulge flat.
bool SetArcChecked(TCadObj& e, TPointD p1, TPointD p2, double bulge) {
  // Ends within Tol6 of each other, or a bulge of magnitude at most 1e-4, count as having no
  // circle. The static_cast relies on the entity being an arc, which holds for entities in the arc
  // dialog's list because ShowOne admits only what Accepts passes.
  if (SamePoint(p1, p2, Tol6) || std::fabs(bulge) <= 1e-4 || !std::isfinite(bulge)) return false;
  auto& arc = static_cast<TCadArc&>(e);
  arc.SetArc(p1, p2, bulge);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The common part
// ---------------------------------------------------------------------------

TAlterDialog::TAlterDialog(TEditDialogKind kind, const char* caption, std::vector<const char*> fieldNames,
                           std::vector<Button> buttons)
    : kind_(kind), caption_(caption), buttons_(std::move(buttons)) {
  // One edit per field name, in the given order. That order must match the order of the values
  // returned by Values, because ShowValues pairs them by index.
  fields_.reserve(fieldNames.size());
  for (const char* n : fieldNames) {
    fields_.push_back({n, TCalcEdit(n, 5, -99999, 99999, 0)});
    fields_.back().edit.SetMaxLength(40);
  }
}

void TAlterDialog::Show() {
  // Clearing displayed_ first means that, when sourceGroup_ is null, Load returns at once and
  // nothing stays displayed.
  displayed_.reset();
  visible_ = true;
  Load(sourceGroup_);
  Notify();
}

void TAlterDialog::Hide() {
  // A second Hide does nothing, so the host hears DialogHidden only once.
  if (!visible_) return;
  visible_ = false;
  pendingPick_ = 0;
  // Preview is cleared before the list is emptied, because after Clear the entities can no longer
  // be reached.
  edited_.ForEach([](TCadObj& e) { e.SetFlag(ofPreview, false); });
  edited_.Clear();
  if (sourceGroup_) sourceGroup_->ClearEdited();
  displayed_.reset();
  Notify();
  if (host_) host_->DialogHidden(kind_);
}

void TAlterDialog::Close() {
  // DialogClosed is sent even when the dialog was already hidden and Hide returned early.
  Hide();
  if (host_) host_->DialogClosed(kind_);
}

void TAlterDialog::LoadEdited(TEditGroup* group) {
  Load(group);
  Notify();
}

void TAlterDialog::Load(TEditGroup* group) {
  // A null group leaves the list, the fields and sourceGroup_ as they are.
  if (!group) return;
  sourceGroup_ = group;
  const std::vector<TCadObj*> members = group->MemberList();
  // Reloaded after a press: the same entities in the same order are shown
  // again without being listed anew.
  std::vector<TCadObj*> accepted;
  accepted.reserve(members.size());
  for (TCadObj* e : members)
    if (Accepts(*e)) accepted.push_back(e);
  // With the same accepted entities in the same order, only the values are refreshed: the first
  // entity fills the fields and each later one empties the fields it disagrees on.
  if (!accepted.empty() && accepted == edited_.Items()) {
    for (std::size_t k = 0; k < accepted.size(); ++k) ShowValues(accepted[k], k == 0);
    return;
  }
  edited_.Clear();
  // ShowOne filters out members the dialog does not accept, so the list holds accepted entities
  // only.
  for (TCadObj* e : members) ShowOne(e);
}

void TAlterDialog::ShowEntity(TCadObj* entity) {
  ShowOne(entity);
  Notify();
}

void TAlterDialog::ShowOne(TCadObj* entity) {
  if (entity && !Accepts(*entity)) return;
  if (entity) {
    // Removing before adding moves an already listed entity to the end instead of listing it
    // twice.
    edited_.Remove(entity);
    edited_.Add(entity);
  }
  // A null entity also counts as first, which makes ShowValues disable the force buttons and
  // return.
  ShowValues(entity, !entity || edited_.Count() <= 1);
}

void TAlterDialog::ShowValues(TCadObj* entity, bool first) {
  // For example, two lines starting at x 0 and x 5: the first shows 0, and the second empties
  // StartX, while a StartY of 0 on both stays.
  if (!first) {
    // Only fields still showing a value can disagree.
    bool shown = false;
    for (const Field& f : fields_) shown = shown || !f.edit.Text().empty();
    if (!shown) return;
    const TValues v = Values(*entity);
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (!fields_[i].edit.Text().empty() && !(IsEqual(v[i], fields_[i].edit.Value()))) fields_[i].edit.ClearText();
    return;
  }
  for (Button& b : buttons_)
    if (b.force) b.enabled = entity != nullptr;
  if (!entity) return;
  displayed_ = entity;
  const TValues v = Values(*entity);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // A value beyond the range is not shown: the field keeps its text.
    if (!fields_[i].edit.SetValue(v[i]) && !std::isfinite(v[i])) fields_[i].edit.ClearText();
  }
}

TCalcEdit* TAlterDialog::FieldNamed(std::string_view name) {
  for (Field& f : fields_) {
    // The name's case does not matter. The field names themselves are matched case-sensitively
    // against "Center" below.
    if (SameWord(f.name, name)) return &f.edit;
    // "Centre" is the same field as "Center".
    const std::string_view n = f.name;
    // Requires the same length, "Centre" in any case for the first six letters, and the same
    // remainder; for example, "centrex" finds CenterX.
    if (n.starts_with("Center") && name.size() == n.size() && SameWord(name.substr(0, 6), "Centre") &&
        SameWord(name.substr(6), n.substr(6)))
      return &f.edit;
  }
  return nullptr;
}

const TAlterDialog::Button* TAlterDialog::ButtonNamed(std::string_view nameOrHint) const {
  for (const Button& b : buttons_)
    if (SameWord(b.name, nameOrHint) || b.hint == nameOrHint) return &b;
  return nullptr;
}

bool TAlterDialog::Typed(const char* name, double& v) {
  // Asked once per listed entity: the exact name first.
  TCalcEdit* f = nullptr;
  // A case-sensitive exact match is tried first, with no loop break, and FieldNamed is used only
  // when no field has exactly that name.
  for (Field& field : fields_)
    if (std::strcmp(field.name, name) == 0) f = &field.edit;
  if (!f) f = FieldNamed(name);
  // An empty field, for example one emptied because listed entities disagreed, counts as not
  // typed, leaving v and that coordinate unchanged.
  if (!f || f->Text().empty()) return false;
  v = f->Value();
  return true;
}

void TAlterDialog::Finish(std::string_view name, const TBox& before, bool changed) {
  // When nothing changed, there is no reload, no undo step and no redraw.
  if (!changed) return;
  Load(sourceGroup_);
  // The region joins the extents from before the change with the new ones, so the redraw covers
  // both the old and the new positions.
  TBox region = before;
  edited_.ForEach([&](TCadObj& e) { region = MergeBoxes(region, e.GetExtents()); });
  if (host_) host_->Changed(name, region);
}

TAlterDialog::TPress TAlterDialog::Press(std::string_view nameOrHint) {
  const Button* b = ButtonNamed(nameOrHint);
  if (!b) return TPress::Unknown;
  if (!b->enabled) return TPress::Disabled;
  const std::string_view name = b->name;
  if (name == "StartClick" || name == "EndClick" || name == "CenterClick") {
    // Pick buttons only record the request: 1 start, 2 end, 3 centre. The point arrives later
    // through TakePickedPoint.
    pendingPick_ = name == "StartClick" ? 1 : name == "EndClick" ? 2 : 3;
    if (host_) host_->CurrentSnapMode();
    Notify();
    return TPress::Done;
  }
  TBox before = EmptyBox;
  // The extents are gathered before any Apply runs, so Finish can merge the old positions into the
  // redraw region.
  edited_.ForEach([&](TCadObj& e) { before = MergeBoxes(before, e.GetExtents()); });
  if (host_) host_->BeforeChange();
  bool changed = false;
  // Apply is written first, so every listed entity is changed even after one has already reported
  // a change.
  for (TCadObj* e : edited_.Items()) changed = Apply(name, *e) || changed;
  // The hint becomes the name of the undo step.
  Finish(b->hint, before, changed);
  Notify();
  return TPress::Done;
}

bool TAlterDialog::TakePickedPoint(double x, double y) {
  if (!visible_ || pendingPick_ == 0) return false;
  if (host_) host_->CurrentSnapMode();
  // The request is cleared before applying, so a second point finds none waiting and is refused.
  const int which = std::exchange(pendingPick_, 0);
  const char* hint = which == 1 ? "Click for Start Point" : which == 2 ? "Click for End Point" : "Click for Center Point";
  TBox before = EmptyBox;
  edited_.ForEach([&](TCadObj& e) { before = MergeBoxes(before, e.GetExtents()); });
  if (host_) host_->BeforeChange();
  bool changed = false;
  for (TCadObj* e : edited_.Items()) changed = ApplyPick(which, {x, y}, *e) || changed;
  Finish(hint, before, changed);
  // Finish reloads only after a change; without one, the fields are reloaded here to show the
  // values again.
  if (!changed) Load(sourceGroup_);
  Notify();
  return true;
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

TAlterLine::TAlterLine()
    : TAlterDialog(TEditDialogKind::Line, "Edit Line Data", {"StartX", "StartY", "EndX", "EndY", "Length", "Angle"},
                   {{"SetStart", "Force Specified Start Point", true},
                    {"StartClick", "Click for Start Point", false},
                    {"SetEnd", "Force Specified End Point", true},
                    {"EndClick", "Click for End Point", false},
                    {"SetLen", "Force Specified Line Length", true},
                    {"SetAng", "Force Specified Line Angle", true},
                    {"btnReverse", "Swap Start and End Points", false}}) {}

bool TAlterLine::Accepts(const TCadObj& e) const { return e.ClassTag() == TClassTag::Line; }

TAlterDialog::TValues TAlterLine::Values(const TCadObj& e) const {
  const double a = Angle(e.P1(), e.P2()) * kDeg;
  return {e.P1().x, e.P1().y, e.P2().x, e.P2().y, Distance(e.P1(), e.P2()), a};
}

bool TAlterLine::Apply(std::string_view button, TCadObj& e) {
  TPointD p1 = e.P1(), p2 = e.P2();
  double v = 0;
  if (button == "SetStart" || button == "SetEnd") {
    // Only the typed coordinates move, so with only StartX typed the start keeps its y.
    TPointD& p = button == "SetStart" ? p1 : p2;
    const bool start = button == "SetStart";
    if (Typed(start ? "StartX" : "EndX", v)) p.x = v;
    if (Typed(start ? "StartY" : "EndY", v)) p.y = v;
  } else if (button == "SetLen") {
    if (!Typed("Length", v)) return false;
    const double a = Angle(p1, p2);
    // The direction from p1 is kept. For example, p1 (0, 0), p2 (3, 4) and Length 10 give p2 (6,
    // 8); a negative length flips the direction.
    p2 = {p1.x + v * std::cos(a), p1.y + v * std::sin(a)};
  } else if (button == "SetAng") {
    if (!Typed("Angle", v)) return false;
    const double d = Distance(p1, p2);
    // The length is kept and the typed angle, in degrees, is converted to radians.
    p2 = {p1.x + d * std::cos(v * kRad), p1.y + d * std::sin(v * kRad)};
  } else if (button == "btnReverse") {
    e.Reverse();
    return true;
  }
  // An unknown button, or typed values equal to the current ones, reports no change, so no undo
  // step is made.
  if (p1 == e.P1() && p2 == e.P2()) return false;
  e.SetPoints(p1, p2);
  return true;
}

bool TAlterLine::ApplyPick(int which, TPointD p, TCadObj& e) {
  // A centre pick (3), or the same point, changes nothing.
  if (which == 1 && p != e.P1()) return e.SetP1(p), true;
  if (which == 2 && p != e.P2()) return e.SetP2(p), true;
  return false;
}

// ---------------------------------------------------------------------------
// Arcs
// ---------------------------------------------------------------------------

TAlterArc::TAlterArc()
    : TAlterDialog(TEditDialogKind::Arc, "Edit Circular Arc Data",
                   {"StartX", "StartY", "EndX", "EndY", "CenterX", "CenterY", "Radius", "StartAng", "EndAng", "IncAng",
                    "Length"},
                   {{"SetStart", "Force Specified Start Point", true},
                    {"StartClick", "Click for Start Point", false},
                    {"SetEnd", "Force Specified End Point", true},
                    {"EndClick", "Click for End Point", false},
                    {"SetCenter", "Force Specified Center Point", true},
                    {"CenterClick", "Click for Center Point", false},
                    {"SetRad", "Force Specified Radius", true},
                    {"SetStartAng", "Force Specified Start Angle", true},
                    {"SetEndAng", "Force Specified End Angle", true},
                    {"SetIncAng", "Force Specified Included Angle", true},
                    {"SetLen", "Force Specified Arc Length", true},
                    {"btnReverse", "Swap Start/End points", false},
                    {"btnComp", "Change to Complementary Arc", false}}) {}

bool TAlterArc::Accepts(const TCadObj& e) const { return e.ClassTag() == TClassTag::Arc; }

TAlterDialog::TValues TAlterArc::Values(const TCadObj& e) const {
  TArcShape s;
  if (!ShapeOf(e, s))
    return {e.P1().x, e.P1().y, e.P2().x, e.P2().y, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  // The included angle is signed: negative for a clockwise arc.
  const double sweep = s.Sweep();
  // Example: a counter-clockwise quarter arc of radius 2 around (0, 0), from (2, 0) to (0, 2),
  // shows StartAng 0, EndAng 90, IncAng 90 and Length π·2/2 ≈ 3.1416.
  return {e.P1().x,
          e.P1().y,
          e.P2().x,
          e.P2().y,
          s.c.x,
          s.c.y,
          s.ccw ? s.r : -s.r,
          Wrap(s.a1) * kDeg,
          Wrap(s.a2) * kDeg,
          (s.ccw ? sweep : -sweep) * kDeg,
          sweep * s.r};
}

// The arc keeps its start and its direction; the end goes to the included
// angle (signed: negative runs clockwise). An angle of no sweep (0, ±360)
// would lose the circle and leaves the arc alone.
bool TAlterArc::ForceIncluded(TCadObj& e, double radians) {
  TArcShape s;
  if (!ShapeOf(e, s)) return false;
  // A typed sign against the arc's direction still keeps the direction. For example, −90° on a
  // counter-clockwise arc gives a sweep of Wrap(−π/2) = 3π/2, running counter-clockwise 270° to a1
  // − π/2.
  const double a2 = s.a1 + radians;
  const double sweep = s.ccw ? Wrap(radians) : Wrap(-radians);
  // The bulge is the tangent of a quarter of the sweep; a counter-clockwise sweep of π/2 gives
  // tan(π/8) ≈ 0.4142.
  const double bulge = s.ccw ? std::tan(sweep / 4) : -std::tan(sweep / 4);
  return SetArcChecked(e, e.P1(), At(s.c, s.r, a2), bulge);
}

bool TAlterArc::Apply(std::string_view button, TCadObj& e) {
  auto& arc = static_cast<TCadArc&>(e);
  double v = 0;
  // Handled before ShapeOf, so even an arc without a circle can be reversed.
  if (button == "btnReverse") {
    e.Reverse();
    return true;
  }
  TArcShape s;
  if (!ShapeOf(e, s)) return false;  // an arc without a circle takes no force
  if (button == "SetStart" || button == "SetEnd" || button == "SetCenter") {
    // The whole arc moves by the offset of the chosen point. For example, a StartX of 10 with P1.x
    // at 4 moves the arc 6 to the right.
    const TPointD from = button == "SetStart" ? e.P1() : button == "SetEnd" ? e.P2() : s.c;
    const char* fx = button == "SetStart" ? "StartX" : button == "SetEnd" ? "EndX" : "CenterX";
    const char* fy = button == "SetStart" ? "StartY" : button == "SetEnd" ? "EndY" : "CenterY";
    double dx = 0, dy = 0;
    if (Typed(fx, v)) dx = v - from.x;
    if (Typed(fy, v)) dy = v - from.y;
    if (dx == 0 && dy == 0) return false;
    e.Move(dx, dy);
    return true;
  }
  if (button == "SetRad") {
    if (!Typed("Radius", v) || v == 0) return false;
    // The sign of the typed radius sets the direction; the bulge magnitude, and so the sweep, is
    // kept while both ends keep their angles on the new circle.
    const double b = v >= 0 ? std::fabs(arc.Bulge()) : -std::fabs(arc.Bulge());
    return SetArcChecked(e, At(s.c, std::fabs(v), s.a1), At(s.c, std::fabs(v), s.a2), b);
  }
  if (button == "SetStartAng" || button == "SetEndAng") {
    if (!Typed(button == "SetStartAng" ? "StartAng" : "EndAng", v)) return false;
    if (button == "SetStartAng") s.a1 = v * kRad;
    else s.a2 = v * kRad;
    // The sweep is recomputed in the arc's own direction from the new angles; an angle equal to
    // the other end gives a sweep of 0, which SetArcChecked refuses.
    const double bulge = s.ccw ? std::tan(s.Sweep() / 4) : -std::tan(s.Sweep() / 4);
    return SetArcChecked(e, At(s.c, s.r, s.a1), At(s.c, s.r, s.a2), bulge);
  }
  if (button == "SetIncAng") return Typed("IncAng", v) && ForceIncluded(e, v * kRad);
  if (button == "SetLen") {
    if (!Typed("Length", v)) return false;
    // The included angle is the length over the signed radius.
    const double i = v / (s.ccw ? s.r : -s.r);
    // The IncAng field is written before the force, so it shows the computed angle even if
    // ForceIncluded refuses.
    if (TCalcEdit* inc = FieldNamed("IncAng")) inc->SetValue(i * kDeg);
    return ForceIncluded(e, i);
  }
  if (button == "btnComp") {
    // The rest of the circle, in the same direction.
    const double rest = TwoPi - s.Sweep();
    const double b = std::fabs(std::tan(rest / 4));
    return SetArcChecked(e, e.P2(), e.P1(), arc.Bulge() >= 0 ? b : -b);
  }
  return false;
}

bool TAlterArc::ApplyPick(int which, TPointD p, TCadObj& e) {
  auto& arc = static_cast<TCadArc&>(e);
  // The bulge, and so the sweep, is kept while the centre and radius follow the new end.
  if (which == 1) return SetArcChecked(e, p, e.P2(), arc.Bulge());
  if (which == 2) return SetArcChecked(e, e.P1(), p, arc.Bulge());
  TArcShape s;
  if (!ShapeOf(e, s)) return false;
  // The circle moves to the picked centre, keeping its radius and both end angles.
  return SetArcChecked(e, At(p, s.r, s.a1), At(p, s.r, s.a2), arc.Bulge());
}

// ---------------------------------------------------------------------------
// Circles
// ---------------------------------------------------------------------------

TAlterCirc::TAlterCirc()
    : TAlterDialog(TEditDialogKind::Circle, "Edit Circle Data", {"CenterX", "CenterY", "Radius", "Length"},
                   {{"SetCenter", "Force Specified Center Point", true},
                    {"CenterClick", "Click for Center Point", false},
                    {"SetRad", "Force Specified Radius", true},
                    {"SetLen", "Force Specified Circumfence", true}}) {}

bool TAlterCirc::Accepts(const TCadObj& e) const { return e.ClassTag() == TClassTag::Circle; }

TAlterDialog::TValues TAlterCirc::Values(const TCadObj& e) const {
  // P1 is the circle's centre, and Length is the circumference.
  const double r = static_cast<const TCadCirc&>(e).Radius();
  return {e.P1().x, e.P1().y, r, TwoPi * r};
}

bool TAlterCirc::Apply(std::string_view button, TCadObj& e) {
  auto& c = static_cast<TCadCirc&>(e);
  double v = 0;
  TPointD centre = e.P1();
  double r = c.Radius();
  if (button == "SetCenter") {
    if (Typed("CenterX", v)) centre.x = v;
    if (Typed("CenterY", v)) centre.y = v;
  } else if (button == "SetRad") {
    if (!Typed("Radius", v)) return false;
    r = v;
  } else if (button == "SetLen") {
    if (!Typed("Length", v)) return false;
    // For example, a circumference of 31.4159 gives a radius of about 5.
    r = v / TwoPi;
  }
  // A circle keeps a radius above 0.
  if (!(r > 0) || (centre == e.P1() && r == c.Radius())) return false;
  c.SetCircle(centre, r);
  return true;
}

bool TAlterCirc::ApplyPick(int which, TPointD p, TCadObj& e) {
  // Only a centre pick (3) applies to a circle; the same centre counts as no change.
  if (which != 3 || p == e.P1()) return false;
  auto& c = static_cast<TCadCirc&>(e);
  c.SetCircle(p, c.Radius());
  return true;
}

}  // namespace qm
