#pragma once
// The transformations: translate (and multiply), rotate, scale and mirror
// what is marked, as copies in rows, matrices, polar arrays and stages.
//
// A request says what one dialog page (or one script line) asks for. The
// apply first validates it (values finite and in range, a copy count within
// the limit, every image of the marked extents finite) and answers a
// message or nothing; only then does it build the copies, one repetition
// after the other: the copy step (clones with flags 1, on the target or
// their own layer, and the marked text as one paragraph), the repetition's
// operations, the insertion into the layers. The sources never change here;
// "&Move" deletes them afterwards (FinishMove).
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "geom/geometry.h"

namespace qm {
class TCadLayout;
class TCadGroup;
class TMarkGroup;
class TMarkerRect;
}  // namespace qm

namespace qm::gen {

enum class TTransformMode : std::uint8_t { Copy, Move };
enum class TTargetLayer : std::uint8_t { Original, Current, New };

// ---- the kept settings of the four dialogs (process-wide, never saved) ----------------------

struct TTranslateSettings {
  int reference = 1;  // B1..B10
  TTransformMode mode = TTransformMode::Copy;
  TTargetLayer target = TTargetLayer::Original;
  double ax = 0, ay = 0, rx = 0, ry = 0, rl = 0, ra = 0;
  double mx = 10, my = 10;  // divided by UnitFactor at start-up
  int rnReps = 1, lnReps = 1, xnReps = 1, ynReps = 1;
  int page = 0;
};
struct TRotateSettings {
  double lAng = 45, mrl = 10, mra = 45, cx = 0, cy = 0;
  int lnReps = 1, cnReps = 1, mrlReps = 1, mraReps = 1;
  TTransformMode mode = TTransformMode::Copy;
  int reference = 1;
  bool totalAng = false;  // "&Absolute Angle"; off: "&Delta Angle"
  TTargetLayer target = TTargetLayer::Original;
  bool rotIndividuals = true, scaleEach = false, overrideOriginal = false;
  int page = 0;
};
enum class TScaleKind : std::uint8_t { Height, Width, Percent };
struct TScaleSettings {
  double sScale = 1, mScale = 1, cx = 0, cy = 0;
  int cnReps = 1;
  TTargetLayer target = TTargetLayer::Original;
  TTransformMode mode = TTransformMode::Copy;
  int fixedPoint = 1;
  TScaleKind single = TScaleKind::Height, multiple = TScaleKind::Height;
};
struct TMirrorSettings {
  TTargetLayer target = TTargetLayer::Original;
  TTransformMode mode = TTransformMode::Copy;
  int point1 = 8, point2 = 4;  // B108, B204
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct TKeptTransformSettings {
  TTranslateSettings translate;
  TRotateSettings rotate;
  TScaleSettings scale;
  TMirrorSettings mirror;
};
// The records with their defaults for a unit factor (1 or 25.4).
TKeptTransformSettings DefaultTransformSettings(double unitFactor);

// ---- requests ---------------------------------------------------------------------------------

// Points of the marking frame: 1–9 as the frame numbers them, 10 its anchor.
TPointD FramePoint(const TMarkerRect& frame, int code);

struct TTranslateRequest {
  enum class Page : std::uint8_t { Absolute, RelativeXY, RelativeLA, MatrixXY } page = Page::Absolute;
  int reference = 1;        // Absolute: the frame point brought to `to`
  TPointD to{};             // Absolute
  double dx = 0, dy = 0;    // RelativeXY
  double distance = 0, angleDeg = 0;  // RelativeLA
  int copies = 1;           // RelativeXY, RelativeLA
  double mx = 0, my = 0;    // MatrixXY
  int columns = 1, rows = 1;
};
struct TRotateRequest {
  enum class Page : std::uint8_t { LimitedAngle, FullCircle, RotMatrix } page = Page::LimitedAngle;
  double angleDeg = 45;     // LimitedAngle
  int copies = 1;           // LimitedAngle; FullCircle: repetitions
  bool absolute = false;    // LimitedAngle: the angle is that of the last copy
  bool overrideOriginal = false;  // FullCircle, target New only
  double ringL = 10, ringADeg = 45;  // RotMatrix
  int rings = 1, perRing = 1;
  bool scaleEach = false;
  TPointD centre{};
  int reference = 1;        // R
  bool individuals = true;  // "&Rotate": each copy turns about the centre
};
struct TScaleRequest {
  bool multiple = false;
  TScaleKind kind = TScaleKind::Height;
  double value = 1;  // single: the final height, width or percentage; multiple: F
  int stages = 1;
  TPointD fixed{};
};
struct TMirrorRequest {
  TPointD p1{}, p2{};
};

struct TTransformRequest {
  std::variant<TTranslateRequest, TRotateRequest, TScaleRequest, TMirrorRequest> op;
  TTransformMode mode = TTransformMode::Copy;
  TTargetLayer target = TTargetLayer::Original;
};

// The undo step's name: "Translate", "Rotate", "Scale" or "Mirror".
const char* TransformName(const TTransformRequest& request);

// ---- the elementary operations of a repetition --------------------------------------------------

struct TTransformOp {
  enum class Kind : std::uint8_t { Move, Rotate, Scale, Mirror } kind = Kind::Move;
  double a = 0, b = 0, c = 0, d = 0;  // Move dx dy; Rotate cx cy angle; Scale cx cy f; Mirror x1 y1 x2 y2
  TPointD Apply(TPointD p) const;
};
using TRepetition = std::vector<TTransformOp>;

// The repetitions the request makes, in order; a message when the request
// cannot be applied (then the list is empty).
struct TPlan {
  std::vector<TRepetition> repetitions;
  std::string message;
};
TPlan PlanTransform(const TTransformRequest& request, const TMarkerRect& frame);

// ---- validation and apply ----------------------------------------------------------------------

inline constexpr std::int64_t kDefaultCopyLimit = 10'000'000;

struct TApplyLimits {
  std::int64_t maxNewEntities = kDefaultCopyLimit;
  // The layers a drawing can hold (TCadLayout::kMaxLayers); the target New
  // is refused when it holds as many.
  int maxLayers = 32767;
};

// Checks everything before anything changes: the values, the layer the
// target New needs, the copy limit and the images of the marked extents.
// Answers the message of a refusal, or nothing.
std::string ValidateTransform(const TTransformRequest& request, TCadLayout& layout, const TMarkGroup& markGroup,
                              const TMarkerRect& frame, const TApplyLimits& limits = {});

struct TApplyResult {
  bool refused = false;
  std::string message;     // the refusal
  std::int64_t copies = 0; // entities made (text paragraphs not counted)
  int repetitions = 0;
};

// Builds the copies. `target` is the target layer or none (Original); with
// a target every copy goes there. The request's mode and target fields are
// not read here (the caller deletes the sources for "&Move" and chooses the
// target); validation runs first and refuses with its message.
TApplyResult ApplyTransform(const TTransformRequest& request, TCadLayout& layout, TMarkGroup& markGroup,
                            const TMarkerRect& frame, TCadGroup* target, const TApplyLimits& limits = {});

// "&Move" after an apply that made copies: the marked sources and the marked
// text are deleted and emptied text lines purged.
void FinishMove(TCadLayout& layout, TMarkGroup& markGroup);

}  // namespace qm::gen
