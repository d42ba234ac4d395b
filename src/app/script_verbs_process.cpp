// Script verbs of the stretch envelope and the processing engines.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/processing_commands.h"
#include "app/script_settings.h"
#include "app/script_verbs.h"
#include "app/stretch_command.h"
#include "app/workspace.h"
#include "exchange/engines/stretch_engine.h"

namespace qm::app {

namespace {

// What the engine answered: a refusal stops the script; engine failures
// were said on the error stream and the script goes on.
TStop Outcome(const exchange::TProcessResult& r, const char* name) {
  using O = exchange::TProcessOutcome;
  // Disabled gets a fixed message built from the verb's name, such as "parallel is disabled now:
  // nothing is marked". Refused puts the engine's own message after the name.
  if (r.outcome == O::Disabled) return Bad(std::string(name) + " is disabled now: nothing is marked");
  if (r.outcome == O::Refused) return Bad(std::string(name) + ": " + r.message);
  return {};
}

// The command's core (it draws the drawing again) with the verb's words as
// its settings.
template <class TSettings>
TStop RunEngine(TWorkspace& ws, TCommandId id, const char* name, typename TScriptWordsSource<TSettings>::TParse parse) {
  // When the words are refused, or the core never ran so r stays empty, stop is returned as it is.
  // Only a run that produced a result is judged by Outcome.
  std::optional<exchange::TProcessResult> r;
  TStop stop = RunWithWords<TSettings>(ws, id, std::move(parse), [&] { r = RunProcessingCommand(ws, id); });
  if (stop.status || !r) return stop;
  return Outcome(*r, name);
}

// A FIELD VALUE pair of `stretch`, as the verb table's row checked it; the
// value is word i.
void StretchField(exchange::TStretchSettings& st, const std::string& f, const TScriptArgs& a, std::size_t i) {
  using namespace exchange;
  // handles and edges index an array of the same order as their word list, so "follow" selects
  // THandleMode::Follow.
  if (f == "handles") {
    constexpr THandleMode kModes[] = {THandleMode::Free, THandleMode::Follow, THandleMode::Mirror};
    st.handleMode = kModes[a.OneOf(i, "free|follow|mirror")];
    return;
  }
  if (f == "edges") {
    constexpr TEdgeMode kModes[] = {TEdgeMode::ArcsXY, TEdgeMode::ArcsX, TEdgeMode::ArcsY, TEdgeMode::Lines};
    st.edgeMode = kModes[a.OneOf(i, "arcs-xy|arcs-x|arcs-y|lines")];
    return;
  }
  // Each numeric field name points at the double it sets. A name not in the table leaves the
  // settings as they are.
  const std::pair<std::string_view, double*> kFields[] = {
      {"w", &st.w},   {"h", &st.h},   {"r", &st.r},   {"h1", &st.h1},     {"h2", &st.h2},
      {"d1", &st.d1}, {"d2", &st.d2}, {"sa", &st.sa}, {"ea", &st.ea},     {"angle", &st.angle},
      {"cx", &st.cx}, {"cy", &st.cy}, {"rotation", &st.rotation}};
  for (const auto& [name, value] : kFields)
    if (name == f) a.Number(i, *value);
}

}  // namespace

TStop StretchReady(TVerbTarget& t, const TScriptArgs&) {
  // Uses the same wording as VerbStretch when nothing is marked.
  if (!t.ws.Document().MarkingShown()) return Bad("stretch is disabled now: nothing is marked");
  return {};
}

TStop VerbStretch(TVerbTarget& t, const TScriptArgs& a) {
  using namespace exchange;
  // Ordered as the shape words below, so the OneOf index picks the matching shape.
  constexpr TEnvelopeShape kShapes[] = {TEnvelopeShape::Box,   TEnvelopeShape::Circle,  TEnvelopeShape::Section,
                                        TEnvelopeShape::Skew,  TEnvelopeShape::Trapeze, TEnvelopeShape::Banner};
  const int shape = a.OneOf(1, "box|circle|section|skew|trapeze|banner");
  TStretchTool& tool = t.ws.Stretch();
  // The defaults of the shape the words name, before the core runs.
  const TStretchSettings defaults = tool.Defaults(kShapes[shape]);
  // started stays empty if the core is not run.
  std::optional<TStretchStart> started;
  const TStop stop = RunWithWords<TStretchSettings>(
      t.ws, TCommandId::Stretch,
      [&](TStretchSettings& st) {
        // Each parse starts from the shape's defaults, so any field the words do not name takes
        // its default value.
        st = defaults;
        const std::vector<std::string>& w = a.Words();
        // Pairs start at word 2 because word 1 is the shape. "stretch box w 40 h 20" sets w to 40
        // and h to 20 over the box defaults. The i + 1 < size bound skips a trailing word with no
        // value.
        for (std::size_t i = 2; i + 1 < w.size(); i += 2) StretchField(st, w[i], a, i + 1);
        return TStop{};
      },
      [&] { started = RunStretchCommand(t.ws); });
  if (stop.status) return stop;
  // None: the core found nothing marked once an open edit had ended.
  switch (started.value_or(TStretchStart::NothingMarked)) {
    case TStretchStart::Started: return {};
    case TStretchStart::NothingMarked: return Bad("stretch is disabled now: nothing is marked");
    // Any other start result is a failure rather than a refusal, so it uses kScriptFailed instead
    // of Bad.
    default: return {kScriptFailed, "the stretch did not start"};
  }
}

TStop VerbEnvelope(TVerbTarget& t, const TScriptArgs&) {
  // Needs a stretch edit already opened by the stretch verb; prints its envelope as JSON.
  const exchange::TStretcher* env = t.ws.Stretch().Envelope();
  if (!env) return Bad("envelope: no stretch edit is open");
  WriteEnvelopeJson(t.out, *env);
  return {};
}

TStop VerbParallel(TVerbTarget& t, const TScriptArgs& a) {
  using exchange::TParallelSettings;
  return RunEngine<TParallelSettings>(t.ws, TCommandId::Parallel, "parallel", [&](TParallelSettings& st) {
    const std::vector<std::string>& w = a.Words();
    // w includes the verb, so fewer than 2 words means no distance was given.
    if (w.size() < 2) return Bad("parallel wants DISTANCE [left|right|both] [sharp|round]");
    // !(distance > 0) also rejects NaN, which a plain distance <= 0 test would let through.
    if (!a.Number(1, st.distance) || !(st.distance > 0)) return Bad("parallel wants a distance greater than 0");
    // Side and corner words may come in any order and may repeat, with the last one winning. Words
    // not given keep the value the settings held before parsing.
    for (std::size_t i = 2; i < w.size(); ++i) {
      if (w[i] == "left") st.side = exchange::TParallelSide::Left;
      else if (w[i] == "right") st.side = exchange::TParallelSide::Right;
      else if (w[i] == "both") st.side = exchange::TParallelSide::Both;
      else if (w[i] == "sharp") st.sharp = true;
      else if (w[i] == "round") st.sharp = false;
      else return Bad("parallel: unknown word \"" + w[i] + "\" (left, right, both, sharp, round)");
    }
    return TStop{};
  });
}

TStop VerbRidge(TVerbTarget& t, const TScriptArgs&) {
  // Ridge takes no words, so it calls the core directly without RunWithWords.
  return Outcome(*RunProcessingCommand(t.ws, TCommandId::Ridge), "ridge");
}

TStop VerbShadow(TVerbTarget& t, const TScriptArgs& a) {
  return RunEngine<exchange::TShadowSettings>(t.ws, TCommandId::Shadow, "shadow", [&](exchange::TShadowSettings& st) {
    const std::vector<std::string>& w = a.Words();
    // Counting the verb, 4 or 5 words means ground|wall, direction, offset and an optional length.
    if (w.size() < 4 || w.size() > 5 || (w[1] != "ground" && w[1] != "wall"))
      return Bad("shadow wants ground|wall DIRECTION OFFSET [LENGTH]");
    st.wall = w[1] == "wall";
    double degrees = 0;
    // The direction must be a multiple of 45 from -180 to 135, which gives eight values.
    if (!a.Number(2, degrees) || degrees < -180 || degrees > 135 || std::fmod(degrees + 180, 45) != 0)
      return Bad("shadow: the direction is one of -180, -135, -90, -45, 0, 45, 90, 135");
    // The direction is stored as an index 0 to 7. For example -90 gives (-90 + 180) / 45 = 2, and
    // 135 gives 7.
    st.direction = static_cast<int>((degrees + 180) / 45);
    // !(offset >= 0) rejects negatives and NaN alike.
    if (!a.Number(3, st.offset) || !(st.offset >= 0)) return Bad("shadow wants an offset of 0 or more");
    if (w.size() == 5 && (!a.Number(4, st.length) || !(st.length >= 0)))
      return Bad("shadow wants a length of 0 or more");
    return TStop{};
  });
}

TStop VerbCombine(TVerbTarget& t, const TScriptArgs& a) {
  TWorkspace& ws = t.ws;
  return RunEngine<exchange::TCombineSettings>(ws, TCommandId::Combine, "combine", [&](exchange::TCombineSettings& st) {
    const std::vector<std::string>& w = a.Words();
    if (w.size() < 4)
      return Bad("combine wants union|difference|intersection LAYER1 LAYER2 [current|new] [delete-originals]");
    constexpr exchange::TCombineOperation kOps[] = {exchange::TCombineOperation::Union,
                                                    exchange::TCombineOperation::Difference,
                                                    exchange::TCombineOperation::Intersection};
    const int op = a.OneOf(1, "union|difference|intersection");
    if (op < 0) return Bad("combine wants union, difference or intersection");
    st.operation = kOps[op];
    // Gives the index of the first layer whose name matches exactly, so with duplicate names the
    // lowest index wins; -1 means no match.
    auto layerNamed = [&](const std::string& name) {
      for (int i = 0; i < ws.Layout().LayerCount(); ++i)
        if (ws.Layout().LayerAt(i)->Name() == name) return i;
      return -1;
    };
    st.layer1 = layerNamed(w[2]);
    st.layer2 = layerNamed(w[3]);
    if (st.layer1 < 0) return Bad("combine: no layer is named \"" + w[2] + "\"");
    if (st.layer2 < 0) return Bad("combine: no layer is named \"" + w[3] + "\"");
    // deleteOriginals is reset on each parse, so it is on only when the words name it. newLayer
    // keeps its earlier value unless current or new is given.
    st.deleteOriginals = false;
    for (std::size_t i = 4; i < w.size(); ++i) {
      if (w[i] == "current") st.newLayer = false;
      else if (w[i] == "new") st.newLayer = true;
      else if (w[i] == "delete-originals") st.deleteOriginals = true;
      else return Bad("combine: unknown word \"" + w[i] + "\" (current, new, delete-originals)");
    }
    return TStop{};
  });
}

}  // namespace qm::app
