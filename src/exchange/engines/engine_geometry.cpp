/*
 * Converts between the common drawing model and the clipping library's integer polygons, in both
 * directions. Prepare scans every entity of every group for a bounding box, rejects non-finite or
 * too-distant input, and sets the chord tolerance e_, the scale and the centre that ToInt and
 * FromInt use; Flatten, Charge and the conversions rely on that state. Flatten turns chains into
 * polylines within e_ and charges their vertices to the shared vertices_ counter, which Charge
 * also draws on. On the way back, AddTree and AddPolyline fit lines and arcs with FitArcs and add
 * chains to groups made by ResultGroupLike, and AddIfNotEmpty keeps only groups that got chains.
 */
#include "exchange/engines/engine_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "common/conics.h"
#include "common/mailbox_file.h"

namespace qm::exchange {

namespace {

// The lowest chord error Prepare allows, relative to the diagonal: a diagonal of 1000 gives a
// floor of 1e-4.
constexpr double kMinChordError = 1e-7;  // × the diagonal

// Every chain below the group's root, parents before children, without
// recursion.
template <class F>
void ForEachChain(const TCommonGroup& group, F&& f) {
  // Roots are pushed reversed and children pushed last-first, so chains pop in depth-first
  // pre-order, the same order a recursive walk would give.
  std::vector<const TCommonChain*> stack;
  for (const auto& c : group.Root().Children()) stack.push_back(c.get());
  std::reverse(stack.begin(), stack.end());
  while (!stack.empty()) {
    const TCommonChain* c = stack.back();
    stack.pop_back();
    f(*c);
    const auto& kids = c->Children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
  }
}

// Only x and y are checked; z plays no part in the 2-D work.
bool FiniteXY(const Vec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct TBox2 {
  // Starts inverted, so Empty holds until the first Add. Checking x alone is enough because Add
  // always sets both axes.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void Add(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Empty() const { return x0 > x1; }
};

// Positive when o→a→b turns counter-clockwise, negative when it turns clockwise, zero when the
// points are collinear.
double Cross(TPointD o, TPointD a, TPointD b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double Dist(TPointD a, TPointD b) { return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)); }

// Distance from p to the segment a–b.
double SegmentDistance(TPointD p, TPointD a, TPointD b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double l2 = dx * dx + dy * dy;
  // A segment of zero length: the distance to its single point.
  if (l2 <= 0) return Dist(p, a);
  // Projects p onto the line and clamps to the segment. With a=(0,0), b=(10,0) and p=(15,3), t is
  // 1.5, clamped to 1, giving the distance to (10,0), which is 5.83.
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0);
  return Dist(p, {a.x + t * dx, a.y + t * dy});
}

// Pieces per arc so that no chord strays more than e from a circle of
// radius r, for a sweep θ.
std::int64_t ArcPieces(double r, double theta, double e) {
  // 2·acos(1 − e/r) is the angle whose chord sags exactly e below the arc. With r=10 and e=0.01
  // the step is 0.0894, so a full circle needs ceil(70.2) = 71 pieces.
  if (!(r > 0) || !(theta > 0)) return 1;
  const double c = 1 - e / r;
  // If e ≥ 2r, no chord can stray too far, so the step is close to π. The result is capped at 1e12
  // pieces so the integer conversion cannot overflow.
  const double step = c <= -1 ? 3.14159 : 2 * std::acos(std::max(-1.0, c));
  if (!(step > 0)) return 1;
  const double n = std::ceil(theta / step);
  return n < 1 ? 1 : (n > 1e12 ? static_cast<std::int64_t>(1e12) : static_cast<std::int64_t>(n));
}

}  // namespace

// ---- input ----------------------------------------------------------------------------------------

std::int32_t TBridge::Prepare(const TCommonGalaxy& galaxy, double chainTolerance, double addedDistance) {
  // After the first bad entity, `bad` makes every later entity skip. Entities whose Kind is not an
  // entity kind add nothing to the box.
  TBox2 box;
  bool bad = false;
  for (const auto& g : galaxy.Groups()) {
    ForEachChain(*g, [&](const TCommonChain& chain) {
      for (const auto& e : chain.Entities()) {
        if (bad || !IsEntityKind(e->Kind)) continue;
        switch (e->ClassKind()) {
          case kCommonCircle: {
            const auto& c = static_cast<const TCommonCircle&>(*e);
            if (!FiniteXY(c.Centre) || !std::isfinite(c.Radius)) {
              bad = true;
              break;
            }
            // The radius's sign gives the direction (see Flatten), so the box uses its size.
            const double r = std::fabs(static_cast<double>(c.Radius));
            box.Add(c.Centre.x - r, c.Centre.y - r);
            box.Add(c.Centre.x + r, c.Centre.y + r);
            break;
          }
          case kCommonArc: {
            const auto& a = static_cast<const TCommonArc&>(*e);
            if (!FiniteXY(a.P1) || !FiniteXY(a.P2) || !std::isfinite(a.Bulge)) {
              bad = true;
              break;
            }
            Vec3f mn, mx;
            // The extent covers bulges that reach past the endpoints; the endpoints are added as
            // well.
            a.GetExtent(mn, mx);
            if (!FiniteXY(mn) || !FiniteXY(mx)) {
              bad = true;
              break;
            }
            box.Add(mn.x, mn.y);
            box.Add(mx.x, mx.y);
            box.Add(a.P1.x, a.P1.y);
            box.Add(a.P2.x, a.P2.y);
            break;
          }
          case kCommonSpline: {
            const auto& s = static_cast<const TCommonSpline&>(*e);
            if (!FiniteXY(s.P1) || !FiniteXY(s.P2) || !FiniteXY(s.Control) || !std::isfinite(s.Weight)) {
              bad = true;
              break;
            }
            box.Add(s.P1.x, s.P1.y);
            box.Add(s.P2.x, s.P2.y);
            // With a positive weight the control point bounds the curve. Otherwise only the
            // endpoints are added, which matches Flatten treating such a spline as its chord.
            if (s.Weight > 0) box.Add(s.Control.x, s.Control.y);  // the curve stays in the triangle
            break;
          }
          default:
            if (!FiniteXY(e->P1) || !FiniteXY(e->P2)) {
              bad = true;
              break;
            }
            box.Add(e->P1.x, e->P1.y);
            box.Add(e->P2.x, e->P2.y);
        }
      }
    });
  }
  // An empty box means no entity contributed at all.
  if (bad || box.Empty()) return kEngineBadInput;
  if (std::fabs(box.x0) > kMaxCoordinate || std::fabs(box.x1) > kMaxCoordinate || std::fabs(box.y0) > kMaxCoordinate ||
      std::fabs(box.y1) > kMaxCoordinate)
    return kEngineBadInput;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  const double diag = std::hypot(w, h);
  // Every point coincides, so there is no size to scale by.
  if (!(diag > 0)) return kEngineBadInput;
  const double added = std::fabs(addedDistance);
  if (!std::isfinite(addedDistance) || added > diag * kMaxDistanceFactor) return kEngineBadInput;
  // Widens the box by four times the added distance along each axis. A 30×40 box with an added
  // distance of 5 gives hypot(50, 60) = 78.1.
  diagonal_ = std::hypot(w + 4 * added, h + 4 * added);
  // The default tolerance is 1e-5 of the widened diagonal. A positive, finite chain tolerance can
  // only tighten it, to half its own value.
  double e = 1e-5 * diagonal_;
  if (std::isfinite(chainTolerance) && chainTolerance > 0) e = std::min(chainTolerance / 2, e);
  // The floors: a tolerance the configuration allows may lie far below
  // anything the results can show.
  const double reach =
      std::max({std::fabs(box.x0), std::fabs(box.x1), std::fabs(box.y0), std::fabs(box.y1)}) + 2 * added;
  // Example: a diagonal_ of 78.1 gives a floor of 7.8e-6, but a reach of 1000 gives 1000·1.19e-7 =
  // 1.19e-4, so the float floor wins.
  e_ = std::max({e, kMinChordError * diagonal_, reach * std::numeric_limits<float>::epsilon()});
  // e_ maps to 10 integer units. Rounding in ToInt then adds at most e_/20.
  scale_ = 10 / e_;
  // Integers are measured from the box centre, which keeps them small even when the drawing lies
  // far from the origin.
  centre_ = {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  // The vertex count and the curve ids restart with each Prepare and are shared by every later
  // Flatten.
  vertices_ = 0;
  nextCurve_ = 0;
  return kEngineOk;
}

std::int32_t TBridge::Flatten(const TCommonGroup& group, TFlatGroup& out) {
  out.group = &group;
  std::int32_t status = kEngineOk;
  // Exact repeats are skipped. source gets one entry per piece, naming the curve id that produced
  // the piece ending at the new point, or −1 for straight pieces, so source.size() is pts.size() −
  // 1.
  auto push = [&](TFlatPath& p, TPointD q, std::int32_t src) {
    if (!p.pts.empty() && p.pts.back() == q) return;
    if (!p.pts.empty()) p.source.push_back(src);
    p.pts.push_back(q);
  };
  // Once the total passes max_, status stays kEngineTooComplex and every later step of every chain
  // stops.
  auto budget = [&](std::int64_t n) {
    vertices_ += n;
    if (vertices_ > max_) status = kEngineTooComplex;
    return status == kEngineOk;
  };
  const double e = e_;
  // Each chain gives at most one path. Circles go straight to out.closed as separate paths and do
  // not join the chain's path.
  ForEachChain(group, [&](const TCommonChain& chain) {
    if (status != kEngineOk) return;
    TFlatPath path;
    path.tag = chain.Tag;
    for (const auto& ent : chain.Entities()) {
      if (status != kEngineOk || !IsEntityKind(ent->Kind)) continue;
      switch (ent->ClassKind()) {
        case kCommonCircle: {
          const auto& c = static_cast<const TCommonCircle&>(*ent);
          const double r = std::fabs(static_cast<double>(c.Radius));
          if (!(r > 0)) break;
          // At least four pieces, so even a tiny circle stays a polygon with area.
          const std::int64_t n = std::max<std::int64_t>(4, ArcPieces(r, 2 * Pi, e));
          if (!budget(n)) break;
          // A negative radius walks the circle clockwise.
          const double s = c.Radius > 0 ? 1 : -1;
          const std::int32_t id = nextCurve_++;
          if (out.keepCircles) out.circles[id] = {c.Centre.XY(), r};
          TFlatPath circle;
          circle.closed = true;
          circle.tag = chain.Tag;
          for (std::int64_t k = 0; k < n; ++k) {
            const double a = s * 2 * Pi * static_cast<double>(k) / static_cast<double>(n);
            push(circle, {c.Centre.x + r * std::cos(a), c.Centre.y + r * std::sin(a)}, id);
          }
          // The closing piece from the last point back to the first carries the id too, so a
          // closed circle path has one source entry per point.
          circle.source.push_back(id);
          // A circle that shrank below three distinct points is dropped.
          if (circle.pts.size() >= 3) out.closed.push_back(std::move(circle));
          break;
        }
        case kCommonArc: {
          const auto& a = static_cast<const TCommonArc&>(*ent);
          TArcRec arc;
          // Only the path's first entity supplies a start point; each later entity is taken to
          // start where the previous one ended.
          if (path.pts.empty()) push(path, a.P1.XY(), -1);
          // An arc without usable geometry becomes its chord, with source −1.
          if (!a.Geometry(arc)) {
            if (!budget(1)) break;
            push(path, a.P2.XY(), -1);
            break;
          }
          const double r = std::fabs(arc.Radius);
          // The sweep is 4·atan|bulge|: a bulge of 1 sweeps π, a half circle.
          const double theta = 4 * std::atan(std::fabs(static_cast<double>(a.Bulge)));
          const std::int64_t n = ArcPieces(r, theta, e);
          if (!budget(n)) break;
          const double s = arc.Radius > 0 ? 1 : -1;
          const double a0 = std::atan2(a.P1.y - arc.Center.y, a.P1.x - arc.Center.x);
          const std::int32_t id = nextCurve_++;
          if (out.keepCircles) out.circles[id] = {arc.Center, r};
          // Only interior points are computed. The end is pushed as P2 exactly, so the next entity
          // joins it without drift.
          for (std::int64_t k = 1; k < n; ++k) {
            const double t = a0 + s * theta * static_cast<double>(k) / static_cast<double>(n);
            push(path, {arc.Center.x + r * std::cos(t), arc.Center.y + r * std::sin(t)}, id);
          }
          push(path, a.P2.XY(), id);
          break;
        }
        case kCommonSpline: {
          const auto& sp = static_cast<const TCommonSpline&>(*ent);
          if (path.pts.empty()) push(path, sp.P1.XY(), -1);
          if (!(sp.Weight > 0)) {  // no curve to follow: its chord
            if (budget(1)) push(path, sp.P2.XY(), -1);
            break;
          }
          const Vec3d p1 = sp.P1.D(), c = sp.Control.D(), p2 = sp.P2.D();
          const double w = sp.Weight;
          const std::int32_t id = nextCurve_++;
          // Halving until each chord's middle lies within e of the curve.
          std::vector<std::pair<double, double>> stack{{0.75, 1}, {0.5, 0.75}, {0.25, 0.5}, {0, 0.25}};
          std::vector<int> depth(4, 0);
          while (!stack.empty() && status == kEngineOk) {
            auto [t0, t1] = stack.back();
            const int d = depth.back();
            stack.pop_back();
            depth.pop_back();
            const Vec3d a0 = ConicPoint(p1, c, p2, w, t0), a1 = ConicPoint(p1, c, p2, w, t1);
            const Vec3d m = ConicPoint(p1, c, p2, w, (t0 + t1) / 2);
            // Depth 20 caps the splitting at intervals of 0.25/2^20, even if the midpoint test
            // never passes.
            if (d < 20 && SegmentDistance(XY(m), XY(a0), XY(a1)) > e) {
              stack.push_back({(t0 + t1) / 2, t1});
              depth.push_back(d + 1);
              stack.push_back({t0, (t0 + t1) / 2});
              depth.push_back(d + 1);
              continue;
            }
            if (!budget(1)) break;
            // An accepted interval adds its end point; the last one uses P2 exactly.
            push(path, t1 >= 1 ? sp.P2.XY() : XY(a1), id);
          }
          break;
        }
        case kCommonPoint:
          break;
        default:  // lines, segments with vectors
          if (path.pts.empty()) push(path, ent->P1.XY(), -1);
          if (budget(1)) push(path, ent->P2.XY(), -1);
      }
    }
    // A chain of only points, or one that collapsed to a single point, leaves nothing.
    if (status != kEngineOk || path.pts.size() < 2) return;
    // Four or more points whose ends lie within e close the path. A square given as five points,
    // the last equal to the first, becomes four points.
    if (path.pts.size() >= 4 && Dist(path.pts.front(), path.pts.back()) <= e) {
      path.pts.pop_back();  // the last piece now runs back to the first point
      path.closed = true;
    } else if (path.pts.size() == 3 && Dist(path.pts.front(), path.pts.back()) <= e) {
      return;  // there and back: no region, no path
    }
    for (const TPointD& p : path.pts) {
      out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
      out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    (path.closed ? out.closed : out.open).push_back(std::move(path));
  });
  // Covers the circle paths, which skip the loop above. Closed chain paths are counted again,
  // which changes nothing.
  for (const TFlatPath& p : out.closed)
    for (const TPointD& q : p.pts) {
      out.min = {std::min(out.min.x, q.x), std::min(out.min.y, q.y)};
      out.max = {std::max(out.max.x, q.x), std::max(out.max.y, q.y)};
    }
  return status;
}

// Draws a work estimate from the same budget as Flatten.
std::int32_t TBridge::Charge(double work) {
  const double room = static_cast<double>(max_ - vertices_);
  // A NaN work fails the comparison and counts as too complex. Setting vertices_ past max_ makes
  // later budget checks fail as well.
  if (!(work <= room)) {  // a work that is not a number passes no limit either
    vertices_ = max_ + 1;
    return kEngineTooComplex;
  }
  vertices_ += static_cast<std::int64_t>(work);
  return kEngineOk;
}

// ---- the library's integers -----------------------------------------------------------------------

ClipperLib::IntPoint TBridge::ToInt(TPointD p) const {
  // Example: with e_ = 0.001 the scale is 10000, so a point 1.23456 right of centre becomes 12346.
  return {static_cast<ClipperLib::cInt>(std::llround((p.x - centre_.x) * scale_)),
          static_cast<ClipperLib::cInt>(std::llround((p.y - centre_.y) * scale_))};
}

// The inverse of ToInt. A round trip moves a point by at most 0.5/scale_, which is e_/20.
TPointD TBridge::FromInt(const ClipperLib::IntPoint& p) const {
  return {static_cast<double>(p.X) / scale_ + centre_.x, static_cast<double>(p.Y) / scale_ + centre_.y};
}

ClipperLib::Path TBridge::ToClipper(const TFlatPath& path) const {
  ClipperLib::Path out;
  out.reserve(path.pts.size());
  for (const TPointD& p : path.pts) {
    const ClipperLib::IntPoint q = ToInt(p);
    // Consecutive points that round to the same integer point collapse into one.
    if (out.empty() || !(out.back() == q)) out.push_back(q);
  }
  return out;
}

ClipperLib::Paths TBridge::ToClipper(const std::vector<TFlatPath>& paths) const {
  ClipperLib::Paths out;
  out.reserve(paths.size());
  for (const TFlatPath& p : paths) out.push_back(ToClipper(p));
  return out;
}

std::vector<TPointD> TBridge::FromClipper(const ClipperLib::Path& path) const {
  std::vector<TPointD> out;
  out.reserve(path.size());
  for (const auto& p : path) out.push_back(FromInt(p));
  return out;
}

void AssertClipperRange(const ClipperLib::Paths& paths) {
  // Any coordinate beyond ±kLimit on either axis prints the point and ends the whole process; no
  // status is returned.
  constexpr ClipperLib::cInt kLimit = 0x3FFFFFFF;  // the library's exact range
  for (const auto& path : paths)
    for (const auto& p : path)
      if (p.X > kLimit || p.X < -kLimit || p.Y > kLimit || p.Y < -kLimit) {
        std::fprintf(stderr, "engine geometry: point (%lld, %lld) outside the exact range\n",
                     static_cast<long long>(p.X), static_cast<long long>(p.Y));
        std::abort();
      }
}

// A union of the subjects alone under the given fill rule resolves overlaps and self-crossings
// into simple outer contours and holes. Returns the library's success flag.
bool NormaliseRegion(const ClipperLib::Paths& in, ClipperLib::PolyFillType fill, ClipperLib::Paths& out) {
  AssertClipperRange(in);
  ClipperLib::Clipper c;
  c.AddPaths(in, ClipperLib::ptSubject, true);
  return c.Execute(ClipperLib::ctUnion, out, fill, fill);
}

// ---- back into chains -----------------------------------------------------------------------------

namespace {

std::unique_ptr<TCommonGraphObj> PieceEntity(const TFitPiece& p) {
  // A zero bulge makes a line; any other bulge makes an arc between the same endpoints.
  if (p.bulge == 0) return std::make_unique<TCommonLine>(ToF(p.a), 0, ToF(p.b));
  return std::make_unique<TCommonArc>(ToF(p.a), 0, static_cast<float>(p.bulge), ToF(p.b));
}

std::unique_ptr<TCommonChain> ChainOf(const std::vector<TFitPiece>& pieces, int number, int colour) {
  auto chain = std::make_unique<TCommonChain>(number, 0, colour, nullptr);
  for (const TFitPiece& p : pieces) chain->AddEntity(PieceEntity(p));
  // The extent is computed once, after all entities have been added.
  chain->RecalcExtent();
  return chain;
}

// The shoelace formula, positive for counter-clockwise. For (0,0),(1,0),(1,1),(0,1) the sum is 2,
// so the area is 1.
double SignedArea(const std::vector<TPointD>& pts) {
  double a = 0;
  for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
    const TPointD& p = pts[i];
    const TPointD& q = pts[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

}  // namespace

int TBridge::AddTree(const ClipperLib::PolyTree& tree, TCommonGroup& group) const {
  int added = 0;
  struct Item {
    const ClipperLib::PolyNode* node;
    TCommonChain* parent;
  };
  std::vector<Item> stack;
  // Children are pushed reversed so they pop in the tree's own order. Each stack item carries the
  // chain that will become its parent.
  for (auto it = tree.Childs.rbegin(); it != tree.Childs.rend(); ++it) stack.push_back({*it, &group.Root()});
  while (!stack.empty()) {
    const Item item = stack.back();
    stack.pop_back();
    const ClipperLib::PolyNode& node = *item.node;
    TCommonChain* self = nullptr;
    if (!node.IsOpen() && node.Contour.size() >= 3) {
      std::vector<TPointD> pts = FromClipper(node.Contour);
      const bool hole = node.IsHole();
      const double area = SignedArea(pts);
      // Puts outer contours counter-clockwise and holes clockwise, whatever orientation the
      // library returned.
      if ((hole && area > 0) || (!hole && area < 0)) std::reverse(pts.begin(), pts.end());
      std::vector<TFitPiece> pieces = FitArcs(pts, true, e_);
      if (!pieces.empty()) {
        auto chain = ChainOf(pieces, group.ChainTotal(), group.Colour);
        chain->Direction = hole ? -1 : 1;
        TCommonChain& c = item.parent->AddChild(std::move(chain));
        c.SetLevel(item.parent->Level + 1);
        group.ChainCount += c.Level;
        self = &c;
        ++added;
      }
    }
    // A node that produced no chain passes its parent on, so its children attach one level higher.
    TCommonChain* parent = self ? self : item.parent;
    for (auto it = node.Childs.rbegin(); it != node.Childs.rend(); ++it) stack.push_back({*it, parent});
  }
  return added;  // the galaxy's AddGroup computes the group's extent

}

TCommonChain* TBridge::AddPolyline(const std::vector<TPointD>& pts, bool closed, TCommonGroup& group) const {
  std::vector<TFitPiece> pieces = FitArcs(pts, closed, e_);
  if (pieces.empty()) return nullptr;
  auto chain = ChainOf(pieces, group.ChainTotal(), group.Colour);
  // A zero area counts as counter-clockwise.
  if (closed) chain->Direction = SignedArea(pts) >= 0 ? 1 : -1;
  TCommonChain& c = group.Root().AddChild(std::move(chain));
  // Polylines always sit directly under the root, at level 1.
  c.SetLevel(1);
  ++group.ChainCount;
  return &c;
}

// ---- fitting arcs ---------------------------------------------------------------------------------

namespace {

struct TFit {
  TFitPiece piece;
  TPointD centre;
  double radius = 0;
  double sweep = 0;  // > 0
  int sign = 0;      // 0 for a line
  // first and chords index into the point list FitArcs rotated.
  std::size_t first = 0, chords = 0;  // the vertices it covers
};

class TFitter {
 public:
  TFitter(const std::vector<TPointD>& pts, bool closed, double e) : p_(pts), closed_(closed), e_(e) {}

  // Indices wrap, so pieces of a closed path can run past the last vertex.
  const TPointD& P(std::size_t k) const { return p_[k % p_.size()]; }

  // Vertices i+1 … j−1 lie within e of the segment P(i)–P(j).
  bool LineFits(std::size_t i, std::size_t j) const {
    for (std::size_t k = i + 1; k < j; ++k)
      if (SegmentDistance(P(k), P(i), P(j)) > e_) return false;
    return true;
  }

  // The k chords from vertex i as one arc.
  bool ArcFits(std::size_t i, std::size_t k, TFit* fit) const {
    // The circle through the first, middle and last vertex, by the circumcentre formula; d is zero
    // when these are collinear. For a=(0,0), m=(1,1), b=(2,0) it gives centre (1,0), r=1 and sign
    // −1.
    const TPointD a = P(i), m = P(i + k / 2), b = P(i + k);
    const double d = 2 * ((m.x - a.x) * (b.y - a.y) - (m.y - a.y) * (b.x - a.x));
    if (d == 0) return false;
    const double am2 = (m.x - a.x) * (m.x - a.x) + (m.y - a.y) * (m.y - a.y);
    const double ab2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
    const TPointD c{a.x + ((b.y - a.y) * am2 - (m.y - a.y) * ab2) / d, a.y + ((m.x - a.x) * ab2 - (b.x - a.x) * am2) / d};
    const double r = Dist(c, a);
    if (!std::isfinite(r) || r > 1e12) return false;
    const int sign = Cross(a, m, b) > 0 ? 1 : -1;
    double sweep = 0;
    for (std::size_t t = i; t < i + k; ++t) {
      const TPointD u = P(t), v = P(t + 1);
      // Each vertex must lie within e of the circle and each chord's midpoint within 2e; every
      // chord must turn the same way about the centre; and consecutive chords may not bend against
      // the sign, which would be an inflection.
      if (std::fabs(Dist(c, v) - r) > e_) return false;
      const TPointD mid{(u.x + v.x) / 2, (u.y + v.y) / 2};
      if (std::fabs(Dist(c, mid) - r) > 2 * e_) return false;
      const double turn = Cross(c, u, v);
      if (turn * sign <= 0) return false;
      if (t + 2 <= i + k && Cross(u, v, P(t + 2)) * sign < 0) return false;
      // The exact angle only for the fit kept; the test sums chord / r,
      // a little less than the angle.
      sweep += fit ? std::fabs(std::atan2(turn, (u.x - c.x) * (v.x - c.x) + (u.y - c.y) * (v.y - c.y)))
                   : Dist(u, v) / r;
    }
    // Close to a full turn, the endpoints nearly meet and the bulge would be useless. The bulge is
    // tan(sweep/4), so a half circle gives 1.
    if (sweep >= 2 * Pi * 0.999) return false;
    if (fit) {
      fit->piece = {a, b, sign * std::tan(sweep / 4)};
      fit->centre = c;
      fit->radius = r;
      fit->sweep = sweep;
      fit->sign = sign;
    }
    return true;
  }

  std::size_t ArcRun(std::size_t i, std::size_t maxK) const {
    if (maxK < 3 || !ArcFits(i, 3, nullptr)) return 0;
    // Doubles k from 3 while the arc fits, then bisects between the last fit and the first
    // failure. This takes fitting as monotone in k. With maxK=20, where 3, 6 and 12 fit, it tries
    // 20 and, if that fails, bisects between 12 and 20.
    std::size_t good = 3, k = 6;
    while (k <= maxK && ArcFits(i, k, nullptr)) {
      good = k;
      k *= 2;
    }
    std::size_t bad = k;
    if (k > maxK) {
      if (maxK > good && ArcFits(i, maxK, nullptr)) return maxK;
      bad = maxK;
      if (bad <= good) return good;
    }
    while (bad - good > 1) {
      const std::size_t mid = good + (bad - good) / 2;
      (ArcFits(i, mid, nullptr) ? good : bad) = mid;
    }
    return good;
  }

  std::vector<TFit> Run() const {
    std::vector<TFit> out;
    // A closed path has a chord for each vertex, including the closing one; an open path has one
    // fewer.
    const std::size_t n = closed_ ? p_.size() : p_.size() - 1;
    std::size_t i = 0;
    while (i < n) {
      std::size_t lineRun = 1;
      while (i + lineRun < n && LineFits(i, i + lineRun + 1)) ++lineRun;
      const std::size_t arcRun = ArcRun(i, n - i);
      TFit f;
      // Greedy choice: an arc only when it covers at least three chords and more than the longest
      // line.
      if (arcRun >= 3 && arcRun > lineRun && ArcFits(i, arcRun, &f)) {
        f.first = i;
        f.chords = arcRun;
        i += arcRun;
      } else {
        f.piece = {P(i), P(i + lineRun), 0};
        f.first = i;
        f.chords = lineRun;
        i += lineRun;
      }
      out.push_back(f);
    }
    return out;
  }

 private:
  const std::vector<TPointD>& p_;
  bool closed_;
  double e_;
};

}  // namespace

std::vector<TFitPiece> FitArcs(const std::vector<TPointD>& input, bool closed, double e) {
  std::vector<TPointD> pts;
  pts.reserve(input.size());
  for (const TPointD& p : input)
    if (pts.empty() || !(Dist(pts.back(), p) == 0)) pts.push_back(p);
  if (closed && pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
  if (pts.size() < 2 || (closed && pts.size() < 3)) return {};
  const std::size_t n = pts.size();

  // Tests for one whole circle using points a third of the way apart. If every vertex, chord
  // midpoint and turn agrees with that circle, it returns two half arcs (bulge ±1) through the
  // point opposite a.
  if (closed && n >= 6) {
    // One whole circle: two half circles.
    const TPointD a = pts[0], m = pts[n / 3], b = pts[2 * n / 3];
    const double d = 2 * ((m.x - a.x) * (b.y - a.y) - (m.y - a.y) * (b.x - a.x));
    if (d != 0) {
      const double am2 = (m.x - a.x) * (m.x - a.x) + (m.y - a.y) * (m.y - a.y);
      const double ab2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
      const TPointD c{a.x + ((b.y - a.y) * am2 - (m.y - a.y) * ab2) / d,
                      a.y + ((m.x - a.x) * ab2 - (b.x - a.x) * am2) / d};
      const double r = Dist(c, a);
      const int sign = Cross(a, m, b) > 0 ? 1 : -1;
      bool round = std::isfinite(r);
      for (std::size_t i = 0; round && i < n; ++i) {
        const TPointD& u = pts[i];
        const TPointD& v = pts[(i + 1) % n];
        const TPointD mid{(u.x + v.x) / 2, (u.y + v.y) / 2};
        round = std::fabs(Dist(c, u) - r) <= e && std::fabs(Dist(c, mid) - r) <= 2 * e &&
                Cross(u, v, pts[(i + 2) % n]) * sign >= 0 && Cross(c, u, v) * sign > 0;
      }
      if (round) {
        const TPointD opposite{2 * c.x - a.x, 2 * c.y - a.y};
        return {{a, opposite, static_cast<double>(sign)}, {opposite, a, static_cast<double>(sign)}};
      }
    }
  }

  if (closed) {
    // Start at the longest chord: most likely a straight piece of its own,
    // so no run is cut by the start.
    std::size_t best = 0;
    double longest = -1;
    for (std::size_t i = 0; i < n; ++i) {
      const double l = Dist(pts[i], pts[(i + 1) % n]);
      if (l > longest) {
        longest = l;
        best = i;
      }
    }
    // Rotating changes only where the fit starts; the cycle is unchanged.
    std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(best), pts.end());
  }

  TFitter fitter(pts, closed, e);
  std::vector<TFit> fits = fitter.Run();

  if (closed && fits.size() >= 3) {
    // The first and the last piece may continue each other.
    const TFit& first = fits.front();
    const TFit& last = fits.back();
    const std::size_t chords = first.chords + last.chords;
    TFit merged;
    // The line test starts at the last piece and, through wrapped indices, covers both pieces.
    // Only the merged piece's `piece` is read afterwards, so its other fields can stay default.
    if (first.sign == 0 && last.sign == 0 && fitter.LineFits(last.first, last.first + chords)) {
      merged.piece = {last.piece.a, first.piece.b, 0};
      fits.front() = merged;
      fits.pop_back();
    } else if (first.sign != 0 && first.sign == last.sign && fitter.ArcFits(last.first, chords, &merged)) {
      fits.front() = merged;
      fits.pop_back();
    }
  }
  std::vector<TFitPiece> out;
  out.reserve(fits.size());
  for (const TFit& f : fits) out.push_back(f.piece);
  return out;
}

// ---- results --------------------------------------------------------------------------------------

std::unique_ptr<TCommonGroup> ResultGroupLike(const TCommonGroup& source) {
  // Copies the source group's name, tag, colour, style, visibility and parameters, but none of its
  // chains.
  auto g = std::make_unique<TCommonGroup>(source.Name, source.Tag, source.Colour);
  g->Style = source.Style;
  g->Visible = source.Visible;
  g->Params = source.Params;
  return g;
}

std::unique_ptr<TCommonGalaxy> NewResultGalaxy() { return std::make_unique<TCommonGalaxy>(0, kCommonVersionExport); }

int AddIfNotEmpty(TCommonGalaxy& galaxy, std::unique_ptr<TCommonGroup> group) {
  const int n = group->ChainTotal();
  // A group without chains is dropped, and freed when `group` goes out of scope; the return value
  // is how many chains were added.
  if (n == 0) return 0;
  galaxy.AddGroup(std::move(group));
  return n;
}

}  // namespace qm::exchange
