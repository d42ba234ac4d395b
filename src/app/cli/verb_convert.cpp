// quillmar-cli convert: a drawing or foreign file into another kind, through
// the same Open and Save As paths the program takes.
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <sstream>

#include "app/cli/drawing_summary.h"
#include "app/cli/verbs.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/json.h"
#include "app/script.h"
#include "app/workspace.h"
#include "model/arc.h"
#include "model/chains.h"
#include "model/circle.h"
#include "model/layout.h"
#include "model/line.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "view/open_canvas.h"

namespace qm::cli {

namespace {

namespace fmt = exchange::formats;

// The kind of a file by its extension: "qmd", "dxf", "hpgl", "eps", "svg",
// "rlf", "cnc"; "" for anything else.
std::string FormatOf(std::string_view path) {
  const std::string ext = platform::AsciiLower(platform::ExtensionOf(path));
  if (ext == ".qmd" || ext == ".cad" || ext == ".txt") return "qmd";
  if (ext == ".dxf") return "dxf";
  if (ext == ".plt" || ext == ".hpgl") return "hpgl";
  if (ext == ".eps") return "eps";
  if (ext == ".svg") return "svg";
  if (ext == ".rlf") return "rlf";
  if (ext == ".cnc") return "cnc";
  return "";
}

bool PositiveNumber(const std::string& text, double& v) {
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && p == text.data() + text.size() && std::isfinite(v) && v > 0;
}

std::string Num(double v) { return app::JsonNumber(v); }

std::string Counts(const std::map<std::string, long long>& m) {
  std::string s = "{";
  bool first = true;
  for (const auto& [k, v] : m) {
    s += (first ? "" : ", ") + app::JsonString(k) + ": " + std::to_string(v);
    first = false;
  }
  return s + "}";
}

struct TLayerStats {
  std::string name;
  int colorIndex = 0;
  long long lines = 0, arcs = 0, circles = 0, chains = 0, closedChains = 0;
};

// Lines, arcs and chains of each layer of the drawing.
std::vector<TLayerStats> LayerStats(app::TDrawingDocument& doc) {
  std::vector<TLayerStats> out;
  TCadLayout& layout = doc.Layout();
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup& g = *layout.LayerAt(i);
    TLayerStats s;
    s.name = platform::AnyTextToUtf8(g.Name());
    s.colorIndex = g.ColorIndex();
    TMarkGroup marked;
    for (TCadObj* e : g.Members()) {
      if (TagCast<TCadArc>(e)) ++s.arcs;
      else if (TagCast<TCadCirc>(e)) ++s.circles;
      else if (TagCast<TCadLine>(e)) ++s.lines;
      e->Mark();  // chains grow over marked entities
      marked.AddMarked(e);
    }
    TCadChainGroup chains(&doc.Settings());
    chains.BuildChainsOfMarked(marked, true);
    for (const auto& c : chains.Chains()) {
      ++s.chains;
      if (c->IsClosed()) ++s.closedChains;
    }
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
  layout.Unmark();
  doc.MarkGroup().ClearMarked();
  for (int i = 0; i < layout.LayerCount(); ++i) {
    TCadGroup& g = *layout.LayerAt(i);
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

int RunConvert(const Options& opts, std::ostream& out, std::ostream& err) {
  const auto usage = [&](const std::string& why) {
    err << "quillmar-cli convert: " << why << "\n";
    return kExitUsage;
  };
  if (opts.positional.size() != 2) return usage("expected IN and OUT");
  const std::string in = opts.positional[0], target = opts.positional[1];
  const std::string inFormat = FormatOf(in), outFormat = FormatOf(target);
  if (inFormat.empty()) return usage("cannot tell the kind of " + in + " from its extension");
  if (outFormat.empty() || outFormat == "eps" || outFormat == "rlf" || outFormat == "cnc")
    return usage("cannot write " + target + ": the output is .qmd, .dxf, .plt, .hpgl or .svg");

  const TVerbConfiguration config = ReadVerbConfiguration(opts);
  app::TConfig& record = config.Record();
  if (opts.values.count("units")) {
    const std::string u = opts.Value("units");
    if (u == "mm") record.UnitFactor = 1;
    else if (u == "in") record.UnitFactor = 25.4;
    else return usage("--units takes mm or in");
  }
  double number = 0;
  if (opts.values.count("tolerance")) {
    if (!PositiveNumber(opts.Value("tolerance"), number)) return usage("--tolerance wants a positive number");
    record.ChainTolerance = number;
  }
  fmt::TConvertSettings extra;
  if (opts.values.count("curve-tolerance")) {
    if (!PositiveNumber(opts.Value("curve-tolerance"), number)) return usage("--curve-tolerance wants a positive number");
    extra.curveTolerance = number;
  }
  if (opts.values.count("svg-dpi")) {
    if (!PositiveNumber(opts.Value("svg-dpi"), number)) return usage("--svg-dpi wants a positive number");
    extra.svgDpi = number;
  }
  if (opts.values.count("timeout")) {
    if (!PositiveNumber(opts.Value("timeout"), number) || number > 86400) return usage("--timeout wants seconds");
    extra.timeoutSeconds = static_cast<int>(std::ceil(number));
  }
  extra.dxfUnits = opts.Value("dxf-units");
  const std::vector<std::string> layers = opts.All("layer");
  if (inFormat != "qmd") extra.layers = layers;

  std::ostringstream quiet;
  app::TScriptRunner runner(quiet, err, {}, &record);
  // The model takes the unit factor and tolerance given here.
  app::TWorkspace& ws = runner.Workspace();
  ws.ApplyConfiguration(record);
  runner.SetConvertOptions([extra](fmt::TConvertSettings& s) {
    s.curveTolerance = extra.curveTolerance;
    s.svgDpi = extra.svgDpi;
    s.timeoutSeconds = extra.timeoutSeconds;
    s.dxfUnits = extra.dxfUnits;
    s.layers = extra.layers;
  });
  if (opts.values.count("mail-dir")) {
    const std::string dir = opts.Value("mail-dir");
    if (int e = platform::EnsureDirectory(dir)) {
      err << "quillmar-cli convert: cannot use the mail box " << dir << ": " << std::strerror(e) << "\n";
      return kExitFailure;
    }
    ws.SetMailDir(dir);
  }
  app::TDrawingDocument& doc = ws.Document();

  int result = 0;
  std::string message;
  fmt::TConvertReport inReport, outReport;
  // Open.
  result = doc.Load(in, inFormat == "qmd" ? app::LoadKindOf(in) : app::TFileKind::Converter);
  if (result != 0) {
    message = doc.LastLoadReport().message;
    if (message.empty()) message = "the file cannot be read";
  } else if (inFormat != "qmd") {
    inReport = doc.LastConvertReport();
  }
  // Save, or Save As to a foreign kind.
  if (result == 0) {
    if (outFormat == "qmd") {
      ws.View().RebuildView();
      doc.PrepareSave();
      result = doc.Save(app::WithDrawingExtension(target), app::TFileKind::Native);
      if (result != 0) {
        const int e = doc.LastSaveError();
        message = e ? std::strerror(e) : doc.LastSaveMessage();
      }
    } else {
      MarkLayers(doc, inFormat == "qmd" ? layers : std::vector<std::string>{});
      if (doc.MarkGroup().MemberCount() == 0) {
        result = outFormat == "dxf" ? kSaveDxfFailed : outFormat == "hpgl" ? kSaveHpglFailed : kSaveSvgFailed;
        message = "nothing to export: no entity on the chosen layers";
      } else {
        result = doc.Save(target, app::TFileKind::Export);
        outReport = doc.LastConvertReport();
        if (result != 0) message = doc.LastSaveMessage();
      }
    }
  }
  if (result != 0) {
    err << "quillmar-cli convert: " << message << "\n";
    if (!opts.Has("json")) return kExitFailure;
  }

  const std::vector<TLayerStats> stats = result == 0 ? LayerStats(doc) : std::vector<TLayerStats>{};
  if (!opts.Has("json")) {
    for (const auto& w : inReport.warnings) err << "quillmar-cli convert: warning: " << w << "\n";
    for (const auto& w : outReport.warnings) err << "quillmar-cli convert: warning: " << w << "\n";
    for (const auto& [kind, n] : inReport.skipped) err << "quillmar-cli convert: skipped " << n << " " << kind << "\n";
    return kExitOk;
  }
  std::map<std::string, long long> written;
  if (outFormat == "qmd") {
    for (const auto& s : stats) {
      written["lines"] += s.lines;
      written["arcs"] += s.arcs;
      if (s.circles) written["circles"] += s.circles;
    }
  } else {
    written = outReport.written;
  }
  std::vector<std::string> warnings = inReport.warnings;
  warnings.insert(warnings.end(), outReport.warnings.begin(), outReport.warnings.end());
  out << "{\"result\": " << result << ", \"message\": " << app::JsonString(message) << ",\n";
  out << " \"input\": {\"path\": " << app::JsonString(in) << ", \"format\": " << app::JsonString(inFormat);
  if (inFormat != "qmd")
    out << ", \"version\": " << app::JsonString(inReport.version) << ", \"units\": " << app::JsonString(inReport.units)
        << ", \"scale\": " << Num(inReport.scale);
  out << "},\n \"output\": {\"path\": " << app::JsonString(target) << ", \"format\": " << app::JsonString(outFormat)
      << "},\n";
  out << " \"read\": " << Counts(inReport.read) << ", \"skipped\": " << Counts(inReport.skipped) << ",\n";
  out << " \"written\": " << Counts(written) << ", \"warnings\": [";
  for (std::size_t i = 0; i < warnings.size(); ++i) out << (i ? ", " : "") << app::JsonString(warnings[i]);
  out << "], \"extent\": ";
  TBox box;
  if (result == 0 && doc.Layout().RecalcExtents(false, box))
    out << "[" << Num(box.Min.x) << ", " << Num(box.Min.y) << ", " << Num(box.Max.x) << ", " << Num(box.Max.y) << "]";
  else
    out << "null";
  out << ",\n \"layers\": [";
  for (std::size_t i = 0; i < stats.size(); ++i) {
    const TLayerStats& s = stats[i];
    out << (i ? ",\n  " : "\n  ") << "{\"name\": " << app::JsonString(s.name) << ", \"colorIndex\": " << s.colorIndex
        << ", \"lines\": " << s.lines << ", \"arcs\": " << s.arcs << ", \"circles\": " << s.circles
        << ", \"chains\": " << s.chains << ", \"closedChains\": " << s.closedChains << "}";
  }
  out << (stats.empty() ? "]}\n" : "\n ]}\n");
  return result == 0 ? kExitOk : kExitFailure;
}

}  // namespace qm::cli
