#pragma once
// The verbs of drafting scripts, one table: each row names its verb, the
// schema of its arguments (app/script_args.h) with the messages of a count or
// an argument that does not fit, and the function that carries it out. The
// table is the language docs/script.md describes, verb for verb (a test
// holds the two together). A new verb is one row and its function.
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/script.h"
#include "app/script_args.h"

namespace qm::app {

class TWorkspace;

// What a verb works on. The window runs the text tool box's verbs without a
// script: `session` is none then.
struct TVerbTarget {
  TWorkspace& ws;
  std::ostream& out;
  std::ostream& err;
  TScriptRunner::Session* session = nullptr;
};

// A bad argument: the script stops with status 2.
inline TStop Bad(std::string message) { return {kScriptUsage, std::move(message)}; }

// A verb that opens a dialog takes the lines that follow until `ok` or
// `cancel`: each line goes to Line(), which answers as a verb does; `ok`
// and `cancel` go to Close().
class TScriptDialog {
 public:
  virtual ~TScriptDialog() = default;
  virtual TStop Line(const TScriptArgs& args) = 0;
  virtual TStop Close(bool ok) = 0;
  // True when a line of its own closed it (the runner then drops it).
  virtual bool Finished() const { return false; }
};

using TVerbRun = TStop (*)(TVerbTarget& target, const TScriptArgs& args);

struct TVerb {
  std::string_view name;
  std::string_view schema;  // the arguments after the verb
  std::string_view usage;   // a count of arguments that does not fit
  std::string_view fault;   // an argument of the wrong kind ("": usage)
  TVerbRun run;
  // The messages of the other kinds of fault (their usage and fault are the row's).
  const TArgMessages* more = nullptr;
  // Whether the verb can run now, asked after its own arguments and before
  // its sub-words and KEY VALUE pairs; a status other than kScriptOk stops.
  TVerbRun ready = nullptr;
};

// A sub-word of a verb (`ruler linear`) or of a sub-word (`ruler labels N
// add`): it follows the arguments of the row it belongs to, and its own
// arguments follow it. A verb or sub-word with sub-word rows takes one of
// their words; another says the row's `word` message, unless a row with the
// word "" takes any other word (which is then its first argument).
struct TSubVerb {
  std::string_view path;  // the verb and sub-words it follows: "ruler", "ruler labels"
  std::string_view word;
  std::string_view schema;
  TArgMessages messages;
  TVerbRun run = nullptr;  // none: the function of the row it belongs to
  TBoundsOf bounds = nullptr;
  // Whether its arguments go together, asked after them and before its
  // KEY VALUE pairs; a status other than kScriptOk stops.
  TVerbRun ready = nullptr;
};

std::span<const TVerb> ScriptVerbs();
std::span<const TSubVerb> ScriptSubVerbs();
// The row of a verb; none for an unknown one.
const TVerb* FindVerb(std::string_view name);
// The verb a command's row names, with its argument schema; none when the
// row names no verb.
const TVerb* CommandVerb(const TCommand& command);
// Checks the arguments against the row's schema and runs the verb.
TStop RunVerb(const TVerb& verb, TVerbTarget& target, const TScriptArgs& args);

// ---- the verbs' functions, by their files ----------------------------------------------

// script_verbs_drawing.cpp: files, tools and the mouse, input boxes, layers,
// marking, the grid, the mail box.
TStop VerbNew(TVerbTarget&, const TScriptArgs&);
TStop VerbOpen(TVerbTarget&, const TScriptArgs&);
TStop VerbSave(TVerbTarget&, const TScriptArgs&);
TStop VerbTool(TVerbTarget&, const TScriptArgs&);
TStop VerbSnap(TVerbTarget&, const TScriptArgs&);
TStop VerbToggle(TVerbTarget&, const TScriptArgs&);
TStop VerbView(TVerbTarget&, const TScriptArgs&);
TStop VerbClick(TVerbTarget&, const TScriptArgs&);
TStop VerbDoubleClick(TVerbTarget&, const TScriptArgs&);
TStop VerbDrag(TVerbTarget&, const TScriptArgs&);
TStop VerbMove(TVerbTarget&, const TScriptArgs&);
TStop VerbInput(TVerbTarget&, const TScriptArgs&);
TStop VerbApply(TVerbTarget&, const TScriptArgs&);
TStop VerbEscape(TVerbTarget&, const TScriptArgs&);
TStop VerbUndo(TVerbTarget&, const TScriptArgs&);
TStop VerbLayer(TVerbTarget&, const TScriptArgs&);
TStop VerbLayerColor(TVerbTarget&, const TScriptArgs&);
TStop VerbDelete(TVerbTarget&, const TScriptArgs&);
TStop VerbUnmark(TVerbTarget&, const TScriptArgs&);
TStop VerbMarkMode(TVerbTarget&, const TScriptArgs&);
TStop VerbMarkLayers(TVerbTarget&, const TScriptArgs&);
TStop VerbCheck(TVerbTarget&, const TScriptArgs&);
TStop VerbGrid(TVerbTarget&, const TScriptArgs&);
TStop VerbPrint(TVerbTarget&, const TScriptArgs&);
TStop VerbEcho(TVerbTarget&, const TScriptArgs&);
TStop VerbOpenEnds(TVerbTarget&, const TScriptArgs&);
TStop VerbMailDir(TVerbTarget&, const TScriptArgs&);
TStop VerbCopy(TVerbTarget&, const TScriptArgs&);
TStop VerbCut(TVerbTarget&, const TScriptArgs&);
TStop VerbPaste(TVerbTarget&, const TScriptArgs&);
TStop VerbChainMarked(TVerbTarget&, const TScriptArgs&);
TStop VerbExport(TVerbTarget&, const TScriptArgs&);
TStop VerbImport(TVerbTarget&, const TScriptArgs&);

// script_verbs_frame.cpp: the marking frame and the transformations.
TStop VerbFrame(TVerbTarget&, const TScriptArgs&);
TStop VerbAnchor(TVerbTarget&, const TScriptArgs&);
TStop VerbTransform(TVerbTarget&, const TScriptArgs&);
// Something marked and, but for translate, the frame shown.
TStop TransformReady(TVerbTarget&, const TScriptArgs&);
// `mirror ref K1 K2`: two different frame points.
TStop MirrorRefReady(TVerbTarget&, const TScriptArgs&);

// script_verbs_process.cpp: the stretch envelope and the processing engines.
TStop VerbStretch(TVerbTarget&, const TScriptArgs&);
TStop StretchReady(TVerbTarget&, const TScriptArgs&);
TStop VerbEnvelope(TVerbTarget&, const TScriptArgs&);
TStop VerbParallel(TVerbTarget&, const TScriptArgs&);
TStop VerbRidge(TVerbTarget&, const TScriptArgs&);
TStop VerbShadow(TVerbTarget&, const TScriptArgs&);
TStop VerbCombine(TVerbTarget&, const TScriptArgs&);

// ruler_commands.cpp: the sub-words of `ruler`.
TStop RulerType(TVerbTarget&, const TScriptArgs&);
TStop RulerLinear(TVerbTarget&, const TScriptArgs&);
TStop RulerCircular(TVerbTarget&, const TScriptArgs&);
TStop RulerLevel(TVerbTarget&, const TScriptArgs&);
void RulerLevelBounds(const std::vector<std::string>& words, std::string_view key, double& lo, double& hi);
TStop RulerSum(TVerbTarget&, const TScriptArgs&);
TStop RulerLabelsGenerate(TVerbTarget&, const TScriptArgs&);
TStop RulerLabelsClear(TVerbTarget&, const TScriptArgs&);
TStop RulerLabelsAdd(TVerbTarget&, const TScriptArgs&);
TStop RulerLabelsReplace(TVerbTarget&, const TScriptArgs&);
TStop RulerLabelsRemove(TVerbTarget&, const TScriptArgs&);
TStop RulerShow(TVerbTarget&, const TScriptArgs&);
TStop RulerMake(TVerbTarget&, const TScriptArgs&);

// generator_verbs.cpp: frames, polygons and holes.
TStop VerbPolygon(TVerbTarget&, const TScriptArgs&);
TStop VerbHole(TVerbTarget&, const TScriptArgs&);

// script_verbs_measure.cpp: "&Measure", "Find" and the sketcher.
TStop VerbMeasure(TVerbTarget&, const TScriptArgs&);
TStop VerbFind(TVerbTarget&, const TScriptArgs&);
TStop VerbSketcher(TVerbTarget&, const TScriptArgs&);
TStop VerbSketch(TVerbTarget&, const TScriptArgs&);

// script_verbs_stack.cpp: the stack wizard.
TStop VerbStack(TVerbTarget&, const TScriptArgs&);

// script_verbs_toolpath.cpp: toolpaths and G-code.
TStop VerbToolpath(TVerbTarget&, const TScriptArgs&);

// text_commands.cpp: the text.
TStop VerbTextBox(TVerbTarget&, const TScriptArgs&);
TStop VerbFont(TVerbTarget&, const TScriptArgs&);
TStop VerbText(TVerbTarget&, const TScriptArgs&);
TStop VerbType(TVerbTarget&, const TScriptArgs&);
TStop VerbKey(TVerbTarget&, const TScriptArgs&);
TStop VerbTextState(TVerbTarget&, const TScriptArgs&);

// textbox_commands.cpp: the text tool box's buttons.
TStop VerbTextParam(TVerbTarget&, const TScriptArgs&);
TStop VerbTextApply(TVerbTarget&, const TScriptArgs&);
TStop VerbTextFetch(TVerbTarget&, const TScriptArgs&);
TStop VerbTextAlign(TVerbTarget&, const TScriptArgs&);
TStop VerbTextEllipse(TVerbTarget&, const TScriptArgs&);
TStop VerbTextCurve(TVerbTarget&, const TScriptArgs&);
TStop VerbTextStraight(TVerbTarget&, const TScriptArgs&);
TStop VerbTextFrame(TVerbTarget&, const TScriptArgs&);

// script_verbs_editing.cpp: the candidates of the editing tools.
TStop VerbCandidates(TVerbTarget&, const TScriptArgs&);
TStop VerbChoose(TVerbTarget&, const TScriptArgs&);
TStop VerbAlter(TVerbTarget&, const TScriptArgs&);

}  // namespace qm::app
