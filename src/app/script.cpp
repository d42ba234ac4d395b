#include "app/script.h"
#include "app/text_commands.h"

#include "app/converter_setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <ostream>
#include <unistd.h>

#include "app/actions.h"
#include "app/config.h"
#include "app/document.h"
#include "app/file_commands.h"
#include "app/exchange_commands.h"
#include "app/layer_colors.h"
#include "app/stretch_command.h"
#include "app/ruler_commands.h"
#include "app/textbox_commands.h"
#include "app/workspace.h"
#include "drafting/draft_toolbox.h"
#include "drafting/drafting_controller.h"
#include "drafting/input_boxes.h"
#include "platform/paths.h"
#include "view/grid.h"
#include "view/layout_content.h"
#include "view/open_canvas.h"

namespace qm::app {

bool SplitScriptLine(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < n) {
    while (i < n && blank(line[i])) ++i;
    if (i >= n || line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        const char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) {
          word += line[i++];
          continue;
        }
        word += c;
      }
      if (!closed) {
        error = "a quoted word is not closed";
        return false;
      }
    } else {
      while (i < n && !blank(line[i]) && line[i] != '#') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return true;
}

namespace {

constexpr int kViewPixels = 1024;

// A number as a script writes it: finite, nothing after it.
bool ParseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v);
}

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

// Stops the run: the status and what the error stream says.
struct TStop {
  int status = kScriptOk;
  std::string message;
};

}  // namespace

// ---------------------------------------------------------------------------
// The session: a drawing with its undo list, a view and the drafting tools,
// wired as the main window wires them.
// ---------------------------------------------------------------------------

struct TScriptRunner::Session : TWorkspaceHost {
  Session(std::ostream& o, std::ostream& e, const std::string& tempDir, const TConfig* config) : out(o), err(e) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = tempDir.empty() ? fs::temp_directory_path(ec) : fs::path(tempDir);
    std::string tmpl = (base / "quillmar-script-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) privateDir = tmpl;
    view.SetViewBounds(0, 0, kViewPixels, kViewPixels);
    ws = std::make_unique<TWorkspace>(view, *this);
    ws->ApplyConfiguration(config ? *config : TConfig{});
    // Undo snapshots and the mail box stay in the private directory: a
    // script never writes into the program's mail box, so it can neither be
    // recovered by the program nor delete the program's recovery files.
    if (!privateDir.empty()) ws->OpenUndoList(privateDir, std::to_string(::getpid()));
    ws->SetMailDir(privateDir);
    if (config) convertConfig = *config;
    // Foreign files go through the session's converter with its mail box;
    // its engines read the private mail box and the session's settings.
    ws->Converter().SetSettings([this] {
      exchange::formats::TConvertSettings settings = ConverterSettings(convertConfig, view.Colors(), ws->MailDir());
      if (convertOptions) convertOptions(settings);
      return settings;
    });
    NewDrawing();
  }

  ~Session() override {
    ws.reset();
    if (!privateDir.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(privateDir, ec);
    }
  }

  void ApplyView() {
    view.SetWindow(window);
    view.RebuildView();
    view.Refresh();
  }

  void NewDrawing() {
    ws->NewDrawing();
    ApplyView();
  }

  std::string Resolve(const std::string& name) const {
    if (name.empty() || name[0] == '/' || baseDir.empty()) return name;
    return baseDir + "/" + name;
  }

  TDraftingController& Controller() { return ws->Drafting(); }
  TDraftToolBox& ToolBox() { return ws->ToolBox(); }
  InputBoxes& Boxes() { return ws->Boxes(); }
  TDrawingDocument& Document() { return ws->Document(); }

  // ---- TWorkspaceHost ----------------------------------------------------------------
  void ShowError(std::string_view text) override { err << where << ": " << text << "\n"; }
  void UndoStepNotRecorded(std::string_view step, std::string_view why) override {
    err << where << ": the undo step \"" << step << "\" was not recorded: " << why << "\n";
  }

  std::ostream& out;
  std::ostream& err;
  std::string name = "script";  // the script, in messages
  std::string where;            // "name:line" of the command being run
  std::string baseDir;  // relative file names are taken from here
  // Undo snapshots and the mail box; removed at the end.
  std::string privateDir;
  TConfig convertConfig;
  std::function<void(exchange::formats::TConvertSettings&)> convertOptions;
  view::TOpenCanvas view;
  view::TWindowRect window{0, 0, 64, 64};
  std::unique_ptr<TWorkspace> ws;
  // The limits of the transformations (lowered by the fuzzer).
  gen::TApplyLimits limits;
};

TScriptRunner::TScriptRunner(std::ostream& out, std::ostream& err, std::string tempDir, const TConfig* config)
    : s_(std::make_unique<Session>(out, err, tempDir, config)) {}

TScriptRunner::~TScriptRunner() = default;

TCadLayout& TScriptRunner::Layout() { return s_->ws->Layout(); }

const std::string& TScriptRunner::MailDir() const { return s_->privateDir; }

TWorkspace& TScriptRunner::Workspace() { return *s_->ws; }

void TScriptRunner::SetConvertOptions(std::function<void(exchange::formats::TConvertSettings&)> options) {
  s_->convertOptions = std::move(options);
}

void TScriptRunner::SetCopyLimit(std::int64_t limit) { s_->limits.maxNewEntities = limit; }

namespace {

class TCommandRunner {
 public:
  explicit TCommandRunner(TScriptRunner::Session& s) : s_(s) {}

  TStop Run(const std::vector<std::string>& w) {
    words_ = &w;
    const std::string& c = w[0];
    if (c == "new") return Args(0) ? New() : Bad("new takes no arguments");
    if (c == "open") return Args(1) ? Open(w[1]) : Bad("open wants a file name");
    if (c == "save") return Args(1) ? Save(w[1]) : Bad("save wants a file name");
    if (c == "tool") return Args(1) ? Tool(w[1]) : Bad("tool wants a button's hint in quotes");
    if (c == "snap") return Args(1) ? Snap(w[1]) : Bad("snap wants a mode");
    if (c == "delta") return Toggle(TDraftButton::SBdeltaXY);
    if (c == "polar") return Toggle(TDraftButton::SBpolar);
    if (c == "middist") return Toggle(TDraftButton::SBMidDist);
    if (c == "view") return View();
    if (c == "click") return Click({});
    if (c == "shift-click") return Click({.shift = true});
    if (c == "ctrl-click") return Click({.ctrl = true});
    if (c == "double-click") return DoubleClick();
    if (c == "drag") return Drag({});
    if (c == "shift-drag") return Drag({.shift = true});
    if (c == "ctrl-drag") return Drag({.ctrl = true});
    if (c == "move") return Move();
    if (c == "input") return Input();
    if (c == "apply") return Args(0) ? Apply() : Bad("apply takes no arguments");
    if (c == "escape") return Args(0) ? Escape() : Bad("escape takes no arguments");
    if (c == "undo") return Args(0) ? Undo(true) : Bad("undo takes no arguments");
    if (c == "redo") return Args(0) ? Undo(false) : Bad("redo takes no arguments");
    if (c == "layer") return Args(1) ? Layer(w[1]) : Bad("layer wants a name");
    if (c == "delete") return Args(0) ? Delete() : Bad("delete takes no arguments");
    if (c == "unmark") return Args(0) ? Unmark() : Bad("unmark takes no arguments");
    if (c == "markmode") return Args(1) ? MarkMode(w[1]) : Bad("markmode wants all-in, part-in or chained");
    if (c == "marklayers") return Args(1) ? MarkLayers(w[1]) : Bad("marklayers wants active or all");
    if (c == "check") return Args(2) ? Check(w[1], w[2]) : Bad("check wants a box and on or off");
    if (c == "grid") return Grid();
    if (c == "echo") return Echo();
    if (c == "openends") return Args(0) ? OpenEnds() : Bad("openends takes no arguments");
    if (c == "maildir") return Args(1) ? MailDir(w[1]) : Bad("maildir wants a directory");
    if (c == "copy") return Args(0) ? Exchange(CopyMarked(*s_.ws), "copy") : Bad("copy takes no arguments");
    if (c == "cut") return Args(0) ? Exchange(CutMarked(*s_.ws), "cut") : Bad("cut takes no arguments");
    if (c == "paste") return Args(0) ? Paste() : Bad("paste takes no arguments");
    if (c == "chain-marked") return Args(0) ? ChainMarkedList() : Bad("chain-marked takes no arguments");
    if (c == "export") return ExportFile();
    if (c == "import") return Args(1) ? ImportFile(w[1]) : Bad("import wants a file name");
    if (c == "frame") return Frame(false);
    if (c == "shift-frame") return Frame(true);
    if (c == "anchor") return Anchor();
    if (c == "translate" || c == "rotate" || c == "scale" || c == "mirror") return Transform();
    if (c == "stretch") return Stretch();
    if (c == "envelope") return Args(0) ? Envelope() : Bad("envelope takes no arguments");
    if (c == "parallel") return Parallel();
    if (c == "ridge") return Args(0) ? Processed(s_.ws->Processing().Ridge(), "ridge") : Bad("ridge takes no arguments");
    if (c == "shadow") return Shadow();
    if (c == "combine") return Combine();
    if (c == "ruler") return Ruler();
    if (TTextBoxCommandResult t = RunTextBoxCommand(*s_.ws, w, s_.out); t.handled)
      return t.bad.empty() ? TStop{} : Bad(t.bad);
    if (TTextCommandResult t = RunTextCommand(*s_.ws, w, s_.out, s_.err); t.handled) {
      // The font chooser's OK applies the font to marked text at once.
      if (c == "font" && t.status == kScriptOk) FontToMarkedText(*s_.ws);
      return {t.status, t.message};
    }
    return {kScriptUsage, "unknown command \"" + c + "\""};
  }

 private:
  bool Args(std::size_t n) const { return words_->size() == n + 1; }
  static TStop Bad(std::string message) { return {kScriptUsage, std::move(message)}; }
  TDraftingController& C() { return s_.Controller(); }

  bool Point(std::size_t i, TPointD& p) const {
    return ParseNumber((*words_)[i], p.x) && ParseNumber((*words_)[i + 1], p.y);
  }
  // The pixel a mouse at the world point would be on (rounded as the view
  // rounds), refused when it lies outside the view.
  bool Pixel(TPointD p, view::TPixelPoint& px) const {
    const double fx = s_.view.WorldToPixelX(p.x), fy = s_.view.WorldToPixelY(p.y);
    // The view's edges count as inside, so the default view takes clicks
    // from 0 to 64 in both directions.
    constexpr double kLimit = kViewPixels + 0.5;
    if (!(fx >= -0.5 && fy >= -0.5 && fx <= kLimit && fy <= kLimit)) return false;
    px = s_.view.WorldToPixel(p);
    return true;
  }
  TStop PixelOf(std::size_t i, view::TPixelPoint& px) const {
    TPointD p;
    if (!Point(i, p)) return Bad("expected two numbers X Y");
    if (!Pixel(p, px)) return Bad("the point lies outside the view; widen it with \"view\"");
    return {};
  }

  TStop New() {
    s_.NewDrawing();
    return {};
  }

  TStop Open(const std::string& name) {
    const std::string path = s_.Resolve(name);
    const TFileKind kind = LoadKindOf(path);
    if (kind == TFileKind::Picture) return {kScriptFailed, "cannot open " + name + ": a script opens no pictures"};
    C().EndDrafting();
    const int r = s_.Document().Load(path, kind == TFileKind::Snapshot ? TFileKind::Native : kind);
    if (r != 0) {
      const std::string& said = s_.Document().LastLoadReport().message;
      return {kScriptFailed, "cannot open " + name + " (result " + std::to_string(r) + ")" +
                                 (said.empty() ? std::string() : ": " + said)};
    }
    if (kind == TFileKind::Converter)
      s_.ws->Actions().RecordAction("Open");  // an import: the drawing keeps no name
    else
      s_.ws->Actions().LoadedNativeDrawing();
    s_.ws->AfterLoad();
    s_.ApplyView();
    return {};
  }

  TStop Save(const std::string& name) {
    const std::string path = WithDrawingExtension(s_.Resolve(name));
    const TFileKind kind = SaveKindOf(path);
    if (kind == TFileKind::Export) return ExportTo(name, path);
    if (kind != TFileKind::Native) return {kScriptFailed, "cannot save " + name + ": a script saves drawings only"};
    s_.view.RebuildView();  // the preview shows the drawing as it is now
    s_.Document().PrepareSave();
    const int r = s_.Document().Save(path, TFileKind::Native);
    if (r != 0) {
      const int e = s_.Document().LastSaveError();
      const std::string& why = s_.Document().LastSaveMessage();
      return {kScriptFailed, "cannot save " + name + " (result " + std::to_string(r) + ")" +
                                 (e ? std::string(": ") + std::strerror(e)
                                    : why.empty() ? std::string() : ": " + why)};
    }
    s_.ws->Actions().SetModified(false);
    return {};
  }

  TStop Tool(const std::string& hint) {
    const TDraftButtonInfo* b = FindDraftButton(hint);
    if (!b) return Bad("no tool-box button has the hint \"" + hint + "\"");
    if (!s_.ToolBox().Click(b->id)) return Bad("the button \"" + hint + "\" is disabled now");
    return {};
  }

  TStop Snap(const std::string& mode) {
    for (const TSnapWord& s : kSnapWords) {
      if (mode != s.word) continue;
      // A snap button that is down already stays down, as the tool box's
      // radio buttons do (only the XY button goes up when pressed again).
      if (s.button == TDraftButton::SBXY && s_.ToolBox().IsDown(s.button)) return {};
      if (!s_.ToolBox().Click(s.button)) return Bad("the snap mode \"" + mode + "\" is disabled now");
      return {};
    }
    return Bad("unknown snap mode \"" + mode + "\" (free, end, middle, intersection, centre, tangent, normal, xy, grid)");
  }

  TStop Toggle(TDraftButton b) {
    if (!Args(1) || ((*words_)[1] != "on" && (*words_)[1] != "off"))
      return Bad((*words_)[0] + " wants on or off");
    const bool on = (*words_)[1] == "on";
    if (s_.ToolBox().IsDown(b) == on) return {};
    if (!s_.ToolBox().Click(b)) return Bad("the button " + std::string(DraftButton(b).name) + " is disabled now");
    return {};
  }

  TStop View() {
    if (!Args(4)) return Bad("view wants X1 Y1 X2 Y2");
    TPointD a, b;
    if (!Point(1, a) || !Point(3, b)) return Bad("view wants four numbers");
    if (!(a.x < b.x && a.y < b.y)) return Bad("view wants X1 < X2 and Y1 < Y2");
    // The window is square, as the view is; a taller or wider rectangle
    // shows at its larger side, from its lower left corner.
    const double side = std::max(b.x - a.x, b.y - a.y);
    s_.window = {a.x, a.y, a.x + side, a.y + side};
    s_.ApplyView();
    return {};
  }

  TStop Click(TMouseMods mods) {
    if (!Args(2)) return Bad((*words_)[0] + " wants X Y");
    view::TPixelPoint p;
    if (TStop st = PixelOf(1, p); st.status) return st;
    C().MouseMove(p.x, p.y, mods);
    C().LeftPress(p.x, p.y, mods);
    C().LeftRelease(p.x, p.y, mods);
    return {};
  }

  TStop DoubleClick() {
    if (!Args(2)) return Bad("double-click wants X Y");
    view::TPixelPoint p;
    if (TStop st = PixelOf(1, p); st.status) return st;
    C().MouseMove(p.x, p.y);
    // As the view delivers it: a click, then the double click with its
    // second press, then the release.
    C().LeftPress(p.x, p.y);
    C().LeftRelease(p.x, p.y);
    C().DoubleClick(p.x, p.y);
    C().LeftPress(p.x, p.y);
    C().LeftRelease(p.x, p.y);
    return {};
  }

  TStop Drag(TMouseMods mods) {
    if (!Args(4)) return Bad((*words_)[0] + " wants X1 Y1 X2 Y2");
    view::TPixelPoint a, b;
    if (TStop st = PixelOf(1, a); st.status) return st;
    if (TStop st = PixelOf(3, b); st.status) return st;
    C().MouseMove(a.x, a.y, mods);
    C().LeftPress(a.x, a.y, mods);
    C().MouseMove(b.x, b.y, mods);
    C().LeftRelease(b.x, b.y, mods);
    return {};
  }

  TStop Move() {
    if (!Args(2)) return Bad("move wants X Y");
    view::TPixelPoint p;
    if (TStop st = PixelOf(1, p); st.status) return st;
    C().MouseMove(p.x, p.y);
    return {};
  }

  TStop Input() {
    if (!Args(2)) return Bad("input wants a field and a value");
    const std::string& field = (*words_)[1];
    const InputResult r = s_.Boxes().Input(field, (*words_)[2]);
    switch (r.status) {
      case InputStatus::Ok: return {};
      case InputStatus::UnknownField: return Bad("no input box has a field \"" + field + "\"");
      case InputStatus::NotShown: return Bad("the box with the field \"" + field + "\" is not shown");
      case InputStatus::Disabled: return Bad("the field \"" + field + "\" is disabled");
      case InputStatus::Refused:
        return Bad("\"" + (*words_)[2] + "\" is refused by the field \"" + field + "\": " + CalcErrorText(r.error));
    }
    return {};
  }

  TStop Apply() {
    if (!s_.Boxes().XYAbsoluteDlg.Visible()) return Bad("the XY box is not shown (snap xy shows it)");
    if (!s_.Boxes().XYAbsoluteDlg.Apply()) return Bad("the XY box's fields do not hold values");
    return {};
  }

  TStop Escape() {
    C().Escape();
    return {};
  }

  TStop Undo(bool back) {
    const bool done = back ? s_.ws->Undo() : s_.ws->Redo();
    if (!done) s_.err << s_.where << ": nothing to " << (back ? "undo" : "redo") << "\n";
    return {};
  }

  TStop Layer(const std::string& name) {
    TCadLayout& layout = s_.ws->Layout();
    int index = -1;
    for (int i = 0; i < layout.LayerCount(); ++i)
      if (layout.LayerAt(i)->Name() == name) index = i;
    if (index < 0 && name.empty()) return Bad("a layer needs a name");
    // As Add Layer or a tab change in the program: one level back first.
    if (index < 0) {
      s_.ws->AddLayer(name, false);
      return {};
    }
    C().ResetActivity(false);
    s_.ws->SetActiveLayer(index);
    return {};
  }

  TStop Delete() {
    s_.ws->RunCommand(TCommandId::Delete);
    return {};
  }

  TStop Unmark() {
    s_.ws->RunCommand(TCommandId::UnmarkAll);
    return {};
  }

  TStop MarkMode(const std::string& m) {
    if (m == "all-in") s_.ToolBox().ChooseMarkItem(TMarkMenuItem::MarkAllIn);
    else if (m == "part-in") s_.ToolBox().ChooseMarkItem(TMarkMenuItem::MarkPartIn);
    else if (m == "chained") s_.ToolBox().ChooseMarkItem(TMarkMenuItem::MarkChain);
    else return Bad("markmode wants all-in, part-in or chained");
    return {};
  }

  TStop MarkLayers(const std::string& m) {
    if (m == "active") s_.ToolBox().ChooseMarkItem(TMarkMenuItem::ActiveLayer);
    else if (m == "all") s_.ToolBox().ChooseMarkItem(TMarkMenuItem::AllLayers);
    else return Bad("marklayers wants active or all");
    return {};
  }

  // The check boxes of the input boxes.
  TStop Check(const std::string& box, const std::string& state) {
    if (state != "on" && state != "off") return Bad("check wants on or off");
    const bool on = state == "on";
    InputBoxes& b = s_.Boxes();
    if (box == "force-length") b.LALineDlg.SetForceLen(on);
    else if (box == "force-angle") b.LALineDlg.SetForceAng(on);
    else if (box == "blend-trim") b.BlenDlg.SetDoTrim(on);
    else if (box == "chamfer-trim") b.ChamfDlg.SetDoTrim(on);
    else return Bad("check knows force-length, force-angle, blend-trim and chamfer-trim");
    return {};
  }

  TStop Grid() {
    const std::vector<std::string>& w = *words_;
    view::TGridSettings& g = s_.ws->Grid();
    if (Args(1) && w[1] == "off") {
      g.show = false;
    } else if (Args(1) || Args(2) || Args(4)) {
      double sx = 0, sy = 0;
      if (!ParseNumber(w[1], sx) || (w.size() >= 3 && !ParseNumber(w[2], sy)))
        return Bad("grid wants a spacing (or off)");
      if (w.size() < 3) sy = sx;
      if (sx < view::kGridMinSpacing || sy < view::kGridMinSpacing || sx > view::kGridMaxSpacing ||
          sy > view::kGridMaxSpacing)
        return Bad("a grid spacing lies between 1e-05 and 10000000");
      TPointD origin{0, 0};
      if (w.size() == 5 && !Point(3, origin)) return Bad("grid wants SX SY X0 Y0");
      g.show = true;
      g.xSpacing = sx;
      g.ySpacing = sy;
      g.xOrigin = origin.x;
      g.yOrigin = origin.y;
    } else {
      return Bad("grid wants SPACING, SX SY, SX SY X0 Y0 or off");
    }
    s_.ToolBox().UpdateSnapButtons();
    s_.view.Refresh();
    return {};
  }

  // The marked entities to a foreign file; the drawing keeps its state.
  TStop ExportTo(const std::string& name, const std::string& path) {
    if (!s_.Document().MarkingShown()) return {kScriptFailed, "cannot save " + name + ": nothing is marked"};
    const int r = s_.Document().Save(path, TFileKind::Export);
    if (r != 0) {
      const std::string& why = s_.Document().LastSaveMessage();
      return {kScriptFailed, "cannot save " + name + " (result " + std::to_string(r) + ")" +
                                 (why.empty() ? std::string() : ": " + why)};
    }
    return {};
  }

  TStop MailDir(const std::string& dir) {
    const std::string path = s_.Resolve(dir);
    if (int err = platform::EnsureDirectory(path))
      return {kScriptFailed, "cannot use the mail box " + dir + ": " + std::strerror(err)};
    s_.ws->SetMailDir(path);
    return {};
  }

  TStop Exchange(const TExchangeOutcome& out, const char* command) {
    if (out.disabled) return Bad(std::string(command) + " is disabled now: nothing is marked");
    if (!out.done) return {kScriptFailed, out.message};
    return {};
  }

  TStop Paste() {
    const TExchangeOutcome out = PasteMailBox(*s_.ws, false);
    if (out.disabled) return {kScriptFailed, "cannot paste: the mail box holds no " + std::string(exchange::kMailDat)};
    if (!out.done && !out.message.empty()) return {kScriptFailed, out.message};
    return {};
  }

  TStop ChainMarkedList() {
    const std::vector<TChainListing> chains = ChainMarked(*s_.ws);
    for (std::size_t k = 0; k < chains.size(); ++k) {
      s_.out << "chain " << k << " layer " << chains[k].layer << (chains[k].closed ? " closed:" : " open:");
      for (const auto& [id, forward] : chains[k].entities) s_.out << " #" << id << (forward ? "+" : "-");
      s_.out << "\n";
    }
    return {};
  }

  TStop ExportFile() {
    const std::vector<std::string>& w = *words_;
    if (!(Args(1) || (Args(2) && w[2] == "nest"))) return Bad("export wants a file name, then nest or nothing");
    if (!s_.ws->Document().MarkingShown()) return Bad("export is disabled now: nothing is marked");
    const std::string path = s_.Resolve(w[1]);
    const exchange::TExportReport r = exchange::ExportMarked(s_.ws->Layout(), s_.ws->Document().MarkGroup(),
                                                             s_.ws->Document().ChainGroup(), path, Args(2),
                                                             s_.ws->Settings().chainTolerance);
    if (r.result != 0)
      return {kScriptFailed,
              "Cannot write " + w[1] + ": " + (r.message.empty() ? std::string(std::strerror(r.result)) : r.message)};
    return {};
  }

  TStop ImportFile(const std::string& name) {
    const std::string path = s_.Resolve(name);
    const exchange::TImportReport r = s_.ws->ImportToActiveLayer(path, false);
    if (r.result != 0) return {kScriptFailed, "Cannot read " + name + ": " + r.message};
    if (r.imported) s_.ws->Actions().RecordAction("Import");
    return {};
  }

  // The end points of the visible entities that meet no other within the
  // configured chain tolerance.
  TStop OpenEnds() {
    TMarkerList ends;
    s_.ws->Layout().FindOpenEnds(ends);
    s_.out << ends.Count() << " open ends\n";
    return {};
  }

  // ---- the marking frame ----

  // Handle names and numbers of the frame's grips; 0 for none.
  static int FrameHandle(const std::string& w) {
    static constexpr std::string_view kNames[] = {"bottom-left", "bottom", "bottom-right", "right",
                                                  "top-right",   "top",    "top-left",     "left"};
    for (int i = 0; i < 8; ++i)
      if (w == kNames[i] || w == std::to_string(i + 1)) return i + 1;
    if (w == "anchor") return frame_code::kAnchor;
    return 0;
  }

  static void Number(std::ostream& o, double v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    o.write(text, r.ptr - text);
  }

  TStop FrameInfo() {
    const TMarkerRect& m = s_.ws->Frame().Marker();
    std::ostream& o = s_.out;
    o << "{\"shown\":" << (m.Visible() ? "true" : "false") << ",\"points\":[";
    for (int i = 1; i <= 9; ++i) {
      o << (i > 1 ? ",[" : "[");
      Number(o, m.PointD(i).x);
      o << ",";
      Number(o, m.PointD(i).y);
      o << "]";
    }
    o << "],\"width\":";
    Number(o, m.Width());
    o << ",\"height\":";
    Number(o, m.Height());
    // The label texts as a drawing shows them.
    o << ",\"widthText\":\"" << m.WidthText() << "\",\"heightText\":\"" << m.HeightText() << "\",\"anchor\":[";
    Number(o, m.Anchor().Widened().x);
    o << ",";
    Number(o, m.Anchor().Widened().y);
    o << "],\"anchorTag\":" << m.AnchorTag() << "}\n";
    return {};
  }

  TStop Frame(bool shift) {
    const std::vector<std::string>& w = *words_;
    const std::string& c = w[0];
    if (!shift && Args(1) && w[1] == "info") return FrameInfo();
    if (w.size() < 2) return Bad(c + " wants a handle and X Y, move DX DY, width W or height H");
    if (!s_.ws->Frame().Shown()) return Bad(c + ": nothing is marked, the frame is not shown");
    if (w[1] == "width" || w[1] == "height") {
      double v = 0;
      if (!Args(2) || !ParseNumber(w[2], v) || !(v > 0)) return Bad(c + " " + w[1] + " wants a positive number");
      s_.ws->EnterFrameSize(w[1] == "width", v, shift);
      return {};
    }
    TPointD p;
    if (!Args(3) || !Point(2, p)) return Bad(c + " " + w[1] + " wants two numbers");
    if (w[1] == "move") {
      s_.ws->DropFrameHandle(frame_code::kMoveGrip, {0, 0}, p, shift);
      return {};
    }
    const int handle = FrameHandle(w[1]);
    if (handle == 0) return Bad("unknown frame handle \"" + w[1] + "\"");
    s_.ws->DropFrameHandle(handle, s_.ws->Frame().Marker().PointD(handle == frame_code::kAnchor ? 9 : handle), p,
                           shift);
    return {};
  }

  TStop Anchor() {
    const std::vector<std::string>& w = *words_;
    static constexpr std::string_view kNames[] = {"bottom-left", "bottom",   "bottom-right", "right", "top-right",
                                                  "top",         "top-left", "left",         "centre"};
    if (!s_.ws->Frame().Shown()) return Bad("anchor: nothing is marked, the frame is not shown");
    if (Args(1)) {
      for (int i = 0; i < 9; ++i) {
        if (w[1] == kNames[i] || w[1] == std::to_string(i + 1) || (i == 8 && w[1] == "center")) {
          s_.ws->Frame().SetAnchorTag(i + 1);
          return {};
        }
      }
      return Bad("unknown anchor position \"" + w[1] + "\"");
    }
    TPointD p;
    if (!Args(2) || !Point(1, p)) return Bad("anchor wants a position or X Y");
    s_.ws->Frame().SetAnchorManually(p);
    return {};
  }

  // ---- the transformations ----
  // The values follow the dialogs' fields; anything else is a bad argument.

  bool InRange(std::size_t i, double lo, double hi, double& v) const {
    return i < words_->size() && ParseNumber((*words_)[i], v) && v >= lo && v <= hi;
  }
  bool CountAt(std::size_t i, int& n) const {
    double v = 0;
    if (!InRange(i, 1, 9999, v) || v != std::floor(v)) return false;
    n = static_cast<int>(v);
    return true;
  }
  bool Coord(std::size_t i, double& v) const { return InRange(i, -9999, 9999, v); }
  bool CoordPoint(std::size_t i, TPointD& p) const { return Coord(i, p.x) && Coord(i + 1, p.y); }
  bool RefAt(std::size_t i, int& k) const {
    double v = 0;
    if (!InRange(i, 1, 10, v) || v != std::floor(v)) return false;
    k = static_cast<int>(v);
    return true;
  }
  TPointD FramePointOf(int k) const { return gen::FramePoint(s_.ws->Frame().Marker(), k); }

  TStop Transform() {
    using namespace gen;
    const std::vector<std::string>& w = *words_;
    const std::string& c = w[0];
    const std::string sub = w.size() > 1 ? w[1] : std::string();
    const auto bad = [&](const std::string& what) { return Bad(c + (sub.empty() ? "" : " " + sub) + ": " + what); };
    TBox text;
    if (s_.Document().MarkGroup().MemberCount() == 0 && !s_.ws->Layout().Text().Extents(true, text))
      return Bad(c + ": nothing is marked");
    if (c != "translate" && !s_.ws->Frame().Shown()) return Bad(c + ": the marking frame is not shown");
    TTransformRequest req;
    std::size_t i = 2;  // the first word after the positional values
    // Options common to all: copy|move, target original|current|new; the
    // rotate and scale points; flags of the pages.
    bool needCentre = false, haveCentre = false, needFixed = false, haveFixed = false, overrideWanted = false;
    TTranslateRequest tr;
    TRotateRequest ro;
    TScaleRequest sc;
    TMirrorRequest mi;
    if (c == "translate") {
      using P = TTranslateRequest::Page;
      if (sub == "to") {
        tr.page = P::Absolute;
        if (!CoordPoint(2, tr.to)) return bad("wants X Y within ±9999");
        i = 4;
      } else if (sub == "by" || sub == "polar") {
        tr.page = sub == "by" ? P::RelativeXY : P::RelativeLA;
        if (sub == "by" ? !Coord(2, tr.dx) || !Coord(3, tr.dy)
                        : !Coord(2, tr.distance) || !InRange(3, -360, 360, tr.angleDeg))
          return bad(sub == "by" ? "wants DX DY within ±9999" : "wants D within ±9999 and A within ±360");
        i = 4;
        double v = 0;
        if (i < w.size() && ParseNumber(w[i], v)) {
          if (!CountAt(i, tr.copies)) return bad("a count lies between 1 and 9999");
          ++i;
        }
      } else if (sub == "matrix") {
        tr.page = P::MatrixXY;
        if (!Coord(2, tr.mx) || !Coord(3, tr.my) || !CountAt(4, tr.columns) || !CountAt(5, tr.rows))
          return bad("wants MX MY within ±9999 and counts NX NY of 1 to 9999");
        i = 6;
      } else {
        return Bad("translate wants to, by, polar or matrix");
      }
    } else if (c == "rotate") {
      using P = TRotateRequest::Page;
      needCentre = true;
      if (sub == "limited") {
        ro.page = P::LimitedAngle;
        if (!InRange(2, -360, 360, ro.angleDeg) || !CountAt(3, ro.copies)) return bad("wants A within ±360 and N");
        i = 4;
      } else if (sub == "circle") {
        ro.page = P::FullCircle;
        if (!CountAt(2, ro.copies)) return bad("wants N of 1 to 9999");
        i = 3;
      } else if (sub == "rings") {
        ro.page = P::RotMatrix;
        if (!InRange(2, 0.0001, 9999, ro.ringL) || !InRange(3, -360, 360, ro.ringADeg) || !CountAt(4, ro.rings) ||
            !CountAt(5, ro.perRing))
          return bad("wants L of 0.0001 to 9999, A within ±360, NL and NA");
        i = 6;
      } else {
        return Bad("rotate wants limited, circle or rings");
      }
    } else if (c == "scale") {
      needFixed = true;
      sc.multiple = sub == "stages";
      if (sub != "single" && sub != "stages") return Bad("scale wants single or stages");
      if (!InRange(2, 0.0001, 9999, sc.value)) return bad("a scale value lies between 0.0001 and 9999");
      i = 3;
      if (sc.multiple) {
        if (!CountAt(3, sc.stages)) return bad("wants a count of stages of 1 to 9999");
        i = 4;
      }
      const std::string kind = i < w.size() ? w[i] : std::string();
      if (kind == "height") sc.kind = TScaleKind::Height;
      else if (kind == "width") sc.kind = TScaleKind::Width;
      else if (kind == "percent") sc.kind = TScaleKind::Percent;
      else return bad("wants height, width or percent");
      ++i;
    } else {  // mirror
      if (sub == "ref") {
        int k1 = 0, k2 = 0;
        if (!RefAt(2, k1) || !RefAt(3, k2)) return bad("wants two frame points 1 to 10");
        if (k1 == k2) return bad("the two mirror points are the same frame point");
        mi.p1 = FramePointOf(k1);
        mi.p2 = FramePointOf(k2);
        i = 4;
      } else {
        if (!CoordPoint(1, mi.p1) || !CoordPoint(3, mi.p2)) return Bad("mirror wants X1 Y1 X2 Y2 or ref K1 K2");
        i = 5;
      }
    }
    for (; i < w.size(); ++i) {
      const std::string& o = w[i];
      if (o == "copy") req.mode = TTransformMode::Copy;
      else if (o == "move") req.mode = TTransformMode::Move;
      else if (o == "target" && i + 1 < w.size()) {
        const std::string& t = w[++i];
        if (t == "original") req.target = TTargetLayer::Original;
        else if (t == "current") req.target = TTargetLayer::Current;
        else if (t == "new") req.target = TTargetLayer::New;
        else return bad("target wants original, current or new");
      } else if ((o == "centre" || o == "center") && needCentre) {
        if (i + 2 < w.size() && w[i + 1] == "ref") {
          int k = 0;
          if (!RefAt(i + 2, k)) return bad("centre ref wants a frame point 1 to 10");
          ro.centre = FramePointOf(k);
        } else if (!CoordPoint(i + 1, ro.centre)) {
          return bad("centre wants X Y within ±9999 or ref K");
        }
        haveCentre = true;
        i += 2;
      } else if (o == "fixed" && needFixed) {
        if (i + 2 < w.size() && w[i + 1] == "ref") {
          int k = 0;
          if (!RefAt(i + 2, k)) return bad("fixed ref wants a frame point 1 to 10");
          sc.fixed = FramePointOf(k);
        } else if (!CoordPoint(i + 1, sc.fixed)) {
          return bad("fixed wants X Y within ±9999 or ref K");
        }
        haveFixed = true;
        i += 2;
      } else if (o == "ref" && (c == "rotate" || (c == "translate" && sub == "to"))) {
        int k = 0;
        if (!RefAt(i + 1, k)) return bad("ref wants a frame point 1 to 10");
        (c == "rotate" ? ro.reference : tr.reference) = k;
        ++i;
      } else if (o == "individuals" && c == "rotate" && i + 1 < w.size() &&
                 (w[i + 1] == "on" || w[i + 1] == "off")) {
        ro.individuals = w[++i] == "on";
      } else if (c == "rotate" && sub == "limited" && (o == "delta" || o == "absolute")) {
        ro.absolute = o == "absolute";
      } else if (c == "rotate" && sub == "circle" && o == "override") {
        overrideWanted = true;
      } else if (c == "rotate" && sub == "rings" && o == "scale-each") {
        ro.scaleEach = true;
      } else {
        return bad("unknown option \"" + o + "\"");
      }
    }
    if (needCentre && !haveCentre) return bad("wants centre X Y or centre ref K");
    if (needFixed && !haveFixed) return bad("wants fixed X Y or fixed ref K");
    if (overrideWanted && req.target != TTargetLayer::New) return bad("override goes with target new only");
    ro.overrideOriginal = overrideWanted;
    if (c == "translate") req.op = tr;
    else if (c == "rotate") req.op = ro;
    else if (c == "scale") req.op = sc;
    else req.op = mi;
    // A refusal is said on the error stream and the script goes on.
    s_.ws->RunTransform(req, s_.limits);
    return {};
  }

  // ---- the stretch envelope ----

  TStop Stretch() {
    using namespace exchange;
    const std::vector<std::string>& w = *words_;
    static constexpr std::pair<std::string_view, TEnvelopeShape> kShapes[] = {
        {"box", TEnvelopeShape::Box},         {"circle", TEnvelopeShape::Circle}, {"section", TEnvelopeShape::Section},
        {"skew", TEnvelopeShape::Skew},       {"trapeze", TEnvelopeShape::Trapeze},
        {"banner", TEnvelopeShape::Banner}};
    const std::string shape = w.size() > 1 ? w[1] : std::string();
    const auto* found = std::find_if(std::begin(kShapes), std::end(kShapes), [&](const auto& k) { return k.first == shape; });
    if (found == std::end(kShapes)) return Bad("stretch wants box, circle, section, skew, trapeze or banner");
    if (!s_.Document().MarkingShown()) return Bad("stretch is disabled now: nothing is marked");
    TStretchTool& tool = s_.ws->Stretch();
    TStretchSettings st = tool.Defaults(found->second);
    for (std::size_t i = 2; i < w.size(); i += 2) {
      const std::string& f = w[i];
      if (i + 1 >= w.size()) return Bad("stretch: " + f + " wants a value");
      const std::string& v = w[i + 1];
      if (f == "handles") {
        if (v == "free") st.handleMode = THandleMode::Free;
        else if (v == "follow") st.handleMode = THandleMode::Follow;
        else if (v == "mirror") st.handleMode = THandleMode::Mirror;
        else return Bad("stretch: handles wants free, follow or mirror");
        continue;
      }
      if (f == "edges") {
        if (v == "arcs-xy") st.edgeMode = TEdgeMode::ArcsXY;
        else if (v == "arcs-x") st.edgeMode = TEdgeMode::ArcsX;
        else if (v == "arcs-y") st.edgeMode = TEdgeMode::ArcsY;
        else if (v == "lines") st.edgeMode = TEdgeMode::Lines;
        else return Bad("stretch: edges wants arcs-xy, arcs-x, arcs-y or lines");
        continue;
      }
      const std::pair<std::string_view, double*> kFields[] = {
          {"w", &st.w},   {"h", &st.h},   {"r", &st.r},   {"h1", &st.h1},     {"h2", &st.h2},
          {"d1", &st.d1}, {"d2", &st.d2}, {"sa", &st.sa}, {"ea", &st.ea},     {"angle", &st.angle},
          {"cx", &st.cx}, {"cy", &st.cy}, {"rotation", &st.rotation}};
      const auto* field = std::find_if(std::begin(kFields), std::end(kFields), [&](const auto& k) { return k.first == f; });
      if (field == std::end(kFields)) return Bad("stretch: unknown field \"" + f + "\"");
      double value = 0;
      if (!ParseNumber(v, value) || std::fabs(value) > 1e8) return Bad("stretch: " + f + " wants a number");
      // Sizes are positive.
      if ((f == "w" || f == "h" || f == "r" || f == "h1" || f == "h2") && !(value > 0))
        return Bad("stretch: " + f + " wants a value above 0");
      *field->second = value;
    }
    switch (tool.Run(st)) {
      case TStretchStart::Started: return {};
      case TStretchStart::NothingMarked: return Bad("stretch is disabled now: nothing is marked");
      default: return {kScriptFailed, "the stretch did not start"};
    }
  }

  TStop Envelope() {
    const exchange::TStretcher* env = s_.ws->Stretch().Envelope();
    if (!env) return Bad("envelope: no stretch edit is open");
    WriteEnvelopeJson(s_.out, *env);
    return {};
  }

  // ---- the processing engines ----
  TStop Processed(const exchange::TProcessResult& r, const char* name) {
    using O = exchange::TProcessOutcome;
    if (r.outcome == O::Disabled) return Bad(std::string(name) + " is disabled now: nothing is marked");
    if (r.outcome == O::Refused) return Bad(std::string(name) + ": " + r.message);
    // Engine failures were said on the error stream; the script goes on.
    s_.ws->Redraw();
    return {};
  }

  TStop Parallel() {
    const std::vector<std::string>& w = *words_;
    if (w.size() < 2) return Bad("parallel wants DISTANCE [left|right|both] [sharp|round]");
    exchange::TParallelSettings st = s_.ws->Processing().KeptParallel();
    if (!ParseNumber(w[1], st.distance) || !(st.distance > 0))
      return Bad("parallel wants a distance greater than 0");
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "left") st.side = exchange::TParallelSide::Left;
      else if (w[i] == "right") st.side = exchange::TParallelSide::Right;
      else if (w[i] == "both") st.side = exchange::TParallelSide::Both;
      else if (w[i] == "sharp") st.sharp = true;
      else if (w[i] == "round") st.sharp = false;
      else return Bad("parallel: unknown word \"" + w[i] + "\" (left, right, both, sharp, round)");
    }
    return Processed(s_.ws->Processing().Parallel(st), "parallel");
  }

  TStop Shadow() {
    const std::vector<std::string>& w = *words_;
    if (w.size() < 4 || w.size() > 5 || (w[1] != "ground" && w[1] != "wall"))
      return Bad("shadow wants ground|wall DIRECTION OFFSET [LENGTH]");
    exchange::TShadowSettings st = s_.ws->Processing().KeptShadow();
    st.wall = w[1] == "wall";
    double degrees = 0;
    if (!ParseNumber(w[2], degrees) || degrees < -180 || degrees > 135 || std::fmod(degrees + 180, 45) != 0)
      return Bad("shadow: the direction is one of -180, -135, -90, -45, 0, 45, 90, 135");
    st.direction = static_cast<int>((degrees + 180) / 45);
    if (!ParseNumber(w[3], st.offset) || !(st.offset >= 0)) return Bad("shadow wants an offset of 0 or more");
    if (w.size() == 5 && (!ParseNumber(w[4], st.length) || !(st.length >= 0)))
      return Bad("shadow wants a length of 0 or more");
    return Processed(s_.ws->Processing().Shadow(st), "shadow");
  }

  TStop Combine() {
    const std::vector<std::string>& w = *words_;
    if (w.size() < 4) return Bad("combine wants union|difference|intersection LAYER1 LAYER2 [current|new] [delete-originals]");
    exchange::TCombineSettings st = s_.ws->Processing().KeptCombine();
    if (w[1] == "union") st.operation = exchange::TCombineOperation::Union;
    else if (w[1] == "difference") st.operation = exchange::TCombineOperation::Difference;
    else if (w[1] == "intersection") st.operation = exchange::TCombineOperation::Intersection;
    else return Bad("combine wants union, difference or intersection");
    auto layerNamed = [&](const std::string& name) {
      for (int i = 0; i < s_.ws->Layout().LayerCount(); ++i)
        if (s_.ws->Layout().LayerAt(i)->Name() == name) return i;
      return -1;
    };
    st.layer1 = layerNamed(w[2]);
    st.layer2 = layerNamed(w[3]);
    if (st.layer1 < 0) return Bad("combine: no layer is named \"" + w[2] + "\"");
    if (st.layer2 < 0) return Bad("combine: no layer is named \"" + w[3] + "\"");
    st.deleteOriginals = false;
    for (std::size_t i = 4; i < w.size(); ++i) {
      if (w[i] == "current") st.newLayer = false;
      else if (w[i] == "new") st.newLayer = true;
      else if (w[i] == "delete-originals") st.deleteOriginals = true;
      else return Bad("combine: unknown word \"" + w[i] + "\" (current, new, delete-originals)");
    }
    return Processed(s_.ws->Processing().Combine(st), "combine");
  }

  TStop Ruler() {
    const std::string bad = RulerCommand(*s_.ws, *words_, s_.out);
    return bad.empty() ? TStop{} : Bad(bad);
  }

  TStop Echo() {
    const std::vector<std::string>& w = *words_;
    for (std::size_t i = 1; i < w.size(); ++i) s_.out << (i > 1 ? " " : "") << w[i];
    s_.out << "\n";
    return {};
  }

  TScriptRunner::Session& s_;
  const std::vector<std::string>* words_ = nullptr;
};

}  // namespace

int TScriptRunner::RunLine(std::string_view line, int lineNumber) {
  std::vector<std::string> words;
  std::string error;
  s_->where = s_->name + ":" + std::to_string(lineNumber);
  if (!SplitScriptLine(line, words, error)) {
    s_->err << s_->where << ": " << error << "\n";
    return kScriptUsage;
  }
  if (words.empty()) return kScriptOk;
  TCommandRunner runner(*s_);
  const TStop stop = runner.Run(words);
  if (stop.status != kScriptOk) s_->err << s_->where << ": " << stop.message << "\n";
  return stop.status;
}

int TScriptRunner::Run(std::istream& script, std::string_view name, const std::string& baseDir) {
  s_->baseDir = baseDir;
  s_->name = std::string(name);
  constexpr std::size_t kMaxLine = 65536;
  std::string line;
  int number = 0;
  for (;;) {
    // One line, read no further than the limit.
    line.clear();
    bool any = false;
    for (int c; (c = script.get()) != std::char_traits<char>::eof();) {
      any = true;
      if (c == '\n') break;
      if (line.size() == kMaxLine) {
        s_->err << name << ":" << number + 1 << ": the line is too long\n";
        return kScriptUsage;
      }
      line.push_back(static_cast<char>(c));
    }
    if (!any) return kScriptOk;
    const int r = RunLine(line, ++number);
    if (r != kScriptOk) return r;
  }
}

}  // namespace qm::app
