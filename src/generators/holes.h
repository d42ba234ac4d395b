#pragma once
// Mounting holes: an obround hole (a rounded rectangle that tapers into a
// trapeze, a slot or a circle, after its corner radius) or a D-hole (a
// circle with a rectangular key), at a centre and rotation, followed by a
// ring of round drill holes around the same centre that turns with it.
//
// As with the figures (generators/figures.h), MakeHole checks first and
// answers a refusal or the pieces: the outline (lines and arcs, closing
// exactly), then the drills (circles).
#include <cstdint>
#include <string>

#include "generators/figures.h"

namespace qm::gen {

enum class THolePage : std::uint8_t { Obround, DHole };

struct THoleSettings {
  THolePage page = THolePage::Obround;
  double x = 0, y = 0;  // the centre fields
  double rotation = 0;  // degrees
  // The obround: width, height, corner radius, trapeze angle (degrees; its
  // sign is ignored).
  double w = 1, h = 3, r = 0.2, b = 15;
  // The D-hole: radius, key depth and key width.
  double dr = 2, d1 = 0.8, d2 = 1.2;
  // The drills: start angle (degrees), distance from the centre, count and
  // diameter.
  double drillStart = 90, drillRadius = 6;
  int drillCount = 4;
  double drillSize = 1;
};
// The settings a workspace starts with: the lengths are millimetres in
// drawing units (divided by the unit factor).
THoleSettings DefaultHoleSettings(double unitFactor);

// "obround" or "dhole".
const char* HolePageName(THolePage page);

inline constexpr const char* kTrapezeTooSteep = "The trapeze angle is too large for this height";
inline constexpr const char* kKeyTooWide = "The key is as wide as the hole or wider";
inline constexpr const char* kKeyTooDeep = "The key reaches across the hole";

// Every value in its field's range and the active page's outline sound
// (the trapeze's left side not negative, the D-hole's key inside the hole).
// Empty when sound.
std::string CheckHole(const THoleSettings& s);

// The active page's hole and the drills around centre `c` (the fields'
// centre for OK, the picked point for "&Point At").
TPieces MakeHole(const THoleSettings& s, TPointD c);

}  // namespace qm::gen
