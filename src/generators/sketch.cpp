#include "generators/sketch.h"

#include <cmath>

namespace qm::gen {

namespace {

// Clicks that finish an element.
constexpr int kLineClicks = 1;
constexpr int kCornerClicks = 2;
// How close to the tangent line a tangent arc's end counts as on it: the
// arc is then straight (no centre).
constexpr double kOnTangentLine = 1e-9;
// Snap 5: directions are rounded to multiples of this many degrees.
constexpr double kSnapDegrees = 5;
// Arcs are kept below this bulge (a sweep within 4e-6 of a full turn): a
// nearer turn only comes from points all but collinear, and is taken as
// straight, so no arc leaves the sketcher near the sentinel's magnitude.
constexpr double kMaxBulge = 1e6;

double Bounded(double bulge) { return std::isfinite(bulge) && std::fabs(bulge) <= kMaxBulge ? bulge : 0; }

Vec3f F(TPointD p) { return {static_cast<float>(p.x), static_cast<float>(p.y), 0}; }
double Cross(TPointD a, TPointD b) { return a.x * b.y - a.y * b.x; }
double Dot(TPointD a, TPointD b) { return a.x * b.x + a.y * b.y; }
TPointD Sub(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
bool Near(TPointD a, TPointD b, double tol) { return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol; }

}  // namespace

double CornerArcBulge(TPointD s, TPointD p, TPointD e) {
  // tan(sweep/4) = cot(α/2) with α the angle at p between p→s and p→e:
  // (|a||b| + a·b) / |a×b|.
  const TPointD a = Sub(s, p);
  const TPointD b = Sub(e, p);
  const double cross = Cross(a, b);
  const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
  if (la == 0 || lb == 0 || std::fabs(cross) <= 1e-12 * la * lb) return 0;
  const double magnitude = (la * lb + Dot(a, b)) / std::fabs(cross);
  // s, p, e turning counter-clockwise: cross(p − s, e − p) > 0, which is
  // cross(a, b) < 0.
  return Bounded(cross < 0 ? magnitude : -magnitude);
}

double TangentArcBulge(TPointD s, double direction, TPointD p, TPointD* centre) {
  const TPointD d{std::cos(direction), std::sin(direction)};
  const TPointD n{-d.y, d.x};
  const TPointD v = Sub(p, s);
  const double len = std::hypot(v.x, v.y);
  const double nv = Dot(n, v);
  if (len == 0 || std::fabs(nv) <= kOnTangentLine * len) return 0;
  if (centre) {
    const double k = Dot(v, v) / (2 * nv);
    *centre = {s.x + n.x * k, s.y + n.y * k};
  }
  // The arc turns by twice the angle between the direction and the chord.
  const double phi = std::atan2(Cross(d, v), Dot(d, v));
  const double bulge = Bounded(std::tan(phi / 2));
  if (bulge == 0 && centre) *centre = {};
  return bulge;
}

TSketch::TSketch(std::int32_t colour) : galaxy_(std::make_unique<TCommonGalaxy>(0, 5.0f)) {
  group_ = &galaxy_->AddGroup(std::make_unique<TCommonGroup>("Sketch", 0, colour));
  StartNewChain();
}

TSketch::~TSketch() = default;

TCommonGraphObj* TSketch::Last() {
  auto& list = current_->Entities();
  return list.empty() ? nullptr : list.back().get();
}

TCommonGraphObj* TSketch::BeforeLast() {
  auto& list = current_->Entities();
  return list.size() < 2 ? nullptr : list[list.size() - 2].get();
}

const TCommonGraphObj* TSketch::RubberElement() const {
  return rubber_.present ? current_->Entities().back().get() : nullptr;
}

TSketchRubber TSketch::Rubber() const { return rubber_; }

bool TSketch::IsShapeClosed(const TCommonChain& chain, bool hasRubber) {
  const auto& list = chain.Entities();
  const std::size_t finished = list.size() - (hasRubber && !list.empty() ? 1 : 0);
  if (finished == 0) return false;
  const Vec3f a = list.front()->GetStart();
  const Vec3f b = list[finished - 1]->GetEnd();
  return Near(a.XY(), b.XY(), kSketchPointTolerance);
}

void TSketch::StartRubber(TPointD p) {
  rubber_ = {};
  rubber_.present = true;
  if (mode_ == TSketchMode::Line) {
    current_->AddEntity(std::make_unique<TCommonLine>(F(p), 0, F(p)));
  } else {
    // The arc draws as its chord (bulge 0) until its shape is known.
    rubber_.arc = true;
    rubber_.corner = !TangentApplies();
    current_->AddEntity(std::make_unique<TCommonArc>(F(p), rubber_.corner ? -1 : 0, 0.0f, F(p)));
  }
}

void TSketch::DropRubber() {
  if (!rubber_.present) return;
  current_->Entities().pop_back();
  rubber_ = {};
}

void TSketch::StartNewChain() {
  DropRubber();
  tangentEnabled_ = false;
  if (current_ && current_->Entities().empty()) return;
  auto chain = std::make_unique<TCommonChain>(0, 0, group_->Colour, &group_->Root());
  TCommonChain* raw = chain.get();
  group_->AddChain(std::move(chain), false);
  current_ = raw;
}

void TSketch::UpdateLine(TCommonGraphObj& l, TCommonGraphObj* q, TPointD p) {
  l.SetEnd(F(p));
  auto* arc = q && q->ClassKind() == kCommonArc ? static_cast<TCommonArc*>(q) : nullptr;
  TArcRec circle;
  if (!TangentApplies() || !arc || !arc->Geometry(circle)) return;
  const TangentResult t = TangentsFromPoint(circle.Center, std::fabs(circle.Radius), p);
  if (t.count == 0) return;
  // The end of Q that joins L: its start when that lies on L's start.
  const bool joinsAtStart = Near(arc->GetStart().XY(), l.GetStart().XY(), Tol4);
  const TPointD joint = joinsAtStart ? arc->GetStart().XY() : arc->GetEnd().XY();
  TPointD touch = t.seg[0].P2;
  if (t.count > 1 && Distance(t.seg[1].P2, joint) < Distance(touch, joint)) touch = t.seg[1].P2;
  const Vec3f p1 = arc->P1, p2 = arc->P2;
  const float bulge = arc->Bulge;
  if (joinsAtStart) {
    arc->MoveStart(F(touch));
  } else {
    arc->MoveEnd(F(touch));
  }
  if (Bounded(arc->Bulge) == 0) {
    // The arc would turn all but fully: it stays as it was.
    arc->P1 = p1;
    arc->P2 = p2;
    arc->Bulge = bulge;
    return;
  }
  l.SetStart(F(touch));
  l.SetEnd(F(p));
}

void TSketch::UpdateArc(TCommonArc& l, TCommonGraphObj* q, TPointD p) {
  const TPointD s = l.GetStart().XY();
  if (!rubber_.corner) {
    if (!q) return;
    // The direction in which Q arrives at S.
    const bool joinsAtStart = Near(q->GetStart().XY(), s, Tol4);
    const double direction = joinsAtStart ? q->StartDirection() + Pi : q->EndDirection();
    l.Bulge = static_cast<float>(TangentArcBulge(s, direction, p, nullptr));
    l.P2 = F(p);
  } else if (rubber_.clicks == 0) {
    l.Bulge = 0;
    l.P2 = F(p);
  } else {
    l.Bulge = static_cast<float>(CornerArcBulge(s, p, l.GetEnd().XY()));
  }
}

void TSketch::Track(bool commit, TPointD p, bool snap) {
  TCommonGraphObj* l = rubber_.present ? Last() : nullptr;
  TCommonGraphObj* q = rubber_.present ? BeforeLast() : nullptr;
  if (!l) {
    if (commit) StartRubber(p);
    return;
  }
  const TPointD s = l->GetStart().XY();
  if (snap && snap5_) {
    const double r = Distance(s, p);
    if (r > 0) {
      const double step = DegToRad(kSnapDegrees);
      const double a = std::round(std::atan2(p.y - s.y, p.x - s.x) / step) * step;
      p = {s.x + r * std::cos(a), s.y + r * std::sin(a)};
    }
  }
  if (!rubber_.arc) {
    UpdateLine(*l, q, p);
  } else {
    UpdateArc(static_cast<TCommonArc&>(*l), q, p);
  }
  if (!commit) return;
  // A click that would fix an end on the element's start is ignored.
  const bool fixesEnd = !rubber_.corner || rubber_.clicks == 0;
  if (fixesEnd && Near(l->GetStart().XY(), p, kSketchPointTolerance)) return;
  ++rubber_.clicks;
  ++l->Tag;
  if (rubber_.clicks < (rubber_.corner ? kCornerClicks : kLineClicks)) return;
  // Finished.
  rubber_ = {};
  tangentEnabled_ = true;
  current_->RecalcExtent();
  if (IsShapeClosed(*current_, false)) {
    StartNewChain();
    return;
  }
  StartRubber(l->GetEnd().XY());
}

void TSketch::Click(TPointD p) { Track(true, p, true); }
void TSketch::Move(TPointD p) { Track(false, p, true); }

void TSketch::SetMode(TSketchMode mode) {
  mode_ = mode;
  if (!rubber_.present) return;
  const TPointD s = Last()->GetStart().XY();
  DropRubber();
  StartRubber(s);
}

bool TSketch::SetArcKind(TSketchArcKind kind) {
  if (kind == TSketchArcKind::Tangent && !tangentEnabled_) return false;
  arcKind_ = kind;
  if (rubber_.present && rubber_.arc) {
    const TPointD s = Last()->GetStart().XY();
    DropRubber();
    StartRubber(s);
  }
  return true;
}

void TSketch::CloseShape() {
  auto& list = current_->Entities();
  const std::size_t finished = list.size() - (rubber_.present ? 1 : 0);
  if (finished == 0 || !rubber_.present) return;
  const TPointD start = list.front()->GetStart().XY();
  const bool cornerPending = rubber_.corner;
  Track(true, start, false);
  // A corner arc still needs its point on the arc: that click closes it.
  if (!cornerPending) StartNewChain();
}

void TSketch::NewShape() { StartNewChain(); }

void TSketch::Undo() {
  auto& list = current_->Entities();
  if (rubber_.present && list.size() >= 2) {
    const TPointD s = list[list.size() - 2]->GetStart().XY();
    list.erase(list.end() - 2);
    DropRubber();
    tangentEnabled_ = list.size() > 0;
    StartRubber(s);
    current_->RecalcExtent();
    return;
  }
  DropRubber();
  if (!list.empty() || group_->Root().ChildCount() < 2) return;
  // The emptied shape gives way to the one before it, reopened at its end.
  group_->RemoveChain(current_);
  current_ = group_->Root().Children().back().get();
  tangentEnabled_ = !current_->Entities().empty();
  if (tangentEnabled_) StartRubber(current_->Entities().back()->GetEnd().XY());
}

bool TSketch::Extent(TPointD& min, TPointD& max) const {
  bool any = false;
  min = {1e300, 1e300};
  max = {-1e300, -1e300};
  for (const auto& chain : group_->Root().Children()) {
    for (const auto& e : chain->Entities()) {
      Vec3f a, b;
      e->GetExtent(a, b);
      min = {std::fmin(min.x, a.x), std::fmin(min.y, a.y)};
      max = {std::fmax(max.x, b.x), std::fmax(max.y, b.y)};
      any = true;
    }
  }
  return any;
}

int TSketch::FinishedCount() const {
  int n = 0;
  for (const auto& chain : group_->Root().Children()) n += chain->EntityCount();
  return n - (rubber_.present ? 1 : 0);
}

std::unique_ptr<TCommonGalaxy> TSketch::Finish() {
  DropRubber();
  std::vector<const TCommonChain*> empty;
  for (const auto& chain : group_->Root().Children()) {
    if (chain->Entities().empty()) empty.push_back(chain.get());
  }
  for (const TCommonChain* chain : empty) group_->RemoveChain(chain);
  galaxy_->ClearTags();
  galaxy_->RecalcExtent(false, false);
  current_ = nullptr;
  group_ = nullptr;
  return std::move(galaxy_);
}

}  // namespace qm::gen
