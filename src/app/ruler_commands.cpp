/*
 * Builds scales from the ruler wizard's settings and serves the script command that edits them.
 * MakeRulerInDrawing validates the wizard, inserts the ruler's outline into the active layer and
 * places its labels as text. RulerJson reports every setting. The Ruler* verbs set fields from KEY
 * VALUE word pairs, edit each level's label list, and print or make the ruler. The verbs count on
 * the verb table having already checked their words.
 */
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
  // A non-empty message from ValidateRuler means the settings are invalid, and the drawing is left
  // unchanged.
  r.message = text::ValidateRuler(w);
  if (!r.message.empty()) {
    r.message = "The scale cannot be made: " + r.message;
    return r;
  }
  // A pending change is recorded as its own "Text" step first, so it stays apart from the ruler's
  // step.
  if (ws.Actions().ChangePending()) ws.Actions().RecordAction("Text");
  TCadLayout& layout = ws.Layout();
  if (!layout.CurrentLayer()) layout.AddLayer("", ws.CurrentColor());
  // When there is no current layer, one is added in the current colour. A negative ActiveLayer is
  // clamped to 0.
  const auto layer = static_cast<std::int16_t>(std::max<int>(layout.ActiveLayer(), 0));
  const auto ruler = text::MakeRuler(w);
  ruler->Generate(w);
  text::TOutline outline;
  ruler->MakeOutline(outline);
  r.entities = text::InsertOutline(layout, layer, outline);
  // Labels are placed only when the layout's text object is a TTextLayout. Otherwise only the
  // outline goes in and labels keeps its default.
  if (auto* t = dynamic_cast<text::TTextLayout*>(&layout.Text())) {
    const TCadGroup* g = layout.LayerAt(layer);
    // Labels take the layer's colour, or the current colour when the layer is not found.
    text::TTextLabelSink sink(*t, layer, g ? g->ColorIndex() : ws.CurrentColor());
    r.labels = text::PlaceLabels(*ruler, t->Params.direction, t->Params.rotation, sink);
  }
  // The extents are recomputed to include the new entities. The drawing is then marked modified,
  // redrawn and recorded as one undo step.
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
  // The page and level keys match the ones LinearPair, CircularPair and LevelPair accept, so the
  // output names what the script can set.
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
  // Exactly three levels are written, each followed by its label list.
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
// The script command: its sub-words and KEY VALUE pairs, checked by the verb
// table's rows (app/script_verbs.cpp) before these run.
// ---------------------------------------------------------------------------

namespace {

// The value of the KEY VALUE pair whose key is word i.
class TRulerPair {
 public:
  // Holds a reference to the args, so it must not outlive them. Word i is the key and word i + 1
  // is its value.
  TRulerPair(const TScriptArgs& a, std::size_t i) : a_(a), i_(i) {}
  bool Is(std::string_view key) const { return a_[i_] == key; }
  double Number() const {
    double v = 0;
    // If word i + 1 cannot be read as a number, the result stays 0.
    a_.Number(i_ + 1, v);
    return v;
  }
  // The cast truncates toward zero, e.g. 2.7 gives 2.
  int Whole() const { return static_cast<int>(Number()); }
  // The value is compared with a single word, so anything else, e.g. "off" for baseline, gives
  // false.
  bool Yes(std::string_view yes) const { return a_[i_ + 1] == yes; }
  const std::string& Text() const { return a_[i_ + 1]; }

 private:
  const TScriptArgs& a_;
  std::size_t i_;
};

void LinearPair(const TRulerPair& p, text::TLinearPage& l) {
  // Unknown keys are ignored, and each pair sets at most one field.
  if (p.Is("x")) l.x = p.Number();
  else if (p.Is("y")) l.y = p.Number();
  else if (p.Is("length")) l.length = p.Number();
  else if (p.Is("angle")) l.angleDeg = p.Number();
  else if (p.Is("thickness")) l.thickness = p.Number();
  else if (p.Is("baseline")) l.showBaseline = p.Yes("on");
  else if (p.Is("ticks")) l.ticksRight = p.Yes("right");
}

void CircularPair(const TRulerPair& p, text::TCircularPage& d) {
  if (p.Is("x")) d.x = p.Number();
  else if (p.Is("y")) d.y = p.Number();
  else if (p.Is("radius")) d.radius = p.Number();
  else if (p.Is("start")) d.startDeg = p.Number();
  else if (p.Is("end")) d.endDeg = p.Number();
  else if (p.Is("thickness")) d.thickness = p.Number();
  else if (p.Is("baseline")) d.showBaseline = p.Yes("on");
  else if (p.Is("ticks")) d.outward = p.Yes("out");
  else if (p.Is("direction")) d.ccw = p.Yes("ccw");
}

void LevelPair(const TRulerPair& p, TRulerLevel& l, bool& active) {
  if (p.Is("active")) active = p.Yes("on");
  else if (p.Is("reps")) l.reps = p.Whole();
  else if (p.Is("length")) l.length = p.Number();
  else if (p.Is("thickness")) l.thickness = p.Number();
  else if (p.Is("text")) l.setText = p.Yes("on");
  else if (p.Is("textheight")) l.textHeight = p.Number();
  else if (p.Is("distance")) l.textDistance = p.Number();
  else if (p.Is("normal")) l.normalToTick = p.Yes("on");
  else if (p.Is("anchor")) l.anchor = p.Whole();
  else if (p.Is("mask")) l.mask = p.Text();
  else if (p.Is("from")) l.from = p.Text();
  else if (p.Is("to")) l.to = p.Text();
  else if (p.Is("repeats")) l.repeats = p.Whole();
  else if (p.Is("reverse")) l.reverse = p.Yes("on");
}

// The level N (1 to 3) of word 2.
std::size_t LevelOf(const TScriptArgs& a) {
  // If word 2 is not a number, level 1 is used. Level 2 gives index 1.
  double n = 1;
  a.Number(2, n);
  return static_cast<std::size_t>(n - 1);
}

// Entry I (word 4, from 1) of level N's labels; "" or the message.
std::string LabelEntry(const TScriptArgs& a, const TRulerLevel& l, std::size_t& out) {
  // The message prefix repeats the command's words, e.g. level 2 with word 3 "remove" gives "ruler
  // labels 2 remove".
  const std::string what = "ruler labels " + std::to_string(LevelOf(a) + 1) + " " + a[3];
  if (l.labels.empty()) return what + ": the list is empty";
  const int hi = static_cast<int>(l.labels.size());
  double v = 0;
  // With three labels, entries 0 and 4 are out of range and 2.5 is not whole. Entry 2 gives index
  // 1.
  if (!a.NumberIn(4, 1, hi, v)) return what + ": " + OutOfRange("the entry", 1, hi) + " (\"" + a[4] + "\")";
  if (v != std::floor(v)) return what + ": " + NotWhole("the entry", 1, hi);
  out = static_cast<std::size_t>(v - 1);
  return {};
}

}  // namespace

TStop RulerType(TVerbTarget& t, const TScriptArgs& a) {
  t.ws.RulerWizard().circular = a[2] == "circular";
  return {};
}

TStop RulerLinear(TVerbTarget& t, const TScriptArgs& a) {
  // Pairs start at word 2. A trailing key with no value is skipped by the i + 1 < size test.
  for (std::size_t i = 2; i + 1 < a.Words().size(); i += 2) LinearPair({a, i}, t.ws.RulerWizard().linear);
  return {};
}

TStop RulerCircular(TVerbTarget& t, const TScriptArgs& a) {
  for (std::size_t i = 2; i + 1 < a.Words().size(); i += 2) CircularPair({a, i}, t.ws.RulerWizard().dial);
  return {};
}

void RulerLevelBounds(const std::vector<std::string>& words, std::string_view key, double& lo, double&) {
  double n = 1;
  // Only the low bound of "repeats" is changed: it depends on the level number in word 2 through
  // MinRepeats. An unreadable level keeps n = 1, and the high bound is left as given.
  if (key == "repeats" && words.size() > 2 && platform::ReadNumber(words[2], n)) lo = text::MinRepeats(static_cast<int>(n));
}

TStop RulerLevel(TVerbTarget& t, const TScriptArgs& a) {
  TRulerWizard& wizard = t.ws.RulerWizard();
  const std::size_t n = LevelOf(a);
  TRulerLevel& l = wizard.levels[n];
  // LevelPair works on a local copy of the active flag, which is written back after all pairs from
  // word 3 on.
  bool active = wizard.active[n];
  for (std::size_t i = 3; i + 1 < a.Words().size(); i += 2) LevelPair({a, i}, l, active);
  wizard.active[n] = active;
  return {};
}

TStop RulerSum(TVerbTarget& t, const TScriptArgs& a) {
  t.ws.RulerWizard().sumValues = a[2] == "on";
  return {};
}

TStop RulerLabelsGenerate(TVerbTarget& t, const TScriptArgs& a) {
  text::GenerateLabels(t.ws.RulerWizard().levels[LevelOf(a)]);  // nothing to generate leaves the list
  return {};
}

TStop RulerLabelsClear(TVerbTarget& t, const TScriptArgs& a) {
  t.ws.RulerWizard().levels[LevelOf(a)].labels.clear();
  return {};
}

TStop RulerLabelsAdd(TVerbTarget& t, const TScriptArgs& a) {
  // A false result means the list is full. LevelOf is read again for the message.
  if (!text::AddLabel(t.ws.RulerWizard().levels[LevelOf(a)], a[4]))
    return Bad("ruler labels " + std::to_string(LevelOf(a) + 1) + " add: the list is full");
  return {};
}

TStop RulerLabelsReplace(TVerbTarget& t, const TScriptArgs& a) {
  TRulerLevel& l = t.ws.RulerWizard().levels[LevelOf(a)];
  std::size_t i = 0;
  if (std::string bad = LabelEntry(a, l, i); !bad.empty()) return Bad(std::move(bad));
  // Word 5 is the new text for the entry that word 4 chose.
  text::ReplaceLabel(l, i, a[5]);
  return {};
}

TStop RulerLabelsRemove(TVerbTarget& t, const TScriptArgs& a) {
  TRulerLevel& l = t.ws.RulerWizard().levels[LevelOf(a)];
  std::size_t i = 0;
  if (std::string bad = LabelEntry(a, l, i); !bad.empty()) return Bad(std::move(bad));
  text::RemoveLabel(l, i);
  return {};
}

TStop RulerShow(TVerbTarget& t, const TScriptArgs&) {
  // Prints the wizard's settings as one line of compact JSON.
  t.out << RulerJson(t.ws.RulerWizard()) << "\n";
  return {};
}

TStop RulerMake(TVerbTarget& t, const TScriptArgs&) {
  // The current tool ends first. A failed validation is shown through the host as an error, yet
  // the verb still returns no stop.
  t.ws.ResetActivity(false);
  const TRulerMakeResult r = MakeRulerInDrawing(t.ws, t.ws.RulerWizard());
  if (!r.made) t.ws.Host().ShowError(r.message);
  return {};
}

}  // namespace qm::app
