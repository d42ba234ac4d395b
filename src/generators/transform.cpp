/*
 * Turns a transformation request into a plan of repetitions, then checks that plan against the
 * marked entities and applies it to them. Each repetition is an ordered list of elementary move,
 * rotate, scale or mirror operations. PlanTransform hands the request's variant to one planner per
 * kind. Check first counts what would be made, then plans, tests the layer limit and pushes the
 * marked extents' corners through every repetition. ApplyTransform runs Check, then, once per
 * repetition, clones the marked non-character shapes and the marked text, applies the operations
 * and inserts the results. FinishMove deletes the sources afterwards for a move.
 */
#include "generators/transform.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "model/group.h"
#include "model/layout.h"
#include "model/layout_text.h"
#include "model/marker_rect.h"
#include "model/shape_util.h"

namespace qm::gen {

namespace {

// Degrees to radians; every angle in a request is in degrees.
constexpr double kDegree = std::numbers::pi / 180;

// The ranges of the dialogs' fields.
bool Coordinate(double v) { return std::isfinite(v) && v >= -9999 && v <= 9999; }
bool AngleDeg(double v) { return std::isfinite(v) && v >= -360 && v <= 360; }
// The lower bound keeps scale factors and ring lengths strictly above zero.
bool Positive(double v) { return std::isfinite(v) && v >= 0.0001 && v <= 9999; }
bool Count(int n) { return n >= 1 && n <= 9999; }
// Codes 1 to 10 are those FramePoint accepts: nine frame points and the anchor.
bool Reference(int k) { return k >= 1 && k <= 10; }
bool Point(TPointD p) { return Coordinate(p.x) && Coordinate(p.y); }

// Inserts a comma before each group of three digits counted from the right, e.g. 1234567 gives
// "1,234,567" and 999 stays "999".
std::string Grouped(std::int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  const int len = static_cast<int>(digits.size());
  for (int i = 0; i < len; ++i) {
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[static_cast<std::size_t>(i)];
  }
  return out;
}

// The four numbers are read per kind as the header lists them; unused ones stay 0.
TTransformOp MoveOp(double dx, double dy) { return {TTransformOp::Kind::Move, dx, dy, 0, 0}; }
TTransformOp RotateOp(TPointD c, double angle) { return {TTransformOp::Kind::Rotate, c.x, c.y, angle, 0}; }
TTransformOp ScaleOp(TPointD c, double f) { return {TTransformOp::Kind::Scale, c.x, c.y, f, 0}; }

const char* kBadValue = "A value lies outside its field's range";

// Each page either appends its repetitions and returns, or breaks on a bad value and falls through
// to the message at the end.
void PlanTranslate(const TTranslateRequest& r, const TMarkerRect& frame, TPlan& plan) {
  using P = TTranslateRequest::Page;
  auto& reps = plan.repetitions;
  switch (r.page) {
    case P::Absolute: {
      if (!Reference(r.reference) || !Point(r.to)) break;
      const TPointD ref = FramePoint(frame, r.reference);
      // Absolute makes exactly one repetition whatever the copy count, moving the chosen frame
      // point onto `to`.
      reps.push_back({MoveOp(r.to.x - ref.x, r.to.y - ref.y)});
      return;
    }
    case P::RelativeXY:
      if (!Coordinate(r.dx) || !Coordinate(r.dy) || !Count(r.copies)) break;
      // Copy k is offset k times the step: dx 5, dy 0, three copies give offsets 5, 10 and 15.
      for (int k = 1; k <= r.copies; ++k) reps.push_back({MoveOp(k * r.dx, k * r.dy)});
      return;
    case P::RelativeLA: {
      if (!Coordinate(r.distance) || !AngleDeg(r.angleDeg) || !Count(r.copies)) break;
      // The direction is measured from the x axis: distance 10 at 90 degrees moves each copy about
      // (0, 10) further than the last.
      const double a = r.angleDeg * kDegree;
      for (int k = 1; k <= r.copies; ++k)
        reps.push_back({MoveOp(k * r.distance * std::cos(a), k * r.distance * std::sin(a))});
      return;
    }
    // With 2 columns and 2 rows the loops yield (0, my), (mx, 0), (mx, my): columns times rows
    // minus one repetitions.
    case P::MatrixXY:
      if (!Coordinate(r.mx) || !Coordinate(r.my) || !Count(r.columns) || !Count(r.rows)) break;
      // Column by column; the source position (1, 1) is left out.
      for (int i = 1; i <= r.columns; ++i)
        for (int j = 1; j <= r.rows; ++j)
          if (i != 1 || j != 1) reps.push_back({MoveOp((i - 1) * r.mx, (j - 1) * r.my)});
      return;
  }
  // Reached only through a break, so only when some value of the chosen page fails its range.
  plan.message = kBadValue;
}

// The centre and reference are checked before any page because every page's formulas use both.
void PlanRotate(const TRotateRequest& r, const TMarkerRect& frame, TPlan& plan) {
  using P = TRotateRequest::Page;
  if (!Point(r.centre) || !Reference(r.reference)) {
    plan.message = kBadValue;
    return;
  }
  const TPointD c = r.centre, ref = FramePoint(frame, r.reference);
  // d and phi0 serve as the radius and starting angle of the reference point R about the centre C
  // in the formulas below.
  const double d = Distance(c, ref);
  const double phi0 = Angle(c, ref);
  auto& reps = plan.repetitions;
  // A copy turned by θ: about the centre, or only its reference point
  // travels on the circle through R about C.
  auto turn = [&](double theta) -> TRepetition {
    // Without individuals the copy is only translated so that R lands at angle phi0 + theta on the
    // circle of radius d; its orientation stays that of the source.
    if (r.individuals) return {RotateOp(c, theta)};
    const TPointD t{c.x + d * std::cos(phi0 + theta), c.y + d * std::sin(phi0 + theta)};
    return {MoveOp(t.x - ref.x, t.y - ref.y)};
  };
  switch (r.page) {
    case P::LimitedAngle: {
      if (!AngleDeg(r.angleDeg) || !Count(r.copies)) break;
      // Absolute: the angle is that of the last copy, so 90 degrees over 3 copies gives 30, 60 and
      // 90. Delta: every copy adds the whole angle, giving 90, 180 and 270.
      const double step = (r.absolute ? r.angleDeg / r.copies : r.angleDeg) * kDegree;
      // A zero step would stack every copy on the source, so nothing is planned and no message is
      // set.
      if (step == 0) return;
      for (int k = 1; k <= r.copies; ++k) reps.push_back(turn(k * step));
      return;
    }
    case P::FullCircle: {
      if (!Count(r.copies)) break;
      const int n = r.copies;
      // With override the copy at a full turn, which lands on the original, is made too: n = 6
      // gives 5 copies at 60 to 300 degrees, or 6 with override.
      const int m = r.overrideOriginal ? n : n - 1;
      // One repetition or fewer means no circle to divide; the plan is left empty without a
      // message.
      if (n < 2 || m < 1) return;
      const double step = 2 * std::numbers::pi / n;
      for (int k = 1; k <= m; ++k) reps.push_back(turn(k * step));
      return;
    }
    case P::RotMatrix: {
      if (!Positive(r.ringL) || !AngleDeg(r.ringADeg) || !Count(r.rings) || !Count(r.perRing)) break;
      const double a = r.ringADeg * kDegree;
      if (a == 0) return;
      // Frame point 9 is the centre about which scaleEach enlarges each copy.
      const TPointD centreOfArea = frame.PointD(9);
      for (int i = 1; i <= r.rings; ++i) {
        const double rho = i * r.ringL;
        for (int j = 0; j < r.perRing; ++j) {
          // Ring 1 at angle 0 is the source's own position, so rings × perRing − 1 repetitions
          // result, matching RepetitionCount.
          if (i == 1 && j == 0) continue;
          const double theta = j * a;
          TRepetition rep;
          // The scale by the ring number comes first in the repetition, so ring 3's copies are
          // three times the source's size before they are moved or turned.
          if (r.scaleEach) rep.push_back(ScaleOp(centreOfArea, i));
          if (r.individuals) {
            // Ring i lies at d + (i − 1)·L from the centre.
            rep.push_back(MoveOp((i - 1) * r.ringL * std::cos(phi0), (i - 1) * r.ringL * std::sin(phi0)));
            rep.push_back(RotateOp(c, theta));
          } else {
            // Ring i lies at i·L from the centre, whatever d is.
            const TPointD t{c.x + rho * std::cos(phi0 + theta), c.y + rho * std::sin(phi0 + theta)};
            rep.push_back(MoveOp(t.x - ref.x, t.y - ref.y));
          }
          reps.push_back(std::move(rep));
        }
      }
      return;
    }
  }
  // Reached only through a break on a bad value of the chosen page.
  plan.message = kBadValue;
}

void PlanScale(const TScaleRequest& r, const TMarkerRect& frame, TPlan& plan) {
  // The stage count is checked only for multiple scaling, the only case that reads it.
  if (!Point(r.fixed) || !Positive(r.value) || (r.multiple && !Count(r.stages))) {
    plan.message = kBadValue;
    return;
  }
  // The frame's rounded extents, as the dialog reads them.
  const double h = frame.PointD(7).y - frame.PointD(1).y;
  const double w = frame.PointD(3).x - frame.PointD(1).x;
  auto& reps = plan.repetitions;
  if (!r.multiple) {
    double f = 1;
    // The value is the wanted extent: h = 20 and value 50 give f = 2.5. A zero extent leaves f = 1
    // here, while the multiple branch below refuses.
    if (r.kind == TScaleKind::Height && h > 0) f = r.value / h;
    else if (r.kind == TScaleKind::Width && w > 0) f = r.value / w;
    else if (r.kind == TScaleKind::Percent) f = r.value / 100;
    reps.push_back({ScaleOp(r.fixed, f)});
    return;
  }
  const int n = r.stages;
  const double F = r.value;
  if (r.kind == TScaleKind::Height && !(h > 0)) {
    plan.message = "The marked area has no height";
    return;
  }
  if (r.kind == TScaleKind::Width && !(w > 0)) {
    plan.message = "The marked area has no width";
    return;
  }
  for (int k = 1; k <= n; ++k) {
    double f = 1;
    switch (r.kind) {
      // The extent grows linearly to F over n stages: h = 20, F = 50, n = 3 gives f = 1.5, 2 and
      // 2.5, the last stage having height 50.
      case TScaleKind::Height: f = 1 + k * (F - h) / (n * h); break;
      case TScaleKind::Width: f = 1 + k * (F - w) / (n * w); break;
      // F = 200 over 4 stages gives 1.25, 1.5, 1.75 and 2.
      case TScaleKind::Percent: f = 1 + (static_cast<double>(k) / n) * (F - 100) / 100; break;
    }
    reps.push_back({ScaleOp(r.fixed, f)});
  }
}

void PlanMirror(const TMirrorRequest& r, TPlan& plan) {
  if (!Point(r.p1) || !Point(r.p2)) {
    plan.message = kBadValue;
    return;
  }
  // One repetition; the op's four numbers hold the two points of the mirror line.
  plan.repetitions.push_back({{TTransformOp::Kind::Mirror, r.p1.x, r.p1.y, r.p2.x, r.p2.y}});
}

// The marked members that are copied: characters travel with the text.
std::vector<TCadObj*> MarkedShapes(const TMarkGroup& markGroup) {
  std::vector<TCadObj*> out;
  // The member count bounds the result from above, since characters are skipped.
  out.reserve(static_cast<std::size_t>(markGroup.MemberCount()));
  markGroup.ForEachMember([&](TCadObj& e) {
    if (!e.IsCharacter()) out.push_back(&e);
  });
  return out;
}

// Operations run in the repetition's order, which for a RotMatrix copy means scale, then move,
// then rotate.
void ApplyOps(const TRepetition& rep, TCadObj& e) {
  for (const TTransformOp& op : rep) {
    switch (op.kind) {
      case TTransformOp::Kind::Move: e.Move(op.a, op.b); break;
      case TTransformOp::Kind::Rotate: e.Rotate(op.a, op.b, op.c); break;
      case TTransformOp::Kind::Scale: e.Scale(op.a, op.b, op.c); break;
      case TTransformOp::Kind::Mirror: e.Mirror(op.a, op.b, op.c, op.d); break;
    }
  }
}

// Same dispatch as for shapes, so the text paragraph ends up where the shapes do.
void ApplyOps(const TRepetition& rep, TTextCopy& t) {
  for (const TTransformOp& op : rep) {
    switch (op.kind) {
      case TTransformOp::Kind::Move: t.Move(op.a, op.b); break;
      case TTransformOp::Kind::Rotate: t.Rotate(op.a, op.b, op.c); break;
      case TTransformOp::Kind::Scale: t.Scale(op.a, op.b, op.c); break;
      case TTransformOp::Kind::Mirror: t.Mirror(op.a, op.b, op.c, op.d); break;
    }
  }
}

// How many repetitions the request makes, without making them (so that a
// request over the copy limit costs nothing to refuse).
std::int64_t RepetitionCount(const TTransformRequest& request) {
  // Negative counts become 0, so a bad request yields no huge product before its values are
  // checked by the planner.
  auto n = [](int v) { return static_cast<std::int64_t>(std::max(v, 0)); };
  return std::visit(
      [&](const auto& r) -> std::int64_t {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, TTranslateRequest>) {
          switch (r.page) {
            case TTranslateRequest::Page::Absolute: return 1;
            // Minus one for the source cell, floored at 0.
            case TTranslateRequest::Page::MatrixXY: return std::max<std::int64_t>(n(r.columns) * n(r.rows) - 1, 0);
            default: return n(r.copies);
          }
        } else if constexpr (std::is_same_v<R, TRotateRequest>) {
          switch (r.page) {
            case TRotateRequest::Page::LimitedAngle: return n(r.copies);
            // Without override the repetition at a full turn is not made, hence copies − 1.
            case TRotateRequest::Page::FullCircle: return r.overrideOriginal ? n(r.copies) : n(r.copies - 1);
            default: return std::max<std::int64_t>(n(r.rings) * n(r.perRing) - 1, 0);
          }
        } else if constexpr (std::is_same_v<R, TScaleRequest>) {
          return r.multiple ? n(r.stages) : 1;
        } else {
          return 1;
        }
      },
      request.op);
}

// Order matters: the cheap size test runs before any planning, and the plan is written into the
// caller's plan so that ApplyTransform reuses it.
std::string Check(const TTransformRequest& request, TCadLayout& layout, const TMarkGroup& markGroup,
                  const TMarkerRect& frame, const TApplyLimits& limits, TPlan& plan) {
  const std::vector<TCadObj*> shapes = MarkedShapes(markGroup);
  // Each repetition copies every marked shape and the marked characters: 3 shapes and 10
  // characters over 100 repetitions count as 1300.
  const std::int64_t perCopy = static_cast<std::int64_t>(shapes.size()) + layout.Text().MarkedCharacterCount();
  const std::int64_t made = RepetitionCount(request) * perCopy;
  if (made > limits.maxNewEntities)
    return "This would create " + Grouped(made) + " entities; at most " + Grouped(limits.maxNewEntities) +
           " can be made at once";
  plan = PlanTransform(request, frame);
  if (!plan.message.empty()) return plan.message;
  // The stricter of the caller's limit and the layout's own maximum.
  const int maxLayers = std::min(limits.maxLayers, TCadLayout::kMaxLayers);
  if (request.target == TTargetLayer::New && layout.LayerCount() >= maxLayers)
    return "No layer can be added: the drawing holds " + Grouped(maxLayers) + " layers already";
  // The marked extents from the entities themselves (the layout's extents
  // leave out what lies beyond the far value) and the marked text.
  TBox marked = EmptyBox;
  // With nothing marked the box stays empty and the corner test below is skipped.
  bool any = false;
  auto grow = [&](const TBox& b) {
    marked.Min = {std::min(marked.Min.x, b.Min.x), std::min(marked.Min.y, b.Min.y)};
    marked.Max = {std::max(marked.Max.x, b.Max.x), std::max(marked.Max.y, b.Max.y)};
    any = true;
  };
  for (const TCadObj* e : shapes) grow(e->GetExtents());
  if (TBox text; layout.Text().Extents(true, text)) grow(text);
  if (any) {
    // Only the four corners of the marked box are tested; each goes through its repetition's
    // operations in order, and one non-finite image refuses the whole request.
    const TPointD corners[4] = {marked.Min, marked.Max, {marked.Min.x, marked.Max.y}, {marked.Max.x, marked.Min.y}};
    for (const TRepetition& rep : plan.repetitions) {
      for (TPointD p : corners) {
        for (const TTransformOp& op : rep) p = op.Apply(p);
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return "The result would lie out of range";
      }
    }
  }
  return {};
}

}  // namespace

// ---- settings ---------------------------------------------------------------------------------

TKeptTransformSettings DefaultTransformSettings(double unitFactor) {
  // A non-positive or non-finite factor falls back to 1; with 25.4 the matrix steps become 10 /
  // 25.4.
  const double u = unitFactor > 0 && std::isfinite(unitFactor) ? unitFactor : 1;
  TKeptTransformSettings s;
  s.translate.mx = s.translate.my = 10 / u;
  s.rotate.mrl = 10 / u;
  s.scale.sScale = s.scale.mScale = 1 / u;
  return s;
}

// ---- requests ---------------------------------------------------------------------------------

TPointD FramePoint(const TMarkerRect& frame, int code) {
  // Code 10 is the anchor, widened to a TPointD; every other code is passed to the frame
  // unchanged.
  return code == 10 ? frame.Anchor().Widened() : frame.PointD(code);
}

const char* TransformName(const TTransformRequest& request) {
  // Indexed by the variant's active alternative, so this order must match the alternatives' order
  // in TTransformRequest.
  static constexpr const char* kNames[] = {"Translate", "Rotate", "Scale", "Mirror"};
  return kNames[request.op.index()];
}

TPointD TTransformOp::Apply(TPointD p) const {
  switch (kind) {
    case Kind::Move: return {p.x + a, p.y + b};
    case Kind::Rotate: return shape::RotateAbout(p, a, b, c);
    case Kind::Scale: return shape::ScaleAbout(p, a, b, c);
    case Kind::Mirror: return MirrorPoint(p, a, b, c, d);
  }
  // Leaves the point unchanged for a kind outside the four cases.
  return p;
}

TPlan PlanTransform(const TTransformRequest& request, const TMarkerRect& frame) {
  TPlan plan;
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, TTranslateRequest>) PlanTranslate(r, frame, plan);
        else if constexpr (std::is_same_v<R, TRotateRequest>) PlanRotate(r, frame, plan);
        else if constexpr (std::is_same_v<R, TScaleRequest>) PlanScale(r, frame, plan);
        else PlanMirror(r, plan);
      },
      request.op);
  // Keeps the TPlan rule that a plan with a message has no repetitions.
  if (!plan.message.empty()) plan.repetitions.clear();
  return plan;
}

// ---- validation and apply ----------------------------------------------------------------------

std::string ValidateTransform(const TTransformRequest& request, TCadLayout& layout, const TMarkGroup& markGroup,
                              const TMarkerRect& frame, const TApplyLimits& limits) {
  // The plan is only a scratch result here; only the message is returned.
  TPlan plan;
  return Check(request, layout, markGroup, frame, limits, plan);
}

TApplyResult ApplyTransform(const TTransformRequest& request, TCadLayout& layout, TMarkGroup& markGroup,
                            const TMarkerRect& frame, TCadGroup* target, const TApplyLimits& limits) {
  TApplyResult result;
  TPlan plan;
  result.message = Check(request, layout, markGroup, frame, limits, plan);
  if (!result.message.empty()) {
    result.refused = true;
    return result;
  }
  // t stays −1 for the Original target and is also handed to CopyMarkedText in that case.
  const int t = target ? layout.IndexOfLayer(target) : -1;
  if (target && t < 0) {
    result.refused = true;
    result.message = "The target layer is not part of the drawing";
    return result;
  }
  const std::vector<TCadObj*> sources = MarkedShapes(markGroup);
  std::vector<std::unique_ptr<TCadObj>> copies;
  copies.reserve(sources.size());
  for (const TRepetition& rep : plan.repetitions) {
    // The copy step: clones, visible only, on the target layer.
    for (TCadObj* e : sources) {
      std::unique_ptr<TCadObj> c = e->Clone();
      // A source that yields no clone is skipped and not counted.
      if (!c) continue;
      c->SetFlags(ofVisible);
      if (t >= 0) c->SetLayer(static_cast<std::int16_t>(t));
      copies.push_back(std::move(c));
    }
    // The text copy is made before the operations so that the same repetition moves it with the
    // shapes.
    std::unique_ptr<TTextCopy> text = layout.Text().CopyMarkedText(static_cast<std::int16_t>(t));
    // Only this repetition's clones are in copies; the vector is emptied after each repetition.
    for (std::unique_ptr<TCadObj>& c : copies) ApplyOps(rep, *c);
    if (text) ApplyOps(rep, *text);
    // Read per repetition, because the layer count is used as the fallback layer below.
    const int last = layout.LayerCount() - 1;
    for (std::unique_ptr<TCadObj>& c : copies) {
      TCadGroup* layer = target;
      if (!layer) {
        int index = c->Layer();
        // A clone whose layer index does not exist goes to the last layer, and its own layer field
        // is set to match.
        if (index < 0 || index > last) {
          index = last;
          c->SetLayer(static_cast<std::int16_t>(index));
        }
        layer = layout.LayerAt(index);
      }
      // Only clones that a layer accepts count towards result.copies.
      if (layer && layer->InsertMember(std::move(c))) ++result.copies;
    }
    copies.clear();
    if (text) layout.Text().AppendTextCopy(std::move(text));
    ++result.repetitions;
  }
  // Extents are recomputed once, after all repetitions.
  layout.UpdateExtents();
  return result;
}

void FinishMove(TCadLayout& layout, TMarkGroup& markGroup) {
  // The marked sources go first, then text lines left empty are purged, then the extents are
  // recomputed.
  layout.DeleteMarked(markGroup);
  layout.Text().Purge();
  layout.UpdateExtents();
}

}  // namespace qm::gen
