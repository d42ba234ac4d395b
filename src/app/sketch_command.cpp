/*
 * The sketcher tool owns a gen::TSketch only while it is shown, draws it through a view overlay
 * registered in the constructor and removed in the destructor, and passes the view's clicks and
 * moves to it. Hiding finishes the sketch into a galaxy and hands it over. A galaxy with any
 * children is written to the mail box's sketch file and imported from there, or imported from
 * memory when the write fails. AfterImport then shows the active layer, keeps its name, redraws
 * and records one "Sketcher" action. WriteSketchJson reports the sketch's settings and chains,
 * keeping the trailing rubber element apart from the finished ones.
 */
#include "app/sketch_command.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/measure_command.h"
#include "app/workspace.h"
#include "common/mailbox_file.h"
#include "exchange/mailbox_exchange.h"
#include "model/group.h"
#include "model/layout.h"
#include "platform/palette.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"

namespace qm::app {

namespace {

// Draws the common geometry's polylines on the view's screen surface.
class TSketchView final : public TCommonView {
 public:
  // Adapts the open canvas to TCommonView, so the sketch group's own DrawOnCanvas paints straight
  // onto the screen surface with whatever pen is current.
  explicit TSketchView(view::TOpenCanvas& v) : v_(v) {}
  // Joins consecutive points, so count points give count-1 segments; a count of 0 or 1 draws
  // nothing.
  void Polyline(const TPointD* points, std::size_t count) override {
    for (std::size_t i = 0; i + 1 < count; ++i) {
      const view::TPixelPoint a = v_.WorldToPixel(points[i]), b = v_.WorldToPixel(points[i + 1]);
      v_.DrawPixelLine(Surface::Screen, a.x, a.y, b.x, b.y);
    }
  }
  // Twice the canvas's pixel size, so the step follows the zoom.
  double StepLength() const override { return 2 * v_.PixelSize(); }

 private:
  view::TOpenCanvas& v_;
};

// The screen pen is saved and put back afterwards, so the overlay's colour and mode do not leak
// into later drawing on that surface.
void DrawSketch(view::TOpenCanvas& v, const gen::TSketch& sketch) {
  Pen& pen = v.PenOf(Surface::Screen);
  const Pen saved = pen;
  const auto& palette = platform::DefaultPalette();
  // The colour index wraps around the palette: index 18 on a 16-entry palette takes entry 2. An
  // empty palette falls back to black.
  const platform::Rgb colour = palette.empty() ? platform::Rgb{0, 0, 0}
                                               : palette[static_cast<std::size_t>(sketch.Colour()) % palette.size()];
  pen = Pen{colour, 1, PenStyle::Solid, PenMode::Copy};
  TSketchView view(v);
  sketch.Group().DrawOnCanvas(view);
  pen = saved;
}

// Only x and y are written, as single-precision numbers; z is dropped.
void WritePoint(TJsonWriter& j, const Vec3f& p) { j.BeginArray().Single(p.x).Single(p.y).End(); }

void WriteElement(TJsonWriter& j, const TCommonGraphObj& e) {
  j.BeginObject();
  const bool arc = e.ClassKind() == kCommonArc;
  j.Key("kind").String(arc ? "arc" : "line").Key("start");
  WritePoint(j, e.GetStart());
  j.Key("end");
  WritePoint(j, e.GetEnd());
  // Arcs also carry their bulge. Center and radius are written only when Geometry can derive them,
  // and are null otherwise.
  if (arc) {
    const auto& a = static_cast<const TCommonArc&>(e);
    j.Key("bulge").Single(a.Bulge);
    TArcRec rec;
    if (a.Geometry(rec)) {
      j.Key("center").BeginArray().Number(rec.Center.x).Number(rec.Center.y).End();
      j.Key("radius").Number(rec.Radius);
    } else {
      j.Key("center").Null().Key("radius").Null();
    }
  }
  j.End();
}

}  // namespace

TSketchTool::TSketchTool(TWorkspace& ws) : ws_(ws) {
  // The overlay lambda captures this, which is why the destructor replaces it with an empty
  // function.
  ws_.View().SetOverlay(view::Overlay::Sketch, [this](view::TOpenCanvas& v) {
    if (sketch_) DrawSketch(v, *sketch_);
  });
}

TSketchTool::~TSketchTool() { ws_.View().SetOverlay(view::Overlay::Sketch, {}); }

// Refreshes the view first, then calls the change callback if one is set.
void TSketchTool::Changed() {
  ws_.View().Refresh();
  if (changed_) changed_();
}

// Asking for the state it already has does nothing and answers false. Showing never imports
// anything, so it also answers false.
bool TSketchTool::SetShown(bool shown) {
  if (shown == Shown()) return false;
  if (shown) {
    // Measuring and sketching share the mouse: measuring ends.
    ws_.Measure().SetActive(false);
    sketch_ = std::make_unique<gen::TSketch>(ws_.CurrentColor());
    Changed();
    return false;
  }
  // sketch_ is cleared before the hand-over, so the redraw inside the import finds no sketch for
  // the overlay and Shown() already answers false.
  std::unique_ptr<TCommonGalaxy> galaxy = sketch_->Finish();
  sketch_.reset();
  const bool imported = HandOver(*galaxy);
  Changed();
  ws_.Host().CommandsChanged();
  return imported;
}

bool TSketchTool::HandOver(const TCommonGalaxy& galaxy) {
  bool any = false;
  // Stops testing at the first group with children. A sketch with no elements writes no file and
  // imports nothing.
  for (const auto& g : galaxy.Groups()) any = any || g->Root().ChildCount() > 0;
  if (!any) return false;
  const std::string path = ws_.MailDir() + "/" + std::string(exchange::kMailSkt);
  // A return of 0 from SaveCommonFile means the file was written; the import then goes through the
  // mail file like any other mail sketch.
  if (SaveCommonFile(path, &galaxy) == 0) return ImportMailSketch();
  ws_.Host().ShowError("Cannot write " + path + ": the sketch is taken over directly");
  // Taken before the import, because the import may rename the active layer.
  const TLayerName before = NameOfActiveLayer(ws_.Layout());
  return AfterImport(before, exchange::ImportGalaxy(ws_.Layout(), galaxy, ws_.Document().MarkGroup()).imported);
}

TSketchTool::TLayerName TSketchTool::NameOfActiveLayer(TCadLayout& layout) {
  const TCadGroup* layer = layout.CurrentLayer();
  // With no active layer the name is empty and the pointer null, so AfterImport finds nothing to
  // restore.
  return {layer, layer ? layer->Name() : std::string()};
}

bool TSketchTool::ImportMailSketch() {
  const std::string path = ws_.MailDir() + "/" + std::string(exchange::kMailSkt);
  const TLayerName before = NameOfActiveLayer(ws_.Layout());
  const exchange::TImportReport r = exchange::ImportCommonFile(ws_.Layout(), path, ws_.Document().MarkGroup());
  // The file is removed whether or not the import succeeded.
  std::remove(path.c_str());
  return AfterImport(before, r.imported);
}

bool TSketchTool::AfterImport(const TLayerName& before, bool imported) {
  if (!imported) return false;
  TCadLayout& layout = ws_.Layout();
  if (TCadGroup* layer = layout.CurrentLayer()) {
    layer->Show();
    // The layer rule may rename the active layer: it keeps its name.
    if (layer == before.layer) layer->SetName(before.name);
  }
  layout.UpdateExtents();
  ws_.Drafting().FrameMarked();
  ws_.Redraw();
  ws_.Actions().RecordAction("Sketcher");
  ws_.Host().RefreshLayerTabs();
  return true;
}

bool TSketchTool::Extent(TBox& box) const {
  TPointD a, b;
  if (!sketch_ || !sketch_->Extent(a, b)) return false;
  box = {{a.x, a.y}, {b.x, b.y}};
  return true;
}

void ZoomAllWithSketch(TWorkspace& ws) {
  TBox sketch;
  // Without a sketcher or with an empty sketch, ZoomAll gets a null box and uses only the
  // drawing's extents.
  const bool withSketch = ws.SketcherIfAny() && ws.SketcherIfAny()->Extent(sketch);
  view::ZoomAll(ws.View(), ws.Layout(), withSketch ? &sketch : nullptr);
}

void TSketchTool::Click(TPointD p) {
  if (!sketch_) return;
  // A click changes the sketch, so Changed also informs the form.
  sketch_->Click(p);
  Changed();
}

void TSketchTool::Move(TPointD p) {
  if (!sketch_) return;
  // A move only refreshes the view: the rubber follows the mouse without notifying the form.
  sketch_->Move(p);
  ws_.View().Refresh();
}

void WriteSketchJson(TJsonWriter& j, const TSketchTool& tool) {
  const gen::TSketch* s = tool.Sketch();
  j.BeginObject().Key("shown").Bool(s != nullptr);
  // A hidden sketcher writes just {"shown": false, "chains": []}.
  if (!s) {
    j.Key("chains").BeginArray().End().End();
    return;
  }
  j.Key("mode").String(s->Mode() == gen::TSketchMode::Line ? "line" : "arc");
  j.Key("arcKind").String(s->ArcKind() == gen::TSketchArcKind::Tangent ? "tangent" : "corner");
  j.Key("tangentEnabled").Bool(s->TangentEnabled()).Key("snap5").Bool(s->Snap5());
  j.Key("colorIndex").Integer(s->Colour()).Key("chains").BeginArray();
  for (const auto& chain : s->Group().Root().Children()) {
    // While a chain has a rubber, its last entity is the rubber. The element loop stops one short:
    // with 3 entities it writes indices 0 and 1, and index 2 goes under "rubber".
    const bool rubber = s->HasRubber(*chain);
    const bool current = chain.get() == s->Current();
    j.BeginObject().Key("closed").Bool(gen::TSketch::IsShapeClosed(*chain, rubber));
    j.Key("current").Bool(current).Key("elements").BeginArray();
    const auto& list = chain->Entities();
    for (std::size_t i = 0; i + (rubber ? 1 : 0) < list.size(); ++i) WriteElement(j, *list[i]);
    j.End().Key("rubber");
    if (rubber) {
      const gen::TSketchRubber r = s->Rubber();
      const TCommonGraphObj& e = *list.back();
      j.BeginObject().Key("kind").String(r.arc ? "arc" : "line").Key("start");
      WritePoint(j, e.GetStart());
      j.Key("end");
      WritePoint(j, e.GetEnd());
      j.Key("clicks").Integer(r.clicks).End();
    } else {
      j.Null();
    }
    j.End();
  }
  j.End().End();
}

}  // namespace qm::app
