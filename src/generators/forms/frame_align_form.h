#pragma once
// "Frame Alignment": how the marked text is fitted into a frame given by two
// clicks. A grid of nine choices (columns Scale, Stretch, Spaces; rows
// Height, Width, Both; Center on its own) answers the fitting kind 1..9:
// 1 scale to the height, 2 scale to the width, 3 centre, 4 stretch the
// height, 5 stretch the width, 6 stretch both, 7 space to the height,
// 8 space to the width, 9 space both.
#include <functional>
#include <string_view>

class QWidget;

namespace qm::gen {

// "&Corners": the frame's two corners are clicked next.
inline constexpr int kFrameAlignCorners = 1;
inline constexpr int kFrameAlignCancel = 2;

// The dialog with `kind` (1..9; anything else: Center) chosen; on
// "&Corners" `kind` takes the choice, which the caller keeps for the next
// showing. Help asks for "qmh_FrameAlignForm" and leaves the dialog open.
int RunFrameAlignForm(QWidget* parent, int& kind, const std::function<void(std::string_view)>& help = {});

}  // namespace qm::gen
