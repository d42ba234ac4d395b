// The verbs of the editing tools: the pending candidates of a trim, blend
// or chamfer, and the choice among them.
#include <cmath>
#include <ostream>
#include <string>

#include "app/json.h"
#include "app/script_session.h"
#include "app/script_verbs.h"
#include "drafting/alter_dialogs.h"
#include "model/arc.h"
#include "model/circle.h"
#include "model/line.h"

namespace qm::app {

namespace {

using Session = TScriptRunner::Session;

// Point writes a point as the two-element array [x, y].
void Point(TJsonWriter& j, const TPointD& p) { j.BeginArray().Number(p.x).Number(p.y).End(); }

// One entity with the spellings of `quillmar-cli info --json`.
void Entity(TJsonWriter& j, const TCadObj& e) {
  // The types are tested in this order and the first match names the kind. An entity of no listed
  // type is written as "other" with only p1 and p2.
  const char* kind = TagCast<TCadArc>(&e) ? "arc" : TagCast<TCadCirc>(&e) ? "circle" : TagCast<TCadLine>(&e) ? "line" : "other";
  j.Key("kind").String(kind).Key("p1");
  Point(j, e.P1());
  if (const auto* c = TagCast<TCadCirc>(&e)) {
    j.Key("radius").Number(c->Radius());
    // A circle stops after its radius and writes no p2.
    return;
  }
  j.Key("p2");
  Point(j, e.P2());
  if (const auto* a = TagCast<TCadArc>(&e)) {
    j.Key("bulge").Number(a->Bulge());
    // The centre and radius are added only when GetArcData succeeds. The radius is written through
    // fabs, so it is never negative.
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
  // The output is one line: the tool code, FirstCount, and the candidates, each with its index and
  // its geometry.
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
  // 1000000 bounds only the parse; the real limit is the pending count, which is checked next.
  if (!a.Whole(1, 0, 1000000, k)) return Bad("choose wants a candidate's index from 0");
  TDraftingController& c = t.session->Controller();
  const int n = c.Candidates().Count();
  // With fewer than two candidates there is nothing to choose between.
  if (n < 2) return Bad("choose needs two or more pending candidates (" + std::to_string(n) + " pending)");
  if (!c.ChooseCandidateAt(k)) return Bad("no candidate " + std::to_string(k) + " (0 to " + std::to_string(n - 1) + ")");
  return {};
}

namespace {

const char* DialogWord(TEditDialogKind k) {
  // Any kind other than Line or Arc is written as "circle".
  return k == TEditDialogKind::Line ? "line" : k == TEditDialogKind::Arc ? "arc" : "circle";
}

void ShowDialog(TJsonWriter& j, TAlterDialog& d) {
  j.BeginObject().Key("dialog").String(DialogWord(d.Kind())).Key("caption").String(d.Caption());
  j.Key("edited").BeginArray();
  for (const TCadObj* e : d.Edited().Items()) j.Integer(e->Id());
  j.End().Key("displayed");
  // A dialog with no displayed entity writes null.
  if (d.Displayed()) j.Integer(d.Displayed()->Id());
  else j.Null();
  j.Key("pendingPick").Integer(d.PendingPick()).Key("fields").BeginObject();
  for (TAlterDialog::Field& f : d.Fields()) {
    j.Key(f.name).BeginObject().Key("text").String(f.edit.Text()).Key("value").Number(f.edit.Value()).End();
  }
  bool forceEnabled = false;
  // forceEnabled is true when at least one force button is enabled.
  for (const TAlterDialog::Button& b : d.Buttons()) forceEnabled = forceEnabled || (b.force && b.enabled);
  j.End().Key("forceEnabled").Bool(forceEnabled).End();
}

}  // namespace

TStop VerbAlter(TVerbTarget& t, const TScriptArgs& a) {
  // One word is a button, show or close; two words are a field and its text.
  if (a.Count() < 1 || a.Count() > 2) return Bad("alter wants a field and a value, a button, show or close");
  TAlterDialog* d = t.session->ws->ShownAlterDialog();
  if (!d) return Bad("no edit dialog is shown (tool \"Edit Entity\", then click an entity)");
  const std::string& what = a[1];
  if (a.Count() == 2) {
    TCalcEdit* f = d->FieldNamed(what);
    if (!f) return Bad(std::string("the dialog \"") + d->Caption() + "\" has no field \"" + what + "\"");
    // An empty value clears the field instead of being parsed.
    if (a[2].empty()) {
      f->ClearText();
      return {};
    }
    const CalcError e = f->EnterText(a[2]);
    if (e != CalcError::None)
      return Bad("\"" + a[2] + "\" is refused by the field \"" + what + "\": " + CalcErrorText(e));
    return {};
  }
  if (what == "show") {
    TJsonWriter j(t.out);
    ShowDialog(j, *d);
    t.out << "\n";
    return {};
  }
  if (what == "close") {
    d->Close();
    return {};
  }
  // Press resolves the word among the buttons. Unknown falls through to the final error, which
  // also covers field names given without a value.
  switch (d->Press(what)) {
    case TAlterDialog::TPress::Done: return {};
    case TAlterDialog::TPress::Disabled: return Bad("the button \"" + what + "\" is disabled now");
    case TAlterDialog::TPress::Unknown: break;
  }
  return Bad(std::string("the dialog \"") + d->Caption() + "\" has no field or button \"" + what + "\"");
}

}  // namespace qm::app
