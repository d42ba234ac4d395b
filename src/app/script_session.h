#pragma once
// The script session: a drawing with its undo list, a view and the drafting
// tools, wired as the main window wires them (app/script.h runs it; the
// verbs of app/script_verbs.h work on it).
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/config.h"
#include "app/generator_commands.h"
#include "app/script.h"
#include "app/script_verbs.h"
#include "app/workspace.h"
#include "cam/settings.h"
#include "exchange/engines.h"
#include "generators/transform.h"
#include "view/open_canvas.h"

namespace qm::app {

struct TScriptFontEditor;

struct TScriptRunner::Session : TWorkspaceHost {
  Session(std::ostream& o, std::ostream& e, const std::string& tempDir, const TConfig* config,
          std::shared_ptr<text::TFontSource> fonts, int viewPixels = kViewPixels);
  ~Session() override;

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
  // "Polygon Definition" and "Hole Library" answered by a `polygon` or
  // `hole` line; a `tool` line pressing their buttons cancels them.
  int ShowPolygonForm(gen::TPolygonDialog& d) override { return AnswerPolygonForm(*this, d, polygonAnswer); }
  int ShowHoleForm(gen::THoleDialog& d) override { return AnswerHoleForm(*this, d, holeAnswer); }

  std::ostream& out;
  std::ostream& err;
  std::string name = "script";  // the script, in messages
  std::string where;            // "name:line" of the command being run
  std::string baseDir;  // relative file names are taken from here
  // Undo snapshots and the mail box; removed at the end.
  std::string privateDir;
  TConfig convertConfig;
  std::function<void(exchange::formats::TConvertSettings&)> convertOptions;
  TScriptPdfPrinter pdfPrinter;
  view::TOpenCanvas view;
  view::TWindowRect window{0, 0, 64, 64};
  std::unique_ptr<TWorkspace> ws;
  // The limits of the transformations (lowered by the fuzzer).
  gen::TApplyLimits limits;
  // The dialog a modal verb opened, and where it was opened.
  std::unique_ptr<TScriptDialog> dialog;
  std::string dialogWhere;
  // The answer of the line that presses Polygons or Holes.
  std::optional<TPolygonAnswer> polygonAnswer;
  std::optional<THoleAnswer> holeAnswer;
  // The font editor, made by the first "fonteditor".
  std::unique_ptr<TScriptFontEditor> fontEditor;
};

}  // namespace qm::app
