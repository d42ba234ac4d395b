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

// A name as a JSON string.
std::string Json(std::string_view name) { return app::JsonString(name); }

// "[xmin, ymin, xmax, ymax]", or null for nothing (visible) to measure.
std::string ExtentJson(bool any, const TBox& b) {
  if (!any) return "null";
  return "[" + Num(b.Min.x) + ", " + Num(b.Min.y) + ", " + Num(b.Max.x) + ", " + Num(b.Max.y) + "]";
}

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
    return kExitOk;
  }
  out << "{\n  \"version\": " << version << ",\n  \"activeLayer\": " << active
      << ",\n  \"droppedEntities\": " << d.droppedEntities << ",\n  \"openEnds\": " << openEnds;
  {
    TBox all;
    const bool any = layout.RecalcExtents(false, all);
    out << ",\n  \"extent\": " << ExtentJson(any, all);
  }
  out << ",\n  \"layers\": [";
  for (int i = 0; i < layout.LayerCount(); ++i) {
    const TCadGroup& g = *layout.LayerAt(i);
    out << (i ? ",\n" : "\n") << "    {\"index\": " << i << ", \"name\": " << Json(g.Name())
        << ", \"colorIndex\": " << g.ColorIndex() << ", \"visible\": " << (g.IsVisible() ? "true" : "false")
        << ", \"entityCount\": " << g.MemberCount();
    TBox extent;
    const bool any = layout.LayerAt(i)->RecalcExtents(false, &extent);
    out << ", \"extent\": " << ExtentJson(any && g.MemberCount() > 0, extent) << ",\n     \"entities\": [";
    bool first = true;
    for (const TCadObj* e : g.Members()) {
      out << (first ? "\n" : ",\n") << "       {\"kind\": \"" << KindOf(*e) << "\", \"id\": " << e->Id()
          << ", \"flags\": " << e->Flags() << ", \"p1\": [" << Num(e->P1().x) << ", " << Num(e->P1().y) << "]";
      if (const auto* c = TagCast<TCadCirc>(e)) out << ", \"radius\": " << Num(c->Radius());
      else out << ", \"p2\": [" << Num(e->P2().x) << ", " << Num(e->P2().y) << "]";
      if (const auto* a = TagCast<TCadArc>(e)) {
        out << ", \"bulge\": " << Num(a->Bulge());
        // The arc's circle, when it has one (a flat arc is drawn as its chord).
        if (TArcRec rec; a->GetArcData(rec))
          out << ", \"center\": [" << Num(rec.Center.x) << ", " << Num(rec.Center.y) << "], \"radius\": "
              << Num(std::fabs(rec.Radius));
      }
      out << "}";
      first = false;
    }
    out << (first ? "]}" : "\n     ]}");
  }
  out << (layout.LayerCount() == 0 ? "],\n" : "\n  ],\n");
  WriteTextJson(out, d, text);
  out << "\n}\n";
  return kExitOk;
}

}  // namespace qm::cli
