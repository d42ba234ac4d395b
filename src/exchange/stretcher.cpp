/*
 * Stretches the marked entities interactively through an envelope of ten handles: 0 is the centre,
 * 1 to 8 go round the envelope, and 9 turns it. TStretcher builds the handles from the settings
 * for each shape it knows, moves them as a handle is dragged, and turns the four sides into
 * splines. TStretchEdit drives one edit. Start exports the marking to the mail box, notes each
 * exported group's layer and runs the engine once. Grip, Follow and Release then move a handle and
 * rerun the stretch engine, whose result replaces what the previous run produced. End records one
 * undo step if the drawing changed; without a started envelope the other calls do nothing.
 */
#include "exchange/stretcher.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "common/common_objects.h"
#include "common/mailbox_file.h"
#include "exchange/engines/stretch_names.h"
#include "exchange/mailbox_exchange.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/layout_text.h"
#include "platform/paths.h"

namespace qm::exchange {

namespace {

// These are plain vector operations on TPointD. Angles are radians as atan2 gives them,
// counterclockwise from +x.
TPointD operator+(TPointD a, TPointD b) { return {a.x + b.x, a.y + b.y}; }
TPointD operator-(TPointD a, TPointD b) { return {a.x - b.x, a.y - b.y}; }
TPointD operator*(double s, TPointD a) { return {s * a.x, s * a.y}; }
TPointD& operator+=(TPointD& a, TPointD b) {
  a.x += b.x;
  a.y += b.y;
  return a;
}
TPointD Mid(TPointD a, TPointD b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
TPointD Dir(double rad) { return {std::cos(rad), std::sin(rad)}; }
double DegToRadians(double deg) { return deg * Pi / 180; }
TPointD Rotated(TPointD v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}
TPointD RotatedAbout(TPointD p, TPointD c, double a) { return c + Rotated(p - c, a); }
double DirectionOf(TPointD from, TPointD to) { return std::atan2(to.y - from.y, to.x - from.x); }

// (a − b) brought into (−π, π].
double Turn(double a, double b) {
  // fmod keeps the sign of a − b, so one correction by 2π is enough. Example: a = 3 and b = −3
  // give 6, which is above π, so the result is 6 − 2π ≈ −0.283.
  double d = std::fmod(a - b, TwoPi);
  if (d > Pi) d -= TwoPi;
  if (d <= -Pi) d += TwoPi;
  return d;
}

// The link table: dragged handle → up to two (target, Follow, Mirror)
// multipliers in the envelope's own axes.
struct TLink {
  int target = 0;
  TPointD follow, mirror;
};
struct TLinks {
  int count = 0;
  TLink link[2];
};
// Indexed by handles 0 to 8. Entry 0 is empty, since the centre never goes through DragPoint.
// Dragging corner 1 moves handle 3 by the same move under Follow, and with x negated under Mirror.
// Mid-point 2 is linked to 6 with y negated under Mirror. Corner 5 is the only entry with two
// targets, 3 and 7.
const TLinks& LinksOf(int h) {
  static const TLinks kTable[9] = {
      {},
      {1, {{3, {1, 1}, {-1, 1}}, {}}},
      {1, {{6, {1, 1}, {1, -1}}, {}}},
      {1, {{1, {1, 1}, {-1, 1}}, {}}},
      {1, {{8, {1, 1}, {-1, 1}}, {}}},
      {2, {{3, {1, 1}, {-1, 1}}, {7, {1, 1}, {-1, 1}}}},
      {1, {{2, {1, 1}, {1, -1}}, {}}},
      {1, {{5, {1, 1}, {-1, 1}}, {}}},
      {1, {{4, {1, 1}, {-1, 1}}, {}}},
  };
  return kTable[h];
}

// Statuses 2 and 3 have their own texts; any other status gets the general text.
const char* EngineErrorText(std::int32_t status) {
  switch (status) {
    case kEngineNotAvailable: return "The stretch engine is not available";
    case 2: return "The stretch failed: the marked geometry or the envelope is not valid";
    case 3: return "The stretch failed: the marked geometry is too complex";
    default: return "The stretch failed";
  }
}

}  // namespace

// The envelope is fitted to the extent, and every other kept setting stays as it was. An empty
// extent (Max below Min) gives a zero-size envelope at the origin. Example: extent (0,0)–(4,2)
// gives centre (2,1), w 4, h 2, radius 2 for most shapes, radius 4 (twice h) for a section, and
// both banner heights 2.
TStretchSettings StretchDefaults(const TBox& extent, const TStretchSettings& kept) {
  TStretchSettings s = kept;
  const bool any = extent.Max.x >= extent.Min.x && extent.Max.y >= extent.Min.y;
  const TPointD mn = any ? extent.Min : TPointD{}, mx = any ? extent.Max : TPointD{};
  s.cx = (mn.x + mx.x) / 2;
  s.cy = (mn.y + mx.y) / 2;
  s.w = mx.x - mn.x;
  s.h = mx.y - mn.y;
  s.r = s.shape == TEnvelopeShape::Section ? 2 * s.h : std::max(s.w, s.h) / 2;
  s.h1 = s.h2 = s.h;
  return s;
}

// ---- the envelope -------------------------------------------------------------------------------

TStretcher::TStretcher(const TStretchSettings& s) : handleMode_(s.handleMode), edgeMode_(s.edgeMode) {
  // `centre` is the point the handles turn about and where handles 0 and 9 are placed. It is c for
  // every shape except Section.
  const TPointD c{s.cx, s.cy};
  TPointD centre = c;
  const double W = s.w, H = s.h;
  switch (s.shape) {
    // The handles run round from the (min x, min y) corner: odd handles are corners and even
    // handles the mid-points of the sides between them.
    case TEnvelopeShape::Box:
      At(1) = {c.x - W / 2, c.y - H / 2};
      At(2) = {c.x, c.y - H / 2};
      At(3) = {c.x + W / 2, c.y - H / 2};
      At(4) = {c.x + W / 2, c.y};
      At(5) = {c.x + W / 2, c.y + H / 2};
      At(6) = {c.x, c.y + H / 2};
      At(7) = {c.x - W / 2, c.y + H / 2};
      At(8) = {c.x - W / 2, c.y};
      break;
    case TEnvelopeShape::Circle: {
      // The corners sit at R/√2 on each axis, so all eight handles lie on the circle of radius R.
      const double R = s.r, e = R / std::sqrt(2.0);
      At(1) = {c.x - e, c.y - e};
      At(2) = {c.x, c.y - R};
      At(3) = {c.x + e, c.y - e};
      At(4) = {c.x + R, c.y};
      At(5) = {c.x + e, c.y + e};
      At(6) = {c.x, c.y + R};
      At(7) = {c.x - e, c.y + e};
      At(8) = {c.x - R, c.y};
      break;
    }
    case TEnvelopeShape::Section: {
      // Handles 1–3 lie on the inner arc of radius R − H, from the end angle to the start angle.
      // Handles 5–7 lie on the outer arc going back. Handles 4 and 8 sit halfway along the two
      // radial sides. Example: R = 4 and H = 2 put the inner arc at radius 2. The centre used is
      // the mean of the eight handles, not c.
      const double R = s.r, q = R - H;
      const double sa = DegToRadians(s.sa), ea = DegToRadians(s.ea), m = (sa + ea) / 2;
      At(1) = c + q * Dir(ea);
      At(2) = c + q * Dir(m);
      At(3) = c + q * Dir(sa);
      At(5) = c + R * Dir(sa);
      At(6) = c + R * Dir(m);
      At(7) = c + R * Dir(ea);
      At(4) = Mid(At(3), At(5));
      At(8) = Mid(At(1), At(7));
      centre = {0, 0};
      for (int i = 1; i <= 8; ++i) centre += (1.0 / 8) * At(i);
      break;
    }
    case TEnvelopeShape::Skew: {
      const double a = s.angle;
      const double rad = DegToRadians(a);
      // The shear is (H/2)·cot(angle), taken as 0 for angles near 0 or with |angle| ≥ 90. Example:
      // H = 2 at 45° gives 1, so the side through 1–3 shifts by −1 in x and the side through 5–7
      // by +1, while 4 and 8 stay at c ± W/2.
      const double sh = (std::fabs(a) <= Eps || a >= 90 || a <= -90) ? 0 : (H / 2) * std::cos(rad) / std::sin(rad);
      At(2) = {c.x - sh, c.y - H / 2};
      At(6) = {c.x + sh, c.y + H / 2};
      At(1) = At(2) - TPointD{W / 2, 0};
      At(3) = At(2) + TPointD{W / 2, 0};
      At(7) = At(6) - TPointD{W / 2, 0};
      At(5) = At(6) + TPointD{W / 2, 0};
      At(4) = {c.x + W / 2, c.y};
      At(8) = {c.x - W / 2, c.y};
      break;
    }
    case TEnvelopeShape::Trapeze: {
      double a = s.angle;
      // An angle whose sine is about zero would divide by zero and is taken as 90. k is the length
      // of a slanted side of height H: the left side leaves corner 1 at the angle, and the right
      // side leaves corner 3 at 180° minus it. Example: 60° and H = 2 give k ≈ 2.309, so 7 = 1 +
      // (1.155, 2) and 5 = 3 + (−1.155, 2). An angle of 90° gives a box.
      if (std::fabs(std::sin(DegToRadians(a))) <= Eps) a = 90;
      const double rad = DegToRadians(a), k = H / std::sin(rad);
      const double back = std::cos(DegToRadians(180 - a));
      At(1) = {c.x - W / 2, c.y - H / 2};
      At(2) = {c.x, c.y - H / 2};
      At(3) = {c.x + W / 2, c.y - H / 2};
      At(6) = {c.x, c.y + H / 2};
      At(7) = At(1) + TPointD{k * std::cos(rad), H};
      At(8) = At(1) + TPointD{k * std::cos(rad) / 2, H / 2};
      At(5) = At(3) + TPointD{k * back, H};
      At(4) = At(3) + TPointD{k * back / 2, H / 2};
      break;
    }
    case TEnvelopeShape::Banner: {
      // The left side has height h1 and the right side h2. Handle 2 drops d1 below the middle of 1
      // and 3, and handle 6 rises d2 above the middle of 5 and 7.
      At(1) = {c.x - W / 2, c.y - s.h1 / 2};
      At(3) = {c.x + W / 2, c.y - s.h2 / 2};
      At(7) = {c.x - W / 2, c.y + s.h1 / 2};
      At(5) = {c.x + W / 2, c.y + s.h2 / 2};
      At(2) = {c.x, (At(1).y + At(3).y) / 2 - s.d1};
      At(6) = {c.x, (At(5).y + At(7).y) / 2 + s.d2};
      At(4) = {c.x + W / 2, c.y};
      At(8) = {c.x - W / 2, c.y};
      break;
    }
  }
  At(0) = centre;
  // The rotation handle starts a fifth of the 1–3 span in x to the side of the centre. Every
  // handle but 0 is then turned about the centre by the rotation; handle 0 is the centre itself.
  At(9) = centre + TPointD{(At(3).x - At(1).x) / 5, 0};
  rotation_ = DegToRadians(s.rotation);
  for (int i = 1; i <= 9; ++i) At(i) = RotatedAbout(At(i), centre, rotation_);
}

std::array<std::unique_ptr<TCommonSpline>, 4> TStretcher::Edges() const {
  // Each side is three handles (corner, mid-point, corner) going round the envelope. delta is the
  // turn at the mid-point between the side's two halves. The spline is given cos(delta/2) with the
  // ends and the middle handle: 1 for a straight side, about 0.707 for a 90° turn.
  static constexpr int kEdge[4][3] = {{1, 2, 3}, {3, 4, 5}, {5, 6, 7}, {7, 8, 1}};
  std::array<std::unique_ptr<TCommonSpline>, 4> edges;
  for (int k = 0; k < 4; ++k) {
    const TPointD s = Handle(kEdge[k][0]), m = Handle(kEdge[k][1]), e = Handle(kEdge[k][2]);
    const double delta = Turn(DirectionOf(m, e), DirectionOf(s, m));
    edges[static_cast<std::size_t>(k)] = std::make_unique<TCommonSpline>(
        ToF(s), 0, static_cast<float>(std::cos(delta / 2)), ToF(e), ToF(m));
  }
  return edges;
}

std::array<std::array<TPointD, 11>, 4> TStretcher::EdgePolylines() const {
  std::array<std::array<TPointD, 11>, 4> out;
  const auto edges = Edges();
  for (std::size_t k = 0; k < 4; ++k) {
    // Each side is sampled 11 times, at parameters 0, 0.1, …, 1.
    for (int i = 0; i <= 10; ++i) {
      const Vec3d p = edges[k]->At(i / 10.0);
      out[k][static_cast<std::size_t>(i)] = {p.x, p.y};
    }
  }
  return out;
}

bool TStretcher::Pick(TPointD p, double aperture) {
  active_ = -1;
  // Handles are tried in index order and the first one within the aperture wins, so the centre
  // takes precedence over any handle lying on it. A miss leaves no handle active.
  for (int i = 0; i < kHandles; ++i) {
    if (std::hypot(Handle(i).x - p.x, Handle(i).y - p.y) <= aperture) {
      active_ = i;
      break;
    }
  }
  return active_ >= 0;
}

bool TStretcher::Release() {
  const bool was = active_ >= 0;
  active_ = -1;
  return was;
}

void TStretcher::Drag(TPointD d) {
  if (active_ < 0) return;
  if (active_ == 0) DragCentre(d);
  else if (active_ == 9) DragRotation(d);
  else DragPoint(active_, d);
}

void TStretcher::DragCentre(TPointD d) {
  // Every handle moves, handle 9 included, and the rotation is read back from the direction from
  // handle 0 to handle 9.
  for (TPointD& p : h_) p += d;
  rotation_ = DirectionOf(At(0), At(9));
}

void TStretcher::DragRotation(TPointD d) {
  At(9) += d;
  // Example: at rotation 0 with handle 9 at centre + (1, 0), a drag by (−1, 1) puts it at centre +
  // (0, 1). turned is then π/2, and handles 1–8 turn 90° about the centre.
  const double turned = DirectionOf(At(0), At(9));
  // Only the envelope points turn: the rotation handle stays under the
  // pointer.
  for (int i = 1; i <= 8; ++i) At(i) = RotatedAbout(At(i), At(0), turned - rotation_);
  rotation_ = turned;
}

void TStretcher::DragPoint(int h, TPointD d) {
  At(h) += d;
  // The move in the envelope's own axes.
  const TPointD own = Rotated(d, -rotation_);
  TPointD firstMove{0, 0};
  const TLinks& links = LinksOf(h);
  // Linked handles move by the drag in the envelope's own axes times their multipliers, turned
  // back. Example at rotation 0: corner 1 dragged by (2, 1) moves 3 by (2, 1) under Follow and by
  // (−2, 1) under Mirror. In any other handle mode the multipliers stay zero and nothing follows.
  // The first link's move is kept for the straight-side step.
  for (int k = 0; k < links.count; ++k) {
    const TLink& l = links.link[k];
    TPointD f{0, 0};
    if (handleMode_ == THandleMode::Follow) f = l.follow;
    else if (handleMode_ == THandleMode::Mirror) f = l.mirror;
    const TPointD move = Rotated({f.x * own.x, f.y * own.y}, rotation_);
    At(l.target) += move;
    if (k == 0) firstMove = move;
  }
  // With straight sides along x (ArcsX or Lines), dragging mid-point 6 carries corners 5 and 7
  // with it and moves 1 and 3 as its linked handle moved; dragging 2 works the other way round.
  // Along y (ArcsY or Lines), 8 and 4 do the same with their corners.
  const bool straightX = edgeMode_ == TEdgeMode::ArcsX || edgeMode_ == TEdgeMode::Lines;
  const bool straightY = edgeMode_ == TEdgeMode::ArcsY || edgeMode_ == TEdgeMode::Lines;
  if (straightX) {
    if (h == 6) {
      At(5) += d, At(7) += d;
      At(1) += firstMove, At(3) += firstMove;
    } else if (h == 2) {
      At(1) += d, At(3) += d;
      At(5) += firstMove, At(7) += firstMove;
    }
  }
  if (straightY) {
    if (h == 8) {
      At(1) += d, At(7) += d;
      At(3) += firstMove, At(5) += firstMove;
    } else if (h == 4) {
      At(3) += d, At(5) += d;
      At(1) += firstMove, At(7) += firstMove;
    }
  }
  // Mid-points are reset to the middle of their corners, so straight sides stay straight whichever
  // handle was dragged.
  if (straightX) {
    At(2) = Mid(At(1), At(3));
    At(6) = Mid(At(5), At(7));
  }
  if (straightY) {
    At(4) = Mid(At(3), At(5));
    At(8) = Mid(At(7), At(1));
  }
  // The centre becomes the mean of handles 1–8. Handle 9 is placed a fifth of the 1–3 distance
  // away along the rotation, so the next rotation drag starts from the current angle.
  TPointD centre{0, 0};
  for (int i = 1; i <= 8; ++i) centre += (1.0 / 8) * At(i);
  At(0) = centre;
  const double reach = std::hypot(At(3).x - At(1).x, At(3).y - At(1).y) / 5;
  At(9) = centre + reach * Dir(rotation_);
}

// ---- the edit -----------------------------------------------------------------------------------

TStretchEdit::TStretchEdit(TCadLayout& layout, TMarkGroup& marked, TCadChainGroup& chains, TStretchHost& host,
                           const EngineRegistry& engines)
    : layout_(layout), marked_(marked), chains_(chains), host_(host), engines_(engines) {}

TStretchEdit::~TStretchEdit() = default;

TStretchStart TStretchEdit::Start(const TStretchSettings& settings, const std::string& mailDir) {
  // An edit already running is ended first, which records its step if it changed the drawing.
  // Nothing counts as marked when the mark group is empty and marked text has no extents.
  End();
  TBox marked;
  if (marked_.MemberCount() == 0 && !layout_.Text().Extents(true, marked)) return TStretchStart::NothingMarked;
  if (!engines_.IsAvailable(kVekStretch, 1)) {
    host_.ShowError(EngineErrorText(kEngineNotAvailable));
    return TStretchStart::NotAvailable;
  }
  // The mail box is kept for reading each run's result file.
  mailDir_ = mailDir;
  const std::string path = platform::JoinPath(mailDir, kMailStc);

  // The layers of the marking, in the order the export writes their groups.
  std::set<int> layers;
  marked_.ForEachMember([&](const TCadObj& e) { layers.insert(e.Layer()); });

  const TExportReport r = ExportMarked(layout_, marked_, chains_, path, false, layout_.Settings().chainTolerance);
  if (r.result != 0) {
    host_.ShowError("Cannot write " + path + ": " + r.message);
    return TStretchStart::CannotExport;
  }
  // Each exported group and the layer it came from: the first marked layer
  // of its name not taken yet, else the first layer of that name.
  sources_.clear();
  std::set<int> taken;
  // The file is read back to learn the groups' names. Example: marked entities on layers 2 and 5,
  // both named A, give two groups A; through `taken`, the first gets 2 and the second gets 5. A
  // name that no layer has gives −1. If the file cannot be read back, sources_ stays empty.
  TCommonReadResult back = LoadCommonFile(path, false);
  if (back.galaxy) {
    for (const auto& g : back.galaxy->Groups()) {
      int layer = -1;
      for (int l : layers) {
        const TCadGroup* lg = layout_.LayerAt(l);
        if (lg && !taken.count(l) && lg->Name() == g->Name) {
          layer = l;
          break;
        }
      }
      for (int l = 0; layer < 0 && l < layout_.LayerCount(); ++l)
        if (layout_.LayerAt(l)->Name() == g->Name) layer = l;
      if (layer >= 0) taken.insert(layer);
      sources_.emplace_back(g->Name, layer);
    }
  }

  // The first stretch runs at once with the envelope as set. Start reports Started whatever that
  // run returns.
  kept_ = settings;
  envelope_ = std::make_unique<TStretcher>(settings);
  produced_.reset();
  ran_ = changed_ = false;
  RunStretch();
  host_.EnvelopeChanged();
  return TStretchStart::Started;
}

void TStretchEdit::End() {
  // Without an edit nothing happens. changed_ is read before it is cleared, and the Stretch step
  // is recorded only when a run changed the drawing.
  if (!envelope_) return;
  // Gone before the step is recorded: recording may end the tool again.
  envelope_.reset();
  produced_.reset();
  sources_.clear();
  const bool changed = changed_;
  changed_ = ran_ = false;
  host_.EnvelopeChanged();
  if (changed) host_.RecordAction("Stretch");
}

bool TStretchEdit::Grip(TPointD p, double aperture) {
  if (!envelope_) return false;
  // The grip point is kept so that Follow can drag by the difference from the last pointer
  // position.
  last_ = p;
  return envelope_->Pick(p, aperture);
}

void TStretchEdit::Follow(TPointD p) {
  // This works only while a handle is held. Each call drags by the pointer's move since the
  // previous call.
  if (!envelope_ || envelope_->ActiveHandle() < 0) return;
  envelope_->Drag(p - last_);
  last_ = p;
  host_.EnvelopeChanged();
}

bool TStretchEdit::Release() {
  // The stretch is rerun only when a handle was actually held.
  if (!envelope_ || !envelope_->Release()) return false;
  RunStretch();
  host_.EnvelopeChanged();
  return true;
}

std::int32_t TStretchEdit::RunStretch() {
  // The four sides go to entry 1 of the stretch engine. Status 1 returns silently, and any other
  // nonzero status is shown. A result file that cannot be read is reported and gives 2. In all
  // these cases the drawing is left as it was.
  if (!envelope_) return kEngineNotAvailable;
  const auto edges = envelope_->Edges();
  const std::int32_t status =
      engines_.Call(kVekStretch, 1, StretchArgs{{edges[0].get(), edges[1].get(), edges[2].get(), edges[3].get()}});
  if (status != 0) {
    if (status != 1) host_.ShowError(EngineErrorText(status));
    return status;
  }
  const std::string path = platform::JoinPath(mailDir_, kMailSti);
  TCommonReadResult r = LoadCommonFile(path, true);
  if (r.result != 0 || !r.galaxy) {
    host_.ShowError("Cannot read " + path + ": " + (r.message.empty() ? CommonFileErrorText(r.error) : r.message));
    return 2;
  }
  // Each result group goes back to its source's layer (matched by name in
  // file order: the engine keeps the groups' order and names).
  std::vector<int> targets;
  // The search resumes just after the last match, so repeated names map to successive sources.
  // Example: sources (A, 2), (A, 5), (B, 1) and result groups A, A, B give targets 2, 5, 1. A
  // group with no match gets −1, which puts it in the current layer, and does not advance the
  // search.
  std::size_t next = 0;
  for (const auto& g : r.galaxy->Groups()) {
    int layer = -1;
    for (std::size_t j = next; j < sources_.size(); ++j) {
      if (sources_[j].first == g->Name) {
        layer = sources_[j].second;
        next = j + 1;
        break;
      }
    }
    targets.push_back(layer);
  }
  // The first run replaces the marking; every later one exactly what the
  // run before produced.
  if (!ran_) {
    layout_.DeleteMarked(marked_);
  } else if (produced_) {
    for (TCadObj* e : produced_->Items()) (void)layout_.RemoveEntity(e);
  }
  // The new entities are collected in produced_ so the next run can remove them. The import also
  // makes them the marking.
  produced_ = std::make_unique<TRefList>();
  ImportGalaxyIntoLayers(layout_, *r.galaxy, targets, marked_, produced_.get());
  ran_ = changed_ = true;
  host_.DrawingChanged();
  return status;
}

}  // namespace qm::exchange
