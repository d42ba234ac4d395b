#include "app/script_verbs.h"

#include <algorithm>

#include "app/font_editor_commands.h"

namespace qm::app {

namespace {

// clang-format off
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
    {"translate",      "...",                       "",                                          "", VerbTransform},
    {"rotate",         "...",                       "",                                          "", VerbTransform},
    {"scale",          "...",                       "",                                          "", VerbTransform},
    {"mirror",         "...",                       "",                                          "", VerbTransform},
    {"stretch",        "...",                       "",                                          "", VerbStretch},
    {"envelope",       "",                          "envelope takes no arguments",               "", VerbEnvelope},
    {"parallel",       "...",                       "",                                          "", VerbParallel},
    {"ridge",          "",                          "ridge takes no arguments",                  "", VerbRidge},
    {"shadow",         "...",                       "",                                          "", VerbShadow},
    {"combine",        "...",                       "",                                          "", VerbCombine},
    {"ruler",          "...",                       "",                                          "", VerbRuler},
    {"textparam",      "...",                       "",                                          "", VerbTextParam},
    {"textapply",      "...",                       "",                                          "", VerbTextApply},
    {"textfetch",      "",                          "textfetch takes no arguments",              "", VerbTextFetch},
    {"textalign",      "left|right|center|centre|box|top|middle|bottom",
                       "textalign wants left, right, center, box, top, middle or bottom", "", VerbTextAlign},
    {"textellipse",    "...",                       "",                                          "", VerbTextEllipse},
    {"textcurve",      "X Y",                       "textcurve wants X Y",                       "", VerbTextCurve},
    {"textstraight",   "",                          "textstraight takes no arguments",           "", VerbTextStraight},
    {"textframe",      "...",                       "",                                          "", VerbTextFrame},
    {"textbox",        "on|off",                    "textbox wants on or off",                   "", VerbTextBox},
    {"font",           "...",                       "",                                          "", VerbFont},
    {"text",           "#X #Y",                     "text wants X Y",                            "", VerbText},
    {"type",           "TEXT",                      "type wants one text in quotes",             "", VerbType},
    {"key",            "NAME %COUNT[1,100000]?",    "key wants a name and a count",              "key wants a whole count from 1", VerbKey},
    {"text-state",     "",                          "text-state takes no arguments",             "", VerbTextState},
    {"fonteditor",     "...",                       "",                                          "", VerbFontEditor},
};
// clang-format on

}  // namespace

std::span<const TVerb> ScriptVerbs() { return kVerbs; }

const TVerb* FindVerb(std::string_view name) {
  const auto* v = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const TVerb& r) { return r.name == name; });
  return v == std::end(kVerbs) ? nullptr : v;
}

TStop RunVerb(const TVerb& verb, TVerbTarget& target, const TScriptArgs& args) {
  if (std::string bad = args.Check(verb.schema, verb.usage, verb.fault); !bad.empty()) return Bad(std::move(bad));
  return verb.run(target, args);
}

}  // namespace qm::app
