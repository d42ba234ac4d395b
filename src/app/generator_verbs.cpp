// The script verbs `polygon` and `hole`: the dialog's fields as KEY VALUE
// pairs, then how the dialog closes. The line presses the tool box's button
// as a user does; the session answers the dialog with the line's fields
// and result (app/generator_commands.h).
#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "app/generator_commands.h"
#include "app/script_session.h"
#include "app/script_verbs.h"
#include "app/workspace.h"

namespace qm::app {

namespace {

using gen::TFigurePage;

// How a line closes its dialog, with the points it picks (if any).
struct TClosing {
  // A line without a closing word closes with OK.
  std::string word = "ok";
  int points = 0;  // 0, 1 (point-at X Y) or 2 (two-clicks X1 Y1 X2 Y2)
  // `p1` and `p2` are only read when `points` says they were given.
  TPointD p1, p2;
};

bool FinitePoint(const TScriptArgs& a, std::size_t i, TPointD& p) {
  // Reads X at word i and Y at word i+1. Infinite and NaN values are refused.
  return a.Point(i, p) && std::isfinite(p.x) && std::isfinite(p.y);
}

// A closing word at word i (it comes last); "" when taken, else the fault.
// `known` is false when word i is no closing word.
std::string ReadClosing(const TScriptArgs& a, std::size_t& i, bool twoClicks, TClosing& c, bool& known) {
  const std::string& k = a[i];
  // The count of words after word i. For example, in "polygon rectangle point-at 3 4", word 2
  // leaves 2.
  const std::size_t rest = a.Words().size() - i - 1;
  const std::string verb = a.Verb();
  // "two-clicks" counts only where `twoClicks` is true. For `hole` it falls through to HoleKey and
  // is reported as an unknown key.
  known = k == "ok" || k == "cancel" || k == "point-at" || (k == "two-clicks" && twoClicks);
  if (!known) return {};
  c.word = k;
  if (k == "ok" || k == "cancel") {
    if (rest != 0) return verb + ": " + k + " comes last";
  } else if (k == "point-at") {
    // A bare point-at leaves `points` at 0, so PickGiven is skipped and the workspace keeps
    // waiting for a click.
    if (rest == 2) {
      if (!FinitePoint(a, i + 1, c.p1)) return verb + " point-at wants X Y, last";
      c.points = 1;
    } else if (rest != 0) {
      return verb + " point-at wants X Y, last";
    }
  } else if (k == "two-clicks" && twoClicks) {
    if (rest == 4) {
      if (!FinitePoint(a, i + 1, c.p1) || !FinitePoint(a, i + 3, c.p2)) return verb + " two-clicks wants X1 Y1 X2 Y2, last";
      c.points = 2;
    } else if (rest != 0) {
      return verb + " two-clicks wants X1 Y1 X2 Y2, last";
    }
  }
  // Setting i to the word count ends the caller's loop, even after its ++i.
  i = a.Words().size();
  return {};
}

// A number KEY VALUE: "" when taken.
std::string Num(const TScriptArgs& a, std::size_t& i, double lo, double hi, double& v) {
  const std::string& k = a[i];
  // i moves onto the value. The caller's ++i then steps past it, so "width 10" consumes both
  // words.
  if (!a.NumberIn(++i, lo, hi, v)) return a.Verb() + " " + OutOfRange(k, lo, hi);
  return {};
}

std::string PolygonKey(const TScriptArgs& a, std::size_t& i, gen::TPolygonSettings& s) {
  const std::string& k = a[i];
  const std::size_t n = a.Words().size();
  // Every key needs a following word, even before its name is checked.
  if (i + 1 >= n) return "polygon: " + k + " wants a value";
  if (k == "anchor") {
    if (s.page == TFigurePage::NGon) return "polygon: the regular polygon is placed by its centre (no anchor)";
    int code = a.OneOf(i + 1, "lower-left|bottom|lower-right|right|upper-right|top|upper-left|left|center|centre");
    if (code >= 0) {
      // The eight named positions give anchors 1..8. "center" and "centre" (codes 8 and 9) both
      // give 9.
      s.anchor = std::min(code, 8) + 1;
    } else if (a.Whole(i + 1, 1, 9, code)) {
      s.anchor = code;
    } else {
      return "polygon anchor wants 1 to 9, lower-left, bottom, lower-right, right, upper-right, top, upper-left, "
             "left or center";
    }
    // Steps onto the value, as Num does.
    ++i;
    return {};
  }
  // `x` and `y` apply to every page. The other keys depend on the page, so a key of another page
  // reaches the unknown-key error.
  if (k == "x") return Num(a, i, -9999, 9999, s.x);
  if (k == "y") return Num(a, i, -9999, 9999, s.y);
  switch (s.page) {
    case TFigurePage::Rectangle:
      if (k == "width") return Num(a, i, gen::kSmallestSize, 9999, s.rectWidth);
      if (k == "height") return Num(a, i, gen::kSmallestSize, 9999, s.rectHeight);
      if (k == "angle") return Num(a, i, -360, 360, s.rectAngle);
      break;
    case TFigurePage::NGon:
      if (k == "vertices") {
        if (!a.Whole(++i, 3, 9999, s.vertices)) return "polygon " + NotWhole(k, 3, 9999);
        return {};
      }
      if (k == "radius") return Num(a, i, gen::kSmallestSize, 9999, s.ngonRadius);
      if (k == "angle") return Num(a, i, -360, 360, s.ngonAngle);
      if (k == "to") {
        const int to = a.OneOf(++i, "corner|edge");
        if (to < 0) return "polygon to wants corner or edge";
        // "corner" is 0 and "edge" is 1.
        s.radiusToEdge = to == 1;
        return {};
      }
      break;
    case TFigurePage::Obround:
      if (k == "width") return Num(a, i, gen::kSmallestSize, 9999, s.obWidth);
      if (k == "height") return Num(a, i, gen::kSmallestSize, 9999, s.obHeight);
      // Unlike the other sizes, the obround radius may be 0.
      if (k == "radius") return Num(a, i, 0, 9999, s.obRadius);
      if (k == "angle") return Num(a, i, -360, 360, s.obAngle);
      if (k == "corners") {
        const int side = a.OneOf(++i, "outside|inside");
        if (side < 0) return "polygon corners wants outside or inside";
        s.insideCorners = side == 1;
        return {};
      }
      break;
    case TFigurePage::Ellipse:
      if (k == "width") return Num(a, i, gen::kSmallestSize, 9999, s.ellipseWidth);
      if (k == "height") return Num(a, i, gen::kSmallestSize, 9999, s.ellipseHeight);
      if (k == "angle") return Num(a, i, -360, 360, s.ellipseAngle);
      break;
  }
  return "polygon: unknown key \"" + k + "\" for the page " + gen::FigurePageName(s.page);
}

std::string HoleKey(const TScriptArgs& a, std::size_t& i, gen::THoleSettings& s) {
  const std::string& k = a[i];
  if (i + 1 >= a.Words().size()) return "hole: " + k + " wants a value";
  // These keys apply to both pages.
  if (k == "x") return Num(a, i, -99999, 99999, s.x);
  if (k == "y") return Num(a, i, -99999, 99999, s.y);
  if (k == "rotation") return Num(a, i, -360, 360, s.rotation);
  if (k == "drill-start") return Num(a, i, 0, 360, s.drillStart);
  if (k == "drill-radius") return Num(a, i, 0.001, 9999, s.drillRadius);
  if (k == "drill-size") return Num(a, i, 0.001, 9999, s.drillSize);
  if (k == "drill-count") {
    if (!a.Whole(++i, 0, 999, s.drillCount)) return "hole " + NotWhole(k, 0, 999);
    return {};
  }
  if (s.page == gen::THolePage::Obround) {
    if (k == "w") return Num(a, i, 0.001, 9999, s.w);
    if (k == "h") return Num(a, i, 0.001, 9999, s.h);
    // `r` sets the obround's `r` here and `dr` on the other page.
    if (k == "r") return Num(a, i, 0.001, 9999, s.r);
    if (k == "b") return Num(a, i, -89.9, 89.9, s.b);
  } else {
    if (k == "r") return Num(a, i, 0.001, 9999, s.dr);
    if (k == "d1") return Num(a, i, 0.001, 9999, s.d1);
    if (k == "d2") return Num(a, i, 0.001, 9999, s.d2);
  }
  return "hole: unknown key \"" + k + "\" for the page " + gen::HolePageName(s.page);
}

int ResultOf(const TClosing& c, TToolState pick) {
  if (c.word == "ok") return gen::kDialogOk;
  if (c.word == "cancel") return gen::kDialogCancel;
  // Two-clicks always starts at the first corner, whatever pick state is passed.
  if (c.word == "two-clicks") return DialogResult(TToolState::PickPolygonCorner1);
  return DialogResult(pick);
}

// The picks a closing line brings, taken exactly (not snapped) by the core
// waiting for them; the picking ends afterwards.
void PickGiven(TWorkspace& ws, const TClosing& c, TToolState first) {
  TDraftingController& controller = ws.Drafting();
  if (controller.ToolState() != first) return;  // the dialog was refused or cancelled
  if (c.points == 2) {
    // The second corner can only be picked once the tool state has moved to Corner2, so it is set
    // by hand between the picks.
    ws.PickPoint(first, c.p1);
    controller.SetToolState(TToolState::PickPolygonCorner2);
    // A refused second corner means the corners span no width or height. Picking ends, the parked
    // model is freed and the error is shown.
    if (!ws.PickPoint(TToolState::PickPolygonCorner2, c.p2)) {
      ws.DropPicking();
      ws.Host().FreePolygonDialog();
      ws.Host().ShowError(gen::kNoWidthOrHeight);
    }
  } else {
    ws.PickPoint(first, c.p1);
  }
  // Afterwards the tool is back to normal with the arrow cursor, whatever the picks did.
  controller.SetToolState(TToolState::Normal);
  ws.Host().CursorChanged(TCursor::Arrow);
}

}  // namespace

TStop VerbPolygon(TVerbTarget& t, const TScriptArgs& a) {
  // Without a session these verbs are treated as unknown.
  if (!t.session) return Bad("unknown command \"" + a.Verb() + "\"");
  TWorkspace& ws = t.ws;
  // "show" must be the only word after the verb.
  if (a.Count() == 1 && a[1] == "show") {
    t.out << PolygonJson(ws.Kept().polygon) << "\n";
    return {};
  }
  // The index is cast to TFigurePage, so this list's order must follow the enum's.
  const int page = a.OneOf(1, "rectangle|ngon|obround|ellipse");
  if (page < 0) return Bad("polygon wants rectangle, ngon, obround, ellipse or show");
  // The model starts from the kept settings, so keys the line omits keep their kept values.
  gen::TPolygonDialog model(ws.Kept().polygon);
  model.SetPage(static_cast<TFigurePage>(page));
  TClosing closing;
  for (std::size_t i = 2; i < a.Words().size(); ++i) {
    bool known = false;
    // At each word a closing word is tried first, and only then a key.
    std::string bad = ReadClosing(a, i, true, closing, known);
    if (!known) bad = PolygonKey(a, i, model.fields);
    if (!bad.empty()) return Bad(std::move(bad));
  }
  // The answer sits in the session only for the button click, where the form reads it. Afterwards,
  // presses from elsewhere get no answer and cancel.
  t.session->polygonAnswer = TPolygonAnswer{model.fields, ResultOf(closing, TToolState::PickPolygon)};
  const bool pressed = ws.ToolBox().Click(TDraftButton::Polygons);
  t.session->polygonAnswer.reset();
  if (!pressed) return Bad("the button \"Frames and Polygons ...\" is disabled now");
  if (closing.points > 0)
    PickGiven(ws, closing, closing.points == 2 ? TToolState::PickPolygonCorner1 : TToolState::PickPolygon);
  return {};
}

TStop VerbHole(TVerbTarget& t, const TScriptArgs& a) {
  if (!t.session) return Bad("unknown command \"" + a.Verb() + "\"");
  TWorkspace& ws = t.ws;
  if (a.Count() == 1 && a[1] == "show") {
    t.out << HoleJson(ws.Kept().hole) << "\n";
    return {};
  }
  const int page = a.OneOf(1, "obround|dhole");
  if (page < 0) return Bad("hole wants obround, dhole or show");
  gen::THoleDialog model(ws.Kept().hole);
  // The page index is cast to THolePage, so "obround|dhole" must follow that enum's order.
  model.SetPage(static_cast<gen::THolePage>(page));
  TClosing closing;
  for (std::size_t i = 2; i < a.Words().size(); ++i) {
    bool known = false;
    std::string bad = ReadClosing(a, i, false, closing, known);
    if (!known) bad = HoleKey(a, i, model.fields);
    if (!bad.empty()) return Bad(std::move(bad));
  }
  // Set for the click and cleared after it, as for `polygon`.
  t.session->holeAnswer = THoleAnswer{model.fields, ResultOf(closing, TToolState::PickHole)};
  const bool pressed = ws.ToolBox().Click(TDraftButton::Holes);
  t.session->holeAnswer.reset();
  if (!pressed) return Bad("the button \"Obround and D-holes\" is disabled now");
  // Only point-at can bring points here, so `points` is 0 or 1.
  if (closing.points > 0) PickGiven(ws, closing, TToolState::PickHole);
  return {};
}

}  // namespace qm::app
