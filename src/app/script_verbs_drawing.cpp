// Script verbs on the drawing: files, tools and the mouse, the input boxes,
// layers and marking, the grid, the mail box.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>

#include "app/exchange_commands.h"
#include "app/file_commands.h"
#include "app/json.h"
#include "app/layer_commands.h"
#include "app/script_session.h"
#include "app/script_settings.h"
#include "app/script_verbs.h"
#include "drafting/draft_toolbox.h"
#include "drafting/input_boxes.h"
#include "exchange/mailbox_exchange.h"
#include "platform/number_text.h"
#include "platform/paths.h"
#include "view/grid.h"

namespace qm::app {

namespace {

using Session = TScriptRunner::Session;

struct TSnapWord {
  std::string_view word;
  TDraftButton button;
};
constexpr TSnapWord kSnapWords[] = {
    {"free", TDraftButton::SBFree},         {"end", TDraftButton::SBEnd},
    {"middle", TDraftButton::SBMid},        {"mid", TDraftButton::SBMid},
    {"intersection", TDraftButton::SBInter}, {"centre", TDraftButton::SBCtr},
    {"center", TDraftButton::SBCtr},        {"tangent", TDraftButton::SBTangent},
    {"normal", TDraftButton::SBNormal},     {"xy", TDraftButton::SBXY},
    {"grid", TDraftButton::SBGrid},
};

// The pixel a mouse at the world point would be on (rounded as the view
// rounds), refused when it lies outside the view.
bool Pixel(const Session& s, TPointD p, view::TPixelPoint& px) {
  // Pixel maps a point that lies half a pixel outside the view onto the edge pixel instead of
  // refusing it.
  const double fx = s.view.WorldToPixelX(p.x), fy = s.view.WorldToPixelY(p.y);
  // The view's edges count as inside, so the default view takes clicks
  // from 0 to 64 in both directions.
  const double right = s.view.ViewWidth() + 0.5, bottom = s.view.ViewHeight() + 0.5;
  // The test is written negated so that a NaN coordinate is also refused, because every comparison
  // with NaN is false.
  if (!(fx >= -0.5 && fy >= -0.5 && fx <= right && fy <= bottom)) return false;
  // px is written only on success; when the point is refused the caller's value stays as it was.
  px = s.view.WorldToPixel(p);
  return true;
}

// PixelOf reads words i and i+1 as X Y and converts them. Callers return at once on a nonzero
// status, so px is read only when both checks passed.
TStop PixelOf(const Session& s, const TScriptArgs& a, std::size_t i, view::TPixelPoint& px) {
  TPointD p;
  if (!a.Point(i, p)) return Bad("expected two numbers X Y");
  if (!Pixel(s, p, px)) return Bad("the point lies outside the view; widen it with \"view\"");
  return {};
}

// The modifier keys a verb holds: "shift-…", "ctrl-…".
TMouseMods Mods(const TScriptArgs& a) {
  // Each flag is tested on the verb's prefix alone; a verb with neither prefix gives both flags
  // false.
  return {.ctrl = a.Verb().starts_with("ctrl-"), .shift = a.Verb().starts_with("shift-")};
}

// The marked entities to a foreign file; the drawing keeps its state.
TStop ExportTo(Session& s, const std::string& name, const std::string& path) {
  // Nothing is written when nothing is marked, because an export holds only the marked entities.
  if (!s.Document().MarkingShown()) return {kScriptFailed, "cannot save " + name + ": nothing is marked"};
  // A nonzero result is a failure. The saved message is added only when it is not empty: result 3
  // with an empty message reads "cannot save out (result 3)".
  const int r = s.Document().Save(path, TFileKind::Export);
  if (r != 0) {
    const std::string& why = s.Document().LastSaveMessage();
    return {kScriptFailed, "cannot save " + name + " (result " + std::to_string(r) + ")" +
                               (why.empty() ? std::string() : ": " + why)};
  }
  return {};
}

// Exchange turns a copy or cut outcome into a stop. A disabled command (nothing marked) is a bad
// argument, a command that ran but did not finish fails the script with its own message, and
// anything else succeeds.
TStop Exchange(const TExchangeOutcome& out, const char* command) {
  if (out.disabled) return Bad(std::string(command) + " is disabled now: nothing is marked");
  if (!out.done) return {kScriptFailed, out.message};
  return {};
}

}  // namespace

TStop VerbNew(TVerbTarget& t, const TScriptArgs&) {
  t.session->NewDrawing();
  return {};
}

// VerbOpen resolves the name against the script's directory and chooses the reader from the path.
// It ends any drafting in progress, loads the file, records the open, and then lays the script's
// view on again.
TStop VerbOpen(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  const std::string& name = a[1];
  const std::string path = s.Resolve(name);
  const TFileKind kind = LoadKindOf(path);
  // A picture is refused before anything in the session changes.
  if (kind == TFileKind::Picture) return {kScriptFailed, "cannot open " + name + ": a script opens no pictures"};
  s.Controller().EndDrafting();
  // A snapshot is read through the native reader; every other kind is passed on unchanged.
  const int r = s.Document().Load(path, kind == TFileKind::Snapshot ? TFileKind::Native : kind);
  if (r != 0) {
    const std::string& said = s.Document().LastLoadReport().message;
    // The loader's report is appended only when it has a message, so a silent failure still names
    // its result code.
    return {kScriptFailed, "cannot open " + name + " (result " + std::to_string(r) + ")" +
                               (said.empty() ? std::string() : ": " + said)};
  }
  if (kind == TFileKind::Converter)
    s.ws->Actions().RecordAction("Open");  // an import: the drawing keeps no name
  else
    s.ws->Actions().LoadedNativeDrawing();
  s.ws->AfterLoad();
  // The view window set by "view" is applied again after the load, so later click coordinates
  // still map to the same pixels.
  s.ApplyView();
  return {};
}

TStop VerbSave(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  const std::string& name = a[1];
  // The drawing extension is added before SaveKindOf runs, so the kind is judged on the final
  // path.
  const std::string path = WithDrawingExtension(s.Resolve(name));
  // The file must hold every entity a pending trim took out of its layer.
  s.Controller().AbandonTrimChoice();
  const TFileKind kind = SaveKindOf(path);
  // Export files go through ExportTo, which neither prepares the document nor clears the modified
  // flag.
  if (kind == TFileKind::Export) return ExportTo(s, name, path);
  if (kind != TFileKind::Native) return {kScriptFailed, "cannot save " + name + ": a script saves drawings only"};
  s.view.RebuildView();  // the preview shows the drawing as it is now
  s.Document().PrepareSave();
  const int r = s.Document().Save(path, TFileKind::Native);
  if (r != 0) {
    // A system error number takes precedence over the save message. Error 2 gives the C library's
    // text for that number, and with e zero the message is used when it is not empty.
    const int e = s.Document().LastSaveError();
    const std::string& why = s.Document().LastSaveMessage();
    return {kScriptFailed, "cannot save " + name + " (result " + std::to_string(r) + ")" +
                               (e ? std::string(": ") + std::strerror(e)
                                  : why.empty() ? std::string() : ": " + why)};
  }
  // The modified flag is cleared only after a native save that succeeded.
  s.ws->Actions().SetModified(false);
  return {};
}

TStop VerbTool(TVerbTarget& t, const TScriptArgs& a) {
  const std::string& hint = a[1];
  // The button is looked up by its hint text. A null result means no button has that hint, and
  // Click returning false means the button is disabled.
  const TDraftButtonInfo* b = FindDraftButton(hint);
  if (!b) return Bad("no tool-box button has the hint \"" + hint + "\"");
  if (!t.session->ToolBox().Click(b->id)) return Bad("the button \"" + hint + "\" is disabled now");
  return {};
}

TStop VerbSnap(TVerbTarget& t, const TScriptArgs& a) {
  const std::string& mode = a[1];
  TDraftToolBox& box = t.session->ToolBox();
  // The table is searched in order and the first exact match is used; a word that is not in the
  // table is reported as an unknown mode.
  for (const TSnapWord& s : kSnapWords) {
    if (mode != s.word) continue;
    // A snap button that is down already stays down, as the tool box's
    // radio buttons do (only the XY button goes up when pressed again).
    if (s.button == TDraftButton::SBXY && box.IsDown(s.button)) return {};
    if (!box.Click(s.button)) return Bad("the snap mode \"" + mode + "\" is disabled now");
    return {};
  }
  return Bad("unknown snap mode \"" + mode + "\" (free, end, middle, intersection, centre, tangent, normal, xy, grid)");
}

TStop VerbToggle(TVerbTarget& t, const TScriptArgs& a) {
  // The verb name picks the button: "delta", "polar", and any other verb that reaches here toggles
  // the middle-distance button.
  const TDraftButton b = a.Verb() == "delta"   ? TDraftButton::SBdeltaXY
                         : a.Verb() == "polar" ? TDraftButton::SBpolar
                                               : TDraftButton::SBMidDist;
  // Any word other than "on" means off.
  const bool on = a[1] == "on";
  TDraftToolBox& box = t.session->ToolBox();
  // Click toggles the button, so it is pressed only when the state differs: "polar on" while polar
  // is already down does nothing.
  if (box.IsDown(b) == on) return {};
  if (!box.Click(b)) return Bad("the button " + std::string(DraftButton(b).name) + " is disabled now");
  return {};
}

TStop VerbView(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  TPointD p, q;
  // Words 1 to 4 are X1 Y1 X2 Y2, the lower-left and upper-right corners.
  a.Point(1, p);
  a.Point(3, q);
  if (!(p.x < q.x && p.y < q.y)) return Bad("view wants X1 < X2 and Y1 < Y2");
  // The window is square, as the view is; a taller or wider rectangle
  // shows at its larger side, from its lower left corner.
  const double side = std::max(q.x - p.x, q.y - p.y);
  s.window = {p.x, p.y, p.x + side, p.y + side};
  s.ApplyView();
  return {};
}

// The move comes before the press, so the controller holds the pointer position before the button
// goes down, as with a real mouse.
TStop VerbClick(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  const TMouseMods mods = Mods(a);
  view::TPixelPoint p;
  if (TStop st = PixelOf(s, a, 1, p); st.status) return st;
  s.Controller().MouseMove(p.x, p.y, mods);
  s.Controller().LeftPress(p.x, p.y, mods);
  s.Controller().LeftRelease(p.x, p.y, mods);
  return {};
}

TStop VerbDoubleClick(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  view::TPixelPoint p;
  // A double click carries no modifiers; only click and drag read the shift- and ctrl- prefixes.
  if (TStop st = PixelOf(s, a, 1, p); st.status) return st;
  TDraftingController& c = s.Controller();
  c.MouseMove(p.x, p.y);
  // As the view delivers it: a click, then the double click with its
  // second press, then the release.
  c.LeftPress(p.x, p.y);
  c.LeftRelease(p.x, p.y);
  c.DoubleClick(p.x, p.y);
  c.LeftPress(p.x, p.y);
  c.LeftRelease(p.x, p.y);
  return {};
}

TStop VerbDrag(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  const TMouseMods mods = Mods(a);
  view::TPixelPoint p, q;
  // Both ends are checked before any event is sent, so a refused end leaves the controller
  // untouched.
  if (TStop st = PixelOf(s, a, 1, p); st.status) return st;
  if (TStop st = PixelOf(s, a, 3, q); st.status) return st;
  TDraftingController& c = s.Controller();
  c.MouseMove(p.x, p.y, mods);
  c.LeftPress(p.x, p.y, mods);
  // The pointer passes through only one intermediate position, the end point, before the release.
  c.MouseMove(q.x, q.y, mods);
  c.LeftRelease(q.x, q.y, mods);
  return {};
}

TStop VerbMove(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  view::TPixelPoint p;
  if (TStop st = PixelOf(s, a, 1, p); st.status) return st;
  s.Controller().MouseMove(p.x, p.y);
  return {};
}

// The value is the field's own expression (`2*sqr(2)`), read by the box.
TStop VerbInput(TVerbTarget& t, const TScriptArgs& a) {
  const std::string& field = a[1];
  // The box looks the field up by name among all input boxes. r.error is read only for a refused
  // value.
  const InputResult r = t.session->Boxes().Input(field, a[2]);
  switch (r.status) {
    case InputStatus::Ok: return {};
    case InputStatus::UnknownField: return Bad("no input box has a field \"" + field + "\"");
    case InputStatus::NotShown: return Bad("the box with the field \"" + field + "\" is not shown");
    case InputStatus::Disabled: return Bad("the field \"" + field + "\" is disabled");
    case InputStatus::Refused:
      return Bad("\"" + a[2] + "\" is refused by the field \"" + field + "\": " + CalcErrorText(r.error));
  }
  // This is reached only for a status outside the enum.
  return {};
}

TStop VerbApply(TVerbTarget& t, const TScriptArgs&) {
  InputBoxes& b = t.session->Boxes();
  if (!b.XYAbsoluteDlg.Visible()) return Bad("the XY box is not shown (snap xy shows it)");
  // Apply returns false when a field of the XY box holds no value.
  if (!b.XYAbsoluteDlg.Apply()) return Bad("the XY box's fields do not hold values");
  return {};
}

TStop VerbEscape(TVerbTarget& t, const TScriptArgs&) {
  t.session->Controller().Escape();
  return {};
}

TStop VerbUndo(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  const bool back = a.Verb() == "undo";
  const bool done = back ? s.ws->Undo() : s.ws->Redo();
  // Having nothing to undo or redo is only reported on the error stream, with the script position;
  // the verb still succeeds and the script goes on.
  if (!done) s.err << s.where << ": nothing to " << (back ? "undo" : "redo") << "\n";
  return {};
}

TStop VerbLayer(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  const std::string& name = a[1];
  TCadLayout& layout = s.ws->Layout();
  int index = -1;
  // The loop does not stop at the first match, so with duplicate names the highest index wins.
  for (int i = 0; i < layout.LayerCount(); ++i)
    if (layout.LayerAt(i)->Name() == name) index = i;
  // An empty name is refused only when no existing layer is named by the empty string.
  if (index < 0 && name.empty()) return Bad("a layer needs a name");
  // As Add Layer or a tab change in the program: one level back first.
  if (index < 0) {
    s.ws->AddLayer(name, false);
    return {};
  }
  // An existing layer becomes active only after the controller's activity is reset.
  s.Controller().ResetActivity(false);
  s.ws->SetActiveLayer(index);
  return {};
}

TStop VerbLayerColor(TVerbTarget& t, const TScriptArgs& a) {
  // The colour index is bounded by the view's palette: with 16 colours, 0 to 15 are accepted.
  const int colors = t.session->view.Colors().Count();
  bool asked = false;
  // The first lambda fills the settings from the words and the second runs the command. When asked
  // is still false afterwards, the verb reports that there is no layer.
  const TStop stop = RunWithWords<TLayerColorSettings>(
      t.ws, TCommandId::LayerSetColor,
      [&](TLayerColorSettings& s) {
        int n = 0;
        if (!a.Whole(1, 0, colors - 1, n)) return Bad(NotWhole("the layer colour", 0, colors - 1));
        s.colorIndex = static_cast<std::int16_t>(n);
        return TStop{};
      },
      [&] { RunLayerColorCommand(t.ws); }, &asked);
  if (stop.status != 0) return stop;
  if (!asked) return Bad("layercolor: there is no layer");
  return {};
}

TStop VerbDelete(TVerbTarget& t, const TScriptArgs&) {
  // The program's own Delete command runs on the workspace, with its effects on marking and undo.
  t.ws.RunCommand(TCommandId::Delete);
  return {};
}

TStop VerbUnmark(TVerbTarget& t, const TScriptArgs&) {
  t.ws.RunCommand(TCommandId::UnmarkAll);
  return {};
}

TStop VerbMarkMode(TVerbTarget& t, const TScriptArgs& a) {
  // The order must match the alternatives given to OneOf: all-in gives index 0, part-in 1, chained
  // 2.
  constexpr TMarkMenuItem kItems[] = {TMarkMenuItem::MarkAllIn, TMarkMenuItem::MarkPartIn, TMarkMenuItem::MarkChain};
  t.session->ToolBox().ChooseMarkItem(kItems[a.OneOf(1, "all-in|part-in|chained")]);
  return {};
}

TStop VerbMarkLayers(TVerbTarget& t, const TScriptArgs& a) {
  // Any word other than "active" chooses all layers.
  t.session->ToolBox().ChooseMarkItem(a[1] == "active" ? TMarkMenuItem::ActiveLayer : TMarkMenuItem::AllLayers);
  return {};
}

// The check boxes of the input boxes.
TStop VerbCheck(TVerbTarget& t, const TScriptArgs& a) {
  const std::string& box = a[1];
  const bool on = a[2] == "on";
  InputBoxes& b = t.session->Boxes();
  if (box == "force-length") b.LALineDlg.SetForceLen(on);
  else if (box == "force-angle") b.LALineDlg.SetForceAng(on);
  else if (box == "blend-trim") b.BlenDlg.SetDoTrim(on);
  else if (box == "chamfer-trim") b.ChamfDlg.SetDoTrim(on);
  else return Bad("check knows force-length, force-angle, blend-trim and chamfer-trim");
  return {};
}

namespace {

// "grid info": the grid's settings as one JSON line.
void GridInfo(const view::TGridSettings& g, std::ostream& o) {
  // The compact writer puts the object on one line, for example {"show":true,...,"colorIndex":7},
  // and the newline then ends it.
  TJsonWriter j(o, TJsonSpacing::Compact);
  j.BeginObject().Key("show").Bool(g.show).Key("isometric").Bool(g.isometric).Key("net").Bool(g.net);
  j.Key("origin").BeginArray().Number(g.xOrigin).Number(g.yOrigin).End();
  j.Key("spacing").BeginArray().Number(g.xSpacing).Number(g.ySpacing).End();
  j.Key("colorIndex").Integer(g.colorIndex).End();
  o << "\n";
}

// Reads "SPACING | SX SY [X0 Y0] | iso SX [X0 Y0]" then "crosses" and
// "color N" into `g`, which holds the dialog's defaults.
TStop ReadGridWords(const TScriptArgs& a, int colorCount, view::TGridSettings& g) {
  // Word 1 may be "iso"; the numbers start after it.
  std::size_t i = 1;
  const bool iso = a.Is(1, "iso");
  if (iso) ++i;
  std::vector<double> numbers;
  double v = 0;
  // Numbers are collected up to the first word that is not a number; that word starts the options.
  while (i <= a.Count() && a.Number(i, v)) {
    numbers.push_back(v);
    ++i;
  }
  const std::size_t n = numbers.size();
  // The accepted shapes: "grid 5" gives 5 by 5; "grid 5 10" gives x 5 and y 10; "grid 5 10 1 2"
  // adds the origin (1, 2); "grid iso 5 1 2" sets x 5 with the origin (1, 2).
  const bool shapeOk = iso ? (n == 1 || n == 3) : (n == 1 || n == 2 || n == 4);
  if (!shapeOk) return Bad("grid wants SPACING, SX SY [X0 Y0], iso SX [X0 Y0], off or info");
  g.isometric = iso;
  g.xSpacing = numbers[0];
  // An isometric grid, or a single number, uses the same spacing in y as in x.
  g.ySpacing = !iso && n >= 2 ? numbers[1] : numbers[0];
  // The origin follows the spacings: after one number when isometric, after two otherwise.
  const std::size_t o = iso ? 1 : 2;
  if (n > o) {
    g.xOrigin = numbers[o];
    g.yOrigin = numbers[o + 1];
  }
  for (const double s : {g.xSpacing, g.ySpacing})
    if (!(s >= view::kGridMinSpacing && s <= view::kGridMaxSpacing))
      return Bad("a grid spacing lies between 1e-05 and 10000000");
  if (!std::isfinite(g.xOrigin) || !std::isfinite(g.yOrigin)) return Bad("a grid origin is two finite numbers");
  while (i <= a.Count()) {
    if (a.Is(i, "crosses")) {
      g.net = false;
      ++i;
    } else if (a.Is(i, "color") || a.Is(i, "colour")) {
      // The colour consumes two words, the keyword and its index.
      if (!a.Whole(i + 1, 0, colorCount - 1, g.colorIndex)) return Bad(NotWhole("the grid colour", 0, colorCount - 1));
      i += 2;
    } else {
      return Bad("grid knows crosses and color N after its numbers, not \"" + a[i] + "\"");
    }
  }
  // show is set only after every word has been accepted.
  g.show = true;
  return {};
}

}  // namespace

TStop VerbGrid(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  view::TGridSettings& g = s.ws->Grid();
  // "info" and "off" count only as the sole word; with more words they reach the parser and are
  // refused there.
  if (a.Count() == 1 && a[1] == "info") {
    GridInfo(g, t.out);
    return {};
  }
  if (a.Count() == 1 && a[1] == "off") {
    g.show = false;
  } else {
    // Words left out take the dialog's defaults, never an earlier line's.
    const int colors = s.view.Colors().Count();
    view::TGridSettings fresh =
        view::DefaultGridSettings(s.ws->Settings().unitFactor, s.view.BackgroundIndex(), colors);
    // The words are read into a fresh copy, so a refused line leaves the live grid unchanged.
    if (TStop stop = ReadGridWords(a, colors, fresh); stop.status != 0) return stop;
    g = fresh;
  }
  s.ToolBox().UpdateSnapButtons();
  s.view.Refresh();
  return {};
}

TStop VerbPrint(TVerbTarget& t, const TScriptArgs& a) {
  Session& s = *t.session;
  if (a.Count() < 1) return Bad("print wants a PDF file name");
  TScriptPrintRequest r;
  r.path = s.Resolve(a[1]);
  // Words left out take the dialog's defaults.
  for (std::size_t i = 2; i <= a.Count(); i += 2) {
    std::string error;
    const std::string& value = a[i + 1];
    if (i + 1 > a.Count()) return Bad("print wants a value after " + a[i]);
    if (a[i] == "page") {
      if (!view::ParsePage(value, r.page, error)) return Bad(error.substr(2));
    } else if (a[i] == "orientation") {
      if (value != "portrait" && value != "landscape") return Bad("orientation wants portrait or landscape");
      r.landscape = value == "landscape";
    } else if (a[i] == "margins") {
      if (!view::ParseMargins(value, r.margins, error)) return Bad(error.substr(2));
    } else {
      return Bad("print knows page, orientation and margins, not \"" + a[i] + "\"");
    }
  }
  std::string error;
  // Landscape swaps the sides: a 210 by 297 page is checked as 297 wide and 210 high.
  const double w = r.landscape ? r.page.heightMm : r.page.widthMm, h = r.landscape ? r.page.widthMm : r.page.heightMm;
  if (!view::MarginsFit(r.margins, w, h, error)) return Bad(error);
  // The margins are checked before it is known whether a printer exists, so bad words fail even
  // where printing is not available.
  if (!s.pdfPrinter) return {kScriptFailed, "printing is not available here"};
  r.unitFactor = s.ws->Settings().unitFactor;
  r.screenColorIndex = s.view.BackgroundIndex();
  const TScriptPrintOutcome o = s.pdfPrinter(s.ws->Layout(), r);
  if (o.kind == TScriptPrintOutcome::Kind::Failed) return {kScriptFailed, o.message};
  // An empty outcome shows its message but does not stop the script, and nothing is written to the
  // output.
  if (o.kind == TScriptPrintOutcome::Kind::Empty) {
    s.ShowError(o.message);
    return {};
  }
  t.out << o.json;
  return {};
}

TStop VerbEcho(TVerbTarget& t, const TScriptArgs& a) {
  // The words are echoed joined by single spaces, with the verb left out.
  for (std::size_t i = 1; i <= a.Count(); ++i) t.out << (i > 1 ? " " : "") << a[i];
  t.out << "\n";
  return {};
}

// The end points of the visible entities that meet no other within the
// configured chain tolerance.
TStop VerbOpenEnds(TVerbTarget& t, const TScriptArgs&) {
  TMarkerList ends;
  // Only the count is printed; the markers are discarded.
  t.ws.Layout().FindOpenEnds(ends);
  t.out << ends.Count() << " open ends\n";
  return {};
}

TStop VerbMailDir(TVerbTarget& t, const TScriptArgs& a) {
  const std::string& dir = a[1];
  const std::string path = t.session->Resolve(dir);
  // The directory is created when needed, and only the resolved path is stored.
  if (int err = platform::EnsureDirectory(path))
    return {kScriptFailed, "cannot use the mail box " + dir + ": " + std::strerror(err)};
  t.ws.SetMailDir(path);
  return {};
}

TStop VerbCopy(TVerbTarget& t, const TScriptArgs&) { return Exchange(CopyMarked(t.ws), "copy"); }

TStop VerbCut(TVerbTarget& t, const TScriptArgs&) { return Exchange(CutMarked(t.ws), "cut"); }

TStop VerbPaste(TVerbTarget& t, const TScriptArgs&) {
  const TExchangeOutcome out = PasteMailBox(t.ws, false);
  // For paste, disabled means the mail box holds no data file.
  if (out.disabled) return {kScriptFailed, "cannot paste: the mail box holds no " + std::string(exchange::kMailDat)};
  // An outcome that is not done but has no message counts as success.
  if (!out.done && !out.message.empty()) return {kScriptFailed, out.message};
  return {};
}

TStop VerbChainMarked(TVerbTarget& t, const TScriptArgs&) {
  const std::vector<TChainListing> chains = ChainMarked(t.ws);
  for (std::size_t k = 0; k < chains.size(); ++k) {
    // Each chain prints as one line, for example "chain 0 layer 2 closed: #5+ #7-", where + marks
    // an entity run forward.
    t.out << "chain " << k << " layer " << chains[k].layer << (chains[k].closed ? " closed:" : " open:");
    for (const auto& [id, forward] : chains[k].entities) t.out << " #" << id << (forward ? "+" : "-");
    t.out << "\n";
  }
  return {};
}

TStop VerbExport(TVerbTarget& t, const TScriptArgs& a) {
  if (!t.ws.Document().MarkingShown()) return Bad("export is disabled now: nothing is marked");
  const std::string path = t.session->Resolve(a[1]);
  // a.Count() == 2 becomes a flag when a second word follows the path. The chain tolerance comes
  // from the settings.
  const exchange::TExportReport r = exchange::ExportMarked(t.ws.Layout(), t.ws.Document().MarkGroup(),
                                                           t.ws.Document().ChainGroup(), path, a.Count() == 2,
                                                           t.ws.Settings().chainTolerance);
  if (r.result != 0)
    return {kScriptFailed,
            "Cannot write " + a[1] + ": " + (r.message.empty() ? std::string(std::strerror(r.result)) : r.message)};
  return {};
}

TStop VerbImport(TVerbTarget& t, const TScriptArgs& a) {
  const std::string& name = a[1];
  const exchange::TImportReport r = t.ws.ImportToActiveLayer(t.session->Resolve(name), false);
  if (r.result != 0) return {kScriptFailed, "Cannot read " + name + ": " + r.message};
  // The import is recorded as an action only when something was actually imported.
  if (r.imported) t.ws.Actions().RecordAction("Import");
  return {};
}

}  // namespace qm::app
