// quillmar-cli info: what a drawing holds, as text or JSON.
#include <cmath>
#include <cstdio>

#include "app/cli/drawing_summary.h"
#include "app/cli/text_summary.h"
#include "app/cli/verbs.h"
#include "app/json.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "platform/codepage.h"

namespace qm::cli {

namespace {

std::string Num(double v) { return app::JsonNumber(v); }

// A name of the drawing as UTF-8: the program writes names in UTF-8, older
// drawings hold single-byte Windows-1252 text.
std::string Text(std::string_view name) { return platform::AnyTextToUtf8(name); }

// "[xmin, ymin, xmax, ymax]", or null for nothing (visible) to measure.
void Extent(app::TJsonWriter& j, bool any, const TBox& b) {
  if (any) j.BeginArray().Number(b.Min.x).Number(b.Min.y).Number(b.Max.x).Number(b.Max.y).End();
  else j.Null();
}

void Point(app::TJsonWriter& j, const TPointD& p) { j.BeginArray().Number(p.x).Number(p.y).End(); }

const char* KindOf(const TCadObj& e) {
  if (TagCast<TCadArc>(&e)) return "arc";
  if (TagCast<TCadCirc>(&e)) return "circle";
  if (TagCast<TCadLine>(&e)) return "line";
  return "other";
}

}  // namespace

int RunInfo(const Options& opts, std::ostream& out, std::ostream& err) {
  if (opts.positional.size() != 1) {
    err << "quillmar-cli info: expected one drawing file\n";
    return kExitUsage;
  }
  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  TLoadedDrawing d;
  if (!LoadForVerb("info", opts.positional[0], d, err)) return kExitFailure;
  const TVerbText text = LoadVerbText("info", opts.positional[0], opts, config.Record(), config.model, d, err);
  char version[16];
  std::snprintf(version, sizeof version, "%.2f", static_cast<double>(d.version));
  // The layer that becomes current when the drawing is opened.
  const int active = EffectiveActiveLayer(d);
  // End points that meet no other within the chain tolerance: a contour
  // that is meant to be closed but is not shows here before it is engraved.
  // The layers go into a layout, as when the drawing is opened.
  const std::size_t layerCount = d.layers.size();
  TCadLayout layout;
  layout.SetSettings(&config.model);
  for (auto& layer : d.layers) layout.AdoptLayer(std::move(layer));
  const std::size_t openEnds = CountOpenEnds(layout);
  if (!opts.Has("json")) {
    out << "version " << version << ", " << layerCount << " layers, active layer " << active << ", "
        << openEnds << " open ends\n";
    for (int i = 0; i < layout.LayerCount(); ++i) {
      const TCadGroup& g = *layout.LayerAt(i);
      out << "layer " << i << " \"" << Text(g.Name()) << "\" colour " << g.ColorIndex()
          << (g.IsVisible() ? "" : " hidden") << ", " << g.MemberCount() << " entities\n";
      for (const TCadObj* e : g.Members()) {
        out << "  " << KindOf(*e) << " #" << e->Id() << " (" << Num(e->P1().x) << ", " << Num(e->P1().y) << ")";
        if (const auto* c = TagCast<TCadCirc>(e)) out << " r " << Num(c->Radius());
        else out << " (" << Num(e->P2().x) << ", " << Num(e->P2().y) << ")";
        if (const auto* a = TagCast<TCadArc>(e)) out << " bulge " << Num(a->Bulge());
        out << " flags 0x" << std::hex << e->Flags() << std::dec << "\n";
      }
    }
    if (text.text->CharacterCount() > 0) {
      out << "text: " << text.text->CharacterCount() << " characters\n";
      WriteTextLines(out, text);
    }
    WriteStackLines(out, d.stack);
    return kExitOk;
  }
  app::TJsonWriter j(out);
  j.BeginObject("\n  ").Key("version").Raw(version).Key("activeLayer").Integer(active);
  j.Key("droppedEntities").Integer(d.droppedEntities).Key("openEnds").Integer(openEnds);
  {
    TBox all;
    const bool any = layout.RecalcExtents(false, all);
    j.Key("extent");
    Extent(j, any, all);
  }
  j.Key("layers").BeginArray("\n    ");
  for (int i = 0; i < layout.LayerCount(); ++i) {
    const TCadGroup& g = *layout.LayerAt(i);
    j.BeginObject().Key("index").Integer(i).Key("name").String(g.Name()).Key("colorIndex").Integer(g.ColorIndex());
    j.Key("visible").Bool(g.IsVisible()).Key("entityCount").Integer(g.MemberCount());
    TBox extent;
    const bool any = layout.LayerAt(i)->RecalcExtents(false, &extent);
    j.Key("extent");
    Extent(j, any && g.MemberCount() > 0, extent);
    j.Break("\n     ").Key("entities").BeginArray("\n       ");
    for (const TCadObj* e : g.Members()) {
      j.BeginObject().Key("kind").String(KindOf(*e)).Key("id").Integer(e->Id()).Key("flags").Integer(e->Flags());
      j.Key("p1");
      Point(j, e->P1());
      if (const auto* c = TagCast<TCadCirc>(e)) {
        j.Key("radius").Number(c->Radius());
      } else {
        j.Key("p2");
        Point(j, e->P2());
      }
      if (const auto* a = TagCast<TCadArc>(e)) {
        j.Key("bulge").Number(a->Bulge());
        // The arc's circle, when it has one (a flat arc is drawn as its chord).
        if (TArcRec rec; a->GetArcData(rec)) {
          j.Key("center");
          Point(j, rec.Center);
          j.Key("radius").Number(std::fabs(rec.Radius));
        }
      }
      j.End();
    }
    j.End("\n     ").End();
  }
  j.End("\n  ");
  WriteTextJson(j, d, text);
  j.Key("stack");
  WriteStackJson(j, d.stack);
  j.End("\n");
  out << "\n";
  return kExitOk;
}

}  // namespace qm::cli
