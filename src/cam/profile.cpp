#include "cam/profile.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cam/passes.h"
#include "cam/path.h"
#include "cam/regions.h"
#include "common/common_objects.h"

namespace qm::cam {

namespace {

double Dist(TPointD a, TPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The tool's offset at a depth: 0 on the line, ± the cutting radius.
double OffsetAt(const TToolpathSettings& s, double depth) {
  if (s.side == TProfileSide::On) return 0;
  const double r = s.tool.CuttingRadius(depth);
  return s.side == TProfileSide::Outside ? r : -r;
}

// Whether the contour runs counter-clockwise under the settings' direction.
bool WantCcw(const TToolpathSettings& s, bool hole) {
  switch (s.direction) {
    case TCutDirection::Climb: return hole;
    case TCutDirection::Conventional: return !hole;
    case TCutDirection::Reverse: return hole;
    case TCutDirection::Keep:
    case TCutDirection::Any: return !hole;
  }
  return !hole;
}

// A piece of a path split between arc lengths: the part from `from` of
// the piece starting at `start`, from length a to b along it.
TPointD PointAlong(TPointD start, const TPathPiece& p, double len, double at) {
  if (len <= 0) return p.end;
  const double f = std::clamp(at / len, 0.0, 1.0);
  if (!p.arc) return {start.x + (p.end.x - start.x) * f, start.y + (p.end.y - start.y) * f};
  const double r = Dist(start, p.centre);
  const double a0 = std::atan2(start.y - p.centre.y, start.x - p.centre.x);
  const double a = a0 + (p.ccw ? 1 : -1) * ArcSweep(start, p) * f;
  return {p.centre.x + r * std::cos(a), p.centre.y + r * std::sin(a)};
}

// [a, b) intervals of arc length along a path of length L where tabs stand.
std::vector<std::pair<double, double>> TabSpans(double L, const TToolpathSettings& s) {
  std::vector<std::pair<double, double>> spans;
  if (s.tabs <= 0) return spans;
  const double w = s.tabWidth + s.tool.diameter;
  if (w * s.tabs >= L) return spans;  // the tabs would cover the contour
  for (int k = 0; k < s.tabs; ++k) {
    const double c = (k + 0.5) * L / s.tabs;
    spans.push_back({c - w / 2, c + w / 2});
  }
  return spans;
}

// One pass along a closed path at z, rising to `tabZ` over the spans.
void CutPass(TToolpathBuilder& b, const TCutPath& path, double z, double tabZ,
             const std::vector<std::pair<double, double>>& spans, std::int32_t chain) {
  if (spans.empty() || z >= tabZ) {
    CutAlong(b, path, z, chain);
    return;
  }
  double s0 = 0;  // arc length at the piece's start
  TPointD from = path.start;
  std::size_t next = 0;  // the next span boundary to meet
  std::vector<double> marks;
  for (const auto& [a, c] : spans) marks.push_back(a), marks.push_back(c);
  for (const TPathPiece& p : path.pieces) {
    const double len = p.arc ? Dist(from, p.centre) * ArcSweep(from, p) : Dist(from, p.end);
    const double s1 = s0 + len;
    TPointD at = from;
    while (next < marks.size() && marks[next] < s1) {
      const TPointD q = PointAlong(from, p, len, marks[next] - s0);
      TPathPiece part = p;
      part.end = q;
      if (q != at) {
        if (part.arc) b.ArcTo(q, p.centre, p.ccw, chain);
        else b.LineTo({q.x, q.y, b.Position().z}, chain);
      }
      at = q;
      b.PlungeTo(next % 2 == 0 ? tabZ : z, chain);  // into a span: up; out of it: down
      ++next;
    }
    if (p.end != at) {
      if (p.arc) b.ArcTo(p.end, p.centre, p.ccw, chain);
      else b.LineTo({p.end.x, p.end.y, b.Position().z}, chain);
    }
    from = p.end;
    s0 = s1;
  }
}

struct TContours {
  std::vector<TCutPath> paths;  // oriented
  std::vector<std::int32_t> stages;
};

// The contours of every group at one offset, oriented, with their stages
// (deeper nesting first).
TCamResult ContoursAt(const TCamGeometry& g, const TToolpathSettings& s, double offset, TContours& out) {
  out = {};
  bool any = false;
  for (std::size_t i = 0; i < g.regions.size(); ++i) {
    if (g.regions[i].empty()) continue;
    std::vector<TCutPath> paths = OffsetContours(g.bridge, g.regions[i], offset, s.tolerance / 2);
    if (!paths.empty()) any = true;
    for (TCutPath& p : paths) {
      const bool hole = p.level % 2 == 0;
      if (WantCcw(s, hole) != (p.Area() > 0)) p.Reverse();
      p.source = static_cast<std::int32_t>(i);
      out.stages.push_back(-p.level);
      out.paths.push_back(std::move(p));
    }
  }
  if (!any) {
    char d[32];
    std::snprintf(d, sizeof d, "%g", s.tool.diameter);
    return TCamResult::Fail(TCamStatus::ToolDoesNotFit,
                            std::string("The tool (") + d + ") does not fit inside the contours");
  }
  return {};
}

}  // namespace

TCamResult Profile(const TCommonGalaxy& galaxy, const TToolpathSettings& s, TToolpath& out) {
  if (galaxy.CountEntities() == 0)
    return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: no geometry marked or on the chosen layers");
  std::vector<double> depths;
  if (TCamResult r = PassDepths(s.depth, s.StepdownOr(), depths); !r.ok()) return r;
  TCamGeometry g;
  const double reach = s.side == TProfileSide::On ? 0 : s.tool.diameter;
  if (TCamResult r = BuildGeometry(galaxy, s.tolerance, reach, g); !r.ok()) return r;
  TToolpath path;
  bool anyClosed = false;
  for (std::size_t i = 0; i < g.groups.size(); ++i) {
    path.stats.openChainsLeftOut += static_cast<std::int32_t>(g.groups[i].open.size());
    if (g.groups[i].closed.empty()) continue;
    anyClosed = true;
    if (g.regions[i].empty())
      return TCamResult::Fail(TCamStatus::BadGeometry, "Degenerate geometry: a closed contour encloses no area");
  }
  if (!anyClosed)
    return TCamResult::Fail(TCamStatus::NothingToCut, "Nothing to cut: no closed contour in the chosen geometry");

  // The contours at each distinct offset (a ball's changes with depth).
  std::map<double, TContours> byOffset;
  double moves = 0;
  for (double z : depths) {
    const double off = OffsetAt(s, -z);
    if (byOffset.count(off)) continue;
    TContours c;
    if (TCamResult r = ContoursAt(g, s, off, c); !r.ok()) return r;
    byOffset.emplace(off, std::move(c));
  }
  for (double z : depths)
    for (const TCutPath& p : byOffset[OffsetAt(s, -z)].paths) moves += static_cast<double>(p.pieces.size() + 2 + 2 * s.tabs);
  if (TCamResult r = CheckMoves(moves, s); !r.ok()) return r;

  const double tabZ = -s.depth + s.tabHeight;
  TToolpathBuilder b(path, *s.safeZ, *s.feed, *s.plunge);
  auto cut = [&](const TCutPath& p, double z, bool first) {
    const double L = p.Length();
    // Tabs on outer contours only.
    const auto spans = s.tabs > 0 && p.level % 2 == 1 ? TabSpans(L, s) : std::vector<std::pair<double, double>>{};
    if (first) b.StartCutAt({p.start.x, p.start.y, z}, p.source);
    else b.PlungeTo(z, p.source);
    CutPass(b, p, z, tabZ, spans, p.source);
  };
  if (byOffset.size() == 1) {
    // One contour set: every pass of a contour before the next contour.
    TContours& c = byOffset.begin()->second;
    std::vector<TCutPath> ordered = OrderPaths(std::move(c.paths), c.stages, false, s, path.stats);
    for (const TCutPath& p : ordered)
      for (std::size_t k = 0; k < depths.size(); ++k) cut(p, depths[k], k == 0);
    path.stats.chains = static_cast<std::int32_t>(ordered.size());
    path.stats.passes = static_cast<std::int32_t>(ordered.size() * depths.size());
  } else {
    // Contours that change with depth: level by level.
    double travel = 0, drawing = 0;
    for (double z : depths) {
      TContours c = byOffset[OffsetAt(s, -z)];
      TToolpathStats st;
      std::vector<TCutPath> ordered = OrderPaths(std::move(c.paths), c.stages, false, s, st);
      travel += st.travel;
      drawing += st.travelDrawingOrder;
      for (const TCutPath& p : ordered) cut(p, z, true);
      path.stats.passes += static_cast<std::int32_t>(ordered.size());
      path.stats.chains = std::max(path.stats.chains, static_cast<std::int32_t>(ordered.size()));
    }
    path.stats.travel = travel;
    path.stats.travelDrawingOrder = drawing;
  }
  b.Retract();
  out = std::move(path);
  return {};
}

}  // namespace qm::cam
