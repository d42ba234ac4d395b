/*
 * Runs the four processing commands Parallel, Ridge, Shadow and Combine over the marked drawing.
 * Each command first checks that something is marked, that its engine is present and that its
 * settings are acceptable, and only then keeps the settings and ends the current tool. It writes
 * the marking into its own mail-box file through Export or ExportMarkedOfLayers, calls the engine
 * through Call, and reads the engine's result back from that same file through the host's import.
 * Errors reach the user through the host's ShowError, from Fail or directly from Call and
 * ImportResult. Each command records one undo step named after itself at its end, and which early
 * returns skip that step differs per command.
 */
#include "exchange/processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/common_objects.h"
#include "common/param_block.h"
#include "model/chains.h"
#include "model/group.h"
#include "model/layout.h"
#include "model/layout_text.h"
#include "platform/paths.h"

namespace qm::exchange {

// Tag t gives t·π/4 − π: tag 0 gives −π, tag 1 gives −3π/4, tag 4 gives 0 and tag 7 gives 3π/4.
// Tags 0 and 4 are the two horizontal directions that Shadow refuses for a ground shadow.
double TShadowSettings::Angle() const { return direction * Pi / 4 - Pi; }

// Starts from the engine's default block and overwrites only the side flag (byte 0, 1 for the
// right side), the sharp flag (byte 3) and a few fixed fields. The distance goes in doubled as a
// single-precision float in the second part, so 0.1 becomes 0.2f. The block is then cut at
// kParamsABytes: the bytes before it fill paramsA and the rest fill paramsB.
OffsetArgs ParallelArgs(const TParallelSettings& settings, bool rightSide) {
  TParamBlock block = DefaultParamBlock();
  block[0] = rightSide ? 1 : 0;
  block[3] = settings.sharp ? 1 : 0;
  PutParamInt16(block, 8, 2);
  PutParamInt16(block, 10, 9);
  PutParamDouble(block, 132, 2.0);
  PutParamSingle(block, kParamsABytes + 16, static_cast<float>(2 * settings.distance));
  OffsetArgs args;
  std::copy(block.begin(), block.begin() + kParamsABytes, args.paramsA.begin());
  std::copy(block.begin() + kParamsABytes, block.end(), args.paramsB.begin());
  return args;
}

namespace {

// The not-installed case gets its own wording. Every other code is described by EngineStatusText
// and also given as a number, as in "Parallel: the engine failed: <text> (code 3)".
std::string EngineFailureText(std::string_view command, std::string_view library, std::int32_t code) {
  if (code == kEngineNotAvailable) return std::string(command) + ": the engine " + std::string(library) + " is not installed";
  return std::string(command) + ": the engine failed: " + EngineStatusText(code) + " (code " + std::to_string(code) + ")";
}

}  // namespace

// Marked text counts too, so a marking made only of text still enables the commands.
bool TProcessing::SomethingMarked() const {
  return doc_.marked.MemberCount() > 0 || doc_.layout.Text().HasMarkedText();
}

std::string TProcessing::File(std::string_view name) const { return MailBoxFile(doc_.mailDir, name); }

// The mail-box directory is made first so the export can create its file. A failure there and a
// failed export both come back as one "Cannot write PATH: reason" message for the caller to show.
// Entities are chained within the drawing's own chain tolerance.
bool TProcessing::Export(const std::string& path, bool nest, std::string& message) {
  if (int err = platform::EnsureDirectory(doc_.mailDir)) {
    message = "Cannot write " + path + ": " + std::strerror(err);
    return false;
  }
  const TExportReport r = ExportMarked(doc_.layout, doc_.marked, doc_.chains, path, nest, doc_.layout.Settings().chainTolerance);
  if (r.result != 0) message = "Cannot write " + path + ": " + r.message;
  return r.result == 0;
}

// Shows the message and also returns it inside the Failed result, so the caller has it too.
TProcessResult TProcessing::Fail(std::string message) {
  host_.ShowError(message);
  return {TProcessOutcome::Failed, std::move(message)};
}

// Calls entry 1 of the named engine and returns its raw status; `failed` says whether the status
// counted as a failure, which has then already been shown. For the offset engine any negative
// status is a failure, and its message shows the status negated back: −3 is reported as code 3,
// while kEngineNotAvailable keeps its value. For the other engines kEngineOk and kEngineNothing
// are not failures, so nothing to give stays silent.
std::int32_t TProcessing::Call(std::string_view command, std::string_view library, const EngineArgs& args,
                               bool& failed) {
  const std::int32_t r = doc_.engines->Call(library, 1, args);
  // Nothing to give is silent; a failure is said. The offset engine answers
  // its failures negated.
  const std::int32_t code = library == kZovuz && r < 0 && r != kEngineNotAvailable ? -r : r;
  failed = r == kEngineNotAvailable || (library == kZovuz ? r < 0 : (r != kEngineOk && r != kEngineNothing));
  if (failed) host_.ShowError(EngineFailureText(command, library, code));
  return r;
}

// A file the import cannot read is shown as an error and gives false. A readable file gives
// whether it created at least one entity, so an empty result is not an error.
bool TProcessing::ImportResult(const std::string& path, std::string_view command) {
  const TImportReport r = host_.Import(path);
  if (r.result != 0) {
    host_.ShowError(std::string(command) + ": cannot read " + path + ": " + r.message);
    return false;
  }
  return r.imported;
}

// ---- Parallel -------------------------------------------------------------------------------------

TProcessResult TProcessing::Parallel(const TParallelSettings& settings) {
  if (!SomethingMarked()) return {TProcessOutcome::Disabled, {}};
  if (!doc_.engines->IsAvailable(kZovuz, 1)) return Fail(EngineFailureText(kParallelStep, kZovuz, kEngineNotAvailable));
  // A NaN distance fails !(distance > 0) and an infinite one fails isfinite. Either is refused
  // before the kept settings or the drawing change.
  if (!(settings.distance > 0) || !std::isfinite(settings.distance))
    return {TProcessOutcome::Refused, "the distance must be greater than 0"};
  parallel_ = settings;
  host_.EndCurrentTool();
  // The current layer's name is taken now because importing results can rename layers. At the end
  // it is given back to whatever layer is current then.
  TCadGroup* current = doc_.layout.CurrentLayer();
  const std::string currentName = current ? current->Name() : std::string();

  // The export is nested. With both sides, the input is copied to mail.of1 before the first run,
  // because the engine replaces mail.ofs with its result and the second side needs the original
  // input.
  const std::string ofs = File("mail.ofs"), of1 = File("mail.of1");
  std::string message;
  if (!Export(ofs, true, message)) return Fail(message);
  const bool both = settings.side == TParallelSide::Both;
  if (both) {
    std::error_code ec;
    std::filesystem::copy_file(ofs, of1, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return Fail("Cannot write " + of1 + ": " + ec.message());
  }
  TProcessResult result;
  bool failed = false;
  // With both sides, the first run is the left side (right is false) and the second run the right
  // side. The offset engine's success is a positive status; zero leaves the outcome at Nothing.
  const bool right = settings.side == TParallelSide::Right;
  if (Call(kParallelStep, kZovuz, ParallelArgs(settings, right), failed) > 0 && ImportResult(ofs, kParallelStep))
    result.outcome = TProcessOutcome::Done;
  if (both) {
    // The second side starts from the same input: the copy goes back (a
    // rename, so the input is whole or the old file stays).
    std::error_code ec;
    std::filesystem::rename(of1, ofs, ec);
    bool failed2 = false;
    if (ec) {
      host_.ShowError("Cannot write " + ofs + ": " + ec.message());
      failed2 = true;
    } else if (Call(kParallelStep, kZovuz, ParallelArgs(settings, true), failed2) > 0 &&
               ImportResult(ofs, kParallelStep)) {
      result.outcome = TProcessOutcome::Done;
    }
    failed = failed || failed2;
  }
  // The step is recorded once the export has been written, whether the engine runs succeeded or
  // not.
  host_.RecordAction(kParallelStep);
  if (TCadGroup* layer = doc_.layout.CurrentLayer()) layer->SetName(currentName);
  // Done wins when either side brought something in. A failure makes the whole command Failed only
  // when neither side imported anything.
  if (failed && result.outcome != TProcessOutcome::Done) result.outcome = TProcessOutcome::Failed;
  return result;
}

// ---- Ridge and Shadow -----------------------------------------------------------------------------

TProcessResult TProcessing::Ridge() {
  if (!SomethingMarked()) return {TProcessOutcome::Disabled, {}};
  if (!doc_.engines->IsAvailable(kVekRidge, 1)) return Fail(EngineFailureText(kRidgeStep, kVekRidge, kEngineNotAvailable));
  host_.EndCurrentTool();
  const std::string fat = File("mail.fat");
  std::string message;
  if (!Export(fat, false, message)) return Fail(message);
  bool failed = false;
  // Any nonzero status ends the command without a new layer or an undo step: Failed when Call
  // reported a failure, else Nothing.
  if (Call(kRidgeStep, kVekRidge, NoArgs{}, failed) != 0)
    return {failed ? TProcessOutcome::Failed : TProcessOutcome::Nothing, {}};
  // A new layer named after the command is made current before the import, so the result lands in
  // its own layer. Done is returned even when the file brought in nothing.
  host_.AddLayer();
  if (TCadGroup* layer = doc_.layout.CurrentLayer()) layer->SetName(std::string(kRidgeStep));
  ImportResult(fat, kRidgeStep);
  host_.RecordAction(kRidgeStep);
  return {TProcessOutcome::Done, {}};
}

TProcessResult TProcessing::Shadow(const TShadowSettings& settings) {
  if (!SomethingMarked()) return {TProcessOutcome::Disabled, {}};
  if (!doc_.engines->IsAvailable(kVekShadow, 1))
    return Fail(EngineFailureText(kShadowStep, kVekShadow, kEngineNotAvailable));
  // For a ground shadow, tags 0 and 4 give the angles −π and 0 and are refused. A NaN offset or
  // length fails its !(x >= 0) test, and an infinite one fails isfinite.
  if (settings.direction < 0 || settings.direction > 7) return {TProcessOutcome::Refused, "the direction is a tag 0 to 7"};
  if (!settings.wall && (settings.direction == 0 || settings.direction == 4))
    return {TProcessOutcome::Refused, "a ground shadow cannot fall horizontally"};
  if (!(settings.offset >= 0) || !std::isfinite(settings.offset) || !(settings.length >= 0) ||
      !std::isfinite(settings.length))
    return {TProcessOutcome::Refused, "the offset and the length must be 0 or more"};
  shadow_ = settings;
  host_.EndCurrentTool();
  const std::string shd = File("mail.shd");
  std::string message;
  if (!Export(shd, false, message)) return Fail(message);
  // The first argument is 2 for a wall shadow and 1 for a ground shadow, followed by the angle in
  // radians from Angle, the offset and the length.
  ShadowArgs args{settings.wall ? 2 : 1, settings.Angle(), settings.offset, settings.length};
  bool failed = false;
  if (Call(kShadowStep, kVekShadow, args, failed) != 0)
    return {failed ? TProcessOutcome::Failed : TProcessOutcome::Nothing, {}};
  host_.AddLayer();
  if (TCadGroup* layer = doc_.layout.CurrentLayer()) layer->SetName(std::string(kShadowStep));
  ImportResult(shd, kShadowStep);
  host_.RecordAction(kShadowStep);
  return {TProcessOutcome::Done, {}};
}

// ---- Combine --------------------------------------------------------------------------------------

bool TProcessing::LayerContributes(int layer) const {
  // A layer contributes when one of its members is both flagged marked and held by the mark group.
  // Only when none is, and some text is marked, is the layer's marked text exported into a
  // throwaway group to see whether it yields anything. An index with no layer has no members, and
  // the index is narrowed to int16 for the text calls.
  bool found = false;
  if (const TCadGroup* l = doc_.layout.LayerAt(layer))
    l->ForEachMember([&](TCadObj& m) { found = found || (m.IsMarked() && doc_.marked.Contains(&m)); });
  if (!found && doc_.layout.Text().HasMarkedText()) {
    TCommonGroup scratch("", 0, 0);
    found = doc_.layout.Text().ExportMarkedText(static_cast<std::int16_t>(layer), scratch,
                                                       doc_.layout.Settings().chainTolerance) > 0;
  }
  return found;
}

void TProcessing::DeleteMarkedOfLayers(const std::vector<int>& layers) {
  // For each listed layer, its marked members leave the mark group before the layer deletes them,
  // and then the layer's marked text goes. Indices with no layer are skipped. Extents and the
  // modified flag are updated once, after all layers.
  for (int index : layers) {
    TCadGroup* layer = doc_.layout.LayerAt(index);
    if (!layer) continue;
    layer->ForEachMember([&](TCadObj& m) {
      if (m.IsMarked()) doc_.marked.RemoveMarked(&m);
    });
    layer->DeleteMarked();
    doc_.layout.Text().DeleteMarkedOnLayer(static_cast<std::int16_t>(index));
  }
  doc_.layout.UpdateExtents();
  doc_.layout.Host().SetModified();
}

TProcessResult TProcessing::Combine(const TCombineSettings& settings) {
  if (!SomethingMarked()) return {TProcessOutcome::Disabled, {}};
  const int count = doc_.layout.LayerCount();
  // Both positions must lie in 0..count−1. The same layer given twice is accepted only for a
  // union.
  if (settings.layer1 < 0 || settings.layer1 >= count || settings.layer2 < 0 || settings.layer2 >= count)
    return {TProcessOutcome::Refused, "no such layer"};
  const bool same = settings.layer1 == settings.layer2;
  if (same && settings.operation != TCombineOperation::Union)
    return {TProcessOutcome::Refused, "difference and intersection need two different layers"};
  const bool fill = settings.operation == TCombineOperation::Intersection;
  // Intersection uses the fill engine on a nested export; union and difference use the union
  // engine on an unnested export.
  const std::string_view library = fill ? kVekFill : kVekUni;
  if (!doc_.engines->IsAvailable(library, 1)) return Fail(EngineFailureText(kCombineStep, library, kEngineNotAvailable));
  combine_ = settings;
  host_.EndCurrentTool();

  // Only the two layers take part. The operation is decided here when one
  // of them gives nothing: the engine sees a single group either way and
  // could not tell "layer 1 minus nothing" from "nothing minus layer 2".
  const bool has1 = LayerContributes(settings.layer1);
  const bool has2 = !same && LayerContributes(settings.layer2);
  std::vector<int> layers{settings.layer1};
  if (!same) layers.push_back(settings.layer2);
  // Union runs when either layer gives something, intersection only when both do. For a difference
  // with both present, the code depends on which layer comes first in the list, the order in which
  // their groups are written: layer1 = 3, layer2 = 1 gives 3, and layer1 = 1, layer2 = 3 gives −1.
  // With layer 2 empty, only layer 1 is exported, with code 1.
  std::int32_t operation = 1;
  std::string suffix = "(+)";
  bool run = has1 || has2;
  if (settings.operation == TCombineOperation::Difference) {
    suffix = "(-)";
    if (!has1) run = false;                   // nothing minus layer 2
    else if (!has2) operation = 1;            // layer 1 minus nothing: its region
    else operation = settings.layer1 < settings.layer2 ? -1 : 3;
    if (run && !has2) layers = {settings.layer1};
  } else if (fill) {
    suffix = "(&)";
    run = has1 && has2;
  }
  // The undo step is recorded even when nothing runs, as on every path below.
  if (!run) {
    host_.RecordAction(kCombineStep);
    return {TProcessOutcome::Nothing, {}};
  }

  const std::string path = File(fill ? "mail.fil" : "mail.uni");
  if (int err = platform::EnsureDirectory(doc_.mailDir)) {
    host_.RecordAction(kCombineStep);
    return Fail("Cannot write " + path + ": " + std::strerror(err));
  }
  const TExportReport exported =
      ExportMarkedOfLayers(doc_.layout, doc_.marked, doc_.chains, path, fill, layers,
                           doc_.layout.Settings().chainTolerance);
  if (exported.result != 0) {
    host_.RecordAction(kCombineStep);
    return Fail("Cannot write " + path + ": " + exported.message);
  }
  // The fill engine takes 1 followed by each layer position twice, in place of an operation code.
  EngineArgs args = CombineArgs{operation};
  if (fill) args = FillArgs{1, settings.layer1, settings.layer1, settings.layer2, settings.layer2};
  bool failed = false;
  TProcessResult result;
  // Only a zero status counts as success. The named layer is made current before the originals are
  // deleted and the result imported, so the result goes into it; without newLayer the result goes
  // in by the import rule.
  if (Call(kCombineStep, library, args, failed) == 0) {
    if (settings.newLayer) host_.AddNamedLayer(std::string(kCombineStep) + suffix, 0);
    if (settings.deleteOriginals)
      DeleteMarkedOfLayers(same ? std::vector<int>{settings.layer1} : std::vector<int>{settings.layer1, settings.layer2});
    host_.HideFrame();
    ImportResult(path, kCombineStep);
    host_.ZoomAll();
    result.outcome = TProcessOutcome::Done;
  } else {
    result.outcome = failed ? TProcessOutcome::Failed : TProcessOutcome::Nothing;
  }
  host_.RecordAction(kCombineStep);
  return result;
}

}  // namespace qm::exchange
