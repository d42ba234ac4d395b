#include "app/ruler_commands.h"

#include <cmath>
#include <ostream>

#include "app/json.h"
#include "app/script_verbs.h"
#include "app/workspace.h"
#include "model/layout.h"
#include "platform/number_text.h"
#include "text/rulers/ruler.h"
#include "text/rulers/ruler_insert.h"
#include "text/rulers/ruler_text.h"
#include "text/text_layout.h"

namespace qm::app {

using text::TRulerLevel;
using text::TRulerWizard;

TRulerMakeResult MakeRulerInDrawing(TWorkspace& ws, const TRulerWizard& w) {
  TRulerMakeResult r;
  r.message = text::ValidateRuler(w);
  if (!r.message.empty()) {
    r.message = "The scale cannot be made: " + r.message;
    return r;
  }
  if (ws.Actions().ChangePending()) ws.Actions().RecordAction("Text");
  TCadLayout& layout = ws.Layout();
  if (!layout.CurrentLayer()) layout.AddLayer("", ws.CurrentColor());
  const auto layer = static_cast<std::int16_t>(std::max<int>(layout.ActiveLayer(), 0));
  const auto ruler = text::MakeRuler(w);
  ruler->Generate(w);
  text::TOutline outline;
  ruler->MakeOutline(outline);
  r.entities = text::InsertOutline(layout, layer, outline);
  if (auto* t = dynamic_cast<text::TTextLayout*>(&layout.Text())) {
    const TCadGroup* g = layout.LayerAt(layer);
    text::TTextLabelSink sink(*t, layer, g ? g->ColorIndex() : ws.CurrentColor());
    r.labels = text::PlaceLabels(*ruler, t->Params.direction, t->Params.rotation, sink);
  }
  layout.UpdateExtents();
  ws.Actions().SetModified(true);
  ws.Redraw();
  ws.Actions().RecordAction("Dials and Rulers Wizard");
  ws.Host().CommandsChanged();
  r.made = true;
  return r;
}

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------

std::string RulerJson(const TRulerWizard& w) {
  const text::TLinearPage& l = w.linear;
  const text::TCircularPage& d = w.dial;
  std::string s;
  TJsonWriter j(s, TJsonSpacing::Compact);
  j.BeginObject().Key("type").String(w.circular ? "circular" : "linear");
  j.Key("linear").BeginObject().Key("x").Number(l.x).Key("y").Number(l.y).Key("length").Number(l.length);
  j.Key("angle").Number(l.angleDeg).Key("thickness").Number(l.thickness).Key("baseline").Bool(l.showBaseline);
  j.Key("ticks").String(l.ticksRight ? "right" : "left").End();
  j.Key("circular").BeginObject().Key("x").Number(d.x).Key("y").Number(d.y).Key("radius").Number(d.radius);
  j.Key("start").Number(d.startDeg).Key("end").Number(d.endDeg).Key("thickness").Number(d.thickness);
  j.Key("baseline").Bool(d.showBaseline).Key("ticks").String(d.outward ? "out" : "in");
  j.Key("direction").String(d.ccw ? "ccw" : "cw").End();
  j.Key("sum").Bool(w.sumValues).Key("levels").BeginArray();
  for (int i = 0; i < 3; ++i) {
    const TRulerLevel& v = w.levels[i];
    j.BeginObject().Key("active").Bool(w.active[i]).Key("reps").Integer(v.reps).Key("length").Number(v.length);
    j.Key("thickness").Number(v.thickness).Key("text").Bool(v.setText).Key("textheight").Number(v.textHeight);
    j.Key("distance").Number(v.textDistance).Key("normal").Bool(v.normalToTick).Key("anchor").Integer(v.anchor);
    j.Key("mask").String(v.mask).Key("from").String(v.from).Key("to").String(v.to);
    j.Key("repeats").Integer(v.repeats).Key("reverse").Bool(v.reverse).Key("labels").BeginArray();
    for (const std::string& label : v.labels) j.String(label);
    j.End().End();
  }
  j.End().End();
  return s;
}

// ---------------------------------------------------------------------------
// The script command
// ---------------------------------------------------------------------------

namespace {

constexpr double kBig = 1e6;

class TRulerWords {
 public:
  explicit TRulerWords(const std::vector<std::string>& w) : w_(w) {}

  // "" or the message.
  std::string Number(std::size_t i, const std::string& key, double lo, double hi, double& out) const {
    if (i >= w_.size()) return key + " wants a value";
    double v = 0;
    if (!platform::ReadNumber(w_[i], v) || v < lo || v > hi) return OutOfRange(key, lo, hi) + " (\"" + w_[i] + "\")";
    out = v;
    return {};
  }
  std::string Count(std::size_t i, const std::string& key, int lo, int hi, int& out) const {
    double v = 0;
    std::string m = Number(i, key, lo, hi, v);
    if (m.empty() && v != std::floor(v)) m = NotWhole(key, lo, hi);
    if (m.empty()) out = static_cast<int>(v);
    return m;
  }
  std::string Choice(std::size_t i, const std::string& key, const char* yes, const char* no, bool& out) const {
    if (i < w_.size() && w_[i] == yes) out = true;
    else if (i < w_.size() && w_[i] == no) out = false;
    else return key + " wants " + yes + " or " + no;
    return {};
  }
  std::string Text(std::size_t i, const std::string& key, std::string& out) const {
    if (i >= w_.size()) return key + " wants a text";
    if (w_[i].size() > text::kMaxLabelChars) return key + " holds at most 25 characters";
    out = w_[i];
    return {};
  }

 private:
  const std::vector<std::string>& w_;
};

std::string LinearPage(const std::vector<std::string>& w, text::TLinearPage& page) {
  TRulerWords r(w);
  text::TLinearPage p = page;
  for (std::size_t i = 2; i < w.size(); i += 2) {
    const std::string& k = w[i];
    std::string m;
    if (k == "x") m = r.Number(i + 1, k, -kBig, kBig, p.x);
    else if (k == "y") m = r.Number(i + 1, k, -kBig, kBig, p.y);
    else if (k == "length") m = r.Number(i + 1, k, 0, kBig, p.length);
    else if (k == "angle") m = r.Number(i + 1, k, -360, 360, p.angleDeg);
    else if (k == "thickness") m = r.Number(i + 1, k, 0, kBig, p.thickness);
    else if (k == "baseline") m = r.Choice(i + 1, k, "on", "off", p.showBaseline);
    else if (k == "ticks") m = r.Choice(i + 1, k, "right", "left", p.ticksRight);
    else m = "unknown key \"" + k + "\"";
    if (!m.empty()) return "ruler linear: " + m;
  }
  page = p;
  return {};
}

std::string CircularPage(const std::vector<std::string>& w, text::TCircularPage& page) {
  TRulerWords r(w);
  text::TCircularPage p = page;
  for (std::size_t i = 2; i < w.size(); i += 2) {
    const std::string& k = w[i];
    std::string m;
    if (k == "x") m = r.Number(i + 1, k, -kBig, kBig, p.x);
    else if (k == "y") m = r.Number(i + 1, k, -kBig, kBig, p.y);
    else if (k == "radius") m = r.Number(i + 1, k, 0, kBig, p.radius);
    else if (k == "start") m = r.Number(i + 1, k, -360, 360, p.startDeg);
    else if (k == "end") m = r.Number(i + 1, k, -360, 360, p.endDeg);
    else if (k == "thickness") m = r.Number(i + 1, k, 0, kBig, p.thickness);
    else if (k == "baseline") m = r.Choice(i + 1, k, "on", "off", p.showBaseline);
    else if (k == "ticks") m = r.Choice(i + 1, k, "out", "in", p.outward);
    else if (k == "direction") m = r.Choice(i + 1, k, "ccw", "cw", p.ccw);
    else m = "unknown key \"" + k + "\"";
    if (!m.empty()) return "ruler circular: " + m;
  }
  page = p;
  return {};
}

std::string LevelPage(const std::vector<std::string>& w, TRulerWizard& wizard) {
  TRulerWords r(w);
  int n = 0;
  if (std::string m = r.Count(2, "ruler level N", 1, 3, n); !m.empty()) return m;
  TRulerLevel l = wizard.levels[static_cast<std::size_t>(n - 1)];
  bool active = wizard.active[static_cast<std::size_t>(n - 1)];
  for (std::size_t i = 3; i < w.size(); i += 2) {
    const std::string& k = w[i];
    std::string m;
    if (k == "active") m = r.Choice(i + 1, k, "on", "off", active);
    else if (k == "reps") m = r.Count(i + 1, k, 1, 9999, l.reps);
    else if (k == "length") m = r.Number(i + 1, k, 0, kBig, l.length);
    else if (k == "thickness") m = r.Number(i + 1, k, 0, kBig, l.thickness);
    else if (k == "text") m = r.Choice(i + 1, k, "on", "off", l.setText);
    else if (k == "textheight") m = r.Number(i + 1, k, 0.0001, kBig, l.textHeight);
    else if (k == "distance") m = r.Number(i + 1, k, -kBig, kBig, l.textDistance);
    else if (k == "normal") m = r.Choice(i + 1, k, "on", "off", l.normalToTick);
    else if (k == "anchor") m = r.Count(i + 1, k, 1, 9, l.anchor);
    else if (k == "mask") m = r.Text(i + 1, k, l.mask);
    else if (k == "from") m = r.Text(i + 1, k, l.from);
    else if (k == "to") m = r.Text(i + 1, k, l.to);
    else if (k == "repeats") m = r.Count(i + 1, k, text::MinRepeats(n), 9999, l.repeats);
    else if (k == "reverse") m = r.Choice(i + 1, k, "on", "off", l.reverse);
    else m = "unknown key \"" + k + "\"";
    if (!m.empty()) return "ruler level " + std::to_string(n) + ": " + m;
  }
  wizard.levels[static_cast<std::size_t>(n - 1)] = std::move(l);
  wizard.active[static_cast<std::size_t>(n - 1)] = active;
  return {};
}

std::string Labels(const std::vector<std::string>& w, TRulerWizard& wizard) {
  TRulerWords r(w);
  int n = 0;
  if (std::string m = r.Count(2, "ruler labels N", 1, 3, n); !m.empty()) return m;
  TRulerLevel& l = wizard.levels[static_cast<std::size_t>(n - 1)];
  const std::string op = w.size() > 3 ? w[3] : std::string();
  const std::string what = "ruler labels " + std::to_string(n) + " " + op;
  const auto index = [&](std::size_t i, std::size_t& out) -> std::string {
    int v = 0;
    if (l.labels.empty()) return what + ": the list is empty";
    std::string m = r.Count(i, "the entry", 1, static_cast<int>(l.labels.size()), v);
    out = static_cast<std::size_t>(v - 1);
    return m.empty() ? m : what + ": " + m;
  };
  std::size_t i = 0;
  if (op == "generate" && w.size() == 4) {
    text::GenerateLabels(l);  // nothing to generate leaves the list
  } else if (op == "clear" && w.size() == 4) {
    l.labels.clear();
  } else if (op == "add" && w.size() == 5) {
    if (!text::AddLabel(l, w[4])) return what + ": the list is full";
  } else if (op == "replace" && w.size() == 6) {
    if (std::string m = index(4, i); !m.empty()) return m;
    text::ReplaceLabel(l, i, w[5]);
  } else if (op == "remove" && w.size() == 5) {
    if (std::string m = index(4, i); !m.empty()) return m;
    text::RemoveLabel(l, i);
  } else {
    return "ruler labels N wants generate, clear, add \"T\", replace I \"T\" or remove I";
  }
  return {};
}

}  // namespace

namespace {

// "" when carried out, else the bad-argument message (nothing changed).
std::string RulerCommand(TWorkspace& ws, const std::vector<std::string>& w, std::ostream& out) {
  TRulerWizard& wizard = ws.RulerWizard();
  const std::string sub = w.size() > 1 ? w[1] : std::string();
  const bool pairs = w.size() % 2 == 0;  // "ruler PAGE" and key-value pairs
  if (sub == "type") {
    if (w.size() != 3 || (w[2] != "linear" && w[2] != "circular")) return "ruler type wants linear or circular";
    wizard.circular = w[2] == "circular";
    return {};
  }
  if (sub == "linear") return pairs ? LinearPage(w, wizard.linear) : "ruler linear wants KEY VALUE pairs";
  if (sub == "circular") return pairs ? CircularPage(w, wizard.dial) : "ruler circular wants KEY VALUE pairs";
  if (sub == "level") return w.size() % 2 == 1 ? LevelPage(w, wizard) : "ruler level N wants KEY VALUE pairs";
  if (sub == "sum") {
    if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return "ruler sum wants on or off";
    wizard.sumValues = w[2] == "on";
    return {};
  }
  if (sub == "labels") return Labels(w, wizard);
  if (sub == "show") {
    if (w.size() != 2) return "ruler show takes no arguments";
    out << RulerJson(wizard) << "\n";
    return {};
  }
  if (sub == "make") {
    if (w.size() != 2) return "ruler make takes no arguments";
    ws.ResetActivity(false);
    const TRulerMakeResult r = MakeRulerInDrawing(ws, wizard);
    if (!r.made) ws.Host().ShowError(r.message);
    return {};
  }
  return "ruler wants type, linear, circular, level, sum, labels, show or make";
}

}  // namespace

TStop VerbRuler(TVerbTarget& t, const TScriptArgs& a) {
  std::string bad = RulerCommand(t.ws, a.Words(), t.out);
  return bad.empty() ? TStop{} : Bad(std::move(bad));
}

}  // namespace qm::app
