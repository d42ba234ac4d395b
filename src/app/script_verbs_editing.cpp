// The verbs of the editing tools: the pending candidates of a trim, blend
// or chamfer, and the choice among them.
#include <cmath>
#include <ostream>
#include <string>

#include "app/json.h"
#include "app/script_session.h"
#include "app/script_verbs.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"

namespace qm::app {

namespace {

using Session = TScriptRunner::Session;

void Point(TJsonWriter& j, const TPointD& p) { j.BeginArray().Number(p.x).Number(p.y).End(); }

// One entity with the spellings of `quillmar-cli info --json`.
void Entity(TJsonWriter& j, const TCadObj& e) {
  const char* kind = TagCast<TCadArc>(&e) ? "arc" : TagCast<TCadCirc>(&e) ? "circle" : TagCast<TCadLine>(&e) ? "line" : "other";
  j.Key("kind").String(kind).Key("p1");
  Point(j, e.P1());
  if (const auto* c = TagCast<TCadCirc>(&e)) {
    j.Key("radius").Number(c->Radius());
    return;
  }
  j.Key("p2");
  Point(j, e.P2());
  if (const auto* a = TagCast<TCadArc>(&e)) {
    j.Key("bulge").Number(a->Bulge());
    if (TArcRec rec; a->GetArcData(rec)) {
      j.Key("center");
      Point(j, rec.Center);
      j.Key("radius").Number(std::fabs(rec.Radius));
    }
  }
}

}  // namespace

TStop VerbCandidates(TVerbTarget& t, const TScriptArgs&) {
  TDraftingController& c = t.session->Controller();
  const TEOptions& pending = c.Candidates();
  TJsonWriter j(t.out);
  j.BeginObject().Key("tool").Integer(c.ToolBox().ToolCode()).Key("firstCount").Integer(pending.FirstCount);
  j.Key("candidates").BeginArray();
  for (int i = 0; i < pending.Count(); ++i) {
    j.BeginObject().Key("index").Integer(i);
    Entity(j, *pending.Items.At(i));
    j.End();
  }
  j.End().End();
  t.out << "\n";
  return {};
}

TStop VerbChoose(TVerbTarget& t, const TScriptArgs& a) {
  int k = 0;
  if (!a.Whole(1, 0, 1000000, k)) return Bad("choose wants a candidate's index from 0");
  TDraftingController& c = t.session->Controller();
  const int n = c.Candidates().Count();
  if (n < 2) return Bad("choose needs two or more pending candidates (" + std::to_string(n) + " pending)");
  if (!c.ChooseCandidateAt(k)) return Bad("no candidate " + std::to_string(k) + " (0 to " + std::to_string(n - 1) + ")");
  return {};
}

}  // namespace qm::app
