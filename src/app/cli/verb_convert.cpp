// quillmar-cli convert: a drawing or foreign file into another kind, through
// the same Open and Save As paths the program takes.
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/cli/drawing_summary.h"
#include "app/cli/verbs.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/json.h"
#include "app/script.h"
#include "app/workspace.h"
#include "exchange/formats/format_routes.h"
#include "model/arc.h"
#include "model/chains.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "persist/file_formats.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "view/open_canvas.h"

namespace qm::cli {

namespace {

namespace fmt = exchange::formats;

// The format table's row of a file the converter takes by its extension:
// null for a name without a row and for pictures, which open only in the
// window. Its name ("qmd", "dxf", "hpgl", ...) is the format reported.
const TFileFormat* ConvertibleFormat(std::string_view path) {
  // FileFormatOf decides by the name alone. A row of the Picture family becomes null just like an
  // unknown extension, so callers give one usage message for both cases.
  const TFileFormat* format = FileFormatOf(path);
  return format && format->family != TFormatFamily::Picture ? format : nullptr;
}

// ".qmd, .dxf, .plt, .hpgl or .svg": the extensions the save dialog offers.
std::string SaveDialogExtensions() {
  // Extensions are gathered in table order. Each row shown in the save dialog adds all of its
  // extensions, not just its first.
  std::vector<std::string_view> all;
  for (const TFileFormat& f : FileFormats())
    if (f.dialogs & kInSaveDialog) all.insert(all.end(), f.extensions.begin(), f.extensions.end());
  std::string text;
  for (std::size_t i = 0; i < all.size(); ++i)
    text += std::string(i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::string(all[i]);
  return text;
}

bool PositiveNumber(const std::string& text, double& v) {
  // Only a number that fills the whole text passes: "1e3" gives 1000, while " 2", "+2", "2mm", "0"
  // and "-1" fail. "nan" and "inf" parse but fail isfinite. v may hold a parsed value even when
  // false is returned.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size() && std::isfinite(v) && v > 0;
}

// Writes the map as one JSON object in the map's sorted key order; an empty map gives {}.
void Counts(app::TJsonWriter& j, const std::map<std::string, long long>& m) {
  j.BeginObject();
  for (const auto& [k, v] : m) j.Key(k).Integer(v);
  j.End();
}

// One layer's row in the JSON report. The counters start at zero, so an empty layer reports zeros.
struct TLayerStats {
  std::string name;
  int colorIndex = 0;
  long long lines = 0, arcs = 0, circles = 0, chains = 0, closedChains = 0;
};

// Lines, arcs and chains of each layer of the drawing.
std::vector<TLayerStats> LayerStats(app::TDrawingDocument& doc) {
  std::vector<TLayerStats> out;
  TCadLayout& layout = doc.Layout();
  // Each layer is chained on its own: its marks are set, chained and cleared before the next
  // layer, so no chain spans two layers.
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup& g = *layout.LayerAt(i);
    TLayerStats s;
    s.name = platform::AnyTextToUtf8(g.Name());
    s.colorIndex = g.ColorIndex();
    TMarkGroup marked;
    for (TCadObj* e : g.Members()) {
      // The tests run in the order arc, circle, line and stop at the first match, so an entity
      // counts once at most. Entities of any other kind count in none of the three but are still
      // marked below and can join chains.
      if (TagCast<TCadArc>(e)) ++s.arcs;
      else if (TagCast<TCadCirc>(e)) ++s.circles;
      else if (TagCast<TCadLine>(e)) ++s.lines;
      e->Mark();  // chains grow over marked entities
      marked.AddMarked(e);
    }
    TCadChainGroup chains(&doc.Settings());
    chains.BuildChainsOfMarked(marked, true);
    // Every chain found counts once in chains and, if closed, once more in closedChains, so
    // closedChains never exceeds chains.
    for (const auto& c : chains.Chains()) {
      ++s.chains;
      if (c->IsClosed()) ++s.closedChains;
    }
    // The chains, the mark list and the marks on the layer's entities are all undone here, so no
    // marks are left behind for the next layer or for the extent computed later.
    chains.ClearChains();
    marked.ClearMarked();
    g.Unmark();
    out.push_back(std::move(s));
  }
  return out;
}

// Marks the entities of the chosen layers (by name), or of the visible ones.
void MarkLayers(app::TDrawingDocument& doc, const std::vector<std::string>& names) {
  TCadLayout& layout = doc.Layout();
  // Marks from any earlier step are dropped first, both on the entities and in the document's mark
  // group, so only the chosen layers end up marked.
  layout.Unmark();
  doc.MarkGroup().ClearMarked();
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup& g = *layout.LayerAt(i);
    // With no names, every visible layer is chosen. With names, visibility is ignored: a hidden
    // layer that is named is taken, a name matching no layer is ignored, and a name matching
    // several layers takes them all.
    bool chosen = names.empty() ? g.IsVisible() : false;
    for (const auto& n : names)
      if (platform::AnyTextToUtf8(g.Name()) == n) chosen = true;
    if (!chosen) continue;
    for (TCadObj* e : g.Members()) {
      e->Mark();
      doc.MarkGroup().AddMarked(e);
    }
  }
}

}  // namespace

namespace {

// What a conversion did: its result, the message of a failure and the
// converter's reports of the reading and the writing.
struct TConversion {
  // 0 is success. Otherwise the code comes from the document's Load or Save, or, when nothing was
  // marked for export, from the export route's failure value.
  int result = 0;
  std::string message;
  fmt::TConvertReport inReport, outReport;
};

// The options that change the configuration and the converter's settings;
// a usage message for a bad one.
std::optional<std::string> ReadConvertOptions(const Options& opts, app::TConfig& record, fmt::TConvertSettings& extra) {
  // Each option changes its value only when present. Values stored before a later bad option stay
  // in record and extra; this is harmless because the caller exits on the usage message.
  if (opts.values.count("units")) {
    const std::string u = opts.Value("units");
    if (u == "mm") record.UnitFactor = 1;
    else if (u == "in") record.UnitFactor = 25.4;
    else return "--units takes mm or in";
  }
  double number = 0;
  if (opts.values.count("tolerance")) {
    if (!PositiveNumber(opts.Value("tolerance"), number)) return "--tolerance wants a positive number";
    record.ChainTolerance = number;
  }
  if (opts.values.count("curve-tolerance")) {
    if (!PositiveNumber(opts.Value("curve-tolerance"), number)) return "--curve-tolerance wants a positive number";
    extra.curveTolerance = number;
  }
  if (opts.values.count("svg-dpi")) {
    if (!PositiveNumber(opts.Value("svg-dpi"), number)) return "--svg-dpi wants a positive number";
    extra.svgDpi = number;
  }
  if (opts.values.count("timeout")) {
    // The limit is one day, and fractions round up: 0.2 becomes 1 and 59.5 becomes 60, so an
    // accepted timeout never truncates to 0.
    if (!PositiveNumber(opts.Value("timeout"), number) || number > 86400) return "--timeout wants seconds";
    extra.timeoutSeconds = static_cast<int>(std::ceil(number));
  }
  // Copied whether or not the option was given.
  extra.dxfUnits = opts.Value("dxf-units");
  return std::nullopt;
}

// Open `in`, then Save (a drawing) or Save As to a foreign kind, as the
// window does.
TConversion Convert(app::TWorkspace& ws, const std::string& in, const std::string& inFormat, const std::string& target,
                    const TFileFormat& outRow, const std::vector<std::string>& layers) {
  app::TDrawingDocument& doc = ws.Document();
  TConversion c;
  c.result = doc.Load(in, app::LoadKindOf(in));
  if (c.result != 0) {
    c.message = doc.LastLoadReport().message;
    // A fallback, so the error line written to err is never empty.
    if (c.message.empty()) c.message = "the file cannot be read";
    return c;
  }
  // Only a foreign input goes through the converter. A drawing leaves inReport empty, and its read
  // and skipped counts appear as {} in the JSON.
  if (inFormat != "qmd") c.inReport = doc.LastConvertReport();
  // --layer plays no part in this branch. The view is rebuilt and PrepareSave called before Save,
  // in that order.
  if (std::string_view(outRow.name) == "qmd") {
    ws.View().RebuildView();
    doc.PrepareSave();
    // The name saved is target passed through WithDrawingExtension, while the JSON report shows
    // target as it was given.
    c.result = doc.Save(app::WithDrawingExtension(target), app::TFileKind::Native);
    if (c.result != 0) {
      const int e = doc.LastSaveError();
      // A nonzero LastSaveError is handed to strerror as an errno value; zero falls back to the
      // document's own message.
      c.message = e ? std::strerror(e) : doc.LastSaveMessage();
    }
    return c;
  }
  // For a foreign input, the --layer names already went to the converter through extra.layers, so
  // here every visible layer of the result is marked. Only a drawing input is filtered by name at
  // this step.
  MarkLayers(doc, inFormat == "qmd" ? layers : std::vector<std::string>{});
  if (doc.MarkGroup().MemberCount() == 0) {
    // An empty selection fails with the route's own failure code, and nothing is written.
    c.result = fmt::ExportRouteOf(outRow.kind).failure;
    c.message = "nothing to export: no entity on the chosen layers";
    return c;
  }
  c.result = doc.Save(target, app::TFileKind::Export);
  // outReport is taken even when the save fails, so its warnings still reach the report.
  c.outReport = doc.LastConvertReport();
  if (c.result != 0) c.message = doc.LastSaveMessage();
  return c;
}

// The report of --json.
void WriteConvertJson(std::ostream& out, const TConversion& c, const std::string& in, const std::string& inFormat,
                      const std::string& target, const std::string& outFormat, app::TDrawingDocument& doc) {
  // A failed run reports no layers. LayerStats marks and unmarks every layer, which is fine here
  // because the save has already happened.
  const std::vector<TLayerStats> stats = c.result == 0 ? LayerStats(doc) : std::vector<TLayerStats>{};
  std::map<std::string, long long> written;
  // For a drawing output, the counts come from the loaded layers. Once there is one layer, lines
  // and arcs appear even at 0, while circles appears only when some layer has circles.
  if (outFormat == "qmd") {
    for (const auto& s : stats) {
      written["lines"] += s.lines;
      written["arcs"] += s.arcs;
      if (s.circles) written["circles"] += s.circles;
    }
  } else {
    written = c.outReport.written;
  }
  // Reading warnings come first, then writing warnings.
  std::vector<std::string> warnings = c.inReport.warnings;
  warnings.insert(warnings.end(), c.outReport.warnings.begin(), c.outReport.warnings.end());
  app::TJsonWriter j(out);
  j.BeginObject().Key("result").Integer(c.result).Key("message").String(c.message);
  j.Break("\n ").Key("input").BeginObject().Key("path").String(in).Key("format").String(inFormat);
  if (inFormat != "qmd") {
    // Version, units and scale come from the converter; a drawing input has none of them.
    j.Key("version").String(c.inReport.version).Key("units").String(c.inReport.units);
    j.Key("scale").Number(c.inReport.scale);
  }
  j.End().Break("\n ").Key("output").BeginObject().Key("path").String(target).Key("format").String(outFormat).End();
  j.Break("\n ").Key("read");
  Counts(j, c.inReport.read);
  j.Key("skipped");
  Counts(j, c.inReport.skipped);
  j.Break("\n ").Key("written");
  Counts(j, written);
  j.Key("warnings").BeginArray();
  for (const std::string& w : warnings) j.String(w);
  j.End().Key("extent");
  TBox box;
  // extent is [minX, minY, maxX, maxY], or null when the conversion failed or the layout finds no
  // extent.
  if (c.result == 0 && doc.Layout().RecalcExtents(false, box))
    j.BeginArray().Number(box.Min.x).Number(box.Min.y).Number(box.Max.x).Number(box.Max.y).End();
  else
    j.Null();
  if (inFormat == "dxf") {
    const text::TDxfTextReport& t = doc.LastDxfTextReport();
    // Text skips are merged by reason, with the converter's counts and the text report's counts
    // added together: "x": 2 and "x": 3 become "x": 5.
    std::map<std::string, long long> skipped(c.inReport.textSkipped.begin(), c.inReport.textSkipped.end());
    for (const auto& [why, n] : t.skipped) skipped[why] += n;
    j.Break("\n ").Key("text").BeginObject().Key("baselines").Integer(t.baselines);
    j.Key("characters").Integer(t.characters).Key("leftOut").Integer(t.leftOut).Key("skipped");
    Counts(j, skipped);
    j.Key("limited");
    Counts(j, t.limited);
    j.End();
  }
  j.Break("\n ").Key("layers").BeginArray("\n  ");
  for (const TLayerStats& s : stats) {
    j.BeginObject().Key("name").String(s.name).Key("colorIndex").Integer(s.colorIndex).Key("lines").Integer(s.lines);
    j.Key("arcs").Integer(s.arcs).Key("circles").Integer(s.circles).Key("chains").Integer(s.chains);
    j.Key("closedChains").Integer(s.closedChains).End();
  }
  j.End("\n ").End();
  out << "\n";
}

}  // namespace

// Checks run cheapest first: argument count, then formats by extension, then options; only after
// that is anything loaded. Every failure before the load exits with kExitUsage.
int RunConvert(const Options& opts, std::ostream& out, std::ostream& err) {
  const auto usage = [&](const std::string& why) {
    err << "quillmar-cli convert: " << why << "\n";
    return kExitUsage;
  };
  if (opts.positional.size() != 2) return usage("expected IN and OUT");
  const std::string in = opts.positional[0], target = opts.positional[1];
  const TFileFormat* inRow = ConvertibleFormat(in);
  const TFileFormat* outRow = ConvertibleFormat(target);
  // The input is checked before the output, so a run where both are wrong reports only the input.
  if (!inRow || !inRow->Reads()) return usage("cannot tell the kind of " + in + " from its extension");
  if (!outRow || !outRow->Writes())
    return usage("cannot write " + target + ": the output is " + SaveDialogExtensions());
  const std::string inFormat(inRow->name), outFormat(outRow->name);

  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  app::TConfig& record = config.Record();
  fmt::TConvertSettings extra;
  if (const std::optional<std::string> bad = ReadConvertOptions(opts, record, extra)) return usage(*bad);
  const std::vector<std::string> layers = opts.All("layer");
  // For a foreign input the layer filter goes to the converter; for a drawing it is applied later
  // by MarkLayers.
  if (inFormat != "qmd") extra.layers = layers;
  extra.texts = !opts.Has("no-text");

  // The script runner's normal output is collected here and never shown; its errors still go to
  // err.
  std::ostringstream quiet;
  app::TScriptRunner runner(quiet, err, {}, &record);
  // The model takes the unit factor and tolerance given here.
  app::TWorkspace& ws = runner.Workspace();
  ws.ApplyConfiguration(record);
  // The lambda holds its own copy of extra and overwrites those six fields of whatever settings
  // the runner passes it.
  runner.SetConvertOptions([extra](fmt::TConvertSettings& s) {
    s.curveTolerance = extra.curveTolerance;
    s.svgDpi = extra.svgDpi;
    s.timeoutSeconds = extra.timeoutSeconds;
    s.dxfUnits = extra.dxfUnits;
    s.layers = extra.layers;
    s.texts = extra.texts;
  });
  if (opts.values.count("mail-dir")) {
    const std::string dir = opts.Value("mail-dir");
    // EnsureDirectory gives 0 on success, otherwise an errno-style code for strerror. The mail box
    // is set only once the directory exists.
    if (int e = platform::EnsureDirectory(dir)) {
      err << "quillmar-cli convert: cannot use the mail box " << dir << ": " << std::strerror(e) << "\n";
      return kExitFailure;
    }
    ws.SetMailDir(dir);
  }
  if (opts.values.count("font")) {
    // A vector font by name first, then an installed face.
    text::FontRec rec{1, opts.Value("font"), 0, 0, 1};
    // The second record is tried only when the first is not found. If neither is found, the run
    // stops before anything is loaded.
    if (!ws.Document().Fonts().Find(rec)) rec = text::FontRec{0, opts.Value("font"), 4, 0, 2048};
    if (!ws.Document().Fonts().Find(rec)) return usage("no font \"" + opts.Value("font") + "\" in the catalogue");
    ws.Document().Text().Params.font = rec;
  }
  const TConversion c = Convert(ws, in, inFormat, target, *outRow, layers);
  // With --json, a failed conversion still writes its report and exits with kExitFailure at the
  // end; without --json it stops here.
  if (c.result != 0) {
    err << "quillmar-cli convert: " << c.message << "\n";
    if (!opts.Has("json")) return kExitFailure;
  }
  // Warnings and skip counts go to err only in plain mode; with --json they are in the report
  // instead. Warnings never change the exit code.
  if (!opts.Has("json")) {
    for (const auto& w : c.inReport.warnings) err << "quillmar-cli convert: warning: " << w << "\n";
    for (const auto& w : c.outReport.warnings) err << "quillmar-cli convert: warning: " << w << "\n";
    for (const auto& [kind, n] : c.inReport.skipped) err << "quillmar-cli convert: skipped " << n << " " << kind << "\n";
    return kExitOk;
  }
  WriteConvertJson(out, c, in, inFormat, target, outFormat, ws.Document());
  return c.result == 0 ? kExitOk : kExitFailure;
}

}  // namespace qm::cli
