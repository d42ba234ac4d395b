// The kerning outline of a letter and the exchange of its contours with
// common geometry files (the union engine, the font editor).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/engines.h"
#include "fonts/glyph.h"
#include "geom/angles.h"
#include "platform/paths.h"

namespace qm::fonts {

namespace {

TPointD Mid(const TPointD& a, const TPointD& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// 0 for +x, 90 for +y, 180 for −x, 270 for −y; monotonic in the angle.
double PseudoAngle(double dx, double dy) {
  double a = dy / (std::fabs(dx) + std::fabs(dy));
  if (dx < 0)
    a = 2 - a;
  else if (dy < 0)
    a = a + 4;
  return 90 * a;
}

// Convex hull by gift wrapping, starting at the lowest point; the answer
// ends with the start point again. The walk takes at most one step per
// point, so it ends whatever the points are. Each step looks only at the
// points not yet taken, in their order.
std::vector<TPointD> GiftWrap(const std::vector<TPointD>& pts) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double dy = pts[i].y - pts[start].y;
    if (dy < -Eps || (std::fabs(dy) <= Eps && pts[i].x < pts[start].x)) start = i;
  }
  std::vector<TPointD> hull{pts[start]};
  std::vector<std::size_t> open(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) open[i] = i;
  TPointD last = pts[start];
  double prev = 0;
  for (std::size_t step = 0; step < pts.size(); ++step) {
    std::size_t best = open.size();
    double bestTurn = 0, bestDist = 0;
    for (std::size_t k = 0; k < open.size(); ++k) {
      const TPointD& p = pts[open[k]];
      if (SamePointEps(p, last)) continue;
      const double dx = p.x - last.x, dy = p.y - last.y;
      // Both angles lie in [0, 360): their difference needs no remainder.
      double turn = PseudoAngle(dx, dy) - prev;
      if (turn < 0) turn += 360;
      if (turn >= 360) turn = 0;
      const double dist = dx * dx + dy * dy;
      if (best == open.size() || turn < bestTurn - Eps || (std::fabs(turn - bestTurn) <= Eps && dist > bestDist)) {
        best = k;
        bestTurn = turn;
        bestDist = dist;
      }
    }
    if (best == open.size()) break;
    const TPointD next = pts[open[best]];
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
    prev = PseudoAngle(next.x - last.x, next.y - last.y);
    last = next;
    hull.push_back(last);
    if (SamePointEps(last, pts[start])) return hull;
  }
  hull.push_back(pts[start]);
  return hull;
}

}  // namespace

void TLetter::BuildKernOutline() {
  std::vector<TPointD> pts;
  const std::size_t contours = Contours.size();
  for (const auto& c : Contours) {
    const std::size_t n = c->Elements.size();
    const bool fine = n * contours < 40;
    for (const auto& e : c->Elements) {
      TPointD s, ctrl, end;
      double w;
      e->GetGeometry(s, ctrl, end, w);
      if (w == FarValue) {
        pts.push_back(s);
      } else if (fine) {
        const TPointD a = Mid(s, ctrl), b = Mid(ctrl, end), d = Mid(a, b), sa = Mid(s, a);
        pts.insert(pts.end(), {s, sa, Mid(sa, d), Mid(a, d), Mid(d, b), Mid(end, b)});
      } else {
        pts.push_back(s);
        pts.push_back(ctrl);
      }
    }
    if (n) pts.push_back(c->Elements.back()->GetEndPoint());
  }

  std::vector<TPointD> hull;
  if (pts.size() < 3) {
    hull = pts;
    if (!pts.empty()) hull.push_back(pts.front());
  } else {
    hull = GiftWrap(pts);
  }

  double minX = 100, minY = 100, maxX = 0, maxY = 0;
  for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
    const TPointD a = hull[i], b = hull[i + 1];
    if (SamePointEps(a, b)) continue;
    KernOutline.emplace_back(a, b);
    minX = std::min({minX, a.x, b.x});
    maxX = std::max({maxX, a.x, b.x});
    minY = std::min({minY, a.y, b.y});
    maxY = std::max({maxY, a.y, b.y});
  }

  const double x = (maxX - minX) / 2;
  if (maxY < 0.1) KernOutline.emplace_back(TPointD{x, maxY}, TPointD{x, 1.01});
  if (maxY < 0.6) KernOutline.emplace_back(TPointD{x, maxY}, TPointD{x, 0.6});
  if (minY > 0.9) KernOutline.emplace_back(TPointD{x, minY}, TPointD{x, -0.01});
  if (minY > 0.4) KernOutline.emplace_back(TPointD{x, minY}, TPointD{x, 0.4});
}

// ---------------------------------------------------------------------------
// Common geometry files

std::int32_t TLetter::ExportToMailFile(const std::string& fileName) const {
  TCommonGalaxy galaxy(0, kCommonVersionLetters);
  auto group = std::make_unique<TCommonGroup>("Letter", 0, 0);
  group->Style = 1;
  group->Visible = 1;
  std::int32_t number = 0;
  for (const auto& c : Contours) {
    auto chain = std::make_unique<TCommonChain>(++number, 0, 0, &group->Root());
    for (const auto& e : c->Elements) e->ExportCommon(*chain);
    group->AddChain(std::move(chain), false);
  }
  galaxy.AddGroup(std::move(group));
  return SaveCommonFile(fileName, &galaxy);
}

namespace {

bool Finite(const Vec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

struct TImportSink {
  TChain* chain;
  double* minX;
  double* maxX;
  void See(const TPointD& p) const {
    *minX = std::min(*minX, p.x);
    *maxX = std::max(*maxX, p.x);
  }
  void Line(const TPointD& a, const TPointD& b) const {
    chain->Elements.push_back(std::make_unique<TLine>(a, b));
    See(a);
    See(b);
  }
  void Curve(const TPointD& a, const TPointD& c, const TPointD& b, double w) const {
    chain->Elements.push_back(std::make_unique<TBSpline>(a, c, b, w));
    See(a);
    See(c);
    See(b);
  }
};

void ImportArc(const TCommonArc& arc, const TImportSink& sink) {
  const TPointD p1 = arc.P1.XY(), p2 = arc.P2.XY();
  TArcRec rec;
  if (!arc.Geometry(rec)) {
    sink.Line(p1, p2);
    return;
  }
  const double r = std::fabs(rec.Radius);
  const double dir = rec.Radius > 0 ? 1 : -1;
  double start = Angle(rec.Center, p1);
  double sweep = 4 * std::atan(std::fabs(static_cast<double>(arc.Bulge)));
  bool full = false;
  if (sweep <= Eps || std::fabs(sweep - TwoPi) <= Eps) {
    start = 0;
    sweep = TwoPi;
    full = true;
  }
  const double limit = r >= 2 ? HalfPi : Pi / 1.95;
  int n = 1;
  while (sweep / n + 0.000001 > limit && n < 64) ++n;
  const double phi = sweep / n;
  const double w = std::cos(phi / 2);
  for (int k = 0; k < n; ++k) {
    const double a0 = start + dir * phi * k, a1 = a0 + dir * phi;
    const TPointD s = (k == 0 && !full) ? p1 : TPointD{rec.Center.x + r * std::cos(a0), rec.Center.y + r * std::sin(a0)};
    const TPointD e =
        (k == n - 1 && !full) ? p2 : TPointD{rec.Center.x + r * std::cos(a1), rec.Center.y + r * std::sin(a1)};
    const double am = (a0 + a1) / 2, d = r / w;
    sink.Curve(s, {rec.Center.x + d * std::cos(am), rec.Center.y + d * std::sin(am)}, e, w);
  }
}

void ImportEntity(const TCommonGraphObj& obj, const TImportSink& sink) {
  if (!Finite(obj.P1) || !Finite(obj.P2)) return;
  switch (obj.ClassKind()) {
    case kCommonLine:
    case kCommon5XLine: {
      const TPointD a = obj.P1.XY(), b = obj.P2.XY();
      if (!SamePointEps(a, b)) sink.Line(a, b);
      break;
    }
    case kCommonSpline: {
      const auto& s = static_cast<const TCommonSpline&>(obj);
      const Vec3f c = s.Control;
      if (!Finite(c)) return;
      const TPointD a = s.P1.XY(), ctrl = c.XY(), b = s.P2.XY();
      sink.Curve(a, ctrl, b, WeightRule(a, ctrl, b));
      break;
    }
    case kCommonArc:
      ImportArc(static_cast<const TCommonArc&>(obj), sink);
      break;
    default:
      break;
  }
}

}  // namespace

std::int32_t TLetter::ImportFromMailFile(const std::string& fileName, double& minX, double& maxX) {
  minX = FarValue;
  maxX = -FarValue;
  TCommonReadResult read = LoadCommonFile(fileName, true);
  if (read.result != 0 || !read.galaxy) return read.result != 0 ? read.result : -1;
  std::vector<std::unique_ptr<TChain>> added;
  for (const auto& group : read.galaxy->Groups()) {
    std::vector<const TCommonChain*> stack;
    const auto& top = group->Root().Children();
    for (auto it = top.rbegin(); it != top.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      const TCommonChain* chain = stack.back();
      stack.pop_back();
      auto contour = std::make_unique<TChain>();
      const TImportSink sink{contour.get(), &minX, &maxX};
      for (const auto& e : chain->Entities()) ImportEntity(*e, sink);
      if (!contour->Elements.empty()) {
        contour->UpdateClosed();
        added.push_back(std::move(contour));
      }
      const auto& kids = chain->Children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
  }
  for (auto& c : added) Contours.push_back(std::move(c));
  return 0;
}

bool TLetter::UniteContours(const TLetterUnion& unite) {
  if (!unite.engines) return false;
  const std::string file = platform::JoinPath(unite.mailDir, "mail.uni");
  bool replaced = false;
  if (ExportToMailFile(file) == 0) {
    const std::int32_t result = unite.engines->Call(exchange::kVekUni, 1, exchange::CombineArgs{2});
    if (exchange::EngineSucceeded(exchange::kVekUni, result)) {
      // Read into a fresh letter first: an unreadable answer keeps the glyph.
      TLetter united(Code, Font);
      double minX, maxX;
      if (united.ImportFromMailFile(file, minX, maxX) == 0) {
        Contours = std::move(united.Contours);
        replaced = true;
      }
    }
  }
  std::remove(file.c_str());
  return replaced;
}

}  // namespace qm::fonts
