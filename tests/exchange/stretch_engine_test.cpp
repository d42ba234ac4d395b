// The envelope stretch engine: the Coons map, the chord refinement and
// re-fit, the statuses on bad input, and the mail-box wrapper.
#include "exchange/engines/stretch_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "common/galaxy_fixtures.h"
#include "test_support.h"

namespace qm::exchange {
namespace {

// An envelope edge S → M → E as the stretcher builds it: the conic through
// the middle handle as control point with weight cos(δ/2).
std::unique_ptr<TCommonSpline> Edge(TPointD s, TPointD m, TPointD e) {
  const double a1 = std::atan2(m.y - s.y, m.x - s.x), a2 = std::atan2(e.y - m.y, e.x - m.x);
  double d = a2 - a1;
  while (d > Pi) d -= TwoPi;
  while (d <= -Pi) d += TwoPi;
  return std::make_unique<TCommonSpline>(ToF(s), 0, static_cast<float>(std::cos(d / 2)), ToF(e), ToF(m));
}

struct Envelope {
  std::array<std::unique_ptr<TCommonSpline>, 4> edges;
  std::array<const TCommonSpline*, 4> Ptrs() const {
    return {edges[0].get(), edges[1].get(), edges[2].get(), edges[3].get()};
  }
};
// Handles 1–8 counter-clockwise from the bottom-left corner.
Envelope FromHandles(const std::array<TPointD, 8>& h) {
  Envelope env;
  env.edges[0] = Edge(h[0], h[1], h[2]);
  env.edges[1] = Edge(h[2], h[3], h[4]);
  env.edges[2] = Edge(h[4], h[5], h[6]);
  env.edges[3] = Edge(h[6], h[7], h[0]);
  return env;
}
Envelope Box(double x0, double y0, double x1, double y1) {
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  return FromHandles({TPointD{x0, y0}, {mx, y0}, {x1, y0}, {x1, my}, {x1, y1}, {mx, y1}, {x0, y1}, {x0, my}});
}

// A group "G" with one closed chain: a 100 × 50 rectangle from the origin
// whose top edge is a half circle bulging upwards (radius 50), plus a
// separate conic chain and a circle.
std::unique_ptr<TCommonGalaxy> Input() {
  auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  auto g = std::make_unique<TCommonGroup>("G", 5, 3);
  g->Style = 1;
  g->Visible = 1;
  auto c = fixtures::ExportedChain(*g);
  c->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{100, 0, 0}));
  c->AddEntity(std::make_unique<TCommonLine>(Vec3f{100, 0, 0}, 0, Vec3f{100, 50, 0}));
  c->AddEntity(std::make_unique<TCommonArc>(Vec3f{100, 50, 0}, 0, 1.0f, Vec3f{0, 50, 0}));
  c->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 50, 0}, 0, Vec3f{0, 0, 0}));
  g->AddChain(std::move(c), false);
  auto s = fixtures::ExportedChain(*g);
  s->AddEntity(std::make_unique<TCommonSpline>(Vec3f{10, 10, 0}, 0, 0.5f, Vec3f{40, 10, 0}, Vec3f{25, 40, 0}));
  g->AddChain(std::move(s), false);
  auto k = fixtures::ExportedChain(*g);
  k->AddEntity(std::make_unique<TCommonCircle>(Vec3f{70, 25, 0}, 0, 10.0f));
  g->AddChain(std::move(k), false);
  galaxy->AddGroup(std::move(g));
  galaxy->RecalcExtent(false, false);
  return galaxy;
}

// The source extent of Input(): the half circle reaches y = 100.
constexpr double kX0 = 0, kY0 = 0, kX1 = 100, kY1 = 100;

using Curve = std::function<TPointD(double)>;
// The input curves of Input(), in chain order.
std::vector<Curve> InputCurves() {
  auto line = [](TPointD a, TPointD b) {
    return Curve([=](double t) { return TPointD{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; });
  };
  const TPatchEdge conic{{10, 10}, {25, 40}, {40, 10}, 0.5};
  return {line({0, 0}, {100, 0}),
          line({100, 0}, {100, 50}),
          [](double t) { return TPointD{50 + 50 * std::cos(t * Pi), 50 + 50 * std::sin(t * Pi)}; },
          line({0, 50}, {0, 0}),
          [conic](double t) { return conic.At(t); },
          [](double t) { return TPointD{70 + 10 * std::cos(t * TwoPi), 25 + 10 * std::sin(t * TwoPi)}; }};
}

// Points along an output entity.
std::vector<TPointD> Sample(const TCommonGraphObj& e, int n = 16) {
  std::vector<TPointD> pts;
  for (int k = 0; k <= n; ++k) {
    const Vec3d p = e.PointAtFraction(static_cast<double>(k) / n);
    pts.push_back({p.x, p.y});
  }
  return pts;
}

double DistanceToPolyline(TPointD p, const std::vector<TPointD>& poly) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
    const TPointD a = poly[i], b = poly[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return best;
}

// Every point of every output entity lies within `tol` of the mapped input
// (all curves pooled), and every mapped input point within `tol` of the
// output.
void ExpectFollowsMap(const TCommonGalaxy& out, const TCoonsPatch& patch, double tol) {
  std::vector<std::vector<TPointD>> mapped;
  for (const Curve& c : InputCurves()) {
    std::vector<TPointD> poly;
    for (int k = 0; k <= 1500; ++k) poly.push_back(patch.Map(c(k / 1500.0)));
    mapped.push_back(std::move(poly));
  }
  std::vector<std::vector<TPointD>> produced;
  ASSERT_EQ(out.GroupTotal(), 1);
  for (const auto& chain : out.Groups()[0]->Root().Children())
    for (const auto& e : chain->Entities()) produced.push_back(Sample(*e, 256));
  for (const auto& poly : produced) {
    for (std::size_t k = 0; k < poly.size(); k += 8) {
      const TPointD p = poly[k];
      double best = std::numeric_limits<double>::infinity();
      for (const auto& m : mapped) best = std::min(best, DistanceToPolyline(p, m));
      EXPECT_LE(best, tol) << "output point (" << p.x << ", " << p.y << ")";
    }
  }
  for (const auto& m : mapped) {
    for (std::size_t k = 0; k < m.size(); k += 60) {
      double best = std::numeric_limits<double>::infinity();
      for (const auto& poly : produced) best = std::min(best, DistanceToPolyline(m[k], poly));
      EXPECT_LE(best, tol) << "mapped input point (" << m[k].x << ", " << m[k].y << ")";
    }
  }
}

TEST(StretchEngine, EnvelopesCarryTheGeometryAlongTheCoonsMap) {
  struct Case {
    const char* name;
    std::array<TPointD, 8> handles;
    bool affine;
  };
  const Case cases[] = {
      {"box equal to the extent", {TPointD{0, 0}, {50, 0}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {0, 50}},
       true},
      {"box twice as wide, moved",
       {TPointD{-100, 10}, {0, 10}, {100, 10}, {100, 60}, {100, 110}, {0, 110}, {-100, 110}, {-100, 60}},
       true},
      {"top and bottom bent (arcs)",
       {TPointD{0, 0}, {50, -20}, {100, 0}, {100, 50}, {100, 100}, {50, 140}, {0, 100}, {0, 50}},
       false},
      {"trapeze with a skewed side",
       {TPointD{0, 0}, {60, 0}, {120, 0}, {110, 50}, {100, 100}, {60, 100}, {20, 100}, {10, 50}},
       false},
  };
  const double tol = 0.001;  // the chain tolerance
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = Input();
    const Envelope env = FromHandles(c.handles);
    const TStretchResult r = StretchGalaxy(*in, env.Ptrs(), tol, 1);
    ASSERT_EQ(r.status, kEngineOk);
    ASSERT_TRUE(r.galaxy);
    std::array<TPatchEdge, 4> edges;
    for (int k = 0; k < 4; ++k) {
      const TCommonSpline& s = *env.edges[k];
      edges[k] = {s.P1.XY(), s.Control.XY(), s.P2.XY(), s.Weight};
    }
    const TCoonsPatch patch(edges, {kX0, kY0}, {kX1, kY1});
    EXPECT_EQ(patch.Affine(), c.affine);
    // Within the chord error (0.0005 here) plus Single rounding and the
    // sampling of the reference.
    ExpectFollowsMap(*r.galaxy, patch, 0.003);
    // The group keeps its identity; the outline stays one closed chain.
    const TCommonGroup& g = *r.galaxy->Groups()[0];
    EXPECT_EQ(g.Name, "G");
    EXPECT_EQ(g.Colour, 3);
    EXPECT_EQ(g.Style, 1);
    EXPECT_EQ(g.Visible, 1);
    ASSERT_EQ(g.Root().ChildCount(), 3);
    auto& outline = const_cast<TCommonChain&>(*g.Root().Children()[0]);
    EXPECT_TRUE(outline.IsClosed(false));
    for (const auto& chain : g.Root().Children())
      for (const auto& e : chain->Entities()) EXPECT_NE(e->ClassKind(), kCommonCircle);
  }
}

TEST(StretchEngine, ShortArcsStayArcsAlongABentEnvelope) {
  // A circle of 24 arcs of 15° (radius 20 around (50, 50)) in a galaxy
  // whose extent is (0, 0)–(100, 100) thanks to a diagonal line.
  auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
  auto g = std::make_unique<TCommonGroup>("G", 0, 1);
  auto c = fixtures::ExportedChain(*g);
  const auto bulge = static_cast<float>(std::tan(Pi / 48));
  auto at = [](int k) {
    const double a = TwoPi * (k % 24) / 24;
    return Vec3f{static_cast<float>(50 + 20 * std::cos(a)), static_cast<float>(50 + 20 * std::sin(a)), 0};
  };
  for (int k = 0; k < 24; ++k) c->AddEntity(std::make_unique<TCommonArc>(at(k), 0, bulge, at(k + 1)));
  g->AddChain(std::move(c), false);
  auto d = fixtures::ExportedChain(*g);
  d->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{100, 100, 0}));
  g->AddChain(std::move(d), false);
  galaxy->AddGroup(std::move(g));
  const std::array<TPointD, 8> h{TPointD{0, 0}, {50, -20}, {100, 0}, {120, 50}, {100, 100}, {50, 130}, {0, 100}, {-10, 50}};
  const Envelope env = FromHandles(h);
  const TStretchResult r = StretchGalaxy(*galaxy, env.Ptrs(), 0.001, 1);
  ASSERT_EQ(r.status, kEngineOk);
  std::array<TPatchEdge, 4> edges;
  for (int k = 0; k < 4; ++k) {
    const TCommonSpline& s = *env.edges[k];
    edges[k] = {s.P1.XY(), s.Control.XY(), s.P2.XY(), s.Weight};
  }
  const TCoonsPatch patch(edges, {0, 0}, {100, 100});
  std::vector<TPointD> mapped;
  for (int k = 0; k <= 6000; ++k)
    mapped.push_back(patch.Map({50 + 20 * std::cos(TwoPi * k / 6000), 50 + 20 * std::sin(TwoPi * k / 6000)}));
  const TCommonChain& ring = *r.galaxy->Groups()[0]->Root().Children()[0];
  int arcs = 0;
  std::vector<TPointD> produced;
  for (const auto& e : ring.Entities()) {
    arcs += e->ClassKind() == kCommonArc;
    for (TPointD p : Sample(*e, 32)) {
      EXPECT_LE(DistanceToPolyline(p, mapped), 0.001) << p.x << ", " << p.y;
      produced.push_back(p);
    }
  }
  EXPECT_GE(arcs, 24);  // each source arc gives at least one arc
  for (std::size_t k = 0; k < mapped.size(); k += 97) EXPECT_LE(DistanceToPolyline(mapped[k], produced), 0.001);
  // The chain's extent holds every sampled point.
  for (TPointD p : produced) {
    EXPECT_GE(p.x, ring.MinPt.x - 1e-4);
    EXPECT_LE(p.x, ring.MaxPt.x + 1e-4);
    EXPECT_GE(p.y, ring.MinPt.y - 1e-4);
    EXPECT_LE(p.y, ring.MaxPt.y + 1e-4);
  }
}

// Arcs of either turn, short enough to be taken as one mapped arc or not,
// follow the map within the tolerance, and the chain's extent holds them.
TEST(StretchEngine, ArcsOfEveryBulgeFollowTheMap) {
  const std::array<TPointD, 8> h{TPointD{0, 0}, {50, -20}, {100, 0}, {120, 50}, {100, 100}, {50, 130}, {0, 100}, {-10, 50}};
  const Envelope env = FromHandles(h);
  std::array<TPatchEdge, 4> edges;
  for (int k = 0; k < 4; ++k) {
    const TCommonSpline& s = *env.edges[k];
    edges[k] = {s.P1.XY(), s.Control.XY(), s.P2.XY(), s.Weight};
  }
  const TCoonsPatch patch(edges, {0, 0}, {100, 100});
  for (double bulge : {-0.6, -0.41, -0.1, 0.002, 0.05, 0.3, 0.414, 0.9}) {
    SCOPED_TRACE(bulge);
    // Arcs of chord 2.5 side by side along y = 40, turning with the bulge;
    // a diagonal line makes the extent (0, 0)–(100, 100).
    auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
    auto g = std::make_unique<TCommonGroup>("G", 0, 1);
    auto c = fixtures::ExportedChain(*g);
    constexpr int kArcs = 24;
    for (int k = 0; k < kArcs; ++k) {
      const auto x = static_cast<float>(20 + 2.5 * k);
      c->AddEntity(std::make_unique<TCommonArc>(Vec3f{x, 40, 0}, 0, static_cast<float>(bulge), Vec3f{x + 2.5f, 40, 0}));
    }
    g->AddChain(std::move(c), false);
    auto d = fixtures::ExportedChain(*g);
    d->AddEntity(std::make_unique<TCommonLine>(Vec3f{0, 0, 0}, 0, Vec3f{100, 100, 0}));
    g->AddChain(std::move(d), false);
    galaxy->AddGroup(std::move(g));
    const TStretchResult r = StretchGalaxy(*galaxy, env.Ptrs(), 0.001, 1);
    ASSERT_EQ(r.status, kEngineOk);
    // The mapped input: each arc sampled densely (its circle from the
    // bulge: sweep 4·atan(b), centre left of the chord for b > 0).
    std::vector<TPointD> mapped;
    const double theta = 4 * std::atan(bulge), offset = 1.25 / std::tan(theta / 2);
    const double radius = std::hypot(1.25, offset);
    for (int k = 0; k < kArcs; ++k) {
      const TPointD a{20 + 2.5 * k, 40};
      const TPointD centre{a.x + 1.25, 40 + offset};
      const double start = std::atan2(a.y - centre.y, a.x - centre.x);
      for (int i = 0; i <= 120; ++i) {
        const double ang = start + theta * i / 120;
        mapped.push_back(patch.Map({centre.x + radius * std::cos(ang), centre.y + radius * std::sin(ang)}));
      }
    }
    const TCommonChain& row = *r.galaxy->Groups()[0]->Root().Children()[0];
    std::vector<TPointD> produced;
    for (const auto& e : row.Entities()) {
      // Dense enough that the samples' own chords stay well within the
      // tolerance; every fourth is checked against the map.
      const std::vector<TPointD> pts = Sample(*e, 96);
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const TPointD p = pts[i];
        if (i % 4 == 0) {
          EXPECT_LE(DistanceToPolyline(p, mapped), 0.001) << p.x << ", " << p.y;
        }
        EXPECT_GE(p.x, row.MinPt.x - 1e-4);
        EXPECT_LE(p.x, row.MaxPt.x + 1e-4);
        EXPECT_GE(p.y, row.MinPt.y - 1e-4);
        EXPECT_LE(p.y, row.MaxPt.y + 1e-4);
        produced.push_back(p);
      }
    }
    for (std::size_t k = 0; k < mapped.size(); k += 37) EXPECT_LE(DistanceToPolyline(mapped[k], produced), 0.001);
  }
}

// The bend bound holds: a mapped segment strays from its mapped chord by no
// more than Bend()·L²/8, for gently and sharply bent envelopes; edges
// whose weight leaves no safe bound give an infinite one.
// Edges with extreme weights or far control points are mapped from the
// edges themselves: the engine's faster polynomial form cancels there (a
// weight of 8.5e37 on one edge left its denominator at zero, and the
// output held infinite points). Such a weight crowds the whole edge into
// its control point, and a control point far out bends the edge far out:
// there the map is too steep for the traced chords to stay within the
// tolerance, and the check is that every point is finite.
TEST(StretchEngine, ExtremeEdgesStillFollowTheMap) {
  struct Case {
    const char* name;
    int edge;
    TPointD control;
    float weight;
    bool withinTolerance;
  } cases[] = {
      {"huge weight", 0, {50, 0}, 8.507059e37f, false},
      {"tiny weight", 1, {100, 50}, 1e-30f, true},
      {"far control", 2, {50, 5e7}, 0.05f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Envelope env = Box(0, 0, 100, 100);
    TCommonSpline& e = *env.edges[static_cast<std::size_t>(c.edge)];
    e.Control = ToF(c.control);
    e.Weight = c.weight;
    const auto in = Input();
    const TStretchResult r = StretchGalaxy(*in, env.Ptrs(), 0.001, 1);
    ASSERT_EQ(r.status, kEngineOk);
    for (const auto& chain : r.galaxy->Groups()[0]->Root().Children())
      for (const auto& x : chain->Entities())
        ASSERT_TRUE(std::isfinite(x->P1.x) && std::isfinite(x->P1.y) && std::isfinite(x->P2.x) &&
                    std::isfinite(x->P2.y));
    if (!c.withinTolerance) continue;
    std::array<TPatchEdge, 4> edges;
    for (int k = 0; k < 4; ++k) {
      const TCommonSpline& s = *env.edges[static_cast<std::size_t>(k)];
      edges[static_cast<std::size_t>(k)] = {s.P1.XY(), s.Control.XY(), s.P2.XY(), s.Weight};
    }
    ExpectFollowsMap(*r.galaxy, TCoonsPatch(edges, {kX0, kY0}, {kX1, kY1}), 0.003);
  }
}

TEST(StretchEngine, TheBendBoundsHowFarMappedSegmentsStrayFromTheirChords) {
  struct Case {
    std::array<TPointD, 8> handles;
    double weightScale;  // multiplies the bottom edge's weight
    bool bounded;
  };
  const Case cases[] = {
      {{TPointD{0, 0}, {50, -20}, {100, 0}, {120, 50}, {100, 100}, {50, 130}, {0, 100}, {-10, 50}}, 1, true},
      {{TPointD{0, 0}, {50, -60}, {100, 0}, {100, 50}, {100, 100}, {50, 100}, {0, 100}, {40, 50}}, 1, true},
      {{TPointD{0, 0}, {50, -20}, {100, 0}, {120, 50}, {100, 100}, {50, 130}, {0, 100}, {-10, 50}}, 8, true},
      {{TPointD{0, 0}, {50, -20}, {100, 0}, {120, 50}, {100, 100}, {50, 130}, {0, 100}, {-10, 50}}, 0.01, false},
  };
  for (const Case& c : cases) {
    const Envelope env = FromHandles(c.handles);
    std::array<TPatchEdge, 4> edges;
    for (int k = 0; k < 4; ++k) {
      const TCommonSpline& s = *env.edges[k];
      edges[k] = {s.P1.XY(), s.Control.XY(), s.P2.XY(), s.Weight};
    }
    edges[0].weight *= c.weightScale;
    const TCoonsPatch patch(edges, {0, 0}, {100, 100});
    if (!c.bounded) {
      EXPECT_TRUE(std::isinf(patch.Bend()));
      continue;
    }
    ASSERT_TRUE(std::isfinite(patch.Bend()));
    double worst = 0;  // the largest stray over its bound
    for (int k = 0; k < 400; ++k) {
      const TPointD a{(k * 37 % 100) + 0.25, (k * 61 % 100) + 0.5};
      const double len = 0.5 + (k % 9) * 2.0, ang = k * 0.7;
      TPointD b{a.x + len * std::cos(ang), a.y + len * std::sin(ang)};
      b = {std::clamp(b.x, 0.0, 100.0), std::clamp(b.y, 0.0, 100.0)};
      const double l2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
      if (l2 == 0) continue;
      const TPointD ma = patch.Map(a), mb = patch.Map(b);
      for (double t : {0.25, 0.5, 0.75}) {
        const TPointD m = patch.Map({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        const double cx = mb.x - ma.x, cy = mb.y - ma.y;
        const double off = std::fabs(cx * (m.y - ma.y) - cy * (m.x - ma.x)) / std::hypot(cx, cy);
        worst = std::max(worst, off / (patch.Bend() * l2 / 8));
      }
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_GT(worst, 0.01);  // a bound, not a wild overestimate
  }
}

TEST(StretchEngine, ABoxEqualToTheExtentReproducesTheInput) {
  const auto in = Input();
  const Envelope env = Box(kX0, kY0, kX1, kY1);
  const TStretchResult r = StretchGalaxy(*in, env.Ptrs(), 0.001, 1);
  ASSERT_EQ(r.status, kEngineOk);
  const TCommonChain& outline = *r.galaxy->Groups()[0]->Root().Children()[0];
  const TCommonChain& source = *in->Groups()[0]->Root().Children()[0];
  ASSERT_EQ(outline.EntityCount(), source.EntityCount());
  for (int k = 0; k < source.EntityCount(); ++k) {
    const auto& a = *source.Entities()[k];
    const auto& b = *outline.Entities()[k];
    EXPECT_EQ(a.ClassKind(), b.ClassKind());
    EXPECT_NEAR(a.P1.x, b.P1.x, 1e-4);
    EXPECT_NEAR(a.P1.y, b.P1.y, 1e-4);
    EXPECT_NEAR(a.P2.x, b.P2.x, 1e-4);
    EXPECT_NEAR(a.P2.y, b.P2.y, 1e-4);
  }
  EXPECT_FLOAT_EQ(static_cast<const TCommonArc&>(*outline.Entities()[2]).Bulge, 1.0f);
}

TEST(StretchEngine, RefusesBadInputWithItsStatus) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCommonGalaxy>()> galaxy;
    int missingEdge;  // −1: all four edges
    double edgeX;     // the bottom edge's start x
    std::int64_t budget;
    int status;
  };
  auto single = [](Vec3f a, Vec3f b) {
    return [=] {
      auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
      auto g = std::make_unique<TCommonGroup>("G", 0, 1);
      auto c = fixtures::ExportedChain(*g);
      c->AddEntity(std::make_unique<TCommonLine>(a, 0, b));
      g->AddChain(std::move(c), false);
      galaxy->AddGroup(std::move(g));
      return galaxy;
    };
  };
  auto empty = [] {
    auto galaxy = std::make_unique<TCommonGalaxy>(0, kCommonVersionExport);
    galaxy->AddGroup(std::make_unique<TCommonGroup>("G", 0, 1));
    return galaxy;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"valid", Input, -1, 0, kStretchMaxVertices, kEngineOk},
      {"missing right edge", Input, 1, 0, kStretchMaxVertices, kEngineBadInput},
      {"missing left edge", Input, 3, 0, kStretchMaxVertices, kEngineBadInput},
      {"edge not finite", Input, -1, nan, kStretchMaxVertices, kEngineBadInput},
      {"coordinate not finite", single({0, 0, 0}, {inf, 1, 0}), -1, 0, kStretchMaxVertices, kEngineBadInput},
      {"coordinate out of range", single({0, 0, 0}, {2e8f, 1, 0}), -1, 0, kStretchMaxVertices, kEngineBadInput},
      {"zero-size extent", single({5, 5, 0}, {5, 5, 0}), -1, 0, kStretchMaxVertices, kEngineBadInput},
      {"nothing in it", empty, -1, 0, kStretchMaxVertices, kEngineNothing},
      {"beyond the vertex budget", Input, -1, 0, 10, kEngineTooComplex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = c.galaxy();
    // A bent envelope, so the budget is met by chords.
    Envelope env = FromHandles(
        {TPointD{c.edgeX, 0}, {50, -20}, {100, 0}, {100, 50}, {100, 100}, {50, 140}, {0, 100}, {0, 50}});
    auto edges = env.Ptrs();
    if (c.missingEdge >= 0) edges[static_cast<std::size_t>(c.missingEdge)] = nullptr;
    const TStretchResult r = StretchGalaxy(*in, edges, 0.001, 1, c.budget);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.galaxy != nullptr, c.status == kEngineOk);
  }
}

TEST(StretchEngine, TheMailBoxWrapperWritesTheResultOnlyOnSuccess) {
  test::TempDir dir;
  TEngineContext ctx;
  ctx.mailDir = dir.path();
  const Envelope env = Box(-10, -10, 190, 90);
  const std::string in = dir / "mail.stc", out = dir / "mail.sti";

  // No input file: bad input, nothing written.
  EXPECT_EQ(RunStretchEngine(ctx, StretchArgs{env.Ptrs()}), kEngineBadInput);
  EXPECT_FALSE(std::filesystem::exists(out));

  ASSERT_EQ(SaveCommonFile(in, Input().get()), 0);
  EngineRegistry registry;
  RegisterStretchEngine(registry, [&] { return ctx; });
  EXPECT_TRUE(registry.IsAvailable(kVekStretch, 1));
  EXPECT_EQ(registry.Call(kVekStretch, 1, StretchArgs{env.Ptrs()}), kEngineOk);
  TCommonReadResult r = LoadCommonFile(out, true);
  ASSERT_EQ(r.result, 0) << r.message;
  Vec3f mn, mx;
  r.galaxy->GetExtent(mn, mx);
  EXPECT_NEAR(mn.x, -10, 1e-3);
  EXPECT_NEAR(mn.y, -10, 1e-3);
  EXPECT_NEAR(mx.x, 190, 1e-3);
  EXPECT_NEAR(mx.y, 90, 1e-3);

  // A failing call leaves the earlier result as it was.
  const auto before = std::filesystem::last_write_time(out);
  auto edges = env.Ptrs();
  edges[2] = nullptr;
  EXPECT_EQ(registry.Call(kVekStretch, 1, StretchArgs{edges}), kEngineBadInput);
  EXPECT_EQ(std::filesystem::last_write_time(out), before);
}

}  // namespace
}  // namespace qm::exchange
