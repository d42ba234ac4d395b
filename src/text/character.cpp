/*
 * Places a font glyph on a quadrilateral and keeps the drawing entity for it in step. TCharacter
 * maps the glyph's contours and kerning outline from its unit box onto four corners with
 * BilinearMap. TCadChar owns that TCharacter and turns the mapped contours into line and arc
 * members. Each geometric edit moves the corners, calls MapToQuad, then RebuildMembers, which ends
 * in Reindex so the holding TCharIndex hears of the change. A character shown from a stored
 * outline has no glyph, so its members are moved directly instead of rebuilt.
 */
#include "text/character.h"

#include <algorithm>
#include <cmath>

#include "common/conics.h"
#include "geom/angles.h"
#include "model/arc.h"
#include "model/canvas.h"
#include "model/circle.h"
#include "model/line.h"
#include "model/shape_util.h"
#include "text/char_index.h"
#include "text/text_layout.h"

namespace qm::text {

namespace {

// Mapped contours stay connected: a start this close to the previous end is
// that end.
constexpr double kJoin = 0.001;

// Twice the signed area of triangle o, a, b: positive when b lies left of the direction o to a,
// zero when the three are collinear.
double Cross(TPointD o, TPointD a, TPointD b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

}  // namespace

// u runs along the bottom edge c[0] to c[1] and v up c[0] to c[3]; (0,0), (1,0), (1,1), (0,1) land
// on c[0] to c[3]. Example: on the square (0,0), (2,0), (2,2), (0,2), u = v = 0.5 gives (1,1).
TPointD BilinearMap(const std::array<TPointD, 4>& c, double u, double v) {
  const TPointD a = c[0];
  return {a.x + u * (1 - v) * (c[1].x - a.x) + u * v * (c[2].x - a.x) + v * (1 - u) * (c[3].x - a.x),
          a.y + u * (1 - v) * (c[1].y - a.y) + u * v * (c[2].y - a.y) + v * (1 - u) * (c[3].y - a.y)};
}

// ---- TCharacter ---------------------------------------------------------------------

TCharacter::TCharacter(const TCharParams& p, fonts::TFont* font, const FontRec& rec, std::uint16_t code)
    : fonts::TLetter(code, font), Rec(rec) {
  Height = p.height;
  Aspect = p.aspect;
  KernMode = p.kernMode;
  Slant = p.slant;
  Angle = p.angle;
  Rise = p.rise;
  CharSpace = p.charSpace;
  FieldNo = p.fieldNo;
  FontRef = font;
  if (font) {
    // A space never looks up a glyph; the weight is stored in hundreds, so Rec.Weight 4 asks for
    // 400.
    Glyph = code == 32 ? nullptr : font->GetLetter(code, Rec.Weight * 100, Rec.Italic != 0);
    // A code the font lacks becomes a space, so it takes the word-space width below.
    if (!Glyph) Code = 32;
  }
  // A space is wordSpace heights wide, scaled by the aspect: height 2, aspect 1, wordSpace 0.5
  // gives 1. A glyph width is in heights too.
  if (Code == 32)
    Width = static_cast<float>(p.height * p.aspect * p.wordSpace);
  else if (Glyph)
    Width = static_cast<float>(p.aspect * p.height * Glyph->Width);
  // The character's box at the origin, counter-clockwise from bottom left when Width is positive,
  // which is the order BilinearMap expects.
  const std::array<TPointD, 4> box{TPointD{0, 0}, TPointD{Width, 0}, TPointD{Width, p.height}, TPointD{0, p.height}};
  // Without a glyph there is nothing to map (characters read from a file
  // are made so, and take their corners next).
  if (Glyph)
    MapToQuad(box);
  else
    SetCornersUnmapped(box);
}

// Equal to the mean of all four corners.
TPointD TCharacter::CenterOf(const std::array<TPointD, 4>& c) {
  const TPointD bottom{(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2};
  const TPointD top{(c[2].x + c[3].x) / 2, (c[2].y + c[3].y) / 2};
  return {(bottom.x + top.x) / 2, (bottom.y + top.y) / 2};
}

// The axis-aligned bounds of the four corners, which also serve as the entity's extents.
void TCharacter::UpdateBox() {
  BoxMin = BoxMax = Corners[0];
  for (const TPointD& p : Corners) {
    BoxMin = {std::min(BoxMin.x, p.x), std::min(BoxMin.y, p.y)};
    BoxMax = {std::max(BoxMax.x, p.x), std::max(BoxMax.y, p.y)};
  }
}

// Contours stay as they were until EnsureMapped maps them.
void TCharacter::SetCornersUnmapped(const std::array<TPointD, 4>& corners) {
  Corners = corners;
  Center = CenterOf(corners);
  UpdateBox();
  mapped_ = false;
}

void TCharacter::MapToQuad(const std::array<TPointD, 4>& corners) {
  Corners = corners;
  Center = CenterOf(corners);
  UpdateBox();
  mapped_ = true;
  Contours.clear();
  KernOutline.clear();
  // Without a glyph the cleared Contours and KernOutline stay empty.
  if (!Glyph) return;
  auto map = [&](TPointD p) { return BilinearMap(corners, p.x, p.y); };
  for (const auto& src : Glyph->Contours) {
    auto chain = std::make_unique<fonts::TChain>();
    // A far-away start, so the first segment of each contour is never snapped.
    TPointD prevEnd{FarValue, FarValue};
    for (const auto& e : src->Elements) {
      TPointD s, c, en;
      double w;
      e->GetGeometry(s, c, en, w);
      TPointD ms = map(s);
      // Rounding in the map can leave a start slightly off the previous end; snapping keeps the
      // chain closed when it is turned into members.
      if (std::fabs(ms.x - prevEnd.x) < kJoin && std::fabs(ms.y - prevEnd.y) < kJoin) ms = prevEnd;
      // A weight of FarValue marks a straight segment, whose end point comes back in c.
      if (w == FarValue) {
        const TPointD me = map(c);
        chain->AddSegment(1, ms, me, {}, FarValue);
        // The next start is compared with the end the chain stored, not with the mapped point.
        prevEnd = chain->Elements.back()->GetEndPoint();
      } else {
        const TPointD mc = map(c), me = map(en);
        // Curved segments are rebuilt with a weight recomputed from the mapped control points.
        chain->AddSegment(3, ms, mc, me, fonts::WeightRule(ms, mc, me));
        prevEnd = chain->Elements.back()->GetEndPoint();
      }
    }
    Contours.push_back(std::move(chain));
  }
  for (const fonts::TLine& l : Glyph->KernOutline) KernOutline.emplace_back(map(l.GetStartPoint()), map(l.GetEndPoint()));
}

// ---- TCadChar -----------------------------------------------------------------------

TCadChar::TCadChar(std::int16_t layer, TBaseLine* line, const TCharParams& p, fonts::TFont* font, const FontRec& rec,
                   std::uint16_t code, std::uint16_t flags)
    : TCadNonShape(layer, nullptr, flags, FarValue, FarValue, -FarValue, -FarValue),
      line_(line),
      character_(p, font, rec, code) {}

namespace {

// wordSpace is not among the copied fields; the copy constructor overwrites the width it would
// give.
TCharParams ParamsOf(const TCharacter& o) {
  TCharParams p;
  p.fieldNo = o.FieldNo;
  p.kernMode = o.KernMode;
  p.charSpace = o.CharSpace;
  p.rise = o.Rise;
  p.angle = o.Angle;
  p.slant = o.Slant;
  p.aspect = o.Aspect;
  p.height = o.Height;
  return p;
}

}  // namespace

// Built with a null font so no glyph is looked up; the glyph, font and width are copied afterwards
// and mapped onto the original's corners.
TCadChar::TCadChar(const TCadChar& other)
    : TCadNonShape(other),
      line_(other.line_),
      character_(ParamsOf(other.character_), nullptr, other.character_.Rec, other.character_.Code),
      storedOutline_(other.storedOutline_) {
  const TCharacter& o = other.character_;
  character_.Glyph = o.Glyph;
  character_.FontRef = o.FontRef;
  character_.Font = o.Font;
  character_.Width = o.Width;
  character_.MapToQuad(o.Corners);
  // The copy starts with no flags and, with index_ left null, is held by no index.
  SetFlags(0);
  for (const auto& m : other.members_) {
    auto c = m->Clone();
    c->SetOwner(this);
    members_.push_back(std::move(c));
  }
  // The entity points take the box of the copied corners.
  StorePoints(character_.BoxMin, character_.BoxMax);
}

TCadChar::~TCadChar() {
  if (index_) index_->Removing(*this);
  // Members are detached from their owner before the vector destroys them.
  for (auto& m : members_) m->SetOwner(nullptr);
}

void TCadChar::Reindex() {
  if (index_) index_->Changed(*this);
}

// Unlike GetExtents, this includes members that stick out of the corners' box.
TBox TCadChar::DrawnBox() const {
  TBox b{character_.BoxMin, character_.BoxMax};
  for (const auto& m : members_) b = MergeBoxes(b, m->GetExtents());
  return b;
}

// Null for a character not placed in a line of a paragraph of a text.
const ModelSettings* TCadChar::OwnSettings() const {
  if (!line_ || !line_->Paragraph || !line_->Paragraph->Text) return nullptr;
  return &line_->Paragraph->Text->Settings();
}

std::unique_ptr<TCadObj> TCadChar::Clone() const { return std::unique_ptr<TCadObj>(new TCadChar(*this)); }

// Any previous members are destroyed; the new ones are owned and point back at this character.
void TCadChar::AdoptMembers(std::vector<std::unique_ptr<TCadObj>> members) {
  members_ = std::move(members);
  for (auto& m : members_) m->SetOwner(this);
  Reindex();
}

void TCadChar::RebuildMembers() {
  StorePoints(character_.BoxMin, character_.BoxMax);
  // A stored outline keeps its members, which the transforms move themselves.
  if (storedOutline_) {
    Reindex();
    return;  // the stored outline is all there is
  }
  character_.EnsureMapped();
  members_.clear();
  // New members are visible and carry the character's mark, nothing else.
  const std::uint16_t flags = static_cast<std::uint16_t>(ofVisible | (Flags() & ofMarked));
  for (const auto& chain : character_.Contours) {
    for (const auto& e : chain->Elements) {
      TPointD s, c, en;
      double w;
      e->GetGeometry(s, c, en, w);
      // A straight segment becomes one line from s to c.
      if (w == FarValue) {
        members_.push_back(std::make_unique<TCadLine>(Layer(), this, flags, s, c));
        continue;
      }
      // A conic becomes lines and arcs with bulges at coarse precision.
      for (const TFittedSpan& sp :
           ConicToArcs(Vec3d{s.x, s.y, 0}, Vec3d{c.x, c.y, 0}, Vec3d{en.x, en.y, 0}, w, TConicPrecision::Coarse)) {
        if (sp.line)
          members_.push_back(std::make_unique<TCadLine>(Layer(), this, flags, sp.p1, sp.p2));
        else
          members_.push_back(std::make_unique<TCadArc>(Layer(), this, flags, sp.p1, sp.p2, sp.bulge));
      }
    }
  }
  Reindex();
}

void TCadChar::Refresh() {
  // Remaps on the current corners, e.g. after the glyph pointer changed.
  character_.MapToQuad(character_.Corners);
  RebuildMembers();
}

void TCadChar::SetCorners(std::array<TPointD, 4> was, const std::array<TPointD, 4>& corners) {
  if (storedOutline_) {
    // No glyph to map: the stored outline follows a pure shift.
    const TPointD d{corners[0].x - was[0].x, corners[0].y - was[0].y};
    // The stored outline moves only when all four corners moved by the same d; example: every
    // corner shifted by (2,3) moves the members by (2,3), while a rotation or scale leaves them
    // where they are.
    bool shift = true;
    for (int k = 1; k < 4; ++k)
      shift = shift && std::fabs(corners[k].x - was[k].x - d.x) < 1e-9 &&
              std::fabs(corners[k].y - was[k].y - d.y) < 1e-9;
    if (shift)
      for (auto& m : members_) m->Move(d.x, d.y);
  }
  // RebuildMembers then returns early for a stored outline.
  character_.MapToQuad(corners);
  RebuildMembers();
}

bool TCadChar::HitTest(TPointD p) const {
  const auto& c = character_.Corners;
  // Inside a convex quadrilateral of either orientation: the same side of
  // every edge.
  bool pos = false, neg = false;
  for (int k = 0; k < 4; ++k) {
    // A point on an edge gives zero and sets neither flag, so boundary points count as inside.
    const double s = Cross(c[k], c[(k + 1) % 4], p);
    pos = pos || s > 0;
    neg = neg || s < 0;
  }
  // Only a point found on both sides of some edges is outside.
  return !(pos && neg);
}

void TCadChar::Draw(TCanvas& canvas, std::int16_t mode, std::int16_t fill) {
  Pen& buffer = canvas.PenOf(Surface::Buffer);
  // Characters with a positive FieldNo draw with a pen three wide.
  const int width = character_.FieldNo > 0 ? 3 : 1;
  buffer.width = width;
  const bool marked = character_.Marked != 0;
  for (auto& m : members_) {
    const std::uint16_t saved = m->Flags();
    // Members draw as a preview and with the character's mark; their own flags are restored
    // afterwards.
    m->SetFlags(static_cast<std::uint16_t>(ofPreview | (marked ? ofMarked : 0)));
    // Set again before each member, so a width one member's drawing leaves on the buffer pen is
    // not carried to the next.
    buffer.width = width;
    m->Draw(canvas, mode, fill);
    m->SetFlags(saved);
  }
  buffer.width = 1;
}

// Only the corners' box; DrawnBox adds the members.
TBox TCadChar::GetExtents() const { return {character_.BoxMin, character_.BoxMax}; }

// The character, its glyph instance and its members share one mark state.
void TCadChar::Mark() {
  SetFlag(ofMarked, true);
  character_.Marked = 1;
  for (auto& m : members_) m->SetFlag(ofMarked, true);
}

void TCadChar::Unmark() {
  SetFlag(ofMarked, false);
  character_.Marked = 0;
  for (auto& m : members_) m->SetFlag(ofMarked, false);
}

void TCadChar::SetVisited() {
  SetFlag(ofVisited, true);
  for (auto& m : members_) m->SetFlag(ofVisited, true);
}

void TCadChar::ClearVisited() {
  SetFlag(ofVisited, false);
  for (auto& m : members_) m->SetFlag(ofVisited, false);
}

double TCadChar::DistanceTo(TPointD p) const {
  if (HitTest(p)) return 0;
  double best = FarValue;
  for (const auto& m : members_) best = std::min(best, m->DistanceTo(p));
  // With no members the distance is to the centre instead.
  if (members_.empty()) best = Distance(p, character_.Center);
  return best;
}

bool TCadChar::InFrame(const TCanvas& frame, bool entirely) const {
  const auto& c = character_.Corners;
  if (entirely) {
    for (const TPointD& p : c)
      if (!frame.PointInBand(p)) return false;
    return true;
  }
  TBox band;
  // A band lying wholly inside the character has a band-box corner inside the quadrilateral.
  if (frame.BandBox(band) && (HitTest(band.Min) || HitTest(band.Max))) return true;
  for (const TPointD& p : c)
    if (frame.PointInBand(p)) return true;
  // For an unrotated character this is its centre, which catches a band crossing the middle
  // without touching a corner.
  return frame.PointInBand({(c[0].x + c[1].x) / 2, (c[0].y + c[2].y) / 2});
}

// Scaling before moving gives p × factor + (dx, dy).
void TCadChar::Transform(double dx, double dy, double factor) {
  Scale(0, 0, factor);
  Move(dx, dy);
}

void TCadChar::Move(double dx, double dy) {
  TCharacter& ch = character_;
  for (TPointD& p : ch.Corners) p = {p.x + dx, p.y + dy};
  ch.MapToQuad(ch.Corners);
  // A stored outline is not rebuilt, so its members move by the same offset.
  if (storedOutline_)
    for (auto& m : members_) m->Move(dx, dy);
  RebuildMembers();
}

void TCadChar::Rotate(double cx, double cy, double angle) {
  TCharacter& ch = character_;
  for (TPointD& p : ch.Corners) p = shape::RotateAbout(p, cx, cy, angle);
  // Angle follows the corners so the next placement keeps the rotation.
  ch.Angle += angle;
  ch.MapToQuad(ch.Corners);
  if (storedOutline_)
    for (auto& m : members_) m->Rotate(cx, cy, angle);
  RebuildMembers();
}

void TCadChar::Scale(double cx, double cy, double factor) {
  TCharacter& ch = character_;
  for (TPointD& p : ch.Corners) p = shape::ScaleAbout(p, cx, cy, factor);
  // Width and rise scale with the height, so the next placement keeps the
  // scaled proportions; a negative factor turns the character half round.
  const double f = std::fabs(factor);
  ch.Height *= f;
  ch.Width = static_cast<float>(ch.Width * f);
  ch.Rise *= f;
  // Example: factor -2 doubles Height, Width and Rise and adds half a turn to Angle.
  if (factor < 0) ch.Angle += Pi;
  ch.MapToQuad(ch.Corners);
  if (storedOutline_)
    for (auto& m : members_) m->Scale(cx, cy, factor);
  RebuildMembers();
}

void TCadChar::Mirror(double x1, double y1, double x2, double y2) {
  TCharacter& ch = character_;
  for (TPointD& p : ch.Corners) p = MirrorPoint(p, x1, y1, x2, y2);
  // The parameters follow the corners: placing the character again gives
  // the mirrored quad (the negative aspect swaps the corners back).
  const double phi = std::atan2(y2 - y1, x2 - x1);
  // Reflecting a direction about a line at phi gives 2 phi - Angle; the half turn with the negated
  // aspect keeps the letters running the mirrored way. Example: mirror about the x axis with Angle
  // 0 gives -Pi.
  ch.Angle = 2 * phi - ch.Angle - Pi;
  ch.Slant = -ch.Slant;
  ch.Aspect = -ch.Aspect;
  ch.Width = -ch.Width;
  ch.MapToQuad(ch.Corners);
  if (storedOutline_)
    for (auto& m : members_) m->Mirror(x1, y1, x2, y2);
  RebuildMembers();
}

// Members take whatever layer the base class leaves the character on.
void TCadChar::LayerRemoved() {
  TCadObj::LayerRemoved();
  for (auto& m : members_) m->SetLayer(Layer());
}

}  // namespace qm::text
