/*
 * Inserts generated pieces, and runs the host's side of the polygon and hole dialogs. A Run call
 * builds a model from the kept settings and shows the form. On OK or a pick result it stores the
 * fields back into the kept settings and parks the model in `generators_`. For a pick result it
 * also hands the workspace a callback that takes the clicks, applies the model and frees the
 * parked copy. The model is shared by shared_ptr between the parked slot and the callback, so it
 * lives until both release it. The Answer functions give a script's fields and result to the form,
 * and the JSON writers print the kept settings.
 */
#include "app/generator_commands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "app/json.h"
#include "app/script_verbs.h"
#include "app/workspace.h"
#include "generators/insert_pieces.h"
#include "model/layout.h"

namespace qm::app {

TGeneratorResult InsertPieces(TWorkspace& ws, const gen::TPieces& pieces, std::string_view step) {
  TGeneratorResult r;
  // A refusal returns at once with `made` false and its message, before anything is touched.
  if (pieces.Refused()) {
    r.message = pieces.refusal;
    return r;
  }
  TCadLayout& layout = ws.Layout();
  r.entities = gen::InsertPieces(layout, pieces, ws.CurrentColor());
  layout.UpdateExtents();
  ws.Actions().SetModified(true);
  ws.Redraw();
  ws.Host().RefreshLayerTabs();
  // Mark is clicked only when it is not already down.
  if (!ws.ToolBox().IsDown(TDraftButton::btnMark)) ws.ToolBox().Click(TDraftButton::btnMark);
  // The undo step is recorded after the pieces are in and the extents are updated.
  ws.Actions().RecordAction(step);
  ws.Host().CommandsChanged();
  r.made = true;
  return r;
}

// ---------------------------------------------------------------------------
// The workspace host's side of the two dialogs
// ---------------------------------------------------------------------------

namespace {

// Creates the dialog store the first time it is needed.
TGeneratorDialogs& Dialogs(std::shared_ptr<TGeneratorDialogs>& d) {
  if (!d) d = std::make_shared<TGeneratorDialogs>();
  return *d;
}

void ApplyPolygonModel(TWorkspace& ws, const gen::TPolygonDialog& d) {
  const TGeneratorResult r = InsertPieces(ws, d.Make(), kPolygonStep);
  if (!r.made) ws.Host().ShowError(r.message);
}

void ApplyHoleModel(TWorkspace& ws, const gen::THoleDialog& d) {
  const TGeneratorResult r = InsertPieces(ws, d.Make(), kHoleStep);
  if (!r.made) ws.Host().ShowError(r.message);
}

}  // namespace

int TWorkspaceHost::RunPolygonDialog() {
  if (!workspace_) return gen::kDialogCancel;
  TWorkspace& ws = *workspace_;
  // Any pick still pending from an earlier dialog ends before the new form opens.
  ws.DropPicking();
  auto d = std::make_shared<gen::TPolygonDialog>(ws.Kept().polygon);
  const int result = ShowPolygonForm(*d);
  const TToolState state = StateOfResult(result);
  // Both the one-point pick and the first of two corners count as picking results.
  const bool picking = state == TToolState::PickPolygon || state == TToolState::PickPolygonCorner1;
  // Any other non-OK result returns without touching the kept settings.
  if (result != gen::kDialogOk && !picking) return result;
  d->Store(ws.Kept().polygon);
  Dialogs(generators_).polygon = d;
  // On OK the model only waits in the store until ApplyPolygon takes it.
  if (!picking) return result;
  // The callback returns false to keep waiting and true once the model is applied. Capturing `d`
  // by value keeps the model alive while the pick is pending, even after FreePolygonDialog.
  ws.StartPicking(state, [&ws, d, this](TToolState s, TPointD p) {
    if (s != TToolState::PickPolygon && s != TToolState::PickPolygonCorner1 && s != TToolState::PickPolygonCorner2) {
      ws.RefusePick();  // a point for someone else
      return false;
    }
    d->SetPickedPoint(s, p);
    if (s == TToolState::PickPolygonCorner1) return false;  // the second corner follows
    // Corners that give no figure are refused, and the pick stays open for another try.
    if (s == TToolState::PickPolygonCorner2 && d->CornersGiveNoFigure()) {
      ws.RefusePick();
      return false;
    }
    ApplyPolygonModel(ws, *d);
    FreePolygonDialog();
    return true;
  });
  return result;
}

void TWorkspaceHost::ApplyPolygon() {
  if (!workspace_ || !generators_ || !generators_->polygon) return;
  // Moving the model out empties the slot first, so a second ApplyPolygon does nothing.
  const std::shared_ptr<gen::TPolygonDialog> d = std::move(generators_->polygon);
  ApplyPolygonModel(*workspace_, *d);
}

void TWorkspaceHost::FreePolygonDialog() {
  if (generators_) generators_->polygon.reset();
}

int TWorkspaceHost::RunHoleDialog() {
  if (!workspace_) return gen::kDialogCancel;
  TWorkspace& ws = *workspace_;
  ws.DropPicking();
  auto d = std::make_shared<gen::THoleDialog>(ws.Kept().hole);
  const int result = ShowHoleForm(*d);
  const bool picking = StateOfResult(result) == TToolState::PickHole;
  if (result != gen::kDialogOk && !picking) return result;
  d->Store(ws.Kept().hole);
  // Only for OK; on a pick result the centre comes from SetPickedPoint in the callback.
  if (result == gen::kDialogOk) d->TakeCentreFields();
  Dialogs(generators_).hole = d;
  if (!picking) return result;
  ws.StartPicking(TToolState::PickHole, [&ws, d, this](TToolState s, TPointD p) {
    if (s != TToolState::PickHole) {
      ws.RefusePick();
      return false;
    }
    d->SetPickedPoint(p);
    ApplyHoleModel(ws, *d);
    FreeHoleDialog();
    return true;
  });
  return result;
}

void TWorkspaceHost::ApplyHole() {
  if (!workspace_ || !generators_ || !generators_->hole) return;
  const std::shared_ptr<gen::THoleDialog> d = std::move(generators_->hole);
  ApplyHoleModel(*workspace_, *d);
}

void TWorkspaceHost::FreeHoleDialog() {
  if (generators_) generators_->hole.reset();
}

int AnswerPolygonForm(TWorkspaceHost& host, gen::TPolygonDialog& d, const std::optional<TPolygonAnswer>& a) {
  // No answer counts as Cancel and leaves the model's fields as they were.
  if (!a) return gen::kDialogCancel;
  d.fields = a->fields;
  d.SetPage(a->fields.page);
  // Check gets true for OK and false for a Point At answer.
  const bool pointAt = a->result == DialogResult(TToolState::PickPolygon);
  if (a->result == gen::kDialogOk || pointAt) {
    // A non-empty string is the refusal. It is shown and the form answers Cancel.
    if (const std::string bad = d.Check(!pointAt); !bad.empty()) {
      host.ShowError(bad);
      return gen::kDialogCancel;
    }
  }
  return a->result;
}

int AnswerHoleForm(TWorkspaceHost& host, gen::THoleDialog& d, const std::optional<THoleAnswer>& a) {
  if (!a) return gen::kDialogCancel;
  d.fields = a->fields;
  // Unlike the polygon form, the hole form runs the same Check for OK and for a pick.
  if (a->result == gen::kDialogOk || a->result == DialogResult(TToolState::PickHole)) {
    if (const std::string bad = d.Check(); !bad.empty()) {
      host.ShowError(bad);
      return gen::kDialogCancel;
    }
  }
  return a->result;
}

// ---------------------------------------------------------------------------
// JSON
// ---------------------------------------------------------------------------

std::string PolygonJson(const gen::TPolygonSettings& s) {
  std::string out;
  TJsonWriter j(out);
  // Every page's fields are written, each under its own key, whatever page is current.
  j.BeginObject().Key("page").String(gen::FigurePageName(s.page)).Key("anchor").Integer(s.anchor);
  j.Key("x").Number(s.x).Key("y").Number(s.y);
  j.Key("rectangle").BeginObject().Key("width").Number(s.rectWidth).Key("height").Number(s.rectHeight);
  j.Key("angle").Number(s.rectAngle).End();
  j.Key("ngon").BeginObject().Key("vertices").Integer(s.vertices).Key("radius").Number(s.ngonRadius);
  j.Key("angle").Number(s.ngonAngle).Key("radiusTo").String(s.radiusToEdge ? "edge" : "corner").End();
  j.Key("obround").BeginObject().Key("width").Number(s.obWidth).Key("height").Number(s.obHeight);
  j.Key("radius").Number(s.obRadius).Key("angle").Number(s.obAngle);
  j.Key("corners").String(s.insideCorners ? "inside" : "outside").End();
  j.Key("ellipse").BeginObject().Key("width").Number(s.ellipseWidth).Key("height").Number(s.ellipseHeight);
  j.Key("angle").Number(s.ellipseAngle).End();
  j.End();
  return out;
}

std::string HoleJson(const gen::THoleSettings& s) {
  std::string out;
  TJsonWriter j(out);
  j.BeginObject().Key("page").String(gen::HolePageName(s.page));
  // The centre is written as a two-number array.
  j.Key("center").BeginArray().Number(s.x).Number(s.y).End().Key("rotation").Number(s.rotation);
  j.Key("obround").BeginObject().Key("w").Number(s.w).Key("h").Number(s.h).Key("r").Number(s.r);
  j.Key("b").Number(s.b).End();
  j.Key("dhole").BeginObject().Key("r").Number(s.dr).Key("d1").Number(s.d1).Key("d2").Number(s.d2).End();
  j.Key("drills").BeginObject().Key("start").Number(s.drillStart).Key("radius").Number(s.drillRadius);
  j.Key("count").Integer(s.drillCount).Key("size").Number(s.drillSize).End();
  j.End();
  return out;
}

}  // namespace qm::app
