#pragma once
// The processing commands Parallel, Ridge, Shadow and Combine as
// controllers over the drawing: each chains the marked entities into its
// mail-box file, calls its engine, brings the result back into the drawing
// and records one undo step. Dialogs (or script words) hand in the settings;
// the controller keeps the last ones for the next use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/engines.h"
#include "exchange/mailbox_exchange.h"

namespace qm {
class TCadLayout;
class TCadChainGroup;
class TMarkGroup;
}  // namespace qm

namespace qm::exchange {

// What the commands need of the program around the drawing.
class TProcessingHost {
 public:
  virtual ~TProcessingHost() = default;
  // Ends any tool in progress.
  virtual void EndCurrentTool() = 0;
  // "&Add Layer": a new current layer (its own undo step when layers exist).
  virtual void AddLayer() = 0;
  // A new layer of that name and colour, made current, without a step.
  virtual void AddNamedLayer(const std::string& name, std::int16_t colour) = 0;
  virtual void RecordAction(std::string_view name) = 0;
  virtual void HideFrame() = 0;
  virtual void ZoomAll() = 0;
  virtual void ShowError(std::string_view text) = 0;
  // A result file into the drawing by the import rule, without zooming.
  virtual TImportReport Import(const std::string& path) = 0;
};

// The drawing the commands work on.
struct TProcessingDocument {
  TCadLayout& layout;
  TMarkGroup& marked;
  TCadChainGroup& chains;
  std::string mailDir;
  const EngineRegistry* engines;  // not owned
};

enum class TParallelSide : std::uint8_t { Left, Right, Both };
struct TParallelSettings {
  double distance = 0.1;  // drawing units, > 0
  TParallelSide side = TParallelSide::Both;
  bool sharp = false;
  bool autoClose = false;  // kept, never shown
};

struct TShadowSettings {
  int direction = 1;  // tag 0–7: angle tag·π/4 − π
  bool wall = false;  // else ground
  double offset = 10;  // ≥ 0
  double length = 10;  // ≥ 0 (ground only)
  double Angle() const;
};

enum class TCombineOperation : std::uint8_t { Union, Difference, Intersection };
struct TCombineSettings {
  int layer1 = 0;  // positions in the layer list
  int layer2 = 1;
  TCombineOperation operation = TCombineOperation::Union;
  bool newLayer = false;  // else the current layer
  bool deleteOriginals = false;
};

enum class TProcessOutcome : std::uint8_t {
  Done,         // the engine ran and its result is in the drawing
  Nothing,      // the engine had nothing to give (silent)
  Disabled,     // nothing marked: the command is not available now
  Refused,      // the settings are not acceptable (nothing changed)
  Failed,       // the engine or the mail box failed (said through ShowError)
};
struct TProcessResult {
  TProcessOutcome outcome = TProcessOutcome::Nothing;
  std::string message;  // for Refused and Failed
};

// The undo step (and new layer) names.
inline constexpr std::string_view kParallelStep = "Parallel";
inline constexpr std::string_view kRidgeStep = "Ridge";
inline constexpr std::string_view kShadowStep = "Shadow";
inline constexpr std::string_view kCombineStep = "Combine";

// The parameter blocks of the offset engine for these settings.
OffsetArgs ParallelArgs(const TParallelSettings& settings, bool rightSide);

class TProcessing {
 public:
  TProcessing(TProcessingDocument document, TProcessingHost& host) : doc_(std::move(document)), host_(host) {}

  // The settings the dialogs show again.
  const TParallelSettings& KeptParallel() const { return parallel_; }
  const TShadowSettings& KeptShadow() const { return shadow_; }
  const TCombineSettings& KeptCombine() const { return combine_; }

  // Something marked (entities or text).
  bool SomethingMarked() const;
  // The mail box may change (the configuration was reloaded).
  void SetMailDir(std::string dir) { doc_.mailDir = std::move(dir); }
  void SetEngines(const EngineRegistry& engines) { doc_.engines = &engines; }

  // Each runs the command as its dialog's OK does (the settings are kept
  // when accepted).
  TProcessResult Parallel(const TParallelSettings& settings);
  TProcessResult Ridge();
  TProcessResult Shadow(const TShadowSettings& settings);
  TProcessResult Combine(const TCombineSettings& settings);

 private:
  std::string File(std::string_view name) const;
  bool Export(const std::string& path, bool nest, std::string& message);
  // Calls the engine; on a failure the error is shown and false returned.
  std::int32_t Call(std::string_view command, std::string_view library, const EngineArgs& args, bool& failed);
  TProcessResult Fail(std::string message);
  bool ImportResult(const std::string& path, std::string_view command);
  bool LayerContributes(int layer) const;
  void DeleteMarkedOfLayers(const std::vector<int>& layers);

  TProcessingDocument doc_;
  TProcessingHost& host_;
  TParallelSettings parallel_;
  TShadowSettings shadow_;
  TCombineSettings combine_;
};

}  // namespace qm::exchange
