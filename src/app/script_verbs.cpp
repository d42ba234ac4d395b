/*
 * Holds the verb table and the sub-word table of the script language, and RunVerb, which carries
 * out one line through them. RunVerb finds no verb itself: it gets the verb's row, checks the
 * line's arguments against that row's schema, asks the row's readiness function, then walks the
 * sub-word rows by a growing path ("ruler", then "ruler labels", and so on). At each level it
 * takes one sub-word row, checks that row's arguments and asks its readiness. It finally calls the
 * function of the deepest row that has one. The lookups are linear scans over the two constant
 * tables.
 */
#include "app/script_verbs.h"

#include <algorithm>

#include "app/font_editor_commands.h"

namespace qm::app {

namespace {

// clang-format off
// The shape and KEY VALUE pairs of `stretch`: lengths within ±1e8, sizes above 0.
#define QM_LEN "=#[-100000000,100000000]"
// A shape word first, then KEY=VALUE pairs; QM_LEN pastes the same numeric range after each length
// key, so widening the range is one edit to the macro.
constexpr const char* kStretchSchema =
    "box|circle|section|skew|trapeze|banner w" QM_LEN "+ h" QM_LEN "+ r" QM_LEN "+ h1" QM_LEN "+ h2" QM_LEN "+ d1" QM_LEN " d2" QM_LEN " sa" QM_LEN
    " ea" QM_LEN " angle" QM_LEN " cx" QM_LEN " cy" QM_LEN " rotation" QM_LEN
    " handles=free|follow|mirror edges=arcs-xy|arcs-x|arcs-y|lines";
#undef QM_LEN
// The stretch row's extra messages; RunVerb copies them and then takes usage and fault from the
// row itself.
constexpr TArgMessages kStretchSays{
    .keyNumber = "stretch: {k} wants a number", .keyPositive = "stretch: {k} wants a value above 0",
    .keyWord = "stretch: {k} wants {set}", .unknownKey = "stretch: unknown field \"{k}\"",
    .noValue = "stretch: {k} wants a value"};

// The textellipse row's schema; its messages include one for a key that must come last and one for
// a closing word with its own arguments.
constexpr const char* kEllipseKeys =
    "anchor=lower-left|bottom|lower-right|right|upper-right|top|upper-left|left|center/centre|free "
    "x=#[-1000000,1000000] y=#[-1000000,1000000] width=#[0.001,999] height=#[0.001,999] angle=#[-360,360] "
    "length=#[0.001,9999] included=#[0.001,9999] force=~none side=~in|out stretch=~on|off "
    "!ok !cancel !point-at(#X,#Y)";
constexpr TArgMessages kEllipseSays{
    .keyNumber = "textellipse {k} lies between {lo} and {hi}", .keyWord = "textellipse {k} wants {set}",
    .unknownKey = "textellipse: unknown key \"{k}\"", .notLast = "textellipse: {k} comes last",
    .closerArgs = "textellipse {k} wants {args}, last"};

// One row per verb, found by FindVerb from the first row whose name matches. Several verbs share a
// function (the three clicks, the three toggles, undo and redo, the transformations), so a change
// to one of those functions touches all its rows. The ruler row has no function: its sub-word rows
// supply one.
constexpr TVerb kVerbs[] = {
    // name            schema                      usage (a count that does not fit)            fault
    {"new",            "",                          "new takes no arguments",                    "", VerbNew},
    {"open",           "FILE",                      "open wants a file name",                    "", VerbOpen},
    {"save",           "FILE",                      "save wants a file name",                    "", VerbSave},
    {"tool",           "HINT",                      "tool wants a button's hint in quotes",      "", VerbTool},
    {"snap",           "MODE",                      "snap wants a mode",                         "", VerbSnap},
    {"delta",          "on|off",                    "delta wants on or off",                     "", VerbToggle},
    {"polar",          "on|off",                    "polar wants on or off",                     "", VerbToggle},
    {"middist",        "on|off",                    "middist wants on or off",                   "", VerbToggle},
    {"view",           "#X1 #Y1 #X2 #Y2",           "view wants X1 Y1 X2 Y2",                    "view wants four numbers", VerbView},
    {"click",          "X Y",                       "click wants X Y",                           "", VerbClick},
    {"shift-click",    "X Y",                       "shift-click wants X Y",                     "", VerbClick},
    {"ctrl-click",     "X Y",                       "ctrl-click wants X Y",                      "", VerbClick},
    {"double-click",   "X Y",                       "double-click wants X Y",                    "", VerbDoubleClick},
    {"drag",           "X1 Y1 X2 Y2",               "drag wants X1 Y1 X2 Y2",                    "", VerbDrag},
    {"shift-drag",     "X1 Y1 X2 Y2",               "shift-drag wants X1 Y1 X2 Y2",              "", VerbDrag},
    {"ctrl-drag",      "X1 Y1 X2 Y2",               "ctrl-drag wants X1 Y1 X2 Y2",               "", VerbDrag},
    {"move",           "X Y",                       "move wants X Y",                            "", VerbMove},
    {"input",          "FIELD VALUE",               "input wants a field and a value",           "", VerbInput},
    {"apply",          "",                          "apply takes no arguments",                  "", VerbApply},
    {"escape",         "",                          "escape takes no arguments",                 "", VerbEscape},
    {"undo",           "",                          "undo takes no arguments",                   "", VerbUndo},
    {"redo",           "",                          "redo takes no arguments",                   "", VerbUndo},
    {"layer",          "NAME",                      "layer wants a name",                        "", VerbLayer},
    {"layercolor",     "N",                         "layercolor wants a colour index",           "", VerbLayerColor},
    {"delete",         "",                          "delete takes no arguments",                 "", VerbDelete},
    {"unmark",         "",                          "unmark takes no arguments",                 "", VerbUnmark},
    {"markmode",       "all-in|part-in|chained",    "markmode wants all-in, part-in or chained", "", VerbMarkMode},
    {"marklayers",     "active|all",                "marklayers wants active or all",            "", VerbMarkLayers},
    {"check",          "BOX on|off",                "check wants a box and on or off",           "check wants on or off", VerbCheck},
    {"grid",           "...",                       "",                                          "", VerbGrid},
    {"echo",           "...",                       "",                                          "", VerbEcho},
    {"openends",       "",                          "openends takes no arguments",               "", VerbOpenEnds},
    {"maildir",        "DIR",                       "maildir wants a directory",                 "", VerbMailDir},
    {"copy",           "",                          "copy takes no arguments",                   "", VerbCopy},
    {"cut",            "",                          "cut takes no arguments",                    "", VerbCut},
    {"paste",          "",                          "paste takes no arguments",                  "", VerbPaste},
    {"chain-marked",   "",                          "chain-marked takes no arguments",           "", VerbChainMarked},
    {"export",         "FILE nest?",                "export wants a file name, then nest or nothing", "", VerbExport},
    {"import",         "FILE",                      "import wants a file name",                  "", VerbImport},
    {"frame",          "...",                       "",                                          "", VerbFrame},
    {"shift-frame",    "...",                       "",                                          "", VerbFrame},
    {"anchor",         "...",                       "",                                          "", VerbAnchor},
    {"translate",      "",                          "translate wants to, by, polar or matrix",   "", VerbTransform, nullptr, TransformReady},
    {"rotate",         "",                          "rotate wants limited, circle or rings",     "", VerbTransform, nullptr, TransformReady},
    {"scale",          "",                          "scale wants single or stages",              "", VerbTransform, nullptr, TransformReady},
    {"mirror",         "",                          "",                                          "", VerbTransform, nullptr, TransformReady},
    {"stretch",        kStretchSchema,
                       "stretch wants box, circle, section, skew, trapeze or banner", "", VerbStretch, &kStretchSays, StretchReady},
    {"envelope",       "",                          "envelope takes no arguments",               "", VerbEnvelope},
    {"parallel",       "...",                       "",                                          "", VerbParallel},
    {"ridge",          "",                          "ridge takes no arguments",                  "", VerbRidge},
    {"shadow",         "...",                       "",                                          "", VerbShadow},
    {"combine",        "...",                       "",                                          "", VerbCombine},
    {"ruler",          "",                          "ruler wants type, linear, circular, level, sum, labels, show or make", "", nullptr},
    {"textparam",      "...",                       "",                                          "", VerbTextParam},
    {"textapply",      "...",                       "",                                          "", VerbTextApply},
    {"textfetch",      "",                          "textfetch takes no arguments",              "", VerbTextFetch},
    {"textalign",      "left|right|center|centre|box|top|middle|bottom",
                       "textalign wants left, right, center, box, top, middle or bottom", "", VerbTextAlign},
    {"textellipse",    kEllipseKeys,                "",                                          "", VerbTextEllipse, &kEllipseSays},
    {"textcurve",      "X Y",                       "textcurve wants X Y",                       "", VerbTextCurve},
    {"textstraight",   "",                          "textstraight takes no arguments",           "", VerbTextStraight},
    {"textframe",      "...",                       "",                                          "", VerbTextFrame},
    {"textbox",        "on|off",                    "textbox wants on or off",                   "", VerbTextBox},
    {"font",           "...",                       "",                                          "", VerbFont},
    {"text",           "#X #Y",                     "text wants X Y",                            "", VerbText},
    {"type",           "TEXT",                      "type wants one text in quotes",             "", VerbType},
    {"key",            "NAME %COUNT[1,100000]?",    "key wants a name and a count",              "key wants a whole count from 1", VerbKey},
    {"text-state",     "",                          "text-state takes no arguments",             "", VerbTextState},
    {"print",          "FILE ...",                  "print wants a PDF file name",               "", VerbPrint},
    {"polygon",        "...",                       "",                                          "", VerbPolygon},
    {"hole",           "...",                       "",                                          "", VerbHole},
    {"candidates",     "",                          "candidates takes no arguments",             "", VerbCandidates},
    {"choose",         "%K[0,1000000]",             "choose wants a candidate's index",          "choose wants a whole index from 0", VerbChoose},
    {"alter",          "...",                       "",                                          "", VerbAlter},
    {"measure",        "...",                       "",                                          "", VerbMeasure},
    {"find",           "...",                       "",                                          "", VerbFind},
    {"sketcher",       "on|off",                    "sketcher wants on or off",                  "", VerbSketcher},
    {"sketch",         "...",                       "",                                          "", VerbSketch},
    {"stack",          "...",                       "",                                          "", VerbStack},
    {"fonteditor",     "...",                       "",                                          "", VerbFontEditor},
    {"toolpath",       "...",                       "",                                          "", VerbToolpath},
};

// The ruler's pages: bounds within ±1e6.
#define QM_LEN "=#[0,1000000]"
// Positions may be negative, unlike QM_LEN just above, which starts at 0.
#define QM_POS "=#[-1000000,1000000]"
// The pairs of `ruler linear`; each key's range is checked before RulerLinear runs.
constexpr const char* kRulerLinear =
    "x" QM_POS " y" QM_POS " length" QM_LEN " angle=#[-360,360] thickness" QM_LEN " baseline=on|off ticks=right|left";
// The pairs of `ruler circular`, with the same position and thickness ranges as the linear page.
constexpr const char* kRulerCircular =
    "x" QM_POS " y" QM_POS " radius" QM_LEN " start=#[-360,360] end=#[-360,360] thickness" QM_LEN
    " baseline=on|off ticks=out|in direction=ccw|cw";
// A level number from 1 to 3 comes first, then pairs; the text keys hold at most 25 characters.
// The level row also passes RulerLevelBounds, which can change a key's lo and hi from the line's
// words.
constexpr const char* kRulerLevel =
    "%N[1,3] active=on|off reps=%[1,9999] length" QM_LEN " thickness" QM_LEN " text=on|off "
    "textheight=#[0.0001,1000000] distance" QM_POS " normal=on|off anchor=%[1,9] mask=TEXT[0,25] from=TEXT[0,25] "
    "to=TEXT[0,25] repeats=%[1,9999] reverse=on|off";
#undef QM_LEN
#undef QM_POS
// Pastes the page name into each message by literal concatenation; QM_PAGE("linear") gives "ruler
// linear wants KEY VALUE pairs", with the {k}, {lo} and {hi} placeholders kept for the checker.
#define QM_PAGE(p)                                                                                    \
  {.usage = "ruler " p " wants KEY VALUE pairs", .keyNumber = "ruler " p ": {k} lies between {lo} and {hi} (\"{w}\")", \
   .keyWord = "ruler " p ": {k} wants {set}", .unknownKey = "ruler " p ": unknown key \"{k}\""}
// The transformations' options and their messages (`ref` is the pages'
// only number key).
#define QM_MOVES "copy= move= target=original|current|new"
// The copy, move and target options plus a centre point, a frame point from 1 to 10 and an
// individuals flag, shared by the three rotate pages.
#define QM_ROTATE QM_MOVES " centre/center=@[-9999,9999] ref=%[1,10] individuals=~on|off"
// A bare list of designators rather than a braced value, so it must come last inside a brace after
// fields such as .fault, .count or .word: C++20 designated initializers have to follow the order
// in which the fields are declared.
#define QM_OPTIONS(p)                                                                              \
  .keyNumber = p ": {k} wants a frame point 1 to 10", .keyWhole = p ": {k} wants a frame point 1 to 10", \
  .keyWord = p ": {k} wants {set}", .unknownKey = p ": unknown option \"{k}\"",                      \
  .keyPoint = p ": {k} wants X Y within ±9999 or ref K", .keyRef = p ": {k} ref wants a frame point 1 to 10"
// One usage message shared by every `ruler labels N` sub-word row.
#define QM_LABELS                                                                                    \
  {.usage = "ruler labels N wants generate, clear, add \"T\", replace I \"T\" or remove I"}

// Rows are grouped by path; within a path, their order fixes the order of the words that SubWords
// lists in messages. A row without a function leaves the function already chosen in place, so the
// translate, rotate and scale pages all run VerbTransform.
constexpr TSubVerb kSubVerbs[] = {
    {"ruler", "type", "linear|circular", {.usage = "ruler type wants linear or circular"}, RulerType},
    {"ruler", "linear", kRulerLinear, QM_PAGE("linear"), RulerLinear},
    {"ruler", "circular", kRulerCircular, QM_PAGE("circular"), RulerCircular},
    {"ruler", "level", kRulerLevel,
     {.usage = "ruler level N wants KEY VALUE pairs", .number = "ruler level N lies between {lo} and {hi} (\"{w}\")",
      .whole = "ruler level N is a whole number between {lo} and {hi}",
      .keyNumber = "ruler level {2}: {k} lies between {lo} and {hi} (\"{w}\")",
      .keyWhole = "ruler level {2}: {k} is a whole number between {lo} and {hi}",
      .keyWord = "ruler level {2}: {k} wants {set}", .keyText = "ruler level {2}: {k} holds at most {hi} characters",
      .unknownKey = "ruler level {2}: unknown key \"{k}\""},
     RulerLevel, RulerLevelBounds},
    {"ruler", "sum", "on|off", {.usage = "ruler sum wants on or off"}, RulerSum},
    {"ruler", "labels", "%N[1,3]",
     {.usage = "ruler labels N wants a value", .number = "ruler labels N lies between {lo} and {hi} (\"{w}\")",
      .whole = "ruler labels N is a whole number between {lo} and {hi}",
      .word = "ruler labels N wants generate, clear, add \"T\", replace I \"T\" or remove I"}},
    {"ruler labels", "generate", "", QM_LABELS, RulerLabelsGenerate},
    {"ruler labels", "clear", "", QM_LABELS, RulerLabelsClear},
    {"ruler labels", "add", "TEXT", QM_LABELS, RulerLabelsAdd},
    {"ruler labels", "replace", "I TEXT", QM_LABELS, RulerLabelsReplace},
    {"ruler labels", "remove", "I", QM_LABELS, RulerLabelsRemove},
    {"ruler", "show", "", {.usage = "ruler show takes no arguments"}, RulerShow},
    {"ruler", "make", "", {.usage = "ruler make takes no arguments"}, RulerMake},
    // The transformations' pages with their options: copy or move, the
    // target layer, and per page the centre or fixed point (X Y or a frame
    // point), the reference point and the pages' flags.
    {"translate", "to", "#X[-9999,9999] #Y[-9999,9999] " QM_MOVES " ref=%[1,10]",
     {.fault = "translate to: wants X Y within ±9999", QM_OPTIONS("translate to")}},
    {"translate", "by", "#DX[-9999,9999] #DY[-9999,9999] %N[1,9999]?? " QM_MOVES,
     {.fault = "translate by: wants DX DY within ±9999", .count = "translate by: a count lies between 1 and 9999",
      QM_OPTIONS("translate by")}},
    {"translate", "polar", "#D[-9999,9999] #A[-360,360] %N[1,9999]?? " QM_MOVES,
     {.fault = "translate polar: wants D within ±9999 and A within ±360",
      .count = "translate polar: a count lies between 1 and 9999", QM_OPTIONS("translate polar")}},
    {"translate", "matrix", "#MX[-9999,9999] #MY[-9999,9999] %NX[1,9999] %NY[1,9999] " QM_MOVES,
     {.fault = "translate matrix: wants MX MY within ±9999 and counts NX NY of 1 to 9999",
      QM_OPTIONS("translate matrix")}},
    {"rotate", "limited", "#A[-360,360] %N[1,9999] " QM_ROTATE " delta= absolute=",
     {.fault = "rotate limited: wants A within ±360 and N", QM_OPTIONS("rotate limited")}},
    {"rotate", "circle", "%N[1,9999] " QM_ROTATE " override=",
     {.fault = "rotate circle: wants N of 1 to 9999", QM_OPTIONS("rotate circle")}},
    {"rotate", "rings", "#L[0.0001,9999] #A[-360,360] %NL[1,9999] %NA[1,9999] " QM_ROTATE " scale-each=",
     {.fault = "rotate rings: wants L of 0.0001 to 9999, A within ±360, NL and NA", QM_OPTIONS("rotate rings")}},
    {"scale", "single", "#V[0.0001,9999] height|width|percent " QM_MOVES " fixed=@[-9999,9999]",
     {.number = "scale single: a scale value lies between 0.0001 and 9999",
      .word = "scale single: wants height, width or percent", QM_OPTIONS("scale single")}},
    {"scale", "stages", "#V[0.0001,9999] %N[1,9999] height|width|percent " QM_MOVES " fixed=@[-9999,9999]",
     {.number = "scale stages: a scale value lies between 0.0001 and 9999",
      .count = "scale stages: wants a count of stages of 1 to 9999",
      .word = "scale stages: wants height, width or percent", QM_OPTIONS("scale stages")}},
    // The mirror line through two frame points, or X1 Y1 X2 Y2 (the row
    // taking any other word).
    {"mirror", "ref", "%K1[1,10] %K2[1,10] " QM_MOVES,
     {.fault = "mirror ref: wants two frame points 1 to 10", QM_OPTIONS("mirror ref")}, nullptr, nullptr,
     MirrorRefReady},
    {"mirror", "", "#X1[-9999,9999] #Y1[-9999,9999] #X2[-9999,9999] #Y2[-9999,9999] " QM_MOVES,
     {.fault = "mirror wants X1 Y1 X2 Y2 or ref K1 K2", QM_OPTIONS("mirror {w1}")}},
};
#undef QM_MOVES
#undef QM_ROTATE
#undef QM_OPTIONS
#undef QM_PAGE
#undef QM_LABELS
// clang-format on

// The words of the sub-word rows following `path`, as a set ("a|b|c"); "" for none.
std::string SubWords(std::string_view path) {
  // Joins the words in table order; SubWords("translate") gives "to|by|polar|matrix". The mirror
  // "" row adds an empty word, so SubWords("mirror") gives "ref|".
  std::string set;
  for (const TSubVerb& s : kSubVerbs)
    if (s.path == path) set += (set.empty() ? "" : "|") + std::string(s.word);
  // "" means no row follows this path, which is what ends the sub-word loop in RunVerb.
  return set;
}

// Returns the first row in table order; passing "" finds the row that takes any other word, where
// a path has one.
const TSubVerb* FindSubVerb(std::string_view path, std::string_view word) {
  for (const TSubVerb& s : kSubVerbs)
    if (s.path == path && s.word == word) return &s;
  return nullptr;
}

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const TVerb> ScriptVerbs() { return kVerbs; }

// Exact, case-sensitive match on the name; nullptr when no row has it.
const TVerb* FindVerb(std::string_view name) {
  const auto* v = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const TVerb& r) { return r.name == name; });
  return v == std::end(kVerbs) ? nullptr : v;
}

std::span<const TSubVerb> ScriptSubVerbs() { return kSubVerbs; }

// A command with an empty verb gets nullptr without a search; an unknown verb also gives nullptr
// through FindVerb.
const TVerb* CommandVerb(const TCommand& command) { return command.verb.empty() ? nullptr : FindVerb(command.verb); }

// Returns the first fault found: a bad argument as Bad (kScriptUsage), a readiness status other
// than kScriptOk as it stands, or else whatever the chosen function returns.
TStop RunVerb(const TVerb& verb, TVerbTarget& target, const TScriptArgs& args) {
  // A copy, because the table is constant and this function sets usage and fault here and later
  // replaces the whole set with each sub-word row's messages.
  TArgMessages says = verb.more ? *verb.more : TArgMessages{};
  says.usage = verb.usage;
  says.fault = verb.fault;
  // `path` grows by one word per sub-word taken; `subs` is the set of words that may come next at
  // that path.
  std::string path(verb.name), subs = SubWords(path);
  // Index of the next argument still to be judged; the checks start at 1, and each split check
  // moves it on through the pointer.
  std::size_t at = 1;
  // The verb's own arguments; with a readiness to ask, its pairs after that.
  const bool split = verb.ready || !subs.empty();
  // When split, the check may leave the verb's pairs or sub-words for later and report in `at`
  // where they begin. Otherwise the whole line is judged here.
  if (std::string bad = args.Check(1, verb.schema, says, nullptr, split, &at); !bad.empty())
    return Bad(std::move(bad));
  // Readiness runs between the two checks. For `rotate` with nothing marked, TransformReady's
  // status comes back before the missing-page message "rotate wants limited, circle or rings" is
  // ever reached.
  if (verb.ready) {
    if (TStop st = verb.ready(target, args); st.status != kScriptOk) return st;
    // Only a verb without sub-words gets its full schema, pairs included, checked again here; the
    // loop below judges the rest for the others.
    if (std::string bad = subs.empty() ? args.Check(1, verb.schema, says) : std::string(); !bad.empty())
      return Bad(std::move(bad));
  }
  // The row's function, replaced by each deeper row that has one; for `ruler` it starts as nullptr
  // and the sub-word rows supply it.
  TVerbRun run = verb.run;
  // One pass per level. `ruler labels 2 add "T"` goes from ruler to "ruler labels" to "ruler
  // labels add", where SubWords is empty and the loop stops.
  for (; !subs.empty(); subs = SubWords(path)) {
    // The sub-word: a missing one is judged as an empty word.
    TArgMessages which = says;
    // Falls back from the word message to fault to usage. For rotate, whose row has neither word
    // nor fault, this is "rotate wants limited, circle or rings".
    which.word = !says.word.empty() ? says.word : !says.fault.empty() ? says.fault : says.usage;
    which.usage = {};
    // `at` points just past the arguments the previous level checked, so this is the candidate
    // sub-word.
    const TSubVerb* sub = FindSubVerb(path, args[at]);
    // `mirror 0 0 10 10` finds no row "0" and falls to the "" row, whose arguments then start with
    // that word.
    if (!sub) sub = FindSubVerb(path, "");  // the row taking any other word
    // No row and no catch-all: checking the word against the set makes the message. For example,
    // `translate spin` is judged against "to|by|polar|matrix".
    if (!sub) return Bad(args.Check(at, subs, which, nullptr, true));
    // The "" row leaves "mirror " with a trailing space; no row has that path, so the loop ends
    // after it.
    path += " " + std::string(sub->word);
    // Whether more sub-word rows follow; if so, this row's check must leave room for them.
    const bool deeper = !SubWords(path).empty();
    // The catch-all row's first argument is the word itself. `mirror ref 1 2` with at = 1 checks
    // from index 2.
    const std::size_t from = sub->word.empty() ? at : at + 1;
    // As with the verb: a split check finds where the row's own arguments end, readiness is asked,
    // then the full check follows. So `mirror ref` can refuse two equal frame points before its
    // pairs are judged.
    if (sub->ready) {
      if (std::string bad = args.Check(from, sub->schema, sub->messages, sub->bounds, true, &at); !bad.empty())
        return Bad(std::move(bad));
      if (TStop st = sub->ready(target, args); st.status != kScriptOk) return st;
    }
    // Split only when deeper rows follow; `at` then moves on to the next level's word.
    if (std::string bad = args.Check(from, sub->schema, sub->messages, sub->bounds, deeper, &at); !bad.empty())
      return Bad(std::move(bad));
    // This row's messages become the base for the next level. The "ruler labels" row's .word
    // thereby names the choices when a labels sub-word is unknown.
    says = sub->messages;
    // Rows without a function keep the one chosen so far, so the deepest row that has one wins.
    if (sub->run) run = sub->run;
  }
  // Reached only when every level found a row and every check and readiness answer passed.
  return run(target, args);
}

}  // namespace qm::app
