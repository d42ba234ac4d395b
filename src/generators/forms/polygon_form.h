#pragma once
// "Polygon Definition" on screen ("Hole Library" in hole_form.h), thin
// dialogs over the controllers of generators/generator_dialogs.h. Each runs modally and
// answers the dialog's result: kDialogOk, kDialogCancel, or the result of
// the picking state "&Point At" (PickPolygon, PickHole) or "&2 Clicks"
// (PickPolygonCorner1) asks for. OK and "&Point At" run the controller's
// check first: a refusal is shown as the message box "Error" and the
// dialog stays open with the values entered. The controller's fields hold
// what the user entered when the answer is not Cancel.
#include <functional>
#include <string_view>

#include "generators/forms/transform_forms.h"

class QWidget;

namespace qm::gen {

class TPolygonDialog;

// Shows a refusal; none: a message box "Error" over the dialog.
using TShowRefusal = std::function<void(std::string_view message)>;

// Help asks for "qmh_PolygonForm" and stays open.
int RunPolygonForm(QWidget* parent, TPolygonDialog& dialog, const THelpRequest& help = {},
                   const TShowRefusal& refuse = {});

}  // namespace qm::gen
