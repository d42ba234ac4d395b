#pragma once
// "Position On Ellipse" on screen, over the remembered ellipse settings
// (text/tools/ellipse.h). The dialog is made afresh for each use; it shows
// the settings, and writes what the user entered back into them when it
// closes with anything but Cancel.
#include <functional>
#include <string_view>

#include "model/tool_state.h"

class QWidget;

namespace qm::text {

struct TEllipseSettings;

// The dialog's answers: OK (arrange at the dialog's X, Y), Cancel, or
// "&Point At": DialogResult(TToolState::PickEllipseCentre), the centre is
// clicked in the view.
inline constexpr int kFitOnArcOk = 1, kFitOnArcCancel = 2;

// Runs the dialog modally. Help asks for "qmh_FitOnArcForm" and leaves the
// dialog open.
int RunFitOnArcForm(QWidget* parent, TEllipseSettings& settings,
                    const std::function<void(std::string_view keyword)>& help = {});

}  // namespace qm::text
