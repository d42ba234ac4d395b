#pragma once
// The dials and rulers wizard as plain data: what its four pages hold (the
// ruler type, the straight ruler's and the dial's parameters, and the three
// tick levels with their label lists), the list buttons of each level, the
// label of a tick position, and the check that a scale can be made before
// anything is generated.
//
// The record lives for the whole run: the dialogs and the script commands
// edit it, and each run of the wizard starts from what was left.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::text {

// Labels, From and To keep at most this many characters.
inline constexpr std::size_t kMaxLabelChars = 25;
// A label list holds at most this many entries (a generated list has at
// most 10,000).
inline constexpr std::size_t kMaxListEntries = 20000;
// Limits that keep one scale bounded.
inline constexpr double kMaxPositions = 100000;    // R1·R2·R3
inline constexpr double kMaxLabelledTicks = 20000;

// One level page of "Ruler Tick Control".
struct TRulerLevel {
  int reps = 1;              // "&Repetitions" 1..9999
  double length = 0;         // "&Length"
  double thickness = 0;      // "&Thickness"
  bool setText = false;      // "&SetText" / "&Add Text"
  double textHeight = 0;     // "&Text Height"
  double textDistance = 3;   // "&Distance"
  bool normalToTick = true;  // "&Normal to Tick"
  int anchor = 9;            // 1..9
  std::string mask;          // "&Mask": label template
  std::string from = "0";    // "&From"
  std::string to;            // "&To"
  int repeats = 1;           // "&Repeats" (minimum per level)..9999
  bool reverse = false;      // "Rever&se"
  std::vector<std::string> labels;
};

struct TLinearPage {
  double x = 0, y = 0;
  double length = 100;
  double angleDeg = 0;
  double thickness = 2;
  bool showBaseline = true;
  bool ticksRight = false;  // "&Left" checked by default
};

struct TCircularPage {
  double x = 0, y = 0;
  double radius = 100;
  double startDeg = 0, endDeg = 180;
  double thickness = 2;
  bool showBaseline = true;
  bool outward = true;  // "&Out"
  bool ccw = true;      // "&CCLW"
};

struct TRulerWizard {
  TRulerWizard();

  bool circular = true;  // "&Circular" checked
  TLinearPage linear;
  TCircularPage dial;
  std::array<TRulerLevel, 3> levels;  // levels 1..3 at [0..2]
  std::array<bool, 3> active{true, true, true};
  bool sumValues = true;  // "S&um Numerical Values"
};

// The smallest "&Repeats" of level n (1..3).
int MinRepeats(int level);

// ---- the list buttons (the same on every level) ----
// Generate: fills the level's list from From, To, Repeats, the mask and
// Reverse. Answers false when nothing was generated (the list is then left
// as it was).
bool GenerateLabels(TRulerLevel& level);
// Append, replace entry i (0-based), remove entry i. False (nothing
// changed) for an index outside the list or a full list.
bool AddLabel(TRulerLevel& level, std::string_view text);
bool ReplaceLabel(TRulerLevel& level, std::size_t i, std::string_view text);
bool RemoveLabel(TRulerLevel& level, std::size_t i);

// A number as the generated lists write it: `decimals` decimals, trailing
// zeros and then a trailing point removed ("2.5", "10", "0").
std::string FormatTrimmed(double v, int decimals);
// A whole text read as a number (surrounding blanks allowed); false for
// anything else, an empty text included.
bool ParseLabelNumber(std::string_view s, double& v);
// The successor of a text for generated text lists: the last character's
// code goes up by one; a code above 153 becomes a blank and the increment
// moves to the character before.
std::string SuccessorText(std::string s);

// The label of a tick position from the three list entries (empty when a
// list runs short) and the position's own level (1..3). A position whose
// own entry is empty has no label.
std::string PositionLabel(const std::string& l1, const std::string& l2, const std::string& l3, int ownLevel,
                          bool sumValues);

// Why the scale cannot be made: one text naming every bad field, empty when
// it can. Only what the scale's type uses is checked.
std::string ValidateRuler(const TRulerWizard& w);

}  // namespace qm::text
