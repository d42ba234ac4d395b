// The `toolpath` words of scripts: settings kept for the run, shown as
// JSON, and a program made from the marking or the chosen layers.
#include <cstdlib>
#include <string>
#include <vector>

#include "app/json.h"
#include "app/script_session.h"
#include "app/script_verbs.h"
#include "app/toolpath_commands.h"
#include "cam/summary.h"

namespace qm::app {

namespace {

constexpr const char* kUsage = "toolpath wants KEY VALUE pairs, layers NAME... or layers marked, show, clear or make [FILE]";

bool IsWordKey(std::string_view key) {
  for (std::string_view w : {"op", "tool", "side", "direction", "units", "dialect", "arcs", "order", "origin"})
    if (key == w) return true;
  return false;
}

void ShowSettings(std::ostream& out, const cam::TToolpathSettings& s) {
  TJsonWriter j(out);
  j.BeginObject();
  for (std::string_view key : cam::ToolpathOptionKeys()) {
    const std::string v = cam::ToolpathOptionValue(s, key);
    j.Key(key);
    if (IsWordKey(key)) j.String(v);
    else if (v.empty()) j.Null();
    else j.Number(std::strtod(v.c_str(), nullptr));
  }
  j.Key("layers");
  if (s.marked) {
    j.String("marked");
  } else {
    j.BeginArray();
    for (const std::string& l : s.layers) j.String(l);
    j.End();
  }
  j.End();
  out << "\n";
}

// KEY VALUE pairs, `layers` last with its names: all or nothing.
TStop SetFields(cam::TToolpathSettings& kept, const std::vector<std::string>& w) {
  cam::TToolpathSettings s = kept;
  for (std::size_t i = 1; i < w.size();) {
    if (w[i] == "layers") {
      if (i + 1 >= w.size()) return Bad("toolpath layers wants names or marked");
      s.layers.assign(w.begin() + static_cast<std::ptrdiff_t>(i + 1), w.end());
      s.marked = s.layers.size() == 1 && s.layers[0] == "marked";
      if (s.marked) s.layers.clear();
      break;
    }
    if (i + 1 >= w.size()) return Bad("toolpath " + w[i] + " wants a value");
    std::string error;
    if (!cam::SetToolpathOption(s, w[i], w[i + 1], error)) return Bad("toolpath: " + error);
    i += 2;
  }
  kept = s;
  return {};
}

}  // namespace

TStop VerbToolpath(TVerbTarget& t, const TScriptArgs& a) {
  const std::vector<std::string>& w = a.Words();
  if (!t.session) return Bad("toolpath runs in scripts");
  cam::TToolpathSettings& kept = t.ws.Kept().toolpath;
  if (w.size() < 2) return Bad(kUsage);
  if (w[1] == "show" || w[1] == "clear") {
    if (w.size() != 2) return Bad("toolpath " + w[1] + " takes no arguments");
    if (w[1] == "show") ShowSettings(t.out, kept);
    return {};  // a script has no preview to clear
  }
  if (w[1] != "make") return SetFields(kept, w);
  if (w.size() > 3) return Bad("toolpath make wants a file name or nothing");
  cam::TProgram program;
  cam::TCamResult r = MakeToolpathProgram(t.ws, kept, program);
  if (r.ok() && w.size() == 3) r = SaveToolpathProgram(program, t.session->Resolve(w[2]));
  if (r.status == cam::TCamStatus::BadSettings) return Bad("toolpath make: " + r.message);
  if (!r.ok()) {
    // A refusal from the geometry or the file is reported and the script goes on.
    t.session->ShowError(r.message);
    return {};
  }
  t.out << cam::SummaryLine(program.summary) << "\n";
  return {};
}

}  // namespace qm::app
