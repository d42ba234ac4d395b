#pragma once
// Every option of a toolpath: the `gcode` verb's, the `toolpath` script
// words' and the dialog's fields, one record. Lengths are in the output
// units, feeds in units per minute, the dwell in seconds. The machine values
// (feed, plunge, spindle, safe Z) have no defaults: they stay unset until
// given, and Check refuses a record without them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cam/cam_result.h"
#include "cam/tool.h"

namespace qm::cam {

enum class TCamOp { Engrave, Profile, Pocket, VCarve };
enum class TProfileSide { On, Inside, Outside };
enum class TCutDirection { Climb, Conventional, Keep, Reverse, Any };
enum class TOutputUnits { Drawing, Mm, In };  // Drawing: the drawing's unit
enum class TDialect { Grbl, LinuxCnc };
enum class TCutOrder { Optimize, Drawing };
enum class TOrigin { Drawing, LowerLeft };

// Limits of the work one request may ask for.
inline constexpr std::int64_t kMaxPasses = 10'000;
inline constexpr std::int64_t kDefaultMaxMoves = 50'000'000;

struct TToolpathSettings {
  TCamOp op = TCamOp::Engrave;
  TTool tool;

  double depth = 0.5;                 // the cut's depth below the top (> 0)
  std::optional<double> maxDepth;     // unset: no limit but the tool's
  std::optional<double> stepdown;     // unset: the whole depth in one pass
  std::optional<double> stepover;     // fraction of the diameter; unset: the operation's default
  TProfileSide side = TProfileSide::On;
  TCutDirection direction = TCutDirection::Climb;

  std::int32_t tabs = 0;              // per outer contour (profile)
  double tabWidth = 5;                // material left, along the path
  double tabHeight = 1;               // above the profile's bottom, < depth

  std::optional<double> feed;
  std::optional<double> plunge;
  std::optional<double> spindle;      // rpm
  double dwell = 0;                   // seconds after M3
  std::optional<double> safeZ;
  std::optional<double> rapid;        // the estimate's rapid rate; unset: 2500 mm/min

  TOutputUnits units = TOutputUnits::Drawing;
  TDialect dialect = TDialect::Grbl;
  bool arcs = true;
  TCutOrder order = TCutOrder::Optimize;
  TOrigin origin = TOrigin::Drawing;
  double tolerance = 0.01;            // t: chord and depth error allowed

  // Which geometry: the marked entities (empty list and `marked`), or the
  // named layers' entities.
  bool marked = true;
  std::vector<std::string> layers;

  std::int64_t maxMoves = kDefaultMaxMoves;

  // The stepover the operation uses (pocket 0.4, V-carve clearing 0.2).
  double StepoverOr() const;
  // The stepdown the operation uses (the depth when unset).
  double StepdownOr() const { return stepdown ? *stepdown : depth; }
  // The estimate's rapid rate in output units per minute.
  double RapidOr(bool inches) const { return rapid ? *rapid : (inches ? 2500 / 25.4 : 2500); }
  // The deepest any move may go: min(maxDepth, the depth for operations
  // other than V-carve).
  double DeepestAllowed() const;

  // The refusals decided from the settings alone (BadSettings with a
  // message): values not finite or out of range, missing machine values,
  // a depth above the maximum, a tool the operation does not take.
  TCamResult Check() const;
};

// Sets the field of an option word (the verb's option without "--", the
// script's key): op, tool, diameter, angle, tip, depth, max-depth,
// stepdown, stepover, side, direction, tabs, tab-width, tab-height, feed,
// plunge, spindle, dwell, safe-z, rapid, units, dialect, arcs, order,
// origin, tolerance. False with a message for an unknown key or a value
// that is not a word or number of the key (ranges are Check's).
bool SetToolpathOption(TToolpathSettings& s, std::string_view key, std::string_view value, std::string& error);
// Every option word SetToolpathOption takes, in the order above.
const std::vector<std::string_view>& ToolpathOptionKeys();
// The value of a key as SetToolpathOption reads it ("" when unset).
std::string ToolpathOptionValue(const TToolpathSettings& s, std::string_view key);

// Option words (the verb's values, the script's and the dialog's).
std::string_view OpName(TCamOp op);
bool ParseOp(std::string_view word, TCamOp& op);
std::string_view SideName(TProfileSide side);
bool ParseSide(std::string_view word, TProfileSide& side);
std::string_view DirectionName(TCutDirection d);
bool ParseDirection(std::string_view word, TCutDirection& d);
std::string_view UnitsName(TOutputUnits u);  // "drawing", "mm", "in"
bool ParseUnits(std::string_view word, TOutputUnits& u);
std::string_view DialectName(TDialect d);
bool ParseDialect(std::string_view word, TDialect& d);
std::string_view OrderName(TCutOrder o);
bool ParseOrder(std::string_view word, TCutOrder& o);
std::string_view OriginName(TOrigin o);
bool ParseOrigin(std::string_view word, TOrigin& o);

}  // namespace qm::cam
