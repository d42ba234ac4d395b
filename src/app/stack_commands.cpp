/*
 * Runs the stack wizard over the workspace's marked text and writes its state as JSON.
 * ApplyStackWizard brackets the wizard's Ok with undo recording, extents, the modified flag and a
 * redraw. RunStackWizardCommand builds the wizard from the marked text and the kept values and
 * hands it to the settings source with an apply callback. If the source answers Ready without
 * having applied, the command applies the wizard itself. The JSON functions only read the stack,
 * the kept values and the wizard.
 */
#include "app/stack_commands.h"

#include "text/text_layout.h"
#include "text/tools/json_writer.h"

namespace qm::app {

using text::TJsonWriter;

bool ApplyStackWizard(TWorkspace& ws, text::TStackWizard& wizard, text::TExplodeReport& report,
                      const text::TExplodeProgress& progress) {
  // A pending change is recorded first as its own "Text" step, so the "Stack Wizard" step holds
  // only the wizard's changes.
  if (ws.Actions().ChangePending()) ws.Actions().RecordAction("Text");
  TCadLayout& layout = ws.Layout();
  // On refusal it returns before touching extents, the modified flag or the undo list.
  if (!wizard.Ok(layout, report, progress)) return false;
  layout.UpdateExtents();
  ws.Actions().SetModified(true);
  ws.Redraw();
  ws.Actions().RecordAction("Stack Wizard");
  ws.Host().CommandsChanged();
  return true;
}

void RunStackWizardCommand(TWorkspace& ws) {
  ws.ResetActivity(false);
  // The cast yields null when the layout's text is not a TTextLayout; then, as with no marked
  // text, the command does nothing.
  auto* text = dynamic_cast<text::TTextLayout*>(&ws.Layout().Text());
  if (!text || !text->HasMarkedText()) return;
  text::TStackWizard wizard(*text, ws.Kept().stack);
  wizard.Begin();
  bool applied = false;
  TStackWizardSettings settings;
  settings.wizard = &wizard;
  // Captures the wizard and the flag by reference, so the callback is only valid while this
  // function runs. Busy brackets the work.
  settings.apply = [&ws, &wizard, &applied](std::string& message) {
    text::TExplodeReport r;
    ws.Host().Busy(true);
    applied = ApplyStackWizard(ws, wizard, r);
    ws.Host().Busy(false);
    if (!applied) message = r.message;
    return applied;
  };
  // An apply from the source sets applied, so nothing is applied twice. When the answer is Ready
  // with nothing applied, the wizard is applied as it stands and any refusal is shown.
  if (ws.AskSettings(TCommandId::StackWizard, settings).reply != TSettingsReply::Ready || applied) return;
  std::string message;
  if (!settings.apply(message)) ws.Host().ShowError(message);
}

void RegisterStackCommands(TWorkspace& ws) {
  ws.RegisterCommand(TCommandId::StackWizard, [&ws] { RunStackWizardCommand(ws); });
}

void WriteStackJson(TJsonWriter& j, const text::TStack& stack) {
  j.BeginObject().Key("value").Integer(stack.Records().value).Key("fields").BeginArray();
  for (const text::TStackField& f : stack.Fields()) {
    j.BeginObject().Key("name").String(f.name).Key("alignment");
    const char* word = text::AlignmentWord(f.alignment);
    // Alignments with no word are written as their raw number.
    if (*word) j.String(word);
    else j.Integer(f.alignment);
    j.Key("nextIndex").Integer(f.nextIndex).Key("items").BeginArray();
    for (const std::string& item : f.items) j.String(item);
    j.End().End();
  }
  j.End().End();
}

std::string StackShowJson(const text::TStack& stack, const text::TStackWizardKept& kept,
                          const text::TStackWizard* w) {
  std::string s;
  TJsonWriter j(s);
  // Inside the wizard its edited copy is shown, otherwise the stored stack; "total" below is
  // computed from the same choice.
  const text::TStack& shown = w ? w->Edited() : stack;
  j.BeginObject().Key("page");
  if (w) j.Integer(w->Page());
  else j.Null();
  j.Key("stack");
  WriteStackJson(j, shown);
  j.Key("selected").Integer(w ? w->Selected() : 0);
  // Made one-based, with 0 for none: a SelectedItem of -1 gives 0, and one of 2 gives 3.
  j.Key("selectedItem").Integer(w && w->SelectedItem() >= 0 ? w->SelectedItem() + 1 : 0);
  j.Key("dataItem").String(w ? w->DataItem() : std::string());
  j.Key("shareToGroups").Bool(kept.shareToGroups);
  const text::TNumeratorSetup& n = kept.numerator;
  j.Key("numerator").BeginObject().Key("mask").String(n.mask).Key("leading").Bool(n.leading);
  j.Key("trailing").Bool(n.trailing).Key("from").Number(n.from).Key("to").Number(n.to).Key("step").Number(n.step);
  j.Key("lines").BeginArray();
  for (const std::string& l : kept.numeratorLines) j.String(l);
  j.End().Key("overflowed").Integer(kept.numeratorOverflowed).End();
  const text::TExplodeSettings& e = kept.explode;
  j.Key("explode").BeginObject().Key("total").Integer(text::StackTotal(shown, e.combine));
  j.Key("dx").Number(e.dx).Key("dy").Number(e.dy).Key("columns").Integer(e.columns).Key("rows").Integer(e.rows);
  j.Key("combine").Bool(e.combine).Key("target").String(e.targetNew ? "new" : "current").End();
  j.End();
  return s;
}

std::string ExplodeJson(const text::TExplodeReport& r) {
  std::string s;
  TJsonWriter j(s);
  j.BeginObject().Key("total").Integer(r.total).Key("rows").Integer(r.rows).Key("columns").Integer(r.columns);
  j.Key("copies").Integer(r.copies).Key("layers").Integer(r.layers).Key("characters").Integer(r.characters);
  j.Key("endOfData").Integer(r.endOfData).Key("unwritable").Integer(r.unwritable).End();
  return s;
}

}  // namespace qm::app
