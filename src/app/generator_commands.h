#pragma once
// "Polygon Definition" and "Hole Library" on the drawing. The drafting tool
// box's Polygons and Holes buttons run the dialogs through the workspace
// host (TWorkspaceHost::RunPolygonDialog and the rest, defined in
// generator_commands.cpp): the model is made from the kept settings, the
// front end's form (or a script line) fills it and answers its result, the
// kept settings take the fields unless cancelled, and "&Point At" or
// "&2 Clicks" leave the model waiting in the workspace for the view's
// clicks. Applying checks first, inserts the pieces into the current layer
// and records one step. The script verbs `polygon` and `hole` are the
// second source of the same settings.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "generators/generator_dialogs.h"

namespace qm::app {

class TWorkspace;

inline constexpr std::string_view kPolygonStep = "Frames and Polygons";
inline constexpr std::string_view kHoleStep = "Obround and D-holes";

struct TGeneratorResult {
  bool made = false;
  std::string message;  // why nothing was made (shown as the message box "Error")
  int entities = 0;
};

// The pieces into the current layer (a drawing without layers gets one),
// not marked, with Flags 1; the extents kept current, the view redrawn, the
// Mark tool chosen and one undo step under `step`. A refusal changes
// nothing.
TGeneratorResult InsertPieces(TWorkspace& ws, const gen::TPieces& pieces, std::string_view step);

// What the workspace host keeps of the two dialogs between their closing
// and their apply (or the picks the apply waits for).
class TGeneratorDialogs {
 public:
  std::shared_ptr<gen::TPolygonDialog> polygon;
  std::shared_ptr<gen::THoleDialog> hole;
};

// The kept settings as one JSON line (`polygon show`, `hole show`).
std::string PolygonJson(const gen::TPolygonSettings& s);
std::string HoleJson(const gen::THoleSettings& s);

// A script line's answer to the dialog: the fields and the result.
struct TPolygonAnswer {
  gen::TPolygonSettings fields;
  int result = 2;
};
struct THoleAnswer {
  gen::THoleSettings fields;
  int result = 2;
};
// What a script's "form" does with the answer: the fields into the model;
// OK and "&Point At" run the check and, refused, show the message and
// answer Cancel (the dialog would stay open until cancelled). No answer:
// Cancel (the tool button pressed by a `tool` line).
class TWorkspaceHost;
int AnswerPolygonForm(TWorkspaceHost& host, gen::TPolygonDialog& d, const std::optional<TPolygonAnswer>& a);
int AnswerHoleForm(TWorkspaceHost& host, gen::THoleDialog& d, const std::optional<THoleAnswer>& a);

}  // namespace qm::app
