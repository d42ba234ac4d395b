// The ridge engine: the medial axis of each region, the path a V-shaped tool
// follows, every point as far from the two nearest pieces of the boundary as
// the depth it cuts. Built from the segment Voronoi diagram of the region's
// boundary (exact on the bridge's integers); this is the only file that sees
// that library.
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

#include <boost/polygon/point_data.hpp>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include "exchange/engines/engine_cores.h"
#include "exchange/engines/medial_axis.h"

namespace qm::exchange {

namespace {

namespace bp = boost::polygon;
using TVPoint = bp::point_data<std::int32_t>;
using TVSegment = bp::segment_data<std::int32_t>;
using TDiagram = bp::voronoi_diagram<double>;

constexpr double kCornerTurn = 30 * Pi / 180;

struct TSeg {
  TPointD a, b;            // integer coordinates, as doubles
  std::int32_t curve = -1; // the input curve both ends came from, or −1
  std::size_t prev = 0;    // the piece before it on its ring
  std::size_t next = 0;    // the piece after it
};

std::uint64_t Key(const ClipperLib::IntPoint& p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.X)) << 32) | static_cast<std::uint32_t>(p.Y);
}

double Cross2(TPointD u, TPointD v) { return u.x * v.y - u.y * v.x; }
TPointD Sub(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }

double SegDist(TPointD p, const TSeg& s) {
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / l2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - s.a.x - t * dx, p.y - s.a.y - t * dy);
}

// Curves the input vertices belong to, so that the pieces the clipping
// library hands back can be traced to the arcs they flatten.
class TCurveIndex {
 public:
  void Add(const ClipperLib::IntPoint& p, std::int32_t curve) {
    if (curve < 0) return;
    auto& v = map_[Key(p)];
    if (std::find(v.begin(), v.end(), curve) == v.end()) v.push_back(curve);
  }
  std::int32_t Common(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) const {
    auto ia = map_.find(Key(a)), ib = map_.find(Key(b));
    if (ia == map_.end() || ib == map_.end()) return -1;
    for (std::int32_t c : ia->second)
      if (std::find(ib->second.begin(), ib->second.end(), c) != ib->second.end()) return c;
    return -1;
  }

 private:
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> map_;
};

struct TEdgePath {
  std::size_t v0, v1;             // vertex indices
  std::vector<TPointD> pts;       // from v0 to v1, integer units
};

// The frame of the parabola between a point site and a segment site: u
// along the segment from s.a, n across it towards the focus, the focus at
// distance f from the segment's line and at parameter tf along it. A point
// at parameter t lies ((t − tf)² + f²)/(2f) from the line. False for a
// segment of no length.
struct TParabolaFrame {
  TPointD u, n;
  double f = 0, tf = 0;
};

bool ParabolaFrame(TPointD focus, const TSeg& s, TParabolaFrame& frame) {
  const TPointD d = Sub(s.b, s.a);
  const double len = std::hypot(d.x, d.y);
  if (!(len > 0)) return false;
  frame.u = {d.x / len, d.y / len};
  frame.n = {-frame.u.y, frame.u.x};
  const TPointD fa = Sub(focus, s.a);
  frame.f = fa.x * frame.n.x + fa.y * frame.n.y;
  if (frame.f < 0) {
    frame.n = {-frame.n.x, -frame.n.y};
    frame.f = -frame.f;
  }
  frame.tf = fa.x * frame.u.x + fa.y * frame.u.y;
  return true;
}

// The parabola between a point site and a segment site, sampled from p0 to
// p1 within `tol`.
void SampleParabola(TPointD focus, const TSeg& s, TPointD p0, TPointD p1, double tol, std::vector<TPointD>& out) {
  TParabolaFrame frame;
  if (!ParabolaFrame(focus, s, frame)) {
    out.push_back(p1);
    return;
  }
  const TPointD u = frame.u, n = frame.n;
  const double fd = frame.f, ft = frame.tf;
  auto at = [&](double t) {
    const double y = fd > 0 ? ((t - ft) * (t - ft) + fd * fd) / (2 * fd) : 0;
    return TPointD{s.a.x + u.x * t + n.x * y, s.a.y + u.y * t + n.y * y};
  };
  auto param = [&](TPointD p) { return (p.x - s.a.x) * u.x + (p.y - s.a.y) * u.y; };
  const double t0 = param(p0), t1 = param(p1);
  std::vector<std::pair<double, int>> stack{{t1, 0}};
  double ta = t0;
  TPointD pa = p0;
  while (!stack.empty()) {
    const auto [tb, depth] = stack.back();
    const TPointD pb = stack.size() == 1 ? p1 : at(tb);
    const double tm = (ta + tb) / 2;
    const TPointD pm = at(tm);
    const TSeg chord{pa, pb, -1, 0, 0};
    if (depth < 16 && SegDist(pm, chord) > tol) {
      stack.push_back({tm, depth + 1});
      continue;
    }
    out.push_back(pb);
    ta = tb;
    pa = pb;
    stack.pop_back();
  }
}

class TUnionFind {
 public:
  explicit TUnionFind(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  std::size_t Find(std::size_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  void Join(std::size_t a, std::size_t b) { parent_[Find(a)] = Find(b); }

 private:
  std::vector<std::size_t> parent_;
};

// The segment Voronoi diagram of a region's boundary pieces and what each
// of its cells stands for: a piece, or a vertex (the start of a piece).
// The ridge filters its edges; a medial axis of another kind may read the
// same diagram.
class TRegionDiagram {
 public:
  using TCell = TDiagram::cell_type;
  using TVertex = TDiagram::vertex_type;

  explicit TRegionDiagram(const std::vector<TSeg>& segs) : segs_(segs) {
    std::vector<TVSegment> input;
    input.reserve(segs.size());
    for (const TSeg& s : segs)
      input.emplace_back(TVPoint(static_cast<std::int32_t>(s.a.x), static_cast<std::int32_t>(s.a.y)),
                         TVPoint(static_cast<std::int32_t>(s.b.x), static_cast<std::int32_t>(s.b.y)));
    bp::construct_voronoi(input.begin(), input.end(), &vd_);
  }

  const TDiagram& Diagram() const { return vd_; }
  const std::vector<TSeg>& Segs() const { return segs_; }

  static bool IsPoint(const TCell& c) { return c.contains_point(); }
  // The piece of a segment cell, or the piece whose end the point cell is.
  static std::size_t Seg(const TCell& c) { return c.source_index(); }
  TPointD PointOf(const TCell& c) const {
    const TSeg& s = segs_[c.source_index()];
    return c.source_category() == bp::SOURCE_CATEGORY_SEGMENT_START_POINT ? s.a : s.b;
  }
  // The piece that starts at the cell's vertex.
  std::size_t PieceAt(const TCell& c) const {
    const std::size_t i = c.source_index();
    if (c.source_category() == bp::SOURCE_CATEGORY_SEGMENT_START_POINT) return i;
    return segs_[i].next;  // the end of piece i is the start of the next one
  }
  // The boundary's turn where `piece` starts; > 0: a convex corner.
  double TurnAt(std::size_t piece) const {
    const TSeg& s = segs_[piece];
    const TSeg& p = segs_[s.prev];
    const TPointD u = Sub(p.b, p.a), v = Sub(s.b, s.a);
    return std::atan2(Cross2(u, v), u.x * v.x + u.y * v.y);
  }
  // The input curve the cell's site flattens, or −1.
  std::int32_t CurveOf(const TCell& c) const {
    if (!IsPoint(c)) return segs_[Seg(c)].curve;
    const std::size_t k = PieceAt(c);
    const std::int32_t a = segs_[k].curve, b = segs_[segs_[k].prev].curve;
    return a >= 0 && a == b ? a : -1;
  }
  double DistToSite(const TCell& c, TPointD p) const {
    if (IsPoint(c)) {
      const TPointD q = PointOf(c);
      return std::hypot(p.x - q.x, p.y - q.y);
    }
    return SegDist(p, segs_[Seg(c)]);
  }
  // Inside the region: left of a piece whose cell the edge bounds, or in
  // the cell of a reflex vertex.
  bool Inside(const TDiagram::edge_type& edge) const {
    const TPointD p0 = Point(edge.vertex0()), p1 = Point(edge.vertex1());
    const TPointD mid{(p0.x + p1.x) / 2, (p0.y + p1.y) / 2};
    const auto& c1 = *edge.cell();
    const auto& sc = !IsPoint(c1) ? c1 : *edge.twin()->cell();
    if (!IsPoint(sc)) {
      const TSeg& s = segs_[Seg(sc)];
      return Cross2(Sub(s.b, s.a), Sub(mid, s.a)) > 0;
    }
    return TurnAt(PieceAt(sc)) < 0;
  }
  std::size_t Index(const TVertex* v) const { return static_cast<std::size_t>(v - vd_.vertices().data()); }
  static TPointD Point(const TVertex* v) { return TPointD{v->x(), v->y()}; }

 private:
  const std::vector<TSeg>& segs_;
  TDiagram vd_;
};

// The ridge filter: the diagram's edges inside the region, without the fans
// of flattened curves and without edges reaching the boundary, except the
// bisectors of corners that turn by 30° or more. Curved edges are sampled
// within `tol`.
std::vector<TEdgePath> RidgeEdges(const TRegionDiagram& d, double tol) {
  const std::vector<TSeg>& segs = d.Segs();
  std::vector<TEdgePath> kept;
  for (const auto& edge : d.Diagram().edges()) {
    if (&edge > edge.twin()) continue;  // each pair once
    if (!edge.is_primary() || !edge.is_finite()) continue;
    const auto& c1 = *edge.cell();
    const auto& c2 = *edge.twin()->cell();
    const std::int32_t k1 = d.CurveOf(c1), k2 = d.CurveOf(c2);
    if (k1 >= 0 && k1 == k2) continue;  // the fan of a flattened curve
    const TPointD p0 = TRegionDiagram::Point(edge.vertex0()), p1 = TRegionDiagram::Point(edge.vertex1());
    const auto& sc = !TRegionDiagram::IsPoint(c1) ? c1 : c2;
    if (!d.Inside(edge)) continue;
    const bool touch0 = d.DistToSite(c1, p0) <= 0.5, touch1 = d.DistToSite(c1, p1) <= 0.5;
    if (touch0 || touch1) {
      // Only the bisector of a corner that turns by 30° or more reaches the
      // boundary, and only at that corner.
      if (touch0 && touch1) continue;
      if (TRegionDiagram::IsPoint(c1) || TRegionDiagram::IsPoint(c2)) continue;
      const std::size_t a = TRegionDiagram::Seg(c1), b = TRegionDiagram::Seg(c2);
      std::size_t later;
      if (segs[a].prev == b) later = a;
      else if (segs[b].prev == a) later = b;
      else continue;
      if (d.TurnAt(later) < kCornerTurn) continue;
    }
    TEdgePath path{d.Index(edge.vertex0()), d.Index(edge.vertex1()), {p0}};
    if (edge.is_curved()) {
      const auto& pc = TRegionDiagram::IsPoint(c1) ? c1 : c2;
      SampleParabola(d.PointOf(pc), segs[TRegionDiagram::Seg(sc)], p0, p1, tol, path.pts);
    } else {
      path.pts.push_back(p1);
    }
    kept.push_back(std::move(path));
  }
  return kept;
}

// The kept edges joined into chains between branch points (and loops of
// their own), nodes closer than `tol` made one. A branch that ends in the
// fan of a flattened arc stops a little short of the arc's centre (the
// chords lie inside the arc): it is carried on to the centre.
std::vector<std::vector<TPointD>> RidgeChains(const TRegionDiagram& d, std::vector<TEdgePath> kept, double tol,
                                              const std::map<std::int32_t, TFlatGroup::TCurveCircle>& circles,
                                              double scale, TPointD origin) {
  const auto& vertices = d.Diagram().vertices();
  // Nodes closer than the tolerance are one node.
  TUnionFind nodes(vertices.size());
  for (const TEdgePath& e : kept) {
    const TPointD a = e.pts.front(), b = e.pts.back();
    if (std::hypot(a.x - b.x, a.y - b.y) <= tol) nodes.Join(e.v0, e.v1);
  }
  std::vector<std::size_t> live;
  std::map<std::size_t, std::vector<std::size_t>> at;  // node → edges
  for (std::size_t i = 0; i < kept.size(); ++i) {
    TEdgePath& e = kept[i];
    e.v0 = nodes.Find(e.v0);
    e.v1 = nodes.Find(e.v1);
    if (e.v0 == e.v1) continue;  // collapsed
    live.push_back(i);
    at[e.v0].push_back(i);
    at[e.v1].push_back(i);
  }

  std::vector<std::vector<TPointD>> out;
  std::vector<bool> used(kept.size(), false);
  auto snap = [&](std::size_t node, std::vector<TPointD>& pts, bool atEnd) {
    if (at[node].size() != 1) return;
    const TDiagram::vertex_type& v = vertices[node];
    const TPointD p{v.x(), v.y()};
    const TDiagram::edge_type* e = v.incident_edge();
    if (!e) return;
    const TDiagram::edge_type* it = e;
    do {
      const std::int32_t k = d.CurveOf(*it->cell());
      auto c = circles.find(k);
      if (k >= 0 && c != circles.end()) {
        const double r = c->second.radius * scale;
        const TPointD centre{(c->second.centre.x - origin.x) * scale, (c->second.centre.y - origin.y) * scale};
        if (std::hypot(p.x - centre.x, p.y - centre.y) <= 0.1 * r + tol) {
          if (atEnd) pts.push_back(centre);
          else pts.insert(pts.begin(), centre);
          return;
        }
      }
      it = it->rot_next();
    } while (it && it != e);
  };
  auto walk = [&](std::size_t node, std::size_t first) {
    const std::size_t start = node;
    std::vector<TPointD> pts;
    std::size_t edge = first;
    for (;;) {
      used[edge] = true;
      const TEdgePath& e = kept[edge];
      const bool forward = e.v0 == node;
      std::vector<TPointD> seg = e.pts;
      if (!forward) std::reverse(seg.begin(), seg.end());
      if (!pts.empty()) seg.erase(seg.begin());
      pts.insert(pts.end(), seg.begin(), seg.end());
      node = forward ? e.v1 : e.v0;
      const auto& next = at[node];
      if (next.size() != 2) break;
      const std::size_t other = next[0] == edge ? next[1] : next[0];
      if (used[other]) break;
      edge = other;
    }
    snap(start, pts, false);
    if (node != start) snap(node, pts, true);
    out.push_back(std::move(pts));
  };
  for (const auto& [node, edges] : at)
    if (edges.size() != 2)
      for (std::size_t e : edges)
        if (!used[e]) walk(node, e);
  for (std::size_t e : live)
    if (!used[e]) walk(kept[e].v0, e);
  return out;
}

// The ridge of one region (an outer ring and its holes, interior on the
// left of every ring) as polylines in integer units.
std::vector<std::vector<TPointD>> RegionRidge(const std::vector<TSeg>& segs, double tol,
                                               const std::map<std::int32_t, TFlatGroup::TCurveCircle>& circles,
                                               double scale, TPointD origin) {
  const TRegionDiagram diagram(segs);
  return RidgeChains(diagram, RidgeEdges(diagram, tol), tol, circles, scale, origin);
}

// One region: an outer ring and its holes as pieces (interior on the left
// of every ring), and the same rings as the clipping library's paths.
struct TRegionPieces {
  std::vector<TSeg> segs;
  ClipperLib::Paths rings;
};

// The contours of each character (chains sharing a positive tag) united
// by the non-zero rule, as the font fills them; other chains as they are.
bool UniteCharacters(ClipperLib::Paths& paths, const std::vector<TFlatPath>& closed) {
  std::map<std::int32_t, ClipperLib::Paths> characters;
  ClipperLib::Paths out;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (closed[i].tag > 0) characters[closed[i].tag].push_back(std::move(paths[i]));
    else out.push_back(std::move(paths[i]));
  }
  for (auto& [tag, contours] : characters) {
    if (contours.size() == 1) {
      out.push_back(std::move(contours.front()));
      continue;
    }
    ClipperLib::Paths united;
    if (!NormaliseRegion(contours, ClipperLib::pftNonZero, united)) return false;
    out.insert(out.end(), united.begin(), united.end());
  }
  paths = std::move(out);
  return true;
}

// The group's closed chains flattened and united by the even-odd rule, one
// region per outer contour; islands are outer contours of their own. With
// `characters`, each character's contours are united first.
std::int32_t GroupRegions(TBridge& bridge, const TCommonGroup& group, TFlatGroup& flat,
                          std::vector<TRegionPieces>& regions, bool characters = false) {
  std::int32_t status = bridge.Flatten(group, flat);
  if (status != kEngineOk || flat.closed.empty()) return status;
  TCurveIndex curves;
  for (const TFlatPath& p : flat.closed) {
    const std::size_t n = p.pts.size();
    for (std::size_t k = 0; k < n; ++k) {
      const ClipperLib::IntPoint q = bridge.ToInt(p.pts[k]);
      curves.Add(q, p.source[k]);
      curves.Add(q, p.source[(k + n - 1) % n]);
    }
  }
  ClipperLib::Paths paths = bridge.ToClipper(flat.closed);
  AssertClipperRange(paths);
  if (characters && !UniteCharacters(paths, flat.closed)) return kEngineLibraryFailure;
  ClipperLib::Clipper clipper;
  clipper.StrictlySimple(true);
  clipper.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::PolyTree tree;
  if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
    return kEngineLibraryFailure;
  for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
    if (node->IsHole() || node->IsOpen() || node->Contour.size() < 3) continue;
    TRegionPieces region;
    auto addRing = [&](const ClipperLib::Path& ring, bool positive) {
      ClipperLib::Path r = ring;
      if (ClipperLib::Orientation(r) != positive) std::reverse(r.begin(), r.end());
      const std::size_t base = region.segs.size(), n = r.size();
      for (std::size_t k = 0; k < n; ++k) {
        const auto& a = r[k];
        const auto& b = r[(k + 1) % n];
        TSeg s{{static_cast<double>(a.X), static_cast<double>(a.Y)},
               {static_cast<double>(b.X), static_cast<double>(b.Y)},
               curves.Common(a, b),
               base + (k + n - 1) % n,
               base + (k + 1) % n};
        region.segs.push_back(s);
      }
      region.rings.push_back(std::move(r));
    };
    addRing(node->Contour, true);
    for (const ClipperLib::PolyNode* hole : node->Childs)
      if (hole->Contour.size() >= 3) addRing(hole->Contour, false);
    regions.push_back(std::move(region));
  }
  return kEngineOk;
}

TEngineOutput Ridge(const TCommonGalaxy& in, double chainTolerance, std::int64_t maxVertices) {
  TEngineOutput out;
  TBridge bridge(maxVertices);
  if ((out.status = bridge.Prepare(in, chainTolerance, 0)) != kEngineOk) return out;
  const double tol = bridge.ChordError() * bridge.Scale();
  auto galaxy = NewResultGalaxy();
  for (const auto& g : in.Groups()) {
    TFlatGroup flat;
    flat.keepCircles = true;
    std::vector<TRegionPieces> regions;
    if ((out.status = GroupRegions(bridge, *g, flat, regions)) != kEngineOk) return out;
    if (flat.closed.empty()) continue;
    auto result = ResultGroupLike(*g);
    for (const TRegionPieces& region : regions) {
      for (const auto& line : RegionRidge(region.segs, tol, flat.circles, bridge.Scale(), bridge.Centre())) {
        std::vector<TPointD> pts;
        pts.reserve(line.size());
        for (const TPointD& p : line)
          pts.push_back({p.x / bridge.Scale() + bridge.Centre().x, p.y / bridge.Scale() + bridge.Centre().y});
        const bool loop = pts.size() > 3 && pts.front() == pts.back();
        if (loop) pts.pop_back();
        bridge.AddPolyline(pts, loop, *result);
      }
    }
    out.chains += AddIfNotEmpty(*galaxy, std::move(result));
  }
  out.status = out.chains > 0 ? kEngineOk : kEngineNothing;
  if (out.chains > 0) out.galaxy = std::move(galaxy);
  return out;
}

// ---- the medial axis for cutting ------------------------------------------------------------------

struct TAxisEdge {
  std::size_t v0, v1;                        // vertex indices
  const TDiagram::cell_type* cell = nullptr;  // one of its two cells
  std::vector<TAxisPoint> pts;               // integer units, r included
};

// Samples of the parabola between a point site and a segment site from p0
// to p1 (exclusive of p0), taken at equal steps of the segment's parameter:
// a chord Δ wide gives r up to Δ²/(8f) too large at its middle and lies up
// to Δ²/(8f) off the curve, nearer the focus, so Δ = 2√(f·tol) bounds the
// radius within tol of the distance of every point of the chord.
// The samples count against the bridge's limit before they are made.
std::int32_t SampleAxisParabola(TPointD focus, const TSeg& s, TAxisPoint a0, TAxisPoint a1, double tol,
                                TBridge& bridge, std::vector<TAxisPoint>& out) {
  TParabolaFrame frame;
  if (!ParabolaFrame(focus, s, frame)) {
    out.push_back(a1);
    return kEngineOk;
  }
  const TPointD u = frame.u, n = frame.n;
  const double f = frame.f, tf = frame.tf;
  auto param = [&](TPointD p) { return (p.x - s.a.x) * u.x + (p.y - s.a.y) * u.y; };
  const double t0 = param(a0.p), t1 = param(a1.p);
  const double step = 2 * std::sqrt(f * tol);
  const double pieces = step > 0 ? std::ceil(std::fabs(t1 - t0) / step) : 1;
  if (const std::int32_t status = bridge.Charge(pieces); status != kEngineOk) return status;
  const auto count = static_cast<std::int64_t>(std::max(pieces, 1.0));
  for (std::int64_t k = 1; k < count; ++k) {
    const double t = t0 + (t1 - t0) * static_cast<double>(k) / static_cast<double>(count);
    const double y = ((t - tf) * (t - tf) + f * f) / (2 * f);
    out.push_back({{s.a.x + u.x * t + n.x * y, s.a.y + u.y * t + n.y * y}, y});
  }
  out.push_back(a1);
  return kEngineOk;
}

// The samples of a straight edge between two point sites, one of them at
// `site`: r = √((x − xm)² + h²) is convex along it, so a chord's radius is
// too large by at most its gap where the slope equals the chord's. Halved
// until that gap is within tol.
// Charged first at its bound: r'' ≤ 1/h, so pieces √(8·h·tol) long do.
std::int32_t SampleAxisBisector(TPointD site, TAxisPoint a0, TAxisPoint a1, double tol, TBridge& bridge,
                                std::vector<TAxisPoint>& out) {
  const TPointD d = Sub(a1.p, a0.p);
  const double len = std::hypot(d.x, d.y);
  if (!(len > 0)) {
    out.push_back(a1);
    return kEngineOk;
  }
  const TPointD v{d.x / len, d.y / len}, w = Sub(a0.p, site);
  const double xm = -(w.x * v.x + w.y * v.y);
  const double h = std::fabs(Cross2(v, w));
  if (const std::int32_t status = bridge.Charge(2 * len / std::sqrt(8 * h * tol)); status != kEngineOk)
    return status;
  auto r = [&](double x) { return std::hypot(x - xm, h); };
  auto at = [&](double x) { return TAxisPoint{{a0.p.x + v.x * x, a0.p.y + v.y * x}, r(x)}; };
  std::vector<std::pair<double, int>> stack{{len, 0}};
  double xa = 0, ra = a0.r;
  while (!stack.empty()) {
    const auto [xb, depth] = stack.back();
    const double rb = stack.size() == 1 ? a1.r : r(xb);
    const double m = std::clamp((rb - ra) / (xb - xa), -0.999999, 0.999999);
    const double xs = std::clamp(xm + m * h / std::sqrt(1 - m * m), xa, xb);
    const double gap = ra + m * (xs - xa) - r(xs);
    if (depth < 30 && gap > tol) {
      stack.push_back({(xa + xb) / 2, depth + 1});
      continue;
    }
    out.push_back(stack.size() == 1 ? a1 : at(xb));
    xa = xb;
    ra = rb;
    stack.pop_back();
  }
  return kEngineOk;
}

// The axis filter. Inside the region, left out: the fans between pieces of
// one flattened curve (their gap is the chord error) and the bisectors of
// corners whose absence leaves no more than tol uncut, r·(1/cos(φ/2) − 1)
// for a corner turning by φ with the bisector reaching the axis at radius
// r. The deepest vertex inside goes to `deepest`.
std::int32_t AxisEdges(const TRegionDiagram& d, double tol, TBridge& bridge, TAxisPoint& deepest,
                       std::vector<TAxisEdge>& kept) {
  const std::vector<TSeg>& segs = d.Segs();
  for (const auto& edge : d.Diagram().edges()) {
    if (&edge > edge.twin()) continue;  // each pair once
    if (!edge.is_primary() || !edge.is_finite()) continue;
    if (!d.Inside(edge)) continue;
    const auto& c1 = *edge.cell();
    const auto& c2 = *edge.twin()->cell();
    const TPointD p0 = TRegionDiagram::Point(edge.vertex0()), p1 = TRegionDiagram::Point(edge.vertex1());
    const TAxisPoint a0{p0, d.DistToSite(c1, p0)}, a1{p1, d.DistToSite(c1, p1)};
    for (const TAxisPoint& a : {a0, a1})
      if (a.r > deepest.r) deepest = a;
    const std::int32_t k1 = d.CurveOf(c1), k2 = d.CurveOf(c2);
    if (k1 >= 0 && k1 == k2) continue;  // the fan of a flattened curve
    const bool touch0 = a0.r <= 0.5, touch1 = a1.r <= 0.5;
    if (touch0 || touch1) {
      if (touch0 && touch1) continue;
      if (TRegionDiagram::IsPoint(c1) || TRegionDiagram::IsPoint(c2)) continue;
      const std::size_t a = TRegionDiagram::Seg(c1), b = TRegionDiagram::Seg(c2);
      std::size_t later;
      if (segs[a].prev == b) later = a;
      else if (segs[b].prev == a) later = b;
      else continue;
      const double phi = d.TurnAt(later);
      const double r = touch0 ? a1.r : a0.r;
      if (!(phi > 0) || r * (1 / std::cos(phi / 2) - 1) <= tol) continue;
    }
    TAxisEdge path{d.Index(edge.vertex0()), d.Index(edge.vertex1()), &c1, {a0}};
    const bool p1Cell = TRegionDiagram::IsPoint(c1), p2Cell = TRegionDiagram::IsPoint(c2);
    if (edge.is_curved()) {
      const auto& pc = p1Cell ? c1 : c2;
      const auto& sc = p1Cell ? c2 : c1;
      const std::int32_t status = SampleAxisParabola(d.PointOf(pc), segs[TRegionDiagram::Seg(sc)], a0, a1, tol,
                                                     bridge, path.pts);
      if (status != kEngineOk) return status;
    } else if (p1Cell && p2Cell) {
      const std::int32_t status = SampleAxisBisector(d.PointOf(c1), a0, a1, tol, bridge, path.pts);
      if (status != kEngineOk) return status;
    } else {
      path.pts.push_back(a1);  // between two lines r is affine: one move is exact
    }
    kept.push_back(std::move(path));
  }
  return bridge.Charge(static_cast<double>(kept.size()));
}

// The kept edges joined into chains between branch points (and loops of
// their own). Vertices the diagram places within one integer unit of each
// other are one node, and every chain meeting at a node ends on the same
// point.
std::vector<std::vector<TAxisPoint>> AxisChains(const TRegionDiagram& d, std::vector<TAxisEdge> kept) {
  const auto& vertices = d.Diagram().vertices();
  TUnionFind nodes(vertices.size());
  // The diagram meets four equidistant sites with two vertices at one
  // place: the kept edges' ends within a unit of each other are joined.
  std::vector<std::pair<TPointD, std::size_t>> ends;
  for (const TAxisEdge& e : kept) {
    ends.push_back({e.pts.front().p, e.v0});
    ends.push_back({e.pts.back().p, e.v1});
  }
  std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first.x < b.first.x; });
  for (std::size_t i = 0; i < ends.size(); ++i)
    for (std::size_t j = i + 1; j < ends.size() && ends[j].first.x - ends[i].first.x <= 1; ++j)
      if (std::hypot(ends[j].first.x - ends[i].first.x, ends[j].first.y - ends[i].first.y) <= 1)
        nodes.Join(ends[i].second, ends[j].second);
  std::vector<std::size_t> live;
  std::map<std::size_t, std::vector<std::size_t>> at;  // node → edges
  for (std::size_t i = 0; i < kept.size(); ++i) {
    TAxisEdge& e = kept[i];
    e.v0 = nodes.Find(e.v0);
    e.v1 = nodes.Find(e.v1);
    if (e.v0 == e.v1) continue;  // collapsed
    for (auto [v, pt] : {std::pair{e.v0, &e.pts.front()}, std::pair{e.v1, &e.pts.back()}}) {
      pt->p = TRegionDiagram::Point(&vertices[v]);
      pt->r = d.DistToSite(*e.cell, pt->p);
    }
    live.push_back(i);
    at[e.v0].push_back(i);
    at[e.v1].push_back(i);
  }
  std::vector<std::vector<TAxisPoint>> out;
  std::vector<bool> used(kept.size(), false);
  auto walk = [&](std::size_t node, std::size_t edge) {
    std::vector<TAxisPoint> pts;
    for (;;) {
      used[edge] = true;
      const TAxisEdge& e = kept[edge];
      const bool forward = e.v0 == node;
      const std::size_t first = pts.empty() ? 0 : 1;
      if (forward) pts.insert(pts.end(), e.pts.begin() + static_cast<std::ptrdiff_t>(first), e.pts.end());
      else pts.insert(pts.end(), e.pts.rbegin() + static_cast<std::ptrdiff_t>(first), e.pts.rend());
      node = forward ? e.v1 : e.v0;
      const auto& next = at[node];
      if (next.size() != 2) break;
      const std::size_t other = next[0] == edge ? next[1] : next[0];
      if (used[other]) break;
      edge = other;
    }
    out.push_back(std::move(pts));
  };
  for (const auto& [node, edges] : at)
    if (edges.size() != 2)
      for (std::size_t e : edges)
        if (!used[e]) walk(node, e);
  for (std::size_t e : live)
    if (!used[e]) walk(kept[e].v0, e);
  return out;
}

// Arcs of one circle are one curve: a circle written as two half circles
// has one fan.
void UniteCircles(const TFlatGroup& flat, double e, std::vector<TSeg>& segs) {
  std::vector<std::pair<std::int32_t, TFlatGroup::TCurveCircle>> circles(flat.circles.begin(), flat.circles.end());
  std::sort(circles.begin(), circles.end(),
            [](const auto& a, const auto& b) { return a.second.centre.x < b.second.centre.x; });
  std::unordered_map<std::int32_t, std::int32_t> same;
  for (std::size_t i = 0; i < circles.size(); ++i) {
    if (same.count(circles[i].first)) continue;
    const auto& ci = circles[i].second;
    for (std::size_t j = i + 1; j < circles.size() && circles[j].second.centre.x - ci.centre.x <= 2 * e; ++j) {
      const auto& cj = circles[j].second;
      if (std::fabs(cj.centre.y - ci.centre.y) <= 2 * e && std::fabs(cj.radius - ci.radius) <= 2 * e)
        same.emplace(circles[j].first, circles[i].first);
    }
  }
  for (TSeg& s : segs) {
    auto it = same.find(s.curve);
    if (it != same.end()) s.curve = it->second;
  }
}

TMedialAxis MedialAxis(const TCommonGalaxy& in, double tolerance, std::int64_t maxVertices) {
  TMedialAxis out;
  TBridge bridge(maxVertices);
  if (!(tolerance > 0) || !std::isfinite(tolerance)) {
    out.status = kEngineBadInput;
    return out;
  }
  if ((out.status = bridge.Prepare(in, tolerance / 2, 0)) != kEngineOk) return out;
  out.chordError = bridge.ChordError();
  const double scale = bridge.Scale();
  const double tol = tolerance * scale;
  const TPointD centre = bridge.Centre();
  auto drawing = [&](TPointD p) { return TPointD{p.x / scale + centre.x, p.y / scale + centre.y}; };
  for (std::size_t gi = 0; gi < in.Groups().size(); ++gi) {
    TFlatGroup flat;
    flat.keepCircles = true;
    std::vector<TRegionPieces> regions;
    if ((out.status = GroupRegions(bridge, *in.Groups()[gi], flat, regions, true)) != kEngineOk) return out;
    for (TRegionPieces& pieces : regions) {
      UniteCircles(flat, bridge.ChordError(), pieces.segs);
      const TRegionDiagram diagram(pieces.segs);
      TAxisPoint deepest{{0, 0}, -1};
      std::vector<TAxisEdge> kept;
      if ((out.status = AxisEdges(diagram, tol, bridge, deepest, kept)) != kEngineOk) return out;
      TAxisRegion region;
      region.group = gi;
      for (const ClipperLib::Path& ring : pieces.rings) region.rings.push_back(bridge.FromClipper(ring));
      for (auto& chain : AxisChains(diagram, std::move(kept))) {
        for (TAxisPoint& a : chain) a = {drawing(a.p), a.r / scale};
        region.chains.push_back(std::move(chain));
      }
      if (region.chains.empty() && deepest.r > 0)
        region.chains.push_back({TAxisPoint{drawing(deepest.p), deepest.r / scale}});
      out.regions.push_back(std::move(region));
    }
  }
  out.status = out.regions.empty() ? kEngineNothing : kEngineOk;
  return out;
}

}  // namespace

TEngineOutput RidgeCore(const TCommonGalaxy& in, double chainTolerance, std::int64_t maxVertices) {
  try {
    return Ridge(in, chainTolerance, maxVertices);
  } catch (...) {  // the libraries' exceptions and std::bad_alloc alike
    TEngineOutput out;
    out.status = kEngineLibraryFailure;
    return out;
  }
}

TMedialAxis MedialAxisCore(const TCommonGalaxy& in, double tolerance, std::int64_t maxVertices) {
  try {
    return MedialAxis(in, tolerance, maxVertices);
  } catch (...) {  // the libraries' exceptions and std::bad_alloc alike
    TMedialAxis out;
    out.status = kEngineLibraryFailure;
    return out;
  }
}

}  // namespace qm::exchange
