// The DXF reader's expansion: INSERTs of blocks under their transforms and
// every entity into paths in millimetres, grouped by layer and colour.
#include <array>

#include "exchange/formats/dxf_colours.h"
#include "exchange/formats/dxf_entities.h"
#include "exchange/formats/dxf_reader.h"

namespace qm::exchange::formats::dxf {

// Sizes an entity list before anything is expanded. Each non-INSERT entity counts as its vertex
// count, at least 1. Each INSERT counts columns × rows × the pieces of its block. A block's count
// is computed once and cached in b.pieces. b.state is 0 before counting, 1 during and 2 after, so
// meeting state 1 again means the block reaches itself. Example: a block of three LINEs inserted
// as a 4 × 2 array adds 4 · 2 · 3 = 24. On failure the status is set and 0 is returned.
double TDxfExpander::CountPieces(const std::vector<TEntity>& list, int depth) {
  double total = 0;
  for (const TEntity& e : list) {
    if (e.kind != EKind::Insert) {
      total += std::max<double>(1, static_cast<double>(e.v.size()));
      continue;
    }
    auto it = blocks_.find(e.block);
    // An INSERT of an unknown block adds nothing here; Emit reports it when expanding.
    if (it == blocks_.end()) continue;
    TBlock& b = it->second;
    if (b.state == 1) {
      Fail(TConvertStatus::Malformed, "block \"" + e.block + "\" inserts itself");
      return 0;
    }
    if (b.state == 0) {
      if (depth >= kDxfMaxInsertDepth) {
        Fail(TConvertStatus::LimitExceeded, "blocks are nested deeper than 32 levels");
        return 0;
      }
      b.state = 1;
      b.pieces = CountPieces(b.entities, depth + 1);
      b.state = 2;
      // A failure in the nested count comes back through the status, not the return value, so it
      // is checked here.
      if (status_ != TConvertStatus::Ok) return 0;
    }
    // Counts of 0 or less, as when the array groups are absent, mean a single copy.
    const double cols = std::max(1, e.count70), rows = std::max(1, e.count71);
    total += cols * rows * b.pieces;
    if (total > kDxfMaxPieces * 4) return total;  // already refused; no overflow
  }
  return total;
}

// Applies the layer filter from the options, comparing names without regard to case; an empty
// filter accepts every layer.
bool TDxfExpander::Wanted(int layer) const {
  if (options_.layers.empty()) return true;
  const std::string name = Upper(layers_[static_cast<std::size_t>(layer)].name);
  for (const auto& l : options_.layers)
    if (Upper(l) == name) return true;
  return false;
}

// Returns a new empty path in the group for this layer and colour. groupOf_ maps the pair to an
// index shared by groupKeys_ and groupPaths_. Those two grow together, so groups keep the order
// they were first seen in. The returned reference points into groupPaths_, so it should be filled
// before a later NewPath call grows that storage.
TForeignPath& TDxfExpander::NewPath(int layer, int aci) {
  auto [it, fresh] = groupOf_.try_emplace({layer, aci}, groupKeys_.size());
  if (fresh) {
    groupKeys_.push_back({layer, aci});
    groupPaths_.emplace_back();
  }
  auto& paths = groupPaths_[it->second];
  paths.emplace_back();
  return paths.back();
}

void TDxfExpander::EmitArc(double cx, double cy, double r, double a0, double sweep, const TAffine& m,
                         TForeignPath& path) {
  const auto at = [&](double t) { return m(cx + r * std::cos(t), cy + r * std::sin(t)); };
  // A similarity keeps circles circular, so the arc is written exactly as bulge vertices;
  // otherwise it is flattened to within tolerance_.
  if (m.Similar()) {
    // A mirroring transform reverses the arc's turning direction, so the bulge sign flips.
    const double sign = m.Det() < 0 ? -1 : 1;
    // At most a half turn per piece keeps bulges small and exact.
    const int n = sweep > kPi + 1e-12 ? 2 : 1;
    const double step = sweep / n;
    for (int i = 0; i < n; ++i) {
      const TCurvePoint s = at(a0 + i * step);
      // The start vertex is added only on an empty path; on a path that already ends at the arc's
      // start, the existing last vertex takes the bulge.
      if (path.vertices.empty()) path.vertices.push_back({s.x, s.y, 0});
      // The bulge is tan of a quarter of the piece's included angle: a half turn gives tan(π/4) =
      // 1, so a full circle is two vertices of bulge 1 plus the repeated start.
      path.vertices.back().bulge = sign * std::tan(step / 4);
      const TCurvePoint e = at(a0 + (i + 1) * step);
      path.vertices.push_back({e.x, e.y, 0});
    }
    return;
  }
  // AppendCurve returns how many pieces it added, which feeds the piece limit.
  emittedPieces_ += AppendCurve(path, at, a0, a0 + sweep, tolerance_);
}

// Writes a LWPOLYLINE or POLYLINE into the path, with bit 1 of the flags marking a closed outline.
// It needs at least two vertices; Emit drops shorter ones.
void TDxfExpander::EmitPolyline(const TEntity& e, const TAffine& m, TForeignPath& path) {
  const bool closed = (e.flags & 1) != 0;
  const bool similar = m.Similar();
  const double sign = m.Det() < 0 ? -1 : 1;
  const std::size_t n = e.v.size();
  if (similar) {
    path.vertices.reserve(n);
    for (const TForeignVertex& v : e.v) {
      const TCurvePoint p = m(v.x, v.y);
      path.vertices.push_back({p.x, p.y, sign * v.bulge});
    }
    // In an open outline the last vertex's bulge would describe a segment that is not drawn.
    if (!closed && !path.vertices.empty()) path.vertices.back().bulge = 0;
    path.closed = closed;
    return;
  }
  // Under uneven scaling the arcs become curves.
  const std::size_t segments = closed ? n : n - 1;
  const TCurvePoint first = m(e.v[0].x, e.v[0].y);
  path.vertices.push_back({first.x, first.y, 0});
  // The loop stops once the piece limit is passed; Emit reports it on its next call or Finish
  // does.
  for (std::size_t i = 0; i < segments && emittedPieces_ <= kDxfMaxPieces; ++i) {
    const TForeignVertex& a = e.v[i];
    const TForeignVertex& b = e.v[(i + 1) % n];
    if (std::fabs(a.bulge) <= 1e-12) {
      const TCurvePoint p = m(b.x, b.y);
      path.vertices.push_back({p.x, p.y, 0});
      continue;
    }
    // theta is the signed included angle, positive turning counter-clockwise. Example: bulge 1 on
    // a chord of length 2 gives theta = π, rad = 1 and h = 0, so the centre is the chord's
    // midpoint.
    const double theta = 4 * std::atan(a.bulge);
    const double dx = b.x - a.x, dy = b.y - a.y, chord = std::hypot(dx, dy);
    // Coincident endpoints have no arc and add nothing.
    if (chord == 0) continue;
    const double rad = chord / (2 * std::sin(std::fabs(theta) / 2));
    const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    // h is the distance from the chord's midpoint to the centre; the max keeps rounding from going
    // below zero.
    const double h = std::sqrt(std::max(0.0, rad * rad - chord * chord / 4));
    // The centre lies left of a→b for a counter-clockwise arc below a half turn.
    const double side = (theta > 0) == (std::fabs(theta) < kPi) ? 1 : -1;
    // The centre is offset from the midpoint along the chord's normal (−dy, dx) / chord.
    const double cx = mx - side * h * dy / chord, cy = my + side * h * dx / chord;
    const double a0 = std::atan2(a.y - cy, a.x - cx);
    const auto at = [&](double t) { return m(cx + rad * std::cos(t), cy + rad * std::sin(t)); };
    // A negative theta makes the parameter run downwards, that is clockwise.
    emittedPieces_ += AppendCurve(path, at, a0, a0 + theta, tolerance_);
  }
}

// The point of a NURBS curve at u (de Boor, with weights).
struct TNurbs {
  // Degree of the curve.
  int p = 3;
  // Knot vector, not owned; it must outlive every evaluation.
  const std::vector<double>* U = nullptr;
  // Control points in homogeneous form, so the rational curve is evaluated like a polynomial one.
  std::vector<std::array<double, 3>> cw;  // x·w, y·w, w
  // Scratch space for the de Boor triangle. It is mutable so the const operator can reuse it.
  mutable std::vector<std::array<double, 3>> d;
  TCurvePoint operator()(double u) const {
    const std::vector<double>& k = *U;
    const int n = static_cast<int>(cw.size());
    int span = p;
    // Largest span with k[span] <= u, within [p, n-1].
    auto it = std::upper_bound(k.begin() + p, k.begin() + n, u);
    span = static_cast<int>(it - k.begin()) - 1;
    // When u equals the last knot, upper_bound lands on k.begin() + n and span becomes n − 1, so
    // the curve's end is evaluated in the last span.
    span = std::clamp(span, p, n - 1);
    // The p + 1 control points that affect this span.
    d.assign(cw.begin() + (span - p), cw.begin() + span + 1);
    for (int r = 1; r <= p; ++r)
      for (int j = p; j >= r; --j) {
        const double den = k[static_cast<std::size_t>(j + 1 + span - r)] - k[static_cast<std::size_t>(j + span - p)];
        // A zero-length knot interval, from a repeated knot, contributes alpha 0 instead of a
        // division by zero.
        const double alpha = den == 0 ? 0 : (u - k[static_cast<std::size_t>(j + span - p)]) / den;
        for (int c = 0; c < 3; ++c) d[j][c] = (1 - alpha) * d[j - 1][c] + alpha * d[j][c];
      }
    const auto& q = d[static_cast<std::size_t>(p)];
    // Back from homogeneous coordinates; a zero weight leaves the point undivided.
    if (q[2] == 0) return {q[0], q[1]};
    return {q[0] / q[2], q[1] / q[2]};
  }
};

// Emits a SPLINE as a flattened path. A consistent NURBS description is used first, then the fit
// points are interpolated; with neither, the spline is only counted as skipped.
void TDxfExpander::EmitSpline(const TEntity& e, const TAffine& m, int layer, int aci) {
  const int p = e.degree;
  const std::size_t n = e.v.size();
  // Consistency means degree 1 to 25, at least p + 1 control points and exactly n + p + 1
  // non-decreasing knots. Weights must be absent (all 1) or one per point. Example: 4 points of
  // degree 3 need 8 knots.
  const bool nurbs = p >= 1 && p <= 25 && n >= static_cast<std::size_t>(p) + 1 &&
                     e.knots.size() == n + static_cast<std::size_t>(p) + 1 &&
                     (e.weights.empty() || e.weights.size() == n) &&
                     std::is_sorted(e.knots.begin(), e.knots.end());
  if (nurbs) {
    TNurbs c;
    c.p = p;
    c.U = &e.knots;
    c.cw.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double w = e.weights.empty() ? 1 : e.weights[i];
      c.cw.push_back({e.v[i].x * w, e.v[i].y * w, w});
    }
    TForeignPath& path = NewPath(layer, aci);
    const auto at = [&](double u) {
      const TCurvePoint q = c(u);
      return m(q.x, q.y);
    };
    // The curve lives on knots p to n. Each non-empty knot interval is flattened on its own, so
    // repeated knots add no pieces.
    for (std::size_t i = static_cast<std::size_t>(p); i < n && emittedPieces_ <= kDxfMaxPieces; ++i) {
      const double u0 = e.knots[i], u1 = e.knots[i + 1];
      if (u1 > u0) emittedPieces_ += AppendCurve(path, at, u0, u1, tolerance_);
    }
    // A curve that produced fewer than two vertices is left with none.
    if (path.vertices.size() < 2) path.vertices.clear();
    return;
  }
  if (e.fit.size() >= 2) {
    // Catmull-Rom through the fit points: cubic, passes through each.
    fitSplines_ = true;
    std::vector<TCurvePoint> q = e.fit;
    TForeignPath& path = NewPath(layer, aci);
    for (std::size_t i = 0; i + 1 < q.size() && emittedPieces_ <= kDxfMaxPieces; ++i) {
      // At both ends the end point stands in for the missing neighbour.
      const TCurvePoint p0 = i == 0 ? q[0] : q[i - 1], p1 = q[i], p2 = q[i + 1];
      const TCurvePoint p3 = i + 2 < q.size() ? q[i + 2] : q[i + 1];
      const auto at = [&](double t) {
        // At t = 0 this gives p1 and at t = 1 it gives p2, so consecutive pieces join at the fit
        // points.
        const double t2 = t * t, t3 = t2 * t;
        const double x = 0.5 * (2 * p1.x + (-p0.x + p2.x) * t + (2 * p0.x - 5 * p1.x + 4 * p2.x - p3.x) * t2 +
                                (-p0.x + 3 * p1.x - 3 * p2.x + p3.x) * t3);
        const double y = 0.5 * (2 * p1.y + (-p0.y + p2.y) * t + (2 * p0.y - 5 * p1.y + 4 * p2.y - p3.y) * t2 +
                                (-p0.y + 3 * p1.y - 3 * p2.y + p3.y) * t3);
        return m(x, y);
      };
      emittedPieces_ += AppendCurve(path, at, 0, 1, tolerance_);
    }
    return;
  }
  ++report_.skipped["SPLINE without usable points"];
}

// Expands one entity under the transform parent into the layer-and-colour groups. An INSERT
// recurses into its block, passing its own layer and colour as the parents. Returns false only
// after Fail; bad, filtered and unsupported entities are counted and return true. The top level
// passes parentLayer −1 and parentColor 7.
bool TDxfExpander::Emit(const TEntity& e, const TAffine& parent, int parentLayer, int parentColor, int depth) {
  // The limit is checked only on entry, so the entity that crossed it is still emitted; Finish
  // catches an overrun by the last one.
  if (emittedPieces_ > kDxfMaxPieces)
    return Fail(TConvertStatus::LimitExceeded, "the drawing expands to more than 20 million pieces");
  const bool isText = e.kind == EKind::Text || e.kind == EKind::Attrib || e.kind == EKind::MText;
  if (e.bad && isText) {
    ++textSkipped_["bad value"];
    return true;
  }
  if (e.bad) {
    ++badEntities_;
    ++report_.skipped["bad coordinates"];
    return true;
  }
  int layer = e.layer;
  // Inside a block, entities on layer 0 take the layer of the INSERT that places them.
  if (parentLayer >= 0 && layer == zeroLayer_) layer = parentLayer;
  int aci = e.color;
  // Colour 0 takes the parent's colour, which at the top level is 7.
  if (aci == 0) aci = parentColor;
  // Colours out of range, 256 included, take the layer's colour.
  if (aci <= 0 || aci >= 256) aci = layers_[static_cast<std::size_t>(layer)].color;
  aci = std::clamp(aci, 1, 255);

  // Entities in their object coordinate system: (0,0,−1) mirrors x.
  TAffine m = parent;
  const bool ocs = e.kind == EKind::Arc || e.kind == EKind::Circle || e.kind == EKind::LwPolyline ||
                   e.kind == EKind::Insert || e.kind == EKind::Text || e.kind == EKind::Attrib ||
                   (e.kind == EKind::Polyline && !(e.flags & 8));
  if (ocs && e.ez < 0) m = m * TAffine::Scale(-1, 1);

  if (e.kind == EKind::Insert) {
    auto it = blocks_.find(e.block);
    if (it == blocks_.end()) {
      ++report_.skipped["INSERT of a missing block"];
      return true;
    }
    const TBlock& b = it->second;
    // A zero scale is read as 1.
    const double sx = e.v41 == 0 ? 1 : e.v41, sy = e.v42 == 0 ? 1 : e.v42;
    const int cols = std::max(1, e.count70), rows = std::max(1, e.count71);
    const TAffine base = TAffine::Translate(e.x0, e.y0) * TAffine::Rotate(e.a50);
    const TAffine local = TAffine::Scale(sx, sy) * TAffine::Translate(-b.bx, -b.by);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // Read from the right, a block point loses the base point, is scaled, shifted by its array
        // cell, rotated, moved to the insert point and then given the parent transform. Example
        // without rotation: base (10, 0), scale 2, insert point (100, 50): block point (11, 0) →
        // (1, 0) → (2, 0) → (102, 50).
        const TAffine t = m * base * TAffine::Translate(c * e.s44, r * e.s45) * local;
        for (const TEntity& child : b.entities)
          if (!Emit(child, t, layer, aci, depth + 1)) return false;
      }
    return true;
  }
  // The filter applies after INSERT expansion, so an INSERT on an unwanted layer can still give
  // children on wanted layers.
  if (!Wanted(layer)) {
    if (isText) ++textSkipped_["layer not read"];
    return true;
  }
  if (isText) {
    EmitText(e, m, layer);
    if (emittedCharacters_ > kDxfMaxCharacters)
      return Fail(TConvertStatus::LimitExceeded, "the drawing holds more than 2,000,000 characters of text");
    return true;
  }
  switch (e.kind) {
    case EKind::Line: {
      TForeignPath& path = NewPath(layer, aci);
      const TCurvePoint a = m(e.x0, e.y0), b = m(e.x1, e.y1);
      path.vertices = {{a.x, a.y, 0}, {b.x, b.y, 0}};
      emittedPieces_ += 1;
      break;
    }
    case EKind::Arc: {
      if (!(e.r40 > 0)) break;
      // Angles are in degrees. The sweep is normalised into (0, 2π], so equal start and end give a
      // full circle. Example: 350° to 10° gives −340°, plus 360° = 20°.
      double a0 = e.a50 * kPi / 180, a1 = e.a51 * kPi / 180;
      double sweep = std::fmod(a1 - a0, 2 * kPi);
      if (sweep <= 0) sweep += 2 * kPi;
      EmitArc(e.x0, e.y0, e.r40, a0, sweep, m, NewPath(layer, aci));
      emittedPieces_ += 2;
      break;
    }
    case EKind::Circle: {
      if (!(e.r40 > 0)) break;
      TForeignPath& path = NewPath(layer, aci);
      EmitArc(e.x0, e.y0, e.r40, 0, 2 * kPi, m, path);
      if (m.Similar()) {
        // Two half arcs, closed: the end repeats the start.
        path.vertices.pop_back();
        path.closed = true;
      }
      emittedPieces_ += 2;
      break;
    }
    case EKind::Ellipse: {
      // r40 is the ratio of the minor to the major axis, accepted in (0, 1]; (x1, y1) is the major
      // axis end relative to the centre.
      const double ratio = e.r40;
      if (!(ratio > 0) || ratio > 1 + 1e-9) break;
      const double mx = e.x1, my = e.y1;
      if (mx == 0 && my == 0) break;
      const double nz = e.ez < 0 ? -1 : 1;
      // The minor axis is the major axis turned a quarter turn and scaled by the ratio. A negative
      // extrusion turns it the other way, mirroring the ellipse.
      const double nx = -nz * my * ratio, ny = nz * mx * ratio;
      double t0 = e.v41, t1 = e.v42;
      // Parameters 0 and 0 mean the full ellipse; otherwise the end is advanced past the start and
      // capped at one turn.
      if (t1 == 0 && t0 == 0) t1 = 2 * kPi;
      while (t1 <= t0) t1 += 2 * kPi;
      if (t1 - t0 > 2 * kPi + 1e-9) t1 = t0 + 2 * kPi;
      const auto at = [&](double t) {
        return m(e.x0 + mx * std::cos(t) + nx * std::sin(t), e.y0 + my * std::cos(t) + ny * std::sin(t));
      };
      emittedPieces_ += AppendCurve(NewPath(layer, aci), at, t0, t1, tolerance_);
      break;
    }
    case EKind::LwPolyline:
    case EKind::Polyline: {
      // Fewer than two vertices give no outline.
      if (e.v.empty()) break;
      if (e.v.size() == 1) break;
      EmitPolyline(e, m, NewPath(layer, aci));
      emittedPieces_ += static_cast<double>(e.v.size());
      break;
    }
    case EKind::Spline:
      EmitSpline(e, m, layer, aci);
      break;
    case EKind::Insert:
    case EKind::Text:
    case EKind::Attrib:
    case EKind::MText:
      break;
  }
  return true;
}

// Emit tests the limit only on entry, so the pieces added by the last entity are checked here.
void TDxfExpander::Finish() {
  if (status_ == TConvertStatus::Ok && emittedPieces_ > kDxfMaxPieces)
    Fail(TConvertStatus::LimitExceeded, "the drawing expands to more than 20 million pieces");
}

// Builds the output model, one layer per group. Groups are stably sorted by layer index, so a
// layer's colours sit together in first-seen order. The paths are moved out, so it is meant to be
// called once.
TForeignModel TDxfExpander::TakeModel() {
  std::vector<std::size_t> order(groupKeys_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return groupKeys_[x].first < groupKeys_[y].first; });
  TForeignModel out;
  for (std::size_t i : order) {
    if (groupPaths_[i].empty()) continue;
    const auto [layer, aci] = groupKeys_[i];
    TForeignLayer fl;
    fl.name = layers_[static_cast<std::size_t>(layer)].name;
    // A group whose colour differs from its layer's gets the colour in its name, so names stay
    // distinct.
    if (aci != layers_[static_cast<std::size_t>(layer)].color) fl.name += " colour " + std::to_string(aci);
    // ACI 7 is drawn as white or black depending on the background, so it gets no fixed RGB.
    if (aci == 7)
      fl.color = {};
    else
      fl.color = {TForeignColor::Kind::Rgb, aci, DxfAciRgb(aci)};
    fl.paths = std::move(groupPaths_[i]);
    out.layers.push_back(std::move(fl));
  }
  return out;
}

}  // namespace qm::exchange::formats::dxf
