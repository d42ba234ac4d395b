/*
 * TStretchTool adapts an exchange::TStretchEdit to the workspace. The edit is built over the
 * layout, the mark and chain groups and the engines, with the tool itself as its host. The
 * constructor registers an overlay that draws the envelope only while the edit has one. The view's
 * presses reach the edit through Grip, Follow and Release. The edit calls back through the host
 * methods to show errors, redraw and record actions. WriteEnvelopeJson reports the handles,
 * rotation and modes.
 */
#include "app/stretch_command.h"

#include <cmath>
#include <ostream>

#include "app/json.h"
#include "app/workspace.h"
#include "exchange/engines.h"
#include "model/canvas.h"
#include "model/layout.h"
#include "view/open_canvas.h"

namespace qm::app {

namespace {

constexpr platform::Rgb kEnvelopeColour{255, 0, 0};
constexpr int kHandleRadiusPixels = 5;

// Drawn with an exclusive-or pen: drawing it twice removes it.
void DrawEnvelope(view::TOpenCanvas& v, const exchange::TStretcher& env) {
  Pen& pen = v.PenOf(Surface::Screen);
  const Pen saved = pen;
  pen = Pen{kEnvelopeColour, 1, PenStyle::Solid, PenMode::Xor};
  auto line = [&](TPointD a, TPointD b) {
    const view::TPixelPoint p = v.WorldToPixel(a), q = v.WorldToPixel(b);
    v.DrawPixelLine(Surface::Screen, p.x, p.y, q.x, q.y);
  };
  // Each edge arrives as a polyline, and consecutive points are joined.
  for (const auto& edge : env.EdgePolylines())
    for (std::size_t i = 0; i + 1 < edge.size(); ++i) line(edge[i], edge[i + 1]);
  // Handles 0 and 9 are also joined by a straight line.
  line(env.Handle(0), env.Handle(9));
  constexpr int kSteps = 16;
  // Each handle is drawn as a 16-sided circle of radius 5 pixels around its screen position.
  for (const TPointD& h : env.Handles()) {
    const view::TPixelPoint c = v.WorldToPixel(h);
    for (int i = 0; i < kSteps; ++i) {
      // For i = 4 the angle a0 is TwoPi·4/16 = π/2, giving the pixel (c.x, c.y − 5).
      const double a0 = TwoPi * i / kSteps, a1 = TwoPi * (i + 1) / kSteps;
      v.DrawPixelLine(Surface::Screen, c.x + static_cast<int>(std::lround(kHandleRadiusPixels * std::cos(a0))),
                      c.y - static_cast<int>(std::lround(kHandleRadiusPixels * std::sin(a0))),
                      c.x + static_cast<int>(std::lround(kHandleRadiusPixels * std::cos(a1))),
                      c.y - static_cast<int>(std::lround(kHandleRadiusPixels * std::sin(a1))));
    }
  }
  pen = saved;
}

}  // namespace

TStretchTool::TStretchTool(TWorkspace& ws)
    : ws_(ws),
      edit_(ws.Layout(), ws.Document().MarkGroup(), ws.Document().ChainGroup(), *this, ws.Engines()) {
  ws_.View().SetOverlay(view::Overlay::StretchTool, [this](view::TOpenCanvas& v) {
    if (const exchange::TStretcher* env = edit_.Envelope()) DrawEnvelope(v, *env);
  });
}

TStretchTool::~TStretchTool() { ws_.View().SetOverlay(view::Overlay::StretchTool, {}); }

exchange::TStretchSettings TStretchTool::Defaults() const {
  TBox marked = EmptyBox;
  // When the recalculation fails, the marked box is EmptyBox.
  if (!ws_.Layout().RecalcExtentsWithText(true, marked)) marked = EmptyBox;
  return exchange::StretchDefaults(marked, edit_.Kept());
}

exchange::TStretchSettings TStretchTool::Defaults(exchange::TEnvelopeShape shape) const {
  TBox marked = EmptyBox;
  if (!ws_.Layout().RecalcExtentsWithText(true, marked)) marked = EmptyBox;
  // The shape is overridden on a copy, so the edit's kept choices stay as they were.
  exchange::TStretchSettings kept = edit_.Kept();
  kept.shape = shape;
  return exchange::StretchDefaults(marked, kept);
}

exchange::TStretchStart TStretchTool::Run(const exchange::TStretchSettings& settings) {
  return edit_.Start(settings, ws_.MailDir());
}

void TStretchTool::End() { edit_.End(); }

bool TStretchTool::Grip(TPointD p, double aperture) { return edit_.Grip(p, aperture); }

void TStretchTool::Follow(TPointD p) { edit_.Follow(p); }

// The last position is followed before releasing, so the release acts on where the press ended.
void TStretchTool::Release(TPointD p) {
  edit_.Follow(p);
  edit_.Release();
}

void TStretchTool::ShowError(std::string_view text) { ws_.Host().ShowError(text); }

void TStretchTool::DrawingChanged() {
  ws_.Layout().UpdateExtents();
  ws_.Drafting().FrameMarked();
  ws_.Redraw();
  ws_.Host().RefreshLayerTabs();
}

void TStretchTool::EnvelopeChanged() { ws_.View().Refresh(); }

void TStretchTool::RecordAction(std::string_view name) {
  ws_.Actions().RecordAction(name);
  ws_.Host().CommandsChanged();
}

void WriteEnvelopeJson(std::ostream& o, const exchange::TStretcher& env) {
  // Both tables are indexed by the enum's integer value, so their order must match the enums'
  // order.
  static constexpr const char* kHandleModes[] = {"free", "follow", "mirror"};
  static constexpr const char* kEdgeModes[] = {"arcs-xy", "arcs-x", "arcs-y", "lines"};
  TJsonWriter j(o);
  j.BeginObject().Key("handles").BeginArray();
  for (int i = 0; i < exchange::TStretcher::kHandles; ++i)
    j.BeginArray().Number(env.Handle(i).x).Number(env.Handle(i).y).End();
  j.End().Key("rotation").Number(env.Rotation());
  j.Key("handleMode").String(kHandleModes[static_cast<int>(env.HandleMode())]);
  j.Key("edgeMode").String(kEdgeModes[static_cast<int>(env.EdgeMode())]).End();
  o << "\n";
}

}  // namespace qm::app
