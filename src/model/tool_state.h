#pragma once
// The window's tool state: normal drafting, or waiting for a point picked in
// the view. A dialog that needs a point closes with the number of the state
// it asks for and stays alive, hidden; the next click (or two) in the view
// gives it the point.
#include <cstdint>

namespace qm {

enum class TToolState : std::int32_t {
  Normal = 2,               // drafting and marking; no dialog waits
  PickTranslate = 22,       // translate "&Point At": the target point
  PickRotate = 23,          // rotate "&Point At": the centre
  PickScale = 24,           // scale "&Point At": the centre
  PickMirror1 = 25,         // the mirror line's first point ...
  PickMirror2 = 26,         // ... and its second
  PickPolygon = 27,         // polygon "&Point At": its position
  PickPolygonCorner1 = 28,  // polygon "&2 Clicks": the first corner ...
  PickPolygonCorner2 = 29,  // ... and the second
  PickEllipseCentre = 30,   // "Position On Ellipse" "&Point At": the centre
  PickFrameCorner1 = 31,    // "Position Text in Frame": the first corner ...
  PickFrameCorner2 = 32,    // ... and the second, until the two make a frame
  TrimBreak = 33,           // trim between: every click trims the run through the entity there
  PickHole = 34,            // hole "&Point At": its position
  PickTextCurve = 35,       // "Text Along Curve": the curve and where the text starts on it
};

// The result a dialog closes with to ask for the picking state.
constexpr int DialogResult(TToolState s) { return static_cast<int>(s); }

// The state a dialog's result leaves the window in: the picking state it
// asks for, normal drafting for any other result (OK 1, Cancel 2).
constexpr TToolState StateOfResult(int result) {
  return result >= DialogResult(TToolState::PickTranslate) && result <= DialogResult(TToolState::PickTextCurve)
             ? static_cast<TToolState>(result)
             : TToolState::Normal;
}

}  // namespace qm
